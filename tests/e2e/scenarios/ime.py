"""Japanese typed through fcitx5 with mozc into the text editor's input control."""

import signal

from lumora_e2e import Failure, Session, check, scenario, wait


@scenario(wm=False, ime=True, screen="1024x768")
def ime(s: Session):
    """In the probe window holding the editor's input control, mozc is switched
    on and "aiueo", "kanji" and "nihongo" are typed, converted with space and
    committed with Return: the store holds あいうえお, a conversion of かんじ
    (漢字 expected) and 日本語, also as written at exit, and its record holds
    the text in code page 932."""
    probe = s.build / "tests" / "ime" / "lumora_ime_probe"
    check(probe.exists(), f"{probe} is missing (build the target lumora_ime_probe)")
    committed_file = s.out / "committed.txt"
    log = s.out / "probe.log"
    # The probe logs every preedit and commit it gets on its standard error.
    process = s.background([str(probe), str(committed_file)], "probe")

    def lines(prefix):
        return [line[len(prefix):] for line in log.read_text(encoding="utf-8").splitlines()
                if line.startswith(prefix)]

    def alive():
        check(process.poll() is None, f"the probe has ended (status {process.returncode})")
        return True

    window = s.window("^Lumora IME probe$", what="the probe window shown")
    # No window manager: the window gets the X input focus directly, and a
    # click in its field.
    s.xdotool("windowfocus", "--sync", window)
    x, y, _, _ = s.geometry(window)
    s.click(x + 40, y + 30)
    s.mozc_on()

    def held_text():
        # The text without its last line ends (as the shell reads a file).
        if not committed_file.exists():
            return None
        return committed_file.read_text(encoding="utf-8").rstrip("\n")

    record_file = s.out / "committed.txt.hex"

    def written():
        try:
            info = record_file.stat()
        except FileNotFoundError:
            return None
        return info.st_ino, info.st_mtime_ns, info.st_size

    def holds(text):
        """The text the probe's store holds is TEXT: asked for on SIGUSR1,
        the next request only once the probe has written both files (the
        record last), so that none is still being written when the files
        are read or removed."""
        alive()
        before = written()
        process.send_signal(signal.SIGUSR1)
        wait("the probe writing its text", lambda: alive() and written() != before)
        return held_text() == text

    text = ""
    # name, romaji, the kana composed, the word expected, whether another
    # conversion than the dictionary's first candidate passes too.
    words = [("hiragana", "aiueo", "あいうえお", "あいうえお", False),
             ("kanji", "kanji", "かんじ", "漢字", True),
             ("nihongo", "nihongo", "にほんご", "日本語", False)]
    for name, romaji, kana, expected, lenient in words:
        before = len(lines("commit: "))

        def composed():
            alive()
            if f"preedit: {kana}" not in log.read_text(encoding="utf-8").splitlines():
                return False
            if expected != kana:
                s.shot(f"{name}-composing")
            return True

        shown = kana

        def converted():
            # The conversion shown, as the preedit before it is committed.
            nonlocal shown
            alive()
            preedits = lines("preedit: ")
            if not preedits or preedits[-1] in ("", kana):
                return False
            s.shot(f"{name}-converted")
            shown = preedits[-1]
            return True

        s.mozc_word(romaji, composed, converted if expected != kana else None,
                    lambda: alive() and len(lines("commit: ")) == before + 1, what=name)
        got = lines("commit: ")[before]
        text += got
        try:
            wait(f"{name}: the store holding {text!r}", lambda: holds(text))
        except Failure:
            held = held_text()
            raise Failure(f"{name}: the window holds {held!r}, expected {text!r}") from None
        check(got == shown, f"{name}: preedit showed {shown!r} but {got!r} was committed")
        if lenient:
            check(got == expected or (got and got != kana),
                  f"{name}: {romaji} gives {got!r}, not converted")
            if got != expected:
                print(f"{name}: {romaji} gives {got} (converted; the first candidate is not "
                      f"{expected})")
        else:
            check(got == expected, f"{name}: {romaji} gives {got!r}, expected {expected}")

    # The probe writes its text once more as it ends on SIGTERM.
    committed_file.unlink()
    process.terminate()
    status = wait("the probe ended", lambda: process.poll() is not None and (process.returncode,))[0]
    held = held_text()
    check(status == 0 and held == text, f"text written at exit: status {status}, {held!r}")
    # The store's record holds the text as the book file will: code page 932.
    expected_hex = text.encode("cp932").hex()
    record = record_file.read_text()
    check(expected_hex and expected_hex in record,
          f"record: {record.strip()!r} lacks {expected_hex}")
