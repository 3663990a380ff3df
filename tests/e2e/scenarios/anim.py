"""A key-frame animation linked to a stamp and edited by its keys."""

from lumora_e2e import Image, PROGRAM_TITLE, Session, check, scenario, wait

GREEN = (0, 192, 0)
ORANGE = (255, 140, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
# The face of the tool column's "繋", up and pressed.
RAISED = (240, 240, 236)
PRESSED = (178, 202, 232)
BADGE = (600, 100)  # the animation's badge on the page


def page_origin(image: Image):
    """The top-left corner of the green page: the first point of green in the
    first row that has one."""
    green = bytes(GREEN)
    for y in range(image.height):
        row = image.row(y)
        x = row.find(green)
        while x >= 0 and x % 3:
            x = row.find(green, x + 1)
        if x >= 0:
            return x // 3, y
    return None


class Author:
    """The program on the book, its author window and its page."""

    def __init__(self, s: Session, book, log: str):
        self.s = s
        s.launch(book.name, cwd=s.out, log=log)
        self.x, self.y = wait(f"{log}: the page shown", lambda: page_origin(s.shot("page")))
        self.window = s.window(r"book\.lmm", what=f"{log}: the author window")
        self.left = s.geometry(self.window)[0]
        # The start-up picture goes after its time, leaving the author
        # window alone.
        wait(f"{log}: the start-up picture gone",
             lambda: len(s.windows(classname="lumora")) == 1)
        self.x, self.y = wait(f"{log}: the page clear", lambda: page_origin(s.shot("page")))
        self.await_colour(f"{log}: the stamp shown", ORANGE, 140, 130)

    def at(self, x, y):
        return self.x + x, self.y + y

    def colour(self, x, y, name="point"):
        return self.s.shot(name).pixel(*self.at(x, y))

    def await_colour(self, what, colour, x, y, name="point"):
        wait(what, lambda: self.colour(x, y, name) == colour)

    def click(self, x, y, button=1):
        self.s.click(*self.at(x, y), button=button)

    def area(self, x0, y0, x1, y1):
        """A rectangle of page points (ends excluded) on the screen."""
        return self.x + x0, self.y + y0, self.x + x1, self.y + y1

    def await_selected(self, name):
        self.s.await_box("the animation selected: its badge framed red", RED,
                         self.area(BADGE[0] - 30, BADGE[1] - 20, BADGE[0] + 30, BADGE[1] + 20),
                         name=name)

    def link_button(self, state, name):
        """The tool column's "繋" (the right column, the row at 202 below the
        page's top edge) clicked; awaited in STATE."""
        self.s.click(self.left + 37 + 15, self.y + 202 + 15)
        self.await_button(state, name)

    def await_button(self, state, name):
        """Waits until "繋" shows the face colour STATE."""
        x, y = self.left + 37, self.y + 202
        self.s.await_box(f"繋 {'pressed' if state == PRESSED else 'up'}", state,
                         (x, y, x + 30, y + 30), minimum=300, name=name)

    def ctrl_click(self, x, y):
        self.s.rest(*self.at(x, y))
        self.s.xdotool("keydown", "ctrl")
        self.s.xdotool("click", 1)
        self.s.xdotool("keyup", "ctrl")

    def zoom(self, *keys):
        """The zoom box opened and moved through KEYS."""
        s = self.s
        s.activate(self.window)
        menus = set(s.windows(classname="lumora"))
        s.click(self.left + 35, self.y + 413)
        wait("the zoom box's list shown", lambda: set(s.windows(classname="lumora")) - menus)
        s.key(*keys, "Return")

    def find_page(self):
        """The page's top-left corner found again: it moves as the page list
        beside it comes and goes with the zoom."""
        origin = page_origin(self.s.shot("page"))
        if origin:
            self.x, self.y = origin
        return origin


@scenario(seconds=400)
def anim(s: Session):
    """An "アニメ編集" is linked ("繋") to a stamp; two keys added by
    Ctrl+clicks show copies of the stamp; the second key dragged, its drag
    and then the key undone with Ctrl+Z; saved, the book holds one key of
    1000 ms on the stamp, which shows again after opening, 200 % and back."""
    s.tool("lumora_stamp_set", s.data / "Lumora算数" / "Stamp")
    book = s.out / "book.lmm"
    s.tool("lumora_anim_book", "write", book)
    a = Author(s, book, "lumora")

    # Selected (its badge framed red) and "繋" pressed, the stamp clicked
    # links the animation to it: an arrow from the badge to the stamp, and
    # "繋" up again. Selected and "繋" again, two Ctrl+clicks add two keys; a
    # right click ends linking.
    a.click(*BADGE)
    a.await_selected("badge")
    a.link_button(PRESSED, "link-mode")
    a.click(140, 130)
    s.await_box("the arrow of the link shown", BLUE, a.area(140, 90, 600, 140), name="linked")
    a.await_button(RAISED, "linked")
    a.click(*BADGE)
    a.await_selected("badge-again")
    a.link_button(PRESSED, "link-again")
    a.ctrl_click(300, 400)
    a.await_colour("the first key shown", ORANGE, 300, 400)
    a.ctrl_click(500, 400)
    a.await_colour("the second key shown", ORANGE, 500, 400, name="two-keys")
    a.click(700, 550, button=3)
    a.await_button(RAISED, "unlinked")

    # The badge shows the second key, which is dragged by (60, 40) and put
    # back by Ctrl+Z; a second Ctrl+Z takes the key away.
    a.click(*BADGE)
    a.await_colour("the second key shown by the badge", ORANGE, 500, 400)
    s.drag([a.at(500, 400), a.at(560, 440)], steps=6)
    a.await_colour("the second key dragged", ORANGE, 590, 460, name="dragged")
    check(a.colour(470, 380) == GREEN, "the dragged key left its old place covered")
    s.key("ctrl+z", window=a.window)
    a.await_colour("the drag undone", ORANGE, 470, 380, name="undone-drag")
    s.key("ctrl+z")
    wait("the second key undone",
         lambda: (lambda image: image.pixel(*a.at(500, 400)) == GREEN
                  and image.pixel(*a.at(590, 460)) == GREEN)(s.shot("undone-key")))

    # Saved and read back. Writing over the book of the older kind is asked
    # first (save answers it), and the save in the current format is
    # reported after it.
    s.save(a.window, book)
    s.answer(PROGRAM_TITLE, "the note on the book's new format")
    s.shot("saved")
    for program in s.programs:
        program.stop()
    lines = [line.split() for line in s.tool("lumora_anim_book", "read", book).splitlines()
             if line.strip()]
    (s.out / "read.txt").write_text("\n".join(" ".join(line) for line in lines) + "\n")
    check(lines and lines[0][:3] == ["animator", "1", "スタンプ"],
          f"expected one animation of one key on the stamp, read {lines}")
    key = lines[1] if len(lines) > 1 else ["none"]
    check(key[0] == "key" and key[1] == "1000" and abs(int(key[2]) - 300) <= 2
          and abs(int(key[3]) - 400) <= 2, f"expected a key of 1000 ms at (300, 400), read {key}")
    check(["same-target"] in lines, "the target is not the stamp by its id")

    # Opened again; 200 % and back, the badge shows the key where it was.
    a = Author(s, book, "reopened")
    a.zoom("Down", "Down", "Down")
    wait("the page at 200 %", lambda: a.find_page() and a.colour(280, 260, "zoomed") == ORANGE)
    a.zoom("Up", "Up", "Up")

    def back():
        return (a.find_page() and a.colour(140, 130, "zoomed-back") == ORANGE
                and a.colour(280, 260, "zoomed-back") == GREEN)

    wait("the page back at 100 %", back)
    a.click(*BADGE)
    a.await_colour("the key where it was after zooming", ORANGE, 300, 400, name="key-after-zoom")
