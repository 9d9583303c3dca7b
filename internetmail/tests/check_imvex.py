#!/usr/bin/env python3
"""Reads what imvex_test left behind with Python's own parsers: the messages the
SMTP server recorded (email), the encoder's outputs (base64) and the settings
files (configparser)."""
import base64
import configparser
import email
import email.policy
import email.utils
import os
import re
import sys

OUT = os.environ["SUITE_TESTOUT_UNIX"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def message(case, number):
    path = os.path.join(OUT, case, "server", "message%04d.eml" % number)
    with open(path, "rb") as f:
        return email.message_from_bytes(f.read(), policy=email.policy.compat32)


def fixture(case, name):
    with open(os.path.join(OUT, case, name), "rb") as f:
        return f.read()


def check_multipart():
    msg = message("multipart", 1)
    check(msg["To"] == "ann@example.com", "multipart: To %r" % msg["To"])
    check(msg["From"] == "me@[127.0.0.1]", "multipart: numeric From domain in brackets, got %r" % msg["From"])
    check(msg["CC"] == "carl@10.1.2.3", "multipart: CC unchanged, got %r" % msg["CC"])
    check(msg["Subject"] == "Photos", "multipart: Subject %r" % msg["Subject"])
    check(re.fullmatch(r"<\d{14}\.OvexInternetMail@127\.0\.0\.1>", msg["Message-Id"] or "") is not None,
          "multipart: Message-Id %r" % msg["Message-Id"])
    check(msg["MIME-Version"] == "1.0", "multipart: MIME-Version")
    check(msg["X-Mailer"] == "Ovex Mail Client", "multipart: X-Mailer")
    check(msg["Date"] is not None and email.utils.parsedate_tz(msg["Date"]) is not None, "multipart: Date")
    check(msg.get_content_type() == "multipart/mixed", "multipart: type %r" % msg.get_content_type())
    check(msg.get_param("boundary") == "---gc0p4Jq0M2Yt08jU534c0p__unique_boundary", "multipart: boundary")
    check(msg["Content-Transfer-Encoding"] is None, "multipart: no transfer encoding on the whole message")
    parts = msg.get_payload()
    check(len(parts) == 4, "multipart: %d parts, expected text and three attachments" % len(parts))
    if len(parts) != 4:
        return
    text = parts[0]
    check(text.get_content_type() == "text/plain" and text.get_param("charset") == "us-ascii",
          "multipart: text part %r" % text["Content-Type"])
    check(text["Content-Transfer-Encoding"] == "7bit", "multipart: text encoding")
    # The text part ends with the text's own line break and the one the file adds.
    check(text.get_payload(decode=True) == b"Hello Ann,\r\n.a line with a dot\r\n\tindented\r\n\r\n",
          "multipart: text %r" % text.get_payload(decode=True))
    expected = [("binary.bin", "application/octet-stream"), ("photo.jpg", "image/jpeg"),
                ("README", "application/octet-stream")]
    for part, (name, mime) in zip(parts[1:], expected):
        check(part.get_content_type() == mime, "multipart: %s typed %s" % (name, part.get_content_type()))
        check(part.get_param("name") == name, "multipart: part name %r" % part.get_param("name"))
        check(part["Content-Transfer-Encoding"] == "base64", "multipart: %s encoding" % name)
        check(part.get_payload(decode=True) == fixture("multipart", name), "multipart: %s differs" % name)
        for line in part.get_payload().split("\r\n")[:-1]:
            if len(line) != 72:
                failures.append("multipart: %s has a line of %d characters" % (name, len(line)))
                break


def check_text_only():
    plain = message("textonly", 1)
    check(plain["Content-Type"] == "text/plain; charset=us-ascii", "textonly: type %r" % plain["Content-Type"])
    check(plain["Content-Transfer-Encoding"] is None, "textonly: 7bit has no transfer encoding header")
    check(plain.get_payload(decode=True) == b"Line one\r\n.\r\nLine three\r\n",
          "textonly: 7bit text %r" % plain.get_payload(decode=True))
    latin = message("textonly", 2)
    check(latin.get_param("charset") == "iso-8859-1", "textonly: charset %r" % latin["Content-Type"])
    check(latin["Content-Transfer-Encoding"] == "base64", "textonly: base64 header")
    expected = "Grüße aus Köln\r\n".encode("cp1252") + b"x" * 100
    check(latin.get_payload(decode=True) == expected, "textonly: base64 text %r" % latin.get_payload(decode=True))


def check_injection():
    msg = message("injection", 1)
    check(msg["Bcc"] is None, "injection: a Bcc header was made from the subject")
    subject = re.sub(r"\r?\n[ \t]", " ", msg["Subject"] or "")
    check(subject == "Hi Bcc: evil@example.com fake body", "injection: subject %r" % msg["Subject"])
    check(msg.get_payload(decode=True) == b"real body\r\n", "injection: body %r" % msg.get_payload(decode=True))
    # The two addresses typed one a line are a list of two for a mail reader.
    to = re.sub(r"\r?\n[ \t]", " ", msg["To"] or "")
    check(to == "ann@example.com, bob@example.com", "injection: To %r" % msg["To"])
    addresses = [address for _, address in email.utils.getaddresses([to])]
    check(addresses == ["ann@example.com", "bob@example.com"], "injection: To reads as %r" % addresses)


def check_base64():
    folder = os.path.join(OUT, "base64")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".bin"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            original = f.read()
        with open(os.path.join(folder, name + ".b64"), "rb") as f:
            encoded = f.read()
        lines = encoded.split(b"\r\n")
        check(all(len(line) == 72 for line in lines[:-1]), "base64 %s: a full line is not 72 characters" % name)
        check(len(lines[-1]) <= 72 and (len(lines[-1]) == 0) == (len(original) % 54 == 0),
              "base64 %s: last line %d" % (name, len(lines[-1])))
        check(not encoded.endswith(b"\r\n") or len(original) % 54 == 0, "base64 %s: line break after the rest" % name)
        check(base64.b64decode(encoded.replace(b"\r\n", b""), validate=True) == original,
              "base64 %s: does not decode to the input" % name)


def settings(name):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(os.path.join(OUT, name), encoding="latin-1")
    return parser


def check_settings():
    book = settings("addresses.ini")
    check(dict(book["Address Book"]) == {"User1": "dora@example.com", "User2": "", "User3": "carl@example.com",
                                         "UserNumber": "1"},
          "settings: address book %r" % dict(book["Address Book"]))
    check(book["General"]["Sender"] == "me@example.com", "settings: Sender")
    types = settings("mimetypes.ini")
    check(list(types["MIME Type"].items()) == [("png", "image/png"), ("htm", "text/html")],
          "settings: MIME types %r" % list(types["MIME Type"].items()))
    check(dict(types["Charset"]) == {"US": "us-ascii"}, "settings: other sections stay")
    check(types["General"]["TextCharSet"] == "US" and types["General"]["TextEncoding"] == "7bit",
          "settings: charset page keys")
    emptied = settings("mimetypes_empty.ini")
    check(not emptied.has_section("MIME Type") or len(emptied["MIME Type"]) == 0, "settings: emptied MIME types")


def check_installed_settings():
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(os.path.join(os.environ["SUITE_INSTALL_UNIX"], "Imvex.ini"), encoding="latin-1")
    general = parser["General"]
    check(general["TextCharSet"] in parser["Charset"], "installed: TextCharSet is not a [Charset] name")
    check(general["TextEncoding"] in ("7bit", "base64"), "installed: TextEncoding %r" % general["TextEncoding"])
    check(general["AtchEncoding"] == "base64", "installed: AtchEncoding %r" % general["AtchEncoding"])
    check(general["TextMIMEType"] == "text/plain", "installed: TextMIMEType")
    check(all(re.fullmatch(r"[a-z]+/[a-z0-9.+-]+", value) for value in parser["MIME Type"].values()),
          "installed: a [MIME Type] value is not a MIME type")
    check(all(not key.startswith(".") for key in parser["MIME Type"]), "installed: an extension with a dot")


for step in (check_installed_settings, check_multipart, check_text_only, check_injection, check_base64, check_settings):
    try:
        step()
    except Exception as error:  # a missing file is a failure of its own step
        failures.append("%s: %r" % (step.__name__, error))

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
