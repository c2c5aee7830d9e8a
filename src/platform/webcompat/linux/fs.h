// The browser build's stand-in for the Linux header of the file attributes: emscripten has none.
// Its file systems keep no attributes, so a file there is never append-only. Emscripten stops
// the program at an ioctl it does not know; the request asked for here is one it answers with
// "not a terminal" for every file, and it changes nothing (TIOCSPGRP, which it never carries
// out), so the question fails as it would on a file system without attributes.
#pragma once

#define FS_IOC_GETFLAGS 0x5410
#define FS_APPEND_FL 0x00000020
