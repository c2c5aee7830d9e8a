// The Windows build reads this before every source (cmake/Windows.cmake): the few POSIX names the
// shared code uses that Windows' C runtime spells otherwise.
#pragma once

#include <fcntl.h>
#include <io.h>

// A descriptor the program's children do not inherit.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
// Every create of the shared code is a create of a new name (O_CREAT | O_EXCL), which the system
// refuses for any name that exists, a reparse point too: there is nothing to follow.
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
// The file's data on the disk before the call returns.
#define fsync _commit
// Windows knows no disk quota error of its own: a number no other error has.
#include <errno.h>
#ifndef EDQUOT
#define EDQUOT 200
#endif
// setenv as POSIX has it, on the runtime's _putenv_s.
#include <stdlib.h>
static inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}
