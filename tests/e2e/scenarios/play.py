"""Key-frame animations played and a flip-book stepped on while presenting."""

import re

from lumora_e2e import PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
ORANGE = (255, 140, 0)
RED = (255, 0, 0)
PURPLE = (128, 0, 128)
YELLOW = (255, 255, 0)
CYAN = (0, 255, 255)


def saved_page_holds(listing: str) -> None:
    """The animation with its keys as written, its target hidden and no copy
    of it, the flip-book's last frame alone shown."""
    lines = [line.split() for line in listing.splitlines() if line.strip()]
    anims = [l for l in lines if l[0] == "アニメ編集"]
    check(len(anims) == 1, f"{len(anims)} animations in the saved page")
    keys = dict(f.split("=", 1) for f in anims[0][2:] if "=" in f).get("keys")
    want = "480@400,100,520,160;480@400,300,520,360"
    check(keys == want, f"the keys {keys}, expected {want}")
    stamps = [l for l in lines if l[0] == "スタンプ"]
    check(len(stamps) == 6, f"{len(stamps)} stamps in the saved page, expected 6 "
          "(no copy of the target)")
    target = [l for l in stamps if l[1] == "200,100,320,160"]
    check(len(target) == 1 and target[0][2] == "shown=0",
          f"the target {target}, expected one, hidden")
    frames = {l[1]: l[2] for l in stamps
              if l[1].endswith((",400,160,460", ",400,310,460", ",400,460,460"))}
    want = {"100,400,160,460": "shown=0", "250,400,310,460": "shown=0",
            "400,400,460,460": "shown=1"}
    check(frames == want, f"the frames {frames}, expected {want}")


@scenario()
def play(s: Session):
    """While presenting, a click on the blue stamp plays an animation that ends
    turned upright at its second key; Ctrl+Z puts the page back and the window
    is sizeable again; clicks step a flip-book from red to yellow to cyan; the
    page states saved with "保" and "F" hold the animation as written. A user
    part dragged 100 down plays its animation to the moved key."""
    book = s.out / "book.lmm"
    s.tool("lumora_play_book", "write", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    s.await_box("the target shown", ORANGE, name="open")
    author = s.window(r"book\.lmm", what="the author window")
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, name="present")
    page = (qx, qy, qx + 800, qy + 600)
    # The start-up picture stands over the middle of the screen for a while.
    wait("the page clear of the start-up picture",
         lambda: (lambda i: i.pixel(qx + 400, qy + 300) == GREEN
                  and i.pixel(qx + 600, qy + 220) == GREEN)(s.shot("clear")))

    def page_box(image, colour):
        """The box of COLOUR on the presented page, in page points."""
        box = image.box(colour, page)
        return box and (box[0] - qx, box[1] - qy, box[2] - qx, box[3] - qy)

    def at_box(image, colour, want):
        """COLOUR's box on the page within 3 points of WANT."""
        box = page_box(image, colour)
        return bool(box) and all(abs(g - w) <= 3 for g, w in zip(box, want))

    def at(name, colour, want):
        return at_box(s.shot(name), colour, want)

    def round_point(image, colour, x, y):
        box = page_box(image, colour)
        return bool(box) and box[0] <= x <= box[2] and box[1] <= y <= box[3]

    wait("the target at its place", lambda: at("start", ORANGE, (200, 100, 319, 159)))

    # ---- The animation played ----
    # The end: the second key's place (400, 300) - (520, 360), turned a
    # quarter about its centre (460, 330): 60 wide and 120 high.
    end = (430, 270, 489, 389)

    def run_animation(name):
        s.click(qx + 70, qy + 70)
        wait("the animation at its end, turned", lambda: at(name, ORANGE, end))

    run_animation("ended")
    # The end stays put: the run is over once the page is at rest.
    still = s.settled("the page at rest after the run", page, name="ended-still")
    check(at_box(still, ORANGE, end),
          f"the end of the animation moved on: {page_box(still, ORANGE)}")

    # ---- Undone in one step; the window sizeable again ----
    s.key("ctrl+z", window=present)
    wait("the page as before the run", lambda: at("undone", ORANGE, (200, 100, 319, 159)))

    def hints():
        return s.run(["xprop", "-id", present, "WM_NORMAL_HINTS"])

    def sizeable():
        text = hints()
        low = re.search(r"minimum size: (.*)", text)
        high = re.search(r"maximum size: (.*)", text)
        return high is None or (low and low.group(1)) != high.group(1)

    wait("the presentation window sizeable", sizeable)
    (s.out / "hints.txt").write_text(hints())

    # ---- The flip-book stepped through ----
    s.click(qx + 130, qy + 430)
    wait("the yellow frame instead of the red",
         lambda: (lambda i: round_point(i, YELLOW, 280, 430) and not page_box(i, RED))(
             s.shot("flip1")))
    # The run ends on the cyan frame, which stays shown.
    wait("the cyan frame instead of the yellow",
         lambda: (lambda i: round_point(i, CYAN, 430, 430) and not page_box(i, YELLOW))(
             s.shot("flip2")))

    # ---- A second run; the page states saved to a file and read back ----
    run_animation("again")
    wx, wy, wr, wb = s.client(present)
    before = s.shot()
    s.click(wx + 18, wb - 134)  # "保"
    # The saved page shows in the row of saved pages along the top.
    wait("the page saved", lambda: s.shot("page-saved").differing(before, (wx, wy, wr, wy + 31)))
    s.click(wr - 17, wy + 15)  # "F"

    def saved_book():
        return sorted(p for p in s.out.iterdir()
                      if p.name.startswith("book[保存") and p.name.endswith("].lmm"))

    saved = wait("the book of saved pages written", saved_book)[0]

    def read_back():
        listing = s.tool("lumora_play_book", "read", saved, check=False)
        (s.out / "saved.txt").write_text(listing, encoding="utf-8")
        saved_page_holds(listing)
        return True

    wait("the saved book read back with the animation as written", read_back)

    # ---- A user part dragged; its animation ends at the moved key ----
    wait("the part's stamp at its place", lambda: at("part", PURPLE, (620, 150, 679, 209)))
    # Dragged by its stamp in five moves, each followed before the next:
    # moves that come together are taken as one, and the first moves only
    # take the part up.
    s.press(qx + 650, qy + 180)
    for step in range(1, 6):
        s.move(qx + 650, qy + 180 + 20 * step)
        wait(f"the part following the move {step}",
             lambda: (lambda i: at_box(i, PURPLE, (620, 150 + 20 * step, 679, 209 + 20 * step))
                      or at_box(i, PURPLE, (620, 150, 679, 209)))(s.shot("part-dragging")))
    s.release(qx + 650, qy + 280)
    wait("the part dragged down", lambda: at("part-dragged", PURPLE, (620, 250, 679, 309)))
    s.click(qx + 580, qy + 440)
    wait("the part's animation at its moved key",
         lambda: at("part-played", PURPLE, (730, 250, 789, 309)))
