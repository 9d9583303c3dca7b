"""The card as the canvas shows it, composed here from a card file layer by
layer (wallpaper, stamp through its mask, frame over the photo), and a
comparison of a captured canvas with it. Shared by the canvas and program
checkers."""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "composer"))
import cardfile  # noqa: E402


def composite(card, with_photo):
    """The card as the screen shows it, rows top first, (r, g, b) pixels."""
    width, height = card.width, card.height
    stride = (width * 3 + 3) & ~3
    canvas = cardfile.wallpaper_canvas(card)
    pixels = [[list(canvas[y * stride + x * 3:y * stride + x * 3 + 3]) for x in range(width)] for y in range(height)]

    stamp, mask = card.stamp, card.stamp_mask
    sw, sh = stamp.desc.width, stamp.desc.height
    for r in range(sh):
        for c in range(sw):
            x, y = card.stamp_rect[0] + c, card.stamp_rect[1] + r
            if not (0 <= x < width and 0 <= y < height):
                continue
            offset = ((sw + 3) & ~3) * r + c
            a = mask.pixels[offset] if offset < len(mask.pixels) else 0
            s = stamp.pixels[((sw * 3 + 3) & ~3) * r + c * 3:][:3]
            d = pixels[y][x]
            pixels[y][x] = [(s[k] * a + d[k] * (255 - a) + 255) >> 8 for k in range(3)]

    frame, frame_mask, photo = card.frame, card.frame_mask, card.photo
    fl, ft, fr, fb = card.frame_rect
    pl, pt, pr, pb = card.photo_rect
    ox, oy, win_w, win_h = pl - fl, pt - ft, pr - pl, pb - pt
    columns = (max(ox, 30), min(pr - fl, fr - fl - 30))
    rows = (max(oy, 30), min(pb - ft, fb - ft - 30))
    pw, ph = photo.desc.width, photo.desc.height
    for r in range(frame.desc.height):
        y = ft + r
        if not 0 <= y < height:
            continue
        photo_row = None
        if with_photo and rows[0] <= r < rows[1]:
            photo_row = min((win_h // 2 + (r - oy) * ph) // win_h, ph - 1)
        for c in range(frame.desc.width):
            x = fl + c
            if not 0 <= x < width:
                continue
            under = pixels[y][x]
            if photo_row is not None and columns[0] <= c < columns[1]:
                column = (c - ox) * pw // win_w
                under = list(photo.pixels[photo.desc.bytes_per_line * photo_row + column * 3:][:3])
            f = frame.pixels[frame.desc.bytes_per_line * r + c * 3:][:3]
            m = frame_mask.pixels[frame_mask.desc.bytes_per_line * r + c]
            pixels[y][x] = [(f[k] * (255 - m) + under[k] * m + 255) >> 8 for k in range(3)]
    return [[(p[2], p[1], p[0]) for p in row] for row in pixels]


def inside(rect, x, y, grow=0):
    return rect[0] - grow <= x < rect[2] + grow and rect[1] - grow <= y < rect[3] + grow


def compare_shot(path, card, with_photo, failures):
    name = os.path.basename(path)
    try:
        shot = Image.open(path).convert("RGB")
    except OSError as error:
        failures.append("%s: %s" % (name, error))
        return
    if shot.size != (card.width, card.height):
        failures.append("%s: the canvas is %r, the card %r" % (name, shot.size, (card.width, card.height)))
        return
    want = composite(card, with_photo)
    got = shot.load()
    # Text is drawn by the system's font engine: its rectangles are left out.
    skipped = [f.rect for f in card.fields]
    if not with_photo:
        skipped.append(card.photo_rect)
    wrong = []
    for y in range(card.height):
        for x in range(card.width):
            if any(inside(rect, x, y, 4) for rect in skipped):
                continue
            if max(abs(a - b) for a, b in zip(got[x, y], want[y][x])) > 2:
                wrong.append((x, y, got[x, y], want[y][x]))
    if wrong:
        failures.append("%s: %d pixels differ from the composite, first %r" % (name, len(wrong), wrong[:3]))
    if not with_photo:
        reds = sum(1 for y in range(card.photo_rect[1], card.photo_rect[3])
                   for x in range(card.photo_rect[0], card.photo_rect[2]) if got[x, y] == (255, 0, 0))
        if reds < 50:
            failures.append("%s: the placeholder's red letters are missing (%d red pixels)" % (name, reds))


def frame_differences(card, frame_path):
    """How many pixels of a card's frame layer differ from the frame file it was
    taken from: the file's colours, and its opacity turned into the card's
    transparency."""
    frame = Image.open(frame_path).convert("RGBA")
    width, height = frame.size
    pixels = frame.load()
    wrong = 0
    for y in range(height):
        for x in range(width):
            r, g, b, opacity = pixels[x, y]
            colour = card.frame.pixels[card.frame.desc.bytes_per_line * y + x * 3:][:3]
            weight = card.frame_mask.pixels[card.frame_mask.desc.bytes_per_line * y + x]
            wrong += tuple(colour) != (b, g, r) or weight != 255 - opacity
    return wrong
