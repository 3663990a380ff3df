"""The regular n-gon: put from the palette, given 12 corners in its property
box, saved."""

import math

from lumora_e2e import PROGRAM_TITLE, Session, centre, check, scenario, wait

WHITE = (255, 255, 255)
BOX = "^プロパティ : 正多角形"


def context_menu(s: Session, x, y):
    """A right click at X Y; waits for the menu it opens."""
    before = set(s.windows(classname="lumora"))
    s.click(x, y, button=3)
    wait("the context menu shown", lambda: set(s.windows(classname="lumora")) - before)


def check_saved_polygon(listing: str):
    """One "正多角形" of 12 points with text 12, put by a click at (300, 250):
    vertex 0 straight above the centre and every vertex 50 from it."""
    objects = [line.split() for line in listing.splitlines() if line.strip()]
    found = [o for o in objects if o[0] == "正多角形"]
    check(len(objects) == 1 and len(found) == 1,
          f"the saved page holds {len(objects)} objects, {len(found)} of them 正多角形")
    fields = found[0][1:]
    points = [tuple(float(v) for v in f.split(",")) for f in fields if not f.startswith("text=")]
    texts = [f for f in fields if f.startswith("text=")]
    check(len(points) == 12 and texts == ["text=12"],
          f"the saved n-gon has {len(points)} points and {texts}")
    cx = sum(p[0] for p in points) / 12
    cy = sum(p[1] for p in points) / 12
    radii = [math.hypot(p[0] - cx, p[1] - cy) for p in points]
    check(abs(cx - 300) <= 2 and abs(cy - 250) <= 2 and max(radii) - min(radii) <= 0.01
          and abs(radii[0] - 50) <= 0.5 and abs(points[0][0] - cx) <= 0.01
          and points[0][1] <= cy,
          f"the saved 12-gon is centred at ({cx:.2f}, {cy:.2f}), radii {radii}")


@scenario()
def polygons(s: Session):
    """"正多角形" from the palette's "図形" list is put on the page as a
    heptagon; its property box's page "正n角形" gives it 12 corners, drawn
    larger; saved, the book holds one 12-gon of text 12 round the click."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    author, author_x, page_x, page_y = s.open_book(book)

    def face(name):
        """The white face of the figure put at (300, 250) in page pixels,
        looked for within 100 pixels of it (the property box may cover the
        page's left part)."""
        box = s.shot(name).box(WHITE, (page_x + 200, page_y + 150, page_x + 400, page_y + 350))
        return box and (box[0] - page_x, box[1] - page_y, box[2] - page_x, box[3] - page_y)

    # The tool column's "△": the left column, the row at 304.
    s.click(author_x + 3 + 15, page_y + 304 + 15)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
    icon = s.icon("正多角形")
    s.click(*centre(s.await_box("正多角形 in the palette", icon, palette, name="list")))
    s.click(page_x + 300, page_y + 250)
    hx0, hy0, hx1, hy1 = wait("the heptagon put on the page", lambda: face("placed"))

    context_menu(s, page_x + 300, page_y + 250)
    s.key("Down", "Return")  # "プロパティ"
    box = s.geometry(s.window(BOX, what="the property box"))
    bx, by = box[:2]
    before = s.shot("box")
    s.click(bx + 128, by - 7)  # the page "正n角形"
    wait("the page 正n角形 shown", lambda: s.shot("page").differing(before, box))
    s.click(bx + 107, by + 37)  # the field "3～50"
    s.key("ctrl+a")
    s.type("12")
    s.click(bx + 146, by + 68)  # "適用"
    # A 12-gon of the same circumradius 50 has a vertex straight down, where
    # the heptagon has a flat side 45 below the centre: its face reaches 3
    # pixels lower, its top and sides stay.
    wait("the 12-gon drawn", lambda: face("twelve") == (hx0, hy0, hx1 + 1, hy1 + 3))
    s.click(bx + 28, by + 68)  # "閉じる"
    wait("the property box closed", lambda: not s.windows(BOX))

    windows = set(s.windows(classname="lumora"))
    s.save(author, book)
    # Writing over a book of the older kind is asked first (answered by save),
    # and the save in the current format is reported after it.
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    wait("the program's windows back as before the save",
         lambda: set(s.windows(classname="lumora")) <= windows)
    listing = s.tool("lumora_figure_book", "read", book)
    (s.out / "saved.txt").write_text(listing)
    check_saved_polygon(listing)
