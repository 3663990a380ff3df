"""Sticky notes, movies and card lists of a book reopened from its file: each
shows on its own page only, as it was placed."""

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

RED = (255, 0, 0)  # page 1 of the coloured book
BLUE = (0, 0, 255)  # page 2
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
CARD_FACE = (255, 250, 250)  # $FAFAFF
PAGES = {1: RED, 2: BLUE}
# Objects with controls of their own over the page.
CONTROLS = ("ふせん", "動画")


def tile(s: Session, tool: str, caption: str):
    """The colour of the palette's caption tile of CAPTION."""
    return tuple(int(c) for c in s.tool(tool, "tile", caption).strip().split(","))


def share(image: Image, colour, rect) -> float:
    """The share of the points of RECT that have COLOUR."""
    x0, y0, x1, y1 = image._clip(rect)
    return image.count(colour, (x0, y0, x1, y1)) / max(1, (x1 - x0) * (y1 - y0))


def problems(image: Image, corner, placed: dict, number: int) -> list[str]:
    """What is wrong with page NUMBER as IMAGE shows it (its top-left corner at
    CORNER): each object of the page as it was placed, and nothing of the
    other page's notes and movies over it."""
    px, py = corner
    colour = PAGES[number]
    found = []
    if image.pixel(px + 790, py + 10) != colour:
        return [f"page {number} not shown"]
    own = []
    for kind, (left, top, right, bottom) in placed[number]:
        x0, y0, x1, y1 = px + left, py + top, px + right, py + bottom
        own.append((x0 - 30, y0 - 30, x1 + 30, y1 + 30))
        if kind == "ふせん":
            # The text box under the title bar, white as placed.
            box = (x0 + 3, y0 + 23, x1 - 3, y1 - 3)
            if share(image, WHITE, box) < 0.9:
                found.append(f"the note's box at {left},{top} is not white")
        elif kind == "動画":
            # The black picture, and its bar of buttons in the bottom 30.
            picture = (x0 + 3, y0 + 3, x1 - 3, y1 - 33)
            bar = (x0 + 3, y1 - 27, x1 - 3, y1 - 3)
            barred = 1 - share(image, BLACK, bar) - share(image, colour, bar)
            if share(image, BLACK, picture) < 0.5 or barred < 0.5:
                found.append(f"the movie at {left},{top} lacks its picture or its bar")
        elif kind == "ACTカード" and share(image, CARD_FACE, (x0, y0, x1, y1)) < 0.3:
            found.append(f"the cards at {left},{top} are not drawn")
    for kind, (left, top, right, bottom) in placed[3 - number]:
        if kind not in CONTROLS:
            continue
        rect = (px + max(left, 0) + 3, py + max(top, 0) + 3, px + min(right, 800) - 3,
                py + min(bottom, 600) - 3)
        stray = sum(1 for x, y in _others(image, colour, rect)
                    if not any(a <= x < c and b <= y < d for a, b, c, d in own))
        if stray:
            found.append(f"page {3 - number}'s {kind} shows over page {number} "
                         f"({stray} points at {left},{top})")
    return found


def _others(image: Image, colour, rect):
    """The points of RECT whose colour is not COLOUR."""
    x0, y0, x1, y1 = image._clip(rect)
    wanted = bytes(colour)
    for y in range(y0, y1):
        row = image.row(y, x0, x1)
        for i in range(0, len(row), 3):
            if row[i:i + 3] != wanted:
                yield x0 + i // 3, y


@scenario("reopen-kinds")
def reopen_kinds(s: Session):
    """A teacher places "ふせん" and "動画" on page 1 of a three-page book, and a
    card list "カード", another "ふせん" and another "動画" on page 2, and
    saves. Opened again from the command line, and then by File > Open, page
    1 shows its note (its box white) and its movie with their controls and
    nothing of page 2's; page 2 shows its cards, note and movie and nothing
    of page 1's."""
    book = s.out / "book.lmm"
    s.tool("lumora_page_book", "colours", book, 4)
    s.launch(book.name, cwd=s.out, log="author")
    px, py, _, _ = s.await_box("page 1 shown", RED, name="open")
    author = s.author_window("book.lmm")
    author_x = s.geometry(author)[0]
    page = (px, py, px + 800, py + 600)

    # The tool column: buttons of 30 at x = 3 and 37 of the window, rows from
    # the top of the page area: "定" (教具) at (3, 272), "機" (機能) at (3,
    # 336), "プ" (プログラム) at (37, 368), "頁" (the page list) at (37, 336).
    def place(column, row, title, colour, caption, x, y, shown):
        s.click(author_x + column + 15, py + row + 15)
        palette = s.geometry(s.window(f"^{title}$", what=f"the palette's list {title} shown"))
        s.click(*centre(s.find_listed(f"{caption} in the palette", colour, palette,
                                      name="list")))
        s.click(px + x, py + y)
        s.await_box(f"{caption} placed at {x},{y}", shown, (px + x - 400, py + y - 400,
                                                          px + x + 400, py + y + 400),
                    minimum=3000, name="placed")
        s.click(px + 420, py + 580)  # nothing chosen

    note = tile(s, "lumora_figure_book", "ふせん")
    movie = tile(s, "lumora_figure_book", "動画")
    cards = s.icon("ACTカード")
    place(3, 272, "教具", note, "ふせん", 180, 160, WHITE)
    place(3, 336, "機能", movie, "動画", 610, 440, BLACK)
    s.key("ctrl+alt+n", window=author)
    s.await_box("page 2 shown", BLUE, page, minimum=1000, name="page2")
    place(37, 368, "プログラム", cards, "カード", 260, 200, CARD_FACE)
    place(3, 272, "教具", note, "ふせん", 620, 160, WHITE)
    place(3, 336, "機能", movie, "動画", 190, 455, BLACK)
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    for program in s.programs:
        program.stop()

    placed = {}
    for number in PAGES:
        lines = s.tool("lumora_placed_objects", book, number).split("\n")
        placed[number] = [(f[0], tuple(int(v) for v in f[1:5]))
                          for f in (line.split() for line in lines) if f]
    kinds = {n: sorted(kind for kind, _ in objs) for n, objs in placed.items()}
    print(f"saved: {placed}")
    check(kinds == {1: ["ふせん", "動画"], 2: ["ACTカード", "ふせん", "動画"]},
          f"the saved book holds {kinds}")

    def shows(number: int, name: str):
        last = [[]]

        def right():
            last[0] = problems(s.shot(name), (px, py), placed, number)
            return not last[0]

        try:
            wait(f"{name}: page {number} as placed", right)
        except Failure:
            raise Failure(f"{name}: {'; '.join(last[0])}") from None

    # Opened from the command line; the pages behind the first are read once
    # the window has shown: page 2's picture in the page list tells they are.
    s.launch(book.name, cwd=s.out, log="reopened")
    s.await_box("page 1 shown again", RED, page, name="reopened-page1")
    author = s.author_window("book.lmm")
    s.click(author_x + 37 + 15, py + 336 + 15)
    pages = s.geometry(s.window("^ページ一覧$", what="the page list shown"))
    s.await_box("page 2 read: its picture in the page list", BLUE, pages, name="page-list")
    shows(1, "reopened-page1")
    s.key("ctrl+alt+n", window=author)
    shows(2, "reopened-page2")

    # File > Open: the book read whole at once.
    s.key("ctrl+o", window=author)
    dialog = s.window("^開く$", what="the open dialog")
    s.settled("the open dialog drawn", s.geometry(dialog), name="dialog")
    s.type(str(book))
    s.key("Return")
    s.gone(dialog, "the open dialog closed")
    shows(1, "file-open-page1")
    s.key("ctrl+alt+n", window=author)
    shows(2, "file-open-page2")
