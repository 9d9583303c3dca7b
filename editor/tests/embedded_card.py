"""What the checks of a card holding one embedded object share, with tools
independent of Wine: the card is a compound file whose sub-storage
"Embedding 1" is of the object's class and holds its data stream, and whose
"Contents" stream decodes (check_docfile.py's reader) to one COleObj of item 1."""
import os
import sys

import olefile

sys.path.insert(0, os.path.join(os.environ["SUITE_SOURCE_UNIX"], "document", "tests"))
import check_docfile  # noqa: E402

ITEM_ONE = {"class": "CDtpClientItem", "item_number": 1, "moniker": 0, "draw_aspect": 1}


def read_card(path, clsid, stream, failures):
    """The bytes of "Embedding 1/<stream>" (None when it is missing) and the
    decoded "Contents" (None when it does not decode)."""
    name = os.path.basename(path)
    if not olefile.isOleFile(path):
        sys.exit(f"{name} is not a compound file")
    data = None
    with olefile.OleFileIO(path) as ole:
        streams = sorted("/".join(entry) for entry in ole.listdir())
        if f"Embedding 1/{stream}" not in streams:
            failures.append(f"no Embedding 1/{stream} among {streams}")
        else:
            if ole.getclsid("Embedding 1").upper() != clsid:
                failures.append(f"Embedding 1 is of class {ole.getclsid('Embedding 1')}")
            data = ole.openstream(f"Embedding 1/{stream}").read()
        try:
            doc = check_docfile.decode_contents(ole.openstream("Contents").read(), {})
        except check_docfile.Malformed as e:
            failures.append(f"Contents: {e}")
            doc = None
    return data, doc


def the_object(doc, objects, failures):
    """The one COleObj among `objects` of a card of one embedded item; None
    (with the failure) when there is not exactly that."""
    if doc["embedded_items"] != 1:
        failures.append(f"{doc['embedded_items']} embedded items")
    if len(objects) != 1 or objects[0]["class"] != "COleObj":
        failures.append(f"page objects {objects}")
        return None
    return objects[0]


def check_item(obj, failures):
    if obj["item"] != ITEM_ONE:
        failures.append(f"item {obj['item']}")


def finish(failures):
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)
