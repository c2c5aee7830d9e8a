// The file-name checks: the input is a file name (as "level_file_name" would give it). A name
// the checks let through is written, extracted to and read in the working directory only; one
// they refuse never reaches the file system.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "World.h"
#include "shell/RecorderPlayer.h"

namespace {
size_t EntriesHere() {
  DIR* dir = ::opendir(".");
  if (!dir) zxfuzz::Broken("cannot list the working directory");
  size_t n = 0;
  while (const dirent* e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
  ::closedir(dir);
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 300) return 0;
  TForm1& f = *zxfuzz::World().Form;
  static const size_t baseline = EntriesHere();
  const std::string name(reinterpret_cast<const char*>(data), size);
  const bool plain =
      !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
  bool refused = false;
  try {
    CheckName(name);
  } catch (const EInOutError& e) {
    refused = true;
    if (e.Code != IoInvalidFilename) zxfuzz::Broken("a refused name without Invalid filename");
  }
  if (refused == plain) zxfuzz::Broken("the name check disagrees with the rule");

  // Through the settings line, as a player would name it.
  f.InitCommands();
  f.LevelFileName = DefaultLevelFile;
  f.ParseLine("level_file_name " + name);

  // A recording under the name, as --record makes it after the start-up: refused exactly when
  // it is one of the game's own files or is taken (a folder too), made otherwise unless the
  // system refuses the name.
  if (plain) {
    replay::TRecorder recorder;
    recorder.OpenInMemory(0);
    const std::vector<std::string> gameFiles = replay::TRecorder::GameFiles(f);
    bool gameFile = false;
    for (const std::string& g : gameFiles) gameFile = gameFile || g == name;
    const bool taken = NameInUse(name);
    std::string error;
    const bool made = recorder.MoveToFile(name, gameFiles, error);
    if (made && (gameFile || taken)) zxfuzz::Broken("a recording took a name of the game's or a taken one");
    if (gameFile && !taken && error.find("a file the game itself reads or writes") == std::string::npos)
      zxfuzz::Broken("a recording onto a file of the game's is not refused as one");
    if (!made && error.rfind(name + ": ", 0) != 0)
      zxfuzz::Broken("a refused recording does not name its file");
    if (made) {
      if (!FileExists(name)) zxfuzz::Broken("a recording that was made is not there");
      DeleteFile(name);
    }
  }
  static const std::vector<uint8_t> archive = zxfuzz::Archive({{"PALYAK", std::vector<uint8_t>(17, '\r')}});
  if (f.ArchiveFile.IsOpen()) f.CloseArchive();
  f.OpenArchiveBytes(archive);
  const uint8_t bytes[] = {'1', '\r'};
  for (int step = 0; step < 3; ++step) {
    try {
      if (step == 0) WriteWholeFile(name, bytes, sizeof bytes, false);
      if (step == 1) f.LoadLevel(1);
      if (step == 2) ReadWholeFile(name);
    } catch (const std::exception&) {
    } catch (const EProgramHalt&) {
    }
  }
  f.CloseArchive();
  if (TemporaryFileCount() != 0) zxfuzz::Broken("a temporary file outlived its write");
  // What was written lies here under its name (or the name the settings gave); nothing else.
  const auto removeWritten = [](const std::string& n) {
    struct stat st {};
    if (!n.empty() && n.find('/') == std::string::npos && n.find('\0') == std::string::npos &&
        ::lstat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      DeleteFile(n);
  };
  removeWritten(name);
  if (f.LevelFileName != name) removeWritten(f.LevelFileName);
  if (EntriesHere() != baseline)
    zxfuzz::Broken("a file was left in the working directory under another name");
  zxfuzz::ForgetBoxes();
  return 0;
}
