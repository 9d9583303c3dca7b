#!/usr/bin/env python3
"""The test driver (run-test) on a gtest program that misbehaves on request: a
program passes only when every case ran to its end and the program then ended.

    check_driver.py <run-test> <wine> <driver_fixture.exe> <output folder>

The last case stops a Wine environment under a program in the middle of a case:
a second environment, made of the rig's prefix (hard links, registry copied), so
the rig itself runs on undisturbed.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

driver, wine, fixture, out = sys.argv[1:5]
checkout = os.path.realpath(os.path.join(os.path.dirname(driver), "..", ".."))
failures = []


def run_driver(name, mode, limit=120, env_extra=None, background=False):
    env = dict(os.environ, DRIVER_FIXTURE=mode)
    env.update(env_extra or {})
    outdir = os.path.join(out, name)
    shutil.rmtree(outdir, ignore_errors=True)  # no "holding" of an earlier run
    command = [sys.executable, driver, outdir, str(limit), "--gtest", wine, fixture, "--check--"]
    if background:
        return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True), outdir
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=limit * 3 + 120)
    return done.returncode, done.stdout


def expect(name, code, output, want_code, want_text):
    if code != want_code or (want_text and want_text not in output):
        failures.append(f"{name}: exit code {code} (wanted {want_code}), "
                        f"wanted the words {want_text!r} in:\n{output[-1500:]}")


# mode, exit code the driver must give, words it must say, limit, extra environment
cases = [
    ("pass", 0, "", 120, None),
    ("skip", 0, "", 120, None),
    ("fail", 1, "Fixture.Second failed", 120, None),
    ("exit", 1, "before its last case", 120, None),
    ("linger", 1, "had not ended", 120, {"RUN_TEST_END_GRACE": "3"}),
    ("hold", 1, "did not finish within its limit of 5 s", 5, None),
    # A crash fails at once, with no dialog to wait on until the limit.
    ("crash", 1, "before its last case", 120, None),
    # A folder in the checkout, given in a variable of the test's own (a fixture's
    # folder), is named on the checkout's drive of the prefix.
    ("folder", 0, "", 120, {"DRIVER_FIXTURE_FOLDER": "Z:" + checkout.replace("/", "\\") + "\\tests\\rig",
                            "DRIVER_FIXTURE_WANT": "S:\\tests\\rig"}),
]
for mode, want_code, want_text, limit, extra in cases:
    code, output = run_driver(mode, mode, limit, extra)
    expect(mode, code, output, want_code, want_text)


def running_with(tag):
    """Processes whose environment holds DRIVER_FIXTURE_TAG=<tag>."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if f"DRIVER_FIXTURE_TAG={tag}".encode() in environ.read().split(b"\0"):
                    found.append(entry)
        except OSError:
            pass
    return found


# A program the test left running is ended with it.
tag = os.path.join(out, "leave")
code, output = run_driver("leave", "leave", 120, {"DRIVER_FIXTURE_TAG": tag})
expect("leave", code, output, 0, "ended what the test left running")
if running_with(tag):
    failures.append("leave: the copy the fixture started is still running")


def wait_for(what, seconds, condition):
    start = time.monotonic()
    while not condition():
        if time.monotonic() - start > seconds:
            failures.append(f"waited {seconds} s for {what}, in vain")
            return False
        time.sleep(0.1)
    return True


# The driver told to stop (Ctrl-C, a kill) fails the test and ends
# the program, which runs in a session of its own that the signal does not reach.
tag = os.path.join(out, "signalled")
process, outdir = run_driver("signalled", "hold", 240, {"DRIVER_FIXTURE_TAG": tag}, background=True)
try:
    if wait_for("the case to be under way", 180, lambda: os.path.exists(os.path.join(outdir, "holding"))):
        process.send_signal(signal.SIGTERM)
        output, _ = process.communicate(timeout=300)
        expect("signalled driver", process.returncode, output, 1, "the driver was stopped (SIGTERM)")
        if running_with(tag):
            failures.append("signalled driver: the program is still running")
finally:
    if process.poll() is None:
        process.kill()
        process.wait()

# The Wine environment stopped in the middle of a case.
rig_prefix = os.environ["WINEPREFIX"]
prefix = os.path.join(out, "prefix")
shutil.rmtree(prefix, ignore_errors=True)


def link_prefix(source, target):
    """Hard-links the rig's prefix into a second one. Tests running beside this
    one change the rig's prefix meanwhile: what is gone by the time it is
    reached is not needed here."""
    os.makedirs(target, exist_ok=True)
    try:
        entries = list(os.scandir(source))
    except FileNotFoundError:
        return
    for entry in entries:
        to = os.path.join(target, entry.name)
        try:
            if entry.is_symlink():
                os.symlink(os.readlink(entry.path), to)
            elif entry.is_dir():
                link_prefix(entry.path, to)
            elif source == rig_prefix and entry.name == "wineserver":
                continue
            elif source == rig_prefix and entry.name.endswith(".reg"):
                shutil.copy2(entry.path, to)  # the server rewrites these: copies, not links
            else:
                os.link(entry.path, to)
        except FileNotFoundError:
            pass


rig_prefix = os.path.normpath(rig_prefix)
link_prefix(rig_prefix, prefix)
wineserver = os.path.join(os.path.dirname(wine), "wineserver")
own = {"WINEPREFIX": prefix}
process, outdir = run_driver("stopped", "hold", 240, own, background=True)
try:
    if wait_for("the case to be under way", 180, lambda: os.path.exists(os.path.join(outdir, "holding"))):
        subprocess.run([wineserver, "-k"], env=dict(os.environ, **own), check=False)
        output, _ = process.communicate(timeout=600)
        expect("stopped environment", process.returncode, output, 1, "before its last case")
finally:
    if process.poll() is None:
        process.kill()
        process.wait()
    subprocess.run([wineserver, "-k"], env=dict(os.environ, **own), check=False)
    subprocess.run([wineserver, "-w"], env=dict(os.environ, **own), check=False, timeout=60)
    shutil.rmtree(prefix, ignore_errors=True)

for failure in failures:
    print("check_driver:", failure)
sys.exit(1 if failures else 0)
