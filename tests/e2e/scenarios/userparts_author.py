"""A user part placed from the palette and sized in author mode."""

from lumora_e2e import Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
MAGENTA = (255, 0, 255)
# The part file's entry in the palette's list: its one light grey tile.
ENTRY = (192, 192, 192)


@scenario("userparts-author")
def userparts_author(s: Session):
    """The part "部品.lmo" (a magenta ruler its input feeds) is chosen in the
    palette's "ユーザーオリジナル" list, placed by a click and its bottom-right
    corner dragged 60 right and 30 down; saved with Ctrl+S after the question
    before writing over the book, it holds the part with its ruler, input,
    output and centre, larger, its proportions kept."""
    parts = s.data / "Lumora算数" / "ユーザーオリジナル"
    parts.mkdir()
    book = s.out / "book.lmm"
    s.tool("lumora_userpart_book", "write-part", parts / "部品.lmo", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    author = s.author_window("book.lmm")
    wait("the start-up picture gone", lambda: len(s.windows(classname="lumora")) == 1)
    page_x, page_y, _, _ = s.await_box("the page shown", GREEN, name="open")
    author_x = s.geometry(author)[0]

    # ---- The part from the palette's list ----
    # The tool column's "ユ" button: the left column, the row at 368 below
    # the top of the page area.
    s.click(author_x + 3 + 15, page_y + 368 + 15)
    palette = s.window("^ユーザーオリジナル$", what="the palette's list ユーザーオリジナル")
    entry = s.await_box("the part's entry in the palette", ENTRY, s.geometry(palette),
                        name="list")
    s.click(*centre(entry))
    # Right of the palette, which lies over the middle of the page.
    s.click(page_x + 100, page_y + 100)
    page = (page_x, page_y, page_x + 800, page_y + 600)
    mx0, my0, mx1, my1 = s.await_box("the part on the page", MAGENTA, page, name="placed")

    # ---- Its bottom-right corner dragged ----
    # The part is selected: its corner grip stands just outside the ruler.
    # In ten moves, each followed before the next: moves that come together
    # are taken as one, and the first moves only take the grip up.
    s.press(mx1 + 1, my1 + 1)
    last = (mx0, my0, mx1, my1)
    for step in range(1, 11):
        s.move(mx1 + 1 + 6 * step, my1 + 1 + 3 * step)

        def followed():
            nonlocal last
            now = s.shot("growing").box(MAGENTA, page)
            if now == (mx0, my0, mx1, my1) or (now and now != last):
                last = now
                return True
            return False

        wait(f"the part sized by the move {step}", followed)
    s.release(mx1 + 61, my1 + 31)

    def grown():
        found = s.shot("grown").box(MAGENTA, page)
        return found and found[2] - found[0] > mx1 - mx0 + 30

    wait("the part grown", grown)

    # ---- Saved and read back ----
    # The book was written by the tool: the program asks before writing
    # over it.
    s.key("ctrl+s", window=author)
    s.answer("^ファイル保存$", "the question before writing over the book")

    def read_back():
        saved = s.tool("lumora_userpart_book", "read", book, check=False)
        lines = [line.split() for line in saved.splitlines() if line.strip()]
        part = next((l for l in lines if not l[0].startswith(">") and l[0] != "定規"), None)
        inner = [l for l in lines if l[0].startswith(">")]
        if part is None or not any(l[0] == ">定規" for l in inner):
            return None
        (s.out / "saved.txt").write_text(saved, encoding="utf-8")
        return inner

    inner = wait("the saved book read back with the part", read_back)
    kinds = sorted(l[0][1:] for l in inner)
    check(kinds == sorted(["定規", "オリジ入力", "オリジ出力", "User中心"]),
          f"the saved part holds {kinds}")
    rect = next(l for l in inner if l[0] == ">定規")
    (x0, y0), (x1, y1) = (tuple(float(v) for v in p.split(",")) for p in rect[2:4])
    w, h = x1 - x0, y1 - y0
    check(w >= 190, f"the ruler is {w} long, not dragged larger")
    check(abs(w / h - 4) <= 0.1, f"the ruler is {w} x {h}: proportions lost")
