"""The page buttons: placed from the palette's "機能" list, saved as compounds
of their face pictures, and at work while presenting."""

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
BLUE = (45, 120, 215)  # the arrow buttons' face
ORANGE = (245, 150, 40)  # the page-clear button's face
YELLOW = (202, 206, 43)  # the ruler (its yellow over the green page)


def pointing(image: Image, box) -> str:
    """Where the white points of the piece's BOX mostly lie: "right" or
    "left" (the way its arrow points)."""
    x0, y0, x1, y1 = box
    middle = (x0 + x1) / 2
    left = right = 0
    for x, _ in image.points(WHITE, (x0, y0, x1 + 1, y1 + 1)):
        if x < middle:
            left += 1
        else:
            right += 1
    return "right" if right > left else "left"


def largest(image: Image, colour, rect=None, way: str | None = None):
    """The box of the largest piece of COLOUR in RECT (pointing WAY when
    named), or None."""
    boxes = [box for _, box in image.pieces(colour, rect)
             if way is None or pointing(image, box) == way]
    return boxes[0] if boxes else None


def ruler(image: Image, page):
    """The box of every piece of the ruler's colour on the page: a picture of
    the ruler left behind where it stood would widen it."""
    boxes = [box for _, box in image.pieces(YELLOW, page)]
    if not boxes:
        return None
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


@scenario(seconds=300)
def pagebtn(s: Session):
    """The forward button "次ページボタン" and the page-clear button "ページクリア"
    are picked in the palette's "機能" list by their pictures and placed on
    page 1; saved, each is a compound of one "アクションスタンプ" showing its
    face, which ships with the program and so is not among the book's
    stamps. Presented, the forward button shows
    page 2; back on page 1 a dragged ruler is put back by the page-clear
    button."""
    book = s.out / "book.lmm"
    s.tool("lumora_pagebtn_book", "write", book)
    s.launch(book.name, cwd=s.out)
    page_x, page_y, _, _ = wait("the page shown", lambda: largest(s.shot("open"), GREEN))
    wait("the ruler shown", lambda: largest(s.shot("open"), YELLOW))
    author = s.author_window("book.lmm")
    author_x = s.geometry(author)[0]

    # The tool column: two columns of 30-pixel buttons at x = 3 and 37 of the
    # window, rows 32 pixels apart from the top of the page area; "機" is the
    # left one of the row at 336.
    def pick(name, colour, way=None):
        s.click(author_x + 3 + 15, page_y + 336 + 15)
        palette = s.window("^機能$", what=f"{name}: the palette's list 機能")
        rect = s.geometry(palette)
        box = wait(f"{name}: its picture in the palette",
                   lambda: largest(s.shot(f"{name}-list"), colour, rect, way))
        s.click(*centre(box))

    def place(name, x, y):
        x, y = page_x + x, page_y + y
        s.click(x, y)
        wait(f"{name}: placed on the page", lambda: s.shot(f"{name}-placed").pixel(x, y) != GREEN)

    clicks = {"次ページボタン": (600, 120, "forward_btn.emf"),
              "ページクリア": (700, 120, "PageClear.emf")}
    pick("forward", BLUE, "right")
    place("forward", *clicks["次ページボタン"][:2])
    pick("clear", ORANGE)
    place("clear", *clicks["ページクリア"][:2])
    s.shot("placed")

    # Saved (the question about replacing the book answered OK, the note on
    # the format it is saved in closed) and read back.
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    text = s.tool("lumora_pagebtn_book", "check", book)
    (s.out / "saved.txt").write_text(text)
    lines = [line.split() for line in text.splitlines() if line.strip()]
    for kind, (x, y, face) in clicks.items():
        at = [i for i, line in enumerate(lines) if line[:2] == ["object", kind]]
        check(len(at) == 1, f"{kind}: {len(at)} in the saved book, expected 1")
        left, top, right, bottom = (int(v) for v in lines[at[0]][2:6])
        members = []
        for line in lines[at[0] + 1:]:
            if line[0] != "member":
                break
            members.append(line[1:])
        check(members == [["アクションスタンプ", face]],
              f"{kind}: members {members}, expected one face of {face}")
        check(left <= x <= right and top <= y <= bottom,
              f"{kind} clicked at ({x}, {y}) lies at {left},{top} - {right},{bottom}")
    # The faces ship with the program: the book's stamp list, which the format
    # keeps for stamps, does not carry them.
    stamps = sorted(line[1] for line in lines if line[0] == "stamp")
    for _, _, face in clicks.values():
        check(face not in stamps, f"the stamp list {stamps} carries the shipped face {face}")

    # Presented: the forward button shows page 2.
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    qx, qy, _, _ = wait("the presented page", lambda: largest(s.shot("present"), GREEN))
    page = (qx, qy, qx + 800, qy + 600)
    # The start-up picture, shown over the middle of the screen for a while, gone.
    wait("the page clear of the start-up picture",
         lambda: s.shot("clear").pixel(qx + 400, qy + 250) == GREEN)
    forward = wait("the forward button presented",
                   lambda: largest(s.shot("present-forward"), BLUE, page))
    s.click(*centre(forward))
    wait("page 2 shown after the forward button's click",
         lambda: s.shot("page2").pixel(qx + 400, qy + 300) == MAGENTA)

    # Back on page 1: the ruler dragged away, put back by the button.
    s.key("ctrl+alt+p", window=present)
    wait("page 1 shown again", lambda: s.shot("page1").pixel(qx + 400, qy + 300) == GREEN)
    loaded = wait("the ruler on page 1", lambda: ruler(s.shot("ruler-before"), page))
    rx0, ry0, rx1, _ = loaded
    start = ((rx0 + rx1) // 2, ry0 + 20)
    s.drag([start, (start[0] + 150, start[1])], steps=5)
    wait("the ruler dragged 150 pixels to the right",
         lambda: (ruler(s.shot("ruler-moved"), page) or loaded)[0] >= rx0 + 140)
    clear = wait("the page-clear button presented",
                 lambda: largest(s.shot("present-clear"), ORANGE, page))
    s.click(*centre(clear))
    wait(f"the ruler back where the book had it, {loaded}",
         lambda: ruler(s.shot("ruler-back"), page) == loaded)
    s.shot("done")
