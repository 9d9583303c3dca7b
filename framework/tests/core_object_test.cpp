// Run-time classes, kind tests, creation by name, and the exceptions.
#include <gtest/gtest.h>

#include "fwcore.h"

namespace {

// Checks the run-time class records that the macros attach to classes, and the exceptions that
// rely on the same records to be told apart. Three small classes supply the cases: one creatable
// by name, one also serializable, and one with a record but no creation. The tests read the
// records, walk their base chain, create objects through them, and then throw each kind of
// exception through its helper function and inspect what arrives.
class CShape : public CObject {
  DECLARE_DYNCREATE(CShape)
};
IMPLEMENT_DYNCREATE(CShape, CObject)

class CCircle : public CShape {
  DECLARE_SERIAL(CCircle)
};
// Schema 0 is a real schema number, distinct from FW_SCHEMA_NOT_SERIAL, so a CCircle still counts
// as serializable.
IMPLEMENT_SERIAL(CCircle, CShape, 0)

// A record that names CObject as its base although the C++ class derives from
// CShape: kind tests follow the records, not the C++ classes.
class CLooseShape : public CShape {
  DECLARE_DYNAMIC(CLooseShape)
};
IMPLEMENT_DYNAMIC(CLooseShape, CObject)

}  // namespace

TEST(RuntimeClass, RecordsCarryNameSchemaAndBase) {
  EXPECT_STREQ(RUNTIME_CLASS(CCircle)->m_lpszClassName, "CCircle");
  EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_wSchema, 0u);
  EXPECT_EQ(RUNTIME_CLASS(CShape)->m_wSchema, (UINT)FW_SCHEMA_NOT_SERIAL);
  EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_pBaseClass, RUNTIME_CLASS(CShape));
  EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
}

TEST(RuntimeClass, KindTestsFollowTheRecordChain) {
  CCircle circle;
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CObList)));
  EXPECT_TRUE(circle.IsSerializable());

  CShape shape;
  EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_FALSE(shape.IsSerializable());

  CLooseShape loose;
  EXPECT_EQ(loose.GetRuntimeClass(), RUNTIME_CLASS(CLooseShape));
  EXPECT_TRUE(loose.IsKindOf(RUNTIME_CLASS(CObject)));
  // The chain goes from CLooseShape straight to CObject and never meets CShape, although
  // converting the pointer to CShape* would be valid C++.
  EXPECT_FALSE(loose.IsKindOf(RUNTIME_CLASS(CShape)));
}

TEST(RuntimeClass, CreatesByClassAndByName) {
  CObject* pCircle = RUNTIME_CLASS(CCircle)->CreateObject();
  ASSERT_NE(pCircle, nullptr);
  EXPECT_EQ(pCircle->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
  // CreateObject returns a heap object that the caller owns.
  delete pCircle;

  EXPECT_EQ(CRuntimeClass::FromName("CShape"), RUNTIME_CLASS(CShape));
  EXPECT_EQ(CRuntimeClass::FromName("CObList"), RUNTIME_CLASS(CObList));
  EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
  // Names are matched with case, so "cshape" does not find CShape.
  EXPECT_EQ(CRuntimeClass::FromName("cshape"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);

  CObject* pList = CRuntimeClass::CreateObject("CStringList");
  ASSERT_NE(pList, nullptr);
  EXPECT_TRUE(pList->IsKindOf(RUNTIME_CLASS(CStringList)));
  delete pList;

  // Known but not creatable.
  EXPECT_EQ(CRuntimeClass::CreateObject("CLooseShape"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("CFile"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
}

TEST(Exceptions, AreCaughtAsTheBaseAndCarryTheirDetails) {
  try {
    AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, "C:\\out.dat");
  } catch (CException* e) {
    // This must stop the test on failure, because the static_cast below does not check the type.
    ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
    auto* fe = static_cast<CFileException*>(e);
    EXPECT_EQ(fe->m_cause, CFileException::diskFull);
    EXPECT_EQ(fe->m_lOsError, ERROR_DISK_FULL);
    EXPECT_STREQ(fe->m_strFileName, "C:\\out.dat");
    // Process turns an exception into a result code: the diskFull cause becomes STG_E_MEDIUMFULL.
    EXPECT_EQ(COleException::Process(e), STG_E_MEDIUMFULL);
    e->Delete();
  }
  try {
    AfxThrowOleException(STG_E_FILEALREADYEXISTS);
  } catch (COleException* e) {
    // An OLE exception already carries a result code, which comes back unchanged.
    EXPECT_EQ(COleException::Process(e), STG_E_FILEALREADYEXISTS);
    e->Delete();
  }
  try {
    AfxThrowArchiveException(CArchiveException::badSchema, "doc");
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
    EXPECT_STREQ(e->m_strFileName, "doc");
    e->Delete();
  }
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_FILE_NOT_FOUND), CFileException::fileNotFound);
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_SHARING_VIOLATION), CFileException::sharingViolation);
  // A system error without a mapping of its own falls back to generic.
  EXPECT_EQ(CFileException::OsErrorToException(12345), CFileException::generic);
}

TEST(Exceptions, TheMemoryExceptionIsPreallocatedAndSurvivesDelete) {
  CException* first = nullptr;
  CException* second = nullptr;
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    // The pointer is kept past Delete to compare it with the second throw.
    first = e;
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
    EXPECT_EQ(COleException::Process(e), E_OUTOFMEMORY);
    e->Delete();
  }
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    second = e;
    e->Delete();
  }
  EXPECT_EQ(first, second);
  // Using the object here is valid only because Delete does not free this one; an exception
  // allocated for its throw must not be touched after Delete.
  EXPECT_TRUE(second->IsKindOf(RUNTIME_CLASS(CMemoryException)));  // still alive after Delete
}
