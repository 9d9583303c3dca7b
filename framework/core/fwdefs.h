// Basic definitions shared by every part of the framework: Windows headers,
// list positions and the forward declarations the headers refer to each other by.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <stdarg.h>
#include <stddef.h>

// A position inside a list: an opaque pointer to the list's node.
struct __POSITION {};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif

class CObject;
class CString;
class CArchive;
class CFile;
class CDocument;
struct CRuntimeClass;
