"""The real program on small known books, without a window manager on a
1280 x 1024 screen: the page it paints, an older book, presenting and saving
page states, the zoom box and the save button, the teaching tools while
presenting, and the bookshelf."""

import os
import time

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
WINDOW = (217, 215, 213)  # the window colour of the style


def unlike(colour):
    """A pixel check that asks for any colour but COLOUR."""
    return ("not", colour)


def failing(image: Image, checks, origin=(0, 0)) -> list[str]:
    """What fails of CHECKS, (x, y, colour, what) each, in IMAGE, the points
    taken from ORIGIN."""
    failed = []
    for x, y, want, what in checks:
        x, y = origin[0] + x, origin[1] + y
        got = image.pixel(x, y)
        if isinstance(want[0], str):
            if got == want[1]:
                failed.append(f"{what} at ({x}, {y}) is {got}, expected not {want[1]}")
        elif got != want:
            failed.append(f"{what} at ({x}, {y}) is {got}, expected {want}")
    return failed


def expect(image: Image, checks, origin=(0, 0)) -> None:
    failed = failing(image, checks, origin)
    check(not failed, "; ".join(failed))


def await_pixels(s: Session, what: str, name: str, checks, origin=(0, 0)) -> Image:
    """Waits until a screenshot NAME passes every one of CHECKS; it."""

    def passed():
        image = s.shot(name)
        failed = failing(image, checks, origin)
        if failed:
            raise Failure("; ".join(failed))
        return image

    return wait(what, passed)


def picture_of_page(s: Session, book: str, picture: str, question: bool = False) -> Image:
    """Starts the program on BOOK with LUMORA_SCREENSHOT: it writes a picture
    of the page once painted and closes; the picture. QUESTION: the version
    question of an older book is answered first."""
    target = s.out / picture
    program = s.launch(book, cwd=s.out, log=f"lumora-{picture}",
                       env=dict(s.env, LUMORA_SCREENSHOT=str(target)))
    if question:
        answer(s, "^ファイル保存$", "the version question")
    status = program.wait_ended(f"{book}: the page's picture written and the program closed",
                                seconds=120)
    check(status == 0, f"{book}: the program ended with status {status}")
    check(target.exists(), f"{book}: no picture of the page written")
    return Image.load(target)


def answer(s: Session, title: str, what: str) -> None:
    """Gives the newest window titled TITLE the keyboard (no window manager
    activates it) and presses Return, its default button."""
    window = s.window(title, what=f"{what}: shown")
    s.xdotool("windowfocus", "--sync", window, check=False)
    s.key("Return")
    s.gone(window, f"{what}: answered")


def written(path) -> bool:
    """A file no longer growing: two sizes a moment apart agree."""
    size = path.stat().st_size
    time.sleep(0.2)
    return size > 0 and path.stat().st_size == size


def program_window(s: Session, width: int, what: str):
    """Waits until the newest visible window with "Lumora" in its title is
    WIDTH wide (the author window 1016, presenting 870); its x, y, width and
    height."""

    def sized():
        found = s.windows("Lumora")
        if not found:
            return None
        x0, y0, x1, y1 = s.geometry(found[-1])
        return (x0, y0, x1 - x0, y1 - y0) if x1 - x0 == width else None

    return wait(what, sized)


def present(s: Session):
    """From the author window of the book just opened: a click on its page,
    then Ctrl+Enter; the presentation window's x, y, width, height."""
    x, y, _, _ = program_window(s, 1016, "the author window")
    s.splash_gone()
    s.settled("the author window painted")
    s.click(x + 400, y + 300)
    s.key("ctrl+Return")
    return program_window(s, 870, "the presentation window")


@scenario("smoke-page", wm=False, screen="1280x1024", seconds=180)
def smoke_page(s: Session):
    """A book with a green common page and a white note in a black frame is
    opened; the picture of its page the program writes shows the green page
    and the note's frame and face where the book has them."""
    s.tool("lumora_smoke_book", s.out / "smoke.lmm")
    image = picture_of_page(s, "smoke.lmm", "shot.ppm")
    expect(image, [(100, 100, GREEN, "common page"), (700, 500, GREEN, "common page"),
                   (56, 10, BLACK, "note frame"), (45, 14, WHITE, "note face")])


@scenario("smoke-legacy", wm=False, screen="1280x1024", seconds=180)
def smoke_legacy(s: Session):
    """A book of the older format is opened: its version question is answered
    OK, then page 1 shows the book's object, kept as a note, on the white
    page."""
    s.tool("lumora_smoke_book", "--legacy", s.out / "old.lmm")
    image = picture_of_page(s, "old.lmm", "old.ppm", question=True)
    expect(image, [(400, 300, WHITE, "page"), (66, 20, BLACK, "note frame")])


@scenario("smoke-present", wm=False, screen="1280x1024", seconds=300)
def smoke_present(s: Session):
    """The book is presented with Ctrl+Enter, fitted in the presentation
    window; the page-save button then the save-to-file button write the page
    states beside it, and the mode button goes back to the author page. The
    book itself is left as it was, and the saved pages open with the page."""
    book = s.out / "smoke.lmm"
    s.tool("lumora_smoke_book", book)
    before = book.read_bytes()
    program = s.launch(book, cwd=s.out)
    x, y, w, h = present(s)
    # The 800 x 600 page fills the graphic panel right of the 70-pixel tool
    # column and below the 31-pixel row of saved-page buttons.
    await_pixels(s, "the presented page", "exec",
                 [(71, 32, GREEN, "presented page, top left"),
                  (869, 630, GREEN, "presented page, bottom right"),
                  (470, 640, WINDOW, "status bar below the page (the window colour)")],
                 origin=(x, y))
    # The buttons from the window's place and size: the tool column's last
    # rows at the bottom, the save-to-file button at the top right.
    row = (x + 71, y, x + w, y + 31)
    shown = s.shot("exec-before-save")
    s.click(x + 18, y + h - 134)
    wait("the page's state saved: its buttons in the row above the page",
         lambda: s.shot("page-saved").differing(shown, row) > 0)
    s.click(x + w - 17, y + 15)
    saved = wait("the saved pages written beside the book",
                 lambda: [p for p in s.out.glob("smoke[[]保存*[]].lmm") if written(p)])
    s.click(x + 51, y + 50)
    bx, by, _, _ = program_window(s, 1016, "the author window again")
    # The author window: the page right of the 70-pixel tool column and the
    # 146-pixel memo strip, below the 33-pixel menu bar.
    await_pixels(s, "the author page again", "back",
                 [(316, 133, GREEN, "author page again"), (272, 43, BLACK, "note frame")],
                 origin=(bx, by))
    program.stop()
    check(book.read_bytes() == before, "presenting and saving the pages changed the book")
    image = picture_of_page(s, saved[0].name, "saved.ppm")
    expect(image, [(100, 100, GREEN, "saved page"), (56, 10, BLACK, "saved note frame")])


@scenario("smoke-zoom", wm=False, screen="1280x1024", seconds=300)
def smoke_zoom(s: Session):
    """In the author window at 100 % the page lies between the memo strips;
    "200%" from the zoom box shows the page at twice its size over them; the
    save button then writes the book to its own file, after asking to
    replace a file of the older kind and noting the format it saved in."""
    book = s.out / "zoom.lmm"
    s.tool("lumora_smoke_book", book)
    os.utime(book, (946684800, 946684800))  # 2000-01-01: older than any save
    s.launch(book, cwd=s.out)
    window = s.window("Lumora", what="the author window")
    s.splash_gone()
    x, y, x1, y1 = s.geometry(window)
    check((x1 - x, y1 - y) == (1016, 736),
          f"author window {x1 - x}x{y1 - y}, expected 1016x736")
    # At 100 % the page lies between the memo strips (146 pixels on the
    # left, 84 below, the rest of the page area around the page).
    await_pixels(s, "the page at 100 %", "z100",
                 [(140, 333, WHITE, "left memo strip"), (616, 333, GREEN, "page in the middle"),
                  (616, 673, WHITE, "bottom memo strip")], origin=(x, y))
    menus = set(s.windows(classname="lumora"))
    s.click(x + 35, y + 446)
    wait("the zoom box's list open",
         lambda: set(s.windows(classname="lumora")) - menus)
    s.key("Down", "Down", "Down", "Return")
    # At 200 % the page fills the page area, which scrolls.
    await_pixels(s, "the page at 200 %", "z200",
                 [(140, 333, GREEN, "page over the left strip at 200 %"),
                  (616, 673, GREEN, "page over the bottom strip at 200 %"),
                  (126, 43, BLACK, "note frame at 200 % (the page from the tool column on)")],
                 origin=(x, y))
    started = time.time_ns()
    s.click(x + 18, y1 - 70)
    # The book is of the older ".lmm" kind: replacing it is asked first, and
    # the save in the current format is noted.
    answer(s, "^ファイル保存$", "the question about replacing the book")
    s.window(PROGRAM_TITLE, what="the note on the saved format")
    s.shot("saved-note")
    answer(s, PROGRAM_TITLE, "the note on the saved format")
    check(book.stat().st_mtime_ns >= started - 10**9, "the save button wrote nothing")


@scenario("smoke-tools", wm=False, screen="1280x1024", seconds=300)
def smoke_tools(s: Session):
    """A book whose page 1 holds a ruler and a protractor is presented; the
    ruler is dragged 60 right and 100 down by its body, leaving the page
    where it stood, the protractor in its place."""
    book = s.out / "tools.lmm"
    s.tool("lumora_smoke_book", "--tools", book)
    s.launch(book, cwd=s.out)
    x, y, _, _ = present(s)
    # At zoom 1 the page lies from (71, 32) of the window; the ruler's corner
    # 0 at (100, 80), 400 x 64; the protractor's centre at (500, 450).
    page = (x + 71, y + 32)
    await_pixels(s, "the tools presented", "tools",
                 [(300, 125, unlike(GREEN), "ruler body"),
                  (500, 350, unlike(GREEN), "protractor face"),
                  (360, 225, GREEN, "page where the ruler goes")], origin=page)
    s.drag([(page[0] + 300, page[1] + 125), (page[0] + 360, page[1] + 225)], steps=5)
    await_pixels(s, "the ruler dragged", "tools-moved",
                 [(300, 125, GREEN, "page where the ruler was"),
                  (360, 225, unlike(GREEN), "ruler body dragged"),
                  (500, 350, unlike(GREEN), "protractor face")], origin=page)


def shelf_books(image: Image, rect) -> tuple[int, int]:
    """The shelf's pictures inside the window RECT: the folder picture of the
    up entry and the books' thumbnails, told apart by their colours (the
    books by their green common page); the centre of the first book.
    Sampled every second pixel."""
    x0, y0, x1, y1 = rect

    def near(p, q, d=40):
        return all(abs(a - b) <= d for a, b in zip(p, q))

    folder, columns = 0, {}
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            p = image.pixel(x, y)
            if near(p, (240, 200, 80)):
                folder += 1
            elif p[1] > 180 and p[0] < 90 and p[2] < 90:
                columns.setdefault(x, []).append(y)
    # Books are separate runs of green columns.
    runs, last = [], None
    for x in sorted(columns):
        if last is None or x - last > 8:
            runs.append([x, x])
        runs[-1][1] = x
        last = x
    runs = [r for r in runs if r[1] - r[0] >= 40]
    if folder < 100 or len(runs) != 2:
        raise Failure(f"the shelf shows {folder} folder pixels and {len(runs)} book pictures, "
                      "expected a folder and 2 books")
    ys = sorted(y for x in columns if runs[0][0] <= x <= runs[0][1] for y in columns[x])
    return (runs[0][0] + runs[0][1]) // 2, ys[len(ys) // 2]


@scenario("smoke-shelf", wm=False, screen="1280x1024", seconds=300)
def smoke_shelf(s: Session):
    """Started without a book on a data folder whose "教材" holds two saved
    books, the program shows the book menu: the up entry's folder picture and
    the two books' thumbnails on the white shelf; a click on a book's
    thumbnail opens it in the author window."""
    shelf = s.data / "Lumora算数" / "教材"
    shelf.mkdir()
    s.tool("lumora_smoke_book", shelf / "one.lmm")
    (shelf / "two.lmm").write_bytes((shelf / "one.lmm").read_bytes())
    s.launch(cwd=s.out)
    menu = s.window("教材", what="the book menu")
    rect = s.geometry(menu)
    s.settled("the book menu painted", rect, name="shelf")
    cx, cy = wait("the shelf's pictures", lambda: shelf_books(s.shot("shelf"), rect))
    s.click(cx, cy)
    wait("the book menu closed", lambda: not s.windows("教材"))
    author = s.window("Lumora", what="the author window after the shelf")
    x, y, _, _ = s.geometry(author)
    await_pixels(s, "the book from the shelf", "opened",
                 [(616, 333, GREEN, "the book from the shelf in the author window"),
                  (272, 43, BLACK, "its note frame")], origin=(x, y))
