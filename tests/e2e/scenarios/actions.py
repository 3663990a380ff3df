"""Menu commands of the author window's object, file and window menus, each
chosen from the menu bar by its keys and checked by its effect."""

import re

from lumora_e2e import Session, check, scenario, wait


@scenario(screen="1280x1024")
def actions(s: Session):
    """"機能オブジェクト前面配置" draws the ruler of a function object's
    priority over the protractor it lay under, and chosen again draws the
    page as before; "ファイルの場所を開く" gives the book's folder to the file
    manager; "オブジェクトパレット" shows the palette above the author window."""
    books = s.out / "books"
    books.mkdir()
    book = books / "book.lmm"
    s.tool("lumora_actions_book", book)
    # The file manager: records the address it is asked to show.
    opened = s.out / "xdg-open.log"
    stand_in = s.out / "bin" / "xdg-open"
    stand_in.parent.mkdir()
    stand_in.write_text(f'#!/bin/sh\necho "$1" >> "{opened}"\n')
    stand_in.chmod(0o755)
    env = dict(s.env, PATH=f"{stand_in.parent}:{s.env['PATH']}")
    s.launch(book, cwd=s.out, env=env)
    author = s.author_window("book.lmm")

    def others():
        return [w for w in s.windows(classname="lumora") if w != author]

    wait("the author window alone", lambda: not others())
    # The page: right of the tool column (70) and the memo strip (146), below
    # the menu bar (33), 800 x 600 at 100 %.
    x, y, _, _ = s.client(author)
    page = (x + 216, y + 33, x + 216 + 800, y + 33 + 600)
    others_before = others()
    before = s.settled("the author window at rest", name="before")

    def closed(windows):
        wait("the menu closed", lambda: set(s.windows(classname="lumora")) <= windows)

    closed(s.menu(author, 4, "z"))  # オブジェクト > 機能オブジェクト前面配置
    on = s.settled("drawn with function objects in front", name="topdraw").differing(before, page)
    print(f"function objects in front change {on} page pixels")
    check(on > 50, f"function objects in front change only {on} page pixels")
    closed(s.menu(author, 4, "z"))
    off = s.settled("drawn as before", name="topdraw-off").differing(before, page)
    check(off == 0, f"chosen again, the page is not drawn as before ({off} pixels differ)")

    s.menu(author, 0, "y")  # ファイル > ファイルの場所を開く
    wait("the file manager asked", lambda: opened.stat().st_size > 0)
    got = opened.read_text().splitlines()[0]
    check(got == f"file://{books}", f"the file manager was given {got}, not the book's folder")

    # The palette window, closed at the start, is opened.
    check(not others_before, f"the palette window shows at the start ({others_before})")
    s.menu(author, 6, "w")  # ウィンドウ > オブジェクトパレット
    palette = wait("the palette window shown", others)[0]

    def stacking():
        """The program's windows bottom to top, as the window manager stacks them."""
        text = s.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", text)]

    def above():
        ids = stacking()
        return int(palette) in ids and int(author) in ids and \
            ids.index(int(palette)) > ids.index(int(author))

    wait("the palette window above the author window", above)
    s.shot("palette")
