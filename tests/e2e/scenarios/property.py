"""The property box of a ruler applied, undone and applied again, and a stamp
placed from the palette; both saved and shown again."""

from lumora_e2e import PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
ORANGE = (255, 140, 0)
BOX = "^プロパティ : 定規"
# The ruler's face: page point (300, 125) lies on it, below its scale.
FACE = (300, 125)
STAMP = (420, 380)


def context_menu(s: Session, x, y):
    """A right click at X Y; waits for the menu it opens."""
    before = set(s.windows(classname="lumora"))
    s.click(x, y, button=3)
    wait("the context menu shown", lambda: set(s.windows(classname="lumora")) - before)


def save_book(s: Session, author, book):
    """Ctrl+S. Writing over a book of the older kind is asked first (answered
    OK), and the save in the current format is reported after it: closed."""
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the saved format")


@scenario("property")
def property_box(s: Session):
    """The ruler's property box makes its face "透明" with "適用": the page
    shows through; Ctrl+Z first closes the box, then brings the face back;
    applied again and closed. The orange stamp from the palette's "印" list is
    put on the page; saved and opened again, the stamp shows and the face
    stays see-through."""
    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", "--tools", book)
    s.tool("lumora_stamp_set", s.data / "Lumora算数" / "Stamp")
    (page_x, page_y), author = s.open_alone(book, "lumora")
    author_x = s.geometry(author)[0]

    def colour_at(x, y, name="point"):
        return s.shot(name).pixel(page_x + x, page_y + y)

    wait("the ruler's face shown", lambda: colour_at(*FACE) != GREEN)

    def box_click(dx, dy):
        """A point of the box from the top-left corner of its inside: the
        fields keep their places, the box its width."""
        box = s.geometry(s.window(BOX, what="the property box"))
        s.click(box[0] + dx, box[1] + dy)
        return box

    def see_through_face(step):
        context_menu(s, page_x + FACE[0], page_y + FACE[1])
        s.shot(f"{step}-menu")
        s.key("Down", "Return")  # "プロパティ", the menu's first entry
        box = s.geometry(s.window(BOX, what=f"{step}: the property box shown"))
        before = s.shot(f"{step}-box")
        box_click(147, 236)  # the face's "透明"
        wait(f"{step}: 透明 ticked", lambda: s.shot(f"{step}-ticked").differing(before, box))
        box_click(146, 265)  # "適用"
        wait(f"{step}: the page through the ruler", lambda: colour_at(*FACE) == GREEN)

    def box_gone():
        return not s.windows(BOX)

    see_through_face("applied")
    # While the box shows, a command of the author window only closes it; the
    # next Ctrl+Z takes the apply back.
    s.key("ctrl+z", window=author)
    wait("the box closed by Ctrl+Z", box_gone)
    check(colour_at(*FACE) == GREEN, "Ctrl+Z with the box showing undid the apply")
    s.key("ctrl+z", window=author)
    wait("the face back after Ctrl+Z", lambda: colour_at(*FACE) != GREEN)
    see_through_face("reapplied")
    box_click(28, 265)  # "閉じる"
    wait("the box closed", box_gone)

    # The tool column's "印": the right column (x = 37 of the window), the row
    # at 272 below the top of the page area.
    s.click(author_x + 37 + 15, page_y + 272 + 15)
    palette = s.geometry(s.window("^スタンプ／すべて$", what="the palette's stamps shown"))
    listed = s.await_box("the stamp's picture in the palette", ORANGE, palette, name="palette")
    s.click(*centre(listed))
    s.click(page_x + STAMP[0], page_y + STAMP[1])
    wait("the stamp on the page", lambda: colour_at(*STAMP) == ORANGE)
    s.shot("placed")

    save_book(s, author, book)
    s.shot("saved")
    for program in s.programs:
        program.stop()
    placed = [line.split() for line in s.tool("lumora_placed_objects", book).splitlines()
              if line.strip()]
    stamps = [o for o in placed if o[0] == "スタンプ"]
    check(len(stamps) == 1, f"{len(stamps)} stamps in the saved book, expected 1")
    left, top, right, bottom = (int(v) for v in stamps[0][1:5])
    check(left <= STAMP[0] <= right and top <= STAMP[1] <= bottom,
          f"the stamp clicked at {STAMP} lies at {left},{top} - {right},{bottom}")

    (page_x, page_y), _ = s.open_alone(book, "reopened")
    wait("the stamp shown in the book opened again",
         lambda: colour_at(*STAMP, name="reopened") == ORANGE)
    check(colour_at(*FACE, name="reopened") == GREEN, "the ruler opened again shows its face")
