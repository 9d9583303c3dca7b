// The JPEG and TIFF plug-ins' road through the system's imaging component: the
// host's open file as a COM stream, the header of its first frame, its rows
// copied straight into the host's, and saves encoded into the file as they go.
#pragma once
#include <windows.h>
#include <objbase.h>

#include "raster_plugin.h"

namespace fio {

// The host's open file as a COM stream for the imaging component, positions
// counted from `base` (where the picture starts). Reads and writes go through
// the buffered reader and writer, and a seek to where the stream already
// stands (as a TIFF writer does before each strip) keeps their buffers; the
// owner flushes before it reports success. It lives on its owner's stack:
// every COM object given it must be released before it goes.
class FileStream final : public IStream {
 public:
  FileStream(HANDLE file, LONG base, DWORD writeBuffer = kPictureBuffer);
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  // Writes what is buffered; false when the file took less.
  bool Flush();
  // Drops what is buffered and not written yet (a save given up).
  void Discard();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE Read(void* target, ULONG count, ULONG* done) override;
  HRESULT STDMETHODCALLTYPE Write(const void* source, ULONG count, ULONG* done) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return Flush() ? S_OK : STG_E_MEDIUMFULL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // Gives back what was read ahead and writes what is buffered, so that the
  // file stands where the stream does.
  bool Settle();

  HANDLE file_;
  LONG base_;
  FileReader reader_;
  FileWriter writer_;
  bool writing_ = false;
  // Where the stream stands and where the file ends, counted from the file's
  // start, buffered bytes included.
  LONGLONG position_ = 0;
  LONGLONG end_ = 0;
  ULONG references_ = 1;
};

// The header of the file's first frame: its size, the depth and palette its
// rows are delivered with, and the resolution the component reads.
int ReadWicHeader(const PictureFile& file, RasterHeader& header);
// Its rows, top row first, straight into the host's.
int ReadWicPixels(const PictureFile& file, const RasterHeader& header, RowTarget& rows);
// Encodes the host's rows into the file from its position on.
int EncodeWic(const imaging::RowsView& picture, int format, const imaging::EncodeOptions& options, HANDLE file);

}  // namespace fio
