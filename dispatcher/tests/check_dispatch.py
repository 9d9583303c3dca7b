#!/usr/bin/env python3
"""Reads what parcelo_dispatch_test left: the "query" reports with configparser,
the packer settings files (their keys and order), and the packages through the
package tests' own reader and Linux unzip."""
import configparser
import os
import sys

OUT = os.environ["SUITE_TESTOUT_UNIX"]
sys.path.insert(0, os.path.join(os.environ["SUITE_SOURCE_UNIX"], "package", "tests"))
import check_package  # noqa: E402  (reads SUITE_TESTOUT_UNIX, so the packages are found in OUT)

failures = check_package.failures
check = check_package.check

REPORTS = {
    "query_all": ["1", "1", "1", "1"],
    "query_none_then_bad_switch": ["0", "0", "0", "0"],
    "query_eudora_without_library": ["0", "0", "0", "0"],
    "query_no_bridge": ["0", "0", "1", "0"],
}
NAMES = ["MSMail, ", "CCMail, ", "Netscape Mail, ", "Eudora Mail, "]


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    if check(os.path.exists(path), f"{path}: missing"):
        parser.read(path)
    return parser


def check_reports():
    for case, flags in REPORTS.items():
        report = read_ini(os.path.join(OUT, case, "app", "Parcelo.ini"))
        expected = {"count": "4"}
        expected.update({str(i + 1): NAMES[i] + flag for i, flag in enumerate(flags)})
        got = dict(report["Mail"]) if report.has_section("Mail") else {}
        check(report.sections() == ["Mail"] and got == expected, f"{case}: report {got}, expected {expected}")


def check_settings(case, expected):
    """`expected`: [(section, [(key, value)])] in the order the file must hold them."""
    settings = read_ini(os.path.join(OUT, case, "temp", "Parcelo.ini"))
    got = [(section, list(settings[section].items())) for section in settings.sections()]
    check(got == expected, f"{case}: settings {got}, expected {expected}")


def windows(*parts):
    """A path in the test's folder as the program names it (the driver's form of it)."""
    return "\\".join([os.environ["SUITE_TESTOUT"], *parts])


def card_files(case):
    source = os.path.join(OUT, case, "source")
    return {name: check_package.read(os.path.join(source, name)) for name in os.listdir(source)}


def main():
    check_reports()
    for case, deleteAttach in (("set1_composer", "1"), ("set5_save_only", "0")):
        check_settings(case, [("Parcelo", [("DeleteAttach", deleteAttach),
                                           ("DestDir", windows(case, "temp", "crevlo.exe")),
                                           ("SrcDir", windows(case, "source") + "\\"),
                                           ("CmdLine", "card0001.htm")])])
        check_package.check_32bit_package(os.path.join(case, "temp", "crevlo.exe"), b"card0001.htm",
                                          card_files(case))
    file = windows("set1_original_file", "source", "a picture with blanks.jpg")
    check_settings("set1_original_file", [
        ("Parcelo", [("DeleteAttach", "0"), ("DestDir", file), ("CmdLine", "a picture with blanks.jpg")]),
        ("Source Files", [("Source Files", "1"), ("file1", file)])])
    # A packed single file opens itself after unpacking.
    check_package.check_32bit_package(
        os.path.join("set3_netscape", "temp", "CLICKME.EXE"), b"card0001.htm",
        {"card0001.htm": card_files("set3_netscape")["card0001.htm"]})

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
