#!/usr/bin/env python3
"""Reads back the settings files that Glenvo.exe wrote in the app test."""
import configparser
import os
import sys

out = os.environ["SUITE_TESTOUT_UNIX"]
install = os.environ["SUITE_INSTALL"]
failures = []


def read(name):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    with open(os.path.join(out, name, "Glenvo.INI"), encoding="cp1252") as f:
        parser.read_string(f.read())
    return parser


def expect(parser, section, key, wanted):
    got = parser.get(section, key, fallback=None)
    if got != wanted:
        failures.append("[%s] %s = %r, expected %r" % (section, key, got, wanted))


settings = read("settings")
for key, value in (("Font", "Times New Roman"), ("Size", "20"), ("Bold", "1"), ("Italic", "1"),
                   ("Underline", "0"), ("Alignment", "2"), ("Toolbar", "0"), ("ToolTip", "1")):
    expect(settings, "Status", key, value)
expect(settings, "TextTool", "TextColorID", "9")
expect(settings, "CardInfo", "CommandLine", "")
# An empty Template becomes the first template of the template folder (the
# order the folder lists them in is the file system's).
templates = sorted(name for name in os.listdir(os.path.join(os.environ["SUITE_INSTALL_UNIX"], "Cards"))
                   if name.upper().endswith(".CTP"))
chosen = settings.get("CardInfo", "Template", fallback="")
if chosen not in [install + "\\Cards\\" + name for name in templates]:
    failures.append("[CardInfo] Template = %r, not one of the kit's templates %r" % (chosen, templates))

handover = read("handover")
card = os.environ["SUITE_TESTOUT"] + "\\my cards\\hello card.GLV"
stored = handover.get("CardInfo", "CommandLine", fallback=None)
if stored not in ('"%s"' % card, card):
    failures.append("handed-over command line %r" % stored)
# Defaults of a settings file without [Status]: Arial is not assumed, the size is 12.
expect(handover, "Status", "Size", "12")
expect(handover, "Status", "Bold", "0")
expect(handover, "TextTool", "TextColorID", "0")

kit = read("kit")
expect(kit, "CardInfo", "Template", os.environ["SUITE_TESTOUT"] + "\\kit\\Cards\\GREETING.CTP")
expect(kit, "CardInfo", "CardPath", "Cards\\")
for key, value in (("Font", "Arial"), ("Size", "28"), ("Bold", "1"), ("Alignment", "1")):
    expect(kit, "Status", key, value)
expect(kit, "TextTool", "TextColorID", "4")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
