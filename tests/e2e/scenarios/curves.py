"""The closed curve and the elliptic arc drawn out, reshaped by their grips,
saved and reopened."""

import math

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FAINT = (224, 224, 224)  # the rest of the elliptic arc's ellipse, in author mode
# The grips of the first five grab points.
GRIPS = [(255, 0, 0), (0, 0, 255), (0, 128, 0), (128, 0, 128), (128, 128, 0)]
PAGE = (800, 600)


def page_rows(image: Image, x: int, y: int) -> list[bytes]:
    return [image.row(y + row, x, x + PAGE[0]) for row in range(PAGE[1])]


def others(image: Image, x: int, y: int, colours) -> str:
    """What on the page at X Y of IMAGE is of none of COLOURS; empty when
    nothing is."""
    allowed = {bytes(c) for c in colours}
    count, first = 0, None
    for row_y, row in enumerate(page_rows(image, x, y)):
        for i in range(0, len(row), 3):
            if row[i:i + 3] not in allowed:
                count += 1
                first = first or ((i // 3, row_y), tuple(row[i:i + 3]))
    return f"{count} other pixels, the first at {first[0]}: {first[1]}" if count else ""


def page_difference(image: Image, x: int, y: int, reference: Image, rx: int, ry: int) -> str:
    """How the page at X Y of IMAGE differs, pixel for pixel, from the page at
    RX RY of REFERENCE; empty when it does not."""
    count, first = 0, None
    for row_y, (a, b) in enumerate(zip(page_rows(image, x, y), page_rows(reference, rx, ry))):
        if a == b:
            continue
        for i in range(0, len(a), 3):
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
                first = first or (i // 3, row_y)
    return f"{count} pixels differ, the first at {first}" if count else ""


@scenario(seconds=300)
def curves(s: Session):
    """A closed curve "閉曲線" drawn with five points and an elliptic arc
    "楕円弧" drawn out by a drag, each reshaped by a grip: the curve's face
    reaches further, the arc's end A runs along its ellipse. Saved, the book
    holds the points as drawn and dragged; reopened, its page shows the very
    same pixels."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)

    def start(name):
        """The program on the book, its page shown once the start-up picture
        has gone from over it: the program, its author window, the page's
        top left corner."""
        program = s.launch(book.name, cwd=s.out, log=name)
        author = s.author_window("book.lmm")
        x0, y0, _, _ = s.await_box(f"{name}: the page shown", GREEN, name=name)
        return program, author, x0, y0

    lumora, author, page_x, page_y = start("open")
    author_x = s.geometry(author)[0]

    def on_page(image, colour, x0, x1):
        """The box, in page points, of COLOUR on the page between page x X0
        and X1 of IMAGE."""
        box = image.box(colour, (page_x + x0, page_y, page_x + x1, page_y + PAGE[1]))
        if box is None:
            raise Failure(f"no {colour} on the page between x {x0} and {x1} ({image.path.name})")
        return box[0] - page_x, box[1] - page_y, box[2] - page_x, box[3] - page_y

    def only(image, *colours):
        return not others(image, page_x, page_y, colours)

    def at(x, y):
        return page_x + x, page_y + y

    # The tool column: 30-pixel buttons at x = 3 and 37 of the window, rows 32
    # pixels apart from the top of the page area; "△" is the left one of the
    # row at 304.
    s.click(author_x + 3 + 15, page_y + 304 + 15)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形"))

    def choose(caption):
        """CAPTION's icon in the palette's list clicked, the list scrolled down a
        step at a time until it shows."""
        icon = s.icon(caption)

        def shown():
            box = s.shot("list").look_for(icon, palette)
            if box is None:
                s.move(*centre(palette))
                s.xdotool("click", 5)
            return box

        s.click(*centre(wait(f"{caption} in the palette", shown, interval=0.3)))

    # ---- "閉曲線" drawn out ----
    choose("閉曲線")
    # A still first click would place the whole default curve there: the first
    # two points are a drag's press and release.
    s.drag([at(150, 150), at(300, 120)], steps=5)
    s.click(*at(330, 280))
    s.click(*at(200, 330))
    s.click(*at(110, 250), button=3)

    # Drawn: a white face in a black outline, bulging beyond the control
    # points, with a grip on each of them, and no rubber band left.
    def curve_drawn():
        image = s.shot("curve")
        right = on_page(image, WHITE, 0, 400)[2]
        return right > 330 and only(image, GREEN, WHITE, BLACK, *GRIPS) and right

    curve_right = wait("the closed curve drawn", curve_drawn)

    # ---- its third control point dragged 30 px ----
    s.drag([at(330, 280), at(360, 280)], steps=5)

    def reaches_further():
        image = s.shot("reshaped")
        return (on_page(image, WHITE, 0, 400)[2] >= curve_right + 15
                and only(image, GREEN, WHITE, BLACK, *GRIPS))

    wait("the curve reshaped by its grip", reaches_further)

    # ---- "楕円弧" drawn out, end A dragged along its ellipse ----
    choose("楕円弧")
    s.drag([at(450, 300), at(650, 300)], steps=5)

    # An ellipse of radii 100 and 48 about (550, 300): end A and end B lie near
    # the bottom, the arc runs from A over the top to B.
    def arc_drawn():
        image = s.shot("arc")
        x0, y0, x1, y1 = on_page(image, BLACK, 400, 800)
        return (449 <= x0 <= 451 and 648 <= x1 <= 651 and 251 <= y0 <= 253 and 346 <= y1 <= 349
                and only(image, GREEN, WHITE, BLACK, FAINT, *GRIPS))

    wait("the elliptic arc drawn", arc_drawn)
    # End A, from the template, at about (541.7, 348).
    s.drag([at(542, 348), at(482, 338)], steps=5)

    # The rest of the ellipse now runs from A, at about (485, 336), to B.
    def rest_shown():
        image = s.shot("moved")
        return (on_page(image, FAINT, 400, 800)[0] <= 495
                and only(image, GREEN, WHITE, BLACK, FAINT, *GRIPS))

    wait("end A along the ellipse", rest_shown)

    # ---- nothing chosen, then saved ----
    s.click(*at(700, 550))

    def without_grips():
        image = s.shot("chosen-none")
        return only(image, GREEN, WHITE, BLACK, FAINT) and image

    chosen_none = wait("the page without grips", without_grips)
    before = (page_x, page_y)
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the saved format")

    text = s.tool("lumora_figure_book", "read", book)
    (s.out / "saved.txt").write_text(text)
    objects = [line.split() for line in text.splitlines() if line.strip()]
    kinds = [o[0] for o in objects]
    check(kinds == ["閉曲線", "楕円弧"],
          f"the saved page holds {kinds}, expected 閉曲線 and 楕円弧")

    def points(o):
        return [tuple(float(v) for v in p.split(",")) for p in o[1:]]

    curve, arc = points(objects[0]), points(objects[1])
    # As clicked, the third moved 30 px to the right.
    want = [(150, 150), (300, 120), (360, 280), (200, 330), (110, 250)]
    check(curve == want, f"the saved 閉曲線 has the control points {curve}, expected {want}")
    # The axis from end to end as drawn out, the other axis and end B as the
    # template puts them on it.
    check(len(arc) == 5, f"the saved 楕円弧 has {len(arc)} points, expected 5")
    for got, expected in zip(arc[:4], [(450, 300), (550, 252), (650, 300), (558.333, 348)]):
        check(math.dist(got, expected) <= 0.01, f"the saved 楕円弧 has the points {arc[:4]} "
              f"before end A, expected one at {expected}")
    # End A on the ellipse (sampled 12 points a quarter, so a little inside) and
    # on the ray from the centre through where the drag let go of it.
    (ax, ay), (cx, cy) = arc[4], (550, 300)
    on_ellipse = ((ax - cx) / 100) ** 2 + ((ay - cy) / 48) ** 2
    check(abs(on_ellipse - 1) <= 0.02, f"the saved end A {arc[4]} lies off the ellipse "
          f"({on_ellipse:.4f})")
    let_go = (542 - 60 - cx, 348 - 10 - cy)
    bearing = math.atan2(ay - cy, ax - cx) - math.atan2(let_go[1], let_go[0])
    check(abs(bearing) <= 0.01, f"the saved end A {arc[4]} lies {bearing:.4f} rad off the "
          "drag's ray")

    # ---- the saved book opened again: the very same pixels ----
    lumora.stop()
    _, _, page_x, page_y = start("reopened")
    difference = []

    def same_pixels():
        difference[:] = [page_difference(s.shot("reopened"), page_x, page_y, chosen_none,
                                         *before)]
        return not difference[0]

    try:
        wait("the reopened page", same_pixels)
    except Failure as failure:
        raise Failure(f"{failure}: {difference[0]}") from None
