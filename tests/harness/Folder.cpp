/*
 * Keeps a run's files apart by moving the whole process into a temporary folder until the object
 * ends, and adds an append-only switch for folders and whole-file reads and writes.
 */
#include "Folder.h"

#include <stdlib.h>
#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zxharness {

TWorkDir::TWorkDir(const std::string& tag) {
  std::string templ = (std::filesystem::temp_directory_path() / ("zolbarix-" + tag + "-XXXXXX")).string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a working directory");
  Dir = templ;
  Old = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
}

TWorkDir::~TWorkDir() {
  // Errors go to ec because a destructor must not throw; the old directory is restored before the
  // folder is removed.
  std::error_code ec;
  std::filesystem::current_path(Old, ec);
  std::filesystem::remove_all(Dir, ec);
}

bool TAppendOnlyFolder::Flags(bool on) {
#if defined(__linux__)
  const int fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first so that the others are written back unchanged.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
#else
  (void)on;
  return false;
#endif
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zxharness
