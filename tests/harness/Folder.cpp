/*
 * Gives a run its own folder by switching the process's working directory, so relative file names
 * land there, and reads or writes whole files as raw bytes.
 */
#include "Folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zxharness {

TWorkDir::TWorkDir(const std::string& tag) {
  std::string templ = (std::filesystem::temp_directory_path() / ("zolbarix-" + tag + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so templ holds the real name afterwards.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a working directory");
  Dir = templ;
  Old = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
}

TWorkDir::~TWorkDir() {
  std::error_code ec;
  // Leave the folder before deleting it; the error code keeps file system failures from throwing
  // out of the destructor.
  std::filesystem::current_path(Old, ec);
  std::filesystem::remove_all(Dir, ec);
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zxharness
