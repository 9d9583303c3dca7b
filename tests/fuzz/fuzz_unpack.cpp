// Fuzz target for the unzip library (unpack.dll, named by --arg=<path>): each
// input is an archive unpacked into an empty folder of its own, with or
// without folders, replacing files or not. Besides crashes and hangs it checks
// the library's promises: nothing lands outside the folder, no temporary file
// is left behind, and an archive refused for an unsafe name writes nothing.
// Seeds: small archives made here and the --seeds folder's *.zip.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzzkit.h"
#include "package/zipblocks.h"
#include "package_crafting.h"

namespace {

UnzDllExecProc unzip = nullptr;

// Every file below `folder`, as relative paths.
void Walk(const std::string& folder, const std::string& relative, std::vector<std::string>* files) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    files->push_back(relative + name);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      Walk(folder + "\\" + name, relative + name + "\\", files);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::vector<std::string> Seeds() {
  using crafting::ZipMember;
  auto member = [](const std::string& name, const std::string& data, bool deflate) {
    ZipMember m;
    m.name = name;
    m.data = data;
    m.deflate = deflate;
    return m;
  };
  std::vector<std::string> seeds = {
      crafting::Zip({member("a.txt", "hello", false)}),
      crafting::Zip({member("a.txt", std::string(3000, 'a'), true), member("b.bin", crafting::Pattern(700, 1), true)}),
      crafting::Zip({member("sub/", "", false), member("sub/c.txt", "in a folder", true),
                     member("sub/deeper/d.txt", std::string(200, 'd'), true)}),
      crafting::Zip({member("empty.dat", "", false), member("x.txt", "x", false)}),
      crafting::Zip({member("name with blanks.txt", crafting::Pattern(40000, 2), true)}),
      crafting::Zip({}),
  };
  for (const std::string& file : fuzz::ReadSeedFiles(fuzz::SeedFolder(), "*.zip")) seeds.push_back(file);
  return seeds;
}

void RunCase(const std::string& input, fuzz::Rng& rng) {
  const std::string& work = fuzz::WorkFolder();
  std::string archive = work + "\\case.zip";
  std::string room = work + "\\room";
  fuzz::DeleteTree(room);
  CreateDirectoryA(room.c_str(), nullptr);
  if (!fuzz::WriteInput(archive, input)) return;
  const std::vector<std::string> before = crafting::Listing(work);

  UnzipParams block = {};
  block.keepFolders = rng.OneIn(4) ? 0 : 1;
  block.overwrite = rng.OneIn(3) ? 1 : 0;
  block.archivePath = archive.c_str();
  block.layoutMark = kBlockLayoutMark;
  SetCurrentDirectoryA(room.c_str());
  int result = unzip(&block);
  SetCurrentDirectoryA(work.c_str());
  fuzz::Count(("result " + std::to_string(result)).c_str());

  if (crafting::Listing(work) != before) fuzz::Report("escape", "a file appeared beside the unpack folder");
  std::vector<std::string> files;
  Walk(room, "", &files);
  for (const std::string& file : files) {
    std::string name = file.substr(file.find_last_of('\\') + 1);
    if (name.size() > 4 && _strnicmp(name.c_str(), "unz", 3) == 0 && _stricmp(name.c_str() + name.size() - 4, ".tmp") == 0)
      fuzz::Report("leftover", "temporary file " + file + " left behind (result " + std::to_string(result) + ")");
  }
  if (result == kPackUnsafeName && !files.empty())
    fuzz::Report("partial", "an archive refused for an unsafe name wrote " + files.front());
}

}  // namespace

int main() {
  fuzz::Target target;
  target.name = "unpack";
  target.seeds = [] {
    HMODULE library = LoadLibraryA(fuzz::Arg().c_str());
    unzip = library ? reinterpret_cast<UnzDllExecProc>(reinterpret_cast<void*>(GetProcAddress(library, "UnzDllExec")))
                    : nullptr;
    if (!unzip) {
      fprintf(stderr, "fuzz_unpack: cannot load %s\n", fuzz::Arg().c_str());
      ExitProcess(2);
    }
    return Seeds();
  };
  target.run = RunCase;
  target.maxSize = 1 << 20;
  return fuzz::Main(target);
}
