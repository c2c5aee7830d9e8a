// What the browser build's C library lacks for the game's files. Emscripten's file systems
// (its memory one, IndexedDB's, node's) have no hard links; the game links a finished temporary
// file to a name no file has, so that an existing file is never replaced. The program runs on
// one thread there, so a look and a copy under O_EXCL do the same. Nor does a process of the
// game fork there, so the parent's death needs no signal.
#ifdef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" int prctl(int, ...) { return 0; }

extern "C" int link(const char* from, const char* to) {
  const int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  const int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    errno = err;
    return -1;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 || ::write(out, buffer, static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  const int err = errno;
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (ok) return 0;
  ::unlink(to);
  errno = err != 0 ? err : EIO;
  return -1;
}
#endif
