"""Card lists: set on their property box and saved; a card program run while
presenting, undone, and its page saved to a file."""

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
YELLOW = (255, 255, 0)
CARD_FACE = (255, 250, 250)  # $FAFAFF
NOTE = PROGRAM_TITLE  # the program's notes, and the presentation window


def page_corner(image: Image, rect=None):
    """The top left corner of the green page (inside RECT of the screen): its
    first point in reading order."""
    x0, y0, x1, y1 = image._clip(rect)
    green = bytes(GREEN)
    for y in range(y0, y1):
        row = image.row(y, x0, x1)
        x = row.find(green)
        while x >= 0 and x % 3:
            x = row.find(green, x + 1)
        if x >= 0:
            return x0 + x // 3, y
    return None


def area(image: Image, x0: int, y0: int, x1: int, y1: int) -> bytes | None:
    """The pixels of the page rectangle X0 Y0 X1 Y1, the page found in IMAGE."""
    corner = page_corner(image)
    if corner is None:
        return None
    px, py = corner
    return image.crop((px + x0, py + y0, px + x1, py + y1)).data


def start(s: Session, book: str, name: str):
    """Opens BOOK; the program, its author window and the page's corner, once
    the start-up picture has gone and the author window shows alone."""
    program = s.launch(book, cwd=s.out, log=name)
    wait(f"{name}: the page shown", lambda: page_corner(s.shot("page")))
    author = s.author_window(book)
    wait(f"{name}: the author window alone",
         lambda: s.windows(classname="lumora") == [author])
    return program, author, page_corner(s.shot("page"))


def presented(s: Session, author: str):
    """Presents the book of the author window AUTHOR (Ctrl+Return); the
    presentation window, its inside and its picture once the page is at
    rest."""
    s.key("ctrl+Return", window=author)
    window = s.window(NOTE, what="the presentation window")
    inside = s.client(window)
    s.await_box("the presented page", GREEN, inside, name="present")
    return window, inside, s.settled("the presented page at rest", inside, name="present")


def property_box(s: Session, x: int, y: int):
    """Opens the property box of the card list by its card at X, Y (the
    context menu's first entry, "プロパティ"); the box and its rectangle."""
    windows = set(s.windows(classname="lumora"))
    s.click(x, y, button=3)
    wait("the card's menu shown", lambda: set(s.windows(classname="lumora")) - windows)
    s.key("Down", "Return")
    box = s.window("^プロパティ", what="the card list's property box")
    return box, s.geometry(box)


@scenario("cards-property")
def cards_property(s: Session):
    """The card list "カード" is placed from the palette's program list; on
    its property box's page "カード" the values of A and B become 3 and 5,
    which changes the cards shown. Saved, the book holds 3, 5, 2, 3, and
    opened again it shows the cards as they were."""
    book = s.out / "book.lmm"
    s.tool("lumora_cards_book", "empty", book)
    program, author, (page_x, page_y) = start(s, book.name, "author")
    author_x = s.geometry(author)[0]

    # The tool column's "プ": right column (x = 37 of the window), the row at
    # 368 below the top of the page area.
    s.click(author_x + 37 + 15, page_y + 368 + 15)
    palette = s.geometry(s.window("^プログラム$", what="the palette's program list shown"))
    icon = s.icon("ACTカード")
    s.click(*centre(s.await_box("the card list's icon in the palette", icon, palette,
                                name="palette")))
    s.click(page_x + 300, page_y + 200)
    s.click(page_x + 760, page_y + 40)  # nothing selected
    cx0, cy0, cx1, cy1 = s.await_box("the card list on the page", CARD_FACE,
                                     (page_x + 100, page_y + 100, page_x + 600, page_y + 400),
                                     name="placed")
    print(f"cards at {cx0 - page_x} {cy0 - page_y} {cx1 - page_x} {cy1 - page_y} of the page")

    box, rect = property_box(s, cx0 + 30, (cy0 + cy1) // 2)  # on card A
    bx, by, _, _ = rect
    before = s.shot("box")
    s.click(bx + 126, by - 7)  # the page "カード"
    s.changed(before, "the page カード shown", rect, name="box-page")
    # The panel "数 値": the fields A and B, each by its middle.
    s.activate(box)
    for x, value in ((75, "3"), (109, "5")):  # "A", "B"
        s.click(bx + x, by + 138)
        s.key("ctrl+a")
        s.type(value)
    shown = s.settled("the values typed", rect, name="box-set")
    unapplied = area(shown, 210, 190, 490, 300)
    s.click(bx + 145, by + 218)  # "適用"
    s.click(bx + 21, by + 218)  # "閉じる"
    s.gone(box, "the property box closed")
    s.click(page_x + 760, page_y + 40)  # nothing selected
    # The cards drawn anew with their values, and at rest.
    looks: list[bytes] = []

    def applied_at_rest():
        looks.append(area(s.shot("applied"), 210, 190, 490, 300))
        return looks[-1] != unapplied and looks[-2:] == [looks[-1]] * 2 and looks[-1]

    try:
        applied = wait("the cards changed by the apply", applied_at_rest)
    except Failure:
        check(looks[-1] != unapplied, "the cards look as before the apply")
        raise

    s.save(author, book)
    s.answer(NOTE, "the note on the format the book was saved in")
    program.stop()
    read = s.tool("lumora_cards_book", "read", book).strip()
    print(read)
    check(read == "cards 3 5 2 3", f"the saved book's cards read {read!r}, expected cards 3 5 2 3")

    start(s, book.name, "reopened")
    wait("the cards shown again as saved",
         lambda: area(s.shot("reopened"), 210, 190, 490, 300) == applied)


@scenario("cards-program")
def cards_program(s: Session):
    """Presented, a click on the start block runs the card block swapping A
    and C and the card condition "A>B", whose then-branch turns the shape
    list over (its yellow backs shown); Ctrl+Z turns them back. "保" and "F"
    save the presented page to "prog[保存…].lmm", whose cards read 7, 5, 3, 1."""
    book = s.out / "prog.lmm"
    s.tool("lumora_cards_book", "program", book)
    _, author, _ = start(s, book.name, "program")
    window, inside, present = presented(s, author)
    page_x, page_y = page_corner(present, inside)

    def backs(image):
        return image.box(YELLOW, (page_x + 440, page_y + 290, page_x + 700,
                                  page_y + 360)) is not None

    check(not backs(present), "the shapes' backs shown before the program ran")
    s.click(page_x + 160, page_y + 115)  # the start block
    wait("the shapes turned over by the then-branch", lambda: backs(s.shot("turned")))
    # Ctrl+Z turns them back; the cards stay swapped.
    s.key("ctrl+z")
    wait("the shapes turned back by Ctrl+Z", lambda: not backs(s.shot("undone")))

    # The buttons from the window's own area: "保" the first of the tool
    # column's last rows, "F" at the top right.
    wx, wy, wx1, wy1 = s.client(window)
    s.click(wx + 18, wy1 - 134)
    s.shot("page-saved")
    s.click(wx1 - 17, wy + 15)

    def saved_book():
        found = sorted(p for p in s.out.iterdir()
                       if p.name.startswith("prog[保存") and p.name.endswith("].lmm"))
        return found[0] if found else None

    saved = wait("the book of saved pages written", saved_book)
    # Read back once the program has finished writing it.
    read = [""]

    def read_back():
        read[0] = s.tool("lumora_cards_book", "read", saved, check=False).strip()
        return read[0] == "cards 7 5 3 1"

    try:
        wait("the saved book's cards in their new order", read_back)
    finally:
        print(f"{saved.name}: {read[0]}")



def drag_ticked(s: Session, ticks: int):
    """Writes the card program's book, whose list and cards may be dragged,
    and opens it; on the card list's property box page "表示", "ドラッグ可" is
    clicked and applied TICKS times (once: unticked; twice: unticked, then
    ticked again). Saved, the book's list reads back as the tick says; then
    it is presented and a drag on card B made, and a click on shape C, which
    raises it: once that shows, the drag has been dealt with. The cards'
    pixels before and after the drag, and the program."""
    book = s.out / "prog.lmm"
    s.tool("lumora_cards_book", "program", book)
    read = s.tool("lumora_cards_book", "read-drag", book).strip()
    check(read == "drag yes yes yes yes yes", f"the written book's list reads {read!r}")
    program, author, (page_x, page_y) = start(s, book.name, "program")
    # The cards (A to D from x = 150 to 414, y = 500 to 577, their letters
    # above them) and the shapes (x = 500 to 721, y = 350 to 400) on the page.
    cards = (140, 470, 430, 585)
    shapes = (490, 340, 730, 410)

    # The list's property box, by card A.
    box, rect = property_box(s, page_x + 180, page_y + 540)
    bx, by, _, _ = rect
    before = s.shot("box")
    s.click(bx + 71, by - 7)  # the page "表示"
    shown = s.changed(before, "the page 表示 shown", rect, name="box-page")
    for tick in range(ticks):
        s.click(bx + 63, by + 42)  # "ドラッグ可"
        shown = s.changed(shown, f"ドラッグ可 clicked ({tick + 1})", rect, name=f"box-set{tick}")
        s.click(bx + 147, by + 102)  # "適用"
        # Applied: the box stays open and at rest.
        shown = s.settled(f"applied ({tick + 1})", rect, name=f"box-applied{tick}")
    s.click(bx + 29, by + 102)  # "閉じる"
    s.gone(box, "the property box closed")

    s.save(author, book)
    s.answer(NOTE, "the note on the format the book was saved in")
    read = s.tool("lumora_cards_book", "read-drag", book).strip()
    can = "yes" if ticks % 2 == 0 else "no"
    check(read == "drag" + f" {can}" * 5, f"the saved book's list reads {read!r}")

    _, inside, present = presented(s, author)
    px, py = page_corner(present, inside)
    s.drag([(px + 248, py + 540), (px + 300, py + 470), (px + 360, py + 400)])
    s.click(px + 639, py + 375)
    wait("shape C raised", lambda: area(s.shot("raised"), *shapes) != area(present, *shapes))
    after = s.settled("the page at rest", inside, name="dragged")
    return area(present, *cards), area(after, *cards), program


@scenario("cards-nodrag")
def cards_nodrag(s: Session):
    """On the card list's property box page "表示", "ドラッグ可" is unticked
    and applied. Saved, the book holds the list and each of its cards not
    to be dragged; presented, a drag on card B moves no card."""
    before, after, program = drag_ticked(s, 1)
    check(after == before, "a card moved when dragged")
    program.stop()


@scenario("cards-drag")
def cards_drag(s: Session):
    """On the card list's property box page "表示", "ドラッグ可" is unticked
    and applied, then ticked again and applied. Saved, the book holds the
    list and each of its cards to be dragged; presented, a drag on card B
    moves it."""
    before, after, program = drag_ticked(s, 2)
    check(after != before, "no card moved when dragged")
    program.stop()
