#!/usr/bin/python3
"""jalv runs the LV2 with "Quarter Gate" on a JACK server whose transport
rolls under jack_transport's tempo map (120 bpm, 4/4); this client feeds it
noise and records what comes back with the transport frame of every block.
The gate must open and shut on the transport's beats, also after the
transport stops and plays again from elsewhere. Then, at jalv's prompt, a
factory preset and a control set by its symbol must show in the values of
the 24 control ports jalv prints.

  jalv_sync_test.py LV2_PATH PLUGIN_URI PRESET_BUNDLE PRESETS_JSON

jalv starts from the preset's state, saved as a state folder (its -l).
"""

import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import jack
import numpy

sys.path.insert(0, str(Path(__file__).parent.parent / "ardour"))
from compare import read_presets  # noqa: E402

RATE = 48000
BLOCK = 512
# Blocks this close to an xrun (a machine busy elsewhere) are left out of the
# measurement: JACK dropped or repeated audio there, not the plug-in. The
# notice of an xrun comes from another thread, a little late.
XRUN_MARGIN_BLOCKS = 16
# Each measurement needs at least this much audio away from xruns.
LEAST_MEASURED_FRAMES = 4 * RATE // 2
BEAT_FRAMES = RATE // 2  # 120 bpm
# Frames around each half beat left out: the gate's own smoothing and the
# plug-in's latency.
EDGE = 600
LOCATE_FRAME = 7 * BEAT_FRAMES + BEAT_FRAMES // 4
# At the prompt: a preset, then one control set by its symbol.
PROMPT_PRESET = ("screaming-ramp", "Screaming Ramp")
PROMPT_CONTROL = ("MAINFrequency", 0.3)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.05)


class Recorder:
    def __init__(self, server):
        self.client = jack.Client("talvorine-test", servername=server, no_start_server=True)
        self.outputs = [self.client.outports.register(f"signal_{c}") for c in (1, 2)]
        self.inputs = [self.client.inports.register(f"return_{c}") for c in (1, 2)]
        self.blocks = []
        self.last_period = (False, 0)
        self.xruns = 0
        self.xruns_taken = 0
        self.lock = threading.Lock()
        self.noise = numpy.random.default_rng(1).uniform(-0.5, 0.5, (2, RATE)).astype(numpy.float32)
        self.client.set_process_callback(self.process)
        self.client.set_xrun_callback(self.count_xrun)

    def count_xrun(self, delay):
        self.xruns += 1

    def process(self, frames):
        state, position = self.client.transport_query()
        rolling = state == jack.ROLLING
        frame = position["frame"]
        for c, port in enumerate(self.outputs):
            start = frame % (RATE - frames)
            port.get_array()[:] = self.noise[c, start:start + frames] if rolling else 0.0
        returned = numpy.stack([port.get_array().copy() for port in self.inputs])
        # Our signal goes to jalv and comes back: a loop in JACK's graph,
        # which JACK closes one period late, so what returns now is what jalv
        # made of the last period's signal. Each block carries the number of
        # xruns so far.
        with self.lock:
            self.blocks.append((*self.last_period, returned, self.xruns))
        self.last_period = (rolling, frame)

    def take(self):
        """The blocks recorded since the last call, those near an xrun
        marked, and the number of xruns meanwhile."""
        with self.lock:
            blocks, self.blocks = self.blocks, []
            before, self.xruns_taken = self.xruns_taken, self.xruns
        counts = [before] + [block[3] for block in blocks]
        near_xrun = [False] * len(blocks)
        for i in range(len(blocks)):
            if counts[i + 1] != counts[i]:
                for j in range(max(0, i - XRUN_MARGIN_BLOCKS), min(len(blocks), i + XRUN_MARGIN_BLOCKS)):
                    near_xrun[j] = True
        return [(*block[:3], near) for block, near in zip(blocks, near_xrun)], self.xruns_taken - before


def gate_contrast_db(blocks, first_frame):
    """Level in the first half of the transport's beats over the second's,
    and the frames measured."""
    halves = [0.0, 0.0]
    measured = 0
    for rolling, frame, audio, near_xrun in blocks:
        if not rolling or frame < first_frame or near_xrun:
            continue
        measured += audio.shape[1]
        within = (frame + numpy.arange(audio.shape[1])) % BEAT_FRAMES
        near_edge = numpy.minimum(within % (BEAT_FRAMES // 2), BEAT_FRAMES // 2 - within % (BEAT_FRAMES // 2)) < EDGE
        energy = (audio ** 2).sum(axis=0)
        first_half = within < BEAT_FRAMES // 2
        halves[0] += energy[first_half & ~near_edge].sum()
        halves[1] += energy[~first_half & ~near_edge].sum()
    if min(halves) <= 0.0:
        return (float("nan") if max(halves) <= 0.0 else float("inf")), measured
    return 10.0 * numpy.log10(halves[0] / halves[1]), measured


def write_state_folder(preset_bundle, preset_uri, folder):
    """The preset from the factory bundle as a state folder jalv can load."""
    presets = (Path(preset_bundle) / "presets.ttl").read_text()
    prefixes = "".join(line + "\n" for line in presets.splitlines() if line.startswith("@prefix"))
    match = re.search(re.escape(f"<{preset_uri}>") + r".*?\] \.\n", presets, re.DOTALL)
    if not match:
        raise RuntimeError(f"no preset {preset_uri} in {preset_bundle}")
    (Path(folder) / "state.ttl").write_text(prefixes + "\n<>" + match.group(0)[len(preset_uri) + 2:])


def run(lv2_path, plugin_uri, state_folder, console):
    """One session; returns (name, contrast in dB, frames measured, xruns)
    per measurement, and jalv's exit status if it died. What jalv prints goes
    to the file console."""
    server = f"talvorine-{os.getpid()}-{time.monotonic_ns()}"
    env = dict(os.environ, JACK_DEFAULT_SERVER=server, LV2_PATH=lv2_path)
    processes = []
    results = []
    died = None
    try:
        jackd = subprocess.Popen(["jackd", "-n", server, "--no-realtime", "-d", "dummy", "-r", str(RATE),
                                  "-p", str(BLOCK)], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        processes.append(jackd)
        recorder = None
        deadline = time.monotonic() + 20
        while recorder is None:
            try:
                recorder = Recorder(server)
            except jack.JackError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        transport = subprocess.Popen(["jack_transport"], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, text=True)
        processes.append(transport)
        # Line-buffered, so that what jalv printed is in the file when it ends.
        jalv = subprocess.Popen(["stdbuf", "-oL", "jalv", "-n", "talvorine", "-x", "-l", state_folder, plugin_uri],
                                env=env,
                                stdin=subprocess.PIPE, stdout=console, stderr=subprocess.DEVNULL,
                                text=True)
        processes.append(jalv)

        def command(process, text):
            process.stdin.write(text + "\n")
            process.stdin.flush()

        def connected(source, destination):
            # Until jalv has registered its ports and activated its client,
            # JACK refuses to connect them.
            try:
                recorder.client.connect(source, destination)
                return True
            except jack.JackError:
                return False

        recorder.client.activate()
        for c in (1, 2):
            for source, destination in ((f"talvorine-test:signal_{c}", f"talvorine:audio_in_{c}"),
                                        (f"talvorine:audio_out_{c}", f"talvorine-test:return_{c}")):
                wait_for(lambda: connected(source, destination), 20, f"{source} -> {destination}")
        command(transport, "master")
        command(transport, "tempo 120")
        command(transport, "locate 0")
        time.sleep(1.0)
        recorder.take()

        command(transport, "play")
        time.sleep(4.0)
        rolled = recorder.take()
        command(transport, "stop")
        command(transport, f"locate {LOCATE_FRAME}")
        time.sleep(0.5)
        recorder.take()
        command(transport, "play")
        time.sleep(4.0)
        jumped = recorder.take()
        command(transport, "stop")

        for name, (blocks, xruns), first_frame in (("from the start", rolled, BEAT_FRAMES),
                                                   ("after a jump", jumped, LOCATE_FRAME + BEAT_FRAMES)):
            results.append((name, *gate_contrast_db(blocks, first_frame), xruns))

        # As a user does: jalv reads the presets as it lists them.
        command(jalv, "presets")
        command(jalv, f"preset {plugin_uri}/presets/{PROMPT_PRESET[0]}")
        command(jalv, f"{PROMPT_CONTROL[0]} = {PROMPT_CONTROL[1]}")
        command(jalv, "controls")
        time.sleep(1.0)
        died = jalv.poll()
        recorder.client.deactivate()
        recorder.client.close()
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
    return results, died


def last_controls(console_text):
    """The last value jalv printed for each control, by symbol."""
    return {m.group(1): float(m.group(2)) for m in re.finditer(r"^(?:> )?(\w+) = (\S+)$", console_text, re.M)}


def main():
    lv2_path, plugin_uri, preset_bundle, presets_json = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as folder:
        state_folder = Path(folder) / "state"
        state_folder.mkdir()
        write_state_folder(preset_bundle, plugin_uri + "/presets/quarter-gate", state_folder)
        with open(Path(folder) / "console.txt", "w+") as console:
            results, died = run(lv2_path, plugin_uri, str(state_folder), console)
            console.seek(0)
            controls = last_controls(console.read())
    expected = dict(read_presets(presets_json)[PROMPT_PRESET[1]], **{PROMPT_CONTROL[0]: PROMPT_CONTROL[1]})
    wrong = {symbol: (controls.get(symbol), value) for symbol, value in expected.items()
             if controls.get(symbol) is None or abs(controls[symbol] - value) > 1.0e-6}
    passed = died is None and not wrong
    print(f"{'FAIL' if wrong else 'ok  '}  jalv shows {len(controls)} control ports; after \"{PROMPT_PRESET[1]}\" "
          f"and {PROMPT_CONTROL[0]} = {PROMPT_CONTROL[1]} they read the preset and the control "
          f"{wrong or ''}")
    if died is not None:
        print(f"FAIL  jalv died during the session (status {died})")
    for name, contrast, measured, xruns in results:
        ok = abs(contrast) > 20.0 and measured >= LEAST_MEASURED_FRAMES
        passed = passed and ok
        print(f"{'ok  ' if ok else 'FAIL'}  gate on the transport's beats {name}: first half over second "
              f"{contrast:.1f} dB over {measured} frames{f' ({xruns} xruns, left out around them)' if xruns else ''}")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
