"""A label edited through the palette's character-entry box and fraction box."""

from lumora_e2e import Failure, Image, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
MAGENTA = (255, 0, 255)
# The background of the character-entry box's pictures ($F0FBFF) and of the
# fraction box's fields ($E1FFFF).
ENTRY = (255, 251, 240)
FIELD = (255, 255, 225)


def tiles(image: Image, rect):
    """The entries of the character-entry box inside RECT: pictures of 41 x 41
    points whose left column is the entry background throughout (the
    characters are written from (5, 5) on). The columns' left edges and the
    tops of the rows shown whole, or None."""
    x0, y0, x1, y1 = image._clip(rect)
    lefts, tops = set(), set()
    for y in range(y0, y1):
        row = image.row(y)
        above = image.row(y - 1) if y > 0 else b""
        x = x0
        while x < x1:
            if row[3 * x:3 * x + 3] != bytes(ENTRY):
                x += 1
                continue
            start = x
            while x < x1 and row[3 * x:3 * x + 3] == bytes(ENTRY):
                x += 1
            # The first row of a picture: 41 wide, the row above not of it.
            if (x - start == 41 and y + 40 < y1
                    and (y == 0 or above[3 * start:3 * start + 3] != bytes(ENTRY))
                    and all(image.pixel(start, y + k) == ENTRY for k in range(41))):
                lefts.add(start)
                tops.add(y)
    if len(lefts) < 2 or len(tops) < 2:
        return None
    return sorted(lefts), sorted(tops)


def page_of(image: Image, x: int, y: int) -> Image:
    return image.crop((x, y, x + 800, y + 600))


def first_difference(a: Image, b: Image) -> str:
    count = a.differing(b)
    for y in range(a.height):
        if a.row(y) != b.row(y):
            for x in range(a.width):
                if a.pixel(x, y) != b.pixel(x, y):
                    return f"{count} pixels differ, the first at ({x}, {y})"
    return "alike"


@scenario()
def label(s: Session):
    """A double click edits an empty label; the palette's character-entry box
    types "５" and "＋" and opens the fraction box, where 1 over 3 is typed and
    OK clicked. Saved with Ctrl+S, the label holds the plain run ５＋ and the
    fraction run @frac_1,3__ in the math font, and the reopened book shows the
    same page pixel for pixel."""
    book = s.out / "book.lmm"
    s.tool("lumora_label_book", "write", book)

    def start(name):
        s.launch(book.name, cwd=s.out, log=name)
        s.await_box(f"{name}: the page shown", GREEN, name=name)
        author = s.author_window("book.lmm")
        page_x, page_y, _, _ = s.await_box(f"{name}: the page shown", GREEN, name=name)
        return author, page_x, page_y

    author, page_x, page_y = start("open")
    page = (page_x, page_y, page_x + 800, page_y + 600)
    label_box = s.shot("label").box(MAGENTA)
    check(label_box, "no label on the page")
    s.activate(author)

    # ---- The label edited through the character-entry box ----
    s.double_click(*centre(label_box))
    # The editor covers the magenta face with its white input control.
    wait("the label edited", lambda: s.shot("editing").box(MAGENTA) is None)
    palette = s.window("^文字入力のボックス$", what="the palette's character-entry box")
    box = s.geometry(palette)
    lefts, tops = wait("the box's entries shown", lambda: tiles(s.shot("entries"), box))
    cols, rows, pitch = len(lefts), len(tops), tops[1] - tops[0]
    scrolled = 0  # rows scrolled down by the wheel
    # Where the typed characters show: the label's face and a margin.
    around_label = (label_box[0] - 20, label_box[1] - 20, label_box[2] + 20, label_box[3] + 20)

    def changed(what, rect, before):
        wait(what, lambda: s.shot().differing(before, rect) > 0)
        return s.settled(f"{what}: at rest", rect)

    def choose(index, typed=True):
        """A click on entry INDEX (0 is "０"), its row scrolled into view first."""
        nonlocal scrolled
        row, col = divmod(index, cols)
        while row - scrolled >= rows:
            before = s.shot()
            s.click(lefts[0] + 20, tops[0] + 20, button=5)
            scrolled += 1
            changed(f"entry {index}: the box scrolled", box, before)
        before = s.shot()
        s.click(lefts[col] + 20, tops[0] + (row - scrolled) * pitch + 20)
        if typed:
            changed(f"entry {index}: typed into the label", around_label, before)

    choose(5)  # "５"
    choose(10)  # "＋"
    choose(15, typed=False)  # the fraction entry after "＝"
    fx0, fy0, fx1, fy1 = s.await_box("the fraction box", FIELD, box, name="fraction")

    # ---- One third typed into the fraction box, then OK ----
    # The numerator's field on top, the denominator's at the bottom; the
    # buttons below them, "OK" first, the fields 18 pixels in from the box's
    # left edge.
    middle = (fy0 + fy1) // 2
    for digit, (x, y), field in (("1", (fx0 + 10, fy0 + 6), (fx0, fy0, fx1 + 1, middle)),
                                 ("3", (fx0 + 10, fy1 - 6), (fx0, middle, fx1 + 1, fy1 + 1))):
        s.click(x, y)
        before = s.shot()
        s.type(digit)
        changed(f"{digit} typed into its field", field, before)
    s.shot("typed")
    s.click(fx0 - 18 + 22, fy1 + 17)
    wait("the fraction box closed", lambda: s.shot("closed").box(FIELD, box) is None)
    s.shot("inserted")
    # A click on the page beside the label ends the edit.
    s.click(page_x + 700, page_y + 550)
    wait("the edit ended and the pages listed",
         lambda: s.shot("ended").box(MAGENTA) and s.windows("^ページ一覧$"))
    # The reference for the reopened page: nothing still being drawn on it.
    edited = page_of(s.settled("the page at rest", page, name="edited"), page_x, page_y)

    # ---- Saved and read back ----
    s.save(author, book)
    saved = s.tool("lumora_label_book", "read", book)
    (s.out / "saved.txt").write_text(saved, encoding="utf-8")
    runs = [line.split("\t") for line in saved.splitlines() if line.strip()]
    want = [["plain", "５＋"], ["fraction", "@frac_1,3__"]]
    check([r[:2] for r in runs] == want, f"the saved label holds {runs}, expected {want}")
    check(all(r[2] == "ms lumora2.0" for r in runs),
          f"the saved runs are not all in the math font: {runs}")

    # ---- The saved book opened again: the same pixels ----
    for program in s.programs:
        program.stop()
    _, again_x, again_y = start("reopened")
    try:
        wait("the reopened page alike the edited one",
             lambda: page_of(s.shot("reopened"), again_x, again_y).differing(edited) == 0)
    except Failure:
        reopened = page_of(s.shot("reopened"), again_x, again_y)
        raise Failure(f"the reopened page: {first_difference(reopened, edited)}") from None
