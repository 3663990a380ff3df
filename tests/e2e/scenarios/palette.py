"""Objects chosen in the palette's lists placed by clicks on the page."""

from lumora_e2e import GREEN, PROGRAM_TITLE, Session, centre, check, scenario, wait



@scenario()
def palette(s: Session):
    """The text box "文字編集" from the "文字" list, the ruler "定規" and the
    protractor "分度器" from the "教具" list are each clicked in the palette and
    then on the page; saved with Ctrl+S, the book holds each once, centred
    across its click. The palette is moved by a drag on an empty spot of its
    list, only while the button is held: a click there and the pointer moved
    away after it leave the window where it is. The lit tool button follows
    the list: "定" lit for "教具", then "△" when the palette's own menu shows
    "図形"."""
    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", book)
    author, author_x, page_x, page_y = s.open_book(book)

    # The tool column: two columns of 30-pixel buttons at x = 3 and 37 of the
    # window, rows 32 pixels apart from the top of the page area; the object
    # buttons start at row 272 ("定" left, then "文" right one row down).
    def tool_button(column, row):
        s.click(author_x + column + 15, page_y + row + 15)

    def pick(name, title, colour):
        palette = s.window(f"^{title}$", what=f"{name}: the palette's list {title}")
        box = s.await_box(f"{name}: its picture in the palette", colour, s.geometry(palette),
                          name=f"{name}-list")
        s.click(*centre(box))

    def place(name, x, y):
        x, y = page_x + x, page_y + y
        s.click(x, y)
        wait(f"{name}: placed on the page", lambda: s.shot(f"{name}-placed").pixel(x, y) != GREEN)

    clicks = {"文字編集": (150, 200), "定規": (300, 350), "分度器": (600, 300)}
    tool_button(37, 304)  # "文": the "文字" list
    pick("textbox", "文字", (238, 245, 255))
    place("textbox", *clicks["文字編集"])
    tool_button(3, 272)  # "定": the "教具" list
    pick("ruler", "教具", (255, 230, 128))
    place("ruler", *clicks["定規"])
    tool_button(3, 272)
    pick("protractor", "教具", (191, 232, 255))
    place("protractor", *clicks["分度器"])

    s.save(author, book)
    s.shot("saved")
    placed = [line.split() for line in s.tool("lumora_placed_objects", book).splitlines()
              if line.strip()]
    for kind, (x, y) in clicks.items():
        found = [o for o in placed if o[0] == kind]
        check(len(found) == 1, f"{kind}: {len(found)} objects in the saved book, expected 1")
        left, top, right, bottom = (int(v) for v in found[0][1:5])
        # Each kind is placed centred across the click: the text box and the
        # ruler on it, the protractor with the centre of its base there.
        check(left <= x <= right and top <= y <= bottom and abs((left + right) / 2 - x) <= 2,
              f"{kind} clicked at ({x}, {y}) lies at {left},{top} - {right},{bottom}")

    # A click on an empty spot of the short "文字" list, the pointer then
    # taken over the page and clicked there: the palette stays. A drag from
    # the spot then moves it by the drag, and no further.
    s.answer(PROGRAM_TITLE, "the note on the format the book was saved in")
    tool_button(37, 304)
    listed = s.window("^文字$", what="the palette's list 文字")
    x0, y0, x1, y1 = s.geometry(listed)
    spot = ((x0 + x1) // 2, y0 + (y1 - y0) * 3 // 4)
    s.click(*spot)
    s.move(spot[0] + 150, spot[1] - 100)
    s.click(page_x + 700, page_y + 550)
    s.drag([spot, (spot[0] + 40, spot[1] + 30)])
    moved = (x0 + 40, y0 + 30, x1 + 40, y1 + 30)
    wait("the palette moved by the drag from its empty spot", lambda: s.geometry(listed) == moved)
    s.move(spot[0] + 200, spot[1] - 150)
    s.click(page_x + 650, page_y + 520)
    s.shot("palette-moved")
    check(s.geometry(listed) == moved,
          f"the palette followed the pointer after the drag: {s.geometry(listed)}, not {moved}")

    # The lit tool button follows the list, also when the palette's own
    # menu changes it.
    lit = (178, 202, 232)

    def button_lit(column, row):
        x, y = author_x + column + 2, page_y + row + 2
        return s.shot("lit").count(lit, (x, y, x + 26, y + 26)) > 200

    tool_button(3, 272)  # "定"
    wait("the button 定 lit with the list 教具", lambda: button_lit(3, 272))
    s.menu(s.window("^教具$", what="the palette's list 教具"), 1, "v")  # "図形"
    s.window("^図形$", what="the palette's list 図形 from its own menu")
    wait("the button △ lit with the list 図形, 定 no longer",
         lambda: button_lit(3, 304) and not button_lit(3, 272))
