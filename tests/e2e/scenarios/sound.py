"""Real sound through the sound objects' player and the movie player (the
build's tests/sound/lumora_sound_tests), without a sound server and into the
session's null sink."""

import subprocess

from lumora_e2e import Failure, Session, check, loud_seconds, scenario

TESTS = "sound/lumora_sound_tests"


def sound_tests(s: Session, mode: str, env: dict, seconds: float) -> None:
    """Runs the sound tests in MODE (LUMORA_SOUND) off screen; their output in
    MODE.log, whose end is shown when they fail."""
    program = s.build / "tests" / TESTS
    check(program.exists(), f"{program} is missing (build the target lumora_sound_tests)")
    env = dict(env, LUMORA_SOUND=mode, QT_QPA_PLATFORM="offscreen")
    path = s.out / f"{mode}.log"
    try:
        with open(path, "wb") as sink:
            status = subprocess.run([str(program)], stdout=sink, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, env=env, timeout=seconds).returncode
    except subprocess.TimeoutExpired:
        raise Failure(f"the sound tests ({mode}) took longer than {seconds} s ({mode}.log)")
    lines = path.read_text(errors="replace").splitlines()
    check(status == 0, f"the sound tests ({mode}) failed with status {status} ({mode}.log): "
                       + "\n".join(lines[-30:]))


@scenario(wm=False, seconds=180)
def sound_silent(s: Session):
    """With no sound server at all, a sound button opens nothing and nothing
    crashes."""
    # A server that is not there, and no daemon started in its place.
    empty = s.work / "nosound"
    empty.mkdir(mode=0o700)
    (empty / "client.conf").write_text("autospawn = no\n")
    env = dict(s.env, XDG_RUNTIME_DIR=str(empty), PULSE_CLIENTCONFIG=str(empty / "client.conf"),
               PULSE_SERVER=f"unix:{empty / 'none'}")
    sound_tests(s, "silent", env, seconds=120)


@scenario(wm=False, sound=True, seconds=300)
def sound_played(s: Session):
    """A sound button plays a 2 s 440 Hz WAV to its end, where the end notice
    closes the player, and truncated WAVs close it silently; a 2 s MP4 plays
    through the movie player to its end and random bytes named ".mp4" open
    nothing; the null sink's monitor hears at least half a second of sound
    without a break."""
    raw = s.out / "monitor.raw"
    recorder = s.record_sound(raw)
    sound_tests(s, "audio", s.env, seconds=240)
    recorder.terminate()
    recorder.wait(10)
    heard = loud_seconds(raw)
    (s.out / "heard.txt").write_text(f"{heard:.1f} s of sound without a break\n")
    check(heard >= 0.5, f"the monitor heard {heard:.1f} s of sound without a break, "
                        "expected at least 0.5 s")
