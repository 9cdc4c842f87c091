#pragma once
// The vantrel-emulator binary run as a child with a private config folder,
// and a host that opens its pseudo-terminal like a serial port. Every wait
// is bounded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace emulator::testing {

inline int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class EmulatorProcess {
 public:
  ~EmulatorProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    if (out_ >= 0) ::close(out_);
  }

  // Starts the binary and waits (at most 5 s) for its "link device" line;
  // false when it exits first or prints nothing.
  bool Start(const std::vector<std::string>& args, const std::string& xdgConfigHome,
             const std::string& stderrFile) {
    if (!Spawn(args, xdgConfigHome, stderrFile)) return false;
    std::string line;
    if (!ReadOutput(line, 5000) || line.empty() || line.back() != '\n') return false;
    std::istringstream words(line);
    words >> link >> device;
    return !link.empty() && !device.empty();
  }

  bool Spawn(const std::vector<std::string>& args, const std::string& xdgConfigHome,
             const std::string& stderrFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.push_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + xdgConfigHome);
    std::vector<std::string> argv = prefix;
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    if (out_ >= 0) ::close(out_);  // spawned again: the last child's stdout
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int spawned = ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr,
                                      Pointers(argv).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    if (spawned != 0) pid_ = -1;
    return spawned == 0;
  }

  // Everything the child writes to stdout until it closes it (at most `ms`).
  std::string ReadAll(int ms) {
    std::string text;
    const int64_t end = MonotonicMs() + ms;
    for (int64_t left; (left = end - MonotonicMs()) > 0;) {
      pollfd p = {out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, n);
    }
    return text;
  }

  // Reads stdout until a line has ended (at most `ms`).
  bool ReadOutput(std::string& text, int ms) {
    const int64_t end = MonotonicMs() + ms;
    for (;;) {
      if (!text.empty() && text.back() == '\n') return true;
      const int64_t left = end - MonotonicMs();
      if (left <= 0) return false;
      pollfd p = {out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return !text.empty();
      text.append(buffer, n);
    }
  }

  // Sends `signal` and waits at most 5 s for the exit; then kills. Returns
  // the exit code, or -1 when it had to be killed or died of a signal.
  int Stop(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    return Wait(5000);
  }

  // Waits at most `ms` for the child to end by itself.
  int Wait(int ms) {
    if (pid_ <= 0) return -1;  // waitpid and kill would take -1 as "every process"
    const int64_t end = MonotonicMs() + ms;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (MonotonicMs() > end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // CPU time used so far, user and system, in seconds.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / ::sysconf(_SC_CLK_TCK);
  }

  pid_t pid() const { return pid_; }
  std::string link, device;
  std::string program = VANTREL_EMULATOR;
  std::vector<std::string> prefix;  // a command that runs it, e.g. setpriv ...

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  }

  pid_t pid_ = -1;
  int out_ = -1;
};

// A host holding the emulator's port, in raw mode.
class PtyHost {
 public:
  explicit PtyHost(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio;
    if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~PtyHost() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  bool Write(const std::string& bytes) {
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Reads until `size` bytes have come or `ms` have passed.
  std::string Read(size_t size, int ms = 3000) {
    int reads = 0;
    return ReadCounting(size, reads, ms);
  }
  // Like Read, but counts the read() calls that brought bytes: each takes
  // all that is waiting then.
  std::string ReadCounting(size_t size, int& reads, int ms = 3000) {
    std::string got;
    reads = 0;
    const int64_t end = MonotonicMs() + ms;
    while (got.size() < size) {
      const int64_t left = end - MonotonicMs();
      if (left <= 0) break;
      pollfd p = {fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, size - got.size()));
      if (n > 0) {
        got.append(buffer, n);
        ++reads;
      }
    }
    return got;
  }
  // Sends a request and reads as many bytes as `expected` holds.
  std::string Ask(const std::string& request, const std::string& expected) {
    if (!Write(request)) return "(write failed)";
    return Read(expected.size());
  }

 private:
  int fd_ = -1;
};

}  // namespace emulator::testing
