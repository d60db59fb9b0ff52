#!/usr/bin/env python3
"""Open speed and memory of the editor in a real window, against wc -l.

Starts Xvfb with the openbox window manager, then, in interleaved rounds,
times three things on the same machine and file:
  empty  the editor started without a file, until its window is captioned
         "Quillet (Rus)" (its start-up runs at the window's first activation);
  open   the editor started with the file, until the window is captioned
         with the file's name;
  wc     wc -l reading the same file, less wc -l on an empty file (its own
         start, as the editor's is taken off too).
Open less empty is what the file costs; it is set against wc. Peak memory
(VmHWM) is read once the window has settled, and the empty start's is
subtracted. Prints medians; every run's figures go to --raw if given.
"""

import argparse
import ctypes
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

X11 = ctypes.cdll.LoadLibrary("libX11.so.6")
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
# A window may go between the list of windows and the read of its caption:
# such errors are ignored instead of ending the script.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
X11.XSetErrorHandler.argtypes = [ERROR_HANDLER.__class__]
X11.XSetErrorHandler(ERROR_HANDLER)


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

    def titles_of(self, pid):
        """Returns the captions of the managed windows of process pid."""
        X11.XSync(self.dpy, 0)
        _, windows = self._property(self.root, self.client_list)
        titles = []
        for w in windows:
            _, pids = self._property(w, self.wm_pid)
            if pids and pids[0] == pid:
                _, name = self._property(w, self.wm_name)
                titles.append(bytes(name).decode("utf-8", "replace"))
        return titles


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def start_and_wait(display, program, args, env, caption, settle):
    """Starts program, returns (seconds to caption, peak KiB after settle)."""
    start = time.perf_counter()
    proc = subprocess.Popen([program] + args, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        while True:
            if proc.poll() is not None:
                raise SystemExit(f"{program} ended early with status {proc.returncode}")
            if caption in display.titles_of(proc.pid):
                elapsed = time.perf_counter() - start
                break
            if time.perf_counter() - start > 120:
                raise SystemExit(f"no window captioned {caption!r} within 120 s")
            time.sleep(0.0005)
        time.sleep(settle)
        return elapsed, peak_kib(proc.pid)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def time_wc(path):
    start = time.perf_counter()
    subprocess.run(["wc", "-l", path], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def time_wc_read(path, empty):
    """Seconds wc -l spends on the file beyond its own start."""
    return time_wc(path) - time_wc(empty)


def make_file(path, entries):
    """An FXT file of entries lines of about 53 bytes: names, spaces, game
    codes of Cyrillic letters, Latin words and tokens, CR LF."""
    rng = random.Random(entries)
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
    parser.add_argument("--program", default="build-bench/quillet", help="the editor to start")
    parser.add_argument("--entries", type=int, nargs="+", default=[1000000])
    parser.add_argument("--runs", type=int, default=5, help="interleaved rounds per file")
    parser.add_argument("--display", help="the Xvfb display to start, such as :97 (default: a free one)")
    parser.add_argument("--settle", type=float, default=1.0, help="seconds before the peak memory is read")
    parser.add_argument("--raw", help="file for every run's figures")
    opts = parser.parse_args()

    program = os.path.abspath(opts.program)
    if not os.access(program, os.X_OK):
        raise SystemExit(f"no program at {program}; build it first (see the README)")
    for tool in ("Xvfb", "openbox"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: run scripts/setup.sh --test")

    if opts.display and os.path.exists(f"/tmp/.X{opts.display.lstrip(':')}-lock"):
        raise SystemExit(f"display {opts.display} is in use; choose a free one with --display, or leave it out")
    work = tempfile.mkdtemp(prefix="quillet-window-bench-")
    servers = []
    try:
        server, display_name = start_xvfb(opts.display)
        servers.append(server)
        env = dict(os.environ, DISPLAY=display_name, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   QT_QPA_PLATFORM="xcb")
        servers.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        display = Display(display_name)
        raw = open(opts.raw, "w") if opts.raw else None
        cpu = subprocess.run(["sh", "-c", "lscpu | sed -n 's/^Model name: *//p'"], capture_output=True,
                             text=True).stdout.strip()
        print(f"machine: {os.cpu_count()} cores, {cpu}; load average {os.getloadavg()[0]:.1f}; display {display_name}")
        empty_file = os.path.join(work, "empty.fxt")
        open(empty_file, "wb").close()
        print("entries    file MB  wc -l less its start ms  open-empty ms  ratio  peak above empty MB  x file")
        for entries in opts.entries:
            path = os.path.join(work, f"big{entries}.fxt")
            make_file(path, entries)
            size = os.path.getsize(path)
            name = os.path.basename(path)
            subprocess.run(["cat", path], stdout=subprocess.DEVNULL)  # in the page cache, as for wc
            empties, opens, wcs, peaks = [], [], [], []
            for run in range(opts.runs):
                e, e_peak = start_and_wait(display, program, [], env, "Quillet (Rus)", opts.settle)
                o, o_peak = start_and_wait(display, program, [path], env, name, opts.settle)
                w = time_wc_read(path, empty_file)
                empties.append(e)
                opens.append(o)
                wcs.append(w)
                peaks.append((o_peak - e_peak) * 1024)
                if raw:
                    print(entries, run, f"{e:.4f}", f"{o:.4f}", f"{w:.4f}", o_peak, e_peak, file=raw, flush=True)
            extra = statistics.median(o - e for o, e in zip(opens, empties))
            wc = statistics.median(wcs)
            peak = statistics.median(peaks)
            print(f"{entries:>9,}  {size / 1e6:7.1f}  {wc * 1e3:23.1f}  {extra * 1e3:13.1f}  {extra / wc:5.1f}"
                  f"  {peak / 1e6:19.1f}  {peak / size:6.2f}", flush=True)
    finally:
        for p in reversed(servers):
            p.terminate()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
