"""Undo in the author window."""

import shutil

from lumora_e2e import Image, PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)


def corner(image: Image):
    """The top left corner of the green page: the first green point of the
    first row that has one."""
    return next(iter(image.points(GREEN)), None)


@scenario("undo", screen="1280x1024", seconds=240)
def undo(s: Session):
    """A book with a ruler and a protractor is saved; the protractor is
    dragged by the mouse, Ctrl+Z takes the drag back, and the book saved
    again is the same, byte for byte."""
    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", "--tools", book)
    s.launch(book.name, cwd=s.out)
    wait("the page shown", lambda: corner(s.shot("page")))
    # The start-up picture lies over the page until it goes by itself.
    s.splash_gone()
    page_x, page_y = corner(s.shot("page"))
    author = s.window("book\\.lmm", what="the author window")

    def save_as_copy(name):
        """Ctrl+S: the question about writing over the book is answered OK,
        the note on the format saved in closed; the book copied to NAME."""
        s.save(author, book)
        s.answer(PROGRAM_TITLE, f"{name}: the note on the saved format")
        shutil.copyfile(book, s.out / name)

    save_as_copy("before.lmm")

    # The protractor (centre (500, 450), radius 175) dragged by (42, 24): the
    # page point (335, 440) inside it before the drag is outside it after.
    inside = (page_x + 335, page_y + 440)

    def green_at(name):
        return s.shot(name).pixel(*inside) == GREEN

    wait("the protractor shown", lambda: not green_at("protractor"))
    x, y = page_x + 500, page_y + 380
    s.drag([(x, y), (x + 42, y + 24)], steps=6)
    wait("the protractor dragged", lambda: green_at("dragged"))
    s.key("ctrl+z", window=author)
    wait("the drag undone", lambda: not green_at("undone"))
    save_as_copy("after.lmm")

    check((s.out / "before.lmm").read_bytes() == (s.out / "after.lmm").read_bytes(),
          "the book saved after the drag and its undo differs from the book saved before")
