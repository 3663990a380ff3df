"""The push pin while presenting: pinning two rectangles, moving them, saved."""

import time

from lumora_e2e import PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)


@scenario(seconds=240)
def pins(s: Session):
    """Presenting a page of a red and a blue rectangle overlapping and a loose
    pin "留針", the pupil drops the pin by its head into the overlap (it
    shows from above), then drags it 100 pixels right: both rectangles move
    with it; "保" and "F" save the page states beside the book, which holds
    the pin pinned and both rectangles moved."""
    book = s.out / "book.lmm"
    s.tool("lumora_pin_book", "write", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    s.await_box("the rectangles shown", BLUE, name="open")
    author = s.author_window("book.lmm")
    s.key("ctrl+Return", window=author)
    window = s.window(PROGRAM_TITLE, what="the presentation window")
    s.settled("the presentation drawn", name="present")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, name="present")

    def at(x, y):
        return qx + x, qy + y

    def shows(name, *expected):
        """The screenshot NAME when it shows each (colour, x, y) at those page
        points."""
        image = s.shot(name)
        return all(image.pixel(*at(x, y)) == colour for colour, x, y in expected) and image

    # The start-up picture, shown over the middle of the screen for a while,
    # gone.
    wait("the page clear of the start-up picture",
         lambda: shows("clear", (GREEN, 400, 300), (GREEN, 500, 150)))

    # Dropped by its head (570, 370) with its tip (600, 400) in the overlap
    # at (250, 190): pinned, the pin shows from above, its red head square
    # on the tip, over the blue rectangle.
    s.await_box("the pin's head shown", RED, (qx + 560, qy + 360, qx + 580, qy + 380), name="pin")
    s.drag([at(570, 370), at(220, 160)], steps=5)
    wait("the pin shown from above at the overlap",
         lambda: shows("dropped", (RED, 246, 186), (RED, 254, 194)))

    # Dragged by its head 100 pixels to the right: both rectangles follow.
    s.drag([at(247, 187), at(347, 187)], steps=5)
    wait("both rectangles 100 pixels to the right",
         lambda: shows("dragged", (BLUE, 480, 250), (GREEN, 220, 250), (RED, 210, 110),
                       (GREEN, 150, 110)))
    check(shows("pin-moved", (RED, 346, 186)), "the pin did not move with the rectangles")

    # The page states saved ("保", low on the left of the window): the
    # button "F" shows at the top right, and writes them to a file beside
    # the book.
    wx, wy, wx1, wy1 = s.client(window)
    before = s.shot("before-save")
    s.click(wx + 18, wy1 - 134)
    s.changed(before, "the button F shown", (wx1 - 32, wy, wx1, wy + 30), name="page-saved")
    s.click(wx1 - 17, wy + 15)

    def written():
        found = [p for p in s.out.iterdir() if p.name.startswith("book[保存")
                 and p.name.endswith("].lmm")]
        if not found:
            return None
        size = found[0].stat().st_size
        time.sleep(0.2)
        return size > 0 and found[0].stat().st_size == size and found[0]

    saved = wait("the book of saved pages written", written)
    for program in s.programs:
        program.stop()
    lines = [line.split() for line in s.tool("lumora_pin_book", "read", saved).splitlines()
             if line.strip()]
    (s.out / "saved.txt").write_text("\n".join(" ".join(line) for line in lines) + "\n")
    rects = sorted(line[2] for line in lines if line[0] == "長方形")
    pins = [line for line in lines if line[0] == "留針"]
    check(rects == ["200,100", "300,160"],
          f"the rectangles start at {rects}, expected 200,100 and 300,160")
    check(len(pins) == 1 and pins[0][1] == "1", f"expected one pinned pin, read {pins}")
    x, y = (int(v) for v in pins[0][2].split(","))
    check(abs(x - 350) <= 3 and abs(y - 190) <= 3,
          f"the pin's tip is at {x},{y}, expected about 350,190")
