"""Checks what Ardour made of the plug-in (session.lua's logs and captures)
against the plug-in's own renderer.

  compare.py check RENDER PRESETS_JSON DIR   checks the sessions in DIR/{lv2,vst3}/N
  compare.py controls PRESETS_JSON LOG       checks one VST3 session's read-back
"""

import json
import math
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import wavfile

RATE = 48000
TEMPO = 120.0
MASK = (1 << 64) - 1
# Ardour's plug-in has settled in silence before the transport rolls; the
# renderer's gets the same silence ahead of the signal, two seconds (four
# beats), and the synced transport reaches beat 0 where the signal starts.
SETTLE_SECONDS = 2
SETTLE_BEATS = SETTLE_SECONDS * TEMPO / 60.0
# Ardour cuts its blocks elsewhere than the renderer does, which moves the
# filter's rounding; resonant settings carry that to about -70 dB.
AGREEMENT_DB = -60.0
# A synced pattern restarts where play starts, and its outputs glide there
# (200 Hz) from wherever the pattern ran while the transport stood: the
# comparisons of synced renders begin after that glide.
RESTART_GLIDE_FRAMES = 1024


def test_signal(position, channel):
    """The same function as sample_at in test-signal.lua."""
    x = position * 2 + channel
    x = ((x ^ (x >> 33)) * 0xFF51AFD7ED558CCD) & MASK
    x = ((x ^ (x >> 33)) * 0xC4CEB9FE1A85EC53) & MASK
    x ^= x >> 33
    value = (x >> 40) / 16777216.0 - 0.5
    return value * 0.25 if (position // 10000) % 2 == 1 else value


def write_signal(path, frames, silence=0):
    wavfile.write(path, RATE, [[0.0] * silence + [test_signal(i, c) for i in range(frames)] for c in range(2)])


def level_db(signal, reference):
    """Difference of two stereo signals in dB relative to the reference's peak."""
    peak = max(max(abs(v) for v in channel) for channel in reference)
    worst = max(max(abs(a - b) for a, b in zip(x, y)) for x, y in zip(signal, reference))
    if worst == 0.0:
        return -math.inf
    return 20.0 * math.log10(worst / peak) if peak > 0.0 else math.inf


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, condition, message):
        print(("ok    " if condition else "FAIL  ") + message)
        if not condition:
            self.failures += 1


def hosted_parameters():
    """(identifier, display name, largest plain value) of every parameter,
    from the table the host tests share."""
    table = (Path(__file__).parents[2] / "support" / "HostedParameters.h").read_text()
    return [(m.group(1), m.group(2), float(m.group(3)))
            for m in re.finditer(r'\{ "(\w+)", "([^"]+)", "[^"]*", (\d+) \}', table)]


def read_presets(presets_json):
    """Every factory preset's values by parameter identifier, by name."""
    return {p["name"]: p["values"] for p in json.loads(Path(presets_json).read_text())["presets"]}


def read_controls(log, word="control"):
    """The values Ardour's controls read back, by the name Ardour gives them,
    from the log's lines that begin with word."""
    values = {}
    for line in log.read_text().splitlines():
        match = re.match(rf"^{word} (.+) (\S+)$", line)
        if match:
            values[match.group(1)] = float(match.group(2))
    return values


def render(render_bin, input_path, output_path, preset, synced):
    """The renderer's output for the test signal, from where the signal starts."""
    command = [render_bin, str(input_path), "--output", str(output_path), "--preset", preset]
    if synced:
        command += ["--play", "--tempo", str(TEMPO), "--start", str(-SETTLE_BEATS)]
    subprocess.run(command, check=True, capture_output=True)
    return [channel[SETTLE_SECONDS * RATE:] for channel in wavfile.read(output_path)[1]]


def gate_contrast_db(signal, beat_frames):
    """Level of the first eighth of every beat over the second's, in dB."""
    on = off = 0.0
    for start in range(0, len(signal[0]) - beat_frames + 1, beat_frames):
        half = beat_frames // 2
        for channel in signal:
            on += sum(v * v for v in channel[start:start + half])
            off += sum(v * v for v in channel[start + half:start + beat_frames])
    return 10.0 * math.log10(on / off) if on > 0.0 and off > 0.0 else math.inf


RENDERS = (("free", "free-running \"Envelope Wah\", its controls in Touch", "Envelope Wah", False),
           ("quarter-gate", "synced \"Quarter Gate\"", "Quarter Gate", True),
           ("stereo-trance-gate", "synced \"Stereo Trance Gate\"", "Stereo Trance Gate", True))


def check_controls(checks, presets, label, log, normalised, preset="Screaming Ramp", word="control",
                   what="Ardour's controls read back"):
    """VST3 controls read normalised values (the plain value over the largest),
    LV2 controls the plain values of the plug-in's ports."""
    expected = presets[preset]
    values = read_controls(log, word)
    wanted = {name: expected[id] / (largest if normalised else 1.0) for id, name, largest in hosted_parameters()}
    wrong = {name: (values.get(name), want) for name, want in wanted.items()
             if values.get(name) is None or abs(values[name] - want) > 1.0e-6}
    checks.expect(not wrong, f"{label}: {what} \"{preset}\" {wrong or ''}")


def worst(values):
    return f"worst {max(values):.1f} dB" if len(values) > 1 else f"{values[0]:.1f} dB"


def check(render_bin, presets_json, folder):
    """folder/FORMAT/RUN/ holds one session's log and captures."""
    checks = Checks()
    folder = Path(folder)
    presets = read_presets(presets_json)
    runs = {fmt: sorted((d for d in (folder / fmt).iterdir() if d.is_dir()), key=lambda d: int(d.name))
            for fmt in ("lv2", "vst3")}
    captures = {fmt: [{name: wavfile.read(run / f"{name}.wav")[1] for name, *_ in RENDERS} for run in runs[fmt]]
                for fmt in runs}

    checks.expect(len(hosted_parameters()) == len(presets["Screaming Ramp"]), "the parameter table lists every parameter")
    for fmt in ("lv2", "vst3"):
        for run in runs[fmt]:
            check_controls(checks, presets, f"{fmt} session {run.name}", run / "session.log", fmt == "vst3")
            check_controls(checks, presets, f"{fmt} session {run.name}", run / "session.log", fmt == "vst3",
                           "Envelope Wah", "played", "automation written in Touch plays back")

    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        frames = len(captures["lv2"][0]["free"][0])
        write_signal(scratch / "input.wav", frames, SETTLE_SECONDS * RATE)
        ours = {name: render(render_bin, scratch / "input.wav", scratch / f"{name}.wav", preset, synced)
                for name, _, preset, synced in RENDERS}

    def after_glide(signal, synced):
        return [c[RESTART_GLIDE_FRAMES:] for c in signal] if synced else signal

    # Every session of each format against the renderer, and the synced
    # renders of every session against the first LV2 session's.
    for fmt in ("lv2", "vst3"):
        for name, label, _, synced in RENDERS:
            differences = [level_db(after_glide(c[name], synced), after_glide(ours[name], synced))
                           for c in captures[fmt]]
            checks.expect(max(differences) < AGREEMENT_DB,
                          f"{fmt}: {label} sounds as the renderer's in {len(differences)} sessions "
                          f"({worst(differences)})")
    for name, label, _, synced in RENDERS:
        if synced:
            reference = after_glide(captures["lv2"][0][name], True)
            differences = [level_db(after_glide(c[name], True), reference)
                           for fmt in ("lv2", "vst3") for c in captures[fmt]]
            checks.expect(max(differences) < AGREEMENT_DB,
                          f"{label}: every LV2 and VST3 session agrees with the first LV2 one "
                          f"({worst(differences)})")

    beat = int(RATE * 60.0 / TEMPO)
    for fmt in ("lv2", "vst3"):
        contrasts = [gate_contrast_db(c["quarter-gate"], beat) for c in captures[fmt]]
        checks.expect(min(abs(c) for c in contrasts) > 20.0,
                      f"{fmt}: \"Quarter Gate\" gates every beat, an eighth open and an eighth shut, "
                      f"in every session (weakest {min(contrasts, key=abs):.1f} dB)")
    return checks.failures


def controls(presets_json, log):
    """Only the read-back of one VST3 session's log."""
    checks = Checks()
    presets = read_presets(presets_json)
    check_controls(checks, presets, "vst3 under gdb", Path(log), True)
    return checks.failures


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "check":
        return 1 if check(*sys.argv[2:]) else 0
    if len(sys.argv) == 4 and sys.argv[1] == "controls":
        return 1 if controls(*sys.argv[2:]) else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
