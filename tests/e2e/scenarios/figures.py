"""A rectangle drawn, reshaped by its grip, made draggable, moved at 200 %,
saved and dragged while presenting."""

from lumora_e2e import GREEN, PROGRAM_TITLE, Session, centre, check, scenario, wait

WHITE = (255, 255, 255)


@scenario()
def figures(s: Session):
    """"長方形" is picked in the "図形" list and drawn out 132 x 66; its grip
    dragged makes it 160 x 80 (2 : 1 kept), Ctrl+Z takes that back and the
    drag again makes it 160 x 80; "ドラッグ可" is ticked in its property box;
    at "200%" a body drag of 40 screen pixels moves it 20 page pixels, as the
    saved book tells; presented, it is dragged by its body."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    author, author_x, page_x, page_y = s.open_book(book)
    page = (page_x, page_y, page_x + 800, page_y + 600)

    def at(x, y):
        return page_x + x, page_y + y

    def face(name):
        """The rectangle's white face in page pixels (its outline lies one
        pixel outside it)."""
        box = s.shot(name).box(WHITE, page)
        return box and (box[0] - page_x, box[1] - page_y, box[2] - page_x, box[3] - page_y)

    def face_becomes(what, name, want):
        wait(what, lambda: face(name) == want)

    # "長方形" from the palette's "図形" list, drawn out from (191, 115). The
    # tool column: 30-pixel buttons at x = 3 and 37 of the window, rows 32
    # pixels apart from the top of the page area; "△" is the left one of the
    # row at 304.
    s.click(author_x + 3 + 15, page_y + 304 + 15)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
    icon = s.icon("長方形")
    s.click(*centre(s.await_box("長方形 in the palette", icon, palette, name="list")))
    drawn = (192, 116, 322, 180)  # 132 x 66
    s.drag([at(191, 115), at(323, 181)], steps=5)
    face_becomes("the rectangle drawn out 132 x 66", "drawn", drawn)

    # The bottom-right grip dragged by (30, 10): kept on the diagonal of
    # slope 1 : 2 that is (28, 14).
    grown = (192, 116, 350, 194)  # 160 x 80
    s.drag([at(323, 181), at(353, 191)], steps=5)
    face_becomes("the grip drag keeping 2 : 1", "grown", grown)
    s.key("ctrl+z", window=author)
    face_becomes("Ctrl+Z back to the drawn size", "undone", drawn)
    s.drag([at(323, 181), at(353, 191)], steps=5)
    face_becomes("the grip dragged again", "regrown", grown)

    # Draggable while presenting: its property box ("プロパティ", the first
    # entry of its menu), the "実行" page, "ドラッグ可", "適用", "閉じる".
    menus = set(s.windows(classname="lumora"))
    s.click(*at(270, 155), button=3)
    wait("the rectangle's menu shown",
         lambda: set(s.windows(classname="lumora")) - menus)
    s.key("Down", "Return")
    box = s.window("^プロパティ : 長方形", what="the property box")
    dialog = s.geometry(box)
    bx, by = dialog[:2]
    before = s.settled("the property box drawn", dialog, name="property")
    s.click(bx + 70, by - 7)
    before = s.changed(before, "the 実行 page shown", dialog, name="run-page")
    s.click(bx + 75, by + 52)
    before = s.changed(before, "ドラッグ可 ticked", dialog, name="ticked")
    # Applied, the rectangle is made anew: its grips are drawn again.
    s.click(bx + 145, by + 197)
    s.changed(before, "適用: the rectangle made anew",
              (page_x + 185, page_y + 110, page_x + 357, page_y + 200), name="applied")
    s.click(bx + 28, by + 197)
    wait("the property box closed", lambda: not s.windows("^プロパティ : 長方形"))

    # At 200 % ("200%", three entries down the zoom box), dragged by its body
    # 40 screen pixels to the right.
    s.activate(author)
    menus = set(s.windows(classname="lumora"))
    s.click(author_x + 35, page_y + 413)
    wait("the zoom box's list shown", lambda: set(s.windows(classname="lumora")) - menus)
    s.key("Down", "Down", "Down", "Return")
    wait("the page at 200 %", lambda: (lambda b: b and b[2] - b[0] >= 300)(
        s.shot("zoom").box(WHITE, page)))
    # The face alike in two screenshots in a row: the page area may still
    # scroll to its place after the zoom.
    boxes = []

    def at_rest():
        boxes.append(s.shot("zoom").box(WHITE, page))
        return boxes[-1] is not None and boxes[-2:] == [boxes[-1]] * 2 and boxes[-1]

    x0, y0, x1, y1 = wait("the face at rest at 200 %", at_rest)
    s.drag([((x0 + x1) // 2, (y0 + y1) // 2), ((x0 + x1) // 2 + 40, (y0 + y1) // 2)], steps=5)
    wait("the body drag of 40 screen pixels",
         lambda: s.shot("moved").box(WHITE, page) == (x0 + 40, y0, x1 + 40, y1))

    # Writing over the book of the older kind is asked first (save answers
    # it), and the save in the current format is reported after it.
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the book's new format")
    saved = [line.split() for line in s.tool("lumora_figure_book", "read", book).splitlines()
             if line.strip()]
    (s.out / "saved.txt").write_text("\n".join(" ".join(o) for o in saved) + "\n")
    # Drawn at (191, 115), 160 x 80 after the grip drag, then 20 page pixels
    # to the right: the corners, then the middles of the left, right, top
    # and bottom edges.
    want = ["211.000,115.000", "371.000,115.000", "371.000,195.000", "211.000,195.000",
            "211.000,155.000", "371.000,155.000", "291.000,115.000", "291.000,195.000"]
    found = [o for o in saved if o[0] == "長方形"]
    check(len(saved) == 1 and len(found) == 1,
          f"the saved page holds {len(saved)} objects, {len(found)} of them 長方形")
    check(found[0][1:] == want, f"the saved 長方形 lies at {found[0][1:]}, expected {want}")

    # Presented, and dragged by its body.
    s.key("ctrl+Return", window=author)
    s.window(PROGRAM_TITLE, what="the presentation window")
    s.settled("the presentation drawn", name="present")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, name="present")

    def shown_at(name, want):
        box = s.shot(name).box(WHITE, (qx, qy, qx + 800, qy + 600))
        return box and (box[0] - qx, box[1] - qy, box[2] - qx, box[3] - qy) == want

    wait("the rectangle presented where it was saved",
         lambda: shown_at("presented", (212, 116, 370, 194)))
    s.drag([(qx + 291, qy + 155), (qx + 351, qy + 195)], steps=5)
    wait("the rectangle dragged while presenting",
         lambda: shown_at("dragged", (272, 156, 430, 234)))
