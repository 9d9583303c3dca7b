// Buffered reading and writing over the host's open file. The plug-in interface
// promises its hosts where the file stands after each entry (a header read
// leaves it at the pixel data, a pixel read after the pixels), so a reader that
// read ahead gives the unused bytes back before its entry returns.
#pragma once
#include <windows.h>

#include <stdint.h>

namespace fio {

// Large enough that a picture of some megabytes takes few system calls, small
// enough to stay in the cache beside the decoder's tables.
constexpr DWORD kStreamBuffer = 64 * 1024;

// Reads from the file's current position. Every short read of what the caller
// asked for records kFioReadFailed; running into the end while reading ahead
// does not.
class FileReader {
 public:
  explicit FileReader(HANDLE file, DWORD capacity = kStreamBuffer);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool ok() const { return buffer_ != nullptr; }
  // Exactly `count` bytes into `target`; large requests bypass the buffer.
  bool Read(void* target, DWORD count);
  // As many of `count` bytes as the file still has; the end is no failure.
  DWORD ReadUpTo(void* target, DWORD count);
  bool Skip(DWORD count);
  bool Byte(uint8_t* value) {
    if (next_ == end_ && !Refill()) return Short();
    *value = *next_++;
    return true;
  }
  // What is buffered now, refilling first when nothing is; null at the end of
  // the file. The caller takes bytes with Advance.
  const uint8_t* Peek(DWORD* available);
  void Advance(DWORD count) { next_ += count; }
  // Moves `distance` bytes back or forth within what the buffer holds; false
  // (and nothing moved) when that leaves the buffer.
  bool Move(LONGLONG distance) {
    if (distance < buffer_ - next_ || distance > end_ - next_) return false;
    next_ += distance;
    return true;
  }
  // Moves the file back over the bytes read ahead and not taken, so that it
  // stands right after the last byte the caller took. Done by the destructor too.
  bool Finish();

 private:
  bool Refill();
  bool Short();

  HANDLE file_;
  uint8_t* buffer_ = nullptr;
  DWORD capacity_;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// Collects small writes and hands them to the file in large ones. A short write
// (a full disk answers some bytes and success) is a failure: kFioWriteFailed is
// recorded and every later call fails. The owner calls Flush before it reports
// success; the destructor writes what is left but cannot report.
class FileWriter {
 public:
  explicit FileWriter(HANDLE file, DWORD capacity = kStreamBuffer);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  bool ok() const { return buffer_ != nullptr && !failed_; }
  bool Write(const void* source, DWORD count);
  bool Byte(uint8_t value) {
    if (next_ == end_ && !Drain()) return false;
    *next_++ = value;
    return true;
  }
  bool Flush() { return Drain(); }
  // Drops what is buffered and not written yet (a write given up).
  void Discard() { next_ = buffer_; }

 private:
  bool Drain();

  HANDLE file_;
  uint8_t* buffer_ = nullptr;
  DWORD capacity_;
  uint8_t* next_ = nullptr;
  uint8_t* end_ = nullptr;
  bool failed_ = false;
};

}  // namespace fio
