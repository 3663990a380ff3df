"""Presenting a long book early, while its later pages are still being read
and their thumbnails made."""

import os
import shutil
import time

from lumora_e2e import Failure, Session, check, scenario, wait

PAGES = 150
# LUMORA_PRESENT_ROUNDS: how many times each delay is tried.
ROUNDS = int(os.environ.get("LUMORA_PRESENT_ROUNDS", "3"))


def newest(s: Session) -> tuple[str | None, int]:
    """The newest visible program window and its width (0 when none)."""
    found = s.windows("Lumora")
    if not found:
        return None, 0
    try:
        x0, _, x1, _ = s.geometry(found[-1])
    except Failure:  # gone meanwhile
        return found[-1], 0
    return found[-1], x1 - x0


def present_early(s: Session, delay: float) -> None:
    book = s.out / "book.lmm"
    # Twenty notes on each page make the thumbnails take a few seconds.
    s.tool("lumora_page_book", "write", book, PAGES, 20)
    check(s.tool("lumora_page_book", "count", book).strip() == str(PAGES),
          f"the written book does not hold {PAGES} pages")
    for round in range(1, ROUNDS + 1):
        what = f"Ctrl+Enter at {delay} s, round {round}"
        copy = s.out / "round.lmm"
        shutil.copy(book, copy)
        program = s.launch(copy, cwd=s.out, log=f"round-{round}")
        first = s.author_window("round.lmm")
        x0, _, x1, _ = s.geometry(first)
        author_width = x1 - x0
        # The page shows once the start-up picture has gone and the author
        # window has the keyboard.
        wait(f"{what}: the author window given the keyboard", lambda: s.focused_on(first))
        # The delay is what is tried, not a wait for a state: the key comes
        # this long after the page shows, while later pages are being read.
        time.sleep(delay)
        s.key("ctrl+Return")

        # Alt+Enter as soon as the presentation shows; back when a new author
        # window shows (each switch makes its own). Alt+Enter is pressed again
        # should the presentation stay.
        seen = [0]

        def back():
            if not program.running():
                return "ended"
            window, width = newest(s)
            if window and window != first and width == author_width:
                return window
            if width not in (0, author_width):
                if seen[0] % 20 == 0:
                    s.key("alt+Return")
                seen[0] += 1
            return None

        author = wait(f"{what}: the author window back", back, interval=0.05)
        if author == "ended":
            raise Failure(f"{what}: the program ended ({program.log.name})")
        wait(f"{what}: the new author window given the keyboard", lambda: s.focused_on(author))
        s.save(author, copy)
        check(program.running(), f"{what}: the program ended on saving ({program.log.name})")
        program.stop()
        got = s.tool("lumora_page_book", "count", copy, check=False).strip()
        check(got == str(PAGES), f"{what}: the saved book has {got} pages, not {PAGES}")


@scenario(screen="1280x1024", seconds=480)
def present_early_500ms(s: Session):
    """A 150-page book named at start is presented with Ctrl+Enter half a
    second after its page shows, and Alt+Enter goes back as soon as the
    presentation shows; the program lives on and the book saved with Ctrl+S
    holds all its pages (three times over)."""
    present_early(s, 0.5)


@scenario(screen="1280x1024", seconds=480)
def present_early_1s(s: Session):
    """As present-early-500ms, Ctrl+Enter one second after the page shows."""
    present_early(s, 1)


@scenario(screen="1280x1024", seconds=480)
def present_early_2s(s: Session):
    """As present-early-500ms, Ctrl+Enter two seconds after the page shows."""
    present_early(s, 2)
