"""The push-button pictures of the editor's skinned dialogs and galleries.

    make_skin_buttons.write(kit_folder)

writes <kit>/<NAME>.BMP and <kit>/<NAME>D.BMP (normal and pressed) for every
button of BUTTONS. The dialogs draw a skinned button from its picture only
(its caption is not drawn), so each picture carries its word, in the dialog's
font at the dialog's size, under a small symbol of what the button does. The
galleries paint the pictures into 53 x 53 buttons and the skinned dialogs size
their buttons to them, so every picture is 53 x 53.

The word is set in Liberation Sans, which stands in for the dialog font here;
label() is shared with the calendar gallery's category buttons.
"""
import os

from PIL import Image, ImageDraw, ImageFont

SIZE = 53
# The dialogs' 8-point font on a 96-dpi screen.
WORD_PIXELS = 11
FONT_FOLDERS = ["/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2"]

FACE = (232, 230, 222)
FACE_DOWN = (206, 204, 196)
INK = (0, 0, 0)

# Picture name, word, symbol.
BUTTONS = [("OK", "OK", "check"), ("CANCEL", "Cancel", "cross"), ("HELP", "Help", "question"),
           ("SETUP", "Setup", "sliders"), ("YRMONTH", "Year/Month", "month"),
           ("CALATTR", "Attributes", "calendar_tick"), ("NETWORK", "Network", "globe"),
           ("PRINT", "Print", "printer"), ("PREVIEW", "Preview", "magnifier"), ("IMPORT", "Import", "picture_in"),
           ("SHADING", "Shading", "shading"), ("SAVE", "Save", "disk"), ("SAVEAS", "Save As", "disk_pen"),
           ("FONT", "Font", "letter"), ("DELETE", "Delete", "bin")]


def font(pixels, face="LiberationSans-Regular.ttf"):
    for folder in FONT_FOLDERS:
        path = os.path.join(folder, face)
        if os.path.exists(path):
            return ImageFont.truetype(path, pixels)
    raise FileNotFoundError("%s (package fonts-liberation) is not installed" % face)


def bevel(draw, width, height, pressed, depth=2):
    """A raised frame, or a sunken one for a pressed button."""
    outer = [(255, 255, 255), (64, 64, 64)]
    inner = [(244, 242, 236), (140, 140, 140)]
    if pressed:
        outer.reverse()
        inner.reverse()
    for ring, (light, dark) in enumerate([outer, inner][:depth]):
        right, bottom = width - 1 - ring, height - 1 - ring
        draw.line([(ring, bottom), (ring, ring), (right, ring)], fill=light)
        draw.line([(ring + 1, bottom), (right, bottom), (right, ring + 1)], fill=dark)


def word_lines(text, face, room):
    """The word on one line, or broken after a "/" or at a blank when one line
    is wider than the room."""
    if face.getlength(text) <= room:
        return [text]
    for mark in ("/", " "):
        at = text.find(mark)
        if at > 0:
            cut = at + 1 if mark == "/" else at
            return [text[:cut].strip(), text[cut:].strip()]
    return [text]


def label(image, text, bottom, shift=0, pixels=WORD_PIXELS, colour=INK):
    """The word centred in the picture, its last line's baseline `bottom`
    pixels above the picture's foot; returns the top of the words."""
    face = font(pixels)
    draw = ImageDraw.Draw(image)
    lines = word_lines(text, face, image.width - 6)
    ascent, descent = face.getmetrics()
    step = ascent + descent - 1
    top = image.height - bottom - ascent - (len(lines) - 1) * step
    for n, line in enumerate(lines):
        x = (image.width - face.getlength(line)) / 2
        draw.text((round(x) + shift, top + n * step + shift), line, font=face, fill=colour)
    return top


# ---- symbols, drawn four times larger on a square canvas and scaled down
# into the room above the word, so their edges are smooth.

SCALE = 4


def symbol_image(kind, box):
    side = box * SCALE
    image = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    s = side / 24.0  # symbols are laid out on a 24 x 24 grid

    def p(x, y):
        return (x * s, y * s)

    def rect(l, t, r, b, fill=None, outline=None, width=1):
        d.rectangle([p(l, t), p(r, b)], fill=fill, outline=outline, width=max(1, round(width * s)))

    def line(points, fill, width):
        d.line([p(x, y) for x, y in points], fill=fill, width=max(1, round(width * s)), joint="curve")

    def ellipse(l, t, r, b, fill=None, outline=None, width=1):
        d.ellipse([p(l, t), p(r, b)], fill=fill, outline=outline, width=max(1, round(width * s)))

    def calendar(header):
        rect(3, 4, 21, 21, fill=(255, 255, 255), outline=(40, 40, 40), width=1)
        rect(3, 4, 21, 8, fill=header)
        for x in (7.5, 12, 16.5):
            line([(x, 8), (x, 21)], (150, 150, 150), 0.6)
        for y in (12.5, 17):
            line([(3, y), (21, y)], (150, 150, 150), 0.6)

    if kind == "check":
        line([(4, 13), (9.5, 18.5), (20, 5.5)], (0, 150, 40), 3.6)
    elif kind == "cross":
        line([(5, 5), (19, 19)], (200, 20, 20), 3.6)
        line([(19, 5), (5, 19)], (200, 20, 20), 3.6)
    elif kind == "question":
        ellipse(2, 2, 22, 22, fill=(30, 80, 200))
        q = font(round(17 * s), "LiberationSans-Bold.ttf")
        d.text(p(12, 12.5), "?", font=q, fill=(255, 255, 255), anchor="mm")
    elif kind == "sliders":
        for n, (y, knob) in enumerate(((6, 15), (12, 7), (18, 12))):
            line([(3, y), (21, y)], (60, 60, 60), 1.4)
            rect(knob - 2, y - 3, knob + 2, y + 3, fill=(90, 120, 190), outline=(30, 40, 90), width=0.8)
    elif kind == "month":
        calendar((200, 30, 30))
    elif kind == "calendar_tick":
        calendar((30, 110, 60))
        line([(12, 16), (15, 19), (22, 10)], (200, 30, 30), 2.4)
    elif kind == "globe":
        ellipse(2, 2, 22, 22, fill=(90, 160, 230), outline=(20, 60, 130), width=1.2)
        ellipse(7.5, 2, 16.5, 22, outline=(20, 60, 130), width=1)
        line([(12, 2), (12, 22)], (20, 60, 130), 1)
        line([(2, 12), (22, 12)], (20, 60, 130), 1)
        line([(4, 7), (20, 7)], (20, 60, 130), 0.8)
        line([(4, 17), (20, 17)], (20, 60, 130), 0.8)
    elif kind == "printer":
        rect(6, 2, 18, 10, fill=(255, 255, 255), outline=(60, 60, 60), width=0.8)
        rect(2, 9, 22, 18, fill=(110, 110, 120), outline=(40, 40, 40), width=0.8)
        rect(6, 15, 18, 22, fill=(255, 255, 255), outline=(60, 60, 60), width=0.8)
        for y in (17.5, 19.5):
            line([(8, y), (16, y)], (90, 90, 90), 0.7)
        ellipse(18, 11, 20, 13, fill=(80, 220, 80))
    elif kind == "magnifier":
        line([(14, 14), (21, 21)], (90, 60, 30), 3.4)
        ellipse(2, 2, 16, 16, fill=(220, 240, 255), outline=(40, 40, 40), width=2)
    elif kind == "picture_in":
        rect(7, 7, 22, 21, fill=(120, 180, 240), outline=(40, 40, 40), width=1)
        d.polygon([p(7.5, 20.5), p(12, 14), p(16, 18), p(18.5, 15.5), p(21.5, 20.5)], fill=(40, 140, 40))
        line([(2, 2), (10, 10)], (0, 130, 40), 2.6)
        d.polygon([p(12, 12), p(4, 11), p(11, 4)], fill=(0, 130, 40))
    elif kind == "shading":
        rect(3, 3, 21, 21, fill=(255, 255, 255), outline=(40, 40, 40), width=1)
        for y in range(4, 21, 2):
            for x in range(4 + (y // 2) % 2, 21, 2):
                if x + y > 22:
                    rect(x, y, x + 1, y + 1, fill=(60, 60, 60))
    elif kind in ("disk", "disk_pen"):
        rect(3, 3, 21, 21, fill=(40, 60, 150), outline=(20, 30, 80), width=0.8)
        rect(7, 3, 17, 10, fill=(235, 235, 235))
        rect(14, 4, 16, 9, fill=(40, 60, 150))
        rect(6, 14, 18, 21, fill=(250, 250, 250))
        if kind == "disk_pen":
            line([(12, 22), (22, 12)], (230, 170, 0), 3)
            line([(12, 22), (13.5, 20.5)], (40, 40, 40), 3)
    elif kind == "letter":
        serif = font(round(24 * s), "LiberationSerif-Bold.ttf")
        d.text(p(12, 13), "A", font=serif, fill=(20, 20, 120), anchor="mm")
    elif kind == "bin":
        rect(5, 7, 19, 22, fill=(170, 170, 180), outline=(50, 50, 60), width=1)
        rect(3, 4, 21, 7, fill=(120, 120, 130), outline=(50, 50, 60), width=0.8)
        rect(9.5, 2, 14.5, 4, outline=(50, 50, 60), width=0.8)
        for x in (9, 12, 15):
            line([(x, 10), (x, 19)], (80, 80, 90), 1)
    else:
        raise ValueError(kind)
    return image.resize((box, box), Image.LANCZOS)


def picture(word, symbol, pressed, width=SIZE, height=SIZE):
    image = Image.new("RGB", (width, height), FACE_DOWN if pressed else FACE)
    shift = 1 if pressed else 0
    words_top = label(image, word, 6, shift)
    room = words_top - 4
    box = max(10, min(26, room))
    mark = symbol_image(symbol, box)
    image.paste(mark, ((width - box) // 2 + shift, 3 + (room - box) // 2 + shift), mark)
    bevel(ImageDraw.Draw(image), width, height, pressed)
    return image


def bmp_bytes(image):
    """A bottom-up 24-bit BMP of the picture."""
    import io
    out = io.BytesIO()
    image.convert("RGB").save(out, format="BMP")
    return out.getvalue()


def write(kit):
    os.makedirs(kit, exist_ok=True)
    for name, word, symbol in BUTTONS:
        for pressed in (False, True):
            path = os.path.join(kit, name + ("D" if pressed else "") + ".BMP")
            with open(path, "wb") as f:
                f.write(bmp_bytes(picture(word, symbol, pressed)))
