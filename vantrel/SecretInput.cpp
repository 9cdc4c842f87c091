#include "vantrel/SecretInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vantrel/Interrupt.h"

namespace vantrel {

namespace {

// Longer than any PIN; a file or stream beyond it is no PIN.
constexpr size_t kMaxLine = 256;

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Terminal echo off while the PIN is typed, put back however the read ends.
class NoEcho {
 public:
  NoEcho() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    if (active_) std::fputs("PIN: ", stderr);
  }
  ~NoEcho() {
    if (!active_) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    std::fputs("\n", stderr);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// One line of standard input; waits in short steps so that Ctrl-C (taken by
// the signal thread) ends it with the terminal put back.
bool ReadStdinLine(std::string& line, std::string& error) {
  NoEcho quiet;
  std::string text;
  while (text.find('\n') == std::string::npos && text.size() <= kMaxLine) {
    if (Interrupted()) {
      error = "interrupted while reading the PIN";
      return false;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) {
      error = std::string("standard input: ") + std::strerror(errno);
      return false;
    }
    if (ready <= 0) continue;
    char buffer[64];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::string("standard input: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  if (FirstLine(text).size() > kMaxLine) {
    error = "standard input: a line longer than any PIN";
    return false;
  }
  line = FirstLine(text);
  return true;
}

bool IsPinFromStdin(const std::string& word) { return word == "pin=-" || word == "PC=-"; }

}  // namespace

bool ReadPinFile(const std::string& path, std::string& pin, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "--pin-file " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string text;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    error = "--pin-file " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "--pin-file " + path + ": not a regular file";
    ok = false;
  } else if (st.st_mode & (S_IRGRP | S_IROTH)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = "--pin-file " + path + ": readable by others than its owner (mode " + mode +
            "); make it private first: chmod 600 " + path;
    ok = false;
  }
  while (ok && text.size() <= kMaxLine) {
    char buffer[128];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "--pin-file " + path + ": " + std::strerror(errno);
      ok = false;
    }
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  if (!ok) return false;
  pin = FirstLine(text);
  if (pin.size() > kMaxLine) {
    error = "--pin-file " + path + ": its first line is longer than any PIN";
    return false;
  }
  if (pin.empty()) {
    error = "--pin-file " + path + ": no PIN on its first line";
    return false;
  }
  return true;
}

bool TakeSecretInputs(Invocation& in, std::string& error) {
  for (std::string& word : in.assignments) {
    if (!IsPinFromStdin(word)) continue;
    std::string pin;
    if (!ReadStdinLine(pin, error)) return false;
    if (pin.empty()) {
      error = word + ": standard input gave no PIN";
      return false;
    }
    word = word.substr(0, word.size() - 1) + pin;
  }
  if (in.pinFile.empty()) return true;
  std::string pin;
  if (!ReadPinFile(in.pinFile, pin, error)) return false;
  if (in.command == "write")
    in.assignments.push_back("pin=" + pin);
  else
    in.pin = pin;
  return true;
}

}  // namespace vantrel
