"""A damaged object kept whole through grouping, releasing and saving."""

import struct
from pathlib import Path

from lumora_e2e import Failure, PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
TITLE = PROGRAM_TITLE  # a message box: the program's title alone


def spoil_ruler(book: Path) -> bytes:
    """Spoils the point count of the ruler's record in BOOK (it claims far
    more than the record holds); the bytes from there to the record's end,
    which every saved book must hold unchanged."""
    data = bytearray(book.read_bytes())
    kind = "定規".encode("cp932")

    def at32(at):
        return struct.unpack_from("<i", data, at)[0]

    def end_of(at):
        return at + 4 + at32(at)

    found = 0
    while True:
        found = data.find(kind, found + 1)
        if found < 0:
            raise Failure("no ruler record in the book")
        start = found - 12  # size, version, the kind's byte count
        if start >= 0 and at32(start + 8) - 1 == len(kind):
            break
    at = end_of(start + 8)  # the kind
    at = end_of(at + 4 + 48)  # the parameter block and its text
    at = end_of(at + 4 + 8)  # the constant, the id and the name
    struct.pack_into("<i", data, at, 0x7FFFFFF0)
    book.write_bytes(data)
    return bytes(data[at:start + 4 + at32(start)])


@scenario("kept-entry", screen="1280x1024", seconds=240)
def kept_entry(s: Session):
    """A book whose ruler record is damaged opens with a message, the ruler
    kept as a placeholder; everything is grouped from the popup menu and
    saved beside the book, then released and saved again: each saved book
    holds the ruler's damaged bytes unchanged, inside the group and after."""
    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", "--tools", book)
    damaged = spoil_ruler(book)
    (s.out / "damaged.bin").write_bytes(damaged)
    s.launch(book.name, cwd=s.out)
    # The book opens with the message naming what could not be read.
    s.answer(TITLE, "the damage message")

    # The page in the author window, placed by the window manager: right of
    # the window's tool buttons (before that, the page may show at the
    # screen's corner). The placeholder's note covers the page's top left
    # corner: its left edge is taken 60 rows lower.
    def page_shown():
        if not s.windows("book[.]lmm"):
            return None
        image = s.shot("page")
        top = next(iter(image.points(GREEN)), None)
        if top is None or top[1] + 60 >= image.height:
            return None
        left = next(iter(image.points(GREEN, (0, top[1] + 60, image.width, top[1] + 61))),
                    None)
        return left and left[0] > 100 and (left[0], top[1])

    page_x, page_y = wait("the page shown", page_shown)
    author = s.window("book\\.lmm", what="the author window")
    s.activate(author)

    # The group's grip at the middle of its right side (its bounds run from
    # the note's corner to the protractor's right end, page x 675): points
    # other than the page's green in the square of side 9 there.
    def grip_shown():
        image = s.shot("grip")
        x, y = page_x + 677, page_y + 230
        return sum(image.pixel(u, v) != GREEN
                   for v in range(y - 4, y + 5) for u in range(x - 4, x + 5)) > 0

    def last_popup_item(x, y):
        """The popup menu of the object at page point X Y (the screen below
        and right of the press changes when it opens); its last item chosen."""
        x, y = page_x + x, page_y + y
        before = s.shot("before").pixel(x + 40, y + 12)
        s.click(x, y, button=3)
        wait("the popup menu open", lambda: s.shot("popup").pixel(x + 40, y + 12) != before)
        s.key("Up", "Return")

    def count_in(name):
        """How often the damaged bytes and the group's kind name occur in
        book NAME."""
        data = (s.out / name).read_bytes()
        return data.count(damaged), data.count("オリジナル".encode("cp932"))

    beside = "book（読込分）.lmm"

    # Everything selected and grouped from the popup menu on the protractor;
    # keys pressed while the group is being made could be handled in its
    # midst.
    s.key("ctrl+a", window=author)
    last_popup_item(500, 380)
    wait("the group selected", grip_shown)
    # Ctrl+S over the damaged book: the question about writing over it is
    # answered OK, the one about the damaged file with its default (save
    # beside it), and the note that follows is closed.
    s.key("ctrl+s", window=author)
    s.answer("^ファイル保存$", f"{beside}: the overwrite question")
    s.answer("^Lumora$", f"{beside}: the damaged-file question")
    wait(f"{beside}: saved", lambda: (s.out / beside).exists())
    s.answer(TITLE, f"{beside}: the note")
    check(count_in(beside) == (1, 1),
          f"the grouped book does not hold the damaged bytes once inside one group: "
          f"{count_in(beside)}")

    # The group released from its popup menu.
    last_popup_item(500, 380)
    wait("the group released", lambda: not grip_shown())
    # Saved beside, the book went on in the new file: Ctrl+S saves there
    # again, asking only about writing over the older format, not about a
    # damaged file.
    def written():
        info = (s.out / beside).stat()
        return info.st_ino, info.st_size, info.st_mtime_ns, info.st_ctime_ns

    before = written()
    s.key("ctrl+s", window=author)
    s.answer("^ファイル保存$", f"{beside}: the overwrite question again")
    wait(f"{beside}: saved again", lambda: written() != before)
    note = s.window(TITLE, what=f"{beside}: the note again")
    check(not s.windows("^Lumora$"), f"{beside}: asked about a damaged file again")
    s.key("Return", window=note)
    s.gone(note, f"{beside}: the note closed")
    check(not (s.out / "book（読込分2）.lmm").exists(), "a second file was saved beside the first")
    check(count_in(beside) == (1, 0),
          f"the released book does not hold the damaged bytes once, without a group: "
          f"{count_in(beside)}")
