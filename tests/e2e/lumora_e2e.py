"""The end-to-end harness: the real lumora on a private X display, driven as a
teacher drives it and looked at through screenshots.

A scenario is a function decorated with @scenario. It gets a Session whose
display, window manager, input method and sound sink are those the scenario
asked for, and a fresh data folder; it starts the program, acts, and checks
what must be seen. Every wait is for a state, bounded in time; a failed
check raises Failure, and the runner keeps the screenshots and logs.
"""

from __future__ import annotations

import array
import dataclasses
import math
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import typing
from pathlib import Path
from typing import Callable, Iterable

# Seconds a single wait may take before the scenario fails. A loaded two-core
# machine running several scenarios side by side is slow, not stuck.
STEP_SECONDS = float(os.environ.get("LUMORA_E2E_STEP_SECONDS", "40"))


# The page colour of the books the test tools write, and the program's own
# title (its presentation window's and its notes').
GREEN = (0, 192, 0)
PROGRAM_TITLE = "^LumoraEX 小学校算数$"


class Opened(typing.NamedTuple):
    """A book opened in the author window: the window, its left edge and the
    screen point of the page's top-left corner."""
    window: str
    window_x: int
    page_x: int
    page_y: int


class Failure(Exception):
    """A check that did not hold; its text says what a teacher would see."""


# ---------------------------------------------------------------------------
# Scenarios


@dataclasses.dataclass
class Scenario:
    name: str
    function: Callable
    doc: str
    wm: bool = True
    ime: bool = False
    sound: bool = False
    screen: str = "1600x1200"
    seconds: int = 300


SCENARIOS: dict[str, Scenario] = {}


def scenario(name: str | None = None, *, wm: bool = True, ime: bool = False,
             sound: bool = False, screen: str = "1600x1200", seconds: int = 300):
    """Registers a scenario. wm: an openbox window manager; ime: a private
    D-Bus session with fcitx5 and mozc; sound: a PulseAudio null sink;
    screen: the display's size; seconds: the bound of the whole scenario."""

    def register(function):
        key = name or function.__name__.replace("_", "-")
        if key in SCENARIOS:
            raise ValueError(f"two scenarios named {key}")
        doc = " ".join((function.__doc__ or "").split())
        SCENARIOS[key] = Scenario(key, function, doc, wm, ime, sound, screen, seconds)
        return function

    return register


# ---------------------------------------------------------------------------
# Waiting


def wait(what: str, probe: Callable, seconds: float | None = None, interval: float = 0.25):
    """Polls PROBE until it gives a true value, which is returned. A probe that
    raises Failure or an OSError counts as not yet. Fails after SECONDS."""
    limit = time.monotonic() + (STEP_SECONDS if seconds is None else seconds)
    last = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except (Failure, OSError, subprocess.SubprocessError) as error:
            last = error
        if time.monotonic() > limit:
            detail = f" ({last})" if last else ""
            raise Failure(f"{what}: not within {seconds or STEP_SECONDS:.0f} s{detail}")
        time.sleep(interval)


def check(condition, what: str):
    """Fails with WHAT unless CONDITION holds."""
    if not condition:
        raise Failure(what)


# ---------------------------------------------------------------------------
# Pictures


Rect = tuple[int, int, int, int]  # x0, y0, x1, y1 (x1 and y1 excluded)
# Maps every byte but 0 to 1.
_NONZERO = bytes([0] + [1] * 255)


class Image:
    """A screenshot as 8-bit RGB rows."""

    def __init__(self, width: int, height: int, data: bytes, path: Path | None = None):
        self.width, self.height, self.data, self.path = width, height, data, path

    @classmethod
    def from_ppm(cls, raw: bytes, path: Path | None = None) -> "Image":
        fields, pos = [], 0
        while len(fields) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            if raw[pos:pos + 1] == b"#":
                pos = raw.index(b"\n", pos)
                continue
            start = pos
            while not raw[pos:pos + 1].isspace():
                pos += 1
            fields.append(raw[start:pos])
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise Failure(f"not an 8-bit PPM picture: {path}")
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, raw[pos + 1:pos + 1 + 3 * width * height], path)

    @classmethod
    def load(cls, path) -> "Image":
        path = Path(path)
        raw = path.read_bytes()
        if raw[:2] != b"P6":
            raw = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"],
                                 check=True, capture_output=True, timeout=60).stdout
        return cls.from_ppm(raw, path)

    def _clip(self, rect: Rect | None) -> Rect:
        if rect is None:
            return 0, 0, self.width, self.height
        x0, y0, x1, y1 = rect
        return max(0, x0), max(0, y0), min(self.width, x1), min(self.height, y1)

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        i = 3 * (self.width * y + x)
        return tuple(self.data[i:i + 3])

    def row(self, y: int, x0: int = 0, x1: int | None = None) -> bytes:
        x1 = self.width if x1 is None else x1
        return self.data[3 * (self.width * y + x0):3 * (self.width * y + x1)]

    def first(self, colour, rect: Rect | None = None) -> tuple[int, int] | None:
        """The first point of COLOUR in RECT, row by row: a page's top-left
        corner."""
        return next(iter(self.points(colour, rect)), None)

    def ink(self, colour, minimum: int = 50) -> int:
        """The dark points (channels adding up to less than 200) inside the box
        of the points of COLOUR: the text a box of that face shows."""
        box = self.box(colour, minimum=minimum)
        if box is None:
            return 0
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
                   if sum(self.pixel(x, y)) < 200)

    def region(self, rect: Rect | None = None) -> tuple[Rect, bytes]:
        """RECT clipped to the picture, and its rows joined."""
        x0, y0, x1, y1 = self._clip(rect)
        if x0 == 0 and x1 == self.width:
            return (x0, y0, x1, y1), self.data[3 * self.width * y0:3 * self.width * y1]
        return (x0, y0, x1, y1), b"".join(self.row(y, x0, x1) for y in range(y0, y1))

    def mask(self, colour, rect: Rect | None = None) -> tuple[Rect, bytes]:
        """RECT clipped, and a byte a point of it: 1 where the point has exactly
        COLOUR, else 0. Worked out a channel at a time over the whole region,
        not a point at a time: the polls of a scenario look often."""
        (x0, y0, x1, y1), rows = self.region(rect)
        if x1 <= x0 or y1 <= y0:
            return (x0, y0, x1, y1), b""
        size = (x1 - x0) * (y1 - y0)
        both = -1
        for channel, value in enumerate(colour):
            table = bytes(1 if v == value else 0 for v in range(256))
            both &= int.from_bytes(rows[channel::3].translate(table), "big")
        return (x0, y0, x1, y1), both.to_bytes(size, "big")

    def points(self, colour, rect: Rect | None = None) -> Iterable[tuple[int, int]]:
        """Every point of exactly COLOUR inside RECT, row by row."""
        (x0, y0, x1, y1), mask = self.mask(colour, rect)
        width = x1 - x0
        x = mask.find(1)
        while x >= 0:
            yield x0 + x % width, y0 + x // width
            x = mask.find(1, x + 1)

    def count(self, colour, rect: Rect | None = None) -> int:
        return self.mask(colour, rect)[1].count(1)

    def box(self, colour, rect: Rect | None = None, minimum: int = 30) -> Rect | None:
        """The bounding box (x0, y0, x1, y1, both ends included) of the points
        of COLOUR in RECT, or None when fewer than MINIMUM have it."""
        (x0, y0, x1, y1), mask = self.mask(colour, rect)
        if mask.count(1) < max(1, minimum):
            return None
        width = x1 - x0
        top, bottom = mask.find(1) // width, mask.rfind(1) // width
        left, right = width, 0
        for y in range(top, bottom + 1):
            row = mask[y * width:(y + 1) * width]
            first = row.find(1)
            if first >= 0:
                left, right = min(left, first), max(right, row.rfind(1))
        return x0 + left, y0 + top, x0 + right, y0 + bottom

    def find(self, other: "Image", rect: Rect | None = None) -> Rect | None:
        """Where OTHER shows exactly, every point of it, inside RECT: its
        bounding box (both ends included), the first row by row; None when it
        does not. A row of it that is not of one colour is looked for first."""
        x0, y0, x1, y1 = self._clip(rect)
        if other.width > x1 - x0 or other.height > y1 - y0:
            return None
        rows = [other.row(y) for y in range(other.height)]
        key = next((y for y, r in enumerate(rows) if r != r[:3] * other.width), 0)
        for y in range(y0 + key, y1 - other.height + key + 1):
            line = self.row(y, x0, x1)
            at = line.find(rows[key])
            while at >= 0:
                x = x0 + at // 3
                if at % 3 == 0 and x + other.width <= x1 and all(
                        self.row(y - key + i, x, x + other.width) == r for i, r in enumerate(rows)):
                    return x, y - key, x + other.width - 1, y - key + other.height - 1
                at = line.find(rows[key], at + 1)
        return None

    def look_for(self, target, rect: Rect | None = None, minimum: int = 30) -> Rect | None:
        """The box of TARGET inside RECT: a picture (Image) shown whole, or at
        least MINIMUM points of a colour."""
        if isinstance(target, Image):
            return self.find(target, rect)
        return self.box(target, rect, minimum)

    def pieces(self, colour, rect: Rect | None = None,
               minimum: int = 30) -> list[tuple[int, Rect]]:
        """The pieces of COLOUR inside RECT (its points joined side by side, not
        corner to corner), each as its size and its bounding box (both ends
        included), the largest first; pieces of fewer than MINIMUM points are
        left out."""
        left = set(self.points(colour, rect))
        found = []
        while left:
            stack = [left.pop()]
            size, x0, y0, x1, y1 = 0, *stack[0], *stack[0]
            while stack:
                x, y = stack.pop()
                size += 1
                x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
                for near in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if near in left:
                        left.remove(near)
                        stack.append(near)
            if size >= minimum:
                found.append((size, (x0, y0, x1, y1)))
        return sorted(found, reverse=True)

    def differing(self, other: "Image", rect: Rect | None = None, tolerance: int = 0) -> int:
        """How many points of RECT differ from OTHER by more than TOLERANCE in a
        channel."""
        (x0, y0, x1, y1), mine = self.region(rect)
        theirs = other.region((x0, y0, x1, y1))[1]
        if mine == theirs:
            return 0
        if tolerance == 0:
            # A point differs where a channel's bytes differ.
            changed = int.from_bytes(mine, "big") ^ int.from_bytes(theirs, "big")
            flags = changed.to_bytes(len(mine), "big")
            points = 0
            for channel in range(3):
                points |= int.from_bytes(flags[channel::3].translate(_NONZERO), "big")
            return points.bit_count()
        changed = 0
        width = 3 * (x1 - x0)
        for start in range(0, len(mine), width):
            a, b = mine[start:start + width], theirs[start:start + width]
            if a == b:
                continue
            for i in range(0, len(a), 3):
                if any(abs(a[i + c] - b[i + c]) > tolerance for c in range(3)):
                    changed += 1
        return changed

    def crop(self, rect: Rect) -> "Image":
        x0, y0, x1, y1 = self._clip(rect)
        rows = b"".join(self.row(y, x0, x1) for y in range(y0, y1))
        return Image(x1 - x0, y1 - y0, rows)

    def save(self, path) -> None:
        Path(path).write_bytes(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data)


def centre(box: Rect) -> tuple[int, int]:
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


def pdf_pages(pdf: Path, resolution: int = 30) -> list[Image]:
    """The pages of PDF rendered by poppler's pdftoppm at RESOLUTION pixels per
    inch, in order; kept beside it as NAME-page-N.ppm."""
    prefix = pdf.with_name(pdf.stem + "-page")
    for old in pdf.parent.glob(prefix.name + "-*.ppm"):
        old.unlink()
    subprocess.run(["pdftoppm", "-r", str(resolution), str(pdf), str(prefix)], check=True,
                   capture_output=True, timeout=120)
    pages = sorted(pdf.parent.glob(prefix.name + "-*.ppm"),
                   key=lambda p: int(p.stem.rsplit("-", 1)[1]))
    return [Image.load(p) for p in pages]


def loud_seconds(raw: Path, threshold: float = 1000) -> float:
    """The longest stretch, in seconds, of a recording of the null sink (16-bit
    mono at 44.1 kHz, as Session.record_sound writes it) whose every tenth of a
    second is louder than THRESHOLD (its root mean square)."""
    data = array.array("h")
    blob = Path(raw).read_bytes()
    data.frombytes(blob[:len(blob) // 2 * 2])
    window, loud, best = 4410, 0, 0
    for start in range(0, len(data) - window + 1, window):
        chunk = data[start:start + window]
        rms = math.sqrt(sum(v * v for v in chunk) / window)
        loud = loud + 1 if rms > threshold else 0
        best = max(best, loud)
    return best / 10


# ---------------------------------------------------------------------------
# Screenshots straight from the X server


class XScreen:
    """A connection of our own to the display that reads the root window's
    pixels with one GetImage request: a screenshot without a process, which
    the many polls of a scenario would otherwise spend most of their time
    starting."""

    def __init__(self, display: str):
        number = display.lstrip(":").split(".")[0]
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(60)
        self.socket.connect(f"/tmp/.X11-unix/X{number}")
        self.buffer = bytearray()
        # Little-endian, protocol 11.0, no authorization (a private Xvfb).
        self.socket.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = bytes(self._read(8))
        extra = bytes(self._read(struct.unpack_from("<H", head, 6)[0] * 4))
        if head[0] != 1:
            raise OSError(f"the X server refused the connection: {extra[:head[1]]!r}")
        vendor_length, = struct.unpack_from("<H", extra, 16)
        formats, byte_order = extra[21], extra[22]
        self.min_keycode, self.max_keycode = extra[26], extra[27]
        self.bound: dict[str, int] = {}
        pos = 32 + (vendor_length + 3) // 4 * 4
        self.bits = {}
        for _ in range(formats):
            depth, bits_per_pixel = extra[pos], extra[pos + 1]
            self.bits[depth] = bits_per_pixel
            pos += 8
        self.root, = struct.unpack_from("<I", extra, pos)
        self.width, self.height = struct.unpack_from("<HH", extra, pos + 20)
        self.depth = extra[pos + 38]
        self.little_endian = byte_order == 0

    def _read(self, size: int) -> memoryview:
        """The next SIZE bytes from the server, in a buffer kept from one read to
        the next (a fresh one of some 8 MB a screenshot costs its pages)."""
        if len(self.buffer) < size:
            self.buffer = bytearray(size)
        view, got = memoryview(self.buffer)[:size], 0
        while got < size:
            count = self.socket.recv_into(view[got:], size - got)
            if not count:
                raise OSError("the X server closed the connection")
            got += count
        return view

    def _reply(self, request: str) -> bytes:
        """The head of the next reply. Events every client gets unasked
        (MappingNotify when the keyboard map changes) come before it."""
        head = bytes(self._read(32))
        while head[0] > 1:
            head = bytes(self._read(32))
        if head[0] == 0:
            raise OSError(f"the X server answered {request} with error {head[1]}")
        return head

    def _keyboard_map(self) -> tuple[int, list[int]]:
        """The core keyboard map: keysyms per keycode, and the keysyms of
        every keycode from the lowest on."""
        count = self.max_keycode - self.min_keycode + 1
        self.socket.sendall(struct.pack("<BxHBBxx", 101, 2, self.min_keycode, count))
        head = self._reply("GetKeyboardMapping")
        words = struct.unpack_from("<I", head, 4)[0]
        return head[1], list(struct.unpack(f"<{words}I", bytes(self._read(words * 4))))

    def bind(self, text: str) -> None:
        """Gives every character of TEXT outside ASCII a keycode of its own, kept
        for the session. Typed without one, xdotool binds a character to a
        spare keycode for the moment of its key and takes it back at once;
        a program busy enough to read the map only after that gets a key
        without a symbol, and the character is lost."""
        wanted = [c for c in dict.fromkeys(text) if ord(c) > 0x7E and c not in self.bound]
        if not wanted:
            return
        per, keysyms = self._keyboard_map()
        spare = [self.min_keycode + i for i in range(len(keysyms) // per)
                 if not any(keysyms[i * per:(i + 1) * per])]
        if len(spare) < len(wanted):
            raise OSError(f"no spare keycodes for {''.join(wanted)!r}")
        for char, keycode in zip(wanted, reversed(spare)):
            code = ord(char)
            keysym = code if 0xA0 <= code <= 0xFF else 0x01000000 | code
            # The symbol on every level: shift and the group change nothing.
            self.socket.sendall(struct.pack(f"<BBHBBxx{per}I", 100, 1, 2 + per, keycode, per,
                                            *[keysym] * per))
            self.bound[char] = keycode
        # A request with a reply after them: the changes are made (or their
        # error comes first).
        self._keyboard_map()

    def grab(self) -> bytes:
        """The whole screen as 8-bit RGB rows."""
        if self.depth != 24 or self.bits.get(24) != 32 or not self.little_endian:
            raise OSError(f"a screen of depth {self.depth} is not read directly")
        self.socket.sendall(struct.pack("<BBHIhhHHI", 73, 2, 5, self.root, 0, 0, self.width,
                                        self.height, 0xFFFFFFFF))
        head = self._reply("GetImage")
        pixels = self._read(struct.unpack_from("<I", head, 4)[0] * 4)
        # Little-endian 32-bit pixels: blue, green, red, unused.
        rgb = bytearray(self.width * self.height * 3)
        rgb[0::3] = pixels[2::4]
        rgb[1::3] = pixels[1::4]
        rgb[2::3] = pixels[0::4]
        return bytes(rgb)

    def close(self) -> None:
        self.socket.close()


# ---------------------------------------------------------------------------
# The session: display, window manager, input method, sound, program


def _stop(process: subprocess.Popen | None, seconds: float = 5) -> None:
    """Asks PROCESS to end, and kills it when it has not within SECONDS."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(seconds)


# Every process a scenario starts carries this variable, naming the
# scenario's output folder; what is left of a scenario (mozc's server, which
# fcitx5 starts detached, say) is found by it and ended.
MARKER = "LUMORA_E2E_SCENARIO"


def end_marked(value: str) -> None:
    """Ends every process whose environment has MARKER=VALUE."""
    wanted = f"{MARKER}={value}".encode()

    def marked() -> list[int]:
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit() or int(entry.name) == os.getpid():
                continue
            try:
                if wanted in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(int(entry.name))
            except OSError:
                continue
        return found

    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = marked()
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        limit = time.monotonic() + 5
        while pids and time.monotonic() < limit:
            time.sleep(0.1)
            pids = marked()
        if not pids:
            return


class Program:
    """One running lumora."""

    def __init__(self, session: "Session", process: subprocess.Popen, log: Path):
        self.session, self.process, self.log = session, process, log

    def running(self) -> bool:
        return self.process.poll() is None

    def stop(self) -> None:
        _stop(self.process)

    def wait_ended(self, what: str = "the program ended", seconds: float | None = None) -> int:
        wait(what, lambda: not self.running(), seconds)
        return self.process.returncode


class Session:
    """A private X display with what the scenario asked for, a fresh data folder
    and an output folder for its screenshots and logs."""

    def __init__(self, spec: Scenario, build: Path, out: Path):
        self.spec, self.build, self.out = spec, build, out
        self.root = Path(__file__).resolve().parents[2]
        self.work = Path(tempfile.mkdtemp(prefix="lumora-e2e-"))
        self.data = out / "data"
        self.processes: list[subprocess.Popen] = []
        self.programs: list[Program] = []
        self.env = dict(os.environ)
        self.env[MARKER] = str(out)
        self.shots = 0
        self.screen: XScreen | None = None

    # -- set-up and end ----------------------------------------------------

    def start(self) -> "Session":
        self.out.mkdir(parents=True, exist_ok=True)
        (self.data / "Lumora算数").mkdir(parents=True, exist_ok=True)
        home = self.work / "home"
        for folder in ("home", "config", "share", "cache", "runtime"):
            (self.work / folder).mkdir(mode=0o700)
        env = self.env
        for key in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"):
            env.pop(key, None)
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(self.work / "config"),
                   XDG_DATA_HOME=str(self.work / "share"), XDG_CACHE_HOME=str(self.work / "cache"),
                   XDG_RUNTIME_DIR=str(self.work / "runtime"), LC_ALL="C.UTF-8",
                   LUMORA_DATA=str(self.data), QT_QPA_PLATFORM="xcb")
        # A sanitized build: the X keyboard library's strndup reads past its
        # allocation as the interceptor counts it, and the X libraries keep
        # memory to the end; neither is the program's own.
        asan = env.get("ASAN_OPTIONS", "")
        self.tool_asan = asan
        env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "intercept_strndup=0:detect_leaks=0"
        self._start_display()
        if self.spec.sound:
            self._start_sound()
        if self.spec.ime:
            self._start_input_method()
        if self.spec.wm:
            self.background(["openbox", "--sm-disable"], "openbox")
            wait("openbox managing the screen",
                 lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
                 .find("window id") >= 0)
        return self

    def close(self) -> None:
        if self.screen is not None:
            self.screen.close()
        for program in self.programs:
            program.stop()
        for process in reversed(self.processes):
            _stop(process)
        end_marked(self.env[MARKER])
        shutil.rmtree(self.work, ignore_errors=True)

    def dump_stacks(self) -> None:
        """Writes the threads' stacks of each program still running to
        stacks-PID.txt: a scenario that failed waiting for the program shows
        whether it was busy, blocked or idle."""
        for program in self.programs:
            if not program.running():
                continue
            pid = program.process.pid
            try:
                done = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx",
                                       "-ex", "thread apply all bt"],
                                      capture_output=True, text=True, timeout=120)
                (self.out / f"stacks-{pid}.txt").write_text(done.stdout + done.stderr)
            except (OSError, subprocess.SubprocessError) as error:
                (self.out / f"stacks-{pid}.txt").write_text(f"no stacks: {error}\n")

    def background(self, command: list[str], log: str, env: dict | None = None,
                   cwd: Path | None = None) -> subprocess.Popen:
        """Starts COMMAND in its own process group, its output in LOG.log."""
        with open(self.out / f"{log}.log", "ab") as sink:
            process = subprocess.Popen(command, stdout=sink, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, env=env or self.env,
                                       cwd=cwd or self.out)
        self.processes.append(process)
        return process

    def _start_display(self) -> None:
        for _ in range(3):
            read, write = os.pipe()
            command = ["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", f"{self.spec.screen}x24",
                       "-nolisten", "tcp"]
            with open(self.out / "xvfb.log", "ab") as sink:
                server = subprocess.Popen(command, stdout=sink, stderr=subprocess.STDOUT,
                                          pass_fds=(write,), env=self.env)
            os.close(write)
            number = b""
            limit = time.monotonic() + 60
            os.set_blocking(read, False)
            while time.monotonic() < limit and server.poll() is None and not number.endswith(b"\n"):
                try:
                    chunk = os.read(read, 16)
                    if not chunk:
                        break
                    number += chunk
                except BlockingIOError:
                    time.sleep(0.05)
            os.close(read)
            if number.strip().isdigit():
                display = ":" + number.strip().decode()
                # The number is given once the server listens; a server that
                # took a display another one still held answers no client, and
                # a new one is started.
                try:
                    wait(f"Xvfb answering on {display}",
                         lambda: server.poll() is None and self.run(
                             ["xprop", "-root", "-display", display], status=True) == 0,
                         seconds=20)
                except Failure:
                    _stop(server)
                    continue
                self.processes.append(server)
                self.env["DISPLAY"] = display
                return
            _stop(server)
        raise Failure("Xvfb did not start (xvfb.log)")

    def _start_sound(self) -> None:
        runtime = self.work / "pulse"
        runtime.mkdir(mode=0o700)
        socket = runtime / "native"
        (runtime / "client.conf").write_text("autospawn = no\n")
        self.env.update(PULSE_SERVER=f"unix:{socket}",
                        PULSE_CLIENTCONFIG=str(runtime / "client.conf"))
        self.background(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                         "--disable-shm=yes", "--use-pid-file=no",
                         "--load=module-null-sink sink_name=lumora_null",
                         f"--load=module-native-protocol-unix socket={socket}"], "pulseaudio")
        wait("the sound daemon answering",
             lambda: self.run(["pactl", "info"], check=False, status=True) == 0)
        self.run(["pactl", "set-default-sink", "lumora_null"])

    def _start_input_method(self) -> None:
        if not Path("/usr/share/fcitx5/inputmethod/mozc.conf").exists():
            raise Failure("fcitx5-mozc is missing (run scripts/setup)")
        config = self.work / "config"
        (config / "fcitx5" / "conf").mkdir(parents=True)
        (config / "mozc").mkdir()
        # The default group: the US keyboard (input method off), then mozc,
        # which starts in hiragana with romaji input.
        (config / "fcitx5" / "profile").write_text(
            "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n"
            "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
            "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n[GroupOrder]\n0=Default\n")
        (config / "fcitx5" / "config").write_text(
            "[Hotkey/TriggerKeys]\n0=Control+space\n\n[Behavior]\nShareInputState=All\n")
        bus = self.work / "runtime" / "bus"
        self.background(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                         f"--address=unix:path={bus}"], "dbus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={bus}"
        wait("the session bus", bus.exists)
        self.env.update(QT_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx", GTK_IM_MODULE="fcitx")
        self.background(["fcitx5", "-D", "--disable=wayland,waylandim,kimpanel,notificationitem,"
                         "notifications,dbusmenu,ibusfrontend,fcitx4frontend,clipboard,emoji,"
                         "quickphrase,unicode,spell,imselector"], "fcitx5")
        wait("fcitx5 answering",
             lambda: self.run(["fcitx5-remote"], check=False, status=True) == 0)

    # -- commands ----------------------------------------------------------

    def run(self, command: list[str], check: bool = True, status: bool = False,
            seconds: float = 60, env: dict | None = None, text: bool = True):
        """Runs COMMAND on the display; its output (or its status)."""
        done = subprocess.run(command, env=env or self.env, capture_output=True, text=text,
                              timeout=seconds)
        if status:
            return done.returncode
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(command)}: status {done.returncode}: {done.stderr.strip()}")
        return done.stdout

    def tool(self, name: str, *args, check: bool = True) -> str:
        """Runs the build's test tool NAME (tests/NAME) off screen, with the leak
        check the tests have (no X library in it); its output."""
        env = dict(self.env, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS=self.tool_asan)
        return self.run([str(self.build / "tests" / name), *map(str, args)], check=check, env=env,
                        seconds=120)

    def icon(self, kind: str) -> Image:
        """The palette's icon of KIND as the program draws it (the figure book
        tool makes it with the palette's code), to be found on the screen
        whole (await_box, find_listed)."""
        path = self.out / f"icon-{kind}.ppm"
        self.tool("lumora_figure_book", "icon", kind, path)
        return Image.load(path)

    def record_sound(self, raw: Path) -> subprocess.Popen:
        """Starts recording the null sink's monitor into RAW (16-bit mono at 44.1
        kHz) and waits until the sound server records it; the recorder, to be
        stopped by the caller once the sound was played (the session ends it
        otherwise). Needs a scenario with sound."""
        with open(raw, "wb") as sink, open(self.out / "parec.log", "ab") as log:
            recorder = subprocess.Popen(
                ["parec", "-d", "lumora_null.monitor", "--raw", "--format=s16le",
                 "--rate=44100", "--channels=1"], stdout=sink, stderr=log,
                stdin=subprocess.DEVNULL, env=self.env)
        self.processes.append(recorder)
        wait("the null sink's monitor recorded",
             lambda: self.run(["pactl", "list", "short", "source-outputs"], check=False).strip())
        return recorder

    def xdotool(self, *args, check: bool = True) -> str:
        """xdotool on the display. A search walks the window tree; a window that
        closes meanwhile makes the server answer BadWindow, and xdotool stops
        as if nothing were found: such a search is made again."""
        command = ["xdotool", *map(str, args)]
        for _ in range(10):
            done = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                  timeout=60)
            if done.returncode == 0 or "X Error of failed request" not in done.stderr:
                break
            time.sleep(0.1)
        if check and done.returncode != 0 and args[0] != "search":
            raise Failure(f"xdotool {' '.join(map(str, args))}: {done.stderr.strip()}")
        return done.stdout

    # -- windows -----------------------------------------------------------

    def windows(self, name: str | None = None, classname: str | None = None,
                visible: bool = True) -> list[str]:
        """The windows whose title matches the regular expression NAME (or whose
        class name is CLASSNAME), oldest first."""
        args = ["search"] + (["--onlyvisible"] if visible else [])
        if name is not None:
            args += ["--name", name]
        else:
            args += ["--classname", classname or "lumora"]
        return self.xdotool(*args).split()

    def window(self, name: str | None = None, classname: str | None = None,
               what: str | None = None, seconds: float | None = None) -> str:
        """Waits for a visible window named NAME; the newest one."""
        found = wait(what or f"a window named {name or classname}",
                     lambda: self.windows(name, classname), seconds)
        return found[-1]

    def gone(self, window: str, what: str, seconds: float | None = None) -> None:
        wait(what, lambda: window not in self.windows(classname="lumora"), seconds)

    def answer(self, title: str, what: str, key: str = "Return") -> None:
        """Waits for a window whose title matches TITLE (a question, a note),
        gives the newest the keyboard, presses KEY (Return: its default
        button) and waits until it has gone."""
        window = self.window(title, what=f"{what}: shown")
        self.key(key, window=window)
        self.gone(window, f"{what}: answered")

    def geometry(self, window: str) -> Rect:
        """The window's screen rectangle x0, y0, x1, y1 (ends excluded)."""
        values = dict(line.split("=", 1)
                      for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        return x, y, x + w, y + h

    def inner(self, window: str) -> tuple[int, int]:
        """The screen point of the window's own top-left corner (inside its frame)."""
        return self.client(window)[:2]

    def client(self, window: str) -> Rect:
        """The screen rectangle x0, y0, x1, y1 of the window's own area, inside
        its frame (ends excluded)."""
        text = self.run(["xwininfo", "-id", window])
        x, y, w, h = (int(re.search(pattern + r":\s+(-?\d+)", text).group(1))
                      for pattern in ("Absolute upper-left X", "Absolute upper-left Y",
                                      "Width", "Height"))
        return x, y, x + w, y + h

    def activate(self, window: str) -> None:
        """Gives WINDOW the keyboard, and waits until it has it."""
        self.xdotool("windowactivate", "--sync", window, check=False)
        wait("the window given the keyboard", lambda: self.focused_on(window))

    def focused_on(self, window: str) -> bool:
        return self.xdotool("getactivewindow", check=False).strip() == window

    def menu(self, window: str, rights: int, item: str, first: str = "alt+z") -> set:
        """Chooses ITEM (its mnemonic key) of the menu RIGHTS to the right of
        the first one of WINDOW's menu bar, opened by its mnemonic FIRST (the
        author window's Alt+Z), and waits until the menus shown on the way
        have closed; the program's windows before."""
        self.activate(window)
        before = set(self.windows(classname="lumora"))

        def popups():
            return set(self.windows(classname="lumora")) - before

        self.key(first)
        shown = wait("the first menu shown", popups)
        menus = set(shown)
        for step in range(rights):
            self.key("Right")
            last = shown
            # The next menu in place of the last.
            shown = wait(f"menu {step + 2} shown", lambda: (now := popups()) != last and now)
            menus |= shown
        self.key(item)
        wait("the menu closed", lambda: not menus & set(self.windows(classname="lumora")))
        return before

    # -- the pointer and the keyboard --------------------------------------

    def move(self, x: int, y: int) -> None:
        """Brings the pointer to X Y and waits until the server reports it
        there. The server merges moves it has not yet taken from its queue
        into one, so on a busy machine a drag sent as eight quick moves could
        reach the program as one: waiting for each keeps them apart, as a
        hand's moves are. The answer to the query also comes after the
        server has sent the move on, so a press sent next reaches the
        program after it (a press that arrives with the pointer's move into
        another window can reach the program before the window knows the
        pointer is in)."""
        self.xdotool("mousemove", x, y)
        wait(f"the pointer at {x},{y}", lambda: self.pointer() == (x, y))

    rest = move

    def pointer(self) -> tuple[int, int]:
        values = dict(part.split(":") for part in self.xdotool("getmouselocation").split()[:2])
        return int(values["x"]), int(values["y"])

    def click(self, x: int, y: int, button: int = 1, count: int = 1) -> None:
        self.rest(x, y)
        self.xdotool("click", "--repeat", count, "--delay", 80, button)

    def double_click(self, x: int, y: int) -> None:
        self.click(x, y, count=2)

    def press(self, x: int, y: int, button: int = 1) -> None:
        self.rest(x, y)
        self.xdotool("mousedown", button)

    def release(self, x: int, y: int, button: int = 1) -> None:
        self.rest(x, y)
        self.xdotool("mouseup", button)

    def drag(self, points: list[tuple[int, int]], button: int = 1, steps: int = 8) -> None:
        """Presses at the first point, moves through the others in small steps,
        and lets go at the last."""
        self.press(*points[0], button=button)
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            for step in range(1, steps + 1):
                self.move(ax + (bx - ax) * step // steps, ay + (by - ay) * step // steps)
        self.release(*points[-1], button=button)

    def key(self, *keys: str, window: str | None = None) -> None:
        """Sends KEYS (xdotool names, e.g. ctrl+s) to the focused window, after
        giving WINDOW the keyboard when named."""
        if window:
            self.activate(window)
        self.xdotool("key", "--delay", 60, *keys)

    def type(self, text: str, window: str | None = None) -> None:
        if window:
            self.activate(window)
        self.x_screen().bind(text)
        self.xdotool("type", "--delay", 60, text)

    # -- the input method (a scenario with ime=True) -----------------------

    def ime_state(self) -> int:
        """The focused input context's state: 0 none, 1 keyboard, 2 the input
        method (mozc) on."""
        answer = self.run(["fcitx5-remote"], check=False, seconds=10).strip()
        return int(answer) if answer.isdigit() else -1

    def mozc_on(self) -> None:
        """Once a control of the program has an input context, switches it to
        mozc (hiragana, romaji input) and waits until mozc is active."""
        wait("an input context focused", lambda: self.ime_state() == 1)
        self.run(["fcitx5-remote", "-o"], seconds=30)
        wait("mozc active", lambda: self.run(["fcitx5-remote", "-n"], check=False, seconds=10)
             .strip() == "mozc" and self.ime_state() == 2)

    def mozc_off(self) -> None:
        self.run(["fcitx5-remote", "-c"], seconds=30)
        wait("the input method off", lambda: self.ime_state() == 1)

    def mozc_word(self, romaji: str, composed: Callable, converted: Callable | None = None,
                  committed: Callable | None = None, what: str = "") -> None:
        """Types ROMAJI through mozc and waits until COMPOSED (a probe: the kana
        shown as the preedit) holds; with CONVERTED, converts with space and
        waits until that probe holds; then commits with Return and, with
        COMMITTED, waits until that probe holds."""
        what = what or romaji
        self.xdotool("type", "--delay", 80, romaji)
        wait(f"{what}: composed", composed)
        if converted:
            self.xdotool("key", "space")
            wait(f"{what}: converted", converted)
        self.xdotool("key", "Return")
        if committed:
            wait(f"{what}: committed", committed)

    # -- screenshots -------------------------------------------------------

    def x_screen(self) -> XScreen:
        """Our own connection to the display, made when first needed."""
        if self.screen is None:
            self.screen = XScreen(self.env["DISPLAY"])
        return self.screen

    def shot(self, name: str | None = None) -> Image:
        """The whole screen, kept as NAME.ppm in the output folder."""
        self.shots += 1
        name = name or f"shot-{self.shots:03d}"
        path = self.out / f"{name}.ppm"
        screen = self.x_screen()
        image = Image(screen.width, screen.height, screen.grab(), path)
        image.save(path)
        return image

    def settled(self, what: str, rect: Rect | None = None, name: str | None = None,
                seconds: float | None = None) -> Image:
        """Waits until two screenshots in a row are alike (inside RECT); the last."""
        previous: list[Image] = []

        def alike():
            image = self.shot(name)
            same = bool(previous) and previous[-1].differing(image, rect) == 0
            previous[:] = [image]
            return image if same else None

        return wait(what, alike, seconds, interval=0.2)

    def changed(self, before: Image, what: str, rect: Rect | None = None,
                name: str | None = None, seconds: float | None = None) -> Image:
        """Waits until the screen differs from BEFORE inside RECT (what a click
        or a drag does has been drawn), then until it has settled; the last
        screenshot."""
        wait(what, lambda: self.shot(name).differing(before, rect) > 0, seconds)
        return self.settled(what, rect, name, seconds)

    def edited(self, before: Image, what: str, rect: Rect, name: str | None = None,
               seconds: float | None = None) -> Image:
        """As changed, for a text being edited inside RECT: its blinking caret
        (2 points wide) is no change, so only differences spread over more than
        4 points of a width count, both for the change and for the settling."""

        def differ(a: Image, b: Image) -> bool:
            x0, y0, x1, y1 = a._clip(rect)
            left = right = None
            for y in range(y0, y1):
                row_a, row_b = a.row(y, x0, x1), b.row(y, x0, x1)
                if row_a == row_b:
                    continue
                for i in range(0, len(row_a), 3):
                    if row_a[i:i + 3] != row_b[i:i + 3]:
                        left = i if left is None else min(left, i)
                        right = i if right is None else max(right, i)
                if (right - left) // 3 + 1 > 4:
                    return True
            return False

        wait(what, lambda: differ(self.shot(name), before), seconds)
        previous = [self.shot(name)]

        def still():
            image = self.shot(name)
            alike = not differ(image, previous[0])
            previous[0] = image
            return image if alike else None

        return wait(f"{what} (settled)", still, seconds, interval=0.2)

    def await_box(self, what: str, colour, rect: Rect | None = None, minimum: int = 30,
                  name: str | None = None, seconds: float | None = None) -> Rect:
        """Waits until the screen shows at least MINIMUM points of COLOUR inside
        RECT, their bounding box; or, COLOUR being a picture (Image, a palette
        icon), that picture whole, its box."""
        return wait(what, lambda: self.shot(name).look_for(colour, rect, minimum), seconds)

    def find_listed(self, what: str, colour, rect: Rect, name: str | None = None,
                    seconds: float | None = None) -> Rect:
        """Waits until the list in RECT (a palette's) shows at least 30 points of
        COLOUR, their bounding box, or the picture COLOUR whole (as await_box).
        A list that lacks it and is painted alike in two looks in a row is
        scrolled down a step by the wheel over its middle: it holds more
        entries than it shows."""
        previous: list[Image] = []

        def look():
            image = self.shot(name)
            box = image.look_for(colour, rect)
            if box is None and previous and previous[-1].differing(image, rect) == 0:
                self.click(*centre(rect), button=5)
            previous[:] = [image]
            return box

        return wait(what, look, seconds, interval=0.2)

    # -- the program -------------------------------------------------------

    def launch(self, *args, cwd: Path | None = None, log: str = "lumora",
               env: dict | None = None) -> Program:
        """Starts the real lumora with ARGS (a book's path, say)."""
        command = [str(self.build / "app" / "lumora"), *map(str, args)]
        process = self.background(command, log, env=env, cwd=cwd)
        program = Program(self, process, self.out / f"{log}.log")
        self.programs.append(program)
        return program

    def page_picture(self, book, name: str, cwd: Path | None = None,
                     seconds: float = 80) -> Image:
        """Opens BOOK with LUMORA_SCREENSHOT: the program writes a picture of its
        page as the window shows it (once the start-up picture has gone and the
        page was painted) into NAME.ppm and closes itself. Fails when it does
        not close with status 0 (a message waiting, say) within SECONDS."""
        path = self.out / f"{name}.ppm"
        path.unlink(missing_ok=True)
        program = self.launch(book, cwd=cwd, log=name,
                              env=dict(self.env, LUMORA_SCREENSHOT=str(path)))
        status = program.wait_ended(f"{book} showed its page and closed (a message waiting?)",
                                    seconds)
        check(status == 0 and path.exists(),
              f"{book}: the program that pictures its page ended with status {status}"
              f"{'' if path.exists() else ' and no picture'} ({name}.log)")
        return Image.load(path)

    def open_book(self, book: Path, page: tuple = GREEN, env: dict | None = None) -> Opened:
        """Starts the program on BOOK (from its folder, with ENV when given) and
        waits for its page of colour PAGE and its author window, the start-up
        picture gone. The program is the session's last (Session.programs)."""
        self.launch(book.name, cwd=book.parent, env=env)
        page_x, page_y, _, _ = self.await_box("the page shown", page, name="open")
        window = self.author_window(book.name)
        return Opened(window, self.geometry(window)[0], page_x, page_y)

    def open_alone(self, book: Path, log: str = "lumora", page: tuple = GREEN):
        """Opens BOOK (its program's output in LOG.log); the screen point of the
        page's top-left corner and the author window, once the start-up
        picture has gone and left the author window the program's only one."""
        self.launch(book.name, cwd=book.parent, log=log)
        corner = wait(f"{log}: the page shown", lambda: self.shot("page").first(page))
        window = self.window(re.escape(book.name), what=f"{log}: the author window")
        wait(f"{log}: the start-up picture gone",
             lambda: len(self.windows(classname="lumora")) == 1)
        return corner, window

    def present_tool_book(self, tool: str) -> tuple[str, int, int]:
        """Writes the book of the book tool TOOL as book.lmm (its page 1
        green), opens and presents it; the presentation window and its
        page's corner on the screen, once the start-up picture has gone."""
        book = self.out / "book.lmm"
        self.tool(tool, "write", book)
        self.launch(book.name, cwd=self.out)
        self.await_box("the page shown", GREEN, name="open")
        author = self.window(r"book\.lmm", what="the author window")
        self.key("ctrl+Return", window=author)
        present = self.window(PROGRAM_TITLE, what="the presentation window")
        qx, qy, _, _ = self.await_box("the presented page", GREEN, name="present")
        # The start-up picture stands over the middle of the screen for a while.
        wait("the page clear of the start-up picture",
             lambda: (lambda i: i.pixel(qx + 400, qy + 300) == GREEN
                      and i.pixel(qx + 250, qy + 220) == GREEN)(self.shot("clear")))
        return present, qx, qy

    def author_window(self, book: str, seconds: float | None = None) -> str:
        """The author window of the book named BOOK, once its start-up picture
        has gone (it stands over the page until its time is up or it is
        clicked; a click meant for the page must not close it instead)."""
        window = self.window(re.escape(book), what=f"the author window of {book}",
                             seconds=seconds)
        self.splash_gone()
        return window

    def splash_gone(self) -> None:
        wait("the start-up picture gone", lambda: not self.windows("^Opening$"))

    def save(self, window: str, book: Path, key: str = "ctrl+s") -> None:
        """Saves with KEY in WINDOW and waits until BOOK is written; a question
        about replacing it is answered with its default, OK."""
        before = _signature(book)
        windows = set(self.windows(classname="lumora"))
        self.key(key, window=window)

        def written():
            return _signature(book) not in (before, None) and _complete(book)

        def asked():
            new = [w for w in self.windows(classname="lumora") if w not in windows]
            return new[-1] if new else None

        result = wait(f"{book.name} saved or a question asked", lambda: written() or asked())
        if result is not True:
            self.shot("save-question")
            self.key("Return", window=result)
            wait(f"{book.name} saved", written)


def _signature(path: Path):
    """What changes when a file is written anew or in place, whatever the file
    system's time resolution."""
    try:
        info = path.stat()
    except FileNotFoundError:
        return None
    return info.st_ino, info.st_size, info.st_mtime_ns, info.st_ctime_ns


def _complete(path: Path) -> bool:
    """A file no longer growing: two sizes a moment apart agree."""
    size = path.stat().st_size
    time.sleep(0.2)
    return size > 0 and path.stat().st_size == size
