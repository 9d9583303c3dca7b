// The mutation loop every fuzz target of the suite shares: inputs made from
// seed files by a fixed seed (case N is the same input on every run), one
// process running case after case, memory with an inaccessible page right
// behind it for the buffers a reader fills, and a report of every crash, hang,
// overrun or broken promise with the input that caused it.
//
// A target program calls fuzz::Main with its seeds and its case function:
//
//   fuzz_<target>.exe --out=<folder> [--seeds=<folder>] [--arg=<target's own>]
//                     [--cases=N] [--start=N] [--seed=N] [--timeout=ms]
//                     [--max-size=bytes] [--save=N] [--input=<file>]
//
// Findings land in <out>\findings\<kind>-<case>.bin with a .txt beside it, one
// line each in <out>\findings.log. A crash or a hang ends the process (exit code
// 3 or 4) once it is written down; scripts/fuzz then goes on from the next case.
// <out>\state holds the number of the case running, so that a process that
// died without a word can be told apart (--save=N writes case N's input).
// --input=<file> runs a saved input once more, as case --start (which chooses
// the case's own choices: sizes, modes, zoom).
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

// splitmix64: small, fast, and the same sequence on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. bound-1 (0 when bound is 0).
  size_t Below(size_t bound) { return bound ? static_cast<size_t>(Next() % bound) : 0; }
  bool OneIn(unsigned n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

// A block of `size` bytes that ends where an inaccessible page begins: a write
// or read past its end faults at once and is reported as an overrun.
class GuardedBlock {
 public:
  explicit GuardedBlock(size_t size);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool ok() const { return data_ != nullptr; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t guardSlot_ = 0;
};

// Writes down a finding that does not end the run (a promise the reader broke).
void Report(const char* kind, const std::string& details);

// Counts an outcome (an input the reader took, a picture read whole, ...); the
// counts are printed when the run ends, to show how far the inputs got.
void Count(const char* what);

// The Windows path of the run's own work folder (<out>\work), fresh each run.
const std::string& WorkFolder();

// Removes `folder` and everything below it; links are removed, not followed.
void DeleteTree(const std::string& folder);

// Writes `input` whole into a new file at `path`; false when it could not.
bool WriteInput(const std::string& path, const std::string& input);

// Every file of `folder` matching `pattern` ("*.bmp"), sorted by name.
std::vector<std::string> ReadSeedFiles(const std::string& folder, const char* pattern);

struct Target {
  const char* name;
  // Seeds: called once; at least one, however short.
  std::function<std::vector<std::string>()> seeds;
  // Runs one case on `input`; `rng` may choose how (buffer sizes, modes).
  std::function<void(const std::string& input, Rng& rng)> run;
  DWORD timeoutMs = 10000;
  size_t maxSize = 1 << 20;
  // A box the reader shows on the cases' thread (a message on a damaged file)
  // is closed as soon as it appears, and counted.
  bool closeBoxes = true;
};

// The seed folder given with --seeds= and the target's own --arg= ("" when none).
std::string SeedFolder();
std::string Arg();

// Parses the command line, runs the cases and answers the exit code.
int Main(Target target);

}  // namespace fuzz
