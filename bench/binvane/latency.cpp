// A reply's way from its last byte on the pseudo-terminal to the GUI thread,
// three ways in one run on fresh pseudo-terminals:
//   binvane      SerialCom's reader -> ReceiveBytes -> posted to the GUI
//                thread -> ReplyAssembler -> DispatchReply (the real units)
//   qserialport  QSerialPort's readyRead on a Qt event loop, frame complete
//   poll         a bare loop: poll for input, then 1 ms of quiet, then read
// Each sample: the far end writes a 4-byte flow-control reply in one write;
// the time runs from that write's return to the frame being handled. Then the
// port stays open and idle for a second: how often the GUI thread woke in it
// (voluntary context switches) and, for Binvane, whether a timer ran.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "raw_pty.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSamples = 300;
constexpr auto kGap = std::chrono::milliseconds(4);

// Alternating replies, so every one changes the check box.
std::string Reply(int i) { return std::string("\x15\x02", 2) + char((i + 1) & 1) + char(0); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the far end on its own thread: one reply per sample, waiting for the
// receiver to stamp it. `handled` is set by the receiver with its time.
std::vector<double> FarEnd(int master, std::atomic<int64_t>& handled) {
  std::vector<double> ms;
  for (int i = 0; i < kSamples; ++i) {
    std::this_thread::sleep_for(kGap);
    handled.store(0);
    std::string r = Reply(i);
    if (write(master, r.data(), r.size()) != static_cast<ssize_t>(r.size())) break;
    auto sent = Clock::now().time_since_epoch().count();
    auto until = Clock::now() + std::chrono::seconds(2);
    while (handled.load() == 0 && Clock::now() < until) std::this_thread::yield();
    if (handled.load() == 0) {
      std::fprintf(stderr, "sample %d lost\n", i);
      continue;
    }
    ms.push_back((handled.load() - sent) / 1e6);
  }
  return ms;
}

int64_t Now() { return Clock::now().time_since_epoch().count(); }

constexpr auto kIdle = std::chrono::seconds(1);

// Times the calling thread gave up the CPU to wait: its wake-ups.
long Waits() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

struct Run {
  std::vector<double> ms;
  long idleWakeUps = -1;
  bool idleTimer = false;  // a timer was running while the port was idle
};

Run Binvane() {
  Pty pty;
  char dir[] = "/tmp/binvane-bench-XXXXXX";
  setenv("XDG_CONFIG_HOME", mkdtemp(dir), 1);
  vcl::Application = new vcl::TApplication;
  vcl::Application->CreateForm(Form1);
  std::atomic<int64_t> handled{0};
  // The first thing DispatchReply does with a flow-control reply is to set
  // the check box, whose click handler then runs: stamp there.
  auto original = Form1->Hw_flow_Chk->OnClick;
  Form1->Hw_flow_Chk->OnClick = [&, original](vcl::TObject* s) {
    handled.store(Now());
    if (original) original(s);
  };
  SerialPort = new SerialCom(ReceiveBytes, Form1);
  if (SerialPort->Open(pty.slave.c_str(), 115200, 8, 0, 0) != 0) {
    std::fprintf(stderr, "binvane: open failed\n");
    return {};
  }
  std::atomic<bool> sampled{false}, idled{false};
  Run run;
  std::thread far([&] {
    run.ms = FarEnd(pty.master, handled);
    sampled = true;
    vcl::Application->Post([] {});
    std::this_thread::sleep_for(kIdle);
    idled = true;
    vcl::Application->Post([] {});
  });
  while (!sampled) vcl::Application->HandleMessage();
  long before = Waits();
  while (!idled) {
    run.idleTimer = run.idleTimer || vcl::Application->scheduler().NextDue().has_value();
    vcl::Application->HandleMessage();
  }
  run.idleWakeUps = Waits() - before;
  far.join();
  SerialPort->Close();
  delete SerialPort;
  SerialPort = nullptr;
  delete vcl::Application;
  vcl::Application = nullptr;
  return run;
}

Run QtSerialPort(int argc, char** argv) {
  Pty pty;
  QCoreApplication app(argc, argv);
  QSerialPort port(QString::fromStdString(pty.slave));
  port.setBaudRate(115200);
  if (!port.open(QIODevice::ReadWrite)) {
    std::fprintf(stderr, "qserialport: open failed\n");
    return {};
  }
  std::atomic<int64_t> handled{0};
  QByteArray pending;
  QObject::connect(&port, &QSerialPort::readyRead, [&] {
    pending += port.readAll();
    while (pending.size() >= 2 && pending.size() >= 2 + static_cast<uint8_t>(pending[1])) {
      pending.remove(0, 2 + static_cast<uint8_t>(pending[1]));
      handled.store(Now());
    }
  });
  Run run;
  long before = 0;
  std::thread far([&] {
    run.ms = FarEnd(pty.master, handled);
    QMetaObject::invokeMethod(
        &app, [&] { before = Waits(); }, Qt::QueuedConnection);
    std::this_thread::sleep_for(kIdle);
    QMetaObject::invokeMethod(
        &app,
        [&] {
          run.idleWakeUps = Waits() - before;
          app.quit();
        },
        Qt::QueuedConnection);
  });
  app.exec();
  far.join();
  return run;
}

std::vector<double> BarePoll() {
  Pty pty;
  int fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  std::atomic<int64_t> handled{0};
  std::atomic<bool> done{false};
  std::thread reader([&] {
    uint8_t buffer[512];
    std::string pending;
    while (!done) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      // 1 ms of quiet, as the Win32 inter-byte timeout gives.
      int seen = 0, now = 0;
      ioctl(fd, FIONREAD, &seen);
      for (;;) {
        poll(nullptr, 0, 1);
        ioctl(fd, FIONREAD, &now);
        if (now <= seen || now >= 512) break;
        seen = now;
      }
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) continue;
      pending.append(reinterpret_cast<char*>(buffer), n);
      while (pending.size() >= 2 && pending.size() >= 2u + static_cast<uint8_t>(pending[1])) {
        pending.erase(0, 2 + static_cast<uint8_t>(pending[1]));
        handled.store(Now());
      }
    }
  });
  std::vector<double> ms = FarEnd(pty.master, handled);
  done = true;
  reader.join();
  close(fd);
  return ms;
}

void Print(const char* name, const std::vector<double>& ms) {
  std::vector<double> s = ms;
  std::sort(s.begin(), s.end());
  auto at = [&](double q) {
    return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(q * s.size()))];
  };
  std::printf("%-12s samples %3zu  median %.3f ms  p90 %.3f ms  p99 %.3f ms\n", name, s.size(),
              at(0.5), at(0.9), at(0.99));
}

}  // namespace

int main(int argc, char** argv) {
  Run ours = Binvane();
  Run qt = QtSerialPort(argc, argv);
  std::vector<double> bare = BarePoll();
  std::printf("reply latency, last byte on the pty -> frame handled on the GUI thread\n");
  Print("binvane", ours.ms);
  Print("qserialport", qt.ms);
  Print("poll+1ms", bare);
  double goal = Median(qt.ms) + 0.2;
  bool met = !ours.ms.empty() && Median(ours.ms) <= goal;
  std::printf("goal: binvane median <= qserialport median + 0.2 ms = %.3f ms: %s (%.3f ms)\n", goal,
              met ? "met" : "NOT met", Median(ours.ms));
  std::printf(
      "GUI thread wake-ups in %lld s with the port open and idle: binvane %ld, "
      "qserialport %ld\n",
      static_cast<long long>(kIdle.count()), ours.idleWakeUps, qt.idleWakeUps);
  bool quiet = !ours.idleTimer && ours.idleWakeUps >= 0 && ours.idleWakeUps <= 3;
  std::printf("goal: no timer runs and at most 3 wake-ups while the port is idle: %s\n",
              quiet ? "met" : (ours.idleTimer ? "NOT met: a timer ran" : "NOT met"));
  return 0;
}
