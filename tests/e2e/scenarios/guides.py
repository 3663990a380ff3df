"""Guide lines: put, dragged, snapped onto, and left out of the saved book."""

from lumora_e2e import PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
WHITE = (255, 255, 255)
BLUE = (0, 0, 255)


@scenario()
def guides(s: Session):
    """The guide-line button "┼" puts a blue cross at (400, 300) with its
    labels; dragged by its crossing to (300, 200); a rectangle "長方形" drawn
    out and, with "磁" on, dragged near the vertical line snaps onto it; saved,
    the book holds no guide line and the page no longer shows it."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    s.splash_gone()
    page_x, page_y, _, _ = s.await_box("the page shown", GREEN, name="open")
    author = s.window(r"book\.lmm", what="the author window")
    author_x = s.geometry(author)[0]

    def blue_in(image, x0, y0, x1, y1):
        """Blue in the page rectangle X0 Y0 X1 Y1 (page pixels)."""
        return image.box(BLUE, (page_x + x0, page_y + y0, page_x + x1, page_y + y1)) is not None

    def cross_at(image, x, y):
        """The lines through (X, Y) and their labels "X" at the top and "Y" at
        the left edge."""
        return (blue_in(image, x, 100, x + 1, 250) and blue_in(image, 100, y, 250, y + 1)
                and blue_in(image, x + 2, 0, x + 40, 14) and blue_in(image, 0, y - 14, 30, y))

    # The tool column: 30-pixel buttons at x = 3 and 37 of the window, rows 32
    # pixels apart from the top of the page area; "┼" is the right one of the
    # row at 74, "磁" the left one of the row at 106, "△" the left one of the
    # row at 304.
    def tool_button(column, row):
        s.click(author_x + column + 15, page_y + row + 15)

    tool_button(37, 74)
    wait("the cross at (400, 300) with its labels", lambda: cross_at(s.shot("cross"), 400, 300))

    s.drag([(page_x + 400, page_y + 300), (page_x + 300, page_y + 200)], steps=5)

    def moved(image):
        # The grid now at 300 and 200, and so at 600; nothing left at 400.
        return (cross_at(image, 300, 200) and blue_in(image, 600, 100, 601, 150)
                and not blue_in(image, 400, 100, 401, 150))

    wait("the cross dragged to (300, 200)", lambda: moved(s.shot("moved")))

    tool_button(3, 304)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
    icon = s.icon("長方形")
    s.click(*centre(s.await_box("長方形 in the palette", icon, palette, name="list")))
    s.drag([(page_x + 450, page_y + 250), (page_x + 550, page_y + 330)], steps=5)

    def face(name):
        """The rectangle's white face in page pixels."""
        box = s.shot(name).box(WHITE, (page_x, page_y, page_x + 800, page_y + 600))
        return box and (box[0] - page_x, box[1] - page_y, box[2] - page_x, box[3] - page_y)

    fx0, fy0, fx1, fy1 = wait("the rectangle drawn out", lambda: face("drawn"))
    button = (author_x + 3, page_y + 106, author_x + 33, page_y + 136)
    before = s.shot("snap-off")
    tool_button(3, 106)  # "磁": snapping on
    wait("磁 pressed", lambda: s.shot("snap-on").differing(before, button))
    # Its outline lies one pixel outside the face: the left edge is brought to
    # 310, 10 right of the line, and 2 down.
    dx = 310 - (fx0 - 1)
    x, y = page_x + (fx0 + fx1) // 2, page_y + (fy0 + fy1) // 2
    s.drag([(x, y), (x + dx, y + 2)], steps=5)
    snapped = (301, fy0 + 2, 301 + fx1 - fx0, fy1 + 2)
    wait(f"the rectangle snapped onto x = 300 at its own height {snapped}",
         lambda: face("snapped") == snapped)

    windows = set(s.windows(classname="lumora"))
    s.save(author, book)
    # Writing over a book of the older kind is asked first (answered by save),
    # and the save in the current format is reported after it.
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    wait("the program's windows back as before the save",
         lambda: set(s.windows(classname="lumora")) <= windows)
    data = book.read_bytes()
    guides = sum(data.count(k.encode("cp932")) for k in ("基準線", "垂直基準線", "水平基準線"))
    check(guides == 0 and data.count("長方形".encode("cp932")) > 0,
          f"the saved book holds {guides} guide line names or no 長方形")
    wait("the cross gone from the saved page",
         lambda: not blue_in(s.shot("gone"), 300, 100, 301, 150))
