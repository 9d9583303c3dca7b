// Cards the program tests hand to the installed editor: one page holding the
// test's objects, written as the editor writes a document.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dtpdoc.h"
#include "dtppage.h"

namespace editortest {

// A card of one page (landscape unless the sizes say otherwise) holding
// `objects`, saved at `path`.
inline void SaveCard(const std::string& path, const std::vector<CDtpObj*>& objects, int width = 1169,
                     int height = 827) {
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.m_nKind = kDocCard;
  doc.m_nPageWidth = width;
  doc.m_nPageHeight = height;
  CDtpPage* page = new CDtpPage(width, height, CPoint(0, 0), FALSE);
  page->m_pDocument = &doc;
  doc.m_pages.AddTail(page);
  for (CDtpObj* object : objects) page->AddObject(object);
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
}

}  // namespace editortest
