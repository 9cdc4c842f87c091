#pragma once
// Results at the OS boundary: a small domain kind plus the errno that caused it.
#include <string>

namespace comm {

enum class ErrorKind { None, NotFound, InUse, Permission, Unsupported, Io };

struct Status {
  ErrorKind kind = ErrorKind::None;
  int sysErrno = 0;  // 0 when the failure is ours, not the OS's

  bool ok() const { return kind == ErrorKind::None; }
  explicit operator bool() const { return ok(); }
  std::string Message() const;  // "in use: Device or resource busy"

  static Status Ok() { return {}; }
  static Status FromErrno(int err);  // the one errno → kind mapping
  static Status Of(ErrorKind k, int err = 0) { return {k, err}; }
};

const char* KindName(ErrorKind kind);

}  // namespace comm
