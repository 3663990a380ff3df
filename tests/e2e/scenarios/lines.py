"""The polyline "折れ線" drawn out point by point and saved."""

from lumora_e2e import PROGRAM_TITLE, Session, centre, check, scenario

GREEN = (0, 192, 0)
BLACK = (0, 0, 0)


@scenario()
def lines(s: Session):
    """"折れ線" from the palette's "図形" list is drawn out from (100, 100) to
    (200, 100), given a point at each left click, (200, 200) and (300, 200),
    and its last at a right click on (300, 300); saved, the book holds one
    折れ線 through the five points."""
    book = s.out / "book.lmm"
    s.tool("lumora_figure_book", "write", book)
    s.launch(book.name, cwd=s.out)
    s.await_box("the page shown", GREEN, name="open")
    author = s.author_window("book.lmm")
    page_x, page_y, _, _ = s.shot("open").box(GREEN)
    author_x = s.geometry(author)[0]

    def at(x, y):
        return page_x + x, page_y + y

    # The tool column: "△" is the left button (x = 3 of the window, 30
    # pixels wide) of the row at 304 of the page area.
    s.click(author_x + 3 + 15, page_y + 304 + 15)
    palette = s.geometry(s.window("^図形$", what="the palette's list 図形 shown"))
    icon = s.icon("折れ線")
    s.click(*centre(s.find_listed("折れ線 in the palette", icon, palette, name="list")))

    s.drag([at(100, 100), at(200, 100)], steps=5)
    s.click(*at(200, 200))
    s.click(*at(300, 200))
    s.click(*at(300, 300), button=3)
    # The segment from (200, 200) to (300, 200), away from the grips.
    s.await_box("the polyline drawn on the page", BLACK, (*at(220, 198), *at(280, 203)),
                name="drawn")

    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the format the book was saved in")
    listing = s.tool("lumora_figure_book", "read", book)
    (s.out / "saved.txt").write_text(listing)
    objects = [line.split() for line in listing.splitlines() if line.strip()]
    found = [o for o in objects if o[0] == "折れ線"]
    check(len(objects) == 1 and len(found) == 1,
          f"the saved page holds {len(objects)} objects, {len(found)} of them 折れ線")
    want = ["100.000,100.000", "200.000,100.000", "200.000,200.000", "300.000,200.000",
            "300.000,300.000"]
    check(found[0][1:] == want, f"the saved 折れ線 runs through {found[0][1:]}, expected {want}")
