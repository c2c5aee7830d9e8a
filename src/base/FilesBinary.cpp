// The binary file read by seeking (the archive), and the file written as it goes (a recording).
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/FilesPrivate.h"

using namespace fileparts;

// Reads a binary file at arbitrary positions, from disk through a buffer or from bytes held in
// memory, and writes a second kind of file strictly by appending. Opening the reader closes
// whatever it held; reads then advance a position that seeking merely sets, so the disk is touched
// only when the buffer does not cover that position. The writer takes its name once, appends, and
// ends in either a close that keeps the file or a discard that removes it. Both destructors close
// a handle left open and ignore the result, so a close error is only seen through an explicit
// close.
TBinaryFile::~TBinaryFile() {
  if (Handle != filesys::Closed) filesys::Close(Handle);
}

void TBinaryFile::ResetReadOnly(const std::string& name, bool anyFolder) {
  if (IsOpen()) Close();
  filesys::TInfo info;
  Handle = OpenRegular(name, info, anyFolder);
  // The size is fixed at opening; reads from disk do not consult it and find the end by getting no
  // bytes.
  Size_ = static_cast<int64_t>(info.Size);
  Name_ = name;
  Pos = 0;
  Buffered.clear();
  BufferAt = 0;
}

void TBinaryFile::OpenBytes(std::vector<uint8_t> bytes, const std::string& name) {
  if (IsOpen()) Close();
  Bytes = std::move(bytes);
  Pos = 0;
  Size_ = static_cast<int64_t>(Bytes.size());
  InMemory = true;
  Name_ = name;
}

void TBinaryFile::Read(void* to, size_t size) {
  if (!IsOpen()) RaiseInOutError(IoFileNotOpen, Name_);
  if (size == 0) return;
  if (InMemory) {
    // Subtracting from the size, rather than adding to Pos, keeps a huge request from wrapping
    // round. A request that does not fit copies nothing and leaves the position at the end.
    if (Pos > Bytes.size() || size > Bytes.size() - Pos) {
      Pos = Bytes.size();
      RaiseInOutError(IoReadBeyondEnd, Name_);
    }
    std::memcpy(to, Bytes.data() + Pos, size);
    Pos += size;
    return;
  }
  int err = 0;
  if (Faulted(TFileOp::Read, err)) RaiseSystemError(err, Name_);
  auto* out = static_cast<uint8_t*>(to);
  while (size > 0) {
    // What the buffer holds of the place read from goes first.
    if (Pos >= BufferAt && Pos < BufferAt + Buffered.size()) {
      // With 500 bytes buffered from 1000 and Pos at 1400, a read of 300 takes 100 here, then
      // refills at 1500 for the other 200.
      const size_t n = std::min(size, static_cast<size_t>(BufferAt + Buffered.size() - Pos));
      std::memcpy(out, Buffered.data() + (Pos - BufferAt), n);
      out += n;
      Pos += n;
      size -= n;
      continue;
    }
    Buffered.resize(ReadStep);
    size_t got = 0;
    err = filesys::Seek(Handle, Pos);
    if (err == 0) err = filesys::Read(Handle, Buffered.data(), Buffered.size(), got);
    // Cut to what arrived before the error is checked, so a failed read cannot leave stale bytes
    // that later reads would take as file content.
    Buffered.resize(got);
    BufferAt = Pos;
    if (err != 0) RaiseSystemError(err, Name_);
    if (got == 0) RaiseInOutError(IoReadBeyondEnd, Name_);
  }
}

void TBinaryFile::Seek(int64_t position) {
  if (!IsOpen()) RaiseInOutError(IoFileNotOpen, Name_);
  // A negative position is refused like a seek the file system cannot do.
  if (position < 0)
    RaiseInOutError(IoBadSeek, Name_,
                    "a position before the start of the file (" + std::to_string(position) + ")");
  // Seeking past the end is accepted; the next read that wants bytes reports it.
  Pos = static_cast<size_t>(position);
}

int64_t TBinaryFile::Size() const { return Size_; }

void TBinaryFile::Close() {
  if (!IsOpen()) RaiseInOutError(IoFileNotOpen, Name_);
  if (InMemory) {
    InMemory = false;
    Bytes.clear();
    return;
  }
  const filesys::THandle file = Handle;
  // Marked closed before the system call, so when that fails and raises, the destructor does not
  // close the same handle again.
  Handle = filesys::Closed;
  Buffered.clear();
  if (const int err = filesys::Close(file); err != 0) RaiseSystemError(err, Name_);
}

// --- the file written as it goes ---------------------------------------------------------------

TOutputFile::~TOutputFile() {
  if (Handle != filesys::Closed) filesys::Close(Handle);
}

void TOutputFile::CreateNew(const std::string& name) {
  CheckAnyName(name, true);
  int err = 0;
  filesys::THandle file = filesys::Closed;
  if (!Faulted(TFileOp::Open, err)) err = filesys::CreateNew(name, 0666, file);
  if (err == EEXIST) {
    filesys::TInfo there;
    const bool folder = filesys::Info(name, false, there) == 0 && there.Directory;
    RaiseInOutError(
        IoAccessDenied, name,
        folder ? "it is a folder" : "a file of that name exists, and a recording never replaces one");
  }
  if (err != 0) RaiseSystemError(err, name);
  // Stored only after success, so a failed creation leaves the object's earlier state as it was.
  Handle = file;
  Name_ = name;
}

void TOutputFile::Append(const uint8_t* data, size_t size) {
  if (Handle == filesys::Closed) RaiseInOutError(IoFileNotOpen, Name_);
  if (const int err = WriteAll(Handle, data, size); err != 0) RaiseSystemError(err, Name_);
}

void TOutputFile::Sync() {
  if (Handle == filesys::Closed) RaiseInOutError(IoFileNotOpen, Name_);
  if (const int err = filesys::Sync(Handle); err != 0) RaiseSystemError(err, Name_);
}

void TOutputFile::Close() {
  if (Handle == filesys::Closed) RaiseInOutError(IoFileNotOpen, Name_);
  const filesys::THandle file = Handle;
  Handle = filesys::Closed;
  if (const int err = filesys::Close(file); err != 0) RaiseSystemError(err, Name_);
}

void TOutputFile::Discard() {
  // After a close this does nothing, so a finished file stays on disk.
  if (Handle == filesys::Closed) return;
  filesys::Close(Handle);
  Handle = filesys::Closed;
  filesys::Remove(Name_);
}
