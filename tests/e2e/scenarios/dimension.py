"""The dimension line "寸法線" labelled through the digit palette, the guide
lines, and the scissors cutting a rectangle while presenting."""

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)
RINGS = (255, 224, 240)  # the rings of the scissors' picture in the palette


def shows(image: Image, origin, colour, *points) -> bool:
    """Whether IMAGE shows COLOUR at each of POINTS of the page at ORIGIN."""
    return all(image.pixel(origin[0] + x, origin[1] + y) == colour for x, y in points)


def outline(image: Image, origin) -> bool:
    """The rectangle from (191, 115) to (323, 181): its black outline, its face
    white left of the blade and right of the cut."""
    return (shows(image, origin, BLACK, (191, 150), (323, 150), (230, 115), (300, 181))
            and shows(image, origin, WHITE, (230, 150), (305, 150)))


def black_in(image: Image, origin, x0, y0, x1, y1) -> bool:
    ox, oy = origin
    return image.box(BLACK, (ox + x0, oy + y0, ox + x1, oy + y1)) is not None


@scenario()
def dimension(s: Session):
    """The guide-line button shows the cross at (400, 300) with its labels; a
    "寸法線" is drawn out and its label typed as "2＋3" on the digit palette
    (which opens beside it); saved with scissors on the page, the book holds
    the label once in code page 932 and no guide line. Presented, the
    scissors cut the rectangle in two; Ctrl+Z makes it whole again."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write-adsorbing", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    author = s.author_window("book.lmm")
    page = s.shot("open").box(GREEN)[:2]
    page_x, page_y = page
    author_x = s.geometry(author)[0]

    def at(x, y):
        return page_x + x, page_y + y

    # The rectangle of the book at (191, 115)-(323, 181), its face white.
    def rectangle(image):
        return (shows(image, page, BLACK, (191, 150), (323, 150), (260, 115), (260, 181))
                and shows(image, page, WHITE, (192, 116), (322, 180), (260, 150)))

    wait("the rectangle of the book shown", lambda: rectangle(s.shot("open")))

    # ---- The guide-line button. The tool column: 30-pixel buttons at x = 3
    # and 37 of the window, rows 32 pixels apart from the top of the page
    # area; "┼" is the right one of the row at 74, "定" the left one of the
    # row at 272, "△" the left one of the row at 304.
    s.click(author_x + 37 + 15, page_y + 74 + 15)

    def blue_in(image, x0, y0, x1, y1):
        return image.box(BLUE, (page_x + x0, page_y + y0, page_x + x1, page_y + y1)) is not None

    # The lines through (400, 300), the label "400" at the top right of the
    # vertical line and "300" at the left edge above the horizontal one.
    def cross(image):
        return (blue_in(image, 400, 200, 401, 290) and blue_in(image, 420, 300, 600, 301)
                and blue_in(image, 402, 0, 440, 14) and blue_in(image, 0, 286, 30, 300))

    wait("the cross at (400, 300) with its labels", lambda: cross(s.shot("cross")))

    # ---- "寸法線" from the palette's "図形" list, drawn out.
    s.click(author_x + 3 + 15, page_y + 304 + 15)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
    icon = s.icon("寸法線")
    s.click(*centre(s.find_listed("寸法線 in the palette", icon, palette, name="list")))
    s.drag([at(450, 450), at(650, 450)], steps=5)
    # The empty label: a white box at the top of the bow, clear of the guide
    # lines and the rectangle.
    lx0, ly0, lx1, ly1 = s.await_box("the dimension line's label shown", WHITE,
                                     (page_x + 470, page_y + 330, page_x + 630, page_y + 430),
                                     name="drawn")
    print(f"the label box at {lx0 - page_x} {ly0 - page_y} {lx1 - page_x} {ly1 - page_y}")

    # Black within the label's box, 3 pixels in from its edge: its text.
    def label_text(image):
        return image.box(BLACK, (lx0 + 3, ly0 + 3, lx1 - 3, ly1 - 3)) is not None

    check(not label_text(Image.load(s.out / "drawn.ppm")), "the new label is not empty")

    # ---- The digit palette: "2", "＋", "3".
    s.double_click(*centre((lx0, ly0, lx1, ly1)))
    digits = s.window("^数字・記号入力$", what="the palette 数字・記号入力 shown")
    dx0, dy0, dx1, dy1 = s.client(digits)
    check(not (dx0 < lx1 and lx0 < dx1 and dy0 < ly1 and ly0 < dy1),
          f"the palette 数字・記号入力 ({dx0} {dy0} {dx1} {dy1}) covers the label "
          f"({lx0} {ly0} {lx1} {ly1})")
    s.shot("palette")
    # Panels of 40 x 40, ten to a row: "2" and "3" on the first row, "＋" the
    # first of the second.
    for panel in (2, 10, 3):
        s.click(dx0 + 40 * (panel % 10) + 20, dy0 + 40 * (panel // 10) + 20)
    wait("the label showing 2＋3", lambda: label_text(s.shot("typed")))
    s.click(dx0 + 317 + 37, dy0 + 247 + 12)  # "閉じる"
    s.gone(digits, "the palette closed")

    # ---- The scissors from the "教具" list, put on the page by their pivot;
    # saved.
    s.click(author_x + 3 + 15, page_y + 272 + 15)  # "定"
    tools = s.geometry(s.window("^教具$", what="the palette's list 教具 shown"))
    s.click(*centre(s.await_box("はさみ in the palette", RINGS, tools, name="tools")))
    s.click(*at(250, 400))
    # Selected: the pivot shows its yellow centre. The blade runs down from
    # (250, 423) to the tip at (250, 446), hidden by the blade start's disc
    # and the head until the tip is pulled down.
    wait("the scissors placed", lambda: shows(s.shot("placed"), page, YELLOW, (250, 400)))
    s.drag([at(250, 446), at(250, 506)], steps=5)
    wait("the blade lengthened", lambda: shows(s.shot("lengthened"), page, BLACK, (250, 460)))
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the format the book was saved in")
    listing = s.tool("lumora_figure_book", "read", book)
    (s.out / "saved.txt").write_text(listing)
    data = book.read_bytes()
    label = "2＋3".encode("cp932") + b"\r\n"
    check(data.count(label) == 1,
          f"the saved book holds the label {label!r} {data.count(label)} times")
    guides = sum(data.count(k.encode("cp932")) for k in ("基準線", "垂直基準線", "水平基準線"))
    check(guides == 0, f"the saved book holds {guides} guide line names")
    lines = listing.splitlines()
    kinds = [line.split(" ")[0] for line in lines]
    check(kinds.count("長方形") == 1 and kinds.count("寸法線") == 1,
          f"the saved page holds {kinds}")
    check([line for line in lines if line.startswith("寸法線 ") and line.endswith(" label=2＋3")],
          "the saved 寸法線 reads back without the label 2＋3")

    # ---- Presented; the rectangle cut.
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, s.client(present), name="present")
    shown = (qx, qy)

    def at_shown(x, y):
        return qx + x, qy + y

    panel = (qx + lx0 - page_x + 3, qy + ly0 - page_y + 3, qx + lx1 - page_x - 3,
             qy + ly1 - page_y - 3)
    s.await_box("the label's panel showing its text", BLACK, panel, name="panel")
    # The pivot from (250, 400) to (260, 57): the blade from (260, 80) to
    # (260, 163), inside the rectangle.
    s.click(*at_shown(250, 400))
    s.drag([at_shown(250, 400), at_shown(260, 57)], steps=5)
    wait("the left ring red: the blade ends inside",
         lambda: shows(s.shot("inside"), shown, RED, (249, 34)))
    # The tip pulled down and to the right, to (300, 220): the blade crosses
    # the rectangle on a slant, from (270, 115) to (289, 181), so that the cut
    # shows beside the blade once it is home again, straight down from
    # (260, 80).
    s.drag([at_shown(260, 163), at_shown(300, 220)], steps=5)
    wait("the right ring blue: the blade crosses",
         lambda: shows(s.shot("across"), shown, BLUE, (271, 34)))
    s.click(*at_shown(271, 34))
    def pieces(image):
        return outline(image, shown) and black_in(image, shown, 272, 125, 300, 178)

    wait("two pieces with the slanted cut between them", lambda: pieces(s.shot("pieces")))

    # ---- Ctrl+Z: the rectangle whole again.
    s.key("ctrl+z")
    def whole(image):
        return outline(image, shown) and not black_in(image, shown, 272, 118, 320, 178)

    wait("the rectangle back whole", lambda: whole(s.shot("whole")))
    # The scissors dragged away by their pivot: the page under them holds the
    # whole rectangle, no cut.
    s.drag([at_shown(260, 57), at_shown(460, 57)], steps=5)
    def cleared(image):
        return (shows(image, shown, BLACK, (460, 120)) and outline(image, shown)
                and not black_in(image, shown, 194, 118, 320, 178))

    wait("the whole rectangle under where the scissors were", lambda: cleared(s.shot("cleared")))
