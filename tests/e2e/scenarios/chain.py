"""A block program built by the teacher: blocks from the palette snapped into
a chain, one set on its property box, linked to a sprite and run."""

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
ORANGE = (255, 140, 0)  # the stamp
WHITE = (255, 255, 255)  # a block's body


def corner(image: Image):
    """The top left corner of the green page: the first green point of the
    first row that has one."""
    return next(iter(image.points(GREEN)), None)


@scenario(seconds=360)
def chain(s: Session):
    """With snapping on, the blocks "起動", "開始", "移動" and "おわり" from the
    palette's program list are dragged into a chain; the move block is set to 100 px
    right at 100 px/s on its property box and the start block linked to the
    sprite. Saved, the book holds that program; presented, a click on the
    start block moves the stamp 100 px right, and Ctrl+Z puts it back; then a
    pupil drags the move block out of the chain, which does not run it, and
    the chain clicked again runs without it: the stamp stays."""
    book = s.out / "book.lmm"
    s.tool("lumora_stamp_set", s.data / "Lumora算数" / "Stamp")
    # Page 1: one orange stamp 80 x 60 at (300, 400) and a sprite aimed at it.
    s.tool("lumora_chain_book", "write", book)
    s.launch(book.name, cwd=s.out)
    author = s.author_window("book.lmm")
    page_x, page_y = wait("the page shown", lambda: corner(s.shot("page")))
    author_x = s.geometry(author)[0]

    def stamp(name):
        return s.shot(name).box(ORANGE, (page_x + 250, page_y + 350, page_x + 560,
                                         page_y + 520))

    wait("the stamp shown", lambda: stamp("author"))

    def tool_button(column, row):
        """The tool column's button in COLUMN (3 or 37 of the window) and ROW
        (below the top of the page area), 30 pixels square: its rectangle."""
        return (author_x + column, page_y + row, author_x + column + 30, page_y + row + 30)

    def press_button(name, column, row):
        """Clicks a tool column's button and waits until it shows pressed. It
        is looked at with the pointer resting on it, so that only the press
        changes it."""
        button = tool_button(column, row)
        s.rest(*centre(button))
        up = s.settled(f"the {name} button under the pointer", button, name=f"{name}-up")
        s.click(*centre(button))
        s.changed(up, f"the {name} button shown down", button, name=f"{name}-down")

    def deselect():
        """A click on the empty page takes the selection off."""
        s.click(page_x + 760, page_y + 40)

    # ---- four blocks from the palette, snapped into a chain ----
    press_button("磁", 3, 106)
    s.click(*centre(tool_button(37, 368)))  # "プ": the palette's program list
    palette = s.geometry(s.window("^プログラム$", what="the palette's program list"))

    def drop(caption, n, x, y):
        """The block of palette tile CAPTION (the N-th of its colour there, in
        reading order) dropped at page point X Y: its white body's screen
        box."""
        colour = tuple(int(c) for c in s.tool("lumora_chain_book", "tile", caption).split(","))

        def tile():
            pieces = sorted((box[1] // 8, box[0], box) for _, box in
                            s.shot("palette").pieces(colour, palette))
            return pieces[n][2] if n < len(pieces) else None

        s.click(*centre(wait(f"the tile {caption} in the palette", tile)))
        x, y = page_x + x, page_y + y
        around = (x - 100, y - 60, x + 100, y + 60)
        s.click(x, y)

        def placed():
            image = s.shot(f"drop-{caption}")
            return image.box(WHITE, around) and image

        chosen = wait(f"the block {caption} on the page", placed)
        deselect()
        image = s.changed(chosen, f"the block {caption} let go of", around, name=f"drop-{caption}")
        body = image.box(WHITE, around)
        check(body, f"the block {caption}'s body gone when let go of")
        return body

    blocks = [drop("起　動", 0, 150, 100), drop("開　始", 0, 450, 100),
              drop("移動", 1, 450, 250), drop("おわり", 0, 650, 250)]
    (s.out / "blocks.txt").write_text("".join(" ".join(map(str, b)) + "\n" for b in blocks))
    s.shot("dropped")

    # Each block after the first dragged by its body so that its upper port
    # (21 pixels from its left edge, one left of its white body) ends 3 right
    # of and 4 below the lower port of the block before it: it snaps right
    # under that block, its body starting one below the other's lower edge.
    ax0, tops, ay1 = blocks[0][0], [blocks[0][1]], blocks[0][3]
    for i, (bx0, by0, bx1, by1) in enumerate(blocks[1:], start=1):
        x, y = bx0 + 90, by0 + 13
        s.drag([(x, y), (x + ax0 - bx0 + 3, y + ay1 - by0 + 6)], steps=8)
        ay1 += 2 + by1 - by0
        tops.append(ay1 - (by1 - by0))
        # Moved: its body (a row across it, white but for its caption) where
        # the chain goes on, the page where it was.
        there = (ax0 + 5, tops[i] + 5, ax0 + 115, tops[i] + 20)
        left = centre((bx0, by0, bx1, by1))

        def moved():
            image = s.shot(f"moved-{i}")
            return image.count(WHITE, there) >= 900 and image.pixel(*left) == GREEN and image

        image = wait(f"block {i} dragged under block {i - 1}", moved)
        deselect()
        s.changed(image, f"block {i} let go of", name=f"chain-{i}")
    s.shot("chain")

    # ---- the move block's page "移動" ----
    windows = s.windows(classname="lumora")
    s.click(ax0 + 60, tops[2] + 14, button=3)
    wait("the move block's menu", lambda: set(s.windows(classname="lumora")) - set(windows))
    s.key("Down", "Return")  # "プロパティ", the menu's first entry
    box_window = s.window("^プロパティ", what="the move block's property box")
    box = s.geometry(box_window)
    bx, by = box[:2]
    before = s.settled("the property box", box, name="box")
    s.click(bx + 118, by - 6)  # the page "移動"
    s.changed(before, "the property box's page 移動", box, name="box-move")
    # The panel "移動R": "右", "距離" and the speed field below them.
    s.click(bx + 124, by + 171)  # "右"
    s.click(bx + 153, by + 171)  # "距離"
    s.key("ctrl+a")
    s.type("100")
    s.click(bx + 143, by + 213)  # the speed in px/s
    s.key("ctrl+a")
    s.type("100")
    s.edited(before, "the move set", box, name="box-set")
    s.click(bx + 145, by + 295)  # "適用"
    s.click(bx + 21, by + 295)  # "閉じる"
    wait("the property box closed", lambda: not s.windows("^プロパティ"))

    # ---- the start block linked to the sprite; saved and read back ----
    s.click(ax0 + 60, tops[0] + 14)
    press_button("繋", 37, 202)
    s.shot("link-mode")
    s.click(page_x + 600, page_y + 450)  # the sprite
    s.click(page_x + 760, page_y + 40, button=3)  # a right click ends linking
    s.settled("linked", name="linked")
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    s.shot("saved")
    text = s.tool("lumora_chain_book", "read", book)
    (s.out / "read.txt").write_text(text)
    lines = [line.split() for line in text.splitlines() if line.strip()]
    for want in (["sprite", "スタンプ"], ["start", "ACT開始", "スプライト"],
                 ["booter", "ACT移動ブロック"], ["mover", "ACT終端", "100", "0.1", "1"],
                 ["end"]):
        check(want in lines, f"no line {' '.join(want)} in the saved book")
    launch = [line for line in lines if line[0] == "ACTローンチ"]
    check(len(launch) == 1, f"{len(launch)} lines ACTローンチ in the saved book, expected 1")
    start_x, start_y = int(launch[0][1]) + 60, int(launch[0][2]) + 15

    # ---- presented: the start block clicked, then Ctrl+Z ----
    s.key("ctrl+Return", window=author)
    shown = s.window(PROGRAM_TITLE, what="the presentation window")
    # The author window goes while the book is presented.
    s.gone(author, "the author window hidden")
    s.settled("the presented page", name="present")
    page_x, page_y = wait("the presented page", lambda: corner(s.shot("present")))
    x0 = wait("the stamp presented", lambda: stamp("before"))[0]
    (s.out / "stamp.txt").write_text(f"the stamp at {x0 - page_x} of the page\n")
    s.click(page_x + start_x, page_y + start_y)

    def moved_by(dx):
        box = stamp("moving")
        return box is not None and dx - 1 <= box[0] - x0 <= dx + 1

    wait("the stamp moved 100 pixels right", lambda: moved_by(100))
    s.shot("moved")
    s.key("ctrl+z", window=shown)
    wait("the stamp back where it was", lambda: moved_by(0))
    s.shot("undone")

    # ---- presented: the move block pulled out of the chain by a pupil ----
    mover = [line for line in lines if line[0] == "ACT移動ブロック"]
    check(len(mover) == 1, f"{len(mover)} lines ACT移動ブロック in the saved book, expected 1")
    mx, my = page_x + int(mover[0][1]) + 60, page_y + int(mover[0][2]) + 15
    s.drag([(mx, my), (mx + 150, my + 60), (page_x + 470, page_y + 260)], steps=10)
    s.settled("the move block pulled out", name="pulled-out")
    check(moved_by(0), "the press on the move block ran it instead of pulling it out")
    s.click(page_x + start_x, page_y + start_y)
    s.settled("the chain run without its move block", name="run-without")
    check(moved_by(0), "the chain still moved the stamp after its move block was pulled out")
