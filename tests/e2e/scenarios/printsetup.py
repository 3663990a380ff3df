"""The print setup window ("印刷設定...", Ctrl+Shift+P): pages a sheet, a
dragged margin and the frame colour, printed to a PDF file and kept in the
book."""

import os

from lumora_e2e import PROGRAM_TITLE, Session, check, pdf_pages, scenario, wait



def start(s: Session, book, log: str):
    """Opens BOOK; the program and its author window once it has the
    keyboard."""
    program = s.launch(book, cwd=s.out, log=log)
    author = s.author_window(book.name)
    wait("the author window has the keyboard", lambda: s.focused_on(author))
    return program, author


def save(s: Session, author: str, book) -> None:
    """Ctrl+S: the question about replacing the book (which is of another
    format) answered with OK, the book written, the note on its format
    answered."""
    before = os.stat(book)
    s.key("ctrl+s", window=author)
    s.answer("^ファイル保存$", "the overwrite question")

    def written():
        now = os.stat(book)
        return ((now.st_ino, now.st_size, now.st_mtime_ns)
                != (before.st_ino, before.st_size, before.st_mtime_ns))

    wait("the book saved", written)
    s.answer(PROGRAM_TITLE, "the note on the format the book was saved in")


def check_spec(spec: str, when: str) -> None:
    """2 x 2 pages a sheet, and the left margin moved by the drag from its
    default (15.17 mm)."""
    fields = spec.split()
    check(len(fields) == 3 and fields[:2] == ["2", "2"], f"{when}: the settings read {spec!r}")
    check(17 < float(fields[2]) < 21, f"{when}: the left margin reads {fields[2]}")


@scenario(screen="1280x1024")
def printsetup(s: Session):
    """On a book of seven coloured pages the print setup window is set to 2 x
    2 pages a sheet, its left-margin grip dragged 10 pixels right, the frame
    shown in the palette's green; "印刷" to a PDF file gives two sheets of
    the pages in a 2 x 2 grid with green frames. The book saved keeps the
    settings, and keeps them when reopened and saved again."""
    book = s.out / "book.lmm"
    s.tool("lumora_page_book", "colours", book, 8)
    program, author = start(s, book, "app")
    s.key("ctrl+shift+p")

    def setup_window():
        found = [w for w in s.windows("LumoraEX") if w != author]
        return found[-1] if found else None

    setup = wait("the print setup window shows", setup_window)
    # Control positions are those of the window's fixed layout at 96 dpi.
    rect = s.client(setup)
    ox, oy = rect[:2]
    s.settled("the print setup window drawn", rect, name="setup")
    s.activate(setup)

    def at(x, y):
        return ox + x, oy + y

    for x, y in ((104, 137), (104, 161)):  # 横, 縦: a spin edit's text replaced by 2
        s.click(*at(x, y))
        s.key("ctrl+a")
        s.type("2")
    s.settled("the counts set", rect, name="counts")
    # The left-margin grip on the sheet's top edge, dragged 10 pixels right.
    s.drag([at(207, 13), at(217, 13)], steps=2)
    s.settled("the margin dragged", rect, name="dragged")
    # The frame on, its colour the palette's green (the third basic colour).
    s.click(*at(20, 366))  # 枠表示
    s.click(*at(30, 407))  # 色選択: green
    s.settled("the frame set", rect, name="framed")

    pdf = s.out / "sheets.pdf"
    s.click(*at(836, 660))  # 印刷
    dialog = s.window("^印刷$", what="the save dialog shows")
    s.activate(dialog)
    s.settled("the save dialog drawn", s.client(dialog), name="dialog")
    s.type(str(pdf))
    s.key("Return")

    def printed():
        if not program.running():
            return "ended"
        done = (pdf.is_file() and b"%%EOF" in pdf.read_bytes()[-16:]
                and not s.windows("いんさつちゅう"))
        return done and "printed"

    state = wait("sheets.pdf printed", printed)
    check(state == "printed", "the program ended while printing")
    s.shot("printed")
    s.click(*at(921, 660))  # 閉じる
    wait("the print setup window closes",
         lambda: setup_window() is None and author in s.windows(classname="lumora"))
    wait("the author window has the keyboard", lambda: s.focused_on(author))
    save(s, author, book)
    program.stop()
    first = s.tool("lumora_page_book", "printspec", book).strip()

    # Reopened and saved again without the setup window.
    program, author = start(s, book, "app-again")
    save(s, author, book)
    program.stop()
    second = s.tool("lumora_page_book", "printspec", book).strip()

    # The colours at the quarter points of every sheet, rendered at 30 pixels
    # per inch: pages 1 to 4 on the first, 5 to 7 and a white cell on the
    # second.
    sheets = pdf_pages(pdf, 30)
    got = [" ".join(",".join(map(str, sheet.pixel(sheet.width * i // 4, sheet.height * j // 4)))
                    for j in (1, 3) for i in (1, 3)) for sheet in sheets]
    expected = ["255,0,0 0,0,255 255,255,0 255,0,255", "0,255,255 255,0,0 0,0,255 255,255,255"]
    check(got == expected, f"the sheets printed as {got}, expected {expected}")
    # The cells' frames are printed in the green chosen from the palette.
    data = sheets[0].data
    green = sum(1 for i in range(0, len(data) - 2, 3)
                if data[i + 1] > 80 and data[i] < 60 and data[i + 2] < 60)
    check(green > 20, f"no green frame on the first sheet ({green} pixels)")
    check_spec(first, "saved")
    check_spec(second, "saved again")
    check(first == second, f"saved again, the settings changed: {first} -> {second}")
    print(f"2 sheets of 2 x 2 pages; the book keeps {first!r}")
