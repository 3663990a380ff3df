"""The copy action and the object tray while presenting."""

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
ORANGE = (255, 140, 0)
SKY = (128, 192, 255)
DOT = (255, 192, 0)  # the tray's dot on a held object


def scene(image: Image, qx: int, qy: int) -> list[tuple[int, int]]:
    """The orange squares (the model and its copies) and the light blue board
    on the page at QX QY, in page pixels: each square's centre from the left
    (a square is a piece of 1000 orange points or more), then the board's top
    left (the first row of at least 100 light blue points)."""
    page = (qx, qy, qx + 800, qy + 600)
    squares = sorted(((x0 + x1 + 1) // 2 - qx, (y0 + y1 + 1) // 2 - qy)
                     for _, (x0, y0, x1, y1) in image.pieces(ORANGE, page, minimum=1000))
    for y in range(qy, qy + 600):
        xs = [x for x, _ in image.points(SKY, (qx, y, qx + 800, y + 1))]
        if len(xs) >= 100:
            return squares + [(min(xs) - qx, y - qy)]
    raise Failure("no board on the page")


@scenario(seconds=240)
def tray(s: Session):
    """Presented, three clicks on a model stamp make three copies laid out to
    its right; the first is dragged onto a board and its tray holds it (the
    tray's dot on it), carries it with the board's drag, and Ctrl+Z undoes the
    drag. The page states saved to a file read back with the copy in the
    tray."""
    book = s.out / "book.lmm"
    s.tool("lumora_tray_book", "write", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    s.await_box("the model shown", ORANGE, name="open")
    author = s.author_window("book.lmm")
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, name="present")

    def page_at(x, y):
        return qx + x, qy + y

    # The start-up picture, shown over the middle of the screen for a while, gone.
    def clear(image):
        return image.pixel(*page_at(700, 150)) == GREEN and image.pixel(*page_at(400, 300)) == SKY

    wait("the page clear of the start-up picture", lambda: clear(s.shot("clear")))

    def scene_is(what, name, want) -> Image:
        """Waits until the scene of screenshot NAME is WANT, each coordinate
        within 3 pixels (edges are drawn smoothed); the screenshot."""
        got = []

        def near():
            image = s.shot(name)
            got[:] = scene(image, qx, qy)
            return len(got) == len(want) and all(
                abs(g[0] - w[0]) <= 3 and abs(g[1] - w[1]) <= 3
                for g, w in zip(got, want)) and image

        try:
            return wait(what, near)
        except Failure as failure:
            raise Failure(f"{failure}; the page shows {got}, expected {want}") from None

    scene_is("the model and the board shown", "presented", [(80, 80), (201, 251)])

    # Three clicks on the model: three copies laid out.
    copies = [(80, 80)]
    for n, name in enumerate(("one copy", "two copies", "three copies"), 1):
        s.click(*page_at(80, 80))
        copies.append((80 + 100 * n, 80))
        scene_is(name, f"copy{n}", copies + [(201, 251)])

    # The first copy dragged onto the board, centred on (300, 350); a click
    # on empty page takes the selection off.
    s.drag([page_at(180, 80), page_at(300, 350)], steps=10)
    s.click(*page_at(700, 150))
    scene_is("the first copy on the board", "dropped",
             [(80, 80), (280, 80), (300, 350), (380, 80), (201, 251)])
    # Held, the copy shows the tray's orange dot at its top left; the copies
    # left free show none.
    def dot_shown():
        image = s.shot("held")
        return image.pixel(*page_at(263, 313)) == DOT and image

    held = wait("the tray's dot on the held copy", dot_shown)
    check(held.pixel(*page_at(243, 43)) != DOT, "a dot on a copy not held")

    # The board dragged 50 pixels to the right: the copy comes along.
    s.drag([page_at(520, 460), page_at(570, 460)], steps=10)
    s.click(*page_at(700, 150))
    moved = scene_is("the board and the copy 50 pixels to the right", "moved",
                     [(80, 80), (280, 80), (350, 350), (380, 80), (251, 251)])
    check(moved.pixel(*page_at(313, 313)) == DOT,
          "the tray's dot did not come along with the copy")

    # Ctrl+Z takes the board's drag back.
    s.key("ctrl+z", window=present)
    scene_is("the board and the copy back", "undone",
             [(80, 80), (280, 80), (300, 350), (380, 80), (201, 251)])

    # The page states saved to a file: "保" the first of the tool column's
    # last rows, "F" at the top right of the window's own area.
    # "F" shows in the row above the page once a page state is saved.
    wx, wy, wx1, wy1 = s.client(present)
    row = (wx1 - 30, wy, wx1, wy + 31)
    shown = s.shot("page-unsaved")
    s.click(wx + 18, wy1 - 134)
    wait("the page's state saved: the button F shown",
         lambda: s.shot("page-saved").differing(shown, row) > 0)
    s.click(wx1 - 17, wy + 15)
    saved = wait("the book of saved pages written",
                 lambda: sorted(s.out.glob("book[[]保存*[]].lmm")))[0]

    # Read back once the program has finished writing it, as presentation
    # reads it: the model and three copies, the held copy linked to the tray,
    # whose pool lists the board and the copy.
    def read_back():
        text = s.tool("lumora_tray_book", "read", saved)
        (s.out / "saved.txt").write_text(text)
        objects = [line.split() for line in text.splitlines() if line.strip()]
        kinds = sorted(o[0] for o in objects)
        want = sorted(["スタンプ"] * 4 + ["コピー＆複数ペースト", "長方形", "OBJ台"])
        check(kinds == want, f"the saved page holds {kinds}")

        def centre(o):
            return tuple(float(v) for v in o[1].split(","))

        def near(a, b):
            return abs(a[0] - b[0]) <= 2 and abs(a[1] - b[1]) <= 2

        stamps = sorted(centre(o) for o in objects if o[0] == "スタンプ")
        for got, expected in zip(stamps, [(80, 80), (280, 80), (300, 350), (380, 80)]):
            check(near(got, expected), f"the stamps stand at {stamps}")
        held = [o for o in objects if o[0] == "スタンプ" and near(centre(o), (300, 350))][0]
        check("linked=OBJ台" in held, f"the held copy is {held}")
        board = [o for o in objects if o[0] == "長方形"][0]
        check(near(centre(board), (400, 375)), f"the board is {board}")
        tray = [o for o in objects if o[0] == "OBJ台"][0]
        pool = [w for w in tray if w.startswith("pool=")]
        check(pool == ["pool=長方形,スタンプ"], f"the tray is {tray}")
        return True

    wait("the saved book read back with the held copy in the tray", read_back)
