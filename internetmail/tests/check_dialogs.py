#!/usr/bin/env python3
"""Reads the message the send dialog sent through the library's export, as the
recording SMTP server kept it, with Python's email parser."""
import email
import email.policy
import os
import runpy
import sys

OUT = os.environ["SUITE_TESTOUT_UNIX"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def check_buttons():
    """The button pictures the test took from the installed library are the ones
    the generator draws."""
    generator = os.path.join(os.environ["SUITE_SOURCE_UNIX"], "assets", "internetmail", "make_buttons.py")
    drawing = runpy.run_path(generator)
    for name in drawing["SIGNS"]:
        for state in drawing["STATES"]:
            path = os.path.join(OUT, "buttons", "%s_%s.dib" % (name, state))
            if not os.path.exists(path):
                failures.append("buttons: the library has no picture for %s %s" % (name, state))
                continue
            with open(path, "rb") as f:
                resource = f.read()
            # A bitmap resource is the file without its 14-byte file header.
            check(resource == drawing["button"](name, state)[14:], "buttons: %s %s is not the drawn picture" % (name, state))


def main():
    folder = os.path.join(OUT, "sendfiles")
    with open(os.path.join(folder, "server", "message0001.eml"), "rb") as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.compat32)
    with open(os.path.join(folder, "server", "message0001.env"), "rb") as f:
        envelope = f.read().decode("ascii", "replace").splitlines()
    check(msg["From"] == "me@[127.0.0.1]", "From %r" % msg["From"])
    check(msg["To"] == "carl@example.com, ann@example.com, bob@example.com", "To %r" % msg["To"])
    check(msg["Subject"] == "Pictures", "Subject %r" % msg["Subject"])
    check("MAIL FROM:<me@[127.0.0.1]>" in envelope or "MAIL FROM:<me@127.0.0.1>" in envelope,
          "envelope sender %r" % envelope)
    for rcpt in ("carl@example.com", "ann@example.com", "bob@example.com"):
        check("RCPT TO:<%s>" % rcpt in envelope, "envelope lacks %s: %r" % (rcpt, envelope))
    check(msg.get_content_type() == "multipart/mixed", "type %r" % msg.get_content_type())
    parts = msg.get_payload() if msg.is_multipart() else []
    # The text and the two files that exist; the missing one is left out.
    check(len(parts) == 3, "%d parts, expected the text and two attachments" % len(parts))
    if len(parts) == 3:
        text = parts[0].get_payload(decode=True)
        check(text.startswith(b"Hello,\r\nhere they are.\r\n"), "text %r" % text)
        with open(os.path.join(folder, "photo.jpg"), "rb") as f:
            photo = f.read()
        check(parts[1].get_content_type() == "image/jpeg", "photo type %r" % parts[1].get_content_type())
        check(parts[1].get_filename() == "photo.jpg", "photo name %r" % parts[1].get_filename())
        check(parts[1].get_payload(decode=True) == photo, "photo bytes differ")
        check(parts[2].get_filename() == "note.txt", "note name %r" % parts[2].get_filename())
        check(parts[2].get_payload(decode=True) == b"A note.\r\n", "note bytes %r" % parts[2].get_payload(decode=True))


check_buttons()
try:
    main()
except (OSError, KeyError, IndexError) as error:
    failures.append("cannot read the sent message: %s" % error)
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
