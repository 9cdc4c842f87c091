#pragma once
// The calls that touch a private file, behind one seam so that tests can make
// any step fail (or crash). Each returns what the libc call returns, errno set
// on failure.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace files {

struct FileOps {
  virtual ~FileOps() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int Fstat(int fd, struct stat* st);
  virtual ssize_t Read(int fd, void* data, size_t size);
  virtual int Fchmod(int fd, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int Mkdir(const char* path, mode_t mode);
  virtual int Symlink(const char* target, const char* path);
};
FileOps& DefaultFileOps();

struct IoResult {
  int err = 0;            // errno of the failed step; 0 on success
  const char* step = "";  // "write temporary file", ... for diagnostics
  bool ok() const { return err == 0; }
  std::string Message() const;  // "rename over the file: No space left on device"
};

// The step that failed, with errno (EIO when a call failed without one).
IoResult Failed(const char* step);

}  // namespace files
