"""Undo in the author window."""

import shutil

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)


def corner(image: Image):
    """The top left corner of the green page: the first green point of the
    first row that has one."""
    return next(iter(image.points(GREEN)), None)


@scenario("undo", screen="1280x1024", seconds=240)
def undo(s: Session):
    """A book with a ruler and a protractor is saved; the protractor is
    dragged by the mouse, Ctrl+Z takes the drag back, and the book saved
    again is the same, byte for byte."""
    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", "--tools", book)
    s.launch(book.name, cwd=s.out)
    wait("the page shown", lambda: corner(s.shot("page")))
    # The start-up picture lies over the page until it goes by itself.
    s.splash_gone()
    page_x, page_y = corner(s.shot("page"))
    author = s.window("book\\.lmm", what="the author window")

    def save_as_copy(name):
        """Ctrl+S: the question about writing over the book is answered OK,
        the note on the format saved in closed; the book copied to NAME."""
        s.save(author, book)
        s.answer(PROGRAM_TITLE, f"{name}: the note on the saved format")
        shutil.copyfile(book, s.out / name)

    save_as_copy("before.lmm")

    # The protractor (centre (500, 450), radius 175) dragged by (42, 24): the
    # page point (335, 440) inside it before the drag is outside it after.
    inside = (page_x + 335, page_y + 440)

    def green_at(name):
        return s.shot(name).pixel(*inside) == GREEN

    wait("the protractor shown", lambda: not green_at("protractor"))
    x, y = page_x + 500, page_y + 380
    s.drag([(x, y), (x + 42, y + 24)], steps=6)
    wait("the protractor dragged", lambda: green_at("dragged"))
    s.key("ctrl+z", window=author)
    wait("the drag undone", lambda: not green_at("undone"))
    save_as_copy("after.lmm")

    check((s.out / "before.lmm").read_bytes() == (s.out / "after.lmm").read_bytes(),
          "the book saved after the drag and its undo differs from the book saved before")


# The tool column: two columns of 30-pixel buttons at x = 3 and 37 of the
# author window, rows 32 pixels apart from the top of the page area.
ARROW, PAINT = (3, 74), (37, 170)
TOOLS, FIGURES = (3, 272), (3, 304)  # "定": 教具, "△": 図形
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
PIE_RED = (232, 96, 76)  # the red sector of the pie chart's palette picture


@scenario("paint-undo", seconds=300)
def paint_undo(s: Session):
    """A rectangle "長方形" is drawn and a pie chart "円グラフ" placed: two
    steps. The paint tool "塗" clicks empty page space in a corner of the
    chart's box, outside its circle. Two Ctrl+Z take back the chart and then
    the rectangle; saved, the page holds nothing."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    author, author_x, page_x, page_y = s.open_book(book)
    page = (page_x, page_y, page_x + 800, page_y + 600)

    def at(x, y):
        return page_x + x, page_y + y

    def button(where):
        s.click(author_x + where[0] + 15, page_y + where[1] + 15)

    def listed(where, title, target, what):
        """Opens the palette's list TITLE by the tool column's button WHERE and
        clicks TARGET there (an icon, or a colour of one)."""
        button(where)
        palette = s.geometry(s.window(f"^{title}$", what=f"the palette's list {title} shown"))
        s.click(*centre(s.await_box(f"{what} in the palette", target, palette, name="list")))

    # The rectangle drawn out from (191, 115): its white face.
    listed(FIGURES, "図形", s.icon("長方形"), "長方形")
    s.drag([at(191, 115), at(323, 181)], steps=5)
    face = (page_x + 185, page_y + 110, page_x + 330, page_y + 190)
    s.await_box("the rectangle drawn", WHITE, face, name="rectangle")

    # The pie chart placed by a click right of the palette: its black rim.
    listed(TOOLS, "教具", PIE_RED, "円グラフ")
    s.click(*at(540, 220))
    rx0, ry0, rx1, ry1 = s.await_box("the pie chart placed", BLACK,
                                     (page_x + 460, page_y + 140, page_x + 620, page_y + 300),
                                     name="pie")
    pie = (rx0 - 5, ry0 - 5, rx1 + 6, ry1 + 6)
    cx, cy, r = (rx0 + rx1) // 2, (ry0 + ry1) // 2, (rx1 - rx0) // 2
    check(r > 20, f"the placed pie chart is {2 * r} wide")
    button(ARROW)
    s.click(*at(760, 560))  # nothing selected
    placed = s.settled("the two objects placed", page, name="placed")

    # The paint tool, looked at with the pointer resting on it, so that only
    # the press changes it, then a click inside the chart's box but outside
    # its circle: empty page space (the chart is hit on its circle only),
    # which colours nothing.
    paint = (author_x + PAINT[0], page_y + PAINT[1], author_x + PAINT[0] + 30,
             page_y + PAINT[1] + 30)
    s.rest(*centre(paint))
    up = s.settled("the paint tool under the pointer", paint, name="paint-up")
    s.click(*centre(paint))
    s.changed(up, "the paint tool shown on", paint, name="paint-down")
    s.click(cx + r * 4 // 5, cy - r * 4 // 5)
    painted = s.settled("the paint click dealt with", page, name="painted")
    check(painted.crop(pie).data == placed.crop(pie).data, "the paint click changed the chart")

    # Ctrl+Z: the chart goes, the rectangle stays; Ctrl+Z again: it goes too.
    s.key("ctrl+z", window=author)
    wait("the first Ctrl+Z takes the chart back",
         lambda: s.shot("undo-1").box(BLACK, pie) is None)
    after_one = s.settled("the page after one Ctrl+Z", page, name="undo-1")
    check(after_one.box(WHITE, face), "the first Ctrl+Z took the rectangle too")
    s.key("ctrl+z", window=author)
    wait("the second Ctrl+Z takes the rectangle back",
         lambda: s.shot("undo-2").box(WHITE, face) is None)

    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the format the book was saved in")
    read = s.tool("lumora_figure_book", "read", book).strip()
    check(read == "", f"the page saved after two Ctrl+Z holds {read.splitlines()}")
