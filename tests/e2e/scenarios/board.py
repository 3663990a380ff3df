"""The user-part board: a part drawn, saved, placed in a book; a save the
file system refuses."""

import shutil

from lumora_e2e import PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
RED = (255, 0, 0)  # the first grip of a chosen figure
ENTRY = (192, 192, 192)  # a part's entry in the palette's user-part list
CHILDREN = sorted(["長方形", "オリジ入力", "オリジ出力", "User中心"])


def children(lines) -> list[str]:
    """The kinds of the part's children in a read-back listing (their lines
    start with ">")."""
    return sorted(line[0][1:] for line in lines if line[0].startswith(">"))


@scenario(seconds=300)
def board(s: Session):
    """With nothing chosen, "ウィンドウ" > "ユーザーオリジナル" opens a new
    part's board; a rectangle drawn on it goes and comes back with the
    minimised board and is nudged by the arrow keys; saved as "abc", the part
    holds it; closed with Ctrl+Q, the part is placed from the palette and
    saved in the book. With a folder where abc.lmo goes, a second part's save
    gives one message, and quitting its board still asks "保存しますか。"."""
    parts = s.data / "Lumora算数" / "ユーザーオリジナル"
    parts.mkdir(parents=True)
    book = s.out / "book.lmm"
    # A part beside the book (not in the part folder) and the empty book.
    s.tool("lumora_userpart_book", "write-part", s.out / "other.lmo", book)
    lumora = s.launch(book.name, cwd=s.out)
    author = s.author_window("book.lmm")
    page_x, page_y, _, _ = s.await_box("the page shown", GREEN, name="open")
    author_x = s.geometry(author)[0]

    def own_windows() -> list[str]:
        return s.xdotool("search", "--onlyvisible", "--pid", lumora.process.pid).split()

    def name_of(window: str) -> str:
        return s.xdotool("getwindowname", window, check=False).strip()

    def board_window():
        """The board: the program's visible window named with the program's
        title alone (the author window's name holds the book's), larger than
        the palette's lists."""
        for window in own_windows():
            name = name_of(window)
            # Not the author window, nor one of the palette's lists.
            if "《" in name or name in ("図形", "ユーザーオリジナル", "ページ一覧"):
                continue
            x0, y0, x1, y1 = s.geometry(window)
            if x1 - x0 > 300 and y1 - y0 > 400:
                return window
        return None

    def menu(window: str, *keys: str):
        """Opens a menu of WINDOW's menu bar with the first of KEYS (alt and
        its letter), then sends the others one by one, each once the menu
        shown has followed the one before."""
        s.activate(window)
        shown = set(s.windows(classname="lumora"))
        for key in keys[:-1]:
            s.key(key)
            seen = shown

            def followed():
                now = set(s.windows(classname="lumora"))
                return now != seen and now

            shown = wait(f"the menu after {key}", followed)
        s.key(keys[-1])

    def board_height(board):
        x0, y0, x1, y1 = s.geometry(board)
        return y1 - y0

    def grips(board, palette):
        """Where on the board its figures' grips show: right of the palette."""
        x0, y0, x1, y1 = s.geometry(board)
        return palette[2], y0, x1, y1

    def open_board_and_draw(name):
        """Opens a new part's board from the menu and draws a 100 x 50
        rectangle on it, which stays chosen: the board and the palette's list
        of figures beside it."""
        menu(author, "alt+z", *["Right"] * 6, "x")  # ウィンドウ > ユーザーオリジナル
        board = wait(f"the board open ({name})", board_window)
        menu(board, "alt+o", "v")  # オブジェクト > 図形
        icon = s.icon("長方形")

        def listed():
            """The rectangle's cell in the palette's list, the list's place
            asked at each look: the list follows the board, which the window
            manager may still be placing."""
            palette = s.geometry(s.window("^図形$", what=f"the palette's list 図形 ({name})"))
            return s.shot(f"list-{name}").look_for(icon, palette)

        s.click(*centre(wait(f"長方形 in the palette ({name})", listed)))
        palette = s.geometry(s.window("^図形$", what=f"the palette's list 図形 ({name})"))
        # Right of the tool column and of the palette, inside the board.
        bx0, by0, bx1, by1 = s.geometry(board)
        at_x, at_y = bx1 - 160, by0 + 120
        if at_x <= palette[2]:
            at_x = palette[2] + 20
        s.drag([(at_x, at_y), (at_x + 100, at_y + 50)], steps=5)
        s.await_box(f"the rectangle drawn ({name})", RED, grips(board, palette),
                    name=f"drawn-{name}")
        return board, palette

    def save_as(board, name, file):
        """Ctrl+S shows the board's save panel (the board grows by it); the
        name field has the keyboard: NAME, the file name FILE, and the save
        button pressed."""
        height = board_height(board)
        s.key("ctrl+s", window=board)
        wait("the save panel shown", lambda: board_height(board) > height)
        s.type(name)
        s.key("Tab", "Tab", "Tab", "Tab")
        s.type(file)
        # The folder button, the file type, then the save button.
        s.key("Tab", "Tab", "Tab", "space")

    # ---- a new part drawn and saved as abc.lmo ----
    board, figures = open_board_and_draw("first")
    # Minimising the board takes the palette with it; the board restored
    # brings it back.
    s.xdotool("windowminimize", board)
    wait("the palette hidden with the minimised board", lambda: not s.windows("^図形$"))
    s.activate(board)
    wait("the palette back with the board", lambda: s.windows("^図形$"))
    # The arrow keys nudge the rectangle still chosen on the board: two
    # Shift+Right (10 each) and three Down (1 each). Its red first grip shows
    # where it is; the board restored repaints in its own time.
    # The board's place is asked again at each look: while it is being
    # restored the window manager may still be moving it.
    gx0, gy0, _, _ = wait("the rectangle's grip shown on the restored board",
                          lambda: s.shot("grip-before").box(RED, grips(board, figures)))
    s.key("shift+Right", "shift+Right", "Down", "Down", "Down", window=board)

    def nudged():
        box = s.shot("grip-after").box(RED, grips(board, figures))
        return box is not None and (box[0] - gx0, box[1] - gy0) == (20, 3)

    wait("the rectangle nudged 20 right and 3 down by the arrow keys", nudged)
    save_as(board, "abc", "abc")

    def part_read():
        if not (parts / "abc.lmo").is_file():
            return False
        text = s.tool("lumora_userpart_book", "read-part", parts / "abc.lmo")
        (s.out / "part.txt").write_text(text)
        lines = [line.split() for line in text.splitlines() if line.strip()]
        return children(lines) == CHILDREN and ["name:", "abc"] in lines

    wait("abc.lmo saved with the rectangle, input, output and centre", part_read, interval=0.5)

    # ---- Ctrl+Q; the part placed from the palette and the book saved ----
    s.key("ctrl+q", window=board)
    wait("the board closed by Ctrl+Q", lambda: board_window() is None)
    s.activate(author)
    s.click(author_x + 3 + 15, page_y + 368 + 15)  # the tool column's "ユ"
    palette = s.geometry(s.window("^ユーザーオリジナル$",
                                  what="the palette's list ユーザーオリジナル"))
    s.click(*centre(s.await_box("the part's entry in the palette", ENTRY, palette, name="list")))
    at = (page_x + 500, page_y + 300)
    around = (at[0] - 150, at[1] - 150, at[0] + 150, at[1] + 150)
    before = s.shot("before-placed")
    s.click(*at)
    s.changed(before, "the part placed on the page", around, name="placed")
    s.key("ctrl+s", window=author)
    s.answer("^ファイル保存$", "the question before writing over the book")

    def book_read():
        text = s.tool("lumora_userpart_book", "read", book)
        (s.out / "book.txt").write_text(text)
        return children([line.split() for line in text.splitlines() if line.strip()]) == CHILDREN

    wait("the saved book read back with the part", book_read, interval=0.5)
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    # Nothing chosen: a click on the empty page.
    s.activate(author)
    s.click(page_x + 100, page_y + 550)

    # ---- a folder where the file goes: one message, the question kept ----
    shutil.move(parts / "abc.lmo", s.out / "abc-first.lmo")
    (parts / "abc.lmo").mkdir()
    board, _ = open_board_and_draw("second")
    before_ids = own_windows()

    def answer(what, name):
        """Awaits a window that was not there before the save, keeps its
        screenshot NAME and answers it with Return (its default button)."""
        window = wait(what, lambda: next((w for w in own_windows() if w not in before_ids), None))
        s.shot(name)
        s.key("Return", window=window)
        wait(f"{what} answered", lambda: window not in own_windows())

    save_as(board, "abc", "abc")
    # First the question before writing over what is there (はい), then the
    # message that the file cannot be written.
    answer("the overwrite question", "overwrite")
    answer("one message that the file cannot be written", "cannot-write")
    wait("the message closed", lambda: len(own_windows()) <= len(before_ids))
    check((parts / "abc.lmo").is_dir(), "the folder abc.lmo is gone")
    # The panel stays open: its cancel button (after the save button) closes
    # it, and the board shrinks by it.
    height = board_height(board)
    s.key("Tab", "space", window=board)
    wait("the board without its panel", lambda: board_height(board) < height)
    x0, y0, x1, y1 = s.geometry(board)
    (s.out / "board.txt").write_text(f"the board at {x0} {y0} {x1 - x0} x {y1 - y0}\n")
    # The quit button: the bottom-left button of the tool column. (The
    # reported top lies about a title bar below the client's.)
    s.click(x0 + 17, y1 - 38)
    # The close dialog bears the program's title, as the board does.
    title = name_of(board)
    wait("the question 保存しますか。",
         lambda: sum(name_of(w) == title for w in own_windows()) >= 2)
    s.shot("save-question")
