"""A user part exported from its board as a metafile, brought back onto the
board as a picture and looked at on the page enlarged."""

import struct
from pathlib import Path

from lumora_e2e import (PROGRAM_TITLE, Image, Rect, Session, centre, check, scenario,
                        wait)

GREEN = (0, 192, 0)
RED = (255, 0, 0)  # the first grip of a chosen figure
WHITE = (255, 255, 255)  # a new figure's face
ENTRY = (192, 192, 192)  # a part's entry in the palette's user-part list
BLACK = (0, 0, 0)  # a new figure's line
# What the save panel is given for the metafile.
NAME, PRODUCER, PASSWORD, DATE = "まる", "sato", "pw7", "2021/03/04"
# EMF records that carry a bitmap: BITBLT, STRETCHBLT, MASKBLT, PLGBLT,
# SETDIBITSTODEVICE, STRETCHDIBITS, ALPHABLEND, TRANSPARENTBLT.
BITMAP_RECORDS = {76, 77, 78, 79, 80, 81, 114, 116}
EMR_HEADER, EMR_EOF = 1, 14


def emf_header(path: Path) -> tuple[str, str, Rect, list[int]]:
    """The creator and description texts of a metafile's header, its bounds
    in pixels (both ends included) and the types of its records in order.
    The header (EMR_HEADER) holds the bounds at 8, " EMF" at 40, and the
    description's length in UTF-16 units at 60 and its offset at 64; the
    description is the creator and the description proper, each ended by a
    NUL."""
    data = path.read_bytes()
    kind, _ = struct.unpack_from("<II", data, 0)
    check(kind == EMR_HEADER and data[40:44] == b" EMF", f"{path.name} is no metafile")
    bounds = struct.unpack_from("<4i", data, 8)
    count, offset = struct.unpack_from("<II", data, 60)
    texts = data[offset:offset + 2 * count].decode("utf-16-le").split("\0") + ["", ""]
    kinds, at = [], 0
    while at + 8 <= len(data):
        kind, size = struct.unpack_from("<II", data, at)
        kinds.append(kind)
        if size < 8:
            break
        at += size
    return texts[0], texts[1], bounds, kinds


def blurred_runs(image: Image, points, sharp) -> list[int]:
    """Along POINTS, the lengths of the runs of points of none of the colours
    SHARP: what lies between the colours on either side of an edge."""
    runs, run = [], 0
    for point in points:
        if image.pixel(*point) in sharp:
            if run:
                runs.append(run)
            run = 0
        else:
            run += 1
    return runs + ([run] if run else [])


def corners(box: Rect) -> list[tuple[int, int]]:
    """Four points inside BOX (both ends included), 6 % in from its sides at
    each corner: outside an ellipse that fills the box."""
    x0, y0, x1, y1 = box
    dx, dy = max(1, (x1 - x0) * 6 // 100), max(1, (y1 - y0) * 6 // 100)
    return [(x0 + dx, y0 + dy), (x1 - dx, y0 + dy), (x0 + dx, y1 - dy), (x1 - dx, y1 - dy)]


@scenario("part-emf", seconds=400)
def part_emf(s: Session):
    """An ellipse drawn on a new part's board is saved through the board's
    save panel as "maru.emf" with a name, producer, password and date: the
    file's header carries them as creator and description, and it holds
    vector records, no bitmap. Opened through the board's "開く..." it
    comes back as a picture with the board clear around the ellipse; its
    panel stays locked until the password is typed; saved as a part and
    placed on the page, at 400 % its line is sharp (no colour between the
    page, the line and the face) and the page shows inside its corners."""
    parts = s.data / "Lumora算数" / "ユーザーオリジナル"
    parts.mkdir(parents=True)
    book = s.out / "book.lmm"
    # The empty book (and a part beside it that is not used).
    s.tool("lumora_userpart_book", "write-part", s.out / "unused.lmo", book)
    s.launch(book.name, cwd=s.out)
    author = s.author_window("book.lmm")
    page_x, page_y, _, _ = s.await_box("the page shown", GREEN, name="open")

    # ---- An ellipse drawn on a new part's board ----
    s.menu(author, 6, "x")  # ウィンドウ > ユーザーオリジナル
    # The board bears the program's title alone.
    board = s.window(PROGRAM_TITLE, what="the board open")
    s.menu(board, 3, "v", first="alt+f")  # オブジェクト > 図形
    figures = s.window("^図形$", what="the palette's list 図形")
    # The list stands over the board's left part, where the picture comes
    # back: moved aside, as a teacher may.
    s.xdotool("windowmove", figures, 1300, 200)
    wait("the palette's list moved aside", lambda: s.geometry(figures)[0] >= 1250)
    icon = s.icon("楕円")
    s.click(*centre(s.find_listed("楕円 in the palette", icon, s.geometry(figures),
                                  name="list")))
    bx0, by0, bx1, by1 = s.geometry(board)
    at_x, at_y = bx0 + 200, by0 + 150
    s.drag([(at_x, at_y), (at_x + 100, at_y + 70)], steps=5)
    drawn = s.await_box("the ellipse drawn", RED, (bx0, by0, bx1, by1), name="drawn")

    def board_height() -> int:
        x0, y0, x1, y1 = s.geometry(board)
        return y1 - y0

    def panel_shown() -> int:
        """Ctrl+S shows the save panel below the board, the board growing by
        it; the height before."""
        height = board_height()
        s.key("ctrl+s", window=board)
        wait("the save panel shown", lambda: board_height() > height)
        return height

    def saved(file: Path, height: int) -> None:
        wait(f"{file.name} written", lambda: file.is_file() and file.stat().st_size > 0)
        wait(f"the save panel closed after {file.name}", lambda: board_height() == height)

    # ---- Saved as a metafile ----
    # The name field has the keyboard; Tab goes on to the producer, the
    # date (its text chosen whole), the password and the file name, given
    # without an extension.
    height = panel_shown()
    s.type(NAME)
    for text in (PRODUCER, DATE, PASSWORD, "maru"):
        s.key("Tab")
        s.type(text)
    s.settled("the save panel filled", name="panel-filled")
    # The folder button, then the file type, where Down chooses the
    # metafile (the arrow stays with the box: the chosen ellipse does not
    # move), then the save button.
    s.key("Tab", "Tab", "Down")
    kept = s.settled("the file type chosen", name="type-chosen").box(RED, s.geometry(board))
    check(kept == drawn, f"the arrow key in the save panel moved the ellipse: {drawn} -> {kept}")
    s.key("Tab", "space")
    emf = parts / "maru.emf"
    saved(emf, height)
    check(not (parts / "maru.lmo").exists(), "Down in the file type box did not choose the metafile")

    creator, description, bounds, kinds = emf_header(emf)
    (s.out / "emf.txt").write_text(f"creator {creator!r}\ndescription {description!r}\n"
                                   f"bounds {bounds}\nrecords {kinds}\n")
    check(creator == PRODUCER, f"the metafile's creator is {creator!r}, not the producer")
    check(description == f"{NAME};{PASSWORD};{DATE}",
          f"the metafile's description is {description!r}, not name;password;date")
    check(kinds[0] == EMR_HEADER and kinds[-1] == EMR_EOF and kinds.count(EMR_EOF) == 1,
          f"the metafile's records do not run from its header to its end: {kinds}")
    check(not BITMAP_RECORDS & set(kinds), f"the metafile holds a bitmap: {kinds}")
    emf_width, emf_height = bounds[2] - bounds[0] + 1, bounds[3] - bounds[1] + 1
    check(90 <= emf_width <= 140 and 60 <= emf_height <= 90,
          f"the metafile's bounds {bounds} are not the ellipse's")

    # ---- Opened on the board as a picture ----
    before = s.shot("before-open")
    s.menu(board, 0, "z", first="alt+f")  # ファイル > 開く...
    dialog = s.window("^ファイルを開く$", what="the open dialog")
    s.settled("the open dialog drawn", s.geometry(dialog), name="dialog")
    # It opens in the part folder.
    s.type(emf.name)
    s.key("Return")
    s.gone(dialog, "the open dialog closed")
    bx0, by0, bx1, by1 = s.geometry(board)
    opened = s.changed(before, "the picture shown on the board", (bx0, by0, bx1, by1),
                       name="opened")
    # The ellipse's face: the largest white piece on the board (the tool
    # column's colour sample is smaller).
    face = opened.pieces(WHITE, (bx0, by0, bx1, by1))[0][1]
    board_colour = opened.pixel(face[2] + 20, (face[1] + face[3]) // 2)
    seen = [opened.pixel(*p) for p in corners(face)]
    print(f"on the board: the picture's face {face}, the board {board_colour}, "
          f"its corners {seen}")
    check(board_colour != WHITE, "the board beside the picture is white")
    check(all(c == board_colour for c in seen),
          f"inside the picture's corners the board ({board_colour}) does not show: {seen}")

    # ---- Its panel locked until the password, then saved as a part ----
    height = panel_shown()
    x0, y0, x1, y1 = s.geometry(board)
    panel = (x0, y1 - 170, x1, y1)

    def fields(image: Image) -> list[Rect]:
        """The white fields of the panel: those that take input."""
        return [box for _, box in image.pieces(WHITE, panel, minimum=2000)]

    locked = fields(s.settled("the locked panel drawn", panel, name="locked"))
    check(len(locked) == 1,
          f"the panel of a metafile with a password shows {len(locked)} fields for input, "
          "not the password's alone")
    s.click(*centre(locked[0]))
    s.type(PASSWORD)
    s.key("Return")
    s.key("Tab")  # to the file name
    s.type("picture.lmo")
    unlocked = fields(s.settled("the unlocked panel filled", panel, name="unlocked"))
    check(len(unlocked) == 5, f"the password typed, the panel shows {len(unlocked)} fields "
          "for input, not its five")
    s.key("Tab", "Tab", "Tab", "space")
    part = parts / "picture.lmo"
    saved(part, height)
    listing = s.tool("lumora_userpart_book", "read-part", part)
    (s.out / "part.txt").write_text(listing)
    lines = [line.split() for line in listing.splitlines() if line.strip()]
    check([line[0] for line in lines if line[0].startswith(">")] == [">静止画"],
          f"the part saved after the import does not hold the picture alone: {listing}")
    check(["name:", NAME] in lines, f"the part saved after the import lost its name: {listing}")

    # ---- Placed on the page and seen at 400 % ----
    # The palette's user-part list shows metafiles too: the exported one
    # goes aside, leaving the part the list's one entry.
    emf.rename(s.out / emf.name)
    s.key("ctrl+q", window=board)
    s.gone(board, "the board closed")
    s.activate(author)
    author_x = s.geometry(author)[0]
    s.click(author_x + 3 + 15, page_y + 368 + 15)  # the tool column's "ユ"
    palette = s.geometry(s.window("^ユーザーオリジナル$",
                                  what="the palette's list ユーザーオリジナル"))
    s.click(*centre(s.await_box("the part's entry in the palette", ENTRY, palette,
                                name="entry")))
    s.click(page_x + 60, page_y + 60)
    page = (palette[2], page_y, page_x + 800, page_y + 600)
    # Its face (the line is smoothed into greys at this size).
    s.await_box("the part placed on the page", WHITE, page, minimum=1000)
    # Once drawn through, the page shows the part at the click alone: a busy
    # program may paint it once where the part file made it, and that place
    # is repaired.
    placed = s.settled("the placed part drawn", page, name="placed").box(WHITE, page,
                                                                        minimum=1000)

    def zoom(steps: str) -> None:
        """The zoom box's list opened, moved STEPS ("Down" or "Up") five
        times (100 % to 400 % and back) and chosen."""
        shown = set(s.windows(classname="lumora"))
        s.click(author_x + 35, page_y + 413)
        wait("the zoom box's list shown", lambda: set(s.windows(classname="lumora")) - shown)
        s.key(*[steps] * 5, "Return")

    zoom("Down")

    def enlarged():
        image = s.shot("zoomed")
        # The page's part right of the palette's list.
        shown = image.box(GREEN, (palette[2], page_y, image.width, image.height), minimum=1000)
        face = shown and image.box(WHITE, shown, minimum=1000)
        return face and face[2] - face[0] > 3.5 * emf_width and face

    face = wait("the page at 400 %", enlarged)
    image = s.settled("the page at 400 % drawn", face, name="zoomed")
    x0, y0, x1, y1 = face
    # Back at 100 %, the page drawn anew: the part's own size.
    zoom("Up")

    def unzoomed():
        shot = s.shot("unzoomed")
        face = shot.box(WHITE, page, minimum=1000)
        return face and face[2] - face[0] < 1.5 * emf_width and face

    small = wait("the page at 100 % again", unzoomed)
    small = s.settled("the page at 100 % drawn", page, name="unzoomed").box(WHITE, page,
                                                                          minimum=1000)
    print(f"at 400 %: the ellipse's face {face}, at 100 % {small}; "
          f"the metafile {emf_width} x {emf_height}")
    check(placed == small, f"the page showed the part's face over {placed} once placed, "
          f"not at its place {small}: a picture of it left where it was made")
    check(abs((x1 - x0) / (small[2] - small[0]) - 4) < 0.2
          and abs((y1 - y0) / (small[3] - small[1]) - 4) < 0.2,
          f"the ellipse's face at 400 % is {x1 - x0} x {y1 - y0}, "
          f"not four times its {small[2] - small[0]} x {small[3] - small[1]} at 100 %")
    seen = [image.pixel(*p) for p in corners(face)]
    check(all(c == GREEN for c in seen),
          f"inside the picture's corners at 400 % the page does not show: {seen}")
    # Across the left edge (the middle row) and the top edge (the middle
    # column), from the page to the face: the line, with at most two points
    # of smoothing on either side of it.
    middle_x, middle_y = centre(face)
    for what, points in (("left", [(x, middle_y) for x in range(x0 - 30, middle_x)]),
                         ("top", [(middle_x, y) for y in range(y0 - 30, middle_y)])):
        colours = [image.pixel(*p) for p in points]
        check(colours[0] == GREEN and colours[-1] == WHITE,
              f"across the {what} edge at 400 % the page and the face do not show")
        runs = blurred_runs(image, points, (GREEN, BLACK, WHITE))
        line = colours.count(BLACK)
        print(f"across the {what} edge: {line} points of line, runs of {runs} between")
        check(all(run <= 2 for run in runs) and len(runs) <= 2,
              f"across the {what} edge at 400 % the line is blurred: runs of {runs} points "
              f"between the page, the line and the face")
        check(2 <= line <= 12, f"the line across the {what} edge at 400 % is {line} points wide")
