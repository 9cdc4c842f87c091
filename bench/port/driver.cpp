// Drives readers of a pseudo-terminal side by side: latency from the last
// byte handed to the master until the reader has it, and sustained
// throughput. Usage: port_bench [--rounds R] [--messages N] [--megabytes M]
// [--no-pin] name=command... (each command gets "<tty> latency|throughput
// <count>"; the first is the one compared with the others).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ack.h"

namespace {

struct Reader {
  std::string name;
  std::string command;
  std::vector<double> latencyUs;
  std::vector<double> throughputMBs;
  std::vector<double> bytesPerRead;
  int failures = 0;
};

// CPUs for the driver and the reader; -1 leaves the scheduler free.
int driverCpu = -1, readerCpu = -1;

void Pin(int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// The two highest CPUs this process may use, so that each run places writer
// and reader alike; migrations otherwise dominate the spread.
void ChooseCpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && readerCpu < 0; --cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    if (driverCpu < 0)
      driverCpu = cpu;
    else
      readerCpu = cpu;
  }
  if (readerCpu < 0) driverCpu = -1;
}

class Child {
 public:
  // Runs `command` on a fresh pty; false when it does not get ready.
  bool Start(const std::string& command, const char* mode, long long count) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    std::string tty = ptsname(master_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    std::string shell = command + " \"$@\"";
    std::string countText = std::to_string(count);
    pid_ = fork();
    if (pid_ == 0) {
      Pin(readerCpu);
      dup2(out[1], STDOUT_FILENO);
      execl("/bin/sh", "sh", "-c", shell.c_str(), "sh", tty.c_str(), mode, countText.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
    return pid_ > 0 && Line(10000) == "ready";
  }

  ~Child() {
    if (pid_ > 0) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    if (out_ >= 0) close(out_);
    if (master_ >= 0) close(master_);
  }

  int master() const { return master_; }

  // The next line the reader says, or nullopt after `timeoutMs`.
  std::optional<std::string> Line(int timeoutMs) {
    int64_t until = bench::MonotonicNs() + int64_t{timeoutMs} * 1000000;
    for (;;) {
      if (auto nl = pending_.find('\n'); nl != std::string::npos) {
        std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return line;
      }
      int left = static_cast<int>((until - bench::MonotonicNs()) / 1000000);
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, left) <= 0) return std::nullopt;
      char buffer[256];
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }

  bool Send(const char* data, size_t size) {
    while (size > 0) {
      ssize_t n = write(master_, data, size);
      if (n > 0) {
        data += n;
        size -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, 5000) <= 0) return false;
    }
    return true;
  }

 private:
  int master_ = -1;
  int out_ = -1;
  pid_t pid_ = -1;
  std::string pending_;
};

// All readers run at once, each on its own pty, and the messages go to them
// in turn: drift in the machine's load falls on all of them alike.
void MeasureLatency(std::vector<Reader>& readers, int messages, int round) {
  std::vector<std::unique_ptr<Child>> children;
  for (Reader& reader : readers) {
    children.push_back(std::make_unique<Child>());
    if (!children.back()->Start(reader.command, "latency", messages)) {
      ++reader.failures;
      children.back().reset();
    }
  }
  for (int i = 0; i < messages; ++i) {
    for (size_t k = 0; k < readers.size(); ++k) {
      size_t which = (k + static_cast<size_t>(i + round)) % readers.size();
      Child* child = children[which].get();
      if (!child) continue;
      usleep(200);  // let the reader go back to its wait, as between real replies
      int64_t sent = bench::MonotonicNs();
      auto line = child->Send("x", 1) ? child->Line(5000) : std::nullopt;
      if (!line) {
        ++readers[which].failures;
        children[which].reset();
        continue;
      }
      readers[which].latencyUs.push_back(static_cast<double>(std::atoll(line->c_str()) - sent) /
                                         1000.0);
    }
  }
}

void MeasureThroughput(Reader& reader, long long bytes) {
  reader.throughputMBs.push_back(0);  // one slot per round, 0 when it failed
  Child child;
  if (!child.Start(reader.command, "throughput", bytes)) {
    ++reader.failures;
    return;
  }
  std::vector<char> block(65536);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i);
  int64_t start = bench::MonotonicNs();
  for (long long left = bytes; left > 0;) {
    size_t n = static_cast<size_t>(std::min<long long>(left, block.size()));
    if (!child.Send(block.data(), n)) {
      ++reader.failures;
      return;
    }
    left -= static_cast<long long>(n);
  }
  auto line = child.Line(20000);
  if (!line) {
    ++reader.failures;
    return;
  }
  long long done = 0, reads = 0;
  if (std::sscanf(line->c_str(), "%lld %lld", &done, &reads) < 1) {
    ++reader.failures;
    return;
  }
  double seconds = static_cast<double>(done - start) / 1e9;
  reader.throughputMBs.back() = static_cast<double>(bytes) / seconds / 1e6;
  if (reads > 0) reader.bytesPerRead.push_back(static_cast<double>(bytes) / reads);
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 8, messages = 250;
  long long megabytes = 4;
  bool pin = true;
  std::vector<Reader> readers;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--messages" && i + 1 < argc) {
      messages = std::atoi(argv[++i]);
    } else if (arg == "--megabytes" && i + 1 < argc) {
      megabytes = std::atoll(argv[++i]);
    } else if (arg == "--no-pin") {
      pin = false;
    } else if (auto eq = arg.find('='); eq != std::string::npos) {
      Reader reader;
      reader.name = arg.substr(0, eq);
      reader.command = arg.substr(eq + 1);
      readers.push_back(reader);
    }
  }
  if (readers.empty()) {
    std::fprintf(stderr,
                 "usage: %s [--rounds R] [--messages N] [--megabytes M] [--no-pin] "
                 "name=command...\n",
                 argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (pin) {
    ChooseCpus();
    Pin(driverCpu);
    std::printf("driver on CPU %d, readers on CPU %d\n", driverCpu, readerCpu);
  }

  // Throughput runs one reader at a time, each round starting with another.
  for (int round = 0; round < rounds; ++round) {
    MeasureLatency(readers, messages, round);
    for (size_t k = 0; k < readers.size(); ++k)
      MeasureThroughput(readers[(k + static_cast<size_t>(round)) % readers.size()],
                        megabytes * 1000000);
  }

  std::printf("%-12s %10s %10s %10s %8s %10s %10s %7s\n", "reader", "lat p50", "lat p10", "lat p90",
              "samples", "MB/s p50", "B/read", "failed");
  std::map<std::string, std::pair<double, double>> medians;
  for (const Reader& r : readers) {
    std::vector<double> done;
    for (double v : r.throughputMBs)
      if (v > 0) done.push_back(v);
    double lat = Quantile(r.latencyUs, 0.5), tput = Quantile(done, 0.5);
    medians[r.name] = {lat, tput};
    std::printf("%-12s %8.1fus %8.1fus %8.1fus %8zu %10.1f %10.0f %7d\n", r.name.c_str(), lat,
                Quantile(r.latencyUs, 0.1), Quantile(r.latencyUs, 0.9), r.latencyUs.size(), tput,
                Quantile(r.bytesPerRead, 0.5), r.failures);
  }

  // Throughput drifts with the machine more than readers differ, so each
  // reader is compared with ours round by round (runs next to each other).
  const Reader& ours = readers.front();
  std::printf(
      "\nratios of %s to each (latency of medians: lower is better; throughput, median\n"
      "of per-round ratios: higher is better)\n",
      ours.name.c_str());
  for (const Reader& r : readers) {
    if (&r == &ours) continue;
    std::vector<double> paired;
    for (size_t i = 0; i < r.throughputMBs.size() && i < ours.throughputMBs.size(); ++i)
      if (r.throughputMBs[i] > 0 && ours.throughputMBs[i] > 0)
        paired.push_back(ours.throughputMBs[i] / r.throughputMBs[i]);
    double lat = medians[r.name].first;
    std::printf("  vs %-12s latency %.2fx  throughput %.2fx\n", r.name.c_str(),
                lat > 0 ? medians[ours.name].first / lat : 0.0, Quantile(paired, 0.5));
  }
  return 0;
}
