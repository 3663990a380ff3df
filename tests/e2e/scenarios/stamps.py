"""A stamp of the teacher's own: an empty stamp list says how to add one, and
a stamp added with "スタンプ追加" is listed, placed, saved and shown again
from the book alone."""

import shutil

from lumora_e2e import Session, centre, check, scenario

STAMP = (40, 160, 220)  # the picture the teacher adds
INK = (0, 0, 0)  # the palette's text
# The author window's menus "スタンプ &" and "ウィンドウ &", counted from the
# first, and the keys of their items "すべて", "ユーザー" and "スタンプ追加".
STAMP_MENU, WINDOW_MENU = 5, 6
ALL, USER, ADD = "j", "y", "z"
# The palette's list lies below its title and menu bar, above its status
# line; the notice's text is 12 pixels high.
LIST_TOP, LIST_BOTTOM, NOTICE_LINE = 44, 24, 12


@scenario()
def stamps(s: Session):
    """On a fresh data folder the stamp list "すべて" ("印") shows that there
    are no stamps and how to add one, in lines within the palette's width.
    "スタンプ追加" registers a PNG the teacher made: the stamp is listed under
    "ユーザー" and "すべて", the notice gone; it is placed centred on a click
    and the book saved. Opened by a program on another fresh data folder
    (the first one's stamps moved away), the page shows the stamp where it
    was placed, from the book alone."""
    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", book)
    picture = s.out / "pictures" / "mine.png"
    picture.parent.mkdir()
    s.run(["convert", "-size", "64x48", f"xc:rgb{STAMP}", str(picture)])
    author, author_x, page_x, page_y = s.open_book(book)
    page = (page_x, page_y, page_x + 800, page_y + 600)

    # "印": the stamp list "すべて", empty; its notice wrapped, not cut.
    s.click(author_x + 37 + 15, page_y + 272 + 15)
    palette = s.geometry(s.window("^スタンプ／すべて$", what="the stamp list すべて shown"))
    x0, y0, x1, y1 = palette
    listed = (x0, y0 + LIST_TOP, x1, y1 - LIST_BOTTOM)
    shown = s.settled("the empty stamp list drawn", palette, name="empty")
    notice = shown.box(INK, listed, minimum=20)
    print(f"the empty list's notice {notice} in the palette {palette}")
    check(notice is not None, "the empty stamp list shows no notice")
    check(notice[3] - notice[1] > 2 * NOTICE_LINE,
          f"the notice is not wrapped into three lines or more ({notice})")
    check(notice[2] <= x1 - 4, f"the notice runs to the palette's right edge ({notice})")

    # "スタンプ追加": the entry form, its picture chosen in the file dialog;
    # caption, hint and size come from the picture.
    s.menu(author, WINDOW_MENU, ADD)
    form = s.window("^ユーザースタンプ登録$", what="the stamp entry form")
    s.settled("the entry form drawn", s.geometry(form), name="form")
    s.key("space", window=form)  # "画像ファイル", the form's first control
    dialog = s.window("^開く$", what="the picture's file dialog")
    s.settled("the file dialog drawn", s.geometry(dialog), name="dialog")
    s.type(str(picture))
    s.key("Return")
    s.gone(dialog, "the file dialog closed")
    s.await_box("the picture previewed", STAMP, s.geometry(form), name="chosen")
    # Tab from "画像ファイル" past the three edits to "登録".
    s.key("Tab", "Tab", "Tab", "Tab", "space", window=form)
    s.gone(form, "the entry form closed: the stamp registered")

    s.menu(author, STAMP_MENU, USER)
    user = s.geometry(s.window("^スタンプ／ユーザー$", what="the stamp list ユーザー shown"))
    s.await_box("the stamp listed under ユーザー", STAMP, user, name="user")
    s.menu(author, STAMP_MENU, ALL)
    every = s.geometry(s.window("^スタンプ／すべて$", what="the stamp list すべて shown"))
    tile = s.await_box("the stamp listed under すべて", STAMP, every, name="all")
    left = s.shot("all").count(INK, (x0, notice[1], x1, notice[1] + NOTICE_LINE))
    check(left == 0, f"the notice still shows over the listed stamp ({left} points)")

    # Placed centred on a click, and saved.
    s.click(*centre(tile))
    s.click(page_x + 400, page_y + 300)
    placed = s.await_box("the stamp placed", STAMP, page, name="placed")
    middle = centre(placed)
    check(abs(middle[0] - page_x - 400) <= 1 and abs(middle[1] - page_y - 300) <= 1,
          f"the stamp clicked at 400,300 of the page lies at {placed}")
    s.save(author, book)
    saved = [line.split()[0] for line in s.tool("lumora_placed_objects", book).splitlines()
             if line.strip()]
    check(saved.count("スタンプ") == 1, f"the saved book holds {saved}")
    for program in s.programs:
        program.stop()

    # Another fresh data folder, the first one's stamps moved away.
    elsewhere = s.out / "elsewhere"
    (elsewhere / "data" / "Lumora算数").mkdir(parents=True)
    shutil.copy(book, elsewhere / "book.lmm")
    shutil.move(s.data / "Lumora算数" / "Stamp", s.out / "stamps-moved-away")
    _, _, again_x, again_y = s.open_book(elsewhere / "book.lmm",
                                         env=dict(s.env, LUMORA_DATA=str(elsewhere / "data")))
    again = s.await_box("the stamp shown from the book", STAMP,
                        (again_x, again_y, again_x + 800, again_y + 600), name="reopened")
    moved = (again[0] - again_x - placed[0] + page_x, again[1] - again_y - placed[1] + page_y)
    check(moved == (0, 0) and (again[2] - again[0], again[3] - again[1]) ==
          (placed[2] - placed[0], placed[3] - placed[1]),
          f"reopened, the stamp lies at {again}, placed at {placed}")
