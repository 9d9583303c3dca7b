"""The ready-made layouts of the editor's layout gallery.

    make_templates.write(kit_folder)

writes <kit>/Ready/: one document per layout (cards .ETG, calendars .ETC,
posters .ETS) written with docwriter.py, and beside each its gallery
thumbnail (the layout's name with "BMP" for its last three letters: page 0
drawn small, at most 120 x 120). Also the calendar gallery's category button
pictures CPlan, CMonth and CYear with their pressed twins, in <kit>/.
config_sections() gives the configuration file's "RDM" sections that list
them: one key per category in "RDM" + the kind's letter, one key per layout in
the category's section.
"""
import os
import struct

import docwriter as dw

# Pages of new documents on A4 paper with the default margins (25, 50): the
# printable area is 777 x 1069; a folded card's panels are 363 x 484.
CARD_PANEL = (363, 484)
CARD_PAGES = [((0, 0), True), ((413, 584), False), ((413, 0), True)]
CALENDAR_PAGE = (777, 1069)
POSTER_PAGE = (777, 1069)

BLUE = dw.rgb(0, 0, 160)
RED = dw.rgb(200, 0, 0)
GREEN = dw.rgb(0, 128, 0)


def card(front_caption, inside_text, back_text, face):
    doc = dw.Document(2, 0)
    pages = [doc.page(CARD_PANEL[0], CARD_PANEL[1], origin, upside) for origin, upside in CARD_PAGES]
    front, inside, back = pages
    front.append(dw.Picture((40, 40, 323, 300), frame_kind=3))
    front.append(dw.Caption((30, 320, 333, 440), front_caption, face_colour=face))
    inside.append(dw.Text((40, 80, 323, 400), inside_text, font=dw.logfont(-20, 400, "Times New Roman")))
    back.append(dw.Text((60, 380, 303, 440), back_text, font=dw.logfont(-10)))
    return doc


def party_card():
    doc = dw.Document(2, 0)
    pages = [doc.page(CARD_PANEL[0], CARD_PANEL[1], origin, upside) for origin, upside in CARD_PAGES]
    front, inside, _ = pages
    # A backdrop under the photo: the list picture goes past it to the photo frame.
    front.append(dw.Picture((0, 0, 363, 484), name="SKY.BMP", frame_kind=1, category="CTGY_001"))
    front.append(dw.Caption((30, 30, 333, 130), "Party!", face_colour=RED))
    front.append(dw.Picture((60, 160, 303, 440), frame_kind=3))
    inside.append(dw.Text((40, 80, 323, 400), "You are invited.", font=dw.logfont(-24, 700)))
    return doc


def week_headers(left, top, column, height):
    names = ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"]
    return [dw.Text((left + i * column, top, left + (i + 1) * column, top + height), name, kind=3,
                    font=dw.logfont(-10, 700), colour=RED if i == 0 else BLUE if i == 6 else 0)
            for i, name in enumerate(names)]


def monthly_calendar():
    """A photo above a month laid out in many small objects: week headers,
    one day-number text and one date text that the month is generated from,
    and the year and month captions."""
    doc = dw.Document(5, 0)
    page = doc.page(*CALENDAR_PAGE)
    page.append(dw.Picture((40, 40, 737, 470), frame_kind=3))
    page.append(dw.Caption((40, 490, 280, 560), "1997", date_kind=1, face_colour=BLUE))
    page.append(dw.Caption((300, 490, 737, 560), "May", date_kind=2, face_colour=RED))
    for text in week_headers(40, 580, 99, 29):
        page.append(text)
    page.append(dw.Text((45, 615, 130, 640), "1", kind=4, font=dw.logfont(-14, 700), h_align=0, v_align=0))
    page.append(dw.Text((50, 645, 130, 670), "", kind=5, font=dw.logfont(-7), h_align=0, v_align=0))
    return doc


def planner_month(rect):
    """A planner month calendar with its weekday rows, in a grid of lines."""
    return dw.Text(rect, "", kind=9, flags=0x100A, grid=1, font=dw.logfont(-12, 400), line=dw.line_style(0, 1, 0))


def planner_calendar():
    """A photo above a planner month calendar with its title and weekday rows."""
    doc = dw.Document(5, 0)
    page = doc.page(*CALENDAR_PAGE)
    page.append(dw.Picture((40, 40, 737, 300), frame_kind=3))
    page.append(dw.Caption((250, 310, 527, 370), "1997", date_kind=1, face_colour=GREEN))
    page.append(planner_month((40, 390, 737, 1040)))
    return doc


def landscape_calendar():
    """A month calendar beside a photo on a landscape page."""
    doc = dw.Document(5, 1)
    page = doc.page(CALENDAR_PAGE[1], CALENDAR_PAGE[0])
    page.append(dw.Picture((40, 40, 500, 737), frame_kind=3))
    page.append(dw.Text((540, 40, 1029, 737), "", kind=9, flags=0x000B, grid=4, font=dw.logfont(-14, 700)))
    return doc


def three_months():
    """The month in large between its neighbours in small, and the year."""
    doc = dw.Document(5, 0)
    page = doc.page(*CALENDAR_PAGE)
    page.append(dw.Text((260, 30, 517, 90), "1997", kind=7, font=dw.logfont(-28, 700)))
    page.append(dw.Text((40, 110, 360, 360), "", kind=9, month=4, flags=0x000B, grid=0, font=dw.logfont(-9)))
    page.append(dw.Text((417, 110, 737, 360), "", kind=9, month=6, flags=0x000B, grid=0, font=dw.logfont(-9)))
    page.append(dw.Text((40, 400, 737, 1040), "", kind=9, month=5, flags=0x000B, grid=1, font=dw.logfont(-16, 700),
                        line=dw.line_style(0, 1, 0)))
    return doc


def event_poster():
    doc = dw.Document(1, 0)
    page = doc.page(*POSTER_PAGE)
    page.append(dw.Caption((60, 40, 717, 200), "Summer Fair", face_colour=RED))
    page.append(dw.Picture((90, 240, 687, 800), frame_kind=3))
    page.append(dw.Text((90, 840, 687, 1020), "Saturday in the park", font=dw.logfont(-28, 700)))
    return doc


def clip(rect, name):
    """A clip-art picture of the kit's metafile pack."""
    return dw.Picture(rect, name=name, frame_kind=0, category="CTGY_002")


def picture_card(front_caption, inside_text, face, art, art_rect, photo_rect, caption_rect, shape=0):
    """A card whose front has a photo frame (the handed picture goes there
    first), a clip-art picture and a caption."""
    doc = dw.Document(2, 0)
    pages = [doc.page(CARD_PANEL[0], CARD_PANEL[1], origin, upside) for origin, upside in CARD_PAGES]
    front, inside, back = pages
    front.append(dw.Picture(photo_rect, frame_kind=3))
    front.append(clip(art_rect, art))
    front.append(dw.Caption(caption_rect, front_caption, face_colour=face, shape=shape))
    inside.append(dw.Text((40, 80, 323, 400), inside_text, font=dw.logfont(-20, 400, "Times New Roman")))
    back.append(clip((141, 380, 221, 460), art))
    return doc


def framed_card():
    """A photo inside the kit's beaded page frame, a tree and a greeting."""
    doc = dw.Document(2, 0)
    pages = [doc.page(CARD_PANEL[0], CARD_PANEL[1], origin, upside) for origin, upside in CARD_PAGES]
    front, inside, _ = pages
    front.append(dw.Picture((75, 75, 288, 285), frame_kind=3))
    front.append(dw.Picture((0, 0, 363, 484), name="FRAME2.CWM", frame_kind=2, category="CTGY_003"))
    front.append(clip((150, 290, 213, 370), "TREE.CWM"))
    front.append(dw.Caption((70, 372, 293, 418), "Season's Greetings", face_colour=GREEN))
    inside.append(dw.Text((40, 80, 323, 400), "Warm wishes for the holidays.",
                          font=dw.logfont(-20, 400, "Times New Roman")))
    return doc


def wide_planner():
    """A planner month beside a photo on a landscape page."""
    doc = dw.Document(5, 1)
    page = doc.page(CALENDAR_PAGE[1], CALENDAR_PAGE[0])
    page.append(dw.Picture((40, 40, 440, 737), frame_kind=3))
    page.append(dw.Caption((480, 40, 1029, 120), "1997", date_kind=1, face_colour=BLUE))
    page.append(planner_month((480, 140, 1029, 737)))
    return doc


def heart_month():
    """A month under a photo, with hearts in the corners and the month's name."""
    doc = dw.Document(5, 0)
    page = doc.page(*CALENDAR_PAGE)
    page.append(dw.Picture((140, 40, 637, 440), frame_kind=3))
    page.append(clip((30, 30, 130, 120), "HEART.CWM"))
    page.append(clip((647, 30, 747, 120), "HEART.CWM"))
    page.append(dw.Caption((200, 460, 577, 540), "May", date_kind=2, face_colour=RED))
    page.append(dw.Text((40, 570, 737, 1040), "", kind=9, flags=0x000B, grid=1, font=dw.logfont(-16, 700),
                        line=dw.line_style(0, 1, 0)))
    return doc


def poster(title, line, face, art, band):
    """A poster: a coloured band with the title, a photo, clip art at the
    photo's corner and a line of text."""
    doc = dw.Document(1, 0)
    page = doc.page(*POSTER_PAGE)
    page.append(dw.Picture((90, 260, 687, 800), frame_kind=3))
    page.append(dw.Rect((0, 0, 777, 220), fill=dw.fill_style(0, band)))
    page.append(dw.Caption((60, 30, 717, 190), title, face_colour=face))
    page.append(clip((600, 720, 740, 860), art))
    page.append(dw.Text((90, 860, 687, 1020), line, font=dw.logfont(-28, 700)))
    return doc


# Per kind letter: the categories (section key, display name, layouts as
# (file name, caption, maker)).
GALLERY = {
    "G": [("CARD_001", "Birthday", [("BIRTHDAY.ETG", "Balloons",
                                     lambda: card("Happy Birthday", "Wishing you a wonderful day!", "With love",
                                                  dw.rgb(255, 0, 255))),
                                    ("PARTY.ETG", "Party", party_card),
                                    ("STARS.ETG", "Star Wishes",
                                     lambda: picture_card("Happy Birthday", "May all your wishes come true.", BLUE,
                                                          "STAR.CWM", (250, 20, 345, 110), (40, 90, 323, 330),
                                                          (30, 350, 333, 460), shape=1)),
                                    ("SUNNY.ETG", "Sunshine",
                                     lambda: picture_card("Have a Sunny Day", "Thinking of you.",
                                                          dw.rgb(230, 120, 0), "SUN.CWM", (120, 20, 243, 140),
                                                          (40, 150, 323, 360), (30, 380, 333, 460)))]),
          ("CARD_002", "Thanks", [("THANKS.ETG", "Thank You",
                                   lambda: card("Thank You", "Thank you so much.", "With thanks", GREEN)),
                                  ("HEARTS.ETG", "Hearts",
                                   lambda: picture_card("Thanks a Lot", "You made my day.", RED, "HEART.CWM",
                                                        (130, 330, 233, 420), (40, 40, 323, 310),
                                                        (30, 420, 333, 470)))]),
          ("CARD_003", "Seasons", [("SEASONS.ETG", "Holiday Frame", framed_card)])],
    "C": [("CAL_001", "Planner", [("PLANNER.ETC", "Month Planner", planner_calendar),
                                  ("WIDEPLAN.ETC", "Wide Planner", wide_planner)]),
          ("CAL_002", "Monthly", [("MONTHLY.ETC", "Photo Month", monthly_calendar),
                                  ("WIDEMON.ETC", "Wide Month", landscape_calendar),
                                  ("HEARTMON.ETC", "Hearts Month", heart_month)]),
          ("CAL_003", "Yearly", [("THREEMON.ETC", "Three Months", three_months)])],
    "S": [("POSTER_001", "Events", [("FAIR.ETS", "Summer Fair", event_poster),
                                    ("CONCERT.ETS", "Concert",
                                     lambda: poster("Concert", "Friday at eight", dw.rgb(255, 220, 0), "STAR.CWM",
                                                    dw.rgb(20, 30, 110))),
                                    ("OPENDAY.ETS", "Open House",
                                     lambda: poster("Open House", "Everyone welcome", GREEN, "SUN.CWM",
                                                    dw.rgb(255, 240, 160))),
                                    ("BAKESALE.ETS", "Bake Sale",
                                     lambda: poster("Bake Sale", "Cakes, pies and more", RED, "HEART.CWM",
                                                    dw.rgb(255, 225, 230)))])],
    "K": [],
}


def config_sections():
    lines = []
    for letter in ("G", "C", "K", "S"):
        lines.append("[RDM%s]" % letter)
        lines += ["%s=%s" % (key, name) for key, name, _ in GALLERY[letter]]
        lines.append("")
    for letter in ("G", "C", "K", "S"):
        for key, _, layouts in GALLERY[letter]:
            lines.append("[%s]" % key)
            lines += ["%s=%s" % (name, caption) for name, caption, _ in layouts]
            lines.append("")
    return "\n".join(lines) + "\n"


# ---- thumbnails: page 0 drawn small, objects as plain shapes and clip art
# as the kit draws it

def colour_of(value):
    return (value & 0xFF, (value >> 8) & 0xFF, value >> 16)


def thumbnail(doc):
    from make_editor_kit import bmp_file, rgb_rows
    from PIL import Image
    import make_clipart
    drawings = {key: make for key, _, make in make_clipart.CLIPART + make_clipart.FRAMES}
    page = doc.pages[0]
    scale = 118.0 / max(page.width, page.height)
    width, height = max(1, int(page.width * scale)), max(1, int(page.height * scale))
    canvas = Image.new("RGB", (width, height), (255, 255, 255))

    def place(rect):
        l, t, r, b = (int(v * scale) for v in rect)
        return max(0, l), max(0, t), min(width, r), min(height, b)

    def box(rect, colour, outline_only=False):
        l, t, r, b = place(rect)
        if r <= l or b <= t:
            return
        if outline_only:
            canvas.paste(colour, (l, t, r, t + 1))
            canvas.paste(colour, (l, b - 1, r, b))
            canvas.paste(colour, (l, t, l + 1, b))
            canvas.paste(colour, (r - 1, t, r, b))
        else:
            canvas.paste(colour, (l, t, r, b))

    def art(rect, name):
        """The clip art stretched over its frame, its white left out."""
        l, t, r, b = place(rect)
        if name not in drawings or r - l < 2 or b - t < 2:
            return
        image = drawings[name]().image(r - l, b - t)
        mask = image.convert("L").point(lambda v: 0 if v > 245 else 255)
        canvas.paste(image, (l, t), mask)

    for obj in page.objects:
        if isinstance(obj, dw.Picture):
            if obj.name in drawings:
                art(obj.rect, obj.name)
                continue
            box(obj.rect, (150, 200, 240) if obj.frame_kind == 1 else (120, 150, 210))
            if obj.frame_kind == 3:
                box(obj.rect, (40, 60, 120), outline_only=True)
        elif isinstance(obj, dw.Rect):
            brush, back = struct.unpack("<iI", obj.fill[:8])
            if brush == 0:
                box(obj.rect, colour_of(back))
        elif isinstance(obj, dw.Caption):
            l, t, r, b = obj.rect
            box((l + 10, t + (b - t) // 3, r - 10, b - (b - t) // 3), colour_of(obj.face_colour))
        elif isinstance(obj, dw.Text) and obj.kind == 9:
            l, t, r, b = obj.rect
            box(obj.rect, (0, 0, 0), outline_only=True)
            line = int(1 / scale) + 1  # one pixel
            for k in range(1, 7):
                box((l + (r - l) * k // 7, t, l + (r - l) * k // 7 + line, b), (120, 120, 120))
            for k in range(1, 6):
                box((l, t + (b - t) * k // 6, r, t + (b - t) * k // 6 + line), (120, 120, 120))
        elif isinstance(obj, dw.Text):
            l, t, r, b = obj.rect
            ink = (90, 90, 90) if obj.colour == 0 else colour_of(obj.colour)
            if obj.kind in (3, 4):
                box((l + 8, t + 6, r - 8, b - 6), ink)
            elif obj.text:
                for y in range(t + 8, b - 4, 24):
                    box((l + 10, y, r - 10, y + 8), ink)
    box((0, 0, page.width, page.height), (0, 0, 0), outline_only=True)
    return bmp_file(width, height, 24, [], rgb_rows(width, height, lambda x, y: canvas.getpixel((x, y))))


# ---- the calendar gallery's category buttons (67 x 84): a page of the
# category's kind over its word

CATEGORY_WORDS = {"CPlan": "Planner", "CMonth": "Monthly", "CYear": "Yearly"}


def category_button(kind, pressed):
    from PIL import Image, ImageDraw
    import make_skin_buttons as skin
    width, height = 67, 84
    image = Image.new("RGB", (width, height), (206, 204, 196) if pressed else (232, 230, 222))
    ink = {"CPlan": (0, 110, 0), "CMonth": (0, 0, 170), "CYear": (170, 0, 0)}[kind]
    shift = 1 if pressed else 0
    left, top, across, down = 12, 6, 43, 52

    def pixel(gx, gy):
        if gx in (0, across - 1) or gy in (0, down - 1):
            return (0, 0, 0)
        if kind == "CYear":  # twelve small months
            return ink if (gx % 14 < 10 and gy % 13 < 9 and (gx + gy) % 3 == 0) else (255, 255, 255)
        if gy < 10:
            return ink
        if kind == "CPlan" and (gx % 9 == 0 or (gy - 10) % 9 == 0):
            return (80, 80, 80)
        if kind == "CMonth" and gx % 6 in (2, 3) and (gy - 10) % 8 in (3, 4):
            return ink
        return (255, 255, 255)
    for gy in range(down):
        for gx in range(across):
            image.putpixel((left + gx + shift, top + gy + shift), pixel(gx, gy))
    skin.label(image, CATEGORY_WORDS[kind], 8, shift)
    skin.bevel(ImageDraw.Draw(image), width, height, pressed)
    return skin.bmp_bytes(image)


def write(kit):
    ready = os.path.join(kit, "Ready")
    os.makedirs(ready, exist_ok=True)
    for letter, categories in GALLERY.items():
        for _, _, layouts in categories:
            for name, _, make in layouts:
                doc = make()
                with open(os.path.join(ready, name), "wb") as f:
                    f.write(doc.compound_file())
                with open(os.path.join(ready, name[:-3] + "BMP"), "wb") as f:
                    f.write(thumbnail(doc))
    for kind in ("CPlan", "CMonth", "CYear"):
        for pressed in (False, True):
            with open(os.path.join(kit, kind + ("D" if pressed else "") + ".bmp"), "wb") as f:
                f.write(category_button(kind, pressed))
