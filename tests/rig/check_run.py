#!/usr/bin/env python3
"""scripts/run as a user meets it, from a home folder only its owner can enter
(mode 700, as root's is): CUPS runs its filters as a user of its own, who cannot
enter that folder.

    check_run.py <checkout> <run_driver.exe> <output folder>

Without a display, in each of the four modes, the screenshot shows the editor's
first screen: its frame, menu, tool bar, status bar and a page. With a display
(a private Xvfb of this test's), a page printed from the editor becomes a PDF,
and scripts/run says so.

Each run has its rig where a clone's in that home folder would have it (the
rig is all of a checkout that Wine, Xvfb and CUPS touch), and the rigs run side
by side, as rigs of different checkouts do.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image

import checkkit

checkout, driver, out = sys.argv[1:4]
scale = max(1.0, float(os.environ.get("SUITE_TIME_SCALE") or 1))
failures = []
lock = threading.Lock()
queue_folders = {}  # a run's name: its print queue's folder under /tmp, as its rig's exports give it


def fail(text):
    with lock:
        failures.append(text)


def run_env(rig, **extra):
    """scripts/run's environment: the user's, without the test rig's display and Wine."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith(("WINE", "SUITE_RIG", "CUPS_")) and name not in ("DISPLAY", "ALSA_CONFIG_PATH")}
    env.update(SUITE_RUN_RIG_DIR=rig, **extra)
    return env


def script(home, name, args, **extra):
    """Starts scripts/run --no-build; its output goes to <out>/<name>.log."""
    log = open(os.path.join(out, name + ".log"), "w")
    return subprocess.Popen([os.path.join(checkout, "scripts", "run"), "--no-build"] + args,
                            env=run_env(os.path.join(home, name), **extra), stdin=subprocess.DEVNULL,
                            stdout=log, stderr=subprocess.STDOUT, text=True, start_new_session=True)


def finished(process, name, limit):
    """scripts/run's exit code and output, once it has ended (or was ended at the limit)."""
    try:
        code = process.wait(timeout=limit * scale)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)  # the run and what it started
        code = process.wait()
        fail(f"{name}: scripts/run still running after {limit * scale:.0f} s; it was ended")
    with open(os.path.join(out, name + ".log")) as log:
        return code, log.read()


# --- the first screen, without a display -------------------------------------

WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def light(colour):
    return min(colour) >= 230


def dark(colour):
    return sum(colour) < 200


def tiled(colour):
    """A pixel of the tiled surroundings: neither light nor black nor white."""
    return not light(colour) and colour != BLACK


def runs_down(pixels, x, height):
    """The column x from the top as runs of one colour: [colour, first row, rows]."""
    runs = []
    for y in range(height):
        colour = pixels[x, y]
        if runs and runs[-1][0] == colour:
            runs[-1][2] += 1
        else:
            runs.append([colour, y, 1])
    return runs


def colours(pixels, left, top, right, bottom):
    return {pixels[x, y] for y in range(top, bottom) for x in range(left, right)}


def find_page(pixels, width, y):
    """The page's left and right edge on row y: the first black pixel after the tiled
    surroundings, with white inside it, from either side; None where there is none."""
    def edge(xs):
        xs = list(xs)
        for i, x in enumerate(xs[8:-1], 8):
            if pixels[x, y] == BLACK and pixels[xs[i + 1], y] == WHITE:
                return x
            if not tiled(pixels[x, y]):
                return None
        return None
    return edge(range(width)), edge(range(width - 1, -1, -1))


def check_screen(name, path):
    """The editor's frame fills the screen: its caption (with the title), the menu bar
    (with its texts) and the tool bar (with its buttons) at the top, the status bar
    (with its text) at the bottom and, between them, the view: a white page in its
    black frame, in the middle of the tiled surroundings."""
    image = Image.open(path).convert("RGB")
    width, height = image.size
    pixels = image.load()
    problems = []
    page = find_page(pixels, width, height // 2)
    if None in page:
        fail(f"{name}: no white page in a black frame on the tiled surroundings across the screen's middle ({path})")
        return
    left, right = page
    # Right of the page, the column meets every bar and no button, text or pane.
    runs = runs_down(pixels, (right + width) // 2, height)
    caption = runs[0]
    if light(caption[0]) or dark(caption[0]) or max(caption[0]) - min(caption[0]) < 60 or caption[2] < 12:
        problems.append(f"no caption at the top: {caption}")
    elif not any(light(c) for c in colours(pixels, 0, caption[1], 300, caption[2])):
        problems.append("no title on the caption")
    view = [run for run in runs if tiled(run[0]) and run[1] > caption[2]]
    if not view:
        fail(f"{name}: no tiled surroundings right of the page ({path})")
        return
    view_top, view_bottom = view[0][1], view[-1][1] + view[-1][2]
    if sum(run[2] for run in view) < (view_bottom - view_top) * 9 // 10:
        problems.append("the view right of the page is not all tiles")
    bars = [run for run in runs if caption[2] <= run[1] < view_top and light(run[0]) and run[2] >= 12]
    if len(bars) != 2:
        problems.append(f"not a menu bar and a tool bar between the caption and the view: {bars}")
    else:
        menu, tools = bars
        if not any(dark(c) for c in colours(pixels, 0, menu[1], 250, menu[1] + menu[2])):
            problems.append("no texts on the menu bar")
        if len(colours(pixels, 0, tools[1], 480, view_top)) < 12:
            problems.append("no buttons on the tool bar")
    status = runs[-1]
    if not light(status[0]) or status[2] < 12 or status[1] < view_bottom:
        problems.append(f"no status bar at the bottom: {status}")
    elif not any(dark(c) for c in colours(pixels, 0, status[1], 120, height)):
        problems.append("no text on the status bar")
    # The page: centred in the view, framed in black above and below too.
    if abs(left - (width - 1 - right)) > 3:
        problems.append(f"the page ({left}..{right}) is not centred across the screen")
    x, middle = left + 3, (view_top + view_bottom) // 2
    top, bottom = middle, middle
    while top > view_top and pixels[x, top] == WHITE:
        top -= 1
    while bottom < view_bottom and pixels[x, bottom] == WHITE:
        bottom += 1
    if pixels[x, top] != BLACK or pixels[x, bottom] != BLACK or top <= view_top or bottom >= view_bottom:
        problems.append(f"the page has no black frame above and below inside the view ({top}, {bottom})")
    for problem in problems:
        fail(f"{name}: {problem} ({path})")


def first_screens(home):
    runs = []
    for mode in range(4):
        name = f"mode{mode}"
        shot = os.path.join(out, name + ".png")
        runs.append((name, shot, script(home, name, [f"/TYPE={mode}"], SUITE_SCREENSHOT=shot)))
    for name, shot, process in runs:
        code, output = finished(process, name, 600)
        check_rig_gone(name, os.path.join(home, name))
        if code != 0 or "the editor's first screen is in" not in output:
            fail(f"{name}: scripts/run ended with {code}:\n{output[-2000:]}")
        elif "did not settle" in output:
            fail(f"{name}: {output[-2000:]}")
        elif not os.path.exists(shot):
            fail(f"{name}: no screenshot")
        else:
            check_screen(name, shot)
            with lock:
                print(f"{name}: {output.strip().splitlines()[-1] if output.strip() else ''}")


# --- printing, on a display ----------------------------------------------------

def printing(home):
    """A job the filters cannot read fails and scripts/run says why; the queue goes
    on, and the editor's page printed next becomes a PDF, which scripts/run says too."""
    name = "print"
    display_file = os.path.join(out, "xvfb.display")
    with open(display_file, "w") as fd:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd.fileno()), "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp"], pass_fds=[fd.fileno()], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        if not checkkit.wait_until(lambda: os.path.getsize(display_file) > 0, 60 * scale):
            fail("print: Xvfb took no display")
            return
        with open(display_file) as f:
            display = ":" + f.read().strip()
        started = time.time()
        rig = os.path.join(home, name)
        run = script(home, name, ["/TYPE=0"], DISPLAY=display)
        env_file = os.path.join(rig, "env")
        if not checkkit.wait_until(lambda: os.path.exists(env_file) or run.poll() is not None, 300 * scale):
            fail("print: the run's rig did not come up")
        if os.path.exists(env_file):
            print_in(rig, env_file, os.path.join(out, name + ".log"))
        code, output = finished(run, name, 300)
        check_rig_gone(name, rig)
        if code != 0:
            fail(f"print: scripts/run ended with {code}:\n{output[-2000:]}")
        for said in ("print job 1 failed: Unable to open print file: Permission denied", "print job 2 done"):
            if said not in output:
                fail(f"print: scripts/run did not say \"{said}\":\n{output[-2000:]}")
        check_pdf(rig, started)
    finally:
        xvfb.kill()
        xvfb.wait()


def print_in(rig, env_file, log):
    """In the run's rig, as a second shell of the user's would join it: a job whose
    spool file CUPS's filters cannot open (as in a rig whose spool lay in a folder
    only its owner can enter), then the editor's page through File Print."""
    def joined(command, *args, **options):
        return subprocess.run(["bash", "-c", f'. "{env_file}" && {command}', "joined", *args],
                              capture_output=True, text=True, **options)

    server = joined('echo "$CUPS_SERVER"').stdout.strip()
    queue_folders[os.path.basename(rig)] = os.path.dirname(server)
    spool = os.path.join(os.path.dirname(server), "spool")
    mode = os.stat(spool).st_mode & 0o7777
    os.chmod(spool, 0o700)
    try:
        page = os.path.join(out, "page.ps")
        with open(page, "w") as f:
            f.write("%!PS\n/Helvetica findfont 20 scalefont setfont 72 72 moveto (unread) show showpage\n")
        joined('lp -d PDF -t unread "$1"', page)

        def said():
            with open(log) as f:
                return "print job 1 failed" in f.read()
        if not checkkit.wait_until(said, 120 * scale):
            fail("print: no word of the job that failed")
    finally:
        os.chmod(spool, mode)
    driven = joined('exec "$SUITE_WINE" "$1" print Cardwright32', driver, timeout=600 * scale)
    with open(os.path.join(out, "print-driver.log"), "w") as f:
        f.write(driven.stderr)
    if driven.returncode != 0:
        fail(f"print: the driver ended with {driven.returncode}: {driven.stderr[-1500:]}")


def check_pdf(rig, started):
    """cups-pdf named the PDF after the job's title, which the rig's page log has."""
    with open(os.path.join(rig, "cups", "log", "page_log")) as f:
        titles = re.findall(r"^PDF \S+ 2 \[[^]]*\] \S+ \S+ \S+ \S+ (.+) \S+ \S+$", f.read(), re.M)
    if not titles:
        fail("print: no page of job 2 in the rig's page log")
        return
    folder = os.path.expanduser("~/PDF")
    found = [path for path in glob.glob(os.path.join(folder, glob.escape(titles[0]) + "*-job_2.pdf"))
             if os.path.getmtime(path) >= started - 1]
    if not found:
        fail(f"print: no {titles[0]}*-job_2.pdf in {folder} written since the run started")
    # Left where cups-pdf put it: a run in another checkout may be checking its job 2,
    # of the same name, at the same time.
    for path in found:
        with open(path, "rb") as f:
            if f.read(5) != b"%PDF-":
                fail(f"print: {path} is no PDF")


def check_rig_gone(name, rig):
    """scripts/run has ended what its rig started and removed the queue's folder
    under /tmp: nothing of it is left running or lying about."""
    folder = queue_folders.get(name)
    if folder and os.path.exists(folder):
        fail(f"{name}: the print queue's folder {folder} is still there after scripts/run ended")
    if os.path.exists(os.path.join(rig, "state")):
        fail(f"{name}: the rig's state is still there after scripts/run ended: it was not stopped")
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace")
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if rig in command or f"WINEPREFIX={rig}/prefix".encode() in environ:
            fail(f"{name}: process {pid} ({command.strip()}) of the rig is still running after scripts/run ended")


shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
home = tempfile.mkdtemp(prefix="suite-home.", dir="/tmp")
try:
    if os.stat(home).st_mode & 0o077:
        fail(f"{home} is open to others: the test needs a folder only its owner can enter")
    threads = [threading.Thread(target=first_screens, args=(home,)), threading.Thread(target=printing, args=(home,))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
finally:
    for rig in sorted(glob.glob(os.path.join(home, "*"))):
        # A run ended at its limit left its rig: it is stopped here. The rig's CUPS
        # log is kept, for a failure to be read.
        subprocess.run([os.path.join(checkout, "scripts", "wine-env"), "--stop"], env=run_env(rig, SUITE_RIG_DIR=rig),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if os.path.isdir(os.path.join(rig, "cups", "log")):
            shutil.copytree(os.path.join(rig, "cups", "log"), os.path.join(out, os.path.basename(rig) + "-cups"))
    shutil.rmtree(home, ignore_errors=True)

checkkit.report("check_run", failures, sys.stdout)
