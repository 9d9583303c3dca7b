#!/usr/bin/env python3
"""The folder cycle check on small trees: each fixture is a tree written to a
temporary folder, with what the check must say about it."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import folder_cycles  # noqa: E402

LIBRARY = "add_library({0} STATIC {0}.cpp)\n"

# name, files of the tree, cycles the report must name (empty: the tree passes),
# lines the report must show.
CASES = [
    ("layers one way",
     {"core/core.h": "#pragma once\n#include <windows.h>\n#include \"missing_in_tree.h\"\n",
      "core/core.cpp": "#include \"core.h\"\n",
      "wnd/wnd.h": "#include \"core.h\"\n",
      "wnd/wnd.cpp": "#include \"wnd.h\"\n#include \"../core/core.h\"\n",
      "app/main.cpp": "#include \"wnd.h\"\n#include \"core.h\"\n",
      "app/tests/main_test.cpp": "#include \"wnd.h\"\n"},
     [], []),
    ("two folders include each other",
     {"dialogs/text.cpp": "#include \"frame.h\"\n",
      "dialogs/text.h": "",
      "editor/frame.h": "",
      "editor/frame.cpp": "  #  include \"text.h\"\n"},
     ["dialogs -> editor -> dialogs"],
     ["dialogs/text.cpp:1: #include \"frame.h\"", "editor/frame.cpp:1: #  include \"text.h\""]),
    ("three folders close a ring",
     {"a/a.h": "#include \"b.h\"\n", "b/b.h": "#include \"c.h\"\n", "c/c.h": "\n\n#include <a.h>\n"},
     ["a -> b -> c -> a"],
     ["c/c.h:3: #include <a.h>"]),
    ("a path through a sub folder and a relative path",
     {"fw/umbrella.h": "#include \"doc/doc.h\"\n",
      "fw/doc/doc.h": "",
      "fw/doc/doc.cpp": "#include \"../umbrella.h\"\n"},
     ["fw -> fw/doc -> fw"],
     ["fw/umbrella.h:1: #include \"doc/doc.h\"", "fw/doc/doc.cpp:1: #include \"../umbrella.h\""]),
    ("a resource script",
     {"editor/main.rc": "#include \"dialogs.rc\"\n",
      "dialogs/dialogs.rc": "#include \"editor_res.h\"\n",
      "editor/editor_res.h": ""},
     ["dialogs -> editor -> dialogs"],
     ["editor/main.rc:1: #include \"dialogs.rc\""]),
    ("a CMake link closes the cycle",
     {"lower/CMakeLists.txt": LIBRARY.format("lower") + "target_link_libraries(lower PUBLIC upper)\n",
      "lower/lower.h": "",
      "upper/CMakeLists.txt": "# links lower\n" + LIBRARY.format("upper"),
      "upper/upper.cpp": "#include \"lower.h\"\n"},
     ["lower -> upper -> lower"],
     ["lower/CMakeLists.txt:2: target_link_libraries(lower PUBLIC upper)"]),
    ("a test's LIBS and include directory close the cycle",
     {"lib/CMakeLists.txt": LIBRARY.format("lib"),
      "lib/lib.h": "",
      "lib/tests/CMakeLists.txt": "set(fixtures ${CMAKE_SOURCE_DIR}/other/tests)\n"
                                  "suite_add_gtest(lib_test SOURCES t.cpp LIBS lib\n    TIMEOUT 600)\n"
                                  "target_include_directories(lib_test PRIVATE ${fixtures})\n",
      "other/tests/fixture.h": "#include \"../../lib/tests/helper.h\"\n",
      "lib/tests/helper.h": ""},
     ["lib/tests -> other/tests -> lib/tests"],
     ["lib/tests/CMakeLists.txt:4: target_include_directories(lib_test PRIVATE "]),
    ("of two headers of one name, the one the folder builds on",
     {"shell/settings.h": "",
      "shell/CMakeLists.txt": LIBRARY.format("shell"),
      "mail/settings.h": "",
      "mail/mail.cpp": "#include \"dialog.h\"\n",
      "dialogs/CMakeLists.txt": LIBRARY.format("dialogs") + "target_link_libraries(dialogs PUBLIC shell)\n",
      "dialogs/dialog.h": "#include \"settings.h\"\n"},
     [], []),
    ("of two headers of one name, the one nearest",
     {"web/settings.h": "", "mail/settings.h": "#include \"probe.h\"\n",
      "web/tests/probe.h": "#include \"settings.h\"\n"},
     [], []),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)


class FolderCycles(unittest.TestCase):
    def test_trees(self):
        for name, files, cycles, lines in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                report, _ = folder_cycles.find_cycles(root)
                named = [line[len("include cycle: "):] for line in report if line.startswith("include cycle: ")]
                self.assertEqual(named, cycles, "\n".join(report))
                for line in lines:
                    self.assertTrue(any(line in shown for shown in report), f"{line!r} not in:\n" + "\n".join(report))

    def test_every_folder_of_a_knot_is_named(self):
        # Two rings sharing a folder: both are named, so that none of the
        # includes to cut stays hidden.
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"a/a.h": "#include \"b.h\"\n#include \"c.h\"\n", "b/b.h": "#include \"a.h\"\n",
                              "c/c.h": "#include \"d.h\"\n", "d/d.h": "#include \"a.h\"\n"})
            report, _ = folder_cycles.find_cycles(root)
            named = [line for line in report if line.startswith("include cycle: ")]
            self.assertEqual(named, ["include cycle: a -> b -> a", "include cycle: c -> d -> a -> c"])

    def test_status_and_output(self):
        script = os.path.join(HERE, "folder_cycles.py")
        for files, status, words in [({"a/a.h": "", "b/b.cpp": "#include \"a.h\"\n"}, 0, "no include cycle"),
                                     ({"a/a.h": "#include \"b.h\"\n", "b/b.h": "#include \"a.h\"\n"}, 1,
                                      "include cycle: a -> b -> a")]:
            with self.subTest(status=status), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                run = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                self.assertIn(words, run.stdout)


if __name__ == "__main__":
    unittest.main()
