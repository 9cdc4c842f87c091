/*
 * Opens the path, checks kind and size on the open descriptor, then appends blocks to the text
 * until end of file. Checking the descriptor instead of the path means that what was checked is
 * what gets read.
 */
#include "files/read_whole.h"

#include <fcntl.h>

#include <cerrno>

namespace files {

WholeRead ReadWhole(const std::string& path, std::string& text, const ReadLimits& limits,
                    FileOps& ops) {
  text.clear();
  // O_NONBLOCK unless pipes are wanted: opening a FIFO must not wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (limits.pipes ? 0 : O_NONBLOCK);
  const int fd = ops.Open(path.c_str(), flags, 0);
  if (fd < 0) {
    return {errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed, Failed("open")};
  }
  // Each exit after the open goes through here, so the descriptor is closed once and a partly read
  // text is never handed out.
  auto done = [&](WholeRead r) {
    if (!r.whole()) text.clear();
    ops.Close(fd);
    return r;
  };
  struct stat st {};
  if (ops.Fstat(fd, &st) != 0) return done({ReadOutcome::Failed, Failed("stat")});
  if (S_ISDIR(st.st_mode)) return done({ReadOutcome::Failed, {EISDIR, "read"}});
  if (!S_ISREG(st.st_mode) && !(limits.pipes && S_ISFIFO(st.st_mode)))
    return done({ReadOutcome::NotAFile, {EINVAL, "read: not a regular file"}});
  if (st.st_size > 0 && static_cast<size_t>(st.st_size) > limits.maxBytes)
    return done({ReadOutcome::TooLarge, {EFBIG, "read"}});
  char buffer[8192];
  for (;;) {
    const ssize_t n = ops.Read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done({ReadOutcome::Failed, Failed("read")});
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // A size equal to the limit still passes. With a limit of 10000, two full blocks make 16384
    // and stop the read, so the overshoot stays within one buffer.
    if (text.size() > limits.maxBytes)  // grew while we read, or a pipe
      return done({ReadOutcome::TooLarge, {EFBIG, "read"}});
  }
  return done({});
}

}  // namespace files
