"""A character of the older symbol font typed into a text box reads back as typed."""

import shutil

from lumora_e2e import Image, Session, centre, check, scenario, wait

MAGENTA = (255, 0, 255)


def without_face(image: Image) -> Image | None:
    """IMAGE when fewer than 50 of its points are magenta."""
    return image if image.box(MAGENTA, minimum=50) is None else None


@scenario("text-reopen")
def text_reopen(s: Session):
    """A teacher double-clicks the empty text box, types "1", the symbol font's
    private-use character U+E0BC and "2" into its "ＭＳ ゴシック" text, clicks
    outside and saves with Ctrl+S; the book opened and saved again twice gives
    the same bytes each time, and the reopened page shows the text in the box."""
    # The text test program writes a book with one empty text box
    # (tests/text/TextEndToEndBooks.cpp: edit.lmm, its face magenta).
    s.run([str(s.build / "tests" / "text_tests"), "--gtest_brief=1",
           "--gtest_filter=TextEndToEnd.WriteBooks"],
          env=dict(s.env, QT_QPA_PLATFORM="offscreen", LUMORA_TEXT_E2E_DIR=str(s.out)))
    book = s.out / "edit.lmm"

    program = s.launch(book.name, cwd=s.out, log="lumora-1")
    box = s.await_box("edit.lmm shown", MAGENTA, name="open", minimum=50)
    author = s.author_window("edit.lmm")
    rect = (box[0], box[1], box[2] + 1, box[3] + 1)
    cx, cy = centre(box)
    s.activate(author)
    s.double_click(cx, cy)
    # The editor covers the magenta face with its white input control.
    editing = wait("the editor open", lambda: without_face(s.shot("editing")))
    s.type("1\ue0bc2")
    s.edited(editing, "the typed text shown", rect, name="typed")
    s.click(cx + 250, cy + 250)
    s.await_box("the edit ended", MAGENTA, name="ended", minimum=50)
    s.save(author, book)
    program.stop()
    shutil.copy(book, s.out / "saved-1.lmm")

    reopened = None  # the page as first reopened
    for round in (2, 3):
        program = s.launch(book.name, cwd=s.out, log=f"lumora-{round}")
        s.await_box(f"the saved book shown ({round})", MAGENTA, name=f"reopened-{round}",
                    minimum=50)
        author = s.author_window("edit.lmm")
        shown = s.settled(f"the saved book drawn ({round})", name=f"reopened-{round}")
        if round == 2:
            reopened = shown
        s.save(author, book)
        program.stop()
        shutil.copy(book, s.out / f"saved-{round}.lmm")

    dark = reopened.ink(MAGENTA)
    check(dark >= 40, f"the reopened book shows no text in the box ({dark} dark points)")
    print(f"the reopened book shows the typed text ({dark} dark points in the box)")
    saved = [(s.out / f"saved-{n}.lmm").read_bytes() for n in (1, 2, 3)]
    for n in (1, 2):
        a, b = saved[n - 1], saved[n]
        at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        check(a == b, f"saved-{n}.lmm and saved-{n + 1}.lmm differ from byte {at + 1} "
                      f"({len(a)} and {len(b)} bytes)")
