/*
 * Builds trace lines and appends them to one file that stays open for the life of the process.
 * TraceBytes turns a buffer into hex and text, masks what must not show, and passes the line to
 * Trace, which stamps and writes it. Masking draws on two sources: a process-wide list of secrets
 * filled by HideInTrace, and a per-thread count that SecretExchange objects raise while they live.
 * The list and the file each have their own mutex, and the two are not held together.
 */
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
#include <string_view>
#include <vector>

#include "comm/trace.h"

namespace comm {

namespace {

std::mutex hiddenMutex;
std::vector<std::string>& Hidden() {
  static std::vector<std::string> hidden;
  return hidden;
}
// A count rather than a flag, so that nested SecretExchange objects keep masking until the
// outermost ends; other threads' traffic is unaffected.
thread_local int secretExchanges = 0;

bool SecretsAsked() {
  const char* asked = getenv("VANTREL_TRACE_SECRETS");
  return asked && std::string_view(asked) == "1";
}

}  // namespace

void HideInTrace(std::string_view secret) {
  if (secret.empty()) return;
  std::lock_guard lock(hiddenMutex);
  for (const std::string& s : Hidden())
    if (s == secret) return;
  Hidden().emplace_back(secret);
}

SecretExchange::SecretExchange() { ++secretExchanges; }
SecretExchange::~SecretExchange() { --secretExchanges; }

}  // namespace comm

namespace comm::detail {
namespace {

// Which of `size` bytes are a hidden secret's.
std::vector<bool> SecretBytes(const unsigned char* bytes, size_t size) {
  std::vector<bool> masked(size, false);
  std::lock_guard lock(hiddenMutex);
  const std::string_view all(reinterpret_cast<const char*>(bytes), size);
  // The search resumes one byte after each match, so overlapping ones are covered: with "11"
  // hidden, all three bytes of "111" are masked.
  for (const std::string& secret : Hidden())
    for (size_t at = all.find(secret); at != std::string_view::npos; at = all.find(secret, at + 1))
      for (size_t k = 0; k < secret.size(); ++k) masked[at + k] = true;
  return masked;
}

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

// Built on first use, so the environment is read once and later changes to VANTREL_TRACE have no
// effect.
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
  // Nanoseconds are cut to microseconds and zero-padded: 5000000 ns prints as .005000.
  snprintf(text, sizeof text, "%s.%06ld +%.6f", wall, now.tv_nsec / 1000, since);
  return text;
}

}  // namespace

bool TraceOn() { return File().fd >= 0; }

void Trace(const std::string& text) {
  TraceFile& file = File();
  if (file.fd < 0) return;
  std::string line = Stamp(file) + " [" + std::to_string(syscall(SYS_gettid)) + "] " + text + "\n";
  // The stamp is taken before the lock, so lines from two threads can land slightly out of time
  // order.
  std::lock_guard lock(file.mutex);
  // One write per line: O_APPEND keeps lines whole across processes too.
  (void)!write(file.fd, line.data(), line.size());
}

void TraceBytes(const char* what, const void* data, size_t size, const Status& status,
                bool secret) {
  if (!TraceOn()) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string line = std::string(what) + " " + std::to_string(size) + ": ";
  // Looked up on each call, and it overrides both `secret` and the hidden list.
  const bool clear = SecretsAsked();
  if (!clear && (secret || secretExchanges > 0)) {
    line += "(masked: an exchange that carries a PIN)";
  } else {
    // In clear mode the vector is all false, so the loop below masks nothing.
    const std::vector<bool> masked = clear ? std::vector<bool>(size) : SecretBytes(bytes, size);
    std::string hex, text;
    char two[4];
    for (size_t i = 0; i < size; ++i) {
      if (masked[i]) {
        hex += i ? " **" : "**";
        text += '*';
        continue;
      }
      // Four chars hold the widest result: a space, two hex digits and the terminator.
      snprintf(two, sizeof two, "%s%02X", i ? " " : "", bytes[i]);
      hex += two;
      text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.';
    }
    line += hex + "  |" + text + "|";
  }
  if (!status.ok()) line += " " + TraceText(status);
  Trace(line);
}

// The enum values index these tables directly, so their order must match the enums: parity value 2
// prints "even".
std::string TraceText(const LineSettings& s) {
  static const char* parity[] = {"none", "odd", "even", "mark", "space"};
  static const char* stop[] = {"1", "1.5", "2"};
  return std::to_string(s.baudRate) + " baud, " + std::to_string(s.dataBits) +
         " data bits, parity " + parity[static_cast<int>(s.parity)] + ", " +
         stop[static_cast<int>(s.stopBits)] + " stop bits, RTS/CTS " + (s.rtsCts ? "on" : "off");
}

std::string TraceText(const Status& s) { return s.ok() ? "ok" : "failed: " + s.Message(); }

}  // namespace comm::detail
