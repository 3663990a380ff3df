"""While presenting: the palette's page list follows the page turns and goes
with the presentation window."""

from lumora_e2e import PROGRAM_TITLE, Session, check, scenario, wait

# The pages of the book "lumora_page_book colours" writes, page 1 first.
PAGES = ((255, 0, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255), (0, 255, 255))
# The frame the list draws around the entry of the page shown.
MARKED = (0, 0, 128)


@scenario("present-page-list", screen="1280x1024")
def present_page_list(s: Session):
    """A book of five pages of colours of their own is presented with
    Ctrl+Enter; the tool column's "頁" shows the palette's list "ページ一覧",
    the entry of page 1 (red) marked. Ctrl+Alt+N turns to page 2, again to
    page 3, and Ctrl+Alt+P back to page 2: after each the list marks that
    page's entry at its place and no other, and the entry shows the page's
    colour. The close button "終" then closes the window: the palette goes
    with it and the program ends with status 0."""
    book = s.out / "book.lmm"
    s.tool("lumora_page_book", "colours", book, len(PAGES) + 1)
    program = s.launch(book.name, cwd=s.out)
    s.await_box("page 1 shown", PAGES[0], name="open")
    author = s.author_window("book.lmm")
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    qx, qy, _, _ = s.await_box("the presented page", PAGES[0], name="present")
    wx, wy, _, _ = s.client(present)

    def tool(row, column, bottom=False):
        """Clicks the tool column's button at ROW and COLUMN: 30-pixel buttons
        two apart, the top group from 4 below the saved-page row, the bottom
        group's four rows ending 2 above the 19-pixel status bar."""
        top = wy + 31 + 4 if not bottom else s.client(present)[3] - 19 - 4 * 32 - 2
        s.click(wx + 4 + 32 * column + 15, top + 32 * row + 15)

    def page_shown(number):
        colour = PAGES[number - 1]
        wait(f"page {number} presented",
             lambda: s.shot(f"page-{number}").pixel(qx + 400, qy + 300) == colour)

    # The list's entries, the common page's first, two to a row: the mark's
    # frame around each page's entry seen so far.
    frames = {}

    def marked(number, name):
        """Waits until the list marks page NUMBER's entry alone, at its place,
        then until that entry shows the page's colour. Its place: the left
        column for an even number, the right for an odd one; page 2 below
        page 1, page 3 beside page 2; where it was when seen before."""
        listed = s.geometry(s.window("^ページ一覧$", what="the palette's list ページ一覧"))
        middle = (listed[0] + listed[2]) // 2

        def at_place(frame):
            x0, y0, x1, y1 = frame
            # One frame: two would stretch the box over two entries.
            if x1 - x0 > middle - listed[0] or ((x0 + x1) // 2 < middle) != (number % 2 == 0):
                return False
            if number in frames:
                return frame == frames[number]
            if number == 2:
                return y0 > frames[1][3]
            return number == 1 or y0 == frames[2][1]

        def mark():
            frame = s.shot(f"list-{name}").box(MARKED, listed)
            return frame if frame and at_place(frame) else None

        frame = frames[number] = wait(f"{name}: the list marking page {number} at its place",
                                      mark)
        colour = PAGES[number - 1]
        x0, y0, x1, y1 = frame
        wait(f"{name}: the marked entry showing page {number}'s colour",
             lambda: s.shot(f"thumb-{name}").count(colour, frame) > (x1 - x0) * (y1 - y0) // 4)

    # "頁": row 6 of the right column.
    tool(6, 1)
    marked(1, "shown")
    for turn, (key, number) in enumerate((("ctrl+alt+n", 2), ("ctrl+alt+n", 3),
                                          ("ctrl+alt+p", 2)), 1):
        s.key(key, window=present)
        page_shown(number)
        marked(number, f"turn-{turn}")

    # "終": row 2 of the right column of the bottom group.
    tool(2, 1, bottom=True)
    s.gone(present, "the presentation window closed")
    check(not s.windows("^ページ一覧$"), "the palette shown after its window closed")
    status = program.wait_ended("the program ended with its presentation window")
    check(status == 0, f"the program ended with status {status} ({program.log.name})")
