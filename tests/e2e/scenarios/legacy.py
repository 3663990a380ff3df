"""An old book (format 3.0) opened, shown and saved in the current format."""

import shutil

from lumora_e2e import Image, Session, check, scenario

WHITE = (255, 255, 255)


def stamp_figure_text(picture: Image) -> None:
    """The page of tests/fixtures/legacy/stamp_figure_text.lmm: the stamp
    mirrored (its blue right half shown on the left), the note standing for
    the figure of a kind this program does not have, ink in the memo."""
    def blue(p):
        return p[2] > 150 and p[0] < 100

    def red(p):
        return p[0] > 150 and p[2] < 100

    def dark(p):
        return max(p) < 100

    ink = sum(dark(picture.pixel(x, y)) for x in range(100, 400) for y in range(300, 360))
    looks = [("the stamp's left part blue", blue(picture.pixel(115, 140))),
             ("the stamp's right part red", red(picture.pixel(205, 140))),
             ("the page white beside the stamp", picture.pixel(90, 140) == WHITE),
             ("the frame of the figure's note", dark(picture.pixel(356, 100))),
             ("ink of the memo's text", ink > 30)]
    wrong = [what for what, ok in looks if not ok]
    check(not wrong, f"{picture.path.name}: not shown: {', '.join(wrong)}")


@scenario(screen="1280x1024", seconds=300)
def legacy(s: Session):
    """An old book (format 3.0: a mirrored stamp with its picture inside, a
    figure of a kind this program does not have, a memo) opens with no
    message and shows the stamp, the figure's note and the text; Ctrl+S saves
    it in the current format (the question about replacing it answered OK),
    and the saved book shows the same."""
    book = s.out / "old.lmm"
    shutil.copy(s.root / "tests" / "fixtures" / "legacy" / "stamp_figure_text.lmm", book)
    stamp_figure_text(s.page_picture(book.name, "old", cwd=s.out))

    program = s.launch(book.name, cwd=s.out)
    author = s.author_window("old.lmm")
    s.settled("the old book's page drawn", name="opened")
    others = [w for w in s.windows(classname="lumora") if w != author]
    check(not others, f"a message was shown on opening the old book ({len(others)} more windows)")
    s.save(author, book)
    check(program.running(), "the program ended on saving the old book")
    program.stop()
    check(b" V 3.21 " in book.read_bytes()[:64], "the saved book is not of the current format")

    stamp_figure_text(s.page_picture(book.name, "saved", cwd=s.out))
