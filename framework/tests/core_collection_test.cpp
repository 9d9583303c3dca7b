// Lists and arrays.
#include <gtest/gtest.h>

#include <string>

#include "fwcore.h"

namespace {

// Exercises the list and array classes by building small collections, changing them step by step
// and comparing the result with literal text or values. The list test flattens a string list
// through two walkers, one following positions from the head and one from the tail, so a broken
// link in either direction shows up as a wrong string. The pointer collections hold addresses of
// other locals, and the tests share no state.
std::string Join(const CStringList& list) {
  std::string out;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    out += (LPCSTR)list.GetNext(pos);
    // GetNext has already moved pos on, so a null pos here means the item just added was the last
    // and gets no comma.
    out += pos != nullptr ? "," : "";
  }
  return out;
}

std::string JoinBackwards(const CStringList& list) {
  std::string out;
  for (POSITION pos = list.GetTailPosition(); pos != nullptr;) out += (LPCSTR)list.GetPrev(pos);
  return out;
}

}  // namespace

TEST(Lists, PositionsInsertAndRemoveAnywhere) {
  CStringList list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  list.AddTail("b");
  list.AddTail("d");
  list.AddHead("a");
  POSITION posD = list.Find("d");
  ASSERT_NE(posD, nullptr);
  list.InsertBefore(posD, "c");
  // posD is used again after an insertion, so inserting must leave existing positions valid and
  // still on "d".
  list.InsertAfter(posD, "e");
  EXPECT_EQ(Join(list), "a,b,c,d,e");
  EXPECT_EQ(JoinBackwards(list), "edcba");
  EXPECT_EQ(list.GetCount(), 5);

  EXPECT_STREQ(list.GetAt(list.FindIndex(2)), "c");
  EXPECT_EQ(list.FindIndex(5), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  list.SetAt(list.FindIndex(2), "C");
  list.RemoveAt(list.Find("b"));
  EXPECT_STREQ(list.RemoveHead(), "a");
  EXPECT_STREQ(list.RemoveTail(), "e");
  EXPECT_EQ(Join(list), "C,d");
  EXPECT_STREQ(list.GetHead(), "C");
  EXPECT_STREQ(list.GetTail(), "d");

  // Find after a position, and a NULL position inserting at either end.
  list.AddTail("C");
  POSITION first = list.Find("C");
  // The search starts after the given position, so it passes over the first "C" and reaches the
  // one at the tail.
  EXPECT_EQ(list.Find("C", first), list.GetTailPosition());
  list.InsertBefore(nullptr, "head");
  list.InsertAfter(nullptr, "tail");
  EXPECT_EQ(Join(list), "head,C,d,C,tail");

  CStringList other;
  other.AddTail("x");
  other.AddTail("y");
  // Adding a whole list at the head keeps its order: x,y and not y,x.
  list.AddHead(&other);
  list.AddTail(&other);
  EXPECT_EQ(Join(list), "x,y,head,C,d,C,tail,x,y");
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(Lists, ObjectListsComparePointers) {
  CObList list;
  CStringList a, b;
  list.AddTail(&a);
  list.AddTail(&b);
  list.AddTail(&a);
  EXPECT_EQ(list.Find(&b), list.FindIndex(1));
  EXPECT_EQ(list.Find(&a, list.GetHeadPosition()), list.FindIndex(2));
  CPtrList ptrs;
  int x = 0;
  ptrs.AddTail(&x);
  EXPECT_EQ(ptrs.GetHead(), &x);
}

TEST(Arrays, GrowInsertAndRemove) {
  CDWordArray values;
  values.SetAtGrow(3, 30);
  EXPECT_EQ(values.GetSize(), 4);
  EXPECT_EQ(values[0], 0u);
  EXPECT_EQ(values.GetUpperBound(), 3);
  values.Add(40);
  // Two copies of 7 turn 0,0,0,30,40 into 7,7,0,0,0,30,40, so 30 moves from index 3 to 5.
  values.InsertAt(0, 7, 2);
  EXPECT_EQ(values.GetSize(), 7);
  EXPECT_EQ(values[1], 7u);
  EXPECT_EQ(values[5], 30u);
  // Drops 7,7,0 and leaves 0,0,30,40.
  values.RemoveAt(0, 3);
  EXPECT_EQ(values.GetSize(), 4);
  EXPECT_EQ(values[3], 40u);
  values.InsertAt(6, 99);  // past the end: the gap is zero
  EXPECT_EQ(values.GetSize(), 7);
  EXPECT_EQ(values[4], 0u);
  EXPECT_EQ(values[6], 99u);

  CStringArray names;
  names.Add("one");
  names.Add("three");
  names.InsertAt(1, "two");
  CStringArray more;
  more.Add("four");
  names.Append(more);
  // Gives four, one, two, three, four, because Append had already put a "four" at the end.
  names.InsertAt(0, &more);
  ASSERT_EQ(names.GetSize(), 5);
  EXPECT_STREQ(names[0], "four");
  EXPECT_STREQ(names[2], "two");
  EXPECT_STREQ(names.GetAt(4), "four");
  names.ElementAt(1) += "!";
  EXPECT_STREQ(names[1], "one!");
  names.SetSize(2);
  EXPECT_EQ(names.GetSize(), 2);
  CStringArray copy;
  copy.Copy(names);
  EXPECT_STREQ(copy[1], "one!");

  CObArray objects;
  objects.Add(&copy);
  objects.SetSize(3);
  EXPECT_EQ(objects[0], &copy);
  EXPECT_EQ(objects[2], nullptr);
  CPtrArray ptrs;
  ptrs.Add(&names);
  EXPECT_EQ(ptrs.GetAt(0), &names);
}
