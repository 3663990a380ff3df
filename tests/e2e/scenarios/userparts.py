"""A user part and a group while presenting: dragged, fed through the part's
input, undone, and the page states saved to a book."""

from lumora_e2e import PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)


def read_parts(listing: str) -> dict[str, list[list[str]]]:
    """The lines of `lumora_userpart_book read` by part: each part's name
    with the lines of its children (their kind after the ">")."""
    parts, current = {}, None
    for line in (line.split() for line in listing.splitlines() if line.strip()):
        if line[0].startswith(">"):
            parts.setdefault(current, []).append(line)
        else:
            current = line[0]
            parts.setdefault(current, [])
    return parts


def saved_parts_hold(listing: str) -> bool:
    """The part's ruler as long as the page's and 40 to the right, the group's
    rectangle 30 down; each part with its input, output and centre."""
    parts = read_parts(listing)
    want = {"オリジナル": ("定規", "0,0,255", 460.0, 240.0, None),
            "グループ化": ("長方形", "255,255,0", 120.0, 60.0, 340.0)}
    for name, (kind, face, left, length, top) in want.items():
        inner = parts.get(name, [])
        kinds = sorted(line[0][1:] for line in inner)
        check(kinds == sorted([kind, "オリジ入力", "オリジ出力", "User中心"]),
              f"the saved {name} holds {kinds}")
        figure = next(line for line in inner if line[0] == ">" + kind)
        x0, y0 = (float(v) for v in figure[2].split(","))
        x1 = float(figure[3].split(",")[0])
        check(figure[1] == face and abs(x0 - left) <= 0.5 and abs(x1 - x0 - length) <= 3,
              f"the {kind} of {name} is {figure[1]} from {x0} to {x1}, "
              f"expected {face} from {left}, {length} long")
        check(top is None or abs(y0 - top) <= 0.5,
              f"the {kind} of {name} is not 30 pixels down: {figure[2]}")
    return True


@scenario()
def userparts(s: Session):
    """While presenting, the part "オリジナル" is dragged by its inner ruler 40
    pixels right, a click on the red ruler passes its length into the inner
    ruler (Ctrl+Z takes it back), the group "グループ化" is dragged 30 down;
    passed again, the page states saved with "保" and "F" read back as
    shown."""
    book = s.out / "book.lmm"
    s.tool("lumora_userpart_book", "write", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    s.await_box("the page's ruler shown", RED, name="open")
    author = s.window(r"book\.lmm", what="the author window")
    s.key("ctrl+Return", window=author)
    presentation = s.window(PROGRAM_TITLE, what="the presentation window")
    qx, qy, _, _ = s.await_box("the presented page", GREEN, s.geometry(presentation),
                               name="present")

    def clear(image):
        return (image.pixel(qx + 400, qy + 300) == GREEN
                and image.pixel(qx + 250, qy + 220) == GREEN)

    # The start-up picture stands over the middle of the screen for a while.
    wait("the page clear of the start-up picture", lambda: clear(s.shot("clear")))

    # Where the part stands and 40 pixels to the right of it, at either
    # length of its ruler.
    inner_area = (qx + 390, qy + 90, qx + 790, qy + 200)
    group_area = (qx + 90, qy + 290, qx + 300, qy + 420)

    def inner(name):
        return s.shot(name).box(BLUE, inner_area)

    def length(name):
        box = inner(name)
        return box and box[2] - box[0] + 1

    def inner_long(name):  # as long as the page's ruler
        return 236 <= (length(name) or 0) <= 244

    def unselect():  # a click on empty page
        s.click(qx + 600, qy + 400)

    bx, by, _, _ = s.await_box("the inner ruler shown", BLUE, inner_area, name="before")
    short = length("before")

    # The part dragged by its inner ruler.
    s.drag([(bx + 40, by + 20), (bx + 80, by + 20)], steps=5)
    unselect()
    wait("the part 40 pixels to the right",
         lambda: (inner("moved") or ())[:2] == (bx + 40, by))

    # The page ruler's length passed into the part, and taken back.
    s.click(qx + 150, qy + 130)
    unselect()
    wait("the inner ruler as long as the page's", lambda: inner_long("passed"))
    s.key("ctrl+z")
    wait(f"the inner ruler short again ({short} pixels)", lambda: length("undone") == short)

    # The group dragged by its rectangle 30 down: it moves as one.
    gx, gy, _, _ = s.await_box("the group's rectangle", YELLOW, group_area, name="group")
    s.drag([(gx + 30, gy + 20), (gx + 30, gy + 50)], steps=5)
    unselect()
    wait("the group 30 pixels down",
         lambda: (s.shot("group-moved").box(YELLOW, group_area) or ())[:2] == (gx, gy + 30))

    # Passed again; the page saved ("保") and the page states written to a
    # file ("F") beside the book.
    s.click(qx + 150, qy + 130)
    unselect()
    wait("the inner ruler long again", lambda: inner_long("passed2"))
    x0, y0, x1, y1 = s.client(presentation)
    s.click(x0 + 18, y1 - 134)
    s.shot("page-saved")
    s.click(x1 - 17, y0 + 15)
    saved = wait("the book of saved pages written",
                 lambda: sorted(p for p in s.out.iterdir()
                                if p.name.startswith("book[保存") and p.name.endswith("].lmm")))[0]
    wait("the saved book read back with the inner ruler lengthened and moved",
         lambda: saved_parts_hold(s.tool("lumora_userpart_book", "read", saved)))
    (s.out / "saved.txt").write_text(s.tool("lumora_userpart_book", "read", saved))
