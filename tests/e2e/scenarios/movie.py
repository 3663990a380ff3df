"""The movie "動画": placed, given its file, saved with its bytes and played
while presenting from a copy of them."""

import hashlib

from lumora_e2e import Image, PROGRAM_TITLE, Session, centre, check, scenario, wait

GREEN = (0, 192, 0)
BLACK = (0, 0, 0)
FUNCTIONS_ROW = 336  # the "機能" button's row below the top of the page area


def colours(image: Image, rect) -> int:
    """How many colours the points inside RECT have."""
    x0, y0, x1, y1 = rect
    return len({image.row(y, x0, x1)[i:i + 3] for y in range(y0, y1)
                for i in range(0, 3 * (x1 - x0), 3)})


@scenario(sound=True)
def movie(s: Session):
    """A teacher places "動画" from the palette's "機能" list, types an MP4's path
    into its property box's page "ﾌｧｲﾙ名", applies and saves: the book carries the
    MP4's bytes. With the MP4 gone, presenting plays it from a copy in
    "ユーザーオリジナル" (the test pattern shows, the thumb moves); the saved
    page states carry the bytes too, and back to authoring the copy is gone."""
    films = s.out / "films"
    films.mkdir()
    mp4 = films / "test.mp4"
    # Thirty seconds: long enough not to end before a loaded machine has
    # looked at it playing: each frame is turned into a picture on the
    # thread that draws the windows, which falls behind on a busy machine.
    s.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi",
           "-i", "testsrc=duration=30:size=320x240:rate=25", "-f", "lavfi",
           "-i", "sine=frequency=440:duration=30", "-c:v", "mpeg4", "-c:a", "aac", "-shortest",
           str(mp4)], seconds=120)
    want = f"{hashlib.sha1(mp4.read_bytes()).hexdigest()} {mp4.stat().st_size}"
    book = s.out / "movie.lmm"
    s.tool("lumora_media_book", "write", book)

    def carried(path):
        """SHA1 SIZE of the bytes the movie of the book at PATH carries."""
        lines = s.tool("lumora_media_book", "read", path).splitlines()
        return " ".join(f"{f[3]} {f[2]}" for f in (line.split() for line in lines)
                        if f and f[0] == "movie")

    env = dict(s.env, QT_MEDIA_BACKEND="ffmpeg")
    author, author_x, page_x, page_y = s.open_book(book, env=env)
    page = (page_x, page_y, page_x + 800, page_y + 600)

    # The movie placed from the "機能" list, found by its caption tile's colour.
    s.click(author_x + 3 + 15, page_y + FUNCTIONS_ROW + 15)
    functions = s.window("^機能$", what="the palette's list 機能 shown")
    tile = tuple(int(c) for c in s.tool("lumora_figure_book", "tile", "動画").strip().split(","))
    s.click(*centre(s.await_box("動画 in the palette", tile, s.geometry(functions),
                                name="functions")))
    s.click(page_x + 400, page_y + 300)
    mx0, my0, mx1, my1 = s.await_box("the movie's black rectangle on the page", BLACK, page,
                                     name="placed")
    (s.out / "movie.txt").write_text(f"movie at ({mx0}, {my0})-({mx1}, {my1})\n")

    # Its property box from its menu; the file typed into the page "ﾌｧｲﾙ名".
    windows = set(s.windows(classname="lumora"))
    s.click((mx0 + mx1) // 2, (my0 + my1) // 2 - 40, button=3)
    menu = wait("the movie's menu", lambda: [w for w in s.windows(classname="lumora")
                                             if w not in windows])[-1]
    s.settled("the movie's menu drawn", s.geometry(menu), name="menu")
    s.key("Down", "Return")  # "プロパティ", the menu's first entry
    box = s.window("^プロパティ : 動画", what="the property box shown")
    inside = s.geometry(box)
    shown = s.settled("the property box drawn", inside, name="box")

    def box_click(dx, dy):
        """A point of the box from the top left corner of its inside."""
        s.click(inside[0] + dx, inside[1] + dy)

    box_click(125, -7)  # the tab "ﾌｧｲﾙ名"
    shown = s.changed(shown, "the page ﾌｧｲﾙ名 shown", inside, name="file-page")
    box_click(128, 20)  # the file field
    s.key("ctrl+a")
    s.xdotool("type", "--delay", 20, str(mp4))
    s.edited(shown, "the file's path typed", inside, name="file-typed")
    box_click(146, 120)  # "適用"
    s.shot("file-applied")
    box_click(28, 120)  # "閉じる"
    s.gone(box, "the property box closed")
    # Ctrl+S: the question about writing the book in the new format answered
    # OK, and the note that it was written so closed.
    s.save(author, book)
    s.answer(PROGRAM_TITLE, "the note that the book was saved in the new format")

    # The book carries the movie's bytes.
    got = carried(book)
    check(got == want, f"the saved movie carries other bytes: {got!r}, not {want!r}")
    print(f"the saved book carries the MP4's {mp4.stat().st_size} bytes")

    # The MP4 gone, presented: played from a copy.
    mp4.unlink()
    s.key("ctrl+Return", window=author)
    present = s.window(PROGRAM_TITLE, what="the presentation window")
    area = s.client(present)
    wx, wy, wx1, wy1 = area
    qx, qy, _, _ = s.await_box("the presented page", GREEN, area, name="present")
    vx0, vy0, _, _ = s.await_box("the movie's picture shown", BLACK,
                                 (qx, qy, qx + 800, qy + 600), name="present-panel")
    # The picture is the rectangle's top 300 x 240 (the default size); the bar
    # and the track bar fill the 30 pixels below it.
    vx1, vy1 = vx0 + 299, vy0 + 239
    with open(s.out / "movie.txt", "a") as log:
        log.write(f"picture at ({vx0}, {vy0})-({vx1}, {vy1})\n")
    originals = s.data / "Lumora算数" / "ユーザーオリジナル"

    def copies():
        return sorted(originals.glob("ute*.mp4")) if originals.is_dir() else []

    s.click(vx0 + 21, vy1 + 16)  # "▶"
    wait("an ute copy of the movie played", copies)
    # The picture shows the test pattern: many colours where it was black.
    wait("the test pattern in the picture",
         lambda: colours(s.shot("playing"), (vx0 + 10, vy0 + 10, vx1 - 10, vy1 - 10)) >= 6)
    # The thumb is awaited, not timed.
    track = (vx0 + 80, vy1 + 1, vx1, vy1 + 30)
    run1 = s.shot("run1")
    wait("the track bar's thumb moving", lambda: s.shot("run2").differing(run1, track) > 0)
    print("the presented movie plays from its copy: the test pattern shows and the thumb moves")

    # The pages saved to a file, then back to authoring: the copy goes.
    before = s.shot("page-saving")
    s.click(wx + 18, wy1 - 134)  # "保"
    # The saved page shows in the row of saved pages along the top, with "F".
    s.changed(before, "the page saved", (wx, wy, wx1, wy + 31), name="page-saved")
    s.click(wx1 - 17, wy + 15)  # "F"

    def pages_book():
        found = sorted(p for p in s.out.iterdir()
                       if p.name.startswith("movie[保存") and p.name.endswith(".lmm"))
        return found and found[0]

    saved = wait("the book of saved pages written", pages_book)
    got = []
    wait("the saved pages' movie read", lambda: got.append(carried(saved)) or got[-1])
    check(got[-1] == want, f"the saved pages' movie carries other bytes: {got[-1]!r}")
    s.key("alt+Return", window=present)
    s.window("movie\\.lmm", what="back to authoring")
    wait("the ute copy deleted", lambda: not copies())
