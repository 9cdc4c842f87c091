#include "trace.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace comm::detail {
namespace {

struct TraceFile {
  int fd = -1;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::mutex mutex;
  TraceFile() {
    const char* path = getenv("VANTREL_TRACE");
    if (!path || !*path) return;
    fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)  // the program still runs, untraced
      fprintf(stderr, "%s: VANTREL_TRACE=%s: %s; no trace\n", program_invocation_short_name, path,
              strerror(errno));
  }
};

TraceFile& File() {
  static TraceFile file;
  return file;
}

// "2026-12-31 10:31:02.123456 +1.234567": wall clock and time since the
// first traced call.
std::string Stamp(const TraceFile& file) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  char wall[32];
  strftime(wall, sizeof wall, "%Y-%m-%d %H:%M:%S", &local);
  double since =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - file.start).count();
  char text[80];
  snprintf(text, sizeof text, "%s.%06ld +%.6f", wall, now.tv_nsec / 1000, since);
  return text;
}

}  // namespace

bool TraceOn() { return File().fd >= 0; }

void Trace(const std::string& text) {
  TraceFile& file = File();
  if (file.fd < 0) return;
  std::string line = Stamp(file) + " [" + std::to_string(syscall(SYS_gettid)) + "] " + text + "\n";
  std::lock_guard lock(file.mutex);
  // One write per line: O_APPEND keeps lines whole across processes too.
  (void)!write(file.fd, line.data(), line.size());
}

void TraceBytes(const char* what, const void* data, size_t size, const Status& status) {
  if (!TraceOn()) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string hex, text;
  char two[4];
  for (size_t i = 0; i < size; ++i) {
    snprintf(two, sizeof two, "%s%02X", i ? " " : "", bytes[i]);
    hex += two;
    text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.';
  }
  std::string line =
      std::string(what) + " " + std::to_string(size) + ": " + hex + "  |" + text + "|";
  if (!status.ok()) line += " " + TraceText(status);
  Trace(line);
}

std::string TraceText(const LineSettings& s) {
  static const char* parity[] = {"none", "odd", "even", "mark", "space"};
  static const char* stop[] = {"1", "1.5", "2"};
  return std::to_string(s.baudRate) + " baud, " + std::to_string(s.dataBits) +
         " data bits, parity " + parity[static_cast<int>(s.parity)] + ", " +
         stop[static_cast<int>(s.stopBits)] + " stop bits, RTS/CTS " + (s.rtsCts ? "on" : "off");
}

std::string TraceText(const Status& s) { return s.ok() ? "ok" : "failed: " + s.Message(); }

}  // namespace comm::detail
