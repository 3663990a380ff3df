"""Band selection and group drags while presenting."""

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, scenario, wait

GREEN = (0, 192, 0)
BLACK = (0, 0, 0)
RED, BLUE, YELLOW, MAGENTA = (255, 0, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255)


def faces(image: Image, qx: int, qy: int):
    """The top left corners (page pixels) of the rectangle, the circle, the
    square and the ellipse on the presented page at QX QY, each found by its
    colour, or None while one is missing. Only runs of 12 points of the colour
    or more along a row count, so that stray points of the colour do not; the
    figures are looked at unselected, without their grips (small squares of
    those colours)."""
    corners = []
    for colour in (RED, BLUE, YELLOW, MAGENTA):
        found = None
        run = None  # (y, first x, last x) of the run being followed
        for x, y in list(image.points(colour, (qx, qy, qx + 800, qy + 600))) + [(-1, -1)]:
            if run and y == run[0] and x == run[2] + 1:
                run = (y, run[1], x)
                continue
            if run and run[2] - run[1] + 1 >= 12:
                left, top = run[1] - qx, run[0] - qy
                found = (min(found[0], left), min(found[1], top)) if found else (left, top)
            run = (y, x, x)
        if found is None:
            return None
        corners.append(found)
    return tuple(corners)


def dashed(image: Image, x0: int, x1: int, y: int) -> str | None:
    """Along row Y from X0 to X1, the top edge of a dashed band: black points
    with the page's green between them, many times over; what was seen, or
    None."""
    row = [image.pixel(x, y) for x in range(x0, x1)]
    black, green = row.count(BLACK), row.count(GREEN)
    dashes = sum(1 for a, b in zip(row, row[1:]) if a == GREEN and b == BLACK)
    seen = f"{black} black, {green} green, {dashes} dashes"
    return seen if black > len(row) // 4 and green > len(row) // 8 and dashes >= 10 else None


@scenario()
def group(s: Session):
    """While presenting, a pupil drags a band around a rectangle and a circle
    (dashed while held) and drags them 40 pixels right by the rectangle; Ctrl+Z
    puts both back, and a second band and drag keeps them there. A grouped
    square dragged 30 pixels down takes its ellipse along. "保" and "F" save the
    page states, which read back with every figure at its dragged place."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write-group", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    s.await_box("the rectangle shown", RED, name="open")
    author = s.author_window("book.lmm")
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, name="present")

    def clear(image):
        # The start-up picture, shown over the middle of the screen for a
        # while, gone.
        return (image.pixel(qx + 400, qy + 300) == GREEN
                and image.pixel(qx + 250, qy + 220) == GREEN)

    wait("the page clear of the start-up picture", lambda: clear(s.shot("clear")))
    start = wait("all four faces shown", lambda: faces(s.shot("presented"), qx, qy))
    print(f"the faces at {start}")

    def moved(dx, dy, mx, my):
        """The faces with the rectangle and the circle moved by DX DY and the
        group's members by MX MY."""
        return tuple((x + (dx if k < 2 else mx), y + (dy if k < 2 else my))
                     for k, (x, y) in enumerate(start))

    def faces_are(name, want, what):
        seen = []

        def probe():
            seen[:] = [faces(s.shot(name), qx, qy)]
            return seen[0] == want

        try:
            wait(what, probe)
        except Failure as failure:
            raise Failure(f"{failure}: the faces at {seen[0]}, expected {want}") from None

    def unselect():
        # A click on empty page: nothing selected.
        s.click(qx + 600, qy + 250)

    def select_both(name):
        # The band from (60, 60) to (370, 200), dashed while the button is
        # still held.
        s.press(qx + 60, qy + 60)
        for step in range(1, 6):
            s.move(qx + 60 + 310 * step // 5, qy + 60 + 140 * step // 5)
        seen = wait("the dashed band",
                    lambda: dashed(s.shot(name), qx + 70, qx + 360, qy + 60))
        s.release(qx + 370, qy + 200)
        print(f"the band's top edge: {seen}")

    def drag(x, y, dx, dy):
        s.drag([(qx + x, qy + y), (qx + x + dx, qy + y + dy)], steps=5)

    # A band around the rectangle and the circle; dragged; undone.
    s.activate(present)
    select_both("band")
    drag(150, 130, 40, 0)
    unselect()
    faces_are("dragged", moved(40, 0, 0, 0), "the rectangle and the circle 40 pixels to the right")
    s.key("ctrl+z", window=present)
    faces_are("undone", start, "the rectangle and the circle back")

    # The band again and the same drag: it stays.
    select_both("band2")
    drag(150, 130, 40, 0)
    unselect()
    faces_are("dragged2", moved(40, 0, 0, 0),
              "the rectangle and the circle 40 pixels to the right again")

    # One member dragged: the other follows.
    drag(130, 380, 0, 30)
    unselect()
    faces_are("members", moved(40, 0, 0, 30), "both members 30 pixels down")

    # The page states saved to a file: "保", the first of the tool column's
    # last rows, then "F" at the top right, by the window's own area.
    wx, wy, wx1, wy1 = s.client(present)
    before = s.shot("page-saving")
    s.click(wx + 18, wy1 - 134)
    # The saved page shows in the row of saved pages along the top, with "F".
    s.changed(before, "the page saved", (wx, wy, wx1, wy + 31), name="page-saved")
    s.click(wx1 - 17, wy + 15)
    saved = wait("the book of saved pages written",
                 lambda: sorted(p for p in s.out.iterdir()
                                if p.name.startswith("book[保存") and p.name.endswith("].lmm")))[0]

    # Read back once the program has finished writing it: the rectangle and
    # the circle 40 to the right, the members 30 down, the group still there.
    want = {"長方形": (140, 100), "真円": (340, 98), "正方形": (100, 380), "楕円": (400, 380)}
    problem = []

    def read_back():
        text = s.tool("lumora_figure_book", "read", saved, check=False)
        (s.out / "saved.txt").write_text(text)
        objects = [line.split() for line in text.splitlines() if line.strip()]
        kinds = sorted(o[0] for o in objects)
        if kinds != sorted(list(want) + ["グループ"]):
            problem[:] = [f"the saved page holds {kinds}"]
            return False
        first = {o[0]: tuple(float(v) for v in o[1].split(",")) for o in objects
                 if o[0] != "グループ"}
        wrong = [f"the saved {kind} starts at {first[kind]}, expected {point}"
                 for kind, point in want.items() if first[kind] != point]
        problem[:] = wrong
        return not wrong

    try:
        wait("the saved book read back with the figures at their dragged places", read_back)
    except Failure as failure:
        raise Failure(f"{failure}: {'; '.join(problem)}") from None
