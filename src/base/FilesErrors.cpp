// The run-time file error, its codes and messages, and the check of a file name.
#include <cerrno>

#include "base/FilesPrivate.h"

// Turns failures into one exception type that carries a run-time code, a message, the file's name
// and, where the system reported it, the system's error number. System errors are first mapped to
// a run-time code; those without one keep their own number as the code. The fuller reason travels
// beside the short message, and a separate lookup picks the most specific text available.
EInOutError::EInOutError(int code, const std::string& file, const std::string& failure)
    : Exception(InOutErrorMessage(code), file, failure), Code(code) {}

EInOutError EInOutError::OfSystem(int err, const std::string& file) {
  const std::string message = "I/O error " + std::to_string(err);
  EInOutError e(message, err, file, message + " (" + filesys::ErrorText(err) + ")");
  e.SystemError = err;
  return e;
}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case IoFileNotFound: return "File not found";
    case IoInvalidFilename: return "Invalid filename";
    case IoTooManyOpenFiles: return "Too many open files";
    case IoAccessDenied: return "File access denied";
    case IoReadBeyondEnd: return "Read beyond end of file";
    case IoDiskFull: return "Disk full";
    case IoInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

// Several system errors share one code, so the mapping cannot be reversed; 0 means no code fits
// and tells RaiseSystemError to use OfSystem.
int InOutCodeOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return IoFileNotFound;
    case ENAMETOOLONG:
    case EINVAL: return IoInvalidFilename;
    case EMFILE:
    case ENFILE: return IoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ELOOP:
    case EEXIST: return IoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return IoDiskFull;
    default: return 0;
  }
}

void RaiseInOutError(int code, const std::string& file, const std::string& failure) {
  throw EInOutError(code, file, failure);
}

void RaiseSystemError(int err, const std::string& file) {
  const int code = InOutCodeOfErrno(err);
  if (code == 0) throw EInOutError::OfSystem(err, file);
  EInOutError e(code, file);
  // The code alone loses detail: ENOSPC and EFBIG both become "Disk full", and only this number
  // lets WhatFailed tell them apart.
  e.SystemError = err;
  throw e;
}

// Prefers the system's text, then the recorded failure, then the plain message.
std::string WhatFailed(const std::exception& e) {
  if (const auto* io = dynamic_cast<const EInOutError*>(&e); io && io->SystemError != 0)
    return filesys::ErrorText(io->SystemError);
  if (const auto* x = dynamic_cast<const Exception*>(&e); x && !x->Failure.empty()) return x->Failure;
  return e.what();
}

void CheckName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    RaiseInOutError(IoInvalidFilename, name,
                    "Invalid filename: every file of the game lies in the working directory");
  // An empty answer means the name is acceptable; otherwise the text becomes part of the failure.
  const std::string problem = filesys::NameProblem(name);
  if (!problem.empty()) RaiseInOutError(IoInvalidFilename, name, "Invalid filename: " + problem);
}
