"""A block program started from its start block while presenting."""

from lumora_e2e import PROGRAM_TITLE, Session, scenario, wait

GREEN = (0, 192, 0)
RED = (255, 0, 0)


def corner(image, colour, rect=None):
    """The first point of COLOUR, row by row: the top-left corner of a page."""
    return next(iter(image.points(colour, rect)), None)


@scenario()
def launch(s: Session):
    """A move block is dragged a few pixels off the booter's lower port while
    presenting and snaps between the booter and the end block; a click on the
    start block then moves the red square 100 pixels right, and Ctrl+Z puts it
    back."""
    book = s.out / "book.lmm"
    s.tool("lumora_launch_book", book)
    s.launch(book.name, cwd=s.out)
    wait("the page shown", lambda: corner(s.shot("page"), GREEN))
    author = s.author_window("book.lmm")
    wait("the author window alone", lambda: len(s.windows(classname="lumora")) == 1)

    s.key("ctrl+Return", window=author)
    present = s.geometry(s.window(PROGRAM_TITLE, what="the presentation window"))

    def page_corner():
        # The presented page, once the presentation window is painted over
        # the author window's page: its corner the same in two shots.
        first = corner(s.shot("present"), GREEN, present)
        return first if first and first == corner(s.shot("present"), GREEN, present) else None

    page_x, page_y = wait("the presented page", page_corner)

    def square(name):
        """The square's red face, looked for round its place and to its right
        (the sprite's icon stands elsewhere)."""
        return s.shot(name).box(RED, (page_x + 250, page_y + 350, page_x + 560, page_y + 520))

    x0 = wait("the red square presented", lambda: square("before"))[0]

    # The move block, held by its body: its upper port (21 pixels from its
    # left) comes to rest 3 right of and 4 below the booter's lower port at
    # (121, 160).
    x, y = page_x + 400 + 90, page_y + 300 + 15
    s.drag([(x, y), (x + 100 - 400 + 3, y + 160 - 300 + 4)], steps=8)
    s.settled("the block dropped", (page_x, page_y, page_x + 400, page_y + 330), name="dropped")

    def moved_by(dx):
        box = square("moving")
        return box is not None and abs(box[0] - x0 - dx) <= 1

    s.click(page_x + 160, page_y + 115)  # the start block
    wait("the square moved 100 pixels right", lambda: moved_by(100))
    s.shot("moved")
    s.key("ctrl+z")
    wait("the square back where it was", lambda: moved_by(0))
    s.shot("undone")
