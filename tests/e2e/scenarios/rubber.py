"""The rubber outline of figures dragged, and a figure placed while
presenting."""

from lumora_e2e import GREEN, Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

WHITE = (255, 255, 255)
# The rubber outline is drawn with a not-XOR grey pen: this on the green
# page, that on a white face.
RUBBER = ((127, 191, 127), (128, 128, 128))


def rubber_in(image: Image, rect) -> bool:
    return any(image.count(colour, rect) for colour in RUBBER)


@scenario()
def rubber(s: Session):
    """A rectangle's grip and an ellipse's body are dragged with the button
    held: each shows the figure's own rubber outline (not a polygon through
    its grips); presented, "真円" picked in the "図形" list and the page
    clicked places the circle centred on the click."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    author, author_x, page_x, page_y = s.open_book(book)

    def at(x, y):
        return page_x + x, page_y + y

    def area(x0, y0, x1, y1):
        """A rectangle of page points (ends excluded) on the screen."""
        return page_x + x0, page_y + y0, page_x + x1, page_y + y1

    def face(name, rect):
        box = s.shot(name).box(WHITE, area(*rect))
        return box and (box[0] - page_x, box[1] - page_y, box[2] - page_x, box[3] - page_y)

    def pick(caption, button):
        """CAPTION from the palette's "図形" list, shown by the button at
        screen point BUTTON; scrolled down until it shows."""
        s.click(*button)
        palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
        icon = s.icon(caption)
        s.click(*centre(s.find_listed(f"{caption} in the palette", icon, palette, name="list")))

    def press_move(start, offset):
        """A press at START and five moves by OFFSET, the button held."""
        s.press(*start)
        for step in range(1, 6):
            s.move(start[0] + offset[0] * step // 5, start[1] + offset[1] * step // 5)

    # "長方形" drawn out from (191, 115) to (323, 181). The tool column:
    # "△" is the left button of its row at 304 below the page's top.
    triangle = (author_x + 3 + 15, page_y + 304 + 15)
    pick("長方形", triangle)
    s.drag([at(191, 115), at(323, 181)], steps=5)
    wait("the rectangle drawn out 132 x 66",
         lambda: face("drawn", (0, 0, 800, 600)) == (192, 116, 322, 180))

    # Its bottom-right grip pressed and moved by (40, 20), which keeps 2 : 1:
    # the outline runs from (191, 115) to (363, 201). Awaited while the
    # button is held: a loaded machine may draw the outline of the last move
    # late.
    press_move(at(323, 181), (40, 20))
    grip = wait("the rubber outline along the dragged right side",
                lambda: (lambda image: rubber_in(image, area(358, 125, 369, 190)) and image)(
                    s.shot("grip")))
    s.release(*at(363, 201))
    # A polygon through the eight grabs would cross the face at y = 158.
    check(not rubber_in(grip, area(200, 152, 315, 164)), "the rubber outline crosses the face")
    wait("the grip drag applied",
         lambda: face("grown", (0, 0, 800, 600)) == (192, 116, 362, 200))

    # "楕円" drawn out, pressed on its body and moved down by 150.
    pick("楕円", triangle)
    s.drag([at(450, 100), at(600, 200)], steps=5)
    boxes = []

    def ellipse():
        boxes.append(face("made", (400, 0, 800, 300)))
        return boxes[-1] is not None and boxes[-2:] == [boxes[-1]] * 2 and boxes[-1]

    ex0, ey0, ex1, ey1 = wait("the ellipse drawn out", ellipse)
    cx, cy = (ex0 + ex1) // 2, (ey0 + ey1) // 2
    ha, hb = (ey1 - ey0) // 2, (ex1 - ex0) // 2  # the half axes, vertical and horizontal
    check(ha >= 20 and hb >= 20, f"the ellipse is {ex0} {ey0} {ex1} {ey1}")
    press_move(at(cx, cy), (0, 150))
    # Halfway between the top and the right axis end, 150 lower: on the
    # ellipse (0.707 of each half axis from the centre), not on the diamond
    # through the axis ends (0.5).
    cy += 150
    ox, oy = cx + hb * 707 // 1000, cy - ha * 707 // 1000
    body = wait("the rubber on the ellipse",
                lambda: (lambda image: rubber_in(image, area(ox - 4, oy - 4, ox + 5, oy + 5))
                         and image)(s.shot("body")))
    s.release(*at(cx, cy))
    dx, dy = cx + hb // 2, cy - ha // 2
    check(not rubber_in(body, area(dx - 2, dy - 2, dx + 3, dy + 3)), "rubber on the axis diamond")

    # Presented: "真円" placed by a click below the rectangle, clear of the
    # other faces.
    s.key("ctrl+Return", window=author)
    s.window(PROGRAM_TITLE, what="the presentation window")
    s.settled("the presentation drawn", name="present")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, name="present")
    # "△" lies left of the page, 276 pixels below its top.
    pick("真円", (qx - 52, qy + 276))
    px, py = qx + 150, qy + 450
    s.click(px, py)

    def placed():
        box = s.shot("placed").box(WHITE, (px - 80, py - 80, px + 80, py + 80))
        return (box and abs((box[0] + box[2]) // 2 - px) <= 2
                and abs((box[1] + box[3]) // 2 - py) <= 2)

    wait("真円 placed centred on the click", placed)
