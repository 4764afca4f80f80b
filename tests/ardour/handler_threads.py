"""Runs an Ardour session under gdb and records on which thread the plug-in
calls Ardour's VST3 host callbacks and on which Ardour loads presets.

  LIBARDOUR=/usr/lib/ardour7/libardour.so.3 \\
  gdb -batch -nx -x handler_threads.py --args luasession session.lua vst3 ...

Ardour handles these calls without regard to threads: restartComponent
re-reads every parameter from the plug-in's controller into Ardour's copy,
performEdit and its kin write that copy and emit Ardour's signals. They are
safe only on the thread that drives the controller, the one that loads the
presets (the script's, the main thread), so every call is checked against
that thread. gdb's exit status is 0 when all of them came from it.
"""

import collections
import os
import re
import subprocess

import gdb

# What Ardour's Steinberg::VST3PI implements for the plug-in to call, by
# interface.
CALLBACKS = {
    "IComponentHandler": ("beginEdit", "performEdit", "endEdit", "restartComponent"),
    "IComponentHandler2": ("setDirty", "requestOpenEditor", "startGroupEdit", "finishGroupEdit"),
    "IUnitHandler": ("notifyUnitSelection", "notifyProgramListChange"),
}
# Without these the check would see nothing worth seeing.
REQUIRED = ("beginEdit", "performEdit", "endEdit", "restartComponent", "setDirty")
LOADER = "ARDOUR::VST3Plugin::load_preset"
BACKTRACE_FRAMES = 12


def say(line):
    print("threads: " + line, flush=True)


def exported_symbols(library):
    """(mangled, demangled) names of the library's exported functions."""
    def names(*options):
        out = subprocess.run(["nm", "-D", "--defined-only", *options, library],
                             check=True, capture_output=True, text=True).stdout
        return [line.split(" ", 2) for line in out.splitlines()]
    mangled, demangled = names(), names("-C")
    return [(m[2], d[2], m[0]) for m, d in zip(mangled, demangled) if m[1] in "Tt"]


def callback_locations(library):
    """{address: (mangled name to break on, label)}: one location per address,
    because the linker folded some identical bodies into one, and a
    "non-virtual thunk" of a secondary interface is a copy of its own."""
    wanted = {method for methods in CALLBACKS.values() for method in methods}
    pattern = re.compile(r"^(non-virtual thunk to )?Steinberg::VST3PI::(\w+)\(")
    by_address = collections.defaultdict(list)
    for mangled, demangled, address in exported_symbols(library):
        match = pattern.match(demangled)
        if match and match.group(2) in wanted:
            by_address[address].append((mangled, match.group(2)))
    return {address: (entries[0][0], "/".join(sorted({label for _, label in entries})))
            for address, entries in by_address.items()}


class Hits:
    def __init__(self):
        self.calls = collections.defaultdict(collections.Counter)  # label -> {(lwp, name): count}
        self.backtraces = {}  # (label, lwp) -> first backtrace
        self.pid = None


hits = Hits()


def thread_key():
    thread = gdb.selected_thread()
    return thread.ptid[1], thread.name or "?"


def backtrace():
    lines = []
    frame = gdb.newest_frame()
    while frame is not None and len(lines) < BACKTRACE_FRAMES:
        pc = frame.pc()
        library = os.path.basename(gdb.solib_name(pc) or "") or "?"
        lines.append(f"{frame.name() or hex(pc)} ({library})")
        try:
            frame = frame.older()
        except gdb.error:
            break
    return lines


class Recorder(gdb.Breakpoint):
    def __init__(self, location, label):
        super().__init__(location, internal=True)
        self.label = label

    def stop(self):
        try:
            key = thread_key()
            hits.pid = gdb.selected_inferior().pid
            hits.calls[self.label][key] += 1
            if (self.label, key[0]) not in hits.backtraces:
                hits.backtraces[(self.label, key[0])] = backtrace()
        except gdb.error as error:
            # Recorded as a call from nowhere, which fails the check.
            hits.calls[self.label][(0, f"unknown: {error}")] += 1
            hits.backtraces.setdefault((self.label, 0), [])
        return False


def run():
    library = os.environ["LIBARDOUR"]
    gdb.execute("set pagination off")
    gdb.execute("set print thread-events off")
    # Let the process have its signals; stop only on the fatal ones.
    gdb.execute("handle all nostop noprint pass")
    gdb.execute("handle SIGSEGV SIGABRT SIGBUS SIGFPE SIGILL stop print nopass")

    locations = callback_locations(library)
    labels = sorted({label for _, label in locations.values()})
    say(f"breakpoints on {len(locations)} entries of Steinberg::VST3PI in {library}: {', '.join(labels) or 'none'}")
    missing = [m for m in REQUIRED if not any(m in label.split("/") for label in labels)]
    if missing:
        say(f"FAIL: {library} exports no Steinberg::VST3PI::{{{','.join(missing)}}}; "
            f"found: {', '.join(labels) or 'nothing'}")
        return 1
    # Into main first, where Ardour's libraries are loaded and the
    # breakpoints resolve at once.
    gdb.execute("tbreak -qualified main", to_string=True)
    gdb.execute("run", to_string=True)
    recorders = [Recorder(mangled, label) for mangled, label in locations.values()]
    recorders.append(Recorder(LOADER, "load_preset"))
    unresolved = [r.location for r in recorders if r.pending]
    if unresolved:
        say(f"FAIL: gdb finds no code for {', '.join(unresolved)} once luasession has started")
        gdb.execute("kill")
        return 1

    exit_code = []
    gdb.events.exited.connect(lambda event: exit_code.append(getattr(event, "exit_code", None)))
    gdb.execute("continue")
    if not exit_code:
        # Stopped by a fatal signal: show where, then end it.
        say("FAIL: the session died; the thread that received the signal:")
        print(gdb.execute("bt 30", to_string=True), flush=True)
        gdb.execute("kill")
        return 1

    failed = exit_code[0] != 0
    if failed:
        say(f"FAIL: the session ended with status {exit_code[0]}")

    loads = hits.calls.get("load_preset", {})
    if not loads:
        say(f"FAIL: no call of {LOADER}: nothing to compare the callbacks' threads with")
        return 1
    loaders = {lwp for lwp, _ in loads}
    say("presets loaded on " + ", ".join(f"LWP {lwp} \"{name}\" x{count}" for (lwp, name), count in loads.items())
        + f" (the main thread is LWP {hits.pid})")
    loader = min(loaders)
    if loaders != {hits.pid}:
        say("FAIL: the presets were not all loaded on the main thread, where the session script runs")
        failed = True

    silent = [label for label in labels if not hits.calls.get(label) and label != "restartComponent"]
    say(f"no call: {', '.join(silent)}")
    for label in labels:
        calls = hits.calls.get(label, {})
        if not calls:
            if label == "restartComponent":
                say(f"{label}: no call")
            continue
        say(f"{label}: " + ", ".join(f"LWP {lwp} \"{name}\" x{count}" for (lwp, name), count in sorted(calls.items())))
        for (lwp, name), count in sorted(calls.items()):
            if lwp != loader:
                failed = True
                say(f"FAIL: {label} from LWP {lwp} \"{name}\", not from the thread that loads the presets; "
                    "its first call came through:")
                for line in hits.backtraces[(label, lwp)]:
                    print(f"threads:     {line}", flush=True)
    return 1 if failed else 0


try:
    status = run()
except gdb.error as error:
    # An uncaught error would leave gdb -batch with status 0.
    say(f"FAIL: {error}")
    status = 1
gdb.execute(f"quit {status}")
