#!/usr/bin/python3
"""Audacity 3.2 applies the LV2 to a stereo test signal as a user's macro
would: the signal imported from a WAV file, selected, the effect applied
from its factory defaults, a factory preset and a user preset, and the
result exported as a 32-bit float WAV file. Each export must match
talvorine-render on the same signal and settings to within GATE_DB: the RMS
of the difference over the RMS of the renderer's output, worst channel.

  audacity_test.py WORK_DIR TALVORINE_RENDER PLUGIN_URI

audacity_test.sh sets up HOME and LV2_PATH. Audacity runs once, on its own
Xvfb display, and is never started again: its death fails the test.
"""

import base64
import errno
import fcntl
import os
import re
import select
import signal
import subprocess
import sys
import time
from pathlib import Path

import numpy

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "ardour"))
import wavfile  # noqa: E402

# The plug-in's latency here is 4 samples, which Audacity 3.2.4 leaves in:
# LV2Wrapper::ConnectControlPorts connects the latency port to its own slot
# and then, with the other control ports, to a scratch one, so Audacity reads
# 0. Its export lines up with the renderer's, which leaves the latency in.
RATE = 48000
SECONDS = 3
GATE_DB = -100.0
# Settings that change the sound this much or less leave a case proving
# nothing about them.
DISTINCT_DB = -20.0
# Audacity 3.2 runs an LV2 in blocks of its LV2 "BufferSize" setting.
AUDACITY_BLOCK = 8192
START_SECONDS = 60.0
COMMAND_SECONDS = 30.0
# All waits end by then, inside ctest's timeout.
TOTAL_SECONDS = 100.0
# mod-script-pipe reads a command with fgets into 1024 bytes: a longer line
# would arrive as two commands.
LONGEST_COMMAND = 1022
PIPE_TO = f"/tmp/audacity_script_pipe.to.{os.getuid()}"
PIPE_FROM = f"/tmp/audacity_script_pipe.from.{os.getuid()}"
REPLY_END = re.compile(rb"BatchCommand finished: [^\n]*\n\n")
# wxWidgets' title for the dialog Audacity's crash handler opens.
CRASH_DIALOG = "Debug report"

# (what the case shows, Audacity's "Use Preset" entry, the values of the user
# preset it names, by port symbol, the renderer's arguments).
# Audacity 3.2.4 ignores an LV2 effect's own scripting parameters
# ("MAIN_Frequency=0.3"): Effect::VisitSettings takes them for an effect
# without built-in parameters, so LV2Effect::LoadSettings never sees them,
# and the effect runs with whatever settings it had. Values a user sets
# reach the plug-in through Audacity's presets, as here.
CASES = [
    ("factory defaults, which Audacity takes from the ports", "<Factory Defaults>", None, []),
    ("factory preset \"Drift Pad\" from the preset bundle", "Factory Preset:Drift Pad", None,
     ["--preset", "Drift Pad"]),
    ("a continuous control and a switch set in a user preset", "User Preset:TwoControls",
     {"MAINFrequency": 0.3, "Harmonic": 0}, ["-p", "MAINFrequency=0.3", "-p", "Harmonic=0"]),
]


class Failure(Exception):
    pass


class Lost(Failure):
    """Audacity died or stopped answering: no further case can run."""


def test_signal():
    """Noise bursts of changing level over two saws, the sides different, to
    move the filter's envelope and show any mix-up of the sides."""
    t = numpy.arange(SECONDS * RATE) / RATE
    noise = numpy.random.default_rng(7).uniform(-1.0, 1.0, (2, t.size))
    bursts = 0.5 + 0.5 * numpy.sin(2 * numpy.pi * 1.5 * t) ** 8
    saws = [2.0 * ((t * f) % 1.0) - 1.0 for f in (110.0, 164.0)]
    return (0.2 * noise * bursts + 0.15 * numpy.stack(saws)).astype(numpy.float32)


def plugin_info(plugin_uri):
    """The LV2's name and author, and its input control ports as lilv reads
    them: symbol -> (name, default, minimum, maximum)."""
    info = subprocess.run(["lv2info", plugin_uri], capture_output=True, text=True, check=True).stdout
    field = lambda name: re.search(rf"^\s*{name}:\s*(.*?)\s*$", info, re.MULTILINE).group(1)  # noqa: E731
    ports = {}
    for block in re.split(r"\n\s*Port \d+:\n", info)[1:]:
        if "#ControlPort" in block and "#InputPort" in block:
            fields = dict(re.findall(r"^\s*(Symbol|Name|Minimum|Maximum|Default):\s*(.*?)\s*$", block,
                                     re.MULTILINE))
            ports[fields["Symbol"]] = (fields["Name"], *(float(fields[k]) for k in ("Default", "Minimum", "Maximum")))
    return field("Name"), field("Author"), ports


def command_id(name):
    """Audacity's command for an effect: its name's words capitalised and
    run together."""
    return "".join(word[:1].upper() + word[1:].lower() for word in name.split())


def write_user_presets(home, name, author, ports):
    """The cases' user presets in Audacity's plug-in settings, as its effect
    dialog saves them: every input control port, keyed by port name with
    spaces as underscores. Returns why a preset could not be written, by
    preset."""
    settings_id = base64.b64encode(f"Effect_LV2_{author}_{name}".encode()).decode()
    lines = ["pluginsettingsversion=1.0"]
    problems = {}
    for _, preset, values, _ in CASES:
        if values is None:
            continue
        unknown = sorted(set(values) - set(ports))
        outside = sorted(s for s in set(values) - set(unknown) if not ports[s][2] <= values[s] <= ports[s][3])
        if unknown:
            problems[preset] = f"no control port {', '.join(unknown)} (control ports: {', '.join(ports) or 'none'})"
        elif outside:
            problems[preset] = f"{', '.join(outside)} out of the port's range"
        else:
            merged = {symbol: values.get(symbol, port[1]) for symbol, port in ports.items()}
            parameters = " ".join(f'{re.sub(r"[ /:=]", "_", ports[s][0])}="{v:.9g}"' for s, v in merged.items())
            group = f"pluginsettings/base64:{settings_id}/private/UserPresets/{preset.split(':', 1)[1]}"
            lines += ["[" + re.sub(r"([:=])", r"\\\1", group) + "]", f"Parameters={parameters}"]
    (home / ".audacity-data" / "pluginsettings.cfg").write_text("\n".join(lines) + "\n")
    return problems


def registry_entry(home, plugin_uri):
    """What Audacity registered of the plug-in."""
    registry = (home / ".audacity-data" / "pluginregistry.cfg").read_text(errors="replace")
    entry = re.search(r"^Path=" + re.escape(plugin_uri) + r"\n((?:[^[\n].*\n)*)", registry, re.MULTILINE)
    return " ".join(entry.group(1).split()) if entry else "nothing"


class Audacity:
    """Audacity on its own Xvfb display, and its scripting pipe."""

    def __init__(self, work, deadline):
        self.work = work
        self.deadline = deadline
        self.log_path = work / "audacity.log"
        self.processes = []
        self.process = None
        self.to_pipe = self.from_pipe = None
        self.pending = b""

    def start(self):
        self.free_pipes()
        self.display = self.start_xvfb()
        # TMPDIR: where a crash report goes.
        env = dict(os.environ, DISPLAY=self.display, NO_AT_BRIDGE="1", JACK_NO_START_SERVER="1",
                   TMPDIR=str(self.work))
        # Audacity 3.2.4 appends a relative "lv2" to LV2_PATH, which lilv
        # reads from the working folder and crashes on: start it where there
        # is none.
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(["audacity"], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, start_new_session=True,
                                            cwd=os.environ["HOME"])
        self.processes.append(self.process)

    @staticmethod
    def free_pipes():
        """Removes pipes nothing listens on; refuses to run beside another
        Audacity of this user that does (the names hold only the user id)."""
        if not os.path.exists(PIPE_TO):
            return
        try:
            os.close(os.open(PIPE_TO, os.O_WRONLY | os.O_NONBLOCK))
        except OSError as error:
            if error.errno != errno.ENXIO:
                raise
            for path in (PIPE_TO, PIPE_FROM):
                if os.path.exists(path):
                    os.unlink(path)
            return
        raise Failure(f"another Audacity of this user listens on {PIPE_TO}")

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            ready = select.select([numbers], [], [], 20)[0]
            number = numbers.readline().strip() if ready else ""
        if not number:
            raise Failure(f"Xvfb gave no display (status {xvfb.poll()})")
        return ":" + number

    def stop(self):
        for handle in (self.to_pipe, self.from_pipe):
            if handle is not None:
                os.close(handle)
        # Each runs in a process group of its own, with what it started; the
        # group of a process already waited for may belong to another.
        for kill in (signal.SIGTERM, signal.SIGKILL):
            for process in self.processes:
                if process.returncode is None:
                    try:
                        os.killpg(process.pid, kill)
                    except ProcessLookupError:
                        pass
            for process in self.processes:
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    pass
        # Audacity removes its pipes only when it quits.
        try:
            self.free_pipes()
        except Failure:
            pass

    def log_tail(self, lines=30):
        text = self.log_path.read_text(errors="replace").splitlines()
        return "\n".join("    " + line for line in text[-lines:])

    def window_titles(self):
        try:
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=self.display),
                                  capture_output=True, text=True, timeout=10).stdout
        except (OSError, subprocess.TimeoutExpired):
            return []
        return sorted(set(re.findall(r'^\s+0x[0-9a-f]+ "([^"]*)"', tree, re.MULTILINE)) - {""})

    def check_alive(self, doing, look_for_crash=False):
        status = self.process.poll()
        if status is not None:
            raise Lost(f"Audacity died (status {status}) {doing}; the end of its output:\n{self.log_tail()}")
        # Audacity's crash handler keeps the process alive behind a dialog.
        if look_for_crash and any(t.startswith(CRASH_DIALOG) for t in self.window_titles()):
            raise Lost(f"Audacity crashed {doing} (its crash report dialog is open); the end of its output:\n"
                       f"{self.log_tail()}")

    def connect(self):
        """Opens the pipes once Audacity has made them, then waits until it
        has a project to run commands in."""
        deadline = min(time.monotonic() + START_SECONDS, self.deadline)
        doing = "while it started"
        while self.to_pipe is None:
            self.check_alive(doing)
            try:
                # Fails until Audacity's pipe thread has opened its end.
                self.to_pipe = os.open(PIPE_TO, os.O_WRONLY | os.O_NONBLOCK)
            except OSError as error:
                if error.errno not in (errno.ENOENT, errno.ENXIO):
                    raise
                if time.monotonic() > deadline:
                    self.check_alive(doing, look_for_crash=True)
                    raise Lost(f"no scripting pipe {PIPE_TO} from Audacity within {START_SECONDS:.0f} s; "
                               f"windows open: {self.window_titles()}; the end of its output:\n{self.log_tail()}")
                time.sleep(0.1)
        fcntl.fcntl(self.to_pipe, fcntl.F_SETFL, fcntl.fcntl(self.to_pipe, fcntl.F_GETFL) & ~os.O_NONBLOCK)
        self.from_pipe = os.open(PIPE_FROM, os.O_RDONLY | os.O_NONBLOCK)
        # Until then the whole reply to a command is one empty line, where a
        # real reply ends with the command's status and an empty line.
        while self.command("Message: Text=ready", deadline, doing, not_ready=b"\n") is None:
            time.sleep(0.2)

    def command(self, text, deadline=None, doing=None, not_ready=None):
        """Sends one command and returns Audacity's reply, or None if the
        reply was not_ready and nothing followed it for a while."""
        doing = doing or f"on '{text}'"
        deadline = deadline or min(time.monotonic() + COMMAND_SECONDS, self.deadline)
        if len(text) > LONGEST_COMMAND:
            raise Failure(f"command longer than the pipe takes ({len(text)} bytes): {text}")
        try:
            os.write(self.to_pipe, (text + "\n").encode())
        except BrokenPipeError:
            self.check_alive(doing)
            raise Lost(f"Audacity closed its scripting pipe {doing}")
        quiet_since = last_look = time.monotonic()
        while True:
            end = REPLY_END.search(self.pending)
            if end:
                reply, self.pending = self.pending[:end.end()], self.pending[end.end():]
                return reply.decode(errors="replace")
            now = time.monotonic()
            if not_ready is not None and self.pending == not_ready and now - quiet_since > 0.5:
                self.pending = b""
                return None
            self.check_alive(doing, look_for_crash=now - last_look > 2.0)
            last_look = now if now - last_look > 2.0 else last_look
            if now > deadline:
                raise Lost(f"no reply from Audacity {doing}; windows open: {self.window_titles()}; the end "
                           f"of its output:\n{self.log_tail()}")
            try:
                chunk = os.read(self.from_pipe, 65536)
            except BlockingIOError:
                chunk = b""
            if chunk:
                self.pending += chunk
                quiet_since = now
            else:
                time.sleep(0.02)

    def run(self, text, explain=lambda: ""):
        """A command that must succeed."""
        reply = self.command(text)
        if not reply.rstrip().endswith("BatchCommand finished: OK"):
            raise Failure(f"Audacity answered '{text}' with:\n    " + reply.strip().replace("\n", "\n    ")
                          + explain())
        return reply


def rms_db(difference, reference):
    """RMS of the difference over RMS of the reference, worst channel."""
    rms = lambda x: numpy.sqrt(numpy.mean(numpy.square(x.astype(numpy.float64)), axis=1))  # noqa: E731
    with numpy.errstate(divide="ignore"):
        return float(numpy.max(20.0 * numpy.log10(rms(difference) / rms(reference))))


def read_wav(path):
    rate, channels = wavfile.read(path)
    return rate, numpy.array(channels, dtype=numpy.float32)


def run_case(audacity, effect, explain, render, work, index, case):
    """Returns the renderer's output, Audacity's against it in dB and the
    peak difference."""
    _, preset, _, render_arguments = case
    source = work / "signal.wav"
    exported = work / f"audacity-{index}.wav"
    rendered = work / f"render-{index}.wav"
    result = subprocess.run([render, "-b", str(AUDACITY_BLOCK), *render_arguments, "-o", str(rendered), str(source)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise Failure(f"talvorine-render failed: {result.stderr.strip()}")
    # Whatever an earlier case left goes first.
    for command in ("SelectAll:", "RemoveTracks:", f'Import2: Filename="{source}"', "SelectAll:"):
        audacity.run(command)
    audacity.run(f'{effect}: Use_Preset="{preset}"', explain)
    audacity.run(f'Export2: Filename="{exported}" NumChannels=2')

    rate, got = read_wav(exported)
    reference_rate, want = read_wav(rendered)
    if (rate, got.shape) != (reference_rate, want.shape):
        raise Failure(f"Audacity exported {got.shape} at {rate} Hz, the renderer {want.shape} at {reference_rate} Hz")
    if not numpy.all(numpy.isfinite(got)):
        raise Failure("Audacity's export holds samples that are not finite")
    return want, rms_db(got - want, want), float(numpy.max(numpy.abs(got - want)))


def main():
    work, render, plugin_uri = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    home = Path(os.environ["HOME"])
    deadline = time.monotonic() + TOTAL_SECONDS
    # A SIGTERM (ctest's timeout) leaves through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL  stopped from outside"))
    name, author, ports = plugin_info(plugin_uri)
    effect = command_id(name)
    problems = write_user_presets(home, name, author, ports)
    wavfile.write(work / "signal.wav", RATE, test_signal().tolist())
    explain = lambda: f"\n  Audacity's registry entry for the plug-in: {registry_entry(home, plugin_uri)}"  # noqa: E731

    passed = True
    audacity = Audacity(work, deadline)
    references = []
    try:
        audacity.start()
        audacity.connect()
        for index, case in enumerate(CASES):
            try:
                if case[1] in problems:
                    raise Failure(problems[case[1]])
                reference, level, peak = run_case(audacity, effect, explain, render, work, index, case)
            except Lost:
                raise
            except Failure as failure:
                print(f"FAIL  {case[0]}: {failure}")
                passed = False
                continue
            alike = [CASES[i][0] for i, other in enumerate(references)
                     if rms_db(reference - other, other) <= DISTINCT_DB]
            references.append(reference)
            ok = level <= GATE_DB and not alike
            passed = passed and ok
            print(f"{'ok  ' if ok else 'FAIL'}  {case[0]}: Audacity's export against the renderer {level:.1f} dB "
                  f"RMS, peak difference {peak:.2e} (gate {GATE_DB:.0f} dB)"
                  + (f"; but the renderer's output is within {DISTINCT_DB:.0f} dB of {', '.join(alike)}'s"
                     if alike else ""))
    except Failure as failure:
        print(f"FAIL  {failure}")
        passed = False
    finally:
        audacity.stop()
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
