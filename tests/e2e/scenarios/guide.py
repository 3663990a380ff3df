"""The menu's guide page handed to the desktop's browser."""

import os

from lumora_e2e import Session, check, scenario, wait


@scenario("guide", seconds=120)
def guide(s: Session):
    """"その他" > "ルモラ道場を開く" hands the guide page beside the program
    (guide.html, the README as a local page) to the desktop's opener: a
    stand-in xdg-open first in the program's PATH records the address."""
    opener = s.out / "opener"
    opener.mkdir()
    record = s.out / "opened.txt"
    script = opener / "xdg-open"
    script.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{record}"\n')
    os.chmod(script, 0o755)
    page = (s.build / "app" / "guide.html").resolve()
    check(page.is_file(), f"{page} is missing: the build did not put the guide beside the program")
    check("<pre" in page.read_text(encoding="utf-8"), f"{page} holds no README")

    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", book)
    s.launch(book.name, cwd=s.out, env=dict(s.env, PATH=f"{opener}:{s.env['PATH']}"))
    author = s.author_window("book.lmm")
    s.splash_gone()
    s.menu(author, 7, "z")  # その他 > ルモラ道場を開く
    opened = wait("the address handed to the opener",
                  lambda: record.exists() and record.read_text().strip())
    check(opened == page.as_uri(), f"the opener was handed {opened!r}, not {page.as_uri()!r}")
