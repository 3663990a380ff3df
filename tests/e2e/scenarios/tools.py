"""The teaching tools placed from the palette's lists and worked by hand: the
clock, the charts, the papers and blocks, the tape diagrams, the number line,
equal-division lines and set squares; each on a book a test tool writes
(an 800 x 600 page on a green common page), saved and read back."""

import dataclasses
import math
import re
import time
from pathlib import Path

from lumora_e2e import Failure, Image, PROGRAM_TITLE, Program, Rect, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
RED = (255, 0, 0)
GREY = (128, 128, 128)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (0, 0, 255)
# The program's notes and messages, and the presentation window, carry its

# The tool column: two columns of 30-pixel buttons at x = 3 and 37 of the
# author window, rows 32 pixels apart from the top of the page area.
ARROW, ADSORB, DROPPER, PAINT = (3, 74), (3, 106), (3, 170), (37, 170)
TOOLS, FIGURES = (3, 272), (3, 304)  # "定": 教具, "△": 図形


@dataclasses.dataclass
class Book:
    """A book open in the author window."""
    s: Session
    path: Path
    program: Program
    author: str
    x: int  # the page's corner on the screen
    y: int
    author_x: int

    def at(self, x: int, y: int) -> tuple[int, int]:
        return self.x + x, self.y + y

    def rect(self, x0: int, y0: int, x1: int, y1: int) -> Rect:
        return self.x + x0, self.y + y0, self.x + x1, self.y + y1

    @property
    def page(self) -> Rect:
        return self.rect(0, 0, 800, 600)

    def button(self, where: tuple[int, int]) -> None:
        """Clicks the tool column's button at WHERE."""
        self.s.click(self.author_x + where[0] + 15, self.y + where[1] + 15)

    def click(self, x: int, y: int, button: int = 1) -> None:
        self.s.click(*self.at(x, y), button=button)

    @property
    def sample(self) -> Rect:
        """The colour sample beside the tool column."""
        return self.author_x + 37, self.y + 42, self.author_x + 67, self.y + 72

    def save(self) -> None:
        """Ctrl+S: the question about replacing a book of the older kind and
        the note that it was saved in the current format answered OK."""
        self.s.save(self.author, self.path)
        self.s.answer(PROGRAM_TITLE, f"the note on saving {self.path.name}")
        check(self.program.running(), f"the program ended on saving {self.path.name}")


def open_book(s: Session, name: str, log: str) -> Book:
    program = s.launch(name, cwd=s.out, log=log)
    author = s.author_window(name)
    x, y, _, _ = s.await_box(f"the page of {name} shown", GREEN, name=f"{log}-open")
    return Book(s, s.out / name, program, author, x, y, s.geometry(author)[0])


def palette(s: Session, title: str) -> Rect:
    """The screen rectangle of the palette's list PROGRAM_TITLE, once shown."""
    return s.geometry(s.window(f"^{title}$", what=f"the palette's list {title} shown"))


def pick(book: Book, button, title: str, colour, what: str) -> None:
    """Opens the palette's list PROGRAM_TITLE with the tool column's BUTTON and clicks
    the middle of the picture of COLOUR there (or of the picture COLOUR, an
    icon)."""
    s = book.s
    book.button(button)
    box = s.await_box(f"{what} in the palette", colour, palette(s, title), name=f"list-{what}")
    s.click(*centre(box))


def picture_fill(s: Session, icon: str) -> tuple[int, ...]:
    """The fill of the figure in the palette's picture ICON (resources/icons):
    its first path's, drawn flat."""
    found = re.search(r'<path[^>]*fill="#([0-9a-fA-F]{6})"',
                      (s.root / "resources" / "icons" / icon).read_text())
    check(found, f"no filled figure in the picture {icon}")
    return tuple(int(found.group(1)[i:i + 2], 16) for i in (0, 2, 4))


def properties(s: Session, x: int, y: int, title: str, tab_x: int) -> str:
    """Opens the property box of the object at screen point X Y through its
    context menu's first entry "プロパティ", and its page whose tab lies at
    TAB_X (just above the box's inside, as xdotool gives it)."""
    shown = set(s.windows(classname="lumora"))
    s.click(x, y, button=3)
    wait("the context menu", lambda: set(s.windows(classname="lumora")) - shown)
    s.key("Down", "Return")
    box = s.window(f"^プロパティ : {title}", what=f"the property box of {title}")
    s.settled("the property box drawn", s.geometry(box), name="box")
    # The box may come back on the page it last showed.
    box_click(s, box, tab_x, -7)
    s.settled("the property page shown", s.geometry(box), name="box-page")
    return box


def box_click(s: Session, box: str, dx: int, dy: int) -> None:
    """Clicks a point of the property box from the top left corner of its
    inside, as xdotool gives it."""
    x, y, _, _ = s.geometry(box)
    s.click(x + dx, y + dy)


def box_type(s: Session, box: str, dx: int, dy: int, text: str) -> None:
    """Types TEXT over the field at DX DY of the property box."""
    box_click(s, box, dx, dy)
    s.key("ctrl+a", window=box)
    s.type(text)


def close_box(s: Session, box: str, dx: int, dy: int) -> None:
    box_click(s, box, dx, dy)  # "閉じる"
    s.gone(box, "the property box closed")


def present(s: Session, book: Book, what: str) -> tuple[str, Rect]:
    """Ctrl+Enter: the presentation window and the box of its green page."""
    s.key("ctrl+Return", window=book.author)
    window = s.window(PROGRAM_TITLE, what=f"the presentation of {what}")
    page = s.await_box(f"the presented page of {what}", GREEN, name=f"{what}-present")
    return window, page


def saved_pages(s: Session, stem: str) -> Path:
    """The book of saved page states that "F" writes beside the book STEM,
    once written whole."""
    def found():
        books = [p for p in s.out.iterdir()
                 if p.name.startswith(f"{stem}[保存") and p.name.endswith("].lmm")]
        if not books:
            return None
        size = books[0].stat().st_size
        time.sleep(0.2)
        return books[0] if size > 0 and books[0].stat().st_size == size else None

    return wait(f"the book of {stem}'s saved pages written", found)


def black_runs(image: Image, x0: int, x1: int, y: int) -> int:
    """How many runs of black the row Y shows from X0 to X1."""
    runs, inside = 0, False
    for x in range(x0, x1):
        black = image.pixel(x, y) == BLACK
        runs += black and not inside
        inside = black
    return runs


def corner(image: Image) -> tuple[int, int]:
    """Where the green page starts in IMAGE."""
    page = image.box(GREEN)
    if not page:
        raise Failure(f"no page in {image.path.name if image.path else 'the screenshot'}")
    return page[0], page[1]


def same_page(a: Image, a_corner, b: Image, b_corner, rect: Rect) -> int:
    """How many points of RECT (page coordinates) differ between the page of A
    and that of B, each from its own corner."""
    x0, y0, x1, y1 = rect
    one = a.crop((a_corner[0] + x0, a_corner[1] + y0, a_corner[0] + x1, a_corner[1] + y1))
    two = b.crop((b_corner[0] + x0, b_corner[1] + y0, b_corner[0] + x1, b_corner[1] + y1))
    check((one.width, one.height) == (two.width, two.height), "the pages lie partly off screen")
    return one.differing(two)


# ---------------------------------------------------------------------------
# The clock


def hand_at(image: Image, still: Image, centre_point, length: int, bearing: float) -> bool:
    """Whether the grey line of a dragged clock hand (mid grey, whatever it
    crosses; points that STILL, the clock before the drag, shows alike are
    not counted) shows within 10 degrees of BEARING (clockwise from twelve)
    between half and three quarters of the dial's radius LENGTH from its
    centre."""
    cx, cy = centre_point
    inner, outer = length * 0.5, length * 0.75
    hits = 0
    for y in range(round(cy - outer), round(cy + outer) + 1):
        for x in range(round(cx - outer), round(cx + outer) + 1):
            if not inner <= math.hypot(x - cx, y - cy) <= outer:
                continue
            p = image.pixel(x, y)
            if max(p) - min(p) > 2 or not 120 <= p[0] <= 136 or p == still.pixel(x, y):
                continue
            off = (math.degrees(math.atan2(x - cx, cy - y)) - bearing + 180) % 360 - 180
            hits += abs(off) <= 10
    return hits >= 5


@scenario(seconds=420)
def tools_clock(s: Session):
    """The clock "時計" from the palette's "教具" list is placed; its minute
    hand (red, straight up at 3:00) dragged clockwise once round makes it
    4:00; in its "プロパティ" page "針表示", "秒針を表示" and "有効" ticked and
    60 typed into "倍速(最大500)" show the grey second hand; saved, then
    presented, the clock moves; the saved book holds one clock at 4:00:00,
    speed 60, running, with all three hands."""
    s.tool("lumora_clock_book", "write", s.out / "book.lmm")
    book = open_book(s, "book.lmm", "clock")
    pick(book, TOOLS, "教具", (255, 217, 160), "clock")  # its face
    book.click(400, 300)
    mx0, my0, mx1, my1 = s.await_box("the clock's red minute hand on the page", RED, book.page,
                                     name="placed")
    # At 3:00 the minute hand points straight up from the centre; its grip,
    # red too, lies at the rim.
    cx, cy, length = (mx0 + mx1) // 2, my1, my1 - my0
    (s.out / "clock.txt").write_text(f"clock centre ({cx}, {cy}), minute hand {length} long\n")

    # A click on the face selects the clock; then the hand is pulled by its
    # middle once round the face in 5-degree steps. The minute hand follows
    # its grip moved as far as the pointer, and is drawn as a grey line while
    # dragged; at each quarter that line is awaited: moves that queue while a
    # loaded machine is busy reach the program as one, and a jump of half a
    # turn would turn the hand the other way.
    face = (cx - length // 2, cy + length // 2)
    s.click(*face)
    still = s.settled("the clock selected", book.page, name="selected")
    press = (cx, cy - length // 2)
    s.press(*press)
    radius = length * 0.7
    for k in range(1, 73):
        a = math.radians(5 * k)
        x, y = round(cx + radius * math.sin(a)), round(cy - radius * math.cos(a))
        s.move(x, y)
        if k % 18 == 0:
            grip = (cx + x - press[0], my0 + y - press[1])
            bearing = math.degrees(math.atan2(grip[0] - cx, cy - grip[1]))
            wait(f"the minute hand dragged to {bearing % 360:.0f} degrees",
                 lambda: hand_at(s.shot("turning"), still, (cx, cy), length, bearing))
    s.release(x, y)
    s.settled("the clock at 4:00", book.page, name="dragged")

    box = properties(s, *face, "時計", 125)  # the tab "針表示"
    box_click(s, box, 58, 56)  # "秒針を表示"
    box_click(s, box, 58, 100)  # "有効"
    box_type(s, box, 67, 117, "60")  # "倍速(最大500)"
    s.shot("filled")
    box_click(s, box, 146, 163)  # "適用"
    s.await_box("the second hand shown", GREY, book.page, name="applied")
    close_box(s, box, 27, 163)
    book.save()

    # Presented, the second hand runs: two screenshots differ on the clock.
    _, (qx, qy, _, _) = present(s, book, "clock")
    clock = (qx + 200, qy + 100, qx + 600, qy + 500)
    first = wait("the presented clock's second hand",
                 lambda: (lambda i: i if i.box(GREY, clock) else None)(s.shot("run1")))
    moved = wait("the presented clock moving",
                 lambda: (lambda i: i if i.differing(first, clock) else None)(s.shot("run2")))
    check(moved.box(GREY, clock), "no second hand on the presented clock")
    book.program.stop()

    clocks = s.tool("lumora_clock_book", "read", book.path).strip()
    (s.out / "clocks.txt").write_text(clocks + "\n")
    check(clocks == "14400 60 1 7", f"the saved book holds the clocks {clocks!r}, expected one "
                                    "at 4:00:00, speed 60, running, all hands (14400 60 1 7)")


# ---------------------------------------------------------------------------
# The charts


@scenario(seconds=360)
def tools_pie(s: Session):
    """The pie chart "円グラフ" from the "教具" list is placed; its spare grip
    dragged round to three o'clock divides it; the dropper "滴" takes red from
    a rectangle and the paint tool "塗" paints the quarter between twelve and
    three red; saved, the chart has 6 grabs, 2 sectors, the spare's sector red
    and "25:75", and the reopened book shows the red quarter."""
    s.tool("lumora_chart_book", "write", s.out / "pie.lmm")
    book = open_book(s, "pie.lmm", "pie")
    pick(book, TOOLS, "教具", (232, 96, 76), "pie")  # its picture's red sector
    # Right of the palette, which lies over the middle of the page.
    book.click(540, 220)
    rx0, ry0, rx1, ry1 = s.await_box("the pie chart's rim on the page", BLACK,
                                     book.rect(460, 140, 620, 300), name="pie-placed")
    cx, cy, r = (rx0 + rx1) // 2, (ry0 + ry1) // 2, (rx1 - rx0) // 2
    (s.out / "pie.txt").write_text(f"pie centre ({cx}, {cy}), radius {r}\n")
    check(40 <= r <= 56, f"the placed pie chart is {2 * r} wide, not about 96")

    # The chart selected, its spare grip (7/8 of the radius above the centre)
    # round to three o'clock.
    s.click(cx - r // 3, cy + r // 3)
    before = s.settled("the pie chart selected", book.page, name="pie-selected")
    s.drag([(cx, cy - r * 7 // 8), (cx + 2 * r, cy)], steps=10)
    s.changed(before, "the pie chart divided", book.page, name="pie-divided")

    # Red from the rectangle into the colour sample, painted into the quarter.
    book.button(DROPPER)
    book.click(700, 510)
    s.await_box("red in the colour sample", RED, book.sample, name="sample")
    book.button(PAINT)
    s.click(cx + r // 3, cy - r // 3)
    quarter = (cx, cy - r, cx + r, cy)
    s.await_box("the quarter painted red", RED, quarter, name="pie-painted")
    book.button(ARROW)  # the paint tool ends
    book.save()
    book.program.stop()

    read = s.tool("lumora_chart_book", "read", book.path).strip()
    (s.out / "pie-read.txt").write_text(read + "\n")
    check(read == "円グラフ 6 2 0000FF 25:75",
          f"the saved pie chart is {read!r}, not one of 6 grabs, 2 sectors, the spare's red, "
          "25:75")
    open_book(s, "pie.lmm", "pie-reopened")
    s.await_box("the reopened quarter red", RED, quarter, name="pie-reopened")


@scenario(seconds=300)
def tools_band(s: Session):
    """A band chart at "50:50" passing its value through a conductor to a
    text box is presented; a pupil selects the band, drags its boundary grip
    from the middle to a quarter and clicks the band; the page saved with "保"
    and written with "F" holds the band at "25:75" and the text box showing
    "25:75"."""
    s.tool("lumora_chart_book", "band", s.out / "band.lmm")
    book = open_book(s, "band.lmm", "band")
    _, (qx0, qy0, qx1, qy1) = present(s, book, "band")

    def at(x, y):  # the page is scaled to the presented width
        return qx0 + x * (qx1 - qx0 + 1) // 800, qy0 + y * (qy1 - qy0 + 1) // 600

    presented = (qx0, qy0, qx1 + 1, qy1 + 1)
    before = s.settled("the presented band page drawn", presented, name="band-presented")
    s.click(*at(420, 240))  # selects the band (and passes "50:50" on)
    before = s.settled("the band selected", presented, name="band-selected")
    grip, to = at(300, 280), at(200, 280)
    s.drag([grip, (to[0], grip[1])], steps=10)
    before = s.changed(before, "the band's boundary moved", presented, name="band-dragged")
    s.click(*at(420, 240))
    s.settled("25:75 passed to the text box", presented, name="band-clicked")
    # The buttons by the page, which fills the presentation window's page
    # panel: "保" (SavePageBtn) in the tool column's bottom group, 115 pixels
    # above the panel's bottom; then "F" (SvToFlBtn) at the right end of the
    # saved-page row above the page.
    before = s.shot("band-page-save")
    s.click(qx0 - 51, qy1 - 114)
    s.changed(before, "the page state saved", name="band-page-saved")
    s.click(qx1 - 16, qy0 - 16)
    states = saved_pages(s, "band")
    book.program.stop()

    read = s.tool("lumora_chart_book", "read", states).strip()
    (s.out / "band-read.txt").write_text(read + "\n")
    check(sorted(read.splitlines()) == ["帯グラフ 25:75", "文字 25:75"],
          f"the saved page state holds {read.splitlines()}, not a band at 25:75 passing 25:75 "
          "to its text box")


# ---------------------------------------------------------------------------
# The papers and the blocks


@scenario(seconds=480)
def tools_papers(s: Session):
    """A grid paper "方眼紙" is placed; with snapping "磁" on, a rectangle drawn
    beside it and dropped 3 right and 2 up of a grid point lands on the
    lattice; blocks "ブロック" are made 3 high on their property page, 11
    across is refused with "1～10 を入力して下さい。", and the dropper and the
    paint tool paint the front top cube red; saved, the book holds the
    rectangle on the lattice and the blocks 3 1 1 0 white, white, red, and
    reopened shows the same page pixels."""
    s.tool("lumora_paper_book", "write", s.out / "papers.lmm")
    book = open_book(s, "papers.lmm", "papers")

    def choose(button, title, caption):
        pick(book, button, title, s.icon(caption), caption)

    # "方眼紙" placed with its centre at (300, 250): its corner 0 at (206, 156).
    choose(TOOLS, "教具", "方眼紙")
    book.click(300, 250)
    s.await_box("the grid paper on the page", WHITE, book.rect(200, 150, 400, 350), name="p-grid")

    # Snapping on; a "長方形" drawn beside the paper, then dropped with its
    # top-left corner (500, 60) 3 right and 2 up of the grid point two cells
    # right and one down of the paper's corner 0, (281.6, 193.8).
    book.button(ADSORB)
    choose(FIGURES, "図形", "長方形")
    before = s.shot("p-rect")
    s.drag([book.at(500, 60), book.at(600, 120)], steps=10)
    before = s.changed(before, "the rectangle drawn", book.page, name="p-rect-drawn")
    s.drag([book.at(550, 90), book.at(335, 222)], steps=10)
    s.changed(before, "the rectangle dropped on the paper", book.page, name="p-rect-dropped")

    # "ブロック" placed, three high through its property page "個 数".
    choose(TOOLS, "教具", "ブロック")
    book.click(600, 400)
    s.await_box("the blocks on the page", WHITE, book.rect(590, 390, 690, 480), name="p-blocks")
    box = properties(s, *book.at(625, 445), "ブロック", 125)
    box_type(s, box, 119, 27, "3")  # "高さ数"
    box_click(s, box, 149, 172)  # "適用"
    s.await_box("the blocks three high", WHITE, book.rect(600, 300, 650, 330), name="p-tall")
    box_type(s, box, 119, 78, "11")  # "よこ数"
    box_click(s, box, 149, 172)
    s.window(PROGRAM_TITLE, what="the message on 11 across")
    s.shot("p-eleven")
    s.answer(PROGRAM_TITLE, "the message on 11 across")
    # Nothing changed: the blocks are one cube wide (80 pixels) still.
    wide = s.settled("the blocks after 11 across", name="p-refused").box(
        WHITE, book.rect(560, 280, 760, 480))
    check(wide and wide[2] - wide[0] <= 82,
          f"11 across changed the blocks: they span {wide} (at most 82 wide expected)")
    # The field back to the count kept, so that closing applies nothing.
    box_type(s, box, 119, 78, "1")
    close_box(s, box, 32, 172)

    # Red taken into the colour sample from the circle, the front top cube
    # painted.
    book.button(DROPPER)
    book.click(730, 50)
    s.await_box("red in the colour sample", RED, book.sample, name="p-sample")
    book.button(PAINT)
    book.click(625, 335)
    s.await_box("the front top cube red", RED, book.rect(600, 300, 655, 365), name="p-painted")
    book.button(ARROW)
    book.click(100, 550)  # nothing selected
    s.settled("nothing selected", book.page, name="p-before-save")
    book.save()
    saved = s.settled("the saved page drawn", name="p-saved")
    at_save = corner(saved)
    book.program.stop()

    papers = s.tool("lumora_paper_book", "read", book.path)
    (s.out / "papers.txt").write_text(papers)
    lines = papers.splitlines()
    check(any(line.startswith("lattice 1 ") for line in lines),
          f"the saved rectangle's corner 0 is not on the grid paper's lattice: {lines}")
    check("blocks 3 1 1 0 FFFFFF FFFFFF 0000FF" in lines,
          f"the saved blocks are not 3 high with their top cube red: {lines}")

    # Reopened, the page's pixels where the objects lie are the same, each
    # screenshot from its own page corner.
    open_book(s, "papers.lmm", "papers-reopened")

    def alike():
        again = s.shot("p-reopened")
        differ = same_page(saved, at_save, again, corner(again), (150, 20, 780, 580))
        (s.out / "p-compare.txt").write_text(f"{differ} pixels differ\n")
        return differ == 0

    wait("the reopened page showing the saved page's pixels (p-compare.txt)", alike)


# ---------------------------------------------------------------------------
# The tape diagrams


NAVY, TEAL = (0, 0, 128), (0, 128, 128)


@scenario(seconds=360)
def tools_tape(s: Session):
    """A tape diagram "テープ図" from the "教具" list placed by a click is 250
    long with its unit handle at 50; the handle dragged to 25 and the dropper
    and paint tool paint its third cell red; saved, the book holds one tape of
    ten cells whose third is red, and reopened it shows the eleven lines of
    ten cells and the red third cell."""
    s.tool("lumora_tape_book", "write", s.out / "tape.lmm")
    book = open_book(s, "tape.lmm", "tape")
    pick(book, TOOLS, "教具", (127, 208, 255), "tape")  # its picture's strip
    book.click(400, 300)
    # Its own grips, drawn while it is chosen: the right end in navy, the unit
    # handle in teal, 3 pixels wide across the strip.
    ex0, ey0, ex1, ey1 = s.await_box("the tape's right-end grip", NAVY, book.page,
                                     name="tape-placed")
    unit = Image.load(s.out / "tape-placed.ppm").box(TEAL, book.page)
    check(unit, "no unit handle on the placed tape")
    unit_x, end_x, mid_y = (unit[0] + unit[2]) // 2, (ex0 + ex1) // 2, (ey0 + ey1) // 2
    left_x = unit_x - 50
    (s.out / "tape.txt").write_text(
        f"tape from {left_x} to {end_x}, unit handle at {unit_x}, middle {mid_y}\n")
    check(248 <= end_x - left_x <= 252,
          f"the placed tape is {end_x - left_x} long, not 250 with the unit 50")

    # The unit handle to 25 pixels from the left edge.
    s.drag([(unit_x, mid_y), (unit_x - 8, mid_y), (unit_x - 16, mid_y), (left_x + 25, mid_y)],
           steps=1)

    def unit_at_25():
        handle = s.shot("tape-unit").box(TEAL, book.page)
        return handle and 24 <= (handle[0] + handle[2]) // 2 - left_x <= 26

    wait("the unit handle at 25", unit_at_25)

    # Red taken into the colour sample from the rectangle, the third cell
    # painted.
    book.button(DROPPER)
    s.move(*book.at(650, 460))
    book.click(660, 462)
    book.button(PAINT)
    s.click(left_x + 62, mid_y)

    def third_red():
        red = s.shot("tape-painted").box(RED, (left_x - 5, mid_y - 30, left_x + 260, mid_y + 30))
        return red and 49 <= red[0] - left_x <= 52 and 73 <= red[2] - left_x <= 76

    wait("the third cell painted red", third_red)
    s.key("Escape", window=book.author)
    book.save()
    book.program.stop()

    tapes = s.tool("lumora_tape_book", "read", book.path).strip()
    (s.out / "tapes.txt").write_text(tapes + "\n")
    check(tapes == "9 0000ff", f"the saved book holds the tapes {tapes!r}, not one of ten cells "
                               "with a red third cell (9 0000ff)")

    # Reopened: eleven black lines across the strip's middle row, the ten
    # cells' borders, and the red third cell; awaited, as the reopened page
    # may not be drawn whole yet.
    open_book(s, "tape.lmm", "tape-reopened")
    seen = {}

    def shown():
        image = s.shot("tape-reopened")
        seen["cells"] = black_runs(image, left_x - 4, end_x + 5, mid_y + 5)
        seen["red"] = image.box(RED, (left_x + 45, mid_y - 20, left_x + 80, mid_y + 20))
        return seen["cells"] == 11 and seen["red"]

    try:
        wait("the reopened tape", shown)
    except Failure:
        check(seen.get("cells") == 11,
              f"the reopened tape shows {seen.get('cells')} lines, not the eleven of ten cells")
        raise Failure("the reopened tape has no red third cell")


@scenario(seconds=360)
def tools_tape_linked(s: Session):
    """A litre box linked by a value-passing "伝送路" to a tape of unit 10 is
    presented; its water surface dragged to about a third and the box clicked
    grow the tape to about 330 pixels; the presentation's paint tool "塗"
    paints the tape's fifth cell red; "保" then "F" write a book whose tape is
    as long as the box's level in per cent x 10 (within 1) with that one red
    cell."""
    s.tool("lumora_tape_book", "linked", s.out / "linked.lmm")
    book = open_book(s, "linked.lmm", "linked")
    window, (qx, qy, _, _) = present(s, book, "linked")
    # The box's water $F5F581, 10 % see-through over the green page.
    water = (116, 239, 221)

    def level(name):
        top = s.shot(name).box(water, (qx + 100, qy + 100, qx + 200, qy + 300))
        return top and top[1] - qy

    start = wait("the litre box's water", lambda: level("linked-water"))
    s.splash_gone()
    (s.out / "linked.txt").write_text(f"the water starts at {start}\n")

    # The box chosen by a click (its grips shown), then its surface (page row
    # 279) dragged up to about a third of the 199 high box.
    s.click(qx + 150, qy + 150)
    s.settled("the litre box chosen", (qx, qy, qx + 800, qy + 600), name="linked-chosen")
    s.drag([(qx + 150, qy + y) for y in (279, 270, 260, 250, 240, 233)], steps=1)
    wait("the water raised to about a third",
         lambda: (lambda top: top and 226 <= top <= 240)(level("linked-raised")))

    # A click on the box passes its level through the conductor to the tape.
    s.click(qx + 150, qy + 150)

    def tape_long():
        tape = s.shot("linked-passed").box(BLACK, (qx + 290, qy + 395, qx + 800, qy + 440))
        return tape and 600 <= tape[2] - qx <= 700

    wait("the tape redrawn a third of 100 units long", tape_long)

    # The presentation's tool column: its buttons, 32 apart, lie by their
    # place in the window's own area.
    wx, wy, wx1, wy1 = s.client(window)
    s.click(wx + 18, wy + 31 + 4 + 32 * 4 + 15)  # "塗"
    s.click(qx + 345, qy + 415)  # the fifth cell
    s.await_box("the fifth tape cell painted", RED, (qx + 335, qy + 400, qx + 355, qy + 430),
                name="linked-painted")
    before = s.shot("linked-page-save")
    s.click(wx + 18, wy1 - 134)  # "保"
    s.changed(before, "the page saved", name="linked-page-saved")
    s.click(wx1 - 17, wy + 15)  # "F"
    states = saved_pages(s, "linked")
    book.program.stop()

    read = s.tool("lumora_tape_book", "read-linked", states).strip()
    (s.out / "linked-saved.txt").write_text(read + "\n")
    fields = read.split()
    check(len(fields) == 3, f"the saved book of pages reads {read!r}")
    percent, length, cell = int(fields[0]), int(fields[1]), fields[2]
    check(abs(length - percent * 10) <= 1,
          f"the saved tape is {length} long for a level of {percent} per cent")
    check(cell == "4:0000ff", f"the saved tape's painted cells: {cell}")


# ---------------------------------------------------------------------------
# Number lines, equal-division lines and set squares


@scenario(seconds=480)
def tools_squares(s: Session):
    """The "教具" list shows a number line and equal-division lines as they are
    drawn, the set squares as pictures of their own; a number
    line "数直線" gets "細" on its page "目盛"; equal-division lines "等分線"
    refuse 80 parts with "1～50 を入力して下さい。"
    and take 3; a set square "三角定規60" has its vertex 0 dragged toward its
    right angle; saved, the book holds the fine number line, 3 parts and a
    30/60/90 set square, and reopened draws the same page."""
    s.tool("lumora_squares_book", "write", s.out / "squares.lmm")
    book = open_book(s, "squares.lmm", "squares")
    # The "定" button shows the list (unless the program came back with it).
    if not s.windows("^教具$"):
        book.button(TOOLS)
    listed = palette(s, "教具")
    s.settled("the palette's list 教具 drawn", listed, name="sq-list")

    def place(kind, x, y, colour=None):
        """Places KIND, its entry in the palette found by COLOUR or else by its
        icon, by a click on the page at X Y."""
        colour = colour or s.icon(kind)
        x0, y0, _, y1 = s.await_box(f"the entry of {kind} in the palette", colour,
                                    palette(s, "教具"), name=f"pal-{kind}")
        s.click(x0 + 17, (y0 + y1) // 2)
        book.click(x, y)

    # A number line: "細" on its page "目盛".
    place("数直線", 300, 100)
    lx0, ly0, lx1, ly1 = s.await_box("the number line placed", BLACK, book.page, name="sq-line")
    box = properties(s, (lx0 + lx1) // 2 + 5, (ly0 + ly1) // 2, "", 115)
    box_click(s, box, 92, 54)  # "細"
    s.shot("sq-line-fine")
    box_click(s, box, 142, 81)  # "適用"
    close_box(s, box, 24, 81)

    # Equal-division lines: 80 refused with the message, then 3.
    place("等分線", 300, 300)
    dx0, dy0, dx1, dy1 = s.await_box("the equal-division lines placed", BLACK,
                                     book.rect(0, 200, 800, 600), name="sq-parts")
    box = properties(s, (dx0 + dx1) // 2 + 3, (dy0 + dy1) // 2, "", 115)
    box_type(s, box, 103, 37, "80")  # "1～50 等分"
    box_click(s, box, 142, 70)  # "適用"
    s.window(PROGRAM_TITLE, what="the message for 80")
    s.shot("sq-parts-80")
    s.answer(PROGRAM_TITLE, "the message for 80")
    box_type(s, box, 103, 37, "3")
    box_click(s, box, 142, 70)
    close_box(s, box, 24, 70)

    # A set square: vertex 0 (its red grip) dragged toward the right angle
    # (its blue grip).
    # The two set squares share their caption: the 30/60/90 one is told by
    # its picture.
    place("三角定規60", 600, 330, picture_fill(s, "setsquare60.svg"))
    right = book.rect(450, 0, 800, 600)
    rx0, ry0, rx1, ry1 = s.await_box("the set square's grip of vertex 0", RED, right,
                                     name="sq-square")
    bx0, by0, bx1, by1 = s.await_box("the set square's right-angle grip", BLUE, right,
                                     name="sq-square")
    vx, vy = (rx0 + rx1) // 2, (ry0 + ry1) // 2
    drop = int(((by0 + by1) // 2 - vy) * 2 / 5)
    before = s.shot("sq-square-drag")
    s.drag([(vx, vy), (vx, vy + drop)], steps=10)
    before = s.changed(before, "the set square's vertex dragged", book.page,
                       name="sq-square-dragged")
    book.click(780, 580)  # nothing selected: the page as the book draws it
    saved = s.changed(before, "nothing selected", book.page, name="sq-before-save")
    at_save = (book.x, book.y)
    book.save()
    book.program.stop()

    read = s.tool("lumora_squares_book", "read", book.path)
    (s.out / "squares.txt").write_text(read)
    check(read == "三角定規60 30/60/90\n数直線 3\n等分線 3\n",
          f"the saved book holds {read.splitlines()}, not a fine number line, 3 parts and a "
          "30-60-90 set square")

    # Reopened, the page (without its right and bottom edges, where the
    # window may differ) draws the same pixels; awaited, as the reopened page
    # may not be drawn whole yet.
    open_book(s, "squares.lmm", "squares-reopened")

    def alike():
        again = s.shot("sq-reopened")
        differ = same_page(saved, at_save, again, corner(again), (0, 0, 790, 590))
        (s.out / "sq-compare.txt").write_text(f"{differ} pixels differ\n")
        return differ == 0

    wait("the reopened book drawing its page alike (sq-compare.txt)", alike)


@scenario(seconds=300)
def tools_number_line(s: Session):
    """A number line running a value-passing conductor "伝送路" to
    equal-division lines of 10 parts is presented; a click on the number line
    redraws them with 50 parts, and the page saved with "保" and written with
    "F" holds the equal-division lines with 50 parts."""
    s.tool("lumora_squares_book", "present", s.out / "present.lmm")
    book = open_book(s, "present.lmm", "present")
    window, (qx, qy, _, _) = present(s, book, "present")

    # Ink runs across the equal-division lines' middle row (page y 333).
    def parts(name):
        return black_runs(s.shot(name), qx + 140, qx + 300, qy + 333)

    wait("the presented equal-division lines showing 10 parts", lambda: parts("pr-before") == 11)
    s.click(qx + 160, qy + 105)
    wait("the equal-division lines redrawn with 50 parts", lambda: parts("pr-clicked") >= 40)

    # The buttons from the window's own area: "保" the first of the tool
    # column's last rows, "F" at the top right.
    wx, wy, wx1, wy1 = s.client(window)
    before = s.shot("pr-page-save")
    s.click(wx + 18, wy1 - 134)
    s.changed(before, "the page saved", name="pr-page-saved")
    s.click(wx1 - 17, wy + 15)
    states = saved_pages(s, "present")
    book.program.stop()

    read = s.tool("lumora_squares_book", "saved", states)
    (s.out / "pages.txt").write_text(read)
    check("等分線 50" in read.splitlines(),
          f"the saved pages hold {read.splitlines()}, not the equal-division lines with 50 parts")
