"""The sticky note: placed from the palette, typed into through mozc, folded,
saved and shown folded again."""

from lumora_e2e import PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
WHITE = (255, 255, 255)
# Points of the text box that may change between two pictures of the same
# text: the blinking text cursor.
CURSOR = 40


def colour(text: str):
    return tuple(int(c) for c in text.strip().split(","))


class Text:
    """A line of the note's text box as it changes while typing: each state is
    a picture that differs from the last state's and is the same in two shots
    in a row, but for the text cursor."""

    def __init__(self, s: Session, rect):
        self.s, self.rect = s, rect
        self.last = s.shot("text")

    def changed(self, name):
        previous = []

        def probe():
            now = self.s.shot(name)
            shown = (bool(previous) and now.differing(self.last, self.rect) > CURSOR
                     and now.differing(previous[0], self.rect) <= CURSOR)
            previous[:] = [now]
            if shown:
                self.last = now
            return shown

        return probe


def place_note(s: Session, author_x: int, page_x: int, page_y: int):
    """Puts "ふせん" from the palette's "教具" list on the page at its middle;
    the screen rectangle of the note's text box, once it shows there."""
    page = (page_x, page_y, page_x + 800, page_y + 600)
    s.click(author_x + 3 + 15, page_y + 272 + 15)  # "定": the "教具" list
    palette = s.geometry(s.window("^教具$", what="the palette's list 教具 shown"))
    tile = colour(s.tool("lumora_figure_book", "tile", "ふせん"))

    def listed():
        # The list holds more tools than it shows: it is scrolled down (the
        # wheel over it) until the note's tile comes into view.
        box = s.shot("tools").box(tile, palette)
        if not box:
            s.move(*centre(palette))
            s.xdotool("click", 5)
        return box

    s.click(*centre(wait("ふせん in the palette", listed, interval=0.3)))
    s.click(page_x + 400, page_y + 300)

    def memo_box(name):
        """The note's text box: the white on the page round the click (the
        note is first drawn at the page's corner)."""
        box = s.shot(name).box(WHITE, page)
        return box if (box and box[2] - box[0] >= 200 and box[3] - box[1] >= 150
                       and box[0] < page_x + 400 < box[2] and box[1] < page_y + 300 < box[3]) else None

    return wait("the sticky note placed", lambda: memo_box("placed"))


@scenario(ime=True)
def notes(s: Session):
    """"ふせん" from the palette's "教具" list is put on the page; "abc" and
    "nihongo" through mozc (日本語) are typed into it; its "-" folds it; saved,
    the book holds the folded note with "abc日本語", and opened again it shows
    as a 20 x 20 square."""
    book = s.out / "book.lmm"
    s.tool("lumora_pin_book", "empty", book)
    (page_x, page_y), author = s.open_alone(book, "lumora")
    author_x = s.geometry(author)[0]
    page = (page_x, page_y, page_x + 800, page_y + 600)

    mx0, my0, mx1, my1 = place_note(s, author_x, page_x, page_y)
    # The note's corner on the page: its title bar starts 20 above the box.
    note_x, note_y = mx0 - 1 - page_x, my0 - 20 - page_y

    # The first line of the text box: the input method's windows (its
    # candidates, the "あ" it shows when turned on) open below it.
    text = Text(s, (mx0, my0, mx1 + 1, my0 + 42))
    s.click((mx0 + mx1) // 2, (my0 + my1) // 2)
    s.type("abc")
    wait("abc shown", text.changed("abc"))
    s.mozc_on()
    s.mozc_word("nihongo", composed=text.changed("composed"),
                converted=text.changed("converted"), committed=text.changed("committed"))
    s.mozc_off()
    s.shot("typed")

    # The "-" button is the title bar's first square, just above the text box.
    s.click(mx0 + 9, my0 - 10)

    def folded():
        box = s.shot("folded").box(WHITE, page)
        return box is None or (box[2] - box[0] <= 24 and box[3] - box[1] <= 24)

    wait("the note folded", folded)
    s.save(author, book)
    # Writing over a book of the older kind is asked first (answered by save),
    # and the save in the current format is reported after it.
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    for program in s.programs:
        program.stop()
    read = s.tool("lumora_pin_book", "read-note", book).strip()
    check(read == "folded abc日本語", f"the saved note reads: {read}")

    (page_x, page_y), _ = s.open_alone(book, "reopened")
    page = (page_x, page_y, page_x + 800, page_y + 600)

    def square():
        # Folded, the note is its 20 x 20 "-" square at its corner; its text
        # box and bar are gone.
        image = s.shot("reopened")

        def at(x, y):
            return image.pixel(page_x + note_x + x, page_y + note_y + y)

        return (image.box(WHITE, page) is None and at(10, 10) != GREEN
                and at(30, 10) == GREEN and at(10, 30) == GREEN)

    wait("the folded note shown as a 20 x 20 square", square)


@scenario("notes-font")
def notes_font(s: Session):
    """"abc def" is typed into a sticky note and "def" selected; the box's
    context menu's "フォント" opens the font dialog, where "Nimbus Roman" and
    the size 36 are chosen: "def" shows larger; saved, the book holds "def"
    in "Nimbus Roman" and "abc " in the box's own face."""
    book = s.out / "book.lmm"
    s.tool("lumora_pin_book", "empty", book)
    (page_x, page_y), author = s.open_alone(book, "lumora")
    author_x = s.geometry(author)[0]
    mx0, my0, mx1, my1 = place_note(s, author_x, page_x, page_y)

    lines = (mx0, my0, mx1 + 1, my0 + 80)
    text = Text(s, lines)
    s.click((mx0 + mx1) // 2, (my0 + my1) // 2)
    s.type("abc def")
    wait("abc def shown", text.changed("typed"))
    s.key("shift+Left", "shift+Left", "shift+Left")  # "def"
    wait("def selected", text.changed("selected"))

    windows = set(s.windows(classname="lumora"))
    s.click(mx0 + 60, my0 + 15, button=3)
    wait("the text box's menu shown", lambda: set(s.windows(classname="lumora")) - windows)
    s.shot("menu")
    s.key("Up", "Return")  # "フォント", the menu's last entry
    dialog = s.window("^フォント$", what="the font dialog")
    s.shot("dialog")
    # The face's field has the keyboard, its text selected; Alt+S the size.
    s.type("Nimbus Roman", window=dialog)
    s.key("alt+s", "ctrl+a")
    s.type("36")
    s.shot("chosen")
    s.key("Return")
    s.gone(dialog, "the font dialog closed")
    wait("def shown in the chosen font", text.changed("font"))

    s.save(author, book)
    # Writing over a book of the older kind is asked first (answered by save),
    # and the save in the current format is reported after it.
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    for program in s.programs:
        program.stop()
    runs = [line.split("\t") for line in
            s.tool("lumora_pin_book", "read-note-fonts", book).splitlines() if line]
    print(runs)
    faces = {text: face for text, face in runs}
    check(faces.get("def") == "Nimbus Roman",
          f"the saved note's \"def\" is not in Nimbus Roman: {runs}")
    check(all(face != "Nimbus Roman" for text, face in runs if text != "def"),
          f"more than \"def\" of the saved note is in Nimbus Roman: {runs}")
