// What the game promises about the player's files, on Windows: the names Windows keeps for devices
// and the characters it does not allow are refused, a read-only archive is enough, the player's
// files under the names of the game's own copies are left alone, a write onto a folder names the
// folder, the game's folder is the program's own. (Links, FIFOs, signals and small disks are the
// POSIX suite's and cases.sh's.)
#include <windows.h>

#include <filesystem>
#include <map>

#include "CaseName.h"
#include "Fixture.h"
#include "base/Files.h"

namespace zxtest {
namespace {

namespace fs = std::filesystem;

struct TNameCase {
  const char* Name;
  bool Refused;
};

class WindowsNames : public ::testing::TestWithParam<TNameCase> {};

// A device name opens the device wherever the game stands; a trailing dot or blank, or a colon
// (a drive, or a second stream of a file), would stand for another file than the one named.
TEST_P(WindowsNames, TheSystemsOwnNamesAreRefusedAndTheirNeighboursAllowed) {
  const TNameCase& c = GetParam();
  if (!c.Refused) {
    EXPECT_NO_THROW(CheckName(c.Name));
    return;
  }
  try {
    CheckName(c.Name);
    ADD_FAILURE() << "allowed " << c.Name;
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code, IoInvalidFilename);
    EXPECT_EQ(e.File, c.Name);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsNames,
                         ::testing::Values(TNameCase{"CON", true}, TNameCase{"nul.txt", true},
                                           TNameCase{"Com1.DAT", true}, TNameCase{"LPT9", true},
                                           TNameCase{"AUX .DAT", true}, TNameCase{"A:B.DAT", true},
                                           TNameCase{"C\\D.DAT", true}, TNameCase{"LEVELS.DAT.", true},
                                           TNameCase{"TRAIL.DAT ", true}, TNameCase{"WHAT?.DAT", true},
                                           TNameCase{"CONSOLE.DAT", false}, TNameCase{"COM0.DAT", false},
                                           TNameCase{"LPT10", false}, TNameCase{".zolbarix.tmp", false}),
                         [](const auto& info) { return CaseName(info.param.Name); });

class WindowsFilesTest : public GameTest {
 protected:
  // Starts, shows the window and loads the font.
  void StartAll() {
    Start();
    if (!Form->FailedToStart()) LoadFont();
  }
  static void SetReadOnly(const fs::path& p, bool on) {
    const DWORD now = GetFileAttributesW(p.c_str());
    ASSERT_NE(now, INVALID_FILE_ATTRIBUTES) << p;
    const DWORD attributes =
        on ? (now | FILE_ATTRIBUTE_READONLY) : (now & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(p.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) << p;
  }
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> names;
    for (const auto& e : fs::directory_iterator(Dir.Path()))
      names[e.path().filename().string()] = e.is_regular_file() ? ReadFileBytes(e.path()) : "<other>";
    return names;
  }
};

TEST_F(WindowsFilesTest, AReadOnlyArchiveAndSettingsFileAreEnough) {
  Settings("lives 3\r\n");
  for (const char* name : {"ZOLBA_PC.WAD", "StartUp.Ini"}) SetReadOnly(Dir.Path() / name, true);
  StartAll();
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  EXPECT_TRUE(Form->FontLoaded());
  BeginPlay();
  EXPECT_EQ(Form->LivesLeft(), 3);
  Form.reset();
  EXPECT_EQ(TemporaryFileCount(), 0u);
  // Read-only files are kept by the system against removal too: the folder goes only without it.
  for (const char* name : {"ZOLBA_PC.WAD", "StartUp.Ini"}) SetReadOnly(Dir.Path() / name, false);
}

TEST_F(WindowsFilesTest, ThePlayersFilesUnderTheNamesOfTheGamesCopiesAreLeftAlone) {
  // The names the archive's entries are copied under on their way in, some of them read-only.
  for (const char* name : {"Plusi.PAL", "Sprites.DXG", "CHARSET.BMP"})
    WriteFileBytes(Dir.Path() / name, std::string("the player's ") + name);
  SetReadOnly(Dir.Path() / "Sprites.DXG", true);
  auto before = Folder();
  before.erase(LogFileName);
  StartAll();
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  EXPECT_TRUE(Form->FontLoaded());
  BeginPlay();
  Form.reset();
  auto after = Folder();
  // The log is the one file the game writes here.
  EXPECT_EQ(after[LogFileName], "Zolbarix PC log file.\r\n\r\n");
  after.erase(LogFileName);
  EXPECT_EQ(after, before);
  SetReadOnly(Dir.Path() / "Sprites.DXG", false);
}

// The one permission bit Windows keeps: a read-only file is replaced as on POSIX systems (where a
// rename replaces it), and the new file and its backup are read-only again.
TEST_F(WindowsFilesTest, AReadOnlyFileIsReplacedAndStaysReadOnlyWithItsBackup) {
  WriteFileBytes(Dir.Path() / "MY.DAT", "old");
  SetReadOnly(Dir.Path() / "MY.DAT", true);
  TWriteOptions options;
  options.MayReplace = options.KeepBackup = options.KeepMode = options.Sync = true;
  const std::string bytes = "new";
  WriteWholeFile("MY.DAT", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), options);
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "MY.DAT"), "new");
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "MY.DAT.bak"), "old");
  for (const char* name : {"MY.DAT", "MY.DAT.bak"}) {
    EXPECT_TRUE(GetFileAttributesW((Dir.Path() / name).c_str()) & FILE_ATTRIBUTE_READONLY) << name;
    SetReadOnly(Dir.Path() / name, false);
  }
  EXPECT_EQ(TemporaryFileCount(), 0u);
}

TEST_F(WindowsFilesTest, AWriteOntoAFolderNamesTheFolderAndLeavesNothingBehind) {
  fs::create_directory(Dir.Path() / "TAKEN.DAT");
  const auto before = Folder();
  const std::string bytes = "1,LEVEL,N\r\n";
  try {
    WriteWholeFile("TAKEN.DAT", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
    ADD_FAILURE() << "wrote onto a folder";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code, IoAccessDenied);
    EXPECT_EQ(e.File, "TAKEN.DAT");
    EXPECT_EQ(e.SystemError, EISDIR);
  }
  EXPECT_EQ(Folder(), before);
  EXPECT_EQ(TemporaryFileCount(), 0u);
}

// Started from another folder (a shortcut without "Start in", a command prompt elsewhere) the
// program works in its own folder, and the files the player named stay where they were typed.
TEST_F(WindowsFilesTest, TheGameFolderIsTheProgramsAndNamedFilesStayWhereTyped) {
  const fs::path start = fs::current_path();
  std::string replay = "GAME.ZXR", edited = "sub\\LEVELS.DAT", whole = (start / "W.ZXR").string(), none;
  const std::string error = EnterGameFolder({&replay, &edited, &whole, &none});
  const fs::path now = fs::current_path();
  fs::current_path(start);
  ASSERT_EQ(error, "");
  EXPECT_EQ(fs::path(replay), start / "GAME.ZXR");
  EXPECT_EQ(fs::path(edited), start / "sub" / "LEVELS.DAT");
  EXPECT_EQ(fs::path(whole), start / "W.ZXR");
  EXPECT_EQ(none, "");
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  EXPECT_TRUE(fs::equivalent(now, fs::path(self).parent_path())) << now;
}

}  // namespace
}  // namespace zxtest
