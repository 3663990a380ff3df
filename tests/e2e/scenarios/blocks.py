"""Program blocks chained by a drag with snapping on."""

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
SILVER = (192, 192, 192)  # a connector dot of a block not linked there
LIT = (0, 255, 0)  # a connector dot of a link


def corner(image: Image):
    """The top left corner of the green page: the first green point of the
    first row that has one."""
    return next(iter(image.points(GREEN)), None)


def blocks(s: Session, book) -> list[list[int]]:
    """The blocks as BOOK holds them: left, top, right, bottom of each, in
    page pixels."""
    return [[int(v) for v in line.split()[1:5]]
            for line in s.tool("lumora_placed_objects", book).splitlines()
            if line.split()[:1] == ["ACTブロック"]]


@scenario("blocks", seconds=240)
def blocks_chain(s: Session):
    """With the tool column's "磁" button snapping on, a program block dragged
    so that its lower connector rests a few pixels off another block's upper
    one snaps there: both connector dots turn green, and the saved book has
    the first block standing right on top of the second."""
    book = s.out / "book.lmm"
    s.tool("lumora_block_book", book)
    s.launch(book.name, cwd=s.out)
    page_x, page_y = wait("the page shown", lambda: corner(s.shot("page")))
    author = s.window("book\\.lmm", what="the author window")
    author_x = s.geometry(author)[0]
    # The start-up picture goes after its time, leaving the author window alone.
    wait("the start-up picture gone", lambda: len(s.windows(classname="lumora")) == 1)

    placed = blocks(s, book)
    check(len(placed) == 2, f"the book holds {len(placed)} blocks, expected 2")
    (a_left, a_top, _, a_bottom), (b_left, b_top, _, _) = placed
    # The connectors stand on the top and bottom edges, 21 pixels from the
    # left; a dot is looked at 3 pixels below the edge.
    def dots_are(colour, name, lower, upper):
        def shown():
            image = s.shot(name)
            got = [image.pixel(page_x + x + 21, page_y + y + 3) for x, y in (lower, upper)]
            if got != [colour, colour]:
                raise Failure(f"the dots show {got}")
            return True

        wait(f"the connector dots {colour}", shown)

    dots_are(SILVER, "dots", (a_left, a_bottom), (b_left, b_top))

    # Snapping on: the tool column's "磁", left column (x = 3 of the window),
    # the row at 106 below the top of the page area.
    # Looked at with the pointer resting on it, so that only its press
    # changes it.
    button = (author_x + 3, page_y + 106, author_x + 33, page_y + 136)
    s.rest(button[0] + 15, button[1] + 15)
    up = s.settled("the 磁 button under the pointer", button, name="snapping-off")
    s.click(button[0] + 15, button[1] + 15)
    wait("the 磁 button shown down", lambda: s.shot("snapping").differing(up, button) > 0)

    # Dragged by its body, clear of its caption's start and of its
    # connectors, so that its lower connector ends 3 right of and 4 above the
    # second block's upper one.
    dx, dy = b_left - a_left + 3, b_top - a_bottom - 4
    x, y = page_x + a_left + 90, page_y + a_top + 15
    s.drag([(x, y), (x + dx, y + dy)], steps=8)
    # A click on the empty page takes the selection off.
    s.click(page_x + 700, page_y + 80)
    dots_are(LIT, "linked", (b_left, b_top), (b_left, b_top))

    # Saved: the question about writing over a book of the older kind
    # answered OK, the note on the format saved in closed.
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    s.shot("saved")
    for program in s.programs:
        program.stop()
    after = blocks(s, book)
    (s.out / "blocks-after.txt").write_text("".join(f"{b}\n" for b in after))
    check(len(after) == 2, f"the saved book holds {len(after)} blocks, expected 2")
    (a_left, _, _, a_bottom), (b_left, b_top, _, _) = after
    check(a_left == b_left and a_bottom == b_top,
          f"the first block (left {a_left}, bottom {a_bottom}) is not on top of the second "
          f"(left {b_left}, top {b_top})")
