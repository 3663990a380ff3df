"""The text table "文字表" and the speech balloon "吹き出し" from the palette's
"文字" list: placed, typed into, drawn out, saved and opened again."""

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
WHITE = (255, 255, 255)


def ink(image: Image, rect) -> int:
    """The points of RECT darker than 200 over the sum of their channels."""
    x0, y0, x1, y1 = image._clip(rect)
    rows = (image.row(y, x0, x1) for y in range(y0, y1))
    return sum(1 for row in rows for i in range(0, len(row), 3) if sum(row[i:i + 3]) < 200)


def inside(box, *ranges) -> bool:
    """Whether each side x0, y0, x1, y1 of BOX lies in its range (ends
    included)."""
    return box is not None and all(low <= v <= high for v, (low, high) in zip(box, ranges))


def first_difference(a: Image, b: Image) -> str:
    differ = [(x, y) for y in range(a.height) if a.row(y) != b.row(y)
              for x in range(a.width) if a.pixel(x, y) != b.pixel(x, y)]
    return f"{len(differ)} pixels differ, the first at {differ[0]}" if differ else "alike"


class Page:
    """The program's 800 x 600 page on the screen, found by its green."""

    def __init__(self, s: Session, name: str):
        s.await_box(f"{name}: the page shown", GREEN, name=name)
        self.author = s.author_window("book.lmm")
        # Read once the start-up picture, which lay over it, has gone, and
        # the author window has painted (a window just mapped shows black).
        self.x, self.y, _, _ = wait(f"{name}: the page's place",
                                    lambda: s.shot(name).box(GREEN))
        self.author_x = s.geometry(self.author)[0]

    def at(self, x: int, y: int) -> tuple[int, int]:
        return self.x + x, self.y + y

    def rect(self, x0: int, y0: int, x1: int, y1: int):
        return self.x + x0, self.y + y0, self.x + x1, self.y + y1

    def box(self, image: Image, colour, x0: int, x1: int):
        """The box, in page points, of COLOUR on the page between x X0 and X1."""
        box = image.box(colour, self.rect(x0, 0, x1, 600))
        return box and (box[0] - self.x, box[1] - self.y, box[2] - self.x, box[3] - self.y)

    def pixels(self, image: Image) -> Image:
        return image.crop(self.rect(0, 0, 800, 600))


@scenario()
def table(s: Session):
    """A 3 x 4 "文字表" is placed by a click and two of its cells are typed
    into ("12", "34"); a "吹き出し" is drawn out and its tail's tip dragged
    down. Saved, the book holds the 12 cells with their text and the moved
    tip; opened again, the page shows the very pixels it showed before."""
    book = s.out / "book.lmm"
    s.tool("lumora_table_book", "write", book)
    program = s.launch(book.name, cwd=s.out)
    page = Page(s, "open")

    # The tool column: 30-pixel buttons at x = 3 and 37 of the window, rows 32
    # pixels apart from the top of the page area; "文" is the right one of
    # the row at 304.
    s.click(page.author_x + 37 + 15, page.y + 304 + 15)

    def choose(caption):
        palette = s.geometry(s.window("^文字$", what="the palette's list 文字 shown"))
        icon = s.icon(caption)
        s.click(*centre(s.find_listed(f"{caption} in the palette", icon, palette, name="list")))

    # ---- Placed centred on the click: 200 x 90 from (100, 105), cells 50 x 30.
    choose("文字表")
    s.click(*page.at(200, 150))
    wait("the table placed",
         lambda: inside(page.box(s.shot("table"), WHITE, 0, 400),
                        (100, 103), (105, 108), (296, 300), (191, 195)))

    # ---- Two cells typed into: (1, 1) opened by a double click, (2, 2) by a
    # click while editing; a click beside the table ends the edit. The text
    # is looked for 3 pixels in from the cell's rules.
    def cell(column, row):
        return page.at(125 + 50 * column, 120 + 30 * row)

    def inked(name, x0, y0, x1, y1):
        return ink(s.shot(name), page.rect(x0 + 3, y0 + 3, x1 - 3, y1 - 3)) >= 20

    for (column, row), text in (((1, 1), "12"), ((2, 2), "34")):
        x0, y0 = 100 + 50 * column, 105 + 30 * row
        area = page.rect(x0, y0, x0 + 50, y0 + 30)
        before = s.shot(f"before-{text}")
        s.click(*cell(column, row), count=2 if text == "12" else 1)
        # Open for editing: its frame and caret drawn in the cell.
        opened = wait(f"cell ({column}, {row}) open for editing",
                      lambda: (image := s.shot(f"editing-{text}")).differing(before, area)
                      and image)
        s.type(text)
        s.edited(opened, f"{text} typed into cell ({column}, {row})", area, name=f"typed-{text}")
    s.click(*page.at(400, 500))
    wait("the typed cells show their text",
         lambda: inked("cell11", 150, 135, 200, 165) and inked("cell22", 200, 165, 250, 195))

    # ---- A balloon: the body from (450, 150) to (650, 250), the tail down to
    # y 258; its tip then dragged 40 pixels down.
    choose("吹き出し")
    s.drag([page.at(450, 150), page.at(650, 250)], steps=5)
    wait("the balloon drawn out",
         lambda: inside(page.box(s.shot("balloon"), WHITE, 400, 800),
                        (450, 453), (150, 153), (646, 650), (252, 258)))
    s.drag([page.at(550, 258), page.at(550, 298)], steps=5)
    wait("the tail's tip 40 pixels lower",
         lambda: inside(page.box(s.shot("moved"), WHITE, 400, 800),
                        (0, 800), (0, 600), (0, 800), (285, 298)))

    # ---- Nothing chosen: the page at rest is the reference for the reopened
    # book. Saved, and read back.
    s.click(*page.at(700, 550))
    reference = page.pixels(s.settled("the page at rest", page.rect(0, 0, 800, 600),
                                      name="chosen-none"))
    s.save(page.author, book)
    s.answer(PROGRAM_TITLE, "the note on the format the book was saved in")
    listing = s.tool("lumora_table_book", "read", book)
    (s.out / "saved.txt").write_text(listing)
    objects = [line.split() for line in listing.splitlines() if line.strip()]
    kinds = [o[0] for o in objects]
    check(kinds == ["文字表", "吹き出し"],
          f"the saved page holds {kinds}, expected 文字表 and 吹き出し")
    check(objects[0][1:3] == ["cols=4", "rows=3"],
          f"the saved 文字表 is {objects[0][1:3]}, expected 4 columns and 3 rows")
    cells = [c.split(":", 1) for c in objects[0][3:]]
    check(len(cells) == 12 and all(kind == "編集セル" for kind, _ in cells),
          f"the saved 文字表 holds {[k for k, _ in cells]}, expected 12 編集セル")
    want = [""] * 12
    want[1 * 4 + 1], want[2 * 4 + 2] = "12", "34"
    texts = [text for _, text in cells]
    check(texts == want, f"the saved cells hold {texts}, expected {want}")
    points = [tuple(float(v) for v in p.split(",")) for p in objects[1][1:7]]
    expected = [(450, 150), (650, 150), (650, 250), (450, 250), (550, 250), (550, 298)]
    check(points == expected, f"the saved 吹き出し has the points {points}, expected {expected}")

    # ---- The saved book opened again draws the very same pixels.
    program.stop()
    s.launch(book.name, cwd=s.out, log="reopened")
    again = Page(s, "reopened")
    try:
        wait("the reopened page drawn as before",
             lambda: again.pixels(s.shot("reopened")).differing(reference) == 0)
    except Failure as failure:
        shown = again.pixels(Image.load(s.out / "reopened.ppm"))
        raise Failure(f"{failure}: {first_difference(shown, reference)}") from None
