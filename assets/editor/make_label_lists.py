#!/usr/bin/env python3
"""Writes the label and table lists installed beside cardmain.exe: paper.lst,
the named label paper styles (one a line, in the program's own format), and
classinf.ini, the item lists the Table Setting dialog offers by class."""
import os
import sys

# id, name, paper height, paper width, top, left, rows, columns,
# cell height, cell width, row gap, column gap, cell shape (portrait form).
STYLES = [
    (1, "A4 Label", 297.0, 210.0, 10.0, 5.0, 8, 3, 33.9, 66.7, 0.0, 2.5, 0),
    (2, "A4 Name Card", 297.0, 210.0, 13.5, 15.0, 5, 2, 54.0, 90.0, 0.0, 0.0, 1),
    (3, "A4 Sticker 3x4", 297.0, 210.0, 10.0, 10.0, 4, 3, 65.0, 60.0, 4.0, 5.0, 1),
    (4, "Letter Address", 279.5, 216.0, 12.7, 4.8, 10, 3, 25.4, 66.7, 0.0, 3.2, 0),
    (5, "A6 Round", 148.0, 105.0, 10.0, 10.0, 3, 2, 40.0, 40.0, 5.0, 5.0, 2),
]

CLASSES = [
    ("Subjects", ["Math", "English", "Science", "History", "Geography", "Art", "Music", "P.E."]),
    ("Rooms", ["Room 1", "Room 2", "Room 3", "Library", "Gym", "Lab"]),
]


def paper_line(s):
    return ("%d, %s, %5.1f, %5.1f, %5.1f, %5.1f, %d, %d, %5.1f, %5.1f, %5.1f, %5.1f, %d, %d, %d\r\n"
            % (s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], 1, 0))


def main(out):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "paper.lst"), "w", newline="", encoding="cp1252") as f:
        f.write("".join(paper_line(s) for s in STYLES))
    with open(os.path.join(out, "classinf.ini"), "w", newline="", encoding="cp1252") as f:
        f.write("[ClassInfo]\r\n")
        for name, items in CLASSES:
            f.write("%s=%s\r\n" % (name, ",".join(items)))


if __name__ == "__main__":
    main(sys.argv[1])
