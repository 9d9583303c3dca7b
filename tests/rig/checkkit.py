"""The frame the native checkers share: where the test wrote, the readers they
have in common (a compound file's one stream, Ghostscript's page count, a DLL's
export table) and the report at the end. The test driver puts this folder on
PYTHONPATH; a checker imports it with `import checkkit`."""
import os
import re
import subprocess
import sys
import time


def out_dir():
    """The test's own output folder."""
    return os.environ["SUITE_TESTOUT_UNIX"]


def report(name, failures, stream=sys.stderr):
    """Prints each failure after the checker's name and ends the checker: status 1
    when anything failed."""
    for failure in failures:
        print(f"{name}:", failure, file=stream)
    sys.exit(1 if failures else 0)


def wait_until(condition, ceiling):
    """True once `condition` holds, tried every tenth of a second up to `ceiling` seconds."""
    deadline = time.time() + ceiling
    while not condition():
        if time.time() > deadline:
            return False
        time.sleep(0.1)
    return True


def contents_stream(path, failures):
    """The bytes of the one "Contents" stream of a compound file, or None (with the
    reason added to `failures`) when the file is not one or holds other streams."""
    import olefile

    name = os.path.basename(path)
    if not olefile.isOleFile(path):
        failures.append(f"{name} is not a compound file")
        return None
    with olefile.OleFileIO(path) as ole:
        if ole.listdir() != [["Contents"]]:
            failures.append(f"unexpected streams {ole.listdir()}")
            return None
        return ole.openstream("Contents").read()


def check_page_count(path, pages, failures):
    """Has Ghostscript draw a PostScript file and adds a failure unless it ran and
    drew `pages` pages."""
    name = os.path.basename(path)
    run = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", path],
                         capture_output=True, text=True)
    drawn = [line for line in run.stderr.splitlines() if line.startswith("%%BoundingBox")]
    if run.returncode != 0:
        failures.append(f"Ghostscript failed on {name}: {run.stderr[-500:]}")
    elif len(drawn) != pages:
        failures.append(f"{name}: Ghostscript saw {len(drawn)} pages, not {pages}")


def dll_exports(objdump, path):
    """A DLL's export table as objdump -p shows it: (the name its export directory
    gives, {export name: ordinal})."""
    text = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    name = re.search(r"^Name\s+[0-9a-fA-F]+ (\S+)$", text, re.M)
    base = int(re.search(r"Ordinal Base (\d+)", text).group(1))
    table = text.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    names = {entry: int(index) + base for index, entry in re.findall(r"\[\s*(\d+)\]\s+(\S+)", table)}
    return (name.group(1) if name else None), names


def built_dlls(x64_folder, x86_folder, dlls, name, failures):
    """Each of `dlls` in the 64-bit build, and in the 32-bit one when it was built:
    (its path, its export directory's name, {export name: ordinal}, what `dlls`
    gives for it). A DLL that is not there is a failure."""
    folders = [("x86_64-w64-mingw32-objdump", x64_folder)]
    if os.path.isdir(x86_folder):
        folders.append(("i686-w64-mingw32-objdump", x86_folder))
    else:
        print(f"{name}: no 32-bit build in", x86_folder, "- checked the 64-bit one only")
    for objdump, folder in folders:
        for dll, want in dlls.items():
            path = os.path.join(folder, dll)
            if not os.path.exists(path):
                failures.append(f"{path} missing")
                continue
            module, names = dll_exports(objdump, path)
            yield path, module, names, want
