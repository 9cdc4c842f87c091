#pragma once
// The port layer's trace of one test process, in a temporary file. The trace
// file is chosen at the first traced call, so one must exist before any port
// is listed or opened, and only one per process.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

class TraceCapture {
 public:
  TraceCapture() {
    const int fd = mkstemp(path_);
    if (fd >= 0) close(fd);
    setenv("VANTREL_TRACE", path_, 1);
  }
  ~TraceCapture() {
    unlink(path_);
    unsetenv("VANTREL_TRACE");
    unsetenv("VANTREL_TRACE_SECRETS");
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  std::string Text() const {
    std::stringstream text;
    text << std::ifstream(path_).rdbuf();
    return text.str();
  }
  // Whether `secret` shows in the trace, as text or as its bytes' hex.
  bool Shows(const std::string& secret) const {
    const std::string trace = Text();
    std::string hex;
    char two[4];
    for (unsigned char c : secret) {
      snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ", c);
      hex += two;
    }
    return trace.find(secret) != std::string::npos || trace.find(hex) != std::string::npos;
  }

 private:
  char path_[32] = "/tmp/trace_XXXXXX";
};
