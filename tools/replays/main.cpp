// Records the golden replays: runs scripted players on the off-screen platform with the replay
// recorder, exactly as `zolbarix --record` does in the window, and writes one replay per run.
//
//   goldenreplays <ZOLBA_PC.WAD> <output folder>
//   goldenreplays --hour <ZOLBA_PC.WAD> <replay file>   an hour of play, to measure playback by
//   goldenreplays --hours N <ZOLBA_PC.WAD> <replay file>   N hours of the same play (N 1 to 100)
//   goldenreplays --runs <ZOLBA_PC.WAD> <output folder> FIRST COUNT
//                     runs run-0FIRST.zxr ... (five digits) of the scripted player, each of its own seed and
//                     length (300 to 9,300 frames), for make bench-server; not of the golden set
//   goldenreplays --restamp <ZOLBA_PC.WAD> <replay file>...
//                     the same runs, input for input, with the pictures of this archive: only the
//                     archive's digest and the checkpoints' picture hashes change (make
//                     golden-replays-restamp, for a picture changed on purpose)
//
// Each run checks that it showed what it is there to show (levels cleared, capsules caught, the
// enemy met, ...) and fails loudly otherwise, so a regenerated set keeps covering what it did.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "platform/Platform.h"
#include "shell/RecorderPlayer.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "goldenreplays: %s\n", why.c_str());
  std::exit(1);
}

// One scripted run: its own working folder, the recorder, the off-screen window.
class TRun {
 public:
  TRun(const fs::path& wad, const std::string& name, const std::string& settings = "")
      : Name(name), Work("golden-" + name) {
    zxharness::PutGameFiles(wad, settings);
  }

  void Start() {
    uint64_t digest = 0;
    std::string error;
    if (!replay::WorkingArchiveDigest(digest, error)) Die(error);
    Recorder.OpenInMemory(digest);
    // A seed of the run's own: the set comes out the same every time it is recorded.
    uint32_t seed = 2026;
    for (char c : Name) seed = seed * 31 + static_cast<uint8_t>(c);
    Recorder.FixSeed(seed);
    const bool shown = Game.Start(&Recorder, std::nullopt, false);
    Off = Game.Off;
    Off->KeepPictures = false;
    App = Game.App.get();
    Form = Game.Form.get();
    if (!shown || Form->FailedToStart()) Die(Name + ": the game did not start");
    Recorder.Attach(*App, *Form);
    if (!App->ShowMainForm(WindowCaption)) Die(Name + ": no window");
  }

  // Runs frames until done() says so or the program ends; each frame is preceded by steer().
  void Until(const std::function<bool()>& done, uint64_t maxFrames, const std::function<void()>& steer = {}) {
    for (uint64_t n = 0; n < maxFrames; ++n) {
      if (done()) return;
      if (steer) steer();
      if (!Game.RunFrame()) return;
      Watch();
    }
    if (!done()) Die(Name + ": did not get there within " + std::to_string(maxFrames) + " frames");
  }
  void Frames(uint64_t n, const std::function<void()>& steer = {}) {
    uint64_t left = n;
    Until([&] { return left-- == 0; }, n + 1, steer);
  }
  // Frames of play with the scripted player at the paddle.
  void Play(uint64_t n, bool catchCapsules) {
    Frames(n, [&] { Steer(catchCapsules); });
  }
  // Holds a key for a few frames, then lets it go for a few.
  void Press(int vk, uint64_t frames = 6) {
    Off->SetKey(vk, true);
    Frames(frames);
    Off->SetKey(vk, false);
    Frames(frames);
  }

  void Steer(bool catchCapsules) { zxharness::Steer(*Form, *Off, catchCapsules); }
  void Idle() {
    Off->SetKey(VkRight, false);
    Off->SetKey(VkLeft, false);
  }

  // Ends the program with the close box and writes the replay.
  void Close(const fs::path& out) {
    if (!App->Terminated()) {
      Off->CloseBoxPressed = true;
      App->ProcessOnce();
    }
    Recorder.Finish();
    Game.Form.reset();
    App->CloseMainForm();
    const auto& bytes = Recorder.Bytes();
    zxharness::WriteFileBytes(out, std::string(bytes.begin(), bytes.end()));
    std::printf("%s: %llu frames, %zu bytes, levels %zu, capsules %zu, enemy touches %d\n",
                out.filename().c_str(), static_cast<unsigned long long>(FramesSeen), bytes.size(),
                Levels.size(), Caught.size(), EnemyTouches);
  }

  // What the run has shown so far.
  void Watch() {
    const TFieldView f = Form->Field();
    ++FramesSeen;
    if (Form->Mode() == ModePlay) Levels.insert(Form->CurrentLevel());
    if (f.Paddle.Kind != LastPaddle && f.Paddle.Kind == PaddleFire) Caught.insert(1);
    if (f.Paddle.Kind != LastPaddle && f.Paddle.Kind == PaddleWide) Caught.insert(3);
    if (f.BallsInPlay > LastBalls && LastBalls > 0) Caught.insert(2);
    // The enemy starts again at a side when it touches a ball away from the sides.
    if (LastEnemyActive && f.Enemy.Kind && LastEnemyX > 40 && LastEnemyX < 440 &&
        (f.Enemy.X == 32 || f.Enemy.X == 479))
      ++EnemyTouches;
    LastPaddle = f.Paddle.Kind;
    LastBalls = f.BallsInPlay;
    LastEnemyActive = f.Enemy.Kind;
    LastEnemyX = f.Enemy.X;
  }

  std::string Name;
  zxharness::TWorkDir Work;
  replay::TRecorder Recorder;
  zxharness::TOffscreenGame Game;
  TOffscreenBackend* Off = nullptr;
  TApplication* App = nullptr;
  TGame* Form = nullptr;
  uint64_t FramesSeen = 0;
  std::set<int> Levels, Caught;
  int EnemyTouches = 0;
  uint8_t LastPaddle = 0, LastBalls = 0, LastEnemyActive = 0;
  int32_t LastEnemyX = 0;
};

// A whole game on the built-in levels: good play for a while, then the paddle rests until the
// last life is gone, and the title screen comes back.
void GameOver(const fs::path& wad, const fs::path& out) {
  TRun r(wad, "gameover");
  r.Start();
  r.Frames(90);
  r.Press(VkSpace);
  r.Play(4000, false);
  r.Idle();
  r.Until([&] { return r.Form->Mode() == ModeTitle; }, 20000);
  r.Frames(120);
  r.Close(out);
}

// Unlimited lives through several levels, every capsule caught, the enemy met.
void Capsules(const fs::path& wad, const fs::path& out) {
  TRun r(wad, "capsules", "unlim_lives ON\r\n");
  r.Start();
  r.Frames(70);
  r.Press(VkSpace);
  // Level 4 has the enemy; clearing the first levels takes the run there.
  r.Until([&] { return r.Levels.size() >= 3 && r.Caught.size() == 3; }, 120000, [&] { r.Steer(true); });
  while (r.Form->CurrentLevel() < 4) r.Press(VkAdd, 3);
  r.Until([&] { return r.EnemyTouches >= 1; }, 60000, [&] { r.Steer(true); });
  r.Frames(60);
  r.Press(VkEscape);
  r.Close(out);
}

// Pause and resume, the focus lost and found again, the level keys both ways.
void Keys(const fs::path& wad, const fs::path& out) {
  TRun r(wad, "keys");
  r.Start();
  r.Frames(80);
  r.Press(VkSpace);
  r.Play(300, false);
  r.Press(VkP);
  r.Frames(100);
  r.Press(VkP);
  r.Play(200, false);
  // Away for two seconds: no frames run, none are made up.
  r.Off->SetKey(VkLeft, true);
  r.Off->Focused = false;
  for (int i = 0; i < 40; ++i) r.App->ProcessOnce();
  r.Off->Clock += 2000;
  r.Off->Focused = true;
  r.Frames(30);
  r.Off->SetKey(VkLeft, false);
  for (int i = 0; i < 3; ++i) r.Press(VkAdd);
  r.Press(VkSubtract);
  r.Play(600, false);
  r.Press(VkP);
  r.Frames(20);
  r.Press(VkEscape);
  r.Close(out);
}

// A level file of the player's, and the settings changed between games.
void LevelFile(const fs::path& wad, const fs::path& out) {
  TRun r(wad, "levelfile", "; one life on the built-in levels\r\nlives 1\r\n");
  r.Start();
  r.Frames(70);
  r.Press(VkSpace);
  // Before this game ends, the settings change to a level file of the player's.
  std::string level = "1,MINE,D\r\n";
  for (int row = 1; row <= 16; ++row)
    level += row <= 3 ? "11111111111111\r\n" : row == 4 ? "F.2.3.4.5.6..F\r\n" : "..............\r\n";
  zxharness::WriteFileBytes(r.Work.Path() / "MY.DAT", level);
  zxharness::WriteFileBytes(r.Work.Path() / "StartUp.Ini", "lives 2\r\nlevel_file_name MY.DAT\r\n");
  r.Until([&] { return r.Form->Mode() == ModeTitle; }, 20000);
  r.Frames(30);
  r.Press(VkSpace);
  r.Play(1500, true);
  // The next game over reads "quit": the program ends there.
  zxharness::WriteFileBytes(r.Work.Path() / "StartUp.Ini", "quit\r\n");
  r.Idle();
  r.Until([&] { return r.App->Terminated(); }, 20000);
  r.Close(out);
}

// Hours of scripted play (225,000 frames each) with unlimited lives, for measuring playback speed,
// size and memory; not one of the golden set.
void Hours(const fs::path& wad, const fs::path& out, uint64_t hours) {
  TRun r(wad, "hour", "unlim_lives ON\r\n");
  r.Start();
  r.Frames(70);
  r.Press(VkSpace);
  r.Play(225000 * hours, true);
  r.Press(VkEscape);
  r.Close(out);
}

// Runs of the scripted player for the score server's figures: each its own seed (from its name)
// and its own length, a game started from the title and played to that frame or its game over.
void Runs(const fs::path& wad, const fs::path& outDir, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "run-%05d", i);
    TRun r(wad, name);
    r.Start();
    r.Frames(70);
    r.Press(VkSpace);
    r.Play(300 + (static_cast<uint32_t>(i) * 2654435761u) % 9000, true);
    r.Close(outDir / (std::string(name) + ".zxr"));
  }
}

// Plays a recording with the archive wad and writes it again with that archive's digest and the
// picture hashes the playback reached at each checkpoint and at the end. Every input, frame and
// file read stays as recorded; a checkpoint whose frame, score, level or lives would change means
// a rule moved, and then nothing is written.
void Restamp(const fs::path& wad, const fs::path& file) {
  const std::string name = file.filename().string();
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) Die(file.string() + ": cannot read it");
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  zxharness::TWorkDir work("restamp");
  zxharness::PutGameFiles(wad, "");
  uint64_t digest = 0;
  std::string error;
  if (!replay::WorkingArchiveDigest(digest, error)) Die(error);
  std::vector<replay::TCheckpoint> recorded, reached;
  replay::TPlayOptions options;
  options.WriteNothing = true;
  options.OnCheckpoint = [&](const replay::TCheckpoint& r, const replay::TCheckpoint& p) {
    recorded.push_back(r);
    reached.push_back(p);
  };
  std::unique_ptr<TApplication> app;
  std::string lines;
  const replay::TPlayResult result = replay::Play(
      bytes,
      [&]() -> TApplication& {
        app = std::make_unique<TApplication>(std::make_unique<TOffscreenBackend>(), "zolbarix");
        return *app;
      },
      options, lines);
  if (result.ExitCode != 0) Die(name + ": " + result.Message);
  // Where each checkpoint record ends: its picture hash is its last eight bytes.
  std::vector<size_t> ends;
  replay::TReader reader;
  if (!reader.Open(bytes)) Die(name + ": " + reader.Error());
  for (replay::TRecord r; reader.Next(r);)
    if (r.Tag == replay::TTag::Checkpoint || r.Tag == replay::TTag::End) ends.push_back(reader.Offset());
  if (ends.size() != reached.size())
    Die(name + ": " + std::to_string(ends.size()) + " checkpoints recorded, " +
        std::to_string(reached.size()) + " reached");
  size_t moved = 0;
  for (size_t k = 0; k < ends.size(); ++k) {
    replay::TCheckpoint same = reached[k];
    same.Picture = recorded[k].Picture;
    if (!(same == recorded[k]))
      Die(name + ": the run itself moved (expected " + replay::Describe(recorded[k]) + " at frame " +
          std::to_string(recorded[k].Frame) + ", got " + replay::Describe(reached[k]) +
          "): a rule changed, record the set again");
    if (reached[k].Picture != recorded[k].Picture) ++moved;
    for (int i = 0; i < 8; ++i)
      bytes[ends[k] - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(reached[k].Picture >> (8 * i));
  }
  for (int i = 0; i < 8; ++i) bytes[9 + static_cast<size_t>(i)] = static_cast<uint8_t>(digest >> (8 * i));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Die(file.string() + ": cannot write it");
  std::printf("%s: %zu checkpoints, %zu pictures changed\n", name.c_str(), ends.size(), moved);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--restamp") {
    for (int i = 3; i < argc; ++i) Restamp(fs::absolute(argv[2]), fs::absolute(argv[i]));
    return 0;
  }
  if (argc == 6 && std::string(argv[1]) == "--runs") {
    fs::create_directories(argv[3]);
    Runs(fs::absolute(argv[2]), fs::absolute(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--hour") {
    Hours(fs::absolute(argv[2]), fs::absolute(argv[3]), 1);
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "--hours") {
    const int hours = std::atoi(argv[2]);
    if (hours < 1 || hours > 100) Die(std::string("--hours ") + argv[2] + ": give 1 to 100");
    Hours(fs::absolute(argv[3]), fs::absolute(argv[4]), static_cast<uint64_t>(hours));
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: goldenreplays <ZOLBA_PC.WAD> <output folder>\n"
                 "       goldenreplays --hour <ZOLBA_PC.WAD> <replay file>\n"
                 "       goldenreplays --hours N <ZOLBA_PC.WAD> <replay file>\n"
                 "       goldenreplays --runs <ZOLBA_PC.WAD> <output folder> FIRST COUNT\n"
                 "       goldenreplays --restamp <ZOLBA_PC.WAD> <replay file>...\n");
    return 2;
  }
  const fs::path wad = fs::absolute(argv[1]), outDir = fs::absolute(argv[2]);
  fs::create_directories(outDir);
  GameOver(wad, outDir / "gameover.zxr");
  Capsules(wad, outDir / "capsules.zxr");
  Keys(wad, outDir / "keys.zxr");
  LevelFile(wad, outDir / "levelfile.zxr");
  return 0;
}
