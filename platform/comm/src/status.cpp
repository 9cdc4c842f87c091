#include "comm/status.h"

#include <cerrno>
#include <cstring>

namespace comm {

const char* KindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::None:
      return "ok";
    case ErrorKind::NotFound:
      return "not found";
    case ErrorKind::InUse:
      return "in use";
    case ErrorKind::Permission:
      return "permission";
    case ErrorKind::Unsupported:
      return "unsupported";
    case ErrorKind::Io:
      return "I/O";
  }
  return "I/O";
}

Status Status::FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return Of(ErrorKind::NotFound, err);
    case EBUSY:
    case EWOULDBLOCK:  // flock(LOCK_NB) on a port someone holds
      return Of(ErrorKind::InUse, err);
    case EACCES:
    case EPERM:
    case EROFS:
      return Of(ErrorKind::Permission, err);
    case ENOTTY:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
      return Of(ErrorKind::Unsupported, err);
    default:
      // Also err == 0: a failure must never read as success.
      return Of(ErrorKind::Io, err);
  }
}

std::string Status::Message() const {
  std::string text = KindName(kind);
  if (sysErrno != 0) {
    char buffer[128];
    text += ": ";
    text += strerror_r(sysErrno, buffer, sizeof buffer);  // GNU variant
  }
  return text;
}

}  // namespace comm
