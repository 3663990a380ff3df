"""Text shown whole: a pasted memo's box holds its text, the page's note lies
in the author window's strip."""

import subprocess
import sys

from lumora_e2e import Failure, Session, scenario, wait

MAGENTA = (255, 0, 255)  # the face of the book's text box
PASTED = "さんすう 3+4=7"

# Owns the clipboard with the text ARGV[1] for a minute, answering the
# program's request while it runs; ARGV[2] is made once it owns it.
CLIPBOARD_OWNER = """
import sys, tkinter
root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
root.clipboard_append(sys.argv[1])
root.update()
open(sys.argv[2], 'w').close()
root.after(60000, root.destroy)
root.mainloop()
"""


def book_case(s: Session, name: str) -> None:
    """Runs the text tests' end-to-end case NAME (tests/text/TextFitTest.cpp)
    on fit.lmm in the output folder, its output in NAME.log; fails with its
    failures."""
    done = subprocess.run(
        [str(s.build / "tests" / "text_tests"), "--gtest_brief=1",
         f"--gtest_filter=TextFitEndToEnd.{name}"],
        env=dict(s.env, QT_QPA_PLATFORM="offscreen", LUMORA_TEXT_FIT_E2E_DIR=str(s.out)),
        capture_output=True, text=True, timeout=120)
    output = done.stdout + done.stderr
    (s.out / f"{name}.log").write_text(output)
    if done.returncode != 0:
        lines = output.splitlines()
        failures = [" ".join(lines[i:i + 4]) for i, line in enumerate(lines) if "Failure" in line]
        raise Failure(f"{name}: {' '.join(failures) or f'status {done.returncode}'}")


@scenario("text-fit", screen="1280x1024", seconds=240)
def text_fit(s: Session):
    """Text put on the clipboard is pasted with Ctrl+V below the page's text
    box as a memo and the book saved: read back, the memo's box holds
    "さんすう 3+4=7" on one line and the page's note is laid out in the author
    window's strip."""
    book = s.out / "fit.lmm"
    # Page 1: a text box with a magenta face, and a note first written into a
    # strip wider than the author window's.
    book_case(s, "WriteBook")
    lumora = s.launch(book, cwd=s.out)
    author = s.author_window("fit.lmm")
    x0, y0, x1, y1 = s.await_box("fit.lmm shown", MAGENTA, minimum=50, name="open")

    ready = s.out / "clipboard-ready"
    s.background([sys.executable, "-c", CLIPBOARD_OWNER, PASTED, str(ready)], "clipboard")
    wait("the clipboard set", ready.exists)

    # The first click may only bring the page the focus: it is clicked twice.
    # The pointer leaves the point between the two, so that they stay two
    # clicks and make no double click.
    s.activate(author)
    at = (x0, y1 + 120)
    s.click(*at)
    s.rest(at[0] + 30, at[1])
    s.click(*at)
    before = s.shot("clicked")
    s.key("ctrl+v")
    below = (0, y1 + 20, before.width, before.height)
    s.edited(before, "the text pasted below the box", below, name="pasted")
    s.save(author, book)
    lumora.stop()

    # Read back: the pasted text's box holds it on one line, the note lies in
    # the author window's strip.
    book_case(s, "CheckPasted")
