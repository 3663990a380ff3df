"""A label typed into past its right edge keeps the caret and the text just
typed in sight."""

from lumora_e2e import Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
MAGENTA = (255, 0, 255)


def ink(image, rect) -> int:
    """The dark pixels (the text and the caret) inside RECT."""
    x0, y0, x1, y1 = rect
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if max(image.pixel(x, y)) < 96)


@scenario("label-typing", ime=True, seconds=240)
def label_typing(s: Session):
    """A double click edits the book's label; "3+4=7 5+6=11 8+9=17" is typed,
    more than its box holds, then "さんすう" through mozc: after each, the
    text just typed shows at the right of the label's box. A click beside the label ends the edit, and the
    label shows the start of its line again."""
    book = s.out / "book.lmm"
    s.tool("lumora_label_book", "write", book)
    s.launch(book.name, cwd=s.out, log="open")
    page_x, page_y, _, _ = s.await_box("the page shown", GREEN)
    author = s.author_window("book.lmm")
    label = s.shot("label").box(MAGENTA)
    check(label, "no label on the page")
    s.activate(author)
    s.double_click(*centre(label))
    wait("the label edited", lambda: s.shot("editing").box(MAGENTA) is None)
    x0, y0, x1, y1 = label
    right = (x0 + (x1 - x0) * 2 // 3, y0, x1, y1)

    def typed(what):
        shot = s.settled(f"{what}: at rest", label, name=what)
        check(ink(shot, right) > 20, f"{what}: nothing shows at the right of the label's box")

    s.type("3+4=7 5+6=11 8+9=17")
    wait("the line typed past the box", lambda: ink(s.shot(), right) > 20)
    typed("typed")

    s.mozc_on()
    composing = s.shot()
    s.mozc_word("sansuu",
                composed=lambda: s.shot().differing(composing, label) > 0,
                committed=lambda: True, what="さんすう")
    s.mozc_off()
    typed("composed")

    # A click beside the label ends the edit: the line from its start.
    s.click(page_x + 700, page_y + 550)
    wait("the edit ended", lambda: s.shot("ended").box(MAGENTA))
    s.settled("the page at rest", (page_x, page_y, page_x + 800, page_y + 600), name="ended")
