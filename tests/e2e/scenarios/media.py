"""Still pictures and sound buttons from the palette's lists, saved with the
book and presented from a copy of it elsewhere."""

import math
import re
import shutil
import struct
from pathlib import Path

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, loud_seconds, scenario, wait

GREEN = (0, 192, 0)
ORANGE = (255, 128, 0)
BLUE = (0, 0, 255)
BUTTON_GREEN = (60, 180, 76)  # the sound button's face
SOUND_ICON = (60, 80, 120)  # the sound files' picture in the palette's list
# The tool column's buttons: the left column, by their rows below the top of
# the page area.
MIRROR_ROW = 138
FUNCTIONS_ROW = 336


def write_tone(path: Path, seconds: int = 2, rate: int = 44100) -> None:
    """A WAV of a 440 Hz tone: 16-bit mono."""
    pcm = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 440 * i / rate)))
                   for i in range(rate * seconds))
    path.write_bytes(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt "
                     + struct.pack("<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16)
                     + b"data" + struct.pack("<I", len(pcm)) + pcm)


def opened(s: Session, action, what: str, name: str) -> str:
    """Does ACTION and waits for a window of the program that was not there
    before (a menu, a submenu); the newest."""
    before = set(s.windows(classname="lumora"))
    action()
    found = wait(what, lambda: [w for w in s.windows(classname="lumora") if w not in before])
    s.settled(f"{what} (drawn)", s.geometry(found[-1]), name=name)
    return found[-1]


def choose_folder(s: Session, name: str) -> None:
    """The folder chooser, which opens at the kind's folder: its folder taken."""
    chooser = s.window("^フォルダの選択$", what=f"{name}: the folder chooser")
    s.settled(f"{name}: the folder chooser drawn", s.geometry(chooser), name=f"chooser-{name}")
    s.key("Return", window=chooser)
    s.gone(chooser, f"{name}: the folder chooser closed")


def save(s: Session, author: str, book: Path) -> None:
    """Ctrl+S: the question about writing the book in the new format answered
    OK, and the note that it was written so closed."""
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note that the book was saved in the new format")


@scenario(sound=True)
def media(s: Session):
    """A teacher places a 4000 x 1000 PNG from the palette's "ファイル" menu (it
    fits the window's width) and mirrors it, places a "ボタンサウンド" of a WAV
    and saves: the book holds the mirrored still, the button and the WAV. Its
    copy presented elsewhere shows the still and plays the WAV on a click."""
    data = s.data / "Lumora算数"
    (data / "静止画").mkdir()
    (data / "音").mkdir()
    elsewhere = s.out / "elsewhere"
    (elsewhere / "data" / "Lumora算数").mkdir(parents=True)
    # Orange with a blue band at its left end.
    s.run(["convert", "-size", "4000x1000", "xc:#FF8000", "-fill", "#0000FF",
           "-draw", "rectangle 0,0,399,999", str(data / "静止画" / "wide.png")])
    write_tone(data / "音" / "tone.wav")
    book = s.out / "book.lmm"
    s.tool("lumora_media_book", "write", book)

    author, author_x, page_x, page_y = s.open_book(book)
    program = s.programs[-1]
    page = (page_x, page_y, page_x + 800, page_y + 600)

    def tool_button(row):
        s.click(author_x + 3 + 15, page_y + row + 15)

    # The still picture from the palette's "ファイル" menu.
    tool_button(FUNCTIONS_ROW)
    functions = s.window("^機能$", what="the palette's list 機能 shown")
    x0, y0, x1, y1 = s.geometry(functions)
    # The palette beside the page is narrow: its menu bar keeps "ファイル"
    # behind the "»" at its right end, on the row below the list's title.
    opened(s, lambda: s.click(x1 - 6, y0 + 30), "the menus behind »", "menus")
    opened(s, lambda: s.key("z"), "the menu ファイル(&Z)", "file-menu")
    s.key("z")  # "静止画(&Z)"
    choose_folder(s, "still")
    # A picture folder listed the first time asks to make its thumbnails.
    s.answer("^サムネール作成$", "the thumbnails' question")
    listed = s.window("^ファイル一覧$", what="the palette's file list")
    s.click(*centre(s.await_box("the PNG listed", ORANGE, s.geometry(listed), name="list")))
    # The still is placed centred on the click, and chosen.
    s.click(page_x + 400, page_y + 150)
    s.await_box("the still on the page", ORANGE, page, name="placed")
    chosen = s.settled("the still chosen", page, name="placed")
    # Clicked away, so that the still's grips do not cover it.
    s.click(page_x + 400, page_y + 500)
    placed = s.changed(chosen, "the still no longer chosen", page, name="placed")
    sx0, sy0, sx1, sy1 = placed.box(ORANGE, page)

    # The blue band, 80 wide at the picture's left end (the grips of the
    # chosen still are blue too, so only the band's rows are looked at).
    def band_at(image: Image, x0, x1):
        return image.box(BLUE, (x0, sy0 + 20, x1, sy1 - 20))

    still = f"orange ({sx0}, {sy0})-({sx1}, {sy1}) after a blue band of 80"
    (s.out / "still.txt").write_text(f"still: {still}\n")
    check(band_at(placed, sx0 - 100, sx0 - 20), f"no blue band at the still's left: {still}")
    # 800 x 200 in all: the window's width.
    check(sx1 - sx0 + 1 + 80 >= 795 and sy1 - sy0 + 1 <= 205,
          f"the still is not fitted to the window's width: {still}")

    # Mirrored: the blue band moves to the right end.
    s.click((sx0 + sx1) // 2, (sy0 + sy1) // 2)
    chosen = s.changed(placed, "the still chosen again", page, name="chosen")
    tool_button(MIRROR_ROW)
    mirrored = s.changed(chosen, "the still mirrored", page, name="mirrored")
    s.click(page_x + 400, page_y + 500)
    s.changed(mirrored, "the mirrored still no longer chosen", page, name="mirrored")
    wait("the blue band at the right after mirroring",
         lambda: band_at(s.shot("mirrored"), sx1 - 60, sx1 + 90))

    # The sound button of the palette's "機能" list, its WAV from "音".
    tool_button(FUNCTIONS_ROW)
    functions = s.window("^機能$", what="the palette's list 機能 shown")
    button = s.await_box("the sound button in the list", BUTTON_GREEN, s.geometry(functions),
                         name="functions")
    s.click(*centre(button))
    choose_folder(s, "sound")
    listed = s.window("^ファイル一覧$", what="the palette's file list")
    s.click(*centre(s.await_box("the WAV listed", SOUND_ICON, s.geometry(listed),
                                name="sounds")))
    s.click(page_x + 400, page_y + 450)
    s.await_box("the sound button on the page", BUTTON_GREEN,
                (page_x + 300, page_y + 350, page_x + 600, page_y + 600), name="button")

    # Saved and read back: the still's name with its mirror flag, the sound
    # button's WAV, the WAV in the book's media table.
    save(s, author, book)
    program.stop()
    read = s.tool("lumora_media_book", "read", book)
    (s.out / "read.txt").write_text(read)
    lines = read.splitlines()
    check("sound ボタンサウンド tone.wav" in lines, f"no sound button of tone.wav saved: {lines}")
    check("media tone.wav" in lines, f"tone.wav is not in the book's media table: {lines}")
    check(any(re.fullmatch(r"still .*wide\.png 1", line) for line in lines),
          f"no mirrored still of wide.png saved: {lines}")

    # Elsewhere, on an empty data folder, presented: the still from the book's
    # own pictures, the sound from its media table.
    shutil.copy(book, elsewhere / "book.lmm")
    s.launch("book.lmm", cwd=elsewhere, log="lumora-elsewhere",
             env=dict(s.env, LUMORA_DATA=str(elsewhere / "data")))
    s.await_box("the copied book shown", GREEN, name="copied")
    author = s.author_window("book.lmm")
    s.key("ctrl+Return", window=author)
    s.window(PROGRAM_TITLE, what="the presentation window")
    s.await_box("the presented page", GREEN, name="present")
    s.await_box("the still shown from the book's pictures", ORANGE, name="present-still")
    button = s.await_box("the sound button presented", BUTTON_GREEN, name="present-button")
    raw = s.out / "monitor.raw"
    recorder = s.record_sound(raw)
    s.click(*centre(button))
    # The monitor must hear half a second of sound within the bound.
    wait("the button's sound heard on the monitor", lambda: loud_seconds(raw) >= 0.5)
    s.shot("presented")
    recorder.terminate()
    recorder.wait(10)
