"""The end-to-end harness: the real lumora on a private X display, driven as a
teacher drives it and looked at through screenshots.

A scenario is a function decorated with @scenario. It gets a Session whose
display, window manager, input method and sound sink are those the scenario
asked for, and a fresh data folder; it starts the program, acts, and checks
what must be seen. Every wait is for a state, bounded in time; a failed
check raises Failure, and the runner keeps the screenshots and logs.
"""

from __future__ import annotations

import dataclasses
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Callable, Iterable

# Seconds a single wait may take before the scenario fails. A loaded two-core
# machine running several scenarios side by side is slow, not stuck.
STEP_SECONDS = float(os.environ.get("LUMORA_E2E_STEP_SECONDS", "40"))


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


def wait(what: str, probe: Callable, seconds: float | None = None, interval: float = 0.1):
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

    def points(self, colour, rect: Rect | None = None) -> Iterable[tuple[int, int]]:
        """Every point of exactly COLOUR inside RECT."""
        want = bytes(colour)
        x0, y0, x1, y1 = self._clip(rect)
        for y in range(y0, y1):
            row = self.row(y, x0, x1)
            x = row.find(want)
            while x >= 0:
                if x % 3 == 0:
                    yield x0 + x // 3, y
                x = row.find(want, x + 1)

    def count(self, colour, rect: Rect | None = None) -> int:
        return sum(1 for _ in self.points(colour, rect))

    def box(self, colour, rect: Rect | None = None, minimum: int = 30) -> Rect | None:
        """The bounding box (x0, y0, x1, y1, both ends included) of the points
        of COLOUR in RECT, or None when fewer than MINIMUM have it."""
        xs, ys = [], []
        for x, y in self.points(colour, rect):
            xs.append(x)
            ys.append(y)
        if len(xs) < minimum:
            return None
        return min(xs), min(ys), max(xs), max(ys)

    def differing(self, other: "Image", rect: Rect | None = None, tolerance: int = 0) -> int:
        """How many points of RECT differ from OTHER by more than TOLERANCE in a
        channel."""
        x0, y0, x1, y1 = self._clip(rect)
        changed = 0
        for y in range(y0, y1):
            a, b = self.row(y, x0, x1), other.row(y, x0, x1)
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
        for program in self.programs:
            program.stop()
        for process in reversed(self.processes):
            _stop(process)
        end_marked(self.env[MARKER])
        shutil.rmtree(self.work, ignore_errors=True)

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
            command = ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.spec.screen}x24",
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
                self.processes.append(server)
                self.env["DISPLAY"] = ":" + number.strip().decode()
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
        bus = self.background(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                               f"--address=unix:path={self.work / 'runtime' / 'bus'}"], "dbus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={self.work / 'runtime' / 'bus'}"
        wait("the session bus", lambda: (self.work / "runtime" / "bus").exists())
        del bus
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
        """Runs the build's test tool NAME (tests/NAME) off screen; its output."""
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        return self.run([str(self.build / "tests" / name), *map(str, args)], check=check, env=env,
                        seconds=120)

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

    def geometry(self, window: str) -> Rect:
        """The window's screen rectangle x0, y0, x1, y1 (ends excluded)."""
        values = dict(line.split("=", 1)
                      for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        return x, y, x + w, y + h

    def inner(self, window: str) -> tuple[int, int]:
        """The screen point of the window's own top-left corner (inside its frame)."""
        text = self.run(["xwininfo", "-id", window])
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", text).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", text).group(1))
        return x, y

    def activate(self, window: str) -> None:
        """Gives WINDOW the keyboard, and waits until it has it."""
        self.xdotool("windowactivate", "--sync", window, check=False)
        wait("the window given the keyboard",
             lambda: self.xdotool("getactivewindow", check=False).strip() == window)

    def focused_on(self, window: str) -> bool:
        return self.xdotool("getactivewindow", check=False).strip() == window

    # -- the pointer and the keyboard --------------------------------------

    def move(self, x: int, y: int) -> None:
        self.xdotool("mousemove", x, y)

    def rest(self, x: int, y: int) -> None:
        """Brings the pointer to X Y and waits until the server reports it
        there: a press that arrives with the pointer's move into another
        window can reach the program before the window knows the pointer is
        in."""
        self.move(x, y)
        wait(f"the pointer at {x},{y}", lambda: self.pointer() == (x, y))
        # The program hears of the move through the server; a round trip of
        # the server after it orders the press after the move.
        self.xdotool("getmouselocation")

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
        self.xdotool("type", "--delay", 60, text)

    # -- screenshots -------------------------------------------------------

    def shot(self, name: str | None = None) -> Image:
        """The whole screen, kept as NAME.ppm in the output folder. A window
        that goes while the screen is read fails the capture: it is taken
        again."""
        self.shots += 1
        name = name or f"shot-{self.shots:03d}"
        path = self.out / f"{name}.ppm"
        last = ""
        for _ in range(10):
            done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                  env=self.env, capture_output=True, timeout=60)
            if done.returncode == 0 and done.stdout[:2] == b"P6":
                path.write_bytes(done.stdout)
                return Image.from_ppm(done.stdout, path)
            last = done.stderr.decode(errors="replace").strip()
            time.sleep(0.3)
        raise Failure(f"no screenshot: {last}")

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

    def await_box(self, what: str, colour, rect: Rect | None = None, minimum: int = 30,
                  name: str | None = None, seconds: float | None = None) -> Rect:
        """Waits until the screen shows at least MINIMUM points of COLOUR inside
        RECT; their bounding box."""
        return wait(what, lambda: self.shot(name).box(colour, rect, minimum), seconds)

    # -- the program -------------------------------------------------------

    def launch(self, *args, cwd: Path | None = None, log: str = "lumora",
               env: dict | None = None) -> Program:
        """Starts the real lumora with ARGS (a book's path, say)."""
        command = [str(self.build / "app" / "lumora"), *map(str, args)]
        process = self.background(command, log, env=env, cwd=cwd)
        program = Program(self, process, self.out / f"{log}.log")
        self.programs.append(program)
        return program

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
