// What the document decoder (check_docfile.py) must find in a saved file or a
// clipboard record, as JSON: every page and object with the fields of its
// record, taken from the objects in memory (never from the bytes written).
#pragma once

#include <stdio.h>

#include <initializer_list>
#include <string>

#include "drawgroup.h"
#include "drawimage.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "drawtable.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "dtpdoc.h"
#include "stickimg.h"

// Turns a document held in memory into JSON text by joining strings. DescribeDocument writes the
// header and walks the pages, DescribeObjects walks an object list, and DescribeObject writes one
// object by testing it against the drawing classes in turn, calling DescribeObjects again for the
// children of a group. The small helpers quote text, print numbers and dump raw bytes as hex.
// Where an object's kind or flags decide its record version, the version is worked out here.
inline std::string Json(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; p++) {
    if ((unsigned char)*p < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", (unsigned char)*p);
      out += escaped;
      continue;
    }
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "\"";
}
inline std::string Json(long long value) { return std::to_string(value); }
// Nine significant digits are enough to get the same float back: 66.7f prints as 66.6999969. The
// value must be finite, since JSON has no number for infinity or NaN.
inline std::string JsonFloat(float value) {
  char text[32];
  snprintf(text, sizeof text, "%.9g", value);
  return text;
}
inline std::string Ints(std::initializer_list<long long> values) {
  std::string out = "[";
  for (long long v : values) out += (out.size() > 1 ? ", " : "") + Json(v);
  return out + "]";
}
// Gives a quoted string of two lower-case digits per byte in memory order, so the bytes 0A FF
// become "0aff" and a count of 0 gives an empty string.
inline std::string Hex(const BYTE* bytes, size_t count) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < count; i++) {
    snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return Json(out.c_str());
}

inline std::string DescribeObjects(const CObList& objects);

// The class tests are separate ifs, not an else chain, so an object gets the keys of each tested
// class it belongs to. A test class derived from CDrawLine is listed under its own name but still
// gets the line's keys.
inline std::string DescribeObject(CDtpObj* obj) {
  const LineStyle& line = obj->m_lineStyle;
  const FillStyle& fill = obj->m_fillStyle;
  const CRect& r = obj->m_rect;
  std::string out = "{\"class\": " + Json(obj->GetRuntimeClass()->m_lpszClassName);
  out += ", \"rect\": " + Ints({r.left, r.top, r.right, r.bottom});
  out += ", \"line\": " + Ints({line.nPenStyle, line.nWidth, line.nWidthY, (long long)line.crColor, line.nFrameStyle});
  out += ", \"line_reserved\": " + Hex(line.reserved, sizeof line.reserved);
  out += ", \"fill\": " + Ints({fill.nBrushStyle, (long long)fill.crBack, (long long)fill.crFore, fill.nHatch, fill.nDrawMode});
  if (auto* graph = dynamic_cast<CGraphObj*>(obj)) out += ", \"angle\": " + Json(graph->m_nAngle);
  if (auto* drawLine = dynamic_cast<CDrawLine*>(obj))
    out += ", \"arrow_ends\": " + Json(drawLine->m_nArrowEnds) + ", \"ball_point\": " + Json(drawLine->m_bBallPoint);
  if (auto* poly = dynamic_cast<CDrawPoly*>(obj)) {
    out += ", \"kind\": " + Json(poly->m_nKind) + ", \"capacity\": " + Json(poly->m_nCapacity) + ", \"points\": [";
    for (int i = 0; i < poly->m_nPoints; i++)
      out += (i ? ", " : "") + Ints({poly->m_pPoints[i].x, poly->m_pPoints[i].y});
    out += "]";
  }
  if (auto* shape = dynamic_cast<CDrawRect*>(obj)) {
    out += ", \"record_version\": " + Json(shape->m_wRecordVersion) + ", \"shape\": " + Json(shape->m_nShape);
    out += ", \"corner\": " + Ints({shape->m_sizeCorner.cx, shape->m_sizeCorner.cy});
    out += ", \"ratio\": " + JsonFloat(shape->m_fRatio) + ", \"orientation\": " + Json(shape->m_nOrientation);
  }
  if (auto* group = dynamic_cast<CDrawGroup*>(obj)) out += ", \"children\": " + DescribeObjects(group->m_children);
  if (auto* text = dynamic_cast<CDrawText*>(obj)) {
    // Kind 6 or below counts as version 1 whatever the member says; kind 0x1003 takes
    // m_wRecordVersion, and the calendar block follows from version 2 on.
    int version = text->m_nKind <= 6 ? 1 : text->m_wRecordVersion;
    out += ", \"record_version\": " + Json(version) + ", \"text\": " + Json(text->m_strText);
    // An ANSI LOGFONT takes 60 bytes: five LONGs, eight single bytes and 32 characters of face
    // name, so bytes after the name's end are dumped too.
    out += ", \"font\": " + Hex(reinterpret_cast<const BYTE*>(&text->m_logFont), 60);
    out += ", \"colour\": " + Json((long long)text->m_crText) + ", \"h_align\": " + Json(text->m_nHAlign);
    out += ", \"v_align\": " + Json(text->m_nVAlign) + ", \"kind\": " + Json(text->m_nKind);
    out += ", \"fixed_size\": " + Json(text->m_bFixedSize);
    if (version >= 2) {
      const WeekendColors& w = text->m_weekend;
      out += ", \"calendar\": {\"year\": " + Json(text->m_wYear) + ", \"month\": " + Json(text->m_wMonth);
      out += ", \"flags\": " + Json(text->m_wCalFlags) + ", \"weekend_colours\": " +
             Ints({(long long)w.m_crSunday, (long long)w.m_crSaturday, (long long)w.m_crReserved, (long long)w.m_crTitle});
      out += ", \"reserved\": " + Json(text->m_wReserved) + ", \"week_names\": " + Json(text->m_wWeekNameStyle);
      out += ", \"grid\": " + Json(text->m_wGridStyle) + ", \"days\": {";
      // The days go straight into out, whose length cannot tell whether a day was written, so a
      // flag decides on the comma.
      bool first = true;
      // The index is the day itself, 1 to 31, and entry 0 is not looked at. Without a text array
      // the days object stays empty.
      for (int d = 1; d < 32 && text->m_pDayTexts != nullptr; d++) {
        if (text->m_pDayTexts->GetAt(d).IsEmpty()) continue;
        out += std::string(first ? "" : ", ") + "\"" + std::to_string(d) + "\": {\"text\": " + Json(text->m_pDayTexts->GetAt(d));
        // A day with text must have attributes, as 72 bytes are read through its pointer: 12 for
        // colour and alignments and 60 for the font.
        out += ", \"attr\": " + Hex(reinterpret_cast<const BYTE*>(text->m_pDayAttrs[d]), 72) + "}";
        first = false;
      }
      out += "}}";
    }
  }
  if (auto* caption = dynamic_cast<CDrawTitle*>(obj)) {
    // Date kind 6 or below gives version 0 and leaves out the date fields; a month title of kind 8
    // takes the member's version and, unless that is 0, gets year and month.
    int version = caption->m_nDateKind <= 6 ? 0 : caption->m_nRecordVersion;
    const CaptionEffect& e = caption->m_effect;
    out += ", \"record_version\": " + Json(version) + ", \"text\": " + Json(caption->m_strText);
    // Thirteen values without keys, so only their order tells them apart; a change here must be
    // matched by whatever reads the list.
    out += ", \"effect_style\": " + Json(caption->m_nEffectStyle) + ", \"effect\": " +
           Ints({e.nOutline, e.nEffect, e.nPenFactor, (long long)e.crOutline, e.nOffsetX, e.nOffsetY, e.nDirection,
                 (long long)e.crEffect, e.nBlend, (long long)e.crBlend2, (long long)e.crBlend3, e.nBlendSteps,
                 e.bThreeColors});
    out += ", \"shape\": " + Json(caption->m_nShape);
    out += ", \"font\": " + Hex(reinterpret_cast<const BYTE*>(&caption->m_logFont), 60);
    out += ", \"face_colour\": " + Json((long long)caption->m_crFace) + ", \"date_kind\": " + Json(caption->m_nDateKind);
    if (version != 0)
      out += ", \"reserved\": " + Json(caption->m_wReserved) + ", \"year\": " + Json(caption->m_wYear) +
             ", \"month\": " + Json(caption->m_wMonth);
  }
  if (auto* image = dynamic_cast<CDrawImage*>(obj)) {
    // The version follows from the label-cell flag alone: 4 with the two cell keys written further
    // down, 3 without them.
    out += ", \"record_version\": " + Json(image->m_bLabelCell ? 4 : 3) + ", \"name\": " + Json(image->m_strName);
    out += ", \"mirrored\": " + Json(image->m_bMirrored) + ", \"flipped\": " + Json(image->m_bFlipped);
    out += ", \"picture_kind\": " + Json(image->m_nPictureKind) + ", \"frame_kind\": " + Json(image->m_nFrameKind);
    out += ", \"category\": " + Json(image->m_strCategory) + ", \"load_option\": " + Json(image->m_nLoadOption);
    if (image->m_bLabelCell)
      out += ", \"label_cell\": " + Json(image->m_bLabelCell) + ", \"cell_shape\": " + Json(image->m_nCellShape);
  }
  if (auto* label = dynamic_cast<CStickImg*>(obj)) {
    out += ", \"label\": {\"version\": " + Json(label->m_wLabelVersion) + ", \"alignment\": " + Json(label->m_nAlignment);
    out += ", \"fit\": " + Json(label->m_nFit) + ", \"transparent\": " + Json(label->m_nTransparentCaption);
    out += ", \"show\": " + Json(label->m_nShowCaption) + ", \"caption\": " + Json(label->m_strCaption);
    out += ", \"colour\": " + Json(label->m_nCaptionColor);
    out += ", \"font\": " + Hex(reinterpret_cast<const BYTE*>(&label->m_captionFont), 60);
    out += ", \"extra\": " + Json(label->m_strExtraText) + "}";
  }
  if (auto* table = dynamic_cast<CDrawTable*>(obj)) {
    out += ", \"record_version\": 1, \"scratch\": " + Json(table->m_strScratch);
    out += ", \"font\": " + Hex(reinterpret_cast<const BYTE*>(&table->m_defaultFont), 60);
    out += ", \"colour\": " + Json((long long)table->m_crDefault) + ", \"h_align\": " + Json(table->m_nHAlign);
    out += ", \"v_align\": " + Json(table->m_nVAlign) + ", \"columns\": " + Json(table->m_nColumns);
    out += ", \"rows\": " + Json(table->m_nRows) + ", \"line_style\": " + Json(table->m_nLineStyle);
    out += ", \"reserved\": " + Json(table->m_nReservedOption) + ", \"masks\": [";
    std::string cells;
    for (int row = 0; row < table->m_nRows; row++) {
      unsigned long long mask = 0;
      for (int column = 0; column < table->m_nColumns; column++) {
        // Cells are numbered row by row: with 3 columns, row 2, column 1 is 2 * 3 + 1 = 7.
        int i = row * table->m_nColumns + column;
        if (table->GetCellText(i).IsEmpty()) continue;
        // One bit per column, the lowest for column 0: text in columns 0 and 2 gives 1 + 4 = 5.
        // The 64-bit constant lets the shift go past column 31; columns must stay below 64.
        mask |= 1ull << column;
        cells += std::string(cells.empty() ? "" : ", ") + "\"" + std::to_string(row) + "," + std::to_string(column) +
                 "\": {\"text\": " + Json(table->GetCellText(i)) +
                 ", \"attr\": " + (table->GetCellAttr(i) != nullptr
                                        ? Hex(reinterpret_cast<const BYTE*>(table->GetCellAttr(i)), 72)
                                        : std::string("null")) + "}";
      }
      out += (row ? ", " : "") + Json((long long)mask);
    }
    out += "], \"cells\": {" + cells + "}";
  }
  return out + "}";
}

inline std::string DescribeObjects(const CObList& objects) {
  std::string out = "[";
  for (POSITION pos = objects.GetHeadPosition(); pos != nullptr;)
    out += (out.size() > 1 ? ",\n    " : "") + DescribeObject(static_cast<CDtpObj*>(objects.GetNext(pos)));
  return out + "]";
}

// The whole document; recordOfClass maps test classes to the record they keep
// (a JSON object, "{}" for none).
inline std::string DescribeDocument(CDtpDocument& doc, const std::string& recordOfClass) {
  // The version is the constant, not doc.m_wVersion, and embedded_items is fixed at 0, so the text
  // describes a file in the current format without embedded items.
  std::string out = "{\"embedded_items\": 0, \"version\": " + Json(kDocVersion);
  out += ", \"page_width\": " + Json(doc.m_nPageWidth) + ", \"page_height\": " + Json(doc.m_nPageHeight);
  out += ", \"kind\": " + Json(doc.m_nKind) + ", \"sub_kind\": " + Json(doc.m_nSubKind);
  out += ", \"description\": " + Json(doc.m_strDescription);
  out += ",\n \"record_of_class\": " + recordOfClass;
  // Only a sticker file carries a layout. Its m_nId and m_nOrientation are left out because the
  // file does not store them.
  if (doc.m_nKind == kDocSticker) {
    const CPageStyle& s = doc.m_labelLayout;
    out += ",\n \"label_layout\": {\"sizes\": [";
    // The order is that of the layout record: paper, margins, cell, gaps. An upright A4 label
    // sheet starts 210, 297, 10, 5.
    const float sizes[] = {s.m_fPaperWidth, s.m_fPaperHeight, s.m_fTopMargin, s.m_fLeftMargin,
                           s.m_fCellWidth,  s.m_fCellHeight,  s.m_fRowGap,    s.m_fColumnGap};
    for (size_t i = 0; i < 8; i++) out += (i ? ", " : "") + JsonFloat(sizes[i]);
    out += "], \"rows\": " + Json(s.m_nRows) + ", \"columns\": " + Json(s.m_nColumns);
    out += ", \"cell_shape\": " + Json(s.m_nCellShape) + ", \"name\": " + Json(s.m_strName) + "}";
  }
  out += ",\n \"pages\": [";
  for (int n = 0; n < doc.GetPageCount(); n++) {
    CDtpPage* page = doc.GetPage(n);
    out += n ? ",\n  " : "\n  ";
    out += "{\"class\": " + Json(page->GetRuntimeClass()->m_lpszClassName);
    out += ", \"width\": " + Json(page->m_nWidth) + ", \"height\": " + Json(page->m_nHeight);
    out += ", \"origin\": " + Ints({page->m_ptOrigin.x, page->m_ptOrigin.y});
    out += ", \"upside_down\": " + Json(page->m_bUpsideDown);
    out += ",\n   \"objects\": " + DescribeObjects(page->m_objects) + "}";
  }
  return out + "]}\n";
}
