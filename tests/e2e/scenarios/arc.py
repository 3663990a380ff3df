"""The sector "扇形" drawn out with a drag and three clicks."""

from lumora_e2e import Session, centre, scenario, wait

WHITE = (255, 255, 255)


@scenario()
def arc(s: Session):
    """"扇形" is picked in the palette's "図形" list and drawn out: the centre
    dragged to the first end above it, a right click (which neither places
    the middle nor ends), a left click placing the middle and a right click
    placing the other end: a half disc from twelve to six o'clock."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    author, author_x, page_x, page_y = s.open_book(book)

    # The tool column: 30-pixel buttons at x = 3 and 37 of the window, rows
    # 32 pixels apart from the top of the page area; "△" is the left one of
    # the row at 304.
    s.click(author_x + 3 + 15, page_y + 304 + 15)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
    icon = s.icon("扇形")
    s.click(*centre(s.find_listed("扇形 in the palette", icon, palette, name="list")))

    def at(x, y):
        return page_x + x, page_y + y

    def face(name):
        box = s.shot(name).box(WHITE, (page_x, page_y, page_x + 800, page_y + 600))
        return box and (box[0] - page_x, box[1] - page_y, box[2] - page_x, box[3] - page_y)

    s.drag([at(300, 300), at(300, 220)], steps=5)
    s.click(*at(380, 300), button=3)
    s.click(*at(380, 300))
    s.click(*at(300, 380), button=3)
    wait("the sector drawn from twelve to six o'clock",
         lambda: face("sector") == (301, 221, 379, 379))
