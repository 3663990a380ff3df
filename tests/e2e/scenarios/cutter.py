"""The scissors cutting a rectangle in two while presenting."""

from lumora_e2e import GREEN, PROGRAM_TITLE, Session, centre, check, scenario, wait

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)
RINGS = (255, 224, 240)  # the rings of the scissors' picture in the palette


@scenario()
def cutter(s: Session):
    """A rectangle is drawn out and the scissors "はさみ" from the "教具" list
    are put on the page, their blade pulled longer; saved and presented, the
    pupil lays the blade across the rectangle (the left ring turns red, then
    the right one blue) and clicks the right ring: with the scissors dragged
    away, the rectangle shows as two pieces cut at x 260."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    author, author_x, page_x, page_y = s.open_book(book)
    page = (page_x, page_y, page_x + 800, page_y + 600)

    def at(x, y):
        return page_x + x, page_y + y

    def face(name):
        box = s.shot(name).box(WHITE, page)
        return box and (box[0] - page_x, box[1] - page_y, box[2] - page_x, box[3] - page_y)

    # "長方形" from the palette's "図形" list, drawn out from (191, 115) to
    # (323, 181). The tool column: 30-pixel buttons at x = 3 and 37 of the
    # window, rows 32 pixels apart from the top of the page area; "△" is the
    # left one of the row at 304, "定" of the row at 272.
    s.click(author_x + 3 + 15, page_y + 304 + 15)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
    icon = s.icon("長方形")
    s.click(*centre(s.await_box("長方形 in the palette", icon, palette, name="list")))
    s.drag([at(191, 115), at(323, 181)], steps=5)
    wait("the rectangle drawn out 132 x 66", lambda: face("drawn") == (192, 116, 322, 180))

    # The scissors from the "教具" list (scrolled down until they show), put
    # on the page with their pivot at (400, 300).
    s.click(author_x + 3 + 15, page_y + 272 + 15)
    tools = s.geometry(s.window("^教具$", what="the palette's list 教具 shown"))
    s.click(*centre(s.find_listed("はさみ in the palette", RINGS, tools, name="tools")))
    s.click(*at(400, 300))

    def shows(name, origin, colour, *points):
        """The screenshot NAME when it shows COLOUR at each page point of a
        page whose top-left corner is at screen point ORIGIN."""
        image = s.shot(name)
        if all(image.pixel(origin[0] + x, origin[1] + y) == colour for x, y in points):
            return image
        return None

    # Selected, the pivot shows its yellow centre. The blade runs down from
    # (400, 323) to the tip at (400, 346), hidden by the blade start's disc
    # and the head until the tip is pulled down.
    wait("the scissors placed", lambda: shows("placed", at(0, 0), YELLOW, (400, 300)))
    s.drag([at(400, 346), at(400, 406)], steps=5)
    wait("the blade lengthened", lambda: shows("lengthened", at(0, 0), BLACK, (400, 360)))
    # Writing over the book of the older kind is asked first (save answers
    # it), and the save in the current format is reported after it.
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the book's new format")

    # Presented: the pivot dragged from (400, 300) to (260, 57) lays the
    # blade from (260, 80) to (260, 163), ending inside the rectangle; its
    # tip pulled down to (260, 220) takes it across.
    s.key("ctrl+Return", window=author)
    s.window(PROGRAM_TITLE, what="the presentation window")
    s.settled("the presentation drawn", name="present")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, name="present")
    q = (qx, qy)

    def on(x, y):
        return qx + x, qy + y

    s.click(*on(400, 300))
    s.drag([on(400, 300), on(260, 57)], steps=5)
    wait("the left ring red: the blade ends inside", lambda: shows("inside", q, RED, (249, 34)))
    s.drag([on(260, 163), on(260, 220)], steps=5)
    across = wait("the right ring blue: the blade crosses",
                  lambda: shows("across", q, BLUE, (271, 34)))

    # The right ring clicked cuts, and the blade is drawn back from below
    # the rectangle; the scissors dragged away by their pivot show two
    # pieces with the cut between them.
    s.click(*on(271, 34))
    s.changed(across, "the cut made", (qx + 240, qy + 185, qx + 281, qy + 225), name="cut")
    s.click(*on(260, 57))
    s.drag([on(260, 57), on(460, 57)], steps=5)
    wait("the scissors dragged away", lambda: shows("away", q, BLACK, (460, 120)))
    pieces = wait("two pieces with the cut between them",
                  lambda: shows("pieces", q, BLACK, (260, 130), (260, 170)))
    check(pieces.pixel(*on(250, 150)) == WHITE, "the left piece's face is not shown")
    check(pieces.pixel(*on(270, 150)) == WHITE, "the right piece's face is not shown")
