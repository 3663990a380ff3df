"""While presenting: the tool column after objects are placed from the
palette, and the free pen drawing on across page turns and undone."""

from lumora_e2e import Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
MAGENTA = (255, 0, 255)


def tool(s: Session, present: str, row: int, col: int) -> None:
    """Clicks the button of the presentation window PRESENT's tool column at
    ROW and COL, by its place in the window's own area: two columns of
    30-pixel buttons two apart, from 4 below the top row."""
    wx, wy, _, _ = s.client(present)
    s.click(wx + 18 + 32 * col, wy + 31 + 4 + 32 * row + 15)


@scenario("present-place")
def present_place(s: Session):
    """While presenting, "定" shows the palette's list "教具"; the number line
    "数直線" is chosen there and placed by a click on the page; then "△" the
    list "図形", whose "長方形" is placed the same way. After each placing the
    tool column is drawn as before the list's button was pressed: no mode
    button stays down."""
    present, qx, qy = s.present_tool_book("lumora_figure_book")

    # The tool column: nine rows, the last with "△" alone.
    wx, wy, _, _ = s.client(present)
    column = (wx, wy + 31, wx + 70, wy + 31 + 4 + 32 * 9)

    at_rest = s.settled("the tool column at rest", column, name="column")
    # Each list's button, the list and an entry of it, and where it is placed.
    for row, title, kind, y in ((7, "教具", "数直線", 120), (8, "図形", "長方形", 330)):
        tool(s, present, row, 0)
        listed = s.geometry(s.window(f"^{title}$", what=f"the palette's list {title} shown"))
        s.settled(f"the palette's list {title} drawn", listed, name=f"list-{kind}")
        s.click(*centre(s.await_box(f"{kind} in the palette", s.icon(kind), listed,
                                    name=f"entry-{kind}")))
        before = s.shot(f"before-{kind}")
        s.click(qx + 400, qy + y)
        s.changed(before, f"{kind} placed", (qx + 150, qy + y - 60, qx + 650, qy + y + 60),
                  name=f"placed-{kind}")
        after = s.settled(f"the tool column after {kind} was placed", column,
                          name=f"column-{kind}")
        differ = after.differing(at_rest, column)
        check(differ == 0, f"after {kind} was placed the tool column differs in {differ} "
              f"points from before: a mode button stays down (column.ppm, column-{kind}.ppm)")



@scenario("present-pen-pages")
def present_pen_pages(s: Session):
    """While presenting, the free pen "〜" (red, 10 wide) draws curve A on
    page 1; Ctrl+Alt+N shows page 2, where it draws curve B; Ctrl+Alt+P shows
    page 1 again with A, and the pen draws curve C there. Ctrl+Z takes C
    away, A staying; the next ones take the turn back (page 2 with B), B, the
    first turn (page 1) and A: page 1 shows no curve."""
    present, qx, qy = s.present_tool_book("lumora_pagebtn_book")
    tool(s, present, 6, 0)  # "〜"
    s.window("^ペン選択$", what="the pen selector")

    # The curves lie right of the pen selector, above the ruler of page 1.
    def curve(image, y0):
        return image.box(RED, (qx + 420, qy + y0 - 10, qx + 760, qy + y0 + 110))

    def stroke(y0, name):
        """A curve from (450, Y0) down to the right, each move drawn before
        the next (moves that come together would make a straight stroke)."""
        points = [(450 + 25 * step, y0 + step * step * 3) for step in range(7)]
        s.press(qx + points[0][0], qy + points[0][1])
        for step, (x, y) in enumerate(points[1:], 1):
            s.move(qx + x, qy + y)
            if step >= 3:
                wait(f"{name}: drawn to its move {step}",
                     lambda: s.shot("drawing").pixel(qx + x, qy + y) == RED)
        s.release(qx + points[-1][0], qy + points[-1][1])
        return wait(f"{name} drawn", lambda: curve(s.shot(name), y0))

    def shown(colour, name):
        wait(f"the page of {colour} shown",
             lambda: s.shot(name).pixel(qx + 400, qy + 300) == colour)

    stroke(60, "curve-a")
    s.key("ctrl+alt+n", window=present)
    shown(MAGENTA, "page2")
    stroke(60, "curve-b")
    s.key("ctrl+alt+p", window=present)
    shown(GREEN, "page1")
    check(curve(s.shot("page1-a"), 60), "curve A gone from page 1 after the turns")
    stroke(200, "curve-c")

    s.key("ctrl+z", window=present)
    wait("curve C taken away", lambda: not curve(s.shot("undo-c"), 200))
    check(curve(s.shot("undo-c-a"), 60), "curve A went with curve C")
    s.key("ctrl+z", window=present)
    shown(MAGENTA, "undo-turn2")
    check(curve(s.shot("undo-turn2-b"), 60), "page 2 shown back without curve B")
    s.key("ctrl+z", window=present)
    wait("curve B taken away", lambda: not curve(s.shot("undo-b"), 60))
    s.key("ctrl+z", window=present)
    shown(GREEN, "undo-turn1")
    s.key("ctrl+z", window=present)
    wait("curve A taken away", lambda: not curve(s.shot("undo-a"), 60))
