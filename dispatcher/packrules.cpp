/*
 * Turns the choices of a send into the packer settings file. Both settings builders start from
 * CommonSettings, which decides whether a package is built and where it goes, and they differ in
 * the command line they store. WritePackerSettings then writes the result as a fresh ini file at
 * the path it is given.
 */
#include "packrules.h"

#include "mailsystems.h"
#include "options.h"

namespace {

// The single file's name, or the command cut to its file name.
CString CommandForPackage(const PackJob& job) {
  if (!job.command.IsEmpty()) return FileNamePart(job.command);
  if (!job.folderMode) return FileNamePart(job.singleFile);
  return CString();
}

PackerSettings CommonSettings(const PackJob& job) {
  PackerSettings settings;
  settings.packing = PackingOn(job);
  // Without packing, DestDir is the user's own file, and both callers then set deleteAttach to 0.
  settings.destDir = settings.packing ? PackageFileName(job.packagePath) : job.singleFile;
  settings.folderMode = job.folderMode;
  settings.srcDir = job.sourceFolder;
  settings.singleFile = job.singleFile;
  return settings;
}

}  // namespace

BOOL PackingOn(const PackJob& job) { return job.folderMode || job.pack; }

CString FileNamePart(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

CString PackageFileName(const CString& packagePath) {
  if (packagePath.IsEmpty()) return TempFolder() + "CLICKME.EXE";
  // Only a "." in the file name starts an extension; one in a folder name does not.
  int nameStart = packagePath.ReverseFind('\\') + 1;
  int dot = packagePath.ReverseFind('.');
  // Also true when there is no dot at all (-1). For "C:\my.dir\pack" the name starts at 10 and the
  // dot is at 5, so the result is "C:\my.dir\pack.EXE".
  if (dot < nameStart) return packagePath + ".EXE";
  if (packagePath.Mid(dot + 1).CompareNoCase("EXE") == 0) return packagePath;
  return packagePath.Left(dot) + ".EXE";
}

PackerSettings SendDialogSettings(const PackJob& job) {
  PackerSettings settings = CommonSettings(job);
  settings.deleteAttach = settings.packing && job.mailType != kMailSaveOnly ? 1 : 0;
  if (job.launch)
    settings.cmdLine = CommandForPackage(job);
  else if (job.pack)
    settings.cmdLine = "@CallExplorer";
  return settings;
}

PackerSettings DirectSendSettings(const PackJob& job) {
  PackerSettings settings = CommonSettings(job);
  settings.deleteAttach = settings.packing && job.mailType != kMailSaveOnly ? 1 : 0;
  // In file mode the command line is filled even with launch off: with no command given it becomes
  // the file's own name. In folder mode without launch it stays empty.
  if (!job.folderMode || job.launch) settings.cmdLine = CommandForPackage(job);
  return settings;
}

CString PackerSettingsPath() {
  char path[MAX_PATH + 1] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  CString name = length > 0 && length < MAX_PATH ? FileNamePart(path) : CString("Parcelo.exe");
  int dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  return TempFolder() + name + ".ini";
}

BOOL WritePackerSettings(const CString& path, const PackerSettings& settings) {
  ::DeleteFileA(path);
  BOOL written = TRUE;
  auto write = [&](const char* section, const char* key, const CString& value) {
    // The write comes first in the expression, so a failed key does not stop the later ones.
    written = ::WritePrivateProfileStringA(section, key, value, path) && written;
  };
  if (settings.deleteAttach >= 0) write("Parcelo", "DeleteAttach", settings.deleteAttach ? "1" : "0");
  write("Parcelo", "DestDir", settings.destDir);
  if (settings.folderMode) {
    write("Parcelo", "SrcDir", settings.srcDir);
  } else {
    write("Source Files", "Source Files", "1");
    write("Source Files", "file1", settings.singleFile);
  }
  write("Parcelo", "CmdLine", settings.cmdLine);
  return written;
}

BOOL ResetCoordinationKey(const CString& folder) {
  return ::WritePrivateProfileStringA("Mail", "IsSMILaunched", "0", WithBackslash(folder) + "CW20.INI");
}
