/*
 * Puts one heap buffer between small reads or writes and the host's file handle. In the reader,
 * the bytes between next_ and end_ are read but not taken, so the file stands that far ahead of
 * the caller until Finish seeks back. In the writer, the bytes between buffer_ and next_ still
 * wait for the file until Drain sends them. Requests too big for the buffer go directly to the
 * file.
 */
#include "fio_stream.h"

#include <string.h>

#include "fio_common.h"

namespace fio {

FileReader::FileReader(HANDLE file, DWORD capacity) : file_(file), capacity_(capacity) {
  buffer_ = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, capacity));
  next_ = end_ = buffer_;
}

FileReader::~FileReader() {
  Finish();
  if (buffer_) HeapFree(GetProcessHeap(), 0, buffer_);
}

// Overwrites the whole buffer, so call it only when next_ has reached end_. A failed read, the end
// of the file and a missing buffer all answer false; the callers decide whether that is an error.
bool FileReader::Refill() {
  if (!buffer_) return false;
  DWORD done = 0;
  if (!ReadFile(file_, buffer_, capacity_, &done, nullptr)) done = 0;
  next_ = buffer_;
  end_ = buffer_ + done;
  return done != 0;
}

bool FileReader::Short() {
  Common().internalError = kFioReadFailed;
  return false;
}

bool FileReader::Read(void* target, DWORD count) {
  auto* out = static_cast<uint8_t*>(target);
  DWORD buffered = static_cast<DWORD>(end_ - next_);
  if (count <= buffered) {
    memcpy(out, next_, count);
    next_ += count;
    return true;
  }
  memcpy(out, next_, buffered);
  next_ = end_;
  out += buffered;
  count -= buffered;
  if (count >= capacity_) {
    // Straight into the caller's memory; the buffer stays empty.
    DWORD done = 0;
    if (!ReadFile(file_, out, count, &done, nullptr) || done != count) return Short();
    return true;
  }
  while (count > 0) {
    if (!Refill()) return Short();
    DWORD take = static_cast<DWORD>(end_ - next_);
    if (take > count) take = count;
    memcpy(out, next_, take);
    next_ += take;
    out += take;
    count -= take;
  }
  return true;
}

DWORD FileReader::ReadUpTo(void* target, DWORD count) {
  auto* out = static_cast<uint8_t*>(target);
  DWORD done = 0;
  // With the default 64 KB buffer the direct path starts at 16384 bytes: a request for 70000 with
  // 1000 buffered copies the 1000, then asks the file for 69000 in one call.
  while (done < count) {
    // What is left of a large request goes straight into the caller's memory.
    if (next_ == end_ && count - done >= capacity_ / 4) {
      DWORD got = 0;
      if (!ReadFile(file_, out + done, count - done, &got, nullptr)) got = 0;
      return done + got;
    }
    DWORD available = 0;
    const uint8_t* bytes = Peek(&available);
    if (!bytes) break;
    DWORD take = available < count - done ? available : count - done;
    memcpy(out + done, bytes, take);
    next_ += take;
    done += take;
  }
  return done;
}

bool FileReader::Skip(DWORD count) {
  DWORD buffered = static_cast<DWORD>(end_ - next_);
  if (count <= buffered) {
    next_ += count;
    return true;
  }
  count -= buffered;
  next_ = end_;
  if (count > 0x7FFFFFFF) return false;
  // Past the end of the file is no error for SetFilePointer; the next read finds nothing.
  return SeekFile(file_, static_cast<LONG>(count), FILE_CURRENT) >= 0;
}

const uint8_t* FileReader::Peek(DWORD* available) {
  if (next_ == end_ && !Refill()) {
    *available = 0;
    return nullptr;
  }
  *available = static_cast<DWORD>(end_ - next_);
  return next_;
}

bool FileReader::Finish() {
  // After a refill of 65536 bytes of which 100 were taken, the file goes back by 65436. The buffer
  // is then empty, so a second call, such as the destructor's, moves nothing.
  LONG unused = static_cast<LONG>(end_ - next_);
  next_ = end_ = buffer_;
  return unused == 0 || SeekFile(file_, -unused, FILE_CURRENT) >= 0;
}

FileWriter::FileWriter(HANDLE file, DWORD capacity) : file_(file), capacity_(capacity) {
  buffer_ = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, capacity));
  next_ = buffer_;
  end_ = buffer_ ? buffer_ + capacity : buffer_;
  if (!buffer_) failed_ = true;
}

FileWriter::~FileWriter() {
  Drain();
  if (buffer_) HeapFree(GetProcessHeap(), 0, buffer_);
}

bool FileWriter::Drain() {
  if (failed_) return false;
  DWORD count = static_cast<DWORD>(next_ - buffer_);
  next_ = buffer_;
  if (count != 0 && !WriteExact(file_, buffer_, count)) failed_ = true;
  return !failed_;
}

bool FileWriter::Write(const void* source, DWORD count) {
  if (failed_) return false;
  const auto* in = static_cast<const uint8_t*>(source);
  DWORD room = static_cast<DWORD>(end_ - next_);
  if (count <= room) {
    memcpy(next_, in, count);
    next_ += count;
    return true;
  }
  // Buffered bytes must reach the file before a direct write, or the data would land out of order.
  // After the drain the whole buffer is free, so a count below capacity_ fits.
  if (!Drain()) return false;
  if (count >= capacity_) {
    if (!WriteExact(file_, in, count)) failed_ = true;
    return !failed_;
  }
  memcpy(next_, in, count);
  next_ += count;
  return true;
}

}  // namespace fio
