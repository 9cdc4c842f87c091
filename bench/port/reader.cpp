// Readers of a tty for the port benchmark: our Port, and a bare poll loop as
// the floor of what any reader can do.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "ack.h"
#include "comm/port.h"

namespace {

constexpr size_t kBuffer = 65536;

int RunPort(const bench::ReaderArgs& args) {
  comm::Port port;
  if (comm::Status s = port.Open(args.tty); !s) {
    std::fprintf(stderr, "open %s: %s\n", args.tty, s.Message().c_str());
    return 1;
  }
  port.Configure({115200, 8, comm::Parity::None, comm::StopBits::One, false});
  std::vector<char> buffer(kBuffer);
  bench::Tally tally(args);
  bench::Say("ready");
  for (;;) {
    if (port.WaitForInput(0, 1) != comm::WaitResult::Ready) return 1;
    size_t got = 0;
    if (!port.Read(buffer.data(), buffer.size(), got)) return 1;
    if (got > 0 && tally.Got(got)) return 0;
  }
}

int RunPoll(const bench::ReaderArgs& args) {
  int fd = open(args.tty, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 1;
  termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
  std::vector<char> buffer(kBuffer);
  bench::Tally tally(args);
  bench::Say("ready");
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) return 1;
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0) return 1;
    if (n > 0 && tally.Got(static_cast<size_t>(n))) return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s port|poll <tty> latency|throughput <count>\n", argv[0]);
    return 2;
  }
  bench::ReaderArgs args = bench::ParseReaderArgs(argc, argv, 2);
  return std::strcmp(argv[1], "poll") == 0 ? RunPoll(args) : RunPort(args);
}
