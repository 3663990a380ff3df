"""The program's windows on a desktop with a window manager."""

import re

from lumora_e2e import Failure, PROGRAM_TITLE, Session, check, scenario, wait



def size(rect):
    """x, y, width, height of a rectangle x0, y0, x1, y1 (ends excluded)."""
    return rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]


def frame(s: Session, window: str):
    """x, y, width, height of the frame the window manager put around WINDOW."""
    root = re.search(r"Window id: (0x[0-9a-f]+)", s.run(["xwininfo", "-root"])).group(1)
    for _ in range(10):
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)",
                           s.run(["xwininfo", "-tree", "-id", window])).group(1)
        if int(parent, 16) == int(root, 16):
            break
        window = parent
    return size(s.client(window))


def framed(s: Session, window: str, what: str):
    """Waits until the window manager has framed WINDOW and leaves it where it
    is (two looks at its frame alike)."""
    seen = []

    def still():
        seen.append(frame(s, window))
        return len(seen) >= 2 and seen[-1] == seen[-2] and seen[-1] != size(s.client(window))

    wait(what, still, interval=0.3)


@scenario(screen="1280x1024")
def windows(s: Session):
    """The palette, opened by the tool column's "定", shows beside the author
    window's page on the left memo strip, covering neither the tool column nor
    the page, also after presenting; the presentation window's frame stays put
    through Ctrl+Z, page turns both ways, an undone page turn and the page
    reset."""
    book = s.out / "book.lmm"
    # An 800 x 600 page: the common page and pages 1 and 2.
    s.tool("lumora_smoke_book", book, "800x600", 3)
    program = s.launch(book)
    pid = program.process.pid

    def palette(author):
        """The palette: the other visible window of the program, narrow and
        tall."""
        for window in s.xdotool("search", "--onlyvisible", "--pid", pid).split():
            if window != author:
                _, _, w, h = size(s.client(window))
                if w < 400 and h > 200:
                    return window
        return None

    def placed(author):
        # At the page area's left edge, below the menu bar, where it goes once
        # the window manager has placed the author window.
        window = palette(author)
        if window is None:
            return False
        ax, ay, _, _ = size(s.client(author))
        px, py, _, _ = frame(s, window)
        return (px, py) == (ax + 72, ay + 33)

    def open_palette(author, when):
        """The author window's client area and the palette's frame, once the
        palette stands still."""
        wait(f"{when}: the palette shown", lambda: palette(author))
        try:
            wait(f"{when}: the palette at its home", lambda: placed(author))
        except Failure as failure:
            print(failure)  # the checks below say where it is
        s.settled(f"{when}: the windows drawn")
        return size(s.client(author)), frame(s, palette(author))

    author = s.author_window("book.lmm")
    framed(s, author, "the author window framed")
    s.settled("the author window drawn")
    # The teaching-tools button "定", the first palette button of the tool
    # column, opens the palette.
    ax, ay, _, _ = size(s.client(author))
    s.click(ax + 17, ay + 320)
    opened = open_palette(author, "opened")
    s.shot("author")

    # Presentation: Ctrl+Enter on the page; the presentation window then goes
    # through each step, its frame measured after each.
    s.click(ax + 600, ay + 400)
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    framed(s, present, "the presentation window framed")
    s.activate(present)
    area = s.client(present)
    shown = s.settled("the presented page drawn", area, name="exec-before")
    before = frame(s, present)
    X, Y, _, H = size(area)
    steps = []

    def step(name, action, turns_page):
        nonlocal shown
        action()
        if turns_page:
            shown = s.changed(shown, f"{name}: the page turned", area, name=name)
        else:
            shown = s.settled(f"{name}: the window drawn", area, name=name)
        steps.append((name, frame(s, present)))

    step("first-undo", lambda: s.key("ctrl+z"), False)
    step("next-page", lambda: s.key("ctrl+alt+n"), True)
    step("undo-page-turn", lambda: s.key("ctrl+z"), True)
    step("next-page-again", lambda: s.key("ctrl+alt+n"), True)
    step("previous-page", lambda: s.key("ctrl+alt+p"), True)
    step("reset", lambda: s.click(X + 18, Y + H - 102), False)
    s.shot("exec-after")

    # Back to authoring with Alt+Enter: the palette lists the pages and shows
    # at its home again once the window manager has placed the new author
    # window.
    s.key("alt+Return", window=present)
    s.gone(present, "the presentation window closed")
    author = s.author_window("book.lmm")
    framed(s, author, "the author window framed again")
    back = open_palette(author, "back from presenting")
    s.shot("author-back")

    failed = []

    def expect(ok, what):
        print(f"{'ok' if ok else 'FAILED'}: {what}")
        if not ok:
            failed.append(what)

    # The author window: the tool column is its left 70 pixels below the
    # 33-pixel menu bar; the 800 x 600 page lies right of the 146-pixel memo
    # strip.
    def overlap(a, b):
        return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2]
                and a[1] < b[1] + b[3] and b[1] < a[1] + a[3])

    for when, ((ax, ay, aw, ah), (px, py, pw, ph)) in (("opened", opened),
                                                       ("back from presenting", back)):
        tools = (ax, ay + 33, 70, ah - 33)
        page = (ax + 70 + 146, ay + 33, 800, 600)
        expect((aw, ah) == (1016, 736), f"{when}: author window {aw}x{ah} (1016x736)")
        expect(not overlap((px, py, pw, ph), tools),
               f"{when}: palette {px},{py} {pw}x{ph} clear of the tool column {tools}")
        expect(not overlap((px, py, pw, ph), page), f"{when}: palette clear of the page {page}")
        expect(px == ax + 70 + 2 and py == ay + 33,
               f"{when}: palette at the page area's left edge + 2 ({ax + 72},{ay + 33})")
        # Down to the bottom edge of the author window's frame, just below its
        # client area.
        expect(ay + ah <= py + ph <= ay + ah + 10,
               f"{when}: palette down to the window's bottom ({py + ph} by {ay + ah})")
    for name, after in steps:
        expect(after == before, f"presentation frame after {name}: {after} (was {before})")
    check(not failed, "; ".join(failed))
