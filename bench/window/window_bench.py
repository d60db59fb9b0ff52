#!/usr/bin/env python3
"""The editor's speed in a real window, each figure against its floor.

Starts Xvfb with the openbox window manager on the display given and runs,
in interleaved rounds on the same machine and files:

  start   the editor started without a file, until its window is captioned
          "Quillet (Rus)" (its start-up runs at the window's first
          activation), against window_floor: a minimal Qt Widgets program
          that shows an empty table in a window of the same size;
  open    the editor started with a file, until the window is captioned
          with the file's name, less the empty start, against wc -l on the
          same file less wc -l on an empty file (its own start). "warm"
          runs come back to back; "cold" runs come after --idle seconds in
          which nothing runs, the file's pages dropped from the page cache
          (posix_fadvise) and read again by cat, and a process that touched
          and freed memory twice the file's size: the editor then gets
          memory the system has to find and clear afresh. Peak memory is
          VmHWM once the window has settled, in total and above the empty
          start;
  keys    the editor's own CPU time (every thread, from
          /proc/PID/task/*/schedstat) for one key at 1,000,000 rows, from
          the key to the end of the work it causes (repaint included), less
          that of a bare Shift: without a source text ("keys"), with a
          1,000,000-row source text open ("source-keys"), and with the
          source open and the find bar holding a pattern ("find-keys");
          and a character typed in the find bar; and keys in the
          translation editor with the source and the preview shown
          ("pane-keys");
  save    Ctrl+S of an edited 1,000,000-row document: from the key to the
          file replaced on disk, against dd bs=1M conv=fsync of the same
          bytes; and how long the window does not answer (an
          _NET_WM_PING sent as soon as the save has begun, answered by the
          window's own thread);
  fxtconv decode and encode of the 1,000,000-entry file against iconv
          between Windows-1251 and UTF-8 on the same bytes, time and peak
          memory.

Prints medians and the ratio to each floor, with the load average; every
run's figures go to --raw if given.
"""

import argparse
import ctypes
import glob
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

X11 = ctypes.cdll.LoadLibrary("libX11.so.6")
XTST = ctypes.cdll.LoadLibrary("libXtst.so.6")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XInternAtom.restype = ctypes.c_ulong
X11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
X11.XFree.argtypes = [ctypes.c_void_p]
X11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XPending.argtypes = [ctypes.c_void_p]
X11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
X11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X11.XStringToKeysym.restype = ctypes.c_ulong
X11.XStringToKeysym.argtypes = [ctypes.c_char_p]
X11.XKeysymToKeycode.restype = ctypes.c_ubyte
X11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
XTST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
XTST.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
XTST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
X11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_ulong)]
# A window may go between the list of windows and the read of its caption:
# such errors are ignored instead of ending the script.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
X11.XSetErrorHandler.argtypes = [ERROR_HANDLER.__class__]
X11.XSetErrorHandler(ERROR_HANDLER)

CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY = 1 << 17
SUBSTRUCTURE_NOTIFY = 1 << 19


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class Display:
    def __init__(self, name):
        self.dpy = X11.XOpenDisplay(name.encode())
        if not self.dpy:
            raise SystemExit(f"cannot open display {name}")
        self.root = X11.XDefaultRootWindow(self.dpy)
        atom = lambda n: X11.XInternAtom(self.dpy, n.encode(), 0)
        self.client_list = atom("_NET_CLIENT_LIST")
        self.wm_name = atom("_NET_WM_NAME")
        self.wm_pid = atom("_NET_WM_PID")
        self.wm_protocols = atom("WM_PROTOCOLS")
        self.net_wm_ping = atom("_NET_WM_PING")
        self.ping_serial = 1
        # The window's answers to a ping go to the root window (Qt sends
        # them with the structure mask, the window-manager hints standard
        # names the substructure one).
        X11.XSelectInput(self.dpy, self.root, STRUCTURE_NOTIFY | SUBSTRUCTURE_NOTIFY)

    def _property(self, window, prop):
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if X11.XGetWindowProperty(self.dpy, window, prop, 0, 4096, 0, 0, ctypes.byref(kind),
                                  ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                  ctypes.byref(data)) != 0 or not data.value:
            return fmt.value, []
        try:
            if fmt.value == 32:
                return 32, list((ctypes.c_ulong * count.value).from_address(data.value))
            return 8, ctypes.string_at(data.value, count.value)
        finally:
            X11.XFree(data)

    def windows_of(self, pid):
        """Returns [(window, caption)] of the managed windows of process pid."""
        X11.XSync(self.dpy, 0)
        _, windows = self._property(self.root, self.client_list)
        found = []
        for w in windows:
            _, pids = self._property(w, self.wm_pid)
            if pids and pids[0] == pid:
                _, name = self._property(w, self.wm_name)
                found.append((w, bytes(name).decode("utf-8", "replace")))
        return found

    def key(self, name, modifiers=()):
        """Presses and releases key name (an X keysym name) with modifiers held."""
        codes = [X11.XKeysymToKeycode(self.dpy, X11.XStringToKeysym(m.encode())) for m in modifiers]
        code = X11.XKeysymToKeycode(self.dpy, X11.XStringToKeysym(name.encode()))
        for c in codes:
            XTST.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        XTST.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        XTST.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        for c in reversed(codes):
            XTST.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        X11.XFlush(self.dpy)

    def click(self, window, x, y):
        """Clicks the left button at (x, y) of window."""
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        X11.XTranslateCoordinates(self.dpy, window, self.root, x, y, ctypes.byref(rx), ctypes.byref(ry),
                                  ctypes.byref(child))
        XTST.XTestFakeMotionEvent(self.dpy, -1, rx.value, ry.value, 0)
        XTST.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        XTST.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        X11.XFlush(self.dpy)

    def send_ping(self, window):
        """Sends window an _NET_WM_PING; returns its serial for wait_ping."""
        self.ping_serial += 1
        ev = XEvent()
        ev.xclient.type = CLIENT_MESSAGE
        ev.xclient.window = window
        ev.xclient.message_type = self.wm_protocols
        ev.xclient.format = 32
        ev.xclient.l[0] = self.net_wm_ping
        ev.xclient.l[1] = self.ping_serial
        ev.xclient.l[2] = window
        X11.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev))
        X11.XFlush(self.dpy)
        return self.ping_serial

    def wait_ping(self, serial, timeout=60):
        """Waits for the answer to ping serial; returns the time it came."""
        ev = XEvent()
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            while X11.XPending(self.dpy):
                X11.XNextEvent(self.dpy, ctypes.byref(ev))
                if (ev.type == CLIENT_MESSAGE and ev.xclient.message_type == self.wm_protocols
                        and ev.xclient.l[0] == self.net_wm_ping and ev.xclient.l[1] == serial):
                    return time.perf_counter()
            time.sleep(0.0001)
        raise SystemExit("the window did not answer a ping within a minute")

    def ping(self, window):
        """Returns the seconds the window takes to answer a ping."""
        start = time.perf_counter()
        return self.wait_ping(self.send_ping(window)) - start


def proc_status(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_ns(pid):
    """CPU time of every thread of pid so far, in nanoseconds."""
    total = 0
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(stat) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return total


def settle(pid, quiet=0.02, step=0.002, limit=30.0):
    """Waits until pid has used no CPU time for quiet seconds; returns its CPU time."""
    last = cpu_ns(pid)
    still_since = time.perf_counter()
    end = still_since + limit
    while time.perf_counter() < end:
        time.sleep(step)
        now = cpu_ns(pid)
        if now - last > 20000:  # 20 us: more than reading /proc costs the process
            still_since = time.perf_counter()
        elif time.perf_counter() - still_since >= quiet:
            return now
        last = now
    return last


class Editor:
    """A program started on the display, until a window with caption shows."""

    def __init__(self, display, argv, env, caption, cwd=None):
        self.display = display
        self.start = time.perf_counter()
        self.proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.proc.pid
        while True:
            if self.proc.poll() is not None:
                raise SystemExit(f"{argv[0]} ended early with status {self.proc.returncode}")
            found = [w for w, title in display.windows_of(self.pid) if title == caption]
            if found:
                self.elapsed = time.perf_counter() - self.start
                self.cpu_at_caption = cpu_ns(self.pid)
                self.window = found[0]
                break
            if time.perf_counter() - self.start > 120:
                self.stop()
                raise SystemExit(f"no window captioned {caption!r} within 120 s")
            time.sleep(0.0005)

    def peak_kib(self):
        return proc_status(self.pid, "VmHWM")

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def run_wait4(argv, ok=(0,)):
    """Runs argv; returns (seconds, peak KiB). An exit status not in ok ends
    the benchmark."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code not in ok:
        raise SystemExit(f"{' '.join(argv)} failed with status {code}")
    return elapsed, usage.ru_maxrss


def make_file(path, entries, seed=None):
    """An FXT file of entries lines of about 53 bytes: names, spaces, game
    codes of Cyrillic letters, Latin words and tokens, CR LF. Another seed
    gives the same names with other texts (a source text)."""
    rng = random.Random(entries if seed is None else seed)
    words = [b"Go", b"to", b"the", b"car", b"CJ", b"~n~", b"~r~", b"$100"]
    with open(path, "wb") as f:
        f.write(b"# generated\r\n\r\n")
        chunk = []
        for i in range(entries):
            text = []
            while sum(len(t) + 1 for t in text) < 36:
                if rng.random() < 0.3:
                    text.append(rng.choice(words))
                else:
                    text.append(bytes(rng.randrange(0x80, 0xAF) for _ in range(rng.randrange(2, 8))))
            chunk.append(b"KEY%07d " % i + b" ".join(text) + b"\r\n")
            if len(chunk) == 10000:
                f.write(b"".join(chunk))
                chunk.clear()
        f.write(b"".join(chunk))


def load():
    return os.getloadavg()[0]


class Bench:
    def __init__(self, opts, display, work):
        self.opts = opts
        self.display = display
        self.work = work
        self.raw = open(opts.raw, "w") if opts.raw else None
        # The editor runs from a folder of its own, so that its settings
        # files ("QUILLET.ini", "SOURCES.ini") are the benchmark's.
        self.folder = os.path.join(work, "program")
        os.makedirs(self.folder)
        self.program = os.path.join(self.folder, "quillet")
        shutil.copy2(opts.program, self.program)
        shutil.copy2(os.path.join(os.path.dirname(opts.program), "FONTS.dtf"), self.folder)
        self.fxtconv = os.path.join(self.folder, "fxtconv")
        shutil.copy2(os.path.join(os.path.dirname(opts.program), "fxtconv"), self.fxtconv)
        self.floor = os.path.join(os.path.dirname(opts.program), "window_floor")
        self.env = dict(os.environ, DISPLAY=opts.display, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                        XDG_STATE_HOME=os.path.join(work, "state"), QT_QPA_PLATFORM="xcb")
        self.empty_file = os.path.join(work, "empty.fxt")
        open(self.empty_file, "wb").close()
        self.files = {}

    def record(self, *fields):
        if self.raw:
            print(*fields, f"load={load():.1f}", file=self.raw, flush=True)

    def file(self, entries, source=False):
        key = (entries, source)
        if key not in self.files:
            path = os.path.join(self.work, f"{'source' if source else 'big'}{entries}.fxt")
            make_file(path, entries, seed=entries + 1 if source else None)
            self.files[key] = path
        return self.files[key]

    def remember_source(self, document, source):
        with open(os.path.join(self.folder, "SOURCES.ini"), "wb") as f:
            if source:
                f.write(b"Document=" + document.encode() + b"\r\nSource=" + source.encode() + b"\r\n")

    def editor(self, args, caption):
        # The runs end the editor with unsaved edits, which leaves their
        # recovery journal behind; the next start would ask about it first.
        shutil.rmtree(os.path.join(self.env["XDG_STATE_HOME"], "quillet", "journal"), ignore_errors=True)
        return Editor(self.display, [self.program] + args, self.env, caption)

    # --- start --------------------------------------------------------------

    def empty_start(self):
        e = self.editor([], "Quillet (Rus)")
        elapsed, peak = e.elapsed, e.peak_kib()
        time.sleep(self.opts.settle)
        peak = e.peak_kib()
        e.stop()
        return elapsed, peak

    def floor_start(self):
        e = Editor(self.display, [self.floor], self.env, "window_floor")
        elapsed = e.elapsed
        e.stop()
        return elapsed

    def part_start(self):
        starts, floors = [], []
        for run in range(self.opts.runs):
            s, _ = self.empty_start()
            f = self.floor_start()
            starts.append(s)
            floors.append(f)
            self.record("start", run, f"{s:.4f}", f"{f:.4f}")
        s, f = statistics.median(starts), statistics.median(floors)
        print(f"empty start: {s * 1e3:.1f} ms, window_floor {f * 1e3:.1f} ms: {s / f:.2f} x (goal 1.3 x);"
              f" load {load():.1f}", flush=True)

    # --- open ---------------------------------------------------------------

    def wc(self, path):
        start = time.perf_counter()
        subprocess.run(["wc", "-l", path], stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start

    def make_cold(self, path):
        """Idle, the file's pages read afresh, and memory freed long ago."""
        size = os.path.getsize(path)
        fd = os.open(path, os.O_RDONLY)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)
        subprocess.run(["cat", path], stdout=subprocess.DEVNULL)
        # A process that takes and touches memory twice the file's size and
        # gives it back, then the idle time: what the editor gets after it
        # comes from memory other work has used since.
        subprocess.run([sys.executable, "-c", f"b = bytearray({2 * size}); b[::4096] = b'x' * len(b[::4096])"])
        time.sleep(self.opts.idle)

    def open_once(self, path):
        e = self.editor([path], os.path.basename(path))
        elapsed, cpu = e.elapsed, e.cpu_at_caption
        faults = 0
        with open(f"/proc/{e.pid}/stat") as f:
            faults = int(f.read().rsplit(")", 1)[1].split()[7])  # minflt
        time.sleep(self.opts.settle)
        peak = e.peak_kib()
        e.stop()
        return elapsed, cpu, peak, faults

    def part_open(self, cold):
        label = "cold" if cold else "warm"
        print(f"open ({label}): entries  file MB  wc ms  open-empty ms  ratio (goal 5)  ns/entry  "
              f"CPU ms  peak MB total (x file)  above empty (x file)", flush=True)
        for entries in self.opts.entries:
            path = self.file(entries)
            size = os.path.getsize(path)
            subprocess.run(["cat", path], stdout=subprocess.DEVNULL)
            opens, empties, wcs, cpus, peaks, empty_peaks = [], [], [], [], [], []
            for run in range(self.opts.runs):
                if cold:
                    self.make_cold(path)
                    w = self.wc(path) - self.wc(self.empty_file)
                    self.make_cold(path)
                else:
                    w = self.wc(path) - self.wc(self.empty_file)
                e, e_peak = self.empty_start()
                if cold:
                    self.make_cold(path)
                o, cpu, peak, faults = self.open_once(path)
                opens.append(o)
                empties.append(e)
                wcs.append(w)
                cpus.append(cpu)
                peaks.append(peak)
                empty_peaks.append(e_peak)
                self.record("open", label, entries, run, f"{e:.4f}", f"{o:.4f}", f"{w:.4f}", cpu, peak, e_peak,
                            faults)
            extra = statistics.median(o - e for o, e in zip(opens, empties))
            wc = statistics.median(wcs)
            peak = statistics.median(peaks) * 1024
            above = statistics.median(p - q for p, q in zip(peaks, empty_peaks)) * 1024
            ratio = f"{extra / wc:14.1f}" if wc > 0.001 else f"{'-':>14}"  # below 1 ms wc is noise
            print(f"  {entries:>13,}  {size / 1e6:7.1f}  {wc * 1e3:5.1f}  {extra * 1e3:13.1f}  {ratio}"
                  f"  {extra / entries * 1e9:8.0f}  {statistics.median(cpus) / 1e6:6.0f}"
                  f"  {peak / 1e6:10.1f} ({peak / size:4.2f})  {above / 1e6:11.1f} ({above / size:4.2f})",
                  flush=True)
        print(f"  load {load():.1f}; the load's own cost per entry is core_bench's BM_LoadFxtFile", flush=True)

    # --- keys ---------------------------------------------------------------

    # One round on the middle row's text cell; the document has as many rows
    # after a round as before it.
    KEYS = [
        ("Down", [("Down", ())]),
        ("typing a character", [("a", ())]),
        ("Insert", [("Insert", ())]),
        ("Esc dropping that row", [("Escape", ())]),
        ("Ctrl+Insert (row at the end)", [("Insert", ("Control_L",))]),
        ("Ctrl+Delete", [("Delete", ("Control_L",))]),
        ("Ctrl+Delete again", [("Delete", ("Control_L",))]),
        ("Ctrl+Z of it", [("z", ("Control_L",))]),
        ("Ctrl+Y of it", [("y", ("Control_L",))]),
        ("Ctrl+Z again", [("z", ("Control_L",))]),
        ("Ctrl+End", [("End", ("Control_L",))]),
        ("Ctrl+Home", [("Home", ("Control_L",))]),
    ]

    def key_cost(self, e, key, modifiers):
        before = settle(e.pid)
        self.display.key(key, modifiers)
        return settle(e.pid) - before

    def go_to_middle(self, e, entries):
        d = self.display
        d.key("g", ("Control_L",))
        settle(e.pid)
        for ch in f"KEY{entries // 2:07d}":
            d.key(ch)
        d.key("Return")  # the bar closes, and the row's text cell is current
        settle(e.pid, quiet=0.1)

    def part_keys(self, source, find=False):
        entries = self.opts.key_entries
        path = self.file(entries)
        self.remember_source(path, self.file(entries, source=True) if source else None)
        label = "with a source open" if source else "no source"
        if find:
            label += " and the find bar holding \"a\""
        costs = {name: [] for name, _ in self.KEYS}
        if not find:
            costs["find bar character"] = []
        if source and not find:
            costs["a character in the Source column"] = []
        shifts = []
        e = self.editor([path], os.path.basename(path))
        try:
            settle(e.pid, quiet=0.3)
            self.go_to_middle(e, entries)
            if find:
                self.display.key("f", ("Control_L",))
                self.display.key("a")
                settle(e.pid, quiet=0.1)
            for run in range(self.opts.key_runs):
                if find:
                    # A click on a text cell in the middle of the view gives
                    # the table the focus and keeps the bar open.
                    self.display.click(e.window, 100, 200)
                    settle(e.pid, quiet=0.1)
                shifts.append(self.key_cost(e, "Shift_L", ()))
                for name, steps in self.KEYS:
                    cost = sum(self.key_cost(e, k, m) for k, m in steps)
                    costs[name].append(cost)
                    shifts.append(self.key_cost(e, "Shift_L", ()))
                if find:
                    continue
                # Back to the middle row's text cell for the next round.
                self.go_to_middle(e, entries)
                # The find bar: one character, then it is closed again.
                self.display.key("f", ("Control_L",))
                settle(e.pid)
                costs["find bar character"].append(self.key_cost(e, "m", ()))
                self.display.key("BackSpace")
                self.display.key("Escape")
                self.go_to_middle(e, entries)
                if source:
                    # Typed where no cell editor opens, a letter searches the
                    # column for the next row that begins with it.
                    self.display.key("Tab")
                    settle(e.pid)
                    costs["a character in the Source column"].append(self.key_cost(e, "a", ()))
                    self.go_to_middle(e, entries)
        finally:
            self.remember_source(path, None)
            e.stop()
        shift = statistics.median(shifts)
        print(f"keys at {entries:,} rows, {label}: CPU ms beyond a bare Shift ({shift / 1e6:.3f} ms),"
              f" goal 1 ms (find bar 100 ms); load {load():.1f}", flush=True)
        for name, values in costs.items():
            net = [(v - shift) / 1e6 for v in values]
            self.record("key", label, name, *(f"{v:.3f}" for v in net))
            print(f"  {name:<28} median {statistics.median(net):8.3f}  max {max(net):8.3f}", flush=True)

    # One round in the translation editor, on the middle row; the text is as
    # long after the round as before it, the row the next one.
    PANE_KEYS = [
        ("a character", [("a", ())]),
        ("BackSpace", [("BackSpace", ())]),
        ("~ opening the token list", [("asciitilde", ("Shift_L",))]),
        ("r narrowing it to ~r~", [("r", ())]),
        ("Enter putting ~r~ in", [("Return", ())]),
        ("BackSpace in the token", [("BackSpace", ())] * 3),
        ("Shift+Enter (~n~)", [("Return", ("Shift_L",))]),
        ("BackSpace in ~n~", [("BackSpace", ())] * 3),
        ("Ctrl+Shift+C (the source in)", [("c", ("Control_L", "Shift_L"))]),
        ("Ctrl+Z of it", [("z", ("Control_L",))]),
        ("Alt+Down (next row to do)", [("Down", ("Alt_L",))]),
        ("Enter (the next row)", [("Return", ())]),
    ]

    def part_pane_keys(self):
        entries = self.opts.key_entries
        path = self.file(entries)
        self.remember_source(path, self.file(entries, source=True))
        costs = {name: [] for name, _ in self.PANE_KEYS}
        shifts = []
        e = self.editor([path], os.path.basename(path))
        try:
            settle(e.pid, quiet=0.3)
            self.go_to_middle(e, entries)
            self.display.key("F9")  # the preview
            self.display.key("F6")  # the translation editor, with the keyboard
            settle(e.pid, quiet=0.3)
            for run in range(self.opts.key_runs):
                shifts.append(self.key_cost(e, "Shift_L", ()))
                for name, steps in self.PANE_KEYS:
                    # Each step of several keys counts per key.
                    costs[name].extend(self.key_cost(e, k, m) for k, m in steps)
                    shifts.append(self.key_cost(e, "Shift_L", ()))
        finally:
            self.remember_source(path, None)
            e.stop()
            # The preview and the pane shown stay out of the other parts' starts.
            settings = os.path.join(self.env["XDG_CONFIG_HOME"], "quillet", "window.ini")
            if os.path.exists(settings):
                os.remove(settings)
        shift = statistics.median(shifts)
        print(f"keys in the translation editor at {entries:,} rows, the source and the preview shown: CPU ms"
              f" beyond a bare Shift ({shift / 1e6:.3f} ms), goal 1 ms; load {load():.1f}", flush=True)
        for name, values in costs.items():
            net = [(v - shift) / 1e6 for v in values]
            self.record("pane-key", name, *(f"{v:.3f}" for v in net))
            print(f"  {name:<30} median {statistics.median(net):8.3f}  max {max(net):8.3f}", flush=True)

    # --- save ---------------------------------------------------------------

    def dd(self, path):
        target = path + ".dd"
        start = time.perf_counter()
        subprocess.run(["dd", f"if={path}", f"of={target}", "bs=1M", "conv=fsync"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        elapsed = time.perf_counter() - start
        os.unlink(target)
        return elapsed

    def part_save(self):
        entries = self.opts.key_entries
        path = os.path.join(self.work, f"save{entries}.fxt")
        shutil.copy(self.file(entries), path)
        saves, blocked, dds = [], [], []
        e = self.editor([path], os.path.basename(path))
        try:
            settle(e.pid, quiet=0.3)
            self.display.key("Tab")
            for run in range(self.opts.runs):
                self.display.key("a")  # an edit, so there is something to save
                settle(e.pid)
                inode = os.stat(path).st_ino
                folder = os.path.dirname(path)
                temporary = "." + os.path.basename(path) + "."
                start = time.perf_counter()
                self.display.key("s", ("Control_L",))
                # The key goes through the server's input queue, which a sent
                # event overtakes: the ping goes once the save has begun (its
                # temporary file is there, or the file already replaced).
                while os.stat(path).st_ino == inode and not any(
                        n.startswith(temporary) for n in os.listdir(folder)):
                    time.sleep(0.0001)
                serial = self.display.send_ping(e.window)
                answered = self.display.wait_ping(serial)
                while os.stat(path).st_ino == inode:
                    time.sleep(0.0002)
                done = time.perf_counter()
                settle(e.pid)
                saves.append(done - start)
                blocked.append(answered - start)
                dds.append(self.dd(path))
                self.record("save", run, f"{saves[-1]:.4f}", f"{blocked[-1]:.4f}", f"{dds[-1]:.4f}")
        finally:
            e.stop()
        s, b, d = statistics.median(saves), statistics.median(blocked), statistics.median(dds)
        size = os.path.getsize(path)
        print(f"save {entries:,} rows ({size / 1e6:.1f} MB): {s * 1e3:.1f} ms from the key to the rename,"
              f" dd bs=1M conv=fsync {d * 1e3:.1f} ms: {s / d:.2f} x (goal 1.3 x); the window answered after"
              f" {b * 1e3:.1f} ms; load {load():.1f}", flush=True)

    # --- fxtconv ------------------------------------------------------------

    def part_fxtconv(self):
        entries = self.opts.key_entries
        path = self.file(entries)
        size = os.path.getsize(path)
        text = os.path.join(self.work, "decoded.txt")
        back = os.path.join(self.work, "encoded.fxt")
        utf8 = os.path.join(self.work, "iconv.txt")
        # iconv -c leaves out the one byte Windows-1251 lacks (0x98) and then
        # exits 1; it converts the rest as the whole file.
        to_utf8 = ["iconv", "-c", "-f", "WINDOWS-1251", "-t", "UTF-8", path]
        subprocess.run(to_utf8 + ["-o", utf8])
        steps = (("decode", [self.fxtconv, "decode", path, "-o", text], (0,)),
                 ("iconv to UTF-8", to_utf8 + ["-o", utf8 + ".out"], (0, 1)),
                 ("encode", [self.fxtconv, "encode", text, "-o", back], (0,)),
                 ("iconv to 1251", ["iconv", "-f", "UTF-8", "-t", "WINDOWS-1251", utf8, "-o", back + ".iconv"], (0,)))
        figures = {name: [] for name, _, _ in steps}
        peaks = {name: [] for name, _, _ in steps}
        for run in range(self.opts.runs):
            for name, argv, ok in steps:
                t, peak = run_wait4(argv, ok)
                figures[name].append(t)
                peaks[name].append(peak)
                self.record("fxtconv", name, run, f"{t:.4f}", peak)
        med = {k: statistics.median(v) for k, v in figures.items()}
        peak = {k: statistics.median(v) * 1024 for k, v in peaks.items()}
        print(f"fxtconv on {entries:,} entries ({size / 1e6:.1f} MB); goals: 1 x iconv, peak 2 x the file;"
              f" load {load():.1f}", flush=True)
        for name, floor in (("decode", "iconv to UTF-8"), ("encode", "iconv to 1251")):
            print(f"  {name}: {med[name] * 1e3:.1f} ms, {floor} {med[floor] * 1e3:.1f} ms:"
                  f" {med[name] / med[floor]:.2f} x; peak {peak[name] / 1e6:.1f} MB ({peak[name] / size:.2f} x"
                  f" the file; iconv {peak[floor] / 1e6:.1f} MB)", flush=True)


def start_xvfb(name):
    """Starts Xvfb on the display named, or on a free one that the server picks
    itself (-displayfd) when name is None; returns the process and the display."""
    command = ["Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"]
    if name:
        server = subprocess.Popen([*command[:1], name, *command[1:]],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        if server.poll() is not None:
            raise SystemExit(f"Xvfb could not start on {name}")
        return server, name
    read_end, write_end = os.pipe()
    server = subprocess.Popen([*command, "-displayfd", str(write_end)], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as chosen:
        number = chosen.readline().strip()
    if not number or server.poll() is not None:
        raise SystemExit("Xvfb could not start on a free display")
    return server, f":{number}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default="build-bench/quillet",
                        help="the editor; fxtconv, window_floor and FONTS.dtf are taken from its folder")
    parts = ["start", "open", "cold", "keys", "source-keys", "find-keys", "pane-keys", "save", "fxtconv"]
    parser.add_argument("--parts", nargs="+", default=parts, choices=parts)
    parser.add_argument("--entries", type=int, nargs="+", default=[10000, 1000000, 3000000],
                        help="file sizes of the open part")
    parser.add_argument("--key-entries", type=int, default=1000000, help="rows of the keys, save and fxtconv parts")
    parser.add_argument("--runs", type=int, default=5, help="interleaved rounds of each measurement")
    parser.add_argument("--key-runs", type=int, default=15, help="rounds of every key")
    parser.add_argument("--idle", type=float, default=5.0, help="seconds of idle before a cold run")
    parser.add_argument("--display", help="the Xvfb display to start, such as :97 (default: a free one)")
    parser.add_argument("--settle", type=float, default=1.0, help="seconds before the peak memory is read")
    parser.add_argument("--raw", help="file for every run's figures")
    opts = parser.parse_args()

    opts.program = os.path.abspath(opts.program)
    folder = os.path.dirname(opts.program)
    for needed in (opts.program, os.path.join(folder, "fxtconv"), os.path.join(folder, "window_floor")):
        if not os.access(needed, os.X_OK):
            raise SystemExit(f"no program at {needed}; build the benchmarks first (see the README)")
    for tool in ("Xvfb", "openbox"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: run scripts/setup.sh --test")

    if opts.display and os.path.exists(f"/tmp/.X{opts.display.lstrip(':')}-lock"):
        raise SystemExit(f"display {opts.display} is in use; choose a free one with --display, or leave it out")
    work = tempfile.mkdtemp(prefix="quillet-window-bench-")
    servers = []
    try:
        server, opts.display = start_xvfb(opts.display)
        servers.append(server)
        servers.append(subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=opts.display),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        bench = Bench(opts, Display(opts.display), work)
        cpu = subprocess.run(["sh", "-c", "lscpu | sed -n 's/^Model name: *//p'"], capture_output=True,
                             text=True).stdout.strip()
        print(f"machine: {os.cpu_count()} cores, {cpu}; load average {load():.1f}; display {opts.display}",
              flush=True)
        for part in opts.parts:
            if part == "start":
                bench.part_start()
            elif part in ("open", "cold"):
                bench.part_open(cold=part == "cold")
            elif part in ("keys", "source-keys", "find-keys"):
                bench.part_keys(source=part != "keys", find=part == "find-keys")
            elif part == "pane-keys":
                bench.part_pane_keys()
            elif part == "save":
                bench.part_save()
            elif part == "fxtconv":
                bench.part_fxtconv()
    finally:
        for p in reversed(servers):
            p.terminate()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
