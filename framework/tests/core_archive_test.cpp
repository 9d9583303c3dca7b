// The serialization archive: exact bytes, object graphs through every kind of
// file, and malformed input.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fwcore.h"
#include "testkit.h"

namespace {

using Bytes = std::vector<BYTE>;

// Raised by the constructors and lowered by the destructors of the item, group and blob classes.
// The fixture sets it to 0 before a test and expects 0 after it, so a forgotten or leaked object
// fails the test.
int g_live = 0;  // objects of the test classes alive now

// A leaf record: a number, a rectangle and a name. Remembers the archive's document.
class CTestItem : public CObject {
  DECLARE_SERIAL(CTestItem)
 public:
  // The archive creates objects through this constructor when it loads, so it has to count too.
  CTestItem() { g_live++; }
  // Delegates to the default constructor, which does the counting; raising g_live here as well
  // would count the object twice.
  CTestItem(DWORD value, const char* name) : CTestItem() {
    m_value = value;
    m_name = name;
    // The left side repeats the value and the top is negative, so a swapped field or a lost sign
    // shows up in the bytes. Expect::Item spells out the same numbers.
    m_rect.SetRect((int)value, -1, 2, 3);
  }
  ~CTestItem() override { g_live--; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      // Loading must take the fields in this same order, as nothing in the bytes names them.
      ar << m_value << m_rect << m_name;
    } else {
      ar >> m_value >> m_rect >> m_name;
      // Noted while loading only; LoadGraph compares it with the document it gave the archive.
      m_pDocument = ar.m_pDocument;
    }
  }
  DWORD m_value = 0;
  CRect m_rect;
  CString m_name;
  CDocument* m_pDocument = nullptr;
};
// The 0 is the schema number. It is stored with the class name, and a record that carries another
// one, such as 1, is refused with badSchema.
IMPLEMENT_SERIAL(CTestItem, CObject, 0)

class CTestSubItem : public CTestItem {
  DECLARE_SERIAL(CTestSubItem)
 public:
  CTestSubItem() = default;
  CTestSubItem(DWORD value, const char* name, short extra) : CTestItem(value, name), m_extra(extra) {}
  void Serialize(CArchive& ar) override {
    // The base record comes first and the two extra bytes follow it, in both directions.
    CTestItem::Serialize(ar);
    if (ar.IsStoring())
      ar << m_extra;
    else
      ar >> m_extra;
  }
  short m_extra = 0;
};
IMPLEMENT_SERIAL(CTestSubItem, CTestItem, 0)

// A group owns its children and refers to one item it does not own.
class CTestGroup : public CObject {
  DECLARE_SERIAL(CTestGroup)
 public:
  CTestGroup() { g_live++; }
  explicit CTestGroup(WORD tag) : CTestGroup() { m_tag = tag; }
  ~CTestGroup() override {
    while (!m_children.IsEmpty()) delete m_children.RemoveHead();
    g_live--;
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_tag;
      // Writes a count and then each child. Asking for CObject allows children of different
      // classes, and NULL is allowed as well.
      m_children.SerializeOwned(ar, RUNTIME_CLASS(CObject));
      // If the peer was already written, as a child for example, only its index goes out here and
      // not a second copy.
      ar << m_pPeer;
    } else {
      ar >> m_tag;
      m_children.SerializeOwned(ar, RUNTIME_CLASS(CObject));
      // ReadObject refuses an object of another class with badClass, so the cast only ever sees a
      // CTestItem or NULL.
      m_pPeer = static_cast<CTestItem*>(ar.ReadObject(RUNTIME_CLASS(CTestItem)));
    }
  }
  WORD m_tag = 0;
  CObList m_children;
  CTestItem* m_pPeer = nullptr;
};
IMPLEMENT_SERIAL(CTestGroup, CObject, 0)

// A picture-like record that leaves the archive and reads its file directly:
// a 4-byte length, then that many bytes.
class CTestBlob : public CObject {
  DECLARE_SERIAL(CTestBlob)
 public:
  CTestBlob() { g_live++; }
  ~CTestBlob() override { g_live--; }
  void Serialize(CArchive& ar) override {
    // The archive has a buffer of its own. When storing, Flush writes it out so that the raw bytes
    // land behind it; when loading, it moves the file back to the first byte not yet used. Without
    // it the direct access below would hit the wrong place.
    ar.Flush();
    CFile* pFile = ar.GetFile();
    if (ar.IsStoring()) {
      DWORD nLength = (DWORD)m_data.size();
      pFile->Write(&nLength, 4);
      pFile->Write(m_data.data(), nLength);
    } else {
      DWORD nLength = 0;
      // The length is compared with the size of the whole file before memory is taken for it, so a
      // damaged length cannot ask for gigabytes.
      if (pFile->Read(&nLength, 4) != 4 || nLength > pFile->GetLength()) AfxThrowArchiveException(CArchiveException::endOfFile);
      m_data.resize(nLength);
      // A length can pass the check above and still be more than what is left after the current
      // position; the short read catches that.
      if (pFile->Read(m_data.data(), nLength) != nLength) AfxThrowArchiveException(CArchiveException::endOfFile);
    }
  }
  Bytes m_data;
};
IMPLEMENT_SERIAL(CTestBlob, CObject, 0)

// --- building expected bytes by hand -------------------------------------------

struct Expect {
  Bytes bytes;
  // The builders return the object itself, so that a record can be written as one chain.
  Expect& Byte(BYTE b) {
    bytes.push_back(b);
    return *this;
  }
  // Low byte first: 0x012C becomes 2C 01. Dword builds on this, low word first.
  Expect& Word(WORD w) { return Byte(LOBYTE(w)).Byte(HIBYTE(w)); }
  Expect& Dword(DWORD d) { return Word(LOWORD(d)).Word(HIWORD(d)); }
  Expect& Chars(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The tag 0xFFFF announces a class not seen before; schema 0, the length of the name and the
  // name without a NUL follow. For CTestItem that is FF FF 00 00 09 00 and nine letters.
  Expect& NewClass(const std::string& name) { return Word(0xFFFF).Word(0).Word((WORD)name.size()).Chars(name); }
  // Good for up to 254 characters; from 255 on the format needs the longer prefixes, which the
  // string cases below spell out.
  Expect& Text(const std::string& s) { return Byte((BYTE)s.size()).Chars(s); }  // short strings only
  Expect& Item(DWORD value, const std::string& name) {  // CTestItem's record
    // The value appears twice because the constructor uses it as the rectangle's left side too.
    return Dword(value).Dword(value).Dword((DWORD)-1).Dword(2).Dword(3).Text(name);
  }
};

Bytes Store(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    // The archive must be closed before the file is measured, or bytes still in its buffer would
    // be missing.
    ar.Close();
  }
  Bytes bytes(file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

// Reads one object of pClass from the bytes; the CArchiveException cause, or
// -1 when the read succeeded (the object is deleted again).
int LoadCause(const Bytes& bytes, const CRuntimeClass* pClass) {
  // The file wants a pointer it could write to, but the archive on it only loads, so the caller's
  // bytes stay as they are.
  CMemFile file(const_cast<BYTE*>(bytes.data()), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  try {
    // When ReadObject throws, no pointer comes back to delete. Objects created up to then have to
    // be freed by the loading code, which the callers check with g_live.
    delete ar.ReadObject(pClass);
    return -1;
  } catch (CArchiveException* e) {
    // The cause is copied out because Delete frees the exception.
    int cause = e->m_cause;
    e->Delete();
    return cause;
  } catch (CException* e) {
    e->Delete();
    // A value of its own, so that an exception of another type passes neither for success (-1) nor
    // for an expected cause.
    return -2;
  }
}

std::string Hex(const Bytes& bytes, size_t limit = 64) {
  std::string out;
  // Room for two digits, a space and the NUL.
  char sz[4];
  for (size_t i = 0; i < bytes.size() && i < limit; i++) {
    snprintf(sz, sizeof sz, "%02X ", bytes[i]);
    out += sz;
  }
  return out;
}

// A readable description of a graph, with shared objects named by first visit.
void Describe(const CObject* pOb, std::map<const CObject*, int>& seen, std::string& out) {
  if (pOb == nullptr) {
    out += "null;";
    return;
  }
  auto it = seen.find(pOb);
  // An object met before is only named, so shared objects stay visible as shared and a cycle ends
  // here.
  if (it != seen.end()) {
    out += "ref" + std::to_string(it->second) + ";";
    return;
  }
  // The number is the count of objects seen so far: 0 for the root, 1 for the next one.
  int id = (int)seen.size();
  // Entered before the contents are described; a reference back from inside would otherwise
  // recurse without end.
  seen[pOb] = id;
  out += std::string(pOb->GetRuntimeClass()->m_lpszClassName) + "#" + std::to_string(id) + "{";
  if (pOb->IsKindOf(RUNTIME_CLASS(CTestItem))) {
    auto* item = static_cast<const CTestItem*>(pOb);
    // Gives the full length of the name but only its first 20 characters, which keeps a
    // 70000-character name readable. The first child in MakeGraph comes out as
    // CTestItem#1{100,100,0:}.
    out += std::to_string(item->m_value) + "," + std::to_string(item->m_rect.left) + "," +
           std::to_string(item->m_name.GetLength()) + ":" + (LPCSTR)item->m_name.Left(20);
    // A CTestSubItem is also a CTestItem, so its extra field is added inside this branch; a
    // separate branch after it would never be reached.
    if (pOb->IsKindOf(RUNTIME_CLASS(CTestSubItem)))
      out += ",extra" + std::to_string(static_cast<const CTestSubItem*>(pOb)->m_extra);
  } else if (pOb->IsKindOf(RUNTIME_CLASS(CTestGroup))) {
    auto* group = static_cast<const CTestGroup*>(pOb);
    out += "tag" + std::to_string(group->m_tag) + ",[";
    // GetNext returns the child and moves pos on, so the loop has no step of its own.
    for (POSITION pos = group->m_children.GetHeadPosition(); pos != nullptr;)
      Describe(group->m_children.GetNext(pos), seen, out);
    out += "],peer:";
    Describe(group->m_pPeer, seen, out);
  } else if (pOb->IsKindOf(RUNTIME_CLASS(CTestBlob))) {
    auto* blob = static_cast<const CTestBlob*>(pOb);
    // Size and last byte stand for the contents: the 5000 bytes of MakeGraph give blob5000:135,
    // since 4999 modulo 256 is 135. An empty blob has no last byte to ask for.
    out += "blob" + std::to_string(blob->m_data.size()) + ":" + std::to_string(blob->m_data.empty() ? 0 : blob->m_data.back());
  }
  out += "}";
}

std::string Describe(const CObject* pOb) {
  // A fresh map for each call starts the numbers at 0, so two graphs of the same shape give the
  // same text although their addresses differ.
  std::map<const CObject*, int> seen;
  std::string out;
  Describe(pOb, seen, out);
  return out;
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { g_live = 0; }
  // Runs after the body of the test has ended, so its local objects are already gone and anything
  // still counted was leaked.
  void TearDown() override { EXPECT_EQ(g_live, 0) << "objects leaked"; }
};

}  // namespace

// --- golden bytes -----------------------------------------------------------------

TEST_F(ArchiveTest, StringsAndCountsHaveTheirExactPrefixes) {
  struct Case {
    const char* name;
    std::function<void(CArchive&)> write;
    Bytes want;
  };
  // Lengths on both sides of each change of prefix. 254 is the last to fit one byte; 255 takes
  // 0xFF and a word. 0xFFFE as that word would mark two-byte text, so a string this long already
  // needs 0xFFFF and a dword. Plain counts have no such marker: WriteCount keeps 0xFFFE as a word
  // and escapes from 0xFFFF on.
  std::string s254(254, 'a'), s255(255, 'b'), s300(300, 'c'), s65534(0xFFFE, 'd');
  Case cases[] = {
      {"empty string", [](CArchive& ar) { ar << CString(); }, Expect().Byte(0).bytes},
      {"254 characters", [&](CArchive& ar) { ar << CString(s254.c_str()); }, Expect().Byte(254).Chars(s254).bytes},
      {"255 characters", [&](CArchive& ar) { ar << CString(s255.c_str()); },
       Expect().Byte(0xFF).Word(255).Chars(s255).bytes},
      {"300 characters", [&](CArchive& ar) { ar << CString(s300.c_str()); },
       Expect().Byte(0xFF).Word(0x012C).Chars(s300).bytes},
      {"0xFFFE characters", [&](CArchive& ar) { ar << CString(s65534.c_str()); },
       Expect().Byte(0xFF).Word(0xFFFF).Dword(0xFFFE).Chars(s65534).bytes},
      {"count 0xFFFE", [](CArchive& ar) { ar.WriteCount(0xFFFE); }, Expect().Word(0xFFFE).bytes},
      {"count 0xFFFF", [](CArchive& ar) { ar.WriteCount(0xFFFF); }, Expect().Word(0xFFFF).Dword(0xFFFF).bytes},
      {"count 0x10000", [](CArchive& ar) { ar.WriteCount(0x10000); }, Expect().Word(0xFFFF).Dword(0x10000).bytes},
      {"numbers little-endian",
       [](CArchive& ar) { ar << (BYTE)1 << (WORD)0x0203 << (DWORD)0x04050607 << (int)-2 << CSize(1, 2) << CPoint(3, 4); },
       Expect().Byte(1).Word(0x0203).Dword(0x04050607).Dword(0xFFFFFFFE).Dword(1).Dword(2).Dword(3).Dword(4).bytes},
      {"string list",
       [](CArchive& ar) {
         CStringList list;
         // A list is its count as a word followed by its strings; the empty one still takes its
         // single length byte.
         list.AddTail("ab");
         list.AddTail("");
         list.Serialize(ar);
       },
       Expect().Word(2).Text("ab").Text("").bytes},
      {"dword array",
       [](CArchive& ar) {
         CDWordArray values;
         // The second value has its top bit set and four different bytes, so a wrong byte order or
         // width shows.
         values.Add(1);
         values.Add(0xA0B0C0D0);
         values.Serialize(ar);
       },
       Expect().Word(2).Dword(1).Dword(0xA0B0C0D0).bytes},
  };
  for (const Case& c : cases) {
    Bytes got = Store(c.write);
    // Hex prints the first 64 bytes at most, enough for the prefixes that the cases are about.
    EXPECT_EQ(got, c.want) << c.name << ": " << Hex(got);
  }
}

// Classes and objects share one numbering that starts at 1, and 0 stands for NULL. A new class
// takes a number just before its first object does, so the first class is 1 and its first object
// 2. A word with the top bit set names a class and announces a new object of it; without that bit
// it refers to an object already written.
TEST_F(ArchiveTest, ObjectReferencesAreNumberedInWritingOrder) {
  struct Case {
    const char* name;
    std::function<void(CArchive&)> write;
    Bytes want;
  };
  Case cases[] = {
      {"NULL", [](CArchive& ar) { ar << (CObject*)nullptr; }, Expect().Word(0).bytes},
      {"class written once, then 0x8000 | its index",
       [](CArchive& ar) {
         CTestItem a(1, "a"), b(2, "b");
         // The class gets 1 and a gets 2. For b the class is only referred to, as 0x8001, and b
         // becomes 3.
         ar << &a << &b;
       },
       Expect().NewClass("CTestItem").Item(1, "a").Word(0x8001).Item(2, "b").bytes},
      {"back reference to an earlier object",
       [](CArchive& ar) {
         CTestItem a(1, "a"), b(2, "b");
         // The repeated objects shrink to their indexes, 2 and 3, with no class and no contents.
         ar << &a << &b << &a << &b;
       },
       Expect().NewClass("CTestItem").Item(1, "a").Word(0x8001).Item(2, "b").Word(2).Word(3).bytes},
      {"nested objects numbered before their contents",
       [](CArchive& ar) {
         // group #2 (class 1) holds X #4 (class 3) and Y #5; its peer is X
         CTestGroup group(7);
         auto* x = new CTestItem(10, "x");
         group.m_children.AddTail(x);
         group.m_children.AddTail(new CTestItem(11, "y"));
         // The NULL child counts among the three children and is written as a zero word.
         group.m_children.AddTail(nullptr);
         group.m_pPeer = x;
         // The group takes its number before its contents are written, so the second mention is
         // just the word 2. x is both child and peer, yet only the children are deleted, so it is
         // freed once.
         ar << &group << &group;
       },
       Expect()
           .NewClass("CTestGroup")
           .Word(7)
           .Word(3)
           .NewClass("CTestItem")
           .Item(10, "x")
           .Word(0x8003)
           .Item(11, "y")
           .Word(0)
           .Word(4)
           .Word(2)
           .bytes},
      {"object list",
       [](CArchive& ar) {
         CTestItem a(1, "a");
         CObList list;
         list.AddTail(&a);
         // The list does not own its objects, so the same local one may stand in it twice; its
         // second entry becomes the back reference 2.
         list.AddTail(&a);
         list.Serialize(ar);
       },
       Expect().Word(2).NewClass("CTestItem").Item(1, "a").Word(2).bytes},
  };
  for (const Case& c : cases) {
    Bytes got = Store(c.write);
    EXPECT_EQ(got, c.want) << c.name << ": " << Hex(got);
  }
}

TEST_F(ArchiveTest, IndexesFrom0x7FFFAreEscaped) {
  // Class CTestItem takes index 1 and its objects 2, 3, ...: object i has index i + 2.
  const DWORD nItems = 0x8000;
  std::vector<CTestItem*> items;
  // With these 0x8000 objects the indexes run up to 0x8001, past the point where a plain word no
  // longer has room for them.
  for (DWORD i = 0; i < nItems; i++) items.push_back(new CTestItem(i, ""));
  CTestGroup groupA(1), groupB(2);  // a class introduced after index 0x7FFF
  Bytes got = Store([&](CArchive& ar) {
    for (CTestItem* item : items) ar << item;
    // By the rule i + 2 these have the indexes 0x7FFE, 0x7FFF, 0x8000 and 0x8001: one just below
    // the limit and three from it on.
    ar << items[0x7FFC] << items[0x7FFD] << items[0x7FFE] << items[nItems - 1];
    ar << &groupA << &groupB;
  });

  Expect want;
  want.NewClass("CTestItem").Item(0, "");
  // Class 1 still fits a word however many objects follow, so these tags are not escaped.
  for (DWORD i = 1; i < nItems; i++) want.Word(0x8001).Item(i, "");
  want.Word(0x7FFE);                                   // index 0x7FFE: the last plain one
  want.Word(0x7FFF).Dword(0x7FFF);                     // index 0x7FFF: escaped
  want.Word(0x7FFF).Dword(0x8000);                     // index 0x8000
  want.Word(0x7FFF).Dword(nItems + 1);                 // the last object
  // The class is new, so it is written by name and needs no escape although its index is 0x8002.
  // Tag 1, no children and no peer follow.
  want.NewClass("CTestGroup").Word(1).Word(0).Word(0);  // class 0x8002, object 0x8003
  // In the escaped form the top bit of the dword marks a class, as the top bit of the word does in
  // the short form: 0x8002 becomes 0x80008002.
  want.Word(0x7FFF).Dword(0x80000000 | (nItems + 2)).Word(2).Word(0).Word(0);
  // Show the tail, where the escapes are, when they differ.
  size_t tail = got.size() > 70 ? got.size() - 70 : 0;
  // EXPECT_TRUE rather than EXPECT_EQ, because a mismatch would otherwise try to print vectors of
  // more than 750,000 bytes.
  EXPECT_TRUE(got == want.bytes) << Hex(Bytes(got.begin() + tail, got.end()), 70);

  // Read back: the escaped references resolve to the same objects.
  CMemFile file(got.data(), (UINT)got.size());
  CArchive ar(&file, CArchive::load);
  std::vector<CObject*> loaded;
  // The four extra reads are the references, so loaded[nItems] onwards repeat pointers that are
  // already in the vector.
  for (DWORD i = 0; i < nItems + 4; i++) loaded.push_back(ar.ReadObject(RUNTIME_CLASS(CTestItem)));
  CObject* pGroupA = ar.ReadObject(RUNTIME_CLASS(CTestGroup));
  CObject* pGroupB = ar.ReadObject(RUNTIME_CLASS(CTestGroup));
  // Pointers are compared, not contents: an equal copy would be wrong here.
  EXPECT_EQ(loaded[nItems], loaded[0x7FFC]);
  EXPECT_EQ(loaded[nItems + 1], loaded[0x7FFD]);
  EXPECT_EQ(loaded[nItems + 2], loaded[0x7FFE]);
  EXPECT_EQ(loaded[nItems + 3], loaded[nItems - 1]);
  EXPECT_EQ(static_cast<CTestItem*>(loaded[nItems - 1])->m_value, nItems - 1);
  EXPECT_EQ(static_cast<CTestGroup*>(pGroupB)->m_tag, 2);
  // Stops at nItems, since the last four entries are repeats and would be deleted a second time.
  for (DWORD i = 0; i < nItems; i++) delete loaded[i];
  delete pGroupA;
  delete pGroupB;
  for (CTestItem* item : items) delete item;
}

// --- object graphs through every kind of file -----------------------------------

namespace {

// Two groups, items of two classes, shared references, a NULL child, strings of
// every prefix size and a record that reads its file directly.
CTestGroup* MakeGraph() {
  auto* root = new CTestGroup(1);
  auto* a = new CTestItem(100, "");
  // 300 characters take the word-sized length prefix, the empty name above the single byte, and
  // the 70000 below the dword.
  auto* b = new CTestSubItem(200, std::string(300, 'b').c_str(), -5);
  auto* inner = new CTestGroup(2);
  auto* c = new CTestItem(300, std::string(70000, 'c').c_str());
  auto* blob = new CTestBlob;
  // The bytes repeat every 256, so a blob read from a shifted position ends in a different last
  // byte.
  for (int i = 0; i < 5000; i++) blob->m_data.push_back((BYTE)i);
  inner->m_children.AddTail(c);
  inner->m_children.AddTail(blob);
  // The peer is owned by the other group and is written before inner, so it goes out as a back
  // reference across groups.
  inner->m_pPeer = a;
  root->m_children.AddTail(a);
  root->m_children.AddTail(b);
  root->m_children.AddTail(nullptr);
  root->m_children.AddTail(inner);
  // The root's peer sits two levels down. It is written after the children, when c already has its
  // index. Deleting the root frees the whole graph.
  root->m_pPeer = c;
  return root;
}

void StoreGraph(CFile& file, CObject* pRoot) {
  CArchive ar(&file, CArchive::store);
  CString before("before");
  // Strings before and after the graph show whether loading it used exactly its own bytes.
  ar << before << pRoot << CString("after");
  // The archive has to empty its buffer before the file is written to directly, or the trailer
  // would land ahead of the archive's last bytes.
  ar.Close();
  file.Write("TRAILER", 7);  // after the archive, in the same file
}

CObject* LoadGraph(CFile& file, CDocument* pDocument) {
  CObject* pRoot;
  {
    CArchive ar(&file, CArchive::load);
    // Must be set before the objects are read, as each item copies it during its own Serialize.
    ar.m_pDocument = pDocument;
    CString before, after;
    ar >> before;
    pRoot = ar.ReadObject(RUNTIME_CLASS(CTestGroup));
    ar >> after;
    EXPECT_STREQ(before, "before");
    EXPECT_STREQ(after, "after");
    // The head of the root's children is a plain CTestItem in MakeGraph, which the cast relies on.
    EXPECT_EQ(static_cast<CTestItem*>(static_cast<CTestGroup*>(pRoot)->m_children.GetHead())->m_pDocument,
              pDocument);
  }
  // The archive read ahead into its buffer; closing it gave back what it had not used.
  char trailer[8] = {};
  // Seven bytes go into a buffer of eight zeros, so the text is terminated for the comparison.
  EXPECT_EQ(file.Read(trailer, 7), 7u);
  EXPECT_STREQ(trailer, "TRAILER");
  // The graph now belongs to the caller, who deletes it.
  return pRoot;
}

}  // namespace

TEST_F(ArchiveTest, GraphRoundTripsThroughAMemoryFile) {
  CTestGroup* original = MakeGraph();
  CMemFile file;
  StoreGraph(file, original);
  file.SeekToBegin();
  // The address serves only as a recognizable value: the test classes store and compare it but
  // never follow it.
  CDocument* pDocument = reinterpret_cast<CDocument*>(&file);
  CObject* loaded = LoadGraph(file, pDocument);
  EXPECT_EQ(Describe(loaded), Describe(original));
  EXPECT_EQ(file.GetPosition(), file.GetLength());  // the trailer was the last
  // Storing both graphs again compares what Describe leaves out, such as the rest of the long
  // names, the other sides of the rectangles and the inside of the blob.
  EXPECT_EQ(Store([&](CArchive& ar) { ar << loaded; }), Store([&](CArchive& ar) { ar << original; }));
  delete loaded;
  delete original;
}

TEST_F(ArchiveTest, GraphRoundTripsThroughSharedMemoryAsTheClipboardCarriesIt) {
  CTestGroup* original = MakeGraph();
  HGLOBAL hMem;
  {
    CSharedFile file;
    StoreGraph(file, original);
    // Detach takes the memory from the file object, so it outlives the scope and can be handed to
    // the second file.
    hMem = file.Detach();
  }
  // The block is a whole number of 4096-byte units, so it may be longer than what was stored. That
  // is why this test does not expect the trailer to end the file.
  EXPECT_EQ(GlobalSize(hMem) % 4096, 0u);
  CSharedFile file;
  file.SetHandle(hMem, FALSE);
  CObject* loaded = LoadGraph(file, nullptr);
  EXPECT_EQ(Describe(loaded), Describe(original));
  delete loaded;
  delete original;
}

TEST_F(ArchiveTest, GraphRoundTripsThroughAStreamOfACompoundFile) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  std::wstring path;
  // Widens the path one byte at a time. Without the step through unsigned char, a byte above 0x7F
  // could be sign-extended into a different character.
  for (char ch : testkit::JoinPath(testkit::TestOut(), "graph.stg")) path += (wchar_t)(unsigned char)ch;
  CTestGroup* original = MakeGraph();
  IStorage* pStorage = nullptr;
  ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage), S_OK);
  {
    COleStreamFile file;
    ASSERT_TRUE(file.CreateStream(pStorage, "Contents"));
    // The inner scope closes the stream before the storage is committed and released.
    StoreGraph(file, original);
  }
  ASSERT_EQ(pStorage->Commit(STGC_DEFAULT), S_OK);
  // The storage was opened for exclusive use, so it has to be let go before the same path can be
  // opened again below.
  pStorage->Release();

  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage), S_OK);
  {
    COleStreamFile file;
    // The storage itself is open for reading only, so the stream may not ask for more.
    ASSERT_TRUE(file.OpenStream(pStorage, "Contents", CFile::modeRead));
    CObject* loaded = LoadGraph(file, nullptr);
    EXPECT_EQ(Describe(loaded), Describe(original));
    delete loaded;
  }
  pStorage->Release();
  delete original;
  OleUninitialize();
}

TEST_F(ArchiveTest, GraphRoundTripsThroughAFileOnDiskAndACutCopyFails) {
  std::string path = testkit::JoinPath(testkit::TestOut(), "graph.bin");
  CTestGroup* original = MakeGraph();
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    // Each block closes its file before the next one opens the same path.
    StoreGraph(file, original);
  }
  {
    CFile file(path.c_str(), CFile::modeRead);
    CObject* loaded = LoadGraph(file, nullptr);
    EXPECT_EQ(Describe(loaded), Describe(original));
    delete loaded;
  }
  {
    // Cut inside the 70000-character string: its length is checked against the file.
    CFile file(path.c_str(), CFile::modeReadWrite);
    // The parts ahead of the 70000-character string take only some hundred bytes, so 2000 lies
    // well inside it. The first items are thus read completely, and the fixture's count shows
    // whether they are freed after the failure.
    file.SetLength(2000);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CString before;
    // Lies before the cut and must still load, so it stays outside the try block.
    ar >> before;
    try {
      ar.ReadObject(RUNTIME_CLASS(CTestGroup));
      ADD_FAILURE() << "read a cut file";
    } catch (CArchiveException* e) {
      EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
      // The exception names the file it came from, so a message to the user can do so too.
      EXPECT_STREQ(e->m_strFileName, file.GetFilePath());
      e->Delete();
    }
  }
  delete original;
}

TEST_F(ArchiveTest, CollectionsRoundTrip) {
  CTestItem a(1, "a");
  CObArray objects;
  objects.Add(&a);
  objects.Add(nullptr);
  // The same object twice with a NULL between them: after loading, entries 0 and 2 must be one
  // object again.
  objects.Add(&a);
  CStringArray strings;
  strings.Add("x");
  strings.Add(std::string(400, 'y').c_str());
  CDWordArray values;
  // 0x10001 values are more than a word can count, so the escaped count is both written and read
  // here.
  for (DWORD i = 0; i < 0x10001; i++) values.Add(i * 3);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    objects.Serialize(ar);
    strings.Serialize(ar);
    values.Serialize(ar);
  }  // the destructor flushes
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CObArray objectsBack;
  CStringArray stringsBack;
  CDWordArray valuesBack;
  // The three collections are read in the order they were stored; nothing in the bytes tells them
  // apart.
  objectsBack.Serialize(ar);
  stringsBack.Serialize(ar);
  valuesBack.Serialize(ar);
  ASSERT_EQ(objectsBack.GetSize(), 3);
  EXPECT_EQ(objectsBack[0], objectsBack[2]);
  EXPECT_EQ(objectsBack[1], nullptr);
  ASSERT_EQ(stringsBack.GetSize(), 2);
  EXPECT_EQ(stringsBack[1].GetLength(), 400);
  ASSERT_EQ(valuesBack.GetSize(), 0x10001);
  // The last value is 0x10000 * 3 = 0x30000.
  EXPECT_EQ(valuesBack[0x10000], 0x30000u);
  // Entry 2 is the same object and entry 1 is NULL, so one delete frees all that was loaded.
  delete objectsBack[0];
}

TEST_F(ArchiveTest, ModeMismatchesThrow) {
  CMemFile file;
  CArchive storing(&file, CArchive::store);
  CString s;
  try {
    // The file is still empty, so the cause matters: writeOnly shows that the direction was
    // checked, where a mere attempt to read would report the end of the file.
    storing >> s;
    ADD_FAILURE() << "read from a storing archive";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
    e->Delete();
  }
}

// --- malformed input ---------------------------------------------------------------

TEST_F(ArchiveTest, EveryTruncationOfAValidArchiveFailsCleanly) {
  CTestGroup* original = new CTestGroup(1);
  auto* a = new CTestItem(1, "alpha");
  auto* inner = new CTestGroup(2);
  // 260 characters give this name the longer length prefix, so some of the cuts fall inside the
  // prefix itself.
  inner->m_children.AddTail(new CTestSubItem(2, std::string(260, 's').c_str(), 9));
  inner->m_children.AddTail(new CTestItem(3, "gamma"));
  inner->m_pPeer = a;
  original->m_children.AddTail(a);
  original->m_children.AddTail(inner);
  original->m_pPeer = a;
  Bytes bytes = Store([&](CArchive& ar) { ar << original; });
  // Has to go before the loop, which expects g_live to be 0 after each failed load.
  delete original;
  // The uncut bytes must load, otherwise the failures below would say nothing about the cuts.
  ASSERT_EQ(LoadCause(bytes, RUNTIME_CLASS(CTestGroup)), -1);
  // Tries each length from 0 to one byte short of the whole, so a cut falls inside every tag,
  // number, name and string once.
  for (size_t length = 0; length < bytes.size(); length++) {
    Bytes cut(bytes.begin(), bytes.begin() + length);
    // Asks for endOfFile in particular: a cut must not look like a bad class or index. ASSERT
    // stops at the first wrong length instead of reporting hundreds.
    ASSERT_EQ(LoadCause(cut, RUNTIME_CLASS(CTestGroup)), CArchiveException::endOfFile) << "cut at " << length;
    ASSERT_EQ(g_live, 0) << "leak when cut at " << length;
  }
}

// The cases rest on the numbering. After groupWithPeer's child, class 3 and object 4 are the last
// entries, so peer 9 lies past the map and peer 3 names a class, both badIndex. Peer 2 is a valid
// object but a group, hence badClass. An owned child given as 2 would make the group its own
// child, to be deleted by itself, so it is refused as well.
TEST_F(ArchiveTest, MalformedReferencesAndLengthsAreRefused) {
  // A group (class 1, object 2) whose first child is given by `child`.
  auto groupWith = [](const Expect& child) {
    Expect e;
    // Tag 1 and a count of one child; the caller's bytes then take the place of that child.
    e.NewClass("CTestGroup").Word(1).Word(1);
    e.bytes.insert(e.bytes.end(), child.bytes.begin(), child.bytes.end());
    return e.Word(0);  // peer NULL
  };
  // A group whose peer is given by `peer` after a child item (class 3, object 4).
  auto groupWithPeer = [](const Expect& peer) {
    Expect e;
    // Class CTestGroup is 1, the group 2, class CTestItem 3 and the item 4.
    e.NewClass("CTestGroup").Word(1).Word(1).NewClass("CTestItem").Item(1, "i");
    e.bytes.insert(e.bytes.end(), peer.bytes.begin(), peer.bytes.end());
    return e;
  };
  Expect deep;  // groups nested deeper than any document
  // Each group has tag 0 and one child, which is the next group. The bytes simply stop after the
  // last one, so the expected cause, generic instead of endOfFile, proves that the depth limit is
  // met before the data runs out.
  for (int i = 0; i < 3000; i++) (i == 0 ? deep.NewClass("CTestGroup") : deep.Word(0x8001)).Word(0).Word(1);

  struct Case {
    const char* name;
    Bytes bytes;
    // The class asked of ReadObject. NULL accepts any, so the refusal then has to come from the
    // bytes themselves.
    const CRuntimeClass* requested;
    int cause;
  } cases[] = {
      {"unknown class", Expect().NewClass("CNope").Dword(0).bytes, nullptr, CArchiveException::badClass},
      {"name longer than any class", Expect().Word(0xFFFF).Word(0).Word(300).Chars(std::string(300, 'C')).bytes,
       nullptr, CArchiveException::badClass},
      {"name with a NUL", Expect().Word(0xFFFF).Word(0).Word(10).Chars(std::string("CTestItem\0", 10)).bytes, nullptr,
       CArchiveException::badClass},
      {"known but not serializable", Expect().Word(0xFFFF).Word(0xFFFF).Word(5).Chars("CFile").bytes, nullptr,
       CArchiveException::badClass},
      {"CObject itself", Expect().Word(0xFFFF).Word(0xFFFF).Word(7).Chars("CObject").bytes, nullptr,
       CArchiveException::badClass},
      {"schema 1", Expect().Word(0xFFFF).Word(1).Word(9).Chars("CTestItem").Item(1, "a").bytes, nullptr,
       CArchiveException::badSchema},
      {"wrong class at the top", Expect().NewClass("CTestItem").Item(1, "a").bytes, RUNTIME_CLASS(CTestGroup),
       CArchiveException::badClass},
      {"base class where a derived one is expected", Expect().NewClass("CTestItem").Item(1, "a").bytes,
       RUNTIME_CLASS(CTestSubItem), CArchiveException::badClass},
      {"peer refers back to a group", groupWithPeer(Expect().Word(2)).bytes, nullptr, CArchiveException::badClass},
      {"peer is a new group", groupWithPeer(Expect().Word(0x8001).Word(0).Word(0).Word(0)).bytes, nullptr,
       CArchiveException::badClass},
      {"object index past the map", Expect().Word(5).bytes, nullptr, CArchiveException::badIndex},
      {"escaped object index past the map", Expect().Word(0x7FFF).Dword(0x7FFFFFFF).bytes, nullptr,
       CArchiveException::badIndex},
      {"class index past the map", Expect().Word(0x8005).bytes, nullptr, CArchiveException::badIndex},
      {"class index 0", Expect().Word(0x8000).bytes, nullptr, CArchiveException::badIndex},
      {"escaped class index past the map", Expect().Word(0x7FFF).Dword(0x80000009).bytes, nullptr,
       CArchiveException::badIndex},
      {"peer index past the map", groupWithPeer(Expect().Word(9)).bytes, nullptr, CArchiveException::badIndex},
      {"peer names a class as an object", groupWithPeer(Expect().Word(3)).bytes, nullptr, CArchiveException::badIndex},
      {"class reference to an object", groupWith(Expect().Word(0x8002)).bytes, nullptr, CArchiveException::badIndex},
      {"owned child refers back to its own group", groupWith(Expect().Word(2)).bytes, nullptr,
       CArchiveException::badIndex},
      {"huge string length", Expect().NewClass("CTestItem").Dword(1).Dword(1).Dword(1).Dword(1).Dword(1)
                                 .Byte(0xFF).Word(0xFFFF).Dword(0x7FFFFFF0).Chars("short").bytes,
       nullptr, CArchiveException::endOfFile},
      {"largest string length", Expect().NewClass("CTestItem").Dword(1).Dword(1).Dword(1).Dword(1).Dword(1)
                                    .Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFF).bytes,
       nullptr, CArchiveException::endOfFile},
      {"two-byte text marker", Expect().NewClass("CTestItem").Dword(1).Dword(1).Dword(1).Dword(1).Dword(1)
                                   .Byte(0xFF).Word(0xFFFE).Byte(2).Chars("ab").bytes,
       nullptr, CArchiveException::generic},
      {"huge list count", Expect().NewClass("CTestGroup").Word(1).Word(0xFFFF).Dword(0xFFFFFFFF).Word(0).bytes,
       nullptr, CArchiveException::endOfFile},
      {"nesting deeper than any document", deep.bytes, nullptr, CArchiveException::generic},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadCause(c.bytes, c.requested), c.cause) << c.name << ": " << Hex(c.bytes);
    EXPECT_EQ(g_live, 0) << c.name << " leaked";
    // Starts the next case from zero, so one leaking case does not make all later ones fail too.
    g_live = 0;
  }
}

namespace {

// Goes on reading after a child's record failed, and notes what a back
// reference to that child then gives.
class CTestTolerant : public CObject {
  DECLARE_SERIAL(CTestTolerant)
 public:
  void Serialize(CArchive& ar) override {
    try {
      // Expected to throw in the test below. Catching it here leaves the archive in use after a
      // failure, which is the situation under test.
      ar.ReadObject(nullptr);
    } catch (CArchiveException* e) {
      e->Delete();
    }
    try {
      // Reads the reference that follows the failed record. Either the pointer or the cause is
      // set, and -1 in m_nCause means that no exception came.
      m_pAgain = ar.ReadObject(nullptr);
    } catch (CArchiveException* e) {
      m_nCause = e->m_cause;
      e->Delete();
    }
  }
  CObject* m_pAgain = nullptr;
  int m_nCause = -1;
};
IMPLEMENT_SERIAL(CTestTolerant, CObject, 0)

}  // namespace

// The numbers are class CTestTolerant 1, its object 2, class CTestItem 3 and the item 4. The five
// dwords are the item's value and rectangle. Loading stops right behind the impossible string
// length, so the next word read is the reference 4.
TEST_F(ArchiveTest, AFailedObjectIsNeverHandedOutAgain) {
  // Object 4, an item, fails on its string's length; a reference to it follows.
  Bytes bytes = Expect()
                    .NewClass("CTestTolerant")
                    .NewClass("CTestItem")
                    .Dword(1).Dword(1).Dword(1).Dword(1).Dword(1)
                    .Byte(0xFF).Word(0xFFFF).Dword(0x7FFFFFF0)
                    .Word(4)
                    .bytes;
  CMemFile file(bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  // Succeeds as a whole, because the object swallows both exceptions in its Serialize.
  CObject* pOb = ar.ReadObject(RUNTIME_CLASS(CTestTolerant));
  auto* tolerant = static_cast<CTestTolerant*>(pOb);
  EXPECT_EQ(tolerant->m_pAgain, nullptr);
  // The failed item has been freed, so its index must no longer lead to it; otherwise m_pAgain
  // would point to deleted memory. The fixture's count confirms that the item is gone.
  EXPECT_EQ(tolerant->m_nCause, CArchiveException::badIndex);
  delete pOb;
}
