// What the game promises about the player's files, failed writes, odd files and its messages:
// nothing of the player's is touched, every write is whole, temporary copies always go, and
// every error names its file on standard error while the box keeps the game's own text.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "RulesFixture.h"

namespace zxtest {
namespace {

namespace fs = std::filesystem;

// Every name in the folder, with the bytes of each regular file ("->target" for a link).
std::map<std::string, std::string> Folder(const fs::path& dir) {
  std::map<std::string, std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // symlink_status looks at the link itself, so a link to a regular file is recorded by its
    // target and not by the bytes behind it. A link replaced by a file of equal content therefore
    // still shows as a change.
    if (fs::is_symlink(e.symlink_status())) names[name] = "->" + fs::read_symlink(e.path()).string();
    else if (fs::is_regular_file(e.symlink_status())) names[name] = ReadFileBytes(e.path());
    else names[name] = "<other>";
  }
  return names;
}

// A small tmpfs mounted on a folder for the length of a test; Mounted() is false where the
// machine does not allow it.
class SmallDisk {
 public:
  // The folder must exist before it can serve as a mount point. A refused mount is not an error
  // here: it leaves Mounted_ false, and the test decides to skip.
  SmallDisk(const fs::path& at, size_t bytes) : At(at) {
    fs::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes);
    Mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH takes the disk out of the tree even while it is in use, for example when a failed
    // ASSERT left the test with its current folder still on it. A plain unmount would then be
    // refused as busy.
    if (Mounted_) ::umount2(At.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return Mounted_; }
  // A remount changes the flags of the disk already there and keeps its files, so the archive is
  // to be copied onto it first.
  bool MakeReadOnly() { return ::mount("tmpfs", At.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  fs::path At;
  bool Mounted_ = false;
};

class ReliabilityTest : public RulesTest {
 protected:
  ~ReliabilityTest() override { ClearFileFault(); }
  // Starts, shows the window and loads the font; returns what standard error got.
  std::string StartAll() {
    testing::internal::CaptureStderr();
    Start();
    if (!Form->FailedToStart()) LoadFont();
    return testing::internal::GetCapturedStderr();
  }
};

// --- The player's files --------------------------------------------------------------------

TEST_F(ReliabilityTest, FilesNamedLikeTheCopiesAndLinksOfThoseNamesAreLeftAlone) {
  const fs::path outside = Dir.Path() / "outside";
  fs::create_directory(outside);
  for (const char* name : {"Plusi.PAL", "Sprites.DXG", "CHARSET.BMP"})
    WriteFileBytes(Dir.Path() / name, std::string("the player's ") + name);
  // The default level file as a link to a file outside: read through, never written.
  WriteFileBytes(outside / "levels", std::string("1,LINKED,N\r\n") + std::string(14, '1') + "\r\n");
  fs::create_symlink(outside / "levels", Dir.Path() / "PALYAK.DAT");
  WriteFileBytes(outside / "target", "kept");
  fs::create_symlink(outside / "target", Dir.Path() / LogFileName);
  const auto before = Folder(Dir.Path());
  StartAll();
  BeginPlay();
  EXPECT_EQ(Form->CurrentLevelName(), "LINKED");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Form->FontLoaded());
  Form.reset();
  auto after = Folder(Dir.Path());
  // The log is the one file the game rewrites: a link of its name is replaced, not followed.
  EXPECT_EQ(after[LogFileName], "Zolbarix PC log file.\r\n\r\n");
  EXPECT_EQ(ReadFileBytes(outside / "target"), "kept");
  after[LogFileName] = before.at(LogFileName);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Folder(outside).size(), 2u);
}

TEST_F(ReliabilityTest, ALevelFileNamedByABrokenLinkIsRefusedAndNothingIsWrittenOutside) {
  const fs::path outside = Dir.Path() / "outside";
  fs::create_directory(outside);
  fs::create_symlink(outside / "made", Dir.Path() / "MY.DAT");
  Settings("level_file_name MY.DAT\r\n");
  testing::internal::CaptureStderr();
  Start(false);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("File access denied.", "MY.DAT"));
  EXPECT_NE(err.find("zolbarix: MY.DAT: a file or link of this name exists already"), std::string::npos)
      << err;
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(TemporaryFileCount(), 0u);
}

TEST_F(ReliabilityTest, ACopyUnderAnotherNameIsWrittenWholeAndKept) {
  Settings("level_file_name MY.DAT\r\n");
  Start(false);
  EXPECT_TRUE(Boxes().empty());
  // A level file that is named in the settings but absent is made from the archive's PALYAK entry,
  // byte for byte, and unlike the private copies it stays.
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "MY.DAT"), RealEntry("PALYAK"));
}

// --- Failed writes -------------------------------------------------------------------------

TEST_F(ReliabilityTest, AFailedWriteLeavesNoFileBehindAndTheNextStartIsWhole) {
  // Each write fails at the start, after a page and after two pages: the archive's entries all
  // go through private copies, the default level file too.
  // The first write is the log's; the later ones fail in the default level file's copy.
  for (const auto& [after, failing] :
       {std::pair<size_t, const char*>{0, LogFileName}, {4096, "PALYAK.DAT"}, {8192, "PALYAK.DAT"}}) {
    SCOPED_TRACE(after);
    const auto before = Folder(Dir.Path());
    InjectFileFault(TFileOp::Write, ENOSPC, after);
    Start(false);
    ClearFileFault();
    EXPECT_TRUE(Form->FailedToStart());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], FileBox("Disk full.", failing));
    Form.reset();
    auto now = Folder(Dir.Path());
    now.erase(LogFileName);
    auto was = before;
    was.erase(LogFileName);
    EXPECT_EQ(now, was) << "no partial file, no temporary copy";
    EXPECT_EQ(TemporaryFileCount(), 0u);
  }
  // Nothing cut short is taken for the player's level file on the next start.
  Start(false);
  EXPECT_TRUE(Boxes().empty());
  F().LoadLevel(20);
  EXPECT_GT(Form->HitsToClear(), 0);
}

TEST_F(ReliabilityTest, AFullDiskLeavesNoPartialFile) {
  // Room for the archive and a few pages more, not for the sprite collection's copy.
  const fs::path disk = Dir.Path() / "disk";
  SmallDisk small(disk, fs::file_size(ZX_WAD_PATH) + 64 * 1024);
  if (!small.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here (not root?): the disk-full case is skipped";
  fs::copy_file(ZX_WAD_PATH, disk / "ZOLBA_PC.WAD");
  WriteFileBytes(disk / "StartUp.Ini", "");
  fs::current_path(disk);
  Start(false);
  EXPECT_TRUE(Form->FailedToStart());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("Disk full.", "Sprites.DXG"));
  Form.reset();
  auto now = Folder(disk);
  EXPECT_EQ(now.size(), 3u) << "archive, settings, log";
  EXPECT_TRUE(now.count("ZOLBA_PC.WAD") && now.count("StartUp.Ini") && now.count(LogFileName));
  fs::current_path(Dir.Path());
}

TEST_F(ReliabilityTest, AReadOnlyArchiveIsEnough) {
  const fs::path disk = Dir.Path() / "ro";
  SmallDisk small(disk, fs::file_size(ZX_WAD_PATH) + 64 * 1024);
  if (!small.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here (not root?): the read-only case is skipped";
  fs::copy_file(ZX_WAD_PATH, disk / "ZOLBA_PC.WAD");
  ASSERT_TRUE(small.MakeReadOnly());
  fs::remove(Dir.Path() / "ZOLBA_PC.WAD");
  fs::create_symlink(disk / "ZOLBA_PC.WAD", Dir.Path() / "ZOLBA_PC.WAD");
  StartAll();
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  EXPECT_TRUE(Form->FontLoaded());
}

// A folder where files can be made but none removed or renamed (chattr +a): the game starts as
// it always did, writes its log in place, and leaves no temporary behind.
TEST_F(ReliabilityTest, AnAppendOnlyFolderStartsAndKeepsNoTemporary) {
  zxharness::TAppendOnlyFolder appendOnly(Dir.Path());
  if (!appendOnly.Set())
    GTEST_SKIP() << "cannot make an append-only folder here (not root, or a file system without it)";
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Form.reset();
    const std::string err = StartAll();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(err, "");
    EXPECT_TRUE(Form->FontLoaded());
    Form.reset();
    std::set<std::string> names;
    for (const auto& [name, bytes] : Folder(Dir.Path())) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"LOG_FILE.TXT", "StartUp.Ini", "ZOLBA_PC.WAD"}));
    EXPECT_EQ(ReadFileBytes(Dir.Path() / "LOG_FILE.TXT").rfind(LogBanner, 0), 0u);
  }
}

// --- Two copies in one folder --------------------------------------------------------------

TEST_F(ReliabilityTest, TwoCopiesStartedAtOnceInOneFolderBothStart) {
  // Each child process starts the game again and again, loading levels and the font.
  auto child = [this] {
    for (int round = 0; round < 15; ++round) {
      Start();
      LoadFont();
      F().LoadLevel(static_cast<uint8_t>(1 + round));
      if (!Boxes().empty() || Form->FailedToStart() || !Form->FontLoaded()) ::_exit(1);
      Form.reset();
    }
    ::_exit(0);
  };
  Settings("level_file_name SHARED.DAT\r\n");
  pid_t pids[2];
  for (pid_t& pid : pids) {
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) child();
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy failed: status " << status;
  }
  const auto now = Folder(Dir.Path());
  std::set<std::string> names;
  for (const auto& [name, bytes] : now) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"LOG_FILE.TXT", "SHARED.DAT", "StartUp.Ini", "ZOLBA_PC.WAD"}));
  EXPECT_EQ(now.at("SHARED.DAT"), RealEntry("PALYAK"));
}

// --- Signals -------------------------------------------------------------------------------

TEST_F(ReliabilityTest, ASignalRemovesTheTemporaryFilesAndEndsTheProgram) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Installed in the child only, so the test process keeps its own handling of these signals.
      InstallSignalCleanup();
      // The copy is still alive when the signal comes and its destructor will not run, so only the
      // signal clean-up can remove the file.
      const TTempCopy copy("Sprites.DXG", reinterpret_cast<const uint8_t*>("abc"), 3);
      ::kill(::getpid(), sig);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child has to die of the signal itself and not exit with a status, so whoever started the
    // program can see why it ended. If the signal had no effect, the _exit(0) behind it would make
    // this check fail.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    // The prefix ".zolbarix-" marks the temporary files. Looking at the names in the folder finds
    // any that the killed child left, which the parent's own bookkeeping could not know of.
    for (const auto& e : fs::directory_iterator(Dir.Path()))
      EXPECT_EQ(e.path().filename().string().rfind(".zolbarix-", 0), std::string::npos) << e.path();
  }
}

// --- Odd files, bounded reads --------------------------------------------------------------

TEST_F(ReliabilityTest, OnlyRegularFilesAreRead) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* kind;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "is a character device"},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
  };
  for (const Case& c : cases) {
    for (const char* file : {"StartUp.Ini", "MY.DAT"}) {
      SCOPED_TRACE(std::string(c.what) + " as " + file);
      Form.reset();
      fs::remove_all(Dir.Path() / "StartUp.Ini");
      fs::remove_all(Dir.Path() / "MY.DAT");
      if (std::string(file) == "MY.DAT") Settings("level_file_name MY.DAT\r\n");
      c.make(Dir.Path() / file);
      testing::internal::CaptureStderr();
      Start(false);
      const std::string err = testing::internal::GetCapturedStderr();
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0], FileBox("File access denied.", file));
      EXPECT_NE(err.find(std::string("zolbarix: ") + file + ": " + c.kind), std::string::npos) << err;
    }
  }
}

TEST_F(ReliabilityTest, ATenMegabyteSettingsFileStillWorks) {
  std::string text;
  while (text.size() < 10u << 20) text += "; a comment line to make the file long\r\n";
  Settings(text + "lives 3\r\n");
  Start(false);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Form->LivesLeft(), 3);
  // Past the bound a read is refused with a message saying so.
  EXPECT_THROW(ReadWholeFile("StartUp.Ini", 1u << 20), Exception);
}

// --- Messages ------------------------------------------------------------------------------

TEST_F(ReliabilityTest, StandardErrorNamesTheFileAndWhatFailed) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* box;
    const char* line;
    const char* file = "ZOLBA_PC.WAD";  // the second line of the box names it
  };
  auto archive = [this](int32_t spritesOffset) {
    WadBuilder w;
    for (const char* name : {"PALETTA", "PALYAK", "CHARSET", "SPRITES"}) w.Add(name, RealEntry(name));
    w.Entries[3].Offset = spritesOffset;
    WriteFileBytes(Dir.Path() / "ZOLBA_PC.WAD", w.Build());
  };
  const std::vector<Case> cases = {
      {"no settings file", [this] { fs::remove(Dir.Path() / "StartUp.Ini"); }, "File not found.",
       "zolbarix: StartUp.Ini: File not found\n", "StartUp.Ini"},
      {"no archive", [this] { fs::remove(Dir.Path() / "ZOLBA_PC.WAD"); }, "File not found.",
       "zolbarix: ZOLBA_PC.WAD: File not found\n"},
      {"an entry at a negative offset", [&] { archive(-100); }, "I/O error 131.",
       "zolbarix: ZOLBA_PC.WAD: entry SPRITES lies outside the file (offset -100"},
      {"an entry past the end", [&] { archive(1 << 30); }, "Read beyond end of file.",
       "zolbarix: ZOLBA_PC.WAD: entry SPRITES lies outside the file (offset 1073741824"},
      {"a short colour table",
       [this] {
         WadBuilder w;
         w.Add("PALETTA", std::string(1000, '\x10')).Add("PALYAK", RealEntry("PALYAK"));
         WriteFileBytes(Dir.Path() / "ZOLBA_PC.WAD", w.Build());
       },
       "Read beyond end of file.",
       "zolbarix: Plusi.PAL: the colour table (archive entry PALETTA) ends after 250", "Plusi.PAL"},
      {"a system error the game has no code of", [] { InjectFileFault(TFileOp::Open, EIO); }, "I/O error 5.",
       "zolbarix: ZOLBA_PC.WAD: I/O error 5 (Input/output error)\n"},
      {"a system error whose number is one of the game's codes",
       [] { InjectFileFault(TFileOp::Open, ENETDOWN); }, "I/O error 100.",
       "zolbarix: ZOLBA_PC.WAD: I/O error 100 (Network is down)\n"},
      {"a known system error", [] { InjectFileFault(TFileOp::Open, EACCES); }, "File access denied.",
       "zolbarix: ZOLBA_PC.WAD: File access denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form.reset();
    fs::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD", fs::copy_options::overwrite_existing);
    Settings("");
    c.arrange();
    testing::internal::CaptureStderr();
    Start(false);
    ClearFileFault();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], FileBox(c.box, c.file));
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_EQ(TemporaryFileCount(), 0u);
  }
}

TEST_F(ReliabilityTest, ASpriteCollectionLackingAPictureTheGameDrawsIsAStartUpError) {
  std::string sprites = RealEntry("SPRITES");
  for (const char* name : {"Tk_c_3", "lovedek"}) {
    const size_t at = sprites.find(name);
    ASSERT_NE(at, std::string::npos);
    sprites[at + 2] = '#';  // "Tk#c_3", "lo#edek": the same length, another name
  }
  WadBuilder w;
  for (const char* name : {"PALETTA", "PALYAK", "CHARSET"}) w.Add(name, RealEntry(name));
  w.Add("SPRITES", sprites);
  WriteFileBytes(Dir.Path() / "ZOLBA_PC.WAD", w.Build());
  Start(false);
  EXPECT_TRUE(Form->FailedToStart());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "The sprite collection lacks 2 pictures the game draws: lovedek, Tk_c_3.");
}

// --- Line ends -----------------------------------------------------------------------------

TEST_F(ReliabilityTest, LoneLineFeedsAreReadByTheRuleAndWarnedOfOncePerFile) {
  Settings("lives 3\nunlim_lives ON\n");
  WriteFileBytes(Dir.Path() / "PALYAK.DAT", "1,LF,N\n" + std::string(14, '1') + "\n");
  testing::internal::CaptureStderr();
  Start(false);
  F().NewGame();
  F().LoadLevel(1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Form->LivesLeft(), 5) << "the rule stays: one line, no setting";
  EXPECT_EQ(Form->HitsToClear(), 0);
  for (const char* name : {"StartUp.Ini", "PALYAK.DAT"}) {
    const std::string head =
        std::string("zolbarix: ") + name + ": holds line feeds without a carriage return";
    const size_t first = err.find(head);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(head, first + 1), std::string::npos) << "warned of more than once: " << err;
  }
  EXPECT_NE(err.find("settings are not seen"), std::string::npos);
  EXPECT_NE(err.find("walls come out empty"), std::string::npos);
}

// The built-in levels with lone LFs: the warning names the archive's entry, not a file the
// player does not have.
TEST_F(ReliabilityTest, LoneLineFeedsInTheArchivesLevelsNameTheEntry) {
  WadBuilder w;
  for (const char* name : {"PALETTA", "CHARSET", "SPRITES"}) w.Add(name, RealEntry(name));
  // The folder has no level file of its own, so the levels come straight from this entry.
  w.Add("PALYAK", "1,LF,N\n" + std::string(14, '1') + "\n");
  WriteFileBytes(Dir.Path() / "ZOLBA_PC.WAD", w.Build());
  testing::internal::CaptureStderr();
  Start(false);
  F().LoadLevel(1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("zolbarix: ZOLBA_PC.WAD entry PALYAK: holds line feeds without a carriage return"),
            std::string::npos)
      << err;
  // A message naming PALYAK.DAT would send the player looking for a file that is not in the
  // folder.
  EXPECT_EQ(err.find("PALYAK.DAT"), std::string::npos) << err;
}

}  // namespace
}  // namespace zxtest
