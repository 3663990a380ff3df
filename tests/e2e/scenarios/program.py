"""The way into block programs: a sprite from the palette's program list."""

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
RED = (255, 0, 0)
SPRITE_TILE = (207, 250, 206)  # the sprite's light green picture in the palette


def corner(image: Image):
    """The top left corner of the green page: the first green point of the
    first row that has one."""
    return next(iter(image.points(GREEN)), None)


@scenario(seconds=240)
def program(s: Session):
    """The sprite "スプライト" chosen in the palette's list "プログラム" and
    placed by a click on the page shows its red frame round the click; saved
    with Ctrl+S, the book holds one sprite over the click."""
    book = s.out / "book.lmm"
    s.tool("lumora_smoke_book", "--tools", book)
    lumora = s.launch(book.name, cwd=s.out)
    author = s.author_window("book.lmm")
    page_x, page_y = wait("the page shown", lambda: corner(s.shot("page")))
    author_x = s.geometry(author)[0]

    # The tool column's "プ": the right column (x = 37 of the window), the
    # row at 368 below the top of the page area.
    s.click(author_x + 37 + 15, page_y + 368 + 15)
    palette = s.geometry(s.window("^プログラム$", what="the palette's program list"))
    tile = s.await_box("the sprite in the palette", SPRITE_TILE, palette, name="list")
    s.click(*centre(tile))
    at = (150, 420)
    x, y = page_x + at[0], page_y + at[1]
    s.click(x, y)
    x0, y0, x1, y1 = s.await_box("the sprite on the page", RED, (x - 40, y - 40, x + 40, y + 40),
                                 name="placed")
    check(x0 < x < x1 and y0 < y < y1,
          f"the sprite's frame {x0},{y0} - {x1},{y1} is not round the click at {x},{y}")

    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note on the saved format")
    s.shot("saved")
    lumora.stop()
    placed = [line.split() for line in s.tool("lumora_placed_objects", book).splitlines()
              if line.strip()]
    (s.out / "placed.txt").write_text("\n".join(" ".join(o) for o in placed) + "\n")
    sprites = [o for o in placed if o[0] == "スプライト"]
    check(len(sprites) == 1, f"{len(sprites)} sprites in the saved book, expected 1")
    left, top, right, bottom = (int(v) for v in sprites[0][1:5])
    check(left <= at[0] <= right and top <= at[1] <= bottom,
          f"the sprite placed at {at} lies at {left},{top} - {right},{bottom}")
