"""An old book's ruler lengthened by its far end and saved in the current
format."""

import shutil

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, check, scenario, wait



def looks(picture: Image, origin, wanted) -> None:
    """Checks points of the page (x, y, "face" or "white"), the page's corner
    at ORIGIN in PICTURE: the ruler's face is yellow ($30D0E0), the page
    white."""
    def face(p):
        return p[0] > 180 and p[1] > 150 and p[2] < 120

    def white(p):
        return p == (255, 255, 255)

    wrong = []
    for x, y, want in wanted:
        got = picture.pixel(origin[0] + x, origin[1] + y)
        if not {"face": face, "white": white}[want](got):
            wrong.append(f"page ({x}, {y}) is {got}, expected {want}")
    if wrong:
        raise Failure(f"{picture.path.name}: {'; '.join(wrong)}")


LONG = [(590, 158, "face"), (104, 158, "face"), (96, 158, "white"), (606, 158, "white")]


@scenario(screen="1280x1024", seconds=300)
def ruler(s: Session):
    """An old book whose page holds a ruler 400 x 64 at (100, 100) opens for
    authoring (its version question answered OK); a click selects the ruler,
    and a press 16 pixels inside its far end pulled 100 pixels to the right
    lengthens it with its zero end in place; Ctrl+S saves it in the current
    format (the question and the note answered OK) and the saved book shows
    the long ruler."""
    book = s.out / "old.lmm"
    shutil.copy(s.root / "tests" / "fixtures" / "legacy" / "ruler.lmm", book)
    program = s.launch(book.name, cwd=s.out)
    s.answer("^ファイル保存$", "the version question of the old book")
    author = s.author_window("old.lmm")
    # The page starts right of the tool column and the memo strip, below the
    # menu bar.
    x, y = s.inner(author)
    page = (x + 216, y + 33)
    before = s.settled("the old book's page drawn", name="before")
    looks(before, page, [(300, 158, "face"), (590, 158, "white"), (96, 158, "white")])

    s.click(page[0] + 300, page[1] + 132)
    s.changed(before, "the ruler selected", name="selected")
    s.drag([(page[0] + 484, page[1] + 132), (page[0] + 584, page[1] + 132)], steps=5)

    def lengthened():
        looks(s.shot("after"), page, LONG)
        return True

    wait("the ruler lengthened to the right", lengthened)

    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note of the save in the current format")
    check(program.running(), "the program ended on saving the old book")
    program.stop()
    check(b" V 3.21 " in book.read_bytes()[:64], "the saved book is not of the current format")

    looks(s.page_picture(book.name, "saved", cwd=s.out), (0, 0), LONG)
