#!/usr/bin/env python3
"""Writes the composer's data kit: its settings file, two templates (one that
carries its pictures and starts a fresh install, one that names them), the
wallpapers, stamps, frames and photos, laid out as the composer finds them
beside its program. JPEG photos are written by Pillow.

    make_kit.py <output folder>
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cardfile  # noqa: E402
import make_bitmaps  # noqa: E402

CARD_WIDTH, CARD_HEIGHT = 500, 352
FOLDERS = {"CardPath": "Cards", "StampPath": "Stamps", "PhotoPath": "Photos", "FramePath": "Frames",
           "WallPaperPath": "Wallpapers", "TempPath": "Temp", "ThumbPath": "Thumbs"}

SETTINGS = """[CardInfo]
Cardthumb=1
PhotoThumb=1
StampPath=Stamps\\
PhotoPath=Photos\\
FramePath=Frames\\
CardPath=Cards\\
WallPaperPath=Wallpapers\\
TempPath=Temp\\
ThumbPath=Thumbs\\
Template=Cards\\GREETING.CTP
BackStyle=0
CardWidth=500
CardHeight=352
CommandLine=

[Status]
Font=Arial
Size=28
Bold=1
Italic=0
Underline=0
Alignment=1

[TextTool]
TextColorID=4
"""


def rows_bottom_first(width, height, pixel, bits):
    """Pixel rows, bottom row first, each padded to 4 bytes."""
    stride = (width * bits + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            value = pixel(x, y)
            row += bytes(value) if bits == 24 else bytes((value,))
        out += row + b"\0" * (stride - len(row))
    return bytes(out)


def rows_top_first(width, height, pixel, bits):
    stride = (width * bits + 31) // 32 * 4
    bottom_first = rows_bottom_first(width, height, pixel, bits)
    return b"".join(bottom_first[(height - 1 - y) * stride:(height - y) * stride] for y in range(height))


def sky(x, y):
    """Wallpaper tile: a soft blue with a small cloud dot (b, g, r)."""
    cloud = (x - 20) ** 2 + (y - 10) ** 2 < 20
    return (250, 240, 235) if cloud else (235, 205, 170 + (y * 2) % 30)


def bmp_file(width, height, pixel):
    """A 24-bit BMP file of the picture."""
    rows = rows_bottom_first(width, height, pixel, 24)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 11811, 11811, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return head + info + rows


def tga32_file(width, height, pixel):
    """A 32-bit Targa file, rows bottom first; pixel(x, y) -> (b, g, r, t) with
    t = 255 where the frame is transparent. The file keeps the format's own
    alpha, 255 for opaque; the Targa plug-in hands the composer t again."""
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x08)
    rows = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            b, g, r, t = pixel(x, y)
            rows += bytes((b, g, r, 255 - t))
    return head + bytes(rows)


# ---- the pictures ----

def canvas_tile(x, y):
    """Wallpaper tile: warm linen with a faint weave (b, g, r)."""
    weave = 12 if (x // 4 + y // 4) % 2 else 0
    return (170 + weave, 205 + weave // 2, 235)


def tower(x, y):
    """Portrait stamp picture: a red tower under a blue sky (b, g, r)."""
    if 34 <= x <= 54 and y >= 30:
        return (40, 40, 190) if (y // 8) % 2 else (60, 60, 220)
    if 38 <= x <= 50 and 18 <= y < 30:
        return (30, 30, 160)
    return (230, 190, 140) if y < 70 else (70, 150, 70)


def flower97(x, y):
    """Landscape stamp picture: a yellow flower on green (b, g, r)."""
    distance = (x - 48) ** 2 + (y - 44) ** 2
    if distance < 60:
        return (40, 160, 230)
    if distance < 500 and (x + y) % 6 < 3:
        return (60, 60, 220)
    return (90, 170, 90)


FRAMES = {
    # name: (width, height, border, window shape)
    "GOLD.FRM": (260, 300, 40, "square"),
    "OVAL.FRM": (240, 240, 36, "oval"),
}


def frame_pixel(name):
    width, height, border, shape = FRAMES[name]

    def pixel(x, y):
        if shape == "oval":
            cx, cy = (width - 1) / 2, (height - 1) / 2
            rx, ry = width / 2 - border, height / 2 - border
            inside = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 < 1
        else:
            inside = border <= x < width - border and border <= y < height - border
        if inside:
            return (255, 255, 255, 255)            # the window: the photo shows
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge < 2:
            return (20, 60, 90, 0)
        shade = (edge * 5) % 60 + (((x + y) // 6) % 2) * 20
        return (30, 110 + shade // 2, 140 + shade, 0)  # gold, opaque
    return pixel


def placeholder_photo():
    """The photo of a new card: a framed grey picture with a small sun."""
    from PIL import Image, ImageDraw
    image = Image.new("RGB", (200, 150), (150, 160, 170))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 100, 199, 149], fill=(90, 120, 90))
    draw.ellipse([140, 20, 180, 60], fill=(250, 220, 90))
    draw.polygon([(20, 100), (70, 40), (120, 100)], fill=(110, 110, 120))
    return image


def beach_photo():
    from PIL import Image, ImageDraw
    image = Image.new("RGB", (240, 180), (235, 200, 140))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, 239, 90], fill=(120, 180, 240))
    draw.rectangle([0, 90, 239, 120], fill=(40, 110, 190))
    draw.ellipse([170, 15, 210, 55], fill=(255, 240, 120))
    return image


def garden(x, y):
    """A 24-bit photo as a BMP: green rows with flowers (b, g, r)."""
    if (x // 20 + y // 20) % 3 == 0 and (x % 20 - 10) ** 2 + (y % 20 - 10) ** 2 < 30:
        return (200, 80, 220)
    return (60, 140 + (y % 40), 60)


def jpeg_bytes(image):
    import io
    buffer = io.BytesIO()
    image.save(buffer, format="JPEG", quality=92)
    return buffer.getvalue()


def decoded_rows_top_first(jpeg):
    """The picture as the composer keeps it: 24-bit rows top first, padded to 4."""
    import io
    from PIL import Image
    image = Image.open(io.BytesIO(jpeg)).convert("RGB")
    width, height = image.size
    pixels = image.load()
    return width, height, rows_top_first(width, height, lambda x, y: tuple(reversed(pixels[x, y])), 24)


def stamp_mask_block():
    """What the composer keeps for a 97 x 88 stamp: the bytes of bitmap 200 as
    the resource stores them, in rows of 104 bytes' worth."""
    data = make_bitmaps.stamp_mask(97, 88)
    pixels = data[14 + 40 + 1024:]
    return pixels + b"\0" * (104 * 88 - len(pixels))


def split_frame(name):
    width, height, _, _ = FRAMES[name]
    pixel = frame_pixel(name)
    frame_stride, mask_stride = (width * 3 + 3) & ~3, (width + 7) & ~7
    frame, mask = bytearray(), bytearray()
    for y in range(height):
        row, weights = bytearray(), bytearray()
        for x in range(width):
            b, g, r, t = pixel(x, y)
            row += bytes((b, g, r))
            weights.append(t)
        frame += row + b"\0" * (frame_stride - len(row))
        mask += weights + b"\0" * (mask_stride - len(weights))
    frame_desc = cardfile.Desc(5, frame_stride, width, height, 1, 24, 300)
    mask_desc = cardfile.Desc(5, mask_stride, width, height, 1, 8, 300)
    return cardfile.Picture(frame_desc, bytes(frame)), cardfile.Picture(mask_desc, bytes(mask))


def greeting_field():
    return cardfile.TextField(
        name="FIELD1", color=0x800000, align=1, rect=(318, 160, 482, 205), lines=["Greetings!"],
        font=cardfile.Font(height=28, weight=700, face="Arial"))


def start_template(placeholder_jpeg):
    """The start card carries its pictures, so a fresh install shows it whole."""
    card = cardfile.Card(width=CARD_WIDTH, height=CARD_HEIGHT)
    card.wallpaper_path = "SKY.WPR"
    card.stamp_path = "FLOWER.STP"
    card.frame_path = "GOLD.FRM"
    card.photo_path = "Phto1000.jpg"
    card.tile = cardfile.Picture(cardfile.Desc.for_picture(3, 32, 32, 24), rows_bottom_first(32, 32, sky, 24))
    card.stamp = cardfile.Picture(cardfile.Desc.for_picture(3, 97, 88, 24), rows_top_first(97, 88, flower97, 24))
    card.stamp_mask = cardfile.Picture(cardfile.Desc(0, 104, 97, 88, 1, 8, 72), stamp_mask_block())
    card.stamp_rect = (380, 24, 477, 112)
    card.frame, card.frame_mask = split_frame("GOLD.FRM")
    card.frame_rect = (40, 26, 299, 325)
    width, height, rows = decoded_rows_top_first(placeholder_jpeg)
    card.photo = cardfile.Picture(cardfile.Desc.for_picture(4, width, height, 24), rows)
    # The photo fitted into the frame's rectangle less 30 pixels a side.
    card.photo_rect = (70, 101, 269, 251)
    card.fields = [greeting_field()]
    return card


def birthday_template():
    """A template that names its pictures: they come from their files."""
    card = cardfile.Card(width=CARD_WIDTH, height=CARD_HEIGHT)
    card.wallpaper_path = "CANVAS.WPR"
    card.stamp_path = "TOWER.STP"
    card.frame_path = "OVAL.FRM"
    card.photo_path = "Phto1000.jpg"
    card.stamp_rect = (390, 20, 478, 117)
    card.frame_rect = (230, 60, 469, 299)
    card.photo_rect = (260, 90, 439, 269)
    card.fields = [cardfile.TextField(
        name="FIELD1", color=0x000080, align=0, rect=(30, 60, 200, 140), lines=["Happy", "Birthday!"],
        font=cardfile.Font(height=26, weight=700, face="Arial"))]
    return card


def main():
    out = sys.argv[1]
    for folder in FOLDERS.values():
        os.makedirs(os.path.join(out, folder), exist_ok=True)

    def put(folder, name, data):
        with open(os.path.join(out, folder, name), "wb") as f:
            f.write(data)

    with open(os.path.join(out, "Glenvo.INI"), "w", newline="\r\n") as settings:
        settings.write(SETTINGS)
    placeholder = jpeg_bytes(placeholder_photo())
    put("Photos", "Phto1000.jpg", placeholder)
    put("Photos", "BEACH.JPG", jpeg_bytes(beach_photo()))
    put("Photos", "GARDEN.BMP", bmp_file(160, 120, garden))
    put("Wallpapers", "SKY.WPR", bmp_file(32, 32, sky))
    put("Wallpapers", "CANVAS.WPR", bmp_file(40, 24, canvas_tile))
    put("Stamps", "FLOWER.STP", bmp_file(97, 88, flower97))
    put("Stamps", "TOWER.STP", bmp_file(88, 97, tower))
    for name, (width, height, _, _) in FRAMES.items():
        put("Frames", name, tga32_file(width, height, frame_pixel(name)))
    put("Cards", "GREETING.CTP", cardfile.build(start_template(placeholder)))
    put("Cards", "BIRTHDAY.CTP", cardfile.build(birthday_template(), tile_offset=0))


if __name__ == "__main__":
    main()
