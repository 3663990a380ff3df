"""Objects chosen in the palette's lists placed by clicks on the page."""

from lumora_e2e import GREEN, Session, centre, check, scenario, wait



@scenario()
def palette(s: Session):
    """The text box "文字編集" from the "文字" list, the ruler "定規" and the
    protractor "分度器" from the "教具" list are each clicked in the palette and
    then on the page; saved with Ctrl+S, the book holds each once, centred
    across its click."""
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
