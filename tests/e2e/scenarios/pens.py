"""The pens while presenting: a polyline with a preset of the pen selector and
free curves drawn and undone."""

from lumora_e2e import Session, check, scenario, wait

GREEN = (0, 192, 0)
RED = (255, 0, 0)


def saved_page_holds(listing: str) -> None:
    """One red polyline 10 wide through the four corners, and nothing else,
    not even an empty pen trace."""
    objects = [line.split() for line in listing.splitlines() if line.strip()]
    lines = [o for o in objects if o[0] == "折れ線"]
    check(len(lines) == 1,
          f"the saved page holds {len(lines)} polylines: {[o[0] for o in objects]}")
    line = lines[0]
    check(line[1] == "line=255,0,0" and line[2] == "width=10",
          f"the polyline is drawn with {line[1]} {line[2]}")
    corners = [tuple(round(float(v)) for v in p.split(",")) for p in line[4:]]
    check(corners == [(200, 150), (450, 150), (450, 300), (250, 350)],
          f"the polyline runs through {corners}")
    for o in objects:
        check(o is line, f"the saved page also holds {' '.join(o)}")


@scenario()
def pens(s: Session):
    """While presenting, the polyline pen's selector (184 x 131, beside the tool
    column) gives preset 9, red 10 wide; a polyline is drawn by three clicks
    and a right click. The free pen draws a curve that Ctrl+Z takes away, the
    polyline staying, twice; the page states saved with "保" and "F" hold the
    polyline alone."""
    present, qx, qy = s.present_tool_book("lumora_figure_book")

    # ---- The polyline pen and its selector; preset 9 ----
    # The tool column's buttons by their place in the window's own area: two
    # columns of 30-pixel buttons two apart, from 4 below the top row.
    wx, wy, wr, wb = s.client(present)

    def tool(row, column):
        s.click(wx + 18 + 32 * column, wy + 31 + 4 + 32 * row + 15)

    tool(5, 1)  # "折"
    selector = s.window("^ペン選択$", what="the pen selector")
    sx, sy, sr, sb = s.client(selector)
    # The line pens show the board's opaque pens only.
    check((sr - sx, sb - sy) == (184, 131), f"the selector is {sr - sx} x {sb - sy}, not 184 x 131")
    # At home beside the tool column (70 wide) and below the saved-page row
    # (31 high): it hides none of their buttons.
    check(sx >= wx + 70 and sy >= wy + 31,
          f"the selector at {sx},{sy} lies over the tool column or the saved-page row")
    s.shot("selector")
    s.click(sx + 160, sy + 60)

    # ---- A polyline by three clicks and a right click ----
    def red_at(image, x, y):
        return image.pixel(qx + x, qy + y) == RED

    s.click(qx + 200, qy + 150)
    s.click(qx + 450, qy + 150)
    # Drawn as the mouse moves: the segment from the last corner follows it.
    s.move(qx + 450, qy + 260)
    wait("the segment following the mouse", lambda: red_at(s.shot("following"), 450, 230))
    s.click(qx + 450, qy + 300)
    s.click(qx + 250, qy + 350, button=3)

    # Red along its segments, from (200, 150) to (450, 350) with the pen's
    # width (looked for right of the pen selector, which stands at the page's
    # top-left corner beside the tool column, its red pens included).
    def polyline(image):
        box = image.box(RED, (qx + 190, qy + 100, qx + 500, qy + 400))
        if not box:
            return None
        x0, y0, x1, y1 = box[0] - qx, box[1] - qy, box[2] - qx, box[3] - qy
        return 190 <= x0 <= 205 and y0 <= 150 and 450 <= x1 <= 460 and y1 >= 345 and box

    shown = wait("the red polyline", lambda: (lambda i: polyline(i) and i)(s.shot("polyline")))
    print(f"the polyline's red box {polyline(shown)}")
    # Its corner at (450, 300) and the middle of its last segment are red.
    check(red_at(shown, 450, 300), "no red at the corner (450, 300)")
    check(red_at(shown, 350, 325), "no red along the last segment")

    # ---- The free pen: a curve, then Ctrl+Z ----
    tool(6, 0)  # "〜"

    def whole_board():
        x0, y0, x1, y1 = s.client(selector)
        return (x1 - x0, y1 - y0) == (184, 252)

    wait("the selector with the whole board", whole_board)
    s.shot("free-pen")

    def curve(image):
        return image.box(RED, (qx + 520, qy + 370, qx + 750, qy + 560))

    def stroke(points, name, during=None):
        """A drag with the pen through POINTS (on the page), each move drawn
        before the next: moves that come together are taken as one, and the
        pen would draw a straight stroke. (The first moves take the pen up
        without drawing: nothing to wait for then.) DURING(step) is called
        after each move, the button still held."""
        s.press(qx + points[0][0], qy + points[0][1])
        for step, (x, y) in enumerate(points[1:], 1):
            s.move(qx + x, qy + y)
            wait(f"{name}: the stroke drawn to its move {step}",
                 lambda: (lambda i: red_at(i, x, y) or not curve(i))(s.shot("drawing")))
            if during:
                during(step)
        s.release(qx + points[-1][0], qy + points[-1][1])

    def halfway(step):
        if step == 6:
            # Drawn as the pen moves: where it passed at the fourth move.
            wait("the curve shown while it is drawn",
                 lambda: red_at(s.shot("drawing"), 610, 419))

    stroke([(550 + 15 * step, 400 + step * step * 6 // 5) for step in range(11)], "the curve",
           halfway)
    shown = wait("the red curve", lambda: (lambda i: curve(i) and i)(s.shot("curve")))
    print(f"the curve's red box {curve(shown)}")
    # A curve, not a straight stroke: red where the pen passed at (625, 430),
    # the page's green on the chord below it.
    check(red_at(shown, 625, 430), "no red where the curve passed (625, 430)")
    check(shown.pixel(qx + 625, qy + 460) == GREEN, "a straight stroke in place of the curve")

    def undone(name, what):
        s.key("ctrl+z", window=present)
        image = wait(what, lambda: (lambda i: not curve(i) and i)(s.shot(name)))
        check(polyline(image), f"{name}: the polyline went with the curve")

    undone("undone", "the curve gone after Ctrl+Z")
    # The pen goes on after the undo: a second curve is drawn, and taken back
    # by Ctrl+Z as well.
    stroke([(550 + 30 * step, 400 + 24 * step) for step in range(6)], "the second curve")
    wait("a curve drawn after the undo", lambda: curve(s.shot("again")))
    undone("undone-again", "the second curve gone after Ctrl+Z")

    # ---- The page states saved to a file, read back ----
    before = s.shot()
    s.click(wx + 18, wb - 134)  # "保"
    # The saved page shows in the row of saved pages along the top.
    wait("the page saved", lambda: s.shot("page-saved").differing(before, (wx, wy, wr, wy + 31)))
    s.click(wr - 17, wy + 15)  # "F"
    saved = wait("the book of saved pages written",
                 lambda: sorted(p for p in s.out.iterdir()
                                if p.name.startswith("book[保存") and p.name.endswith("].lmm")))[0]

    def read_back():
        listing = s.tool("lumora_figure_book", "read-style", saved, check=False)
        (s.out / "saved.txt").write_text(listing, encoding="utf-8")
        saved_page_holds(listing)
        return True

    wait("the saved book read back: one red polyline 10 wide, no curve", read_back)
