#!/usr/bin/env python3
"""Decodes the documents a test saved, with olefile and this file alone
(independent of Wine and of the program): each compound file holds one
"Contents" stream, which is walked from its first byte to its last — the
embedded-item list, the document header with the label layout of a sticker
sheet, the page list and every object record, through the archive's numbering
of classes and objects — and the decoded values are compared with the ones the
test wrote beside the file (NAME.json).

    check_docfile.py [NAME...]

Without names, the files document_test saves. A NAME ending in ".clip" holds
the bytes of the clipboard format for drawing objects: an object count, then
the objects in the same encoding (the block may be longer than its data)."""
import json
import os
import struct
import sys

import olefile

STICKER = 7
CURRENT_LAYOUT = 0x0200  # files below this version use the older 16-bit records


class Malformed(Exception):
    pass


class Reader:
    """Little-endian values of the stream, each checked against what is left."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size):
        if self.at + size > len(self.data):
            raise Malformed(f"{size} bytes wanted at offset {self.at}, {len(self.data) - self.at} left")
        chunk = self.data[self.at:self.at + size]
        self.at += size
        return chunk

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))

    def byte(self):
        return self.unpack("B")[0]

    def word(self):
        return self.unpack("H")[0]

    def short(self):
        return self.unpack("h")[0]

    def dword(self):
        return self.unpack("I")[0]

    def int(self):
        return self.unpack("i")[0]

    def float(self):
        return self.unpack("f")[0]

    def string(self):
        # BYTE length below 255, else 0xFF and a WORD, else 0xFF, 0xFFFF and a DWORD.
        length = self.byte()
        if length == 0xFF:
            length = self.word()
            if length == 0xFFFF:
                length = self.dword()
        return self.take(length).decode("cp1252")

    def count(self):
        count = self.word()
        return self.dword() if count == 0xFFFF else count


class Archive:
    """Object references. Classes and objects share one numbering in the order
    they first appear, from 1 (0 is the null reference); a new class takes its
    number before its object, and an object takes its number before its own
    record is read, so the objects inside it come after it."""

    def __init__(self, reader, record_of_class):
        self.r = reader
        self.record_of_class = record_of_class
        self.numbered = [None]

    def reference(self):
        tag = self.r.word()
        if tag == 0x0000:
            return None
        if tag == 0xFFFF:
            schema, length = self.r.word(), self.r.word()
            name = self.r.take(length).decode("ascii")
            if schema != 0:
                raise Malformed(f"class {name} with schema {schema}")
            if ("class", name) in self.numbered:
                raise Malformed(f"class {name} described a second time at offset {self.r.at}")
            self.numbered.append(("class", name))
            return self.new_object(name)
        if tag == 0x7FFF:
            index = self.r.dword()
            if index & 0x80000000:
                return self.new_object(self.known_class(index & 0x7FFFFFFF))
            return self.known_object(index)
        if tag & 0x8000:
            return self.new_object(self.known_class(tag & 0x7FFF))
        return self.known_object(tag)

    def known_class(self, index):
        if index >= len(self.numbered) or not self.numbered[index] or self.numbered[index][0] != "class":
            raise Malformed(f"class reference {index} names no class")
        return self.numbered[index][1]

    def known_object(self, index):
        if index >= len(self.numbered) or not self.numbered[index] or self.numbered[index][0] != "object":
            raise Malformed(f"object reference {index} names no object")
        return self.numbered[index][1]

    def new_object(self, name):
        decode = RECORDS.get(self.record_of_class.get(name, name))
        if decode is None:
            raise Malformed(f"no record known for class {name}")
        slot = len(self.numbered)
        self.numbered.append(("object", None))
        obj = {"class": name}
        obj.update(decode(self))
        self.numbered[slot] = ("object", obj)
        return obj

    def object_list(self):
        items = [self.reference() for _ in range(self.r.count())]
        if None in items:
            raise Malformed("a null reference in an object list")
        return items


def decode_obj_record(ar):
    """ObjRecord: type word, RECT, LineStyle (99 bytes), FillStyle (20 bytes)."""
    r = ar.r
    r.word()
    rect = list(r.unpack("4i"))
    line = r.take(99)
    fill = list(struct.unpack("<5i", r.take(20)))
    line_fields = list(struct.unpack_from("<iiiIi", line))
    return {"rect": rect, "line": line_fields, "line_reserved": line[20:].hex(), "fill": fill}


def decode_graph_record(ar):
    """ObjRecord, then the graphic object's type word and its angle (i16)."""
    obj = decode_obj_record(ar)
    ar.r.word()
    obj["angle"] = ar.r.short()
    return obj


def decode_line_record(ar):
    obj = decode_graph_record(ar)
    r = ar.r
    r.word()
    obj["arrow_ends"] = r.word()
    obj["ball_point"] = r.word()
    return obj


def decode_poly_record(ar):
    obj = decode_graph_record(ar)
    r = ar.r
    r.word()
    obj["kind"], count, obj["capacity"] = r.word(), r.word(), r.word()
    obj["points"] = [list(r.unpack("2i")) for _ in range(count)]
    return obj


def decode_rect_record(ar):
    obj = decode_graph_record(ar)
    r = ar.r
    obj["record_version"] = r.word()
    obj["shape"] = r.word()
    obj["corner"] = list(r.unpack("2i"))
    obj["ratio"] = r.float()
    # Records of version 0 end before the orientation.
    obj["orientation"] = r.word() if obj["record_version"] != 0 else 0
    return obj


def decode_group_record(ar):
    obj = decode_graph_record(ar)
    ar.r.word()
    obj["children"] = ar.object_list()
    return obj


def decode_text_record(ar):
    """TextRecord: version, text, LOGFONT, colour, alignments, kind, the
    fixed-size flag from version 1 and the calendar fields from version 2."""
    obj = decode_graph_record(ar)
    r = ar.r
    obj["record_version"] = version = r.word()
    obj["text"] = r.string()
    obj["font"] = r.take(60).hex()
    obj["colour"] = r.dword()
    obj["h_align"], obj["v_align"], obj["kind"] = r.word(), r.word(), r.word()
    if version >= 1:
        obj["fixed_size"] = r.word()
    if version >= 2:
        cal = {}
        cal["year"], cal["month"], cal["flags"] = r.word(), r.word(), r.word()
        cal["weekend_colours"] = list(r.unpack("4I"))
        cal["reserved"], cal["week_names"], cal["grid"] = r.word(), r.word(), r.word()
        mask = r.dword()
        if mask & 1:
            raise Malformed("day mask with bit 0 set")
        if r.word() != 0:
            raise Malformed("the word after the day mask is written as 0")
        cal["days"] = {}
        for day in range(1, 32):
            if mask & (1 << day):
                text = r.string()
                cal["days"][str(day)] = {"text": text, "attr": r.take(72).hex()}
        obj["calendar"] = cal
    return obj


def decode_title_record(ar):
    """TitleRecord: version, text, effect style, the 52-byte effect, shape,
    LOGFONT, face colour, date kind, and the date fields when the version is not 0."""
    obj = decode_graph_record(ar)
    r = ar.r
    obj["record_version"] = version = r.word()
    obj["text"] = r.string()
    obj["effect_style"] = r.word()
    obj["effect"] = list(r.unpack("13i"))
    obj["shape"] = r.word()
    obj["font"] = r.take(60).hex()
    obj["face_colour"] = r.dword()
    obj["date_kind"] = r.word()
    if version != 0:
        obj["reserved"], obj["year"], obj["month"] = r.word(), r.word(), r.word()
    if obj["shape"] > 20 or obj["effect_style"] > 17:
        raise Malformed(f"shape {obj['shape']} or effect style {obj['effect_style']} out of range")
    return obj


def decode_image_record(ar):
    """ImageRecord: version, name, mirrored, flipped, picture kind, then the frame
    kind from version 1, the category from 2, the load option from 3 and the
    label-cell flag and shape from 4. No picture data."""
    obj = decode_graph_record(ar)
    r = ar.r
    obj["record_version"] = version = r.word()
    obj["name"] = r.string()
    obj["mirrored"], obj["flipped"], obj["picture_kind"] = r.word(), r.word(), r.word()
    if version >= 1:
        obj["frame_kind"] = r.word()
    if version >= 2:
        obj["category"] = r.string()
    if version >= 3:
        obj["load_option"] = r.word()
    if version >= 4:
        obj["label_cell"], obj["cell_shape"] = r.word(), r.word()
        if obj["cell_shape"] > 2:
            raise Malformed(f"label cell shape {obj['cell_shape']} out of range")
    return obj


def decode_label_record(ar):
    """ImageRecord, then StickImgRecord: version, alignment, fit, transparent
    caption, show caption, caption, colour index, LOGFONT, extra text."""
    obj = decode_image_record(ar)
    r = ar.r
    label = {"version": r.word()}
    label["alignment"], label["fit"], label["transparent"], label["show"] = r.unpack("4H")
    label["caption"] = r.string()
    label["colour"] = r.word()
    label["font"] = r.take(60).hex()
    label["extra"] = r.string()
    if label["colour"] > 16:
        raise Malformed(f"caption colour {label['colour']} outside the colour table")
    obj["label"] = label
    return obj


def decode_table_record(ar):
    """TableRecord: version, scratch text, default LOGFONT and colour, the
    alignments, columns, rows, line style, reserved option, one 32-bit mask a
    row, then the text and 72-byte attribute of every cell whose bit is set."""
    obj = decode_graph_record(ar)
    r = ar.r
    obj["record_version"] = r.word()
    obj["scratch"] = r.string()
    obj["font"] = r.take(60).hex()
    obj["colour"] = r.dword()
    obj["h_align"], obj["v_align"] = r.word(), r.word()
    obj["columns"], obj["rows"] = columns, rows = r.word(), r.word()
    obj["line_style"], obj["reserved"] = r.word(), r.word()
    if not (1 <= rows <= 32 and 1 <= columns <= 32):
        raise Malformed(f"a table of {rows} x {columns} cells")
    obj["masks"] = masks = list(r.unpack(f"{rows}I"))
    obj["cells"] = {}
    for row, mask in enumerate(masks):
        if mask >> columns:
            raise Malformed(f"row {row} marks a column beyond the last")
        for column in range(columns):
            if mask & (1 << column):
                text = r.string()
                obj["cells"][f"{row},{column}"] = {"text": text, "attr": r.take(72).hex()}
    return obj


def decode_page_record(ar):
    """PageRecord: type word, size, origin, upside-down flag, then the objects."""
    r = ar.r
    r.word()
    width, height, x, y = r.unpack("4i")
    upside_down = r.word()
    return {"width": width, "height": height, "origin": [x, y], "upside_down": upside_down,
            "objects": ar.object_list()}


RECORDS = {
    "CDtpPage": decode_page_record,
    "CDtpObj": decode_obj_record,
    "CGraphObj": decode_graph_record,
    "CDrawLine": decode_line_record,
    "CDrawPoly": decode_poly_record,
    "CDrawRect": decode_rect_record,
    "CDrawGroup": decode_group_record,
    "CDrawText": decode_text_record,
    "CDrawTitle": decode_title_record,
    "CDrawImage": decode_image_record,
    "CStickImg": decode_label_record,
    "CDrawTable": decode_table_record,
}


def decode_label_layout(r):
    """LabelLayoutRecord: eight floats (mm), rows, columns, cell shape, a reserved int, the name."""
    sizes = list(r.unpack("8f"))
    rows, columns, cell_shape, _reserved = r.unpack("4i")
    return {"sizes": sizes, "rows": rows, "columns": columns, "cell_shape": cell_shape, "name": r.string()}


def decode_header(r):
    """DocFileHeader of the current layout."""
    version = r.word()
    if version >> 8 > 2:
        raise Malformed(f"version {version:#06x} is newer than the format")
    if version < CURRENT_LAYOUT:
        raise Malformed(f"version {version:#06x}: the test saves the current layout only")
    header = {"version": version}
    header["page_width"], header["page_height"] = r.unpack("2i")
    header["kind"], header["sub_kind"] = r.word(), r.word()
    header["description"] = r.string()
    reserved = r.dword()
    if reserved != 0:
        raise Malformed(f"reserved header word {reserved}, written as 0")
    if header["kind"] == STICKER:
        header["label_layout"] = decode_label_layout(r)
    return header


def decode_contents(data, record_of_class):
    r = Reader(data)
    ar = Archive(r, record_of_class)
    doc = {"embedded_items": r.dword()}
    # Embedded items come first so that later records can refer back to them.
    for _ in range(doc["embedded_items"]):
        ar.reference()
    doc.update(decode_header(r))
    doc["pages"] = ar.object_list()
    if r.at != len(data):
        raise Malformed(f"{len(data) - r.at} bytes follow the page list")
    return doc


def decode_clipboard(data, record_of_class):
    r = Reader(data)
    ar = Archive(r, record_of_class)
    return {"objects": ar.object_list()}


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def differences(want, got, path="document"):
    """Where the decoded document differs from the expected one; floats of
    the file are single precision and compared as such."""
    if isinstance(want, dict):
        if not isinstance(got, dict):
            return [f"{path}: {got!r}, expected an object"]
        found = []
        for key in want:
            if key == "record_of_class":
                continue
            if key not in got:
                found.append(f"{path}.{key}: missing")
            else:
                found += differences(want[key], got[key], f"{path}.{key}")
        return found + [f"{path}.{key}: not expected" for key in got if key not in want]
    if isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            return [f"{path}: {got!r}, expected {want!r}"]
        return [d for n, (w, g) in enumerate(zip(want, got)) for d in differences(w, g, f"{path}[{n}]")]
    if isinstance(want, float) or isinstance(got, float):
        same = isinstance(got, (int, float)) and as_float32(want) == as_float32(got)
    else:
        same = want == got
    return [] if same else [f"{path}: {got!r}, expected {want!r}"]


def check(out, name):
    path = os.path.join(out, name)
    with open(path + ".json", encoding="utf-8") as f:
        want = json.load(f)
    if name.endswith(".clip"):
        with open(path, "rb") as f:
            data = f.read()
        try:
            got = decode_clipboard(data, want.get("record_of_class", {}))
        except Malformed as e:
            return [f"{name}: {e}"]
        return [f"{name}: {d}" for d in differences(want, got)]
    if not olefile.isOleFile(path):
        return [f"{name}: not a compound file"]
    with olefile.OleFileIO(path) as ole:
        if ole.listdir() != [["Contents"]]:
            return [f"{name}: unexpected streams {ole.listdir()}"]
        data = ole.openstream("Contents").read()
    try:
        got = decode_contents(data, want.get("record_of_class", {}))
    except Malformed as e:
        return [f"{name}: {e}"]
    return [f"{name}: {d}" for d in differences(want, got)]


def main():
    """Checks the files named on the command line (default: the two that
    document_test saves) in the test's output folder."""
    out = os.environ["SUITE_TESTOUT_UNIX"]
    names = sys.argv[1:] or ["card.crd", "sticker.etk"]
    failures = []
    for name in names:
        failures += check(out, name)
    if failures:
        sys.exit("\n".join(failures))
    print(", ".join(names) + ": decoded as expected")


if __name__ == "__main__":
    main()
