"""Text boxes edited in place through xdotool and mozc, saved and reopened, and
computed into by conductors while presenting.

The books come from the text test program (tests/text/TextEndToEndBooks.cpp),
which also reads the saved ones back: edit.lmm holds one empty text box with a
magenta face; calc.lmm the boxes "2" (cyan), "3", "4" and "+*=" linked by
conductors into an empty target box (yellow)."""

import subprocess

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

MAGENTA = (255, 0, 255)
CYAN = (0, 255, 255)
YELLOW = (255, 255, 0)


def text_tests(s: Session, test: str, **variables: str) -> None:
    """Runs TextEndToEnd.TEST of the text test program on this scenario's folder,
    with LUMORA_TEXT_E2E_NAME=VALUE for each of VARIABLES; fails with its
    failures. Its output is kept in TEST.log."""
    env = dict(s.env, QT_QPA_PLATFORM="offscreen", LUMORA_TEXT_E2E_DIR=str(s.out),
               **{f"LUMORA_TEXT_E2E_{k.upper()}": v for k, v in variables.items()})
    done = subprocess.run([str(s.build / "tests" / "text_tests"), "--gtest_brief=1",
                           f"--gtest_filter=TextEndToEnd.{test}"], env=env, capture_output=True,
                          text=True, timeout=120)
    (s.out / f"{test}.log").write_text(done.stdout + done.stderr)
    lines = done.stdout.splitlines()
    failures = [" ".join(lines[i:i + 4]) for i, line in enumerate(lines) if "Failure" in line]
    check(done.returncode == 0, f"{test}: {' | '.join(failures) or 'status %d' % done.returncode}")


def without(colour, image: Image) -> Image | None:
    """IMAGE when fewer than 50 of its points have COLOUR."""
    return image if image.box(colour, minimum=50) is None else None


@scenario("text-edit", ime=True)
def text_edit(s: Session):
    """A teacher double-clicks the empty text box, types "abc", then "nihongo"
    through mozc converted to 日本語, clicks outside, writes "note1" into the
    page's note in the left strip and saves with Ctrl+S: the book reads back
    with "abc日本語" and the note "note1", and reopened it shows the text."""
    text_tests(s, "WriteBooks")
    book = s.out / "edit.lmm"
    program = s.launch(book, cwd=s.out, log="lumora-edit")
    box = s.await_box("edit.lmm shown", MAGENTA, name="edit-open", minimum=50)
    author = s.author_window("edit.lmm")
    rect = (box[0], box[1], box[2] + 1, box[3] + 1)
    cx, cy = centre(box)
    s.activate(author)
    s.double_click(cx, cy)
    # The editor covers the magenta face with its white input control.
    editing = wait("the editor open", lambda: without(MAGENTA, s.shot("edit-editing")))
    s.type("abc")
    typed = s.edited(editing, "abc shown", rect, name="edit-abc")
    s.mozc_on()
    shown = [typed]

    def step(name):
        def probe():
            shown[0] = s.edited(shown[0], f"nihongo {name}", rect, name=f"edit-{name}")
            return True
        return probe

    s.mozc_word("nihongo", step("composed"), step("converted"), step("committed"))
    s.shot("typed")
    s.mozc_off()
    # A click on the page far from the box ends the edit: the face shows again.
    s.click(cx + 250, cy + 250)
    s.await_box("the edit ended", MAGENTA, name="edit-ended", minimum=50)

    # The page's note in the author window's left strip: a double click edits
    # it in place, a click on the page ends the edit.
    ax, ay, _, _ = s.client(author)
    strip = (ax, ay, ax + 216, ay + 600)
    ended = s.settled("the edit ended (settled)", strip, name="edit-ended")
    s.double_click(ax + 140, ay + 280)
    note = s.edited(ended, "the page's note edited", strip, name="note-editing")
    s.type("note1")
    s.edited(note, "note1 shown in the note", strip, name="note-typed")
    s.click(cx + 250, cy + 250)
    s.settled("the note's edit ended", strip, name="note-ended")

    # Ctrl+S asks whether to overwrite the book in the new format: OK.
    s.save(author, book)
    program.stop()
    text_tests(s, "CheckEdited", text="abc日本語", note="note1")
    print("typed text (xdotool and mozc) saved: abc日本語, and the page note: note1")

    # The reopened book shows the text.
    s.launch(book, cwd=s.out, log="lumora-reopened")
    s.await_box("edit.lmm shown again", MAGENTA, name="reopened", minimum=50)
    s.author_window("edit.lmm")
    reopened = s.settled("the reopened page drawn", name="reopened")
    dark = reopened.ink(MAGENTA)
    check(dark >= 40, f"the reopened book shows no text in the box ({dark} dark points)")
    print(f"the reopened book shows the text ({dark} dark points in the box)")


@scenario("text-conductors")
def text_conductors(s: Session):
    """Presenting a page whose boxes "2", "3", "4" and "+*=" are linked by
    conductors, a pupil clicks "2": (2 + 3) x 4 shows in the target box, and
    the page states saved with "保" and "F" hold "20" there."""
    text_tests(s, "WriteBooks")
    program = s.launch(s.out / "calc.lmm", cwd=s.out, log="lumora-calc")
    box = s.await_box("calc.lmm shown", CYAN, name="calc-open", minimum=50)
    author = s.author_window("calc.lmm")
    s.activate(author)
    s.click(box[2] + 200, box[1])
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    area = s.client(present)
    # The presentation window: the source box shows again, scaled.
    x0, y0, x1, y1 = s.await_box("the source box presented", CYAN, area, minimum=50,
                                 name="presenting")
    target = s.await_box("the target box presented", YELLOW, area, minimum=50,
                         name="presenting")
    target = (target[0], target[1], target[2] + 1, target[3] + 1)
    before = s.settled("the presented page drawn", area, name="presenting")
    s.click((x0 + x1) // 2, (y0 + y1) // 2)
    s.changed(before, "a value computed into the target box", target, name="computed")

    # Page state, then to file: "保" and "F" by the window's own area.
    wx, wy, wx1, wy1 = s.client(present)
    before = s.shot("page-saving")
    s.click(wx + 18, wy1 - 134)
    # The saved page shows in the row of saved pages along the top, with "F".
    s.changed(before, "the page saved", (wx, wy, wx1, wy + 31), name="page-saved")
    s.click(wx1 - 17, wy + 15)

    def states():
        found = sorted(p for p in s.out.iterdir()
                       if p.name.startswith("calc[保存") and p.name.endswith(".lmm"))
        return found and found[0]

    saved = wait("page states saved", states)
    sizes = []

    def whole():
        # The same size three times over 0.4 s: no longer written.
        sizes.append(saved.stat().st_size)
        return len(sizes) >= 3 and sizes[-1] > 0 and len(set(sizes[-3:])) == 1

    wait("the page states written whole", whole, interval=0.2)
    program.stop()
    text_tests(s, "CheckComputed", states=str(saved))
    print("2, 3, 4 and +*= put 20 into the target")

