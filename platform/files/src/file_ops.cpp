/*
 * Forwards file operations to libc and turns a failed step into a result. The methods keep no
 * state and leave errno as the call set it, so a caller must read it, usually through Failed,
 * before another call changes it.
 */
#include "files/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

int FileOps::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int FileOps::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
ssize_t FileOps::Read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
int FileOps::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
ssize_t FileOps::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileOps::Unlink(const char* path) { return ::unlink(path); }
int FileOps::Mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int FileOps::Symlink(const char* target, const char* path) { return ::symlink(target, path); }

FileOps& DefaultFileOps() {
  static FileOps ops;
  return ops;
}

std::string IoResult::Message() const {
  if (ok()) return "ok";
  return std::string(step) + ": " + std::strerror(err);
}

// An errno of 0 becomes EIO, because a result whose err is 0 would read as success in ok().
IoResult Failed(const char* step) { return {errno ? errno : EIO, step}; }

}  // namespace files
