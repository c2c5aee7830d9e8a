// Working folders and whole files, for tests and tools: needs nothing of the game.
#pragma once

#include <filesystem>
#include <string>

namespace zxharness {

// A fresh folder under the system's temporary folder, made the working directory on creation;
// on destruction the previous working directory comes back and the folder is removed.
class TWorkDir {
 public:
  explicit TWorkDir(const std::string& tag = "run");
  ~TWorkDir();
  TWorkDir(const TWorkDir&) = delete;
  TWorkDir& operator=(const TWorkDir&) = delete;
  const std::filesystem::path& Path() const { return Dir; }

 private:
  std::filesystem::path Dir, Old;
};

// A folder where files can be made but none removed or renamed (chattr +a) for the life of the
// object; Set() is false where that cannot be done (not root, a file system without it, not Linux).
class TAppendOnlyFolder {
 public:
  explicit TAppendOnlyFolder(const std::filesystem::path& dir) : Dir(dir) { Set_ = Flags(true); }
  ~TAppendOnlyFolder() {
    if (Set_) Flags(false);
  }
  TAppendOnlyFolder(const TAppendOnlyFolder&) = delete;
  TAppendOnlyFolder& operator=(const TAppendOnlyFolder&) = delete;
  bool Set() const { return Set_; }

 private:
  bool Flags(bool on);
  std::filesystem::path Dir;
  bool Set_ = false;
};

std::string ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);

}  // namespace zxharness
