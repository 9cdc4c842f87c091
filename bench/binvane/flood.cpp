// A flood of replies on the line while the user clicks: the time from a
// click to its handler, the peak memory, and whether every reply was
// handled. Two readers, each in a process of its own (memory is per
// process), on fresh pseudo-terminals, with the same far end and clicks:
//   binvane      the real units with their Qt peers: SerialCom's reader ->
//                the window's receiver -> ReplyAssembler -> DispatchReply,
//                which ticks the flow-control box for every reply
//   qserialport  a Qt window with QSerialPort: readyRead, frames cut, the
//                same box ticked for every reply
// The far end sends alternating flow-control replies (4 bytes each) for
// kFloodSeconds, paced at a line rate (10 bits a byte) or as fast as the
// pty takes them. Every kClickEveryMs a mouse press and release go to the
// "Save" button through Qt's event queue, as a click of the user's does;
// the time runs from posting them to the button's handler.
//
// Usage: binvane-flood            (runs both readers at both rates)
//        binvane-flood binvane|qserialport RATE   (one run; RATE 0 = unpaced)
// Needs no display: the Qt platform is "offscreen".
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "raw_pty.h"
#include "vcl/WidgetSet.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFloodSeconds = 4;
constexpr int kClickEveryMs = 100;
constexpr int kReply = 4;           // bytes of one flow-control reply
constexpr int kLineRate = 1382400;  // the fastest rate of the adapter's table
constexpr long kFlatKb = 8 * 1024;

int64_t Now() { return Clock::now().time_since_epoch().count(); }

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// What one run measured.
struct Figures {
  std::vector<double> clickMs;
  int clicksLost = 0;
  long rssStartKb = 0, rssPeakKb = 0, rssEndKb = 0;
  long long repliesSent = 0;
  std::atomic<long long> repliesHandled{0};
};

// The far end, the clicker and the memory sampler, on threads of their own.
// `click` posts one click on the GUI thread's queue; `clicked` is stamped by
// the handler. Returns once the flood is over and every reply handled (or
// the reader gave up for 20 s).
void Drive(int master, int rate, Figures& f, const std::function<void()>& click,
           std::atomic<int64_t>& clicked, std::atomic<bool>& finished) {
  std::atomic<bool> flooding{true};
  f.rssStartKb = RssKb();
  std::thread sampler([&] {
    while (!finished) {
      f.rssPeakKb = std::max(f.rssPeakKb, RssKb());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::thread clicker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the flood is under way
    while (flooding) {
      clicked = 0;
      int64_t posted = Now();
      click();
      auto until = Clock::now() + std::chrono::seconds(5);
      while (clicked == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (clicked == 0)
        ++f.clicksLost;
      else
        f.clickMs.push_back((clicked - posted) / 1e6);
      std::this_thread::sleep_for(std::chrono::milliseconds(kClickEveryMs));
    }
  });
  // Alternating replies, so that each one changes the box (which starts
  // clear); writes go on where the last one ended, so the alternation holds.
  std::string chunk;
  for (int i = 0; i < 1024; ++i) chunk += std::string("\x15\x02", 2) + char((i + 1) & 1) + char(0);
  const double bytesPerSecond = rate > 0 ? rate / 10.0 : 0;
  auto start = Clock::now(), end = start + std::chrono::seconds(kFloodSeconds);
  long long sentBytes = 0;
  while (Clock::now() < end) {
    size_t from = static_cast<size_t>(sentBytes % static_cast<long long>(chunk.size()));
    size_t n = chunk.size() - from;
    if (rate > 0) {
      // Whole replies only, as many as the line has carried by now.
      double due = std::chrono::duration<double>(Clock::now() - start).count() * bytesPerSecond;
      long long allowed = static_cast<long long>(due) / kReply * kReply - sentBytes;
      if (allowed <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      n = std::min<size_t>(n, static_cast<size_t>(allowed));
    }
    ssize_t w = write(master, chunk.data() + from, n);  // blocks while the reader holds back
    if (w <= 0) break;
    // A partial write: finish the reply, so the count stays in whole replies.
    while (w % kReply != 0) {
      ssize_t more = write(master, chunk.data() + from + w, kReply - w % kReply);
      if (more <= 0) break;
      w += more;
    }
    sentBytes += w;
  }
  flooding = false;
  f.repliesSent = sentBytes / kReply;
  clicker.join();
  auto until = Clock::now() + std::chrono::seconds(20);
  while (f.repliesHandled < f.repliesSent && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  f.rssEndKb = RssKb();
  finished = true;
  sampler.join();
}

void Report(const char* name, int rate, Figures& f) {
  std::vector<double> s = f.clickMs;
  std::sort(s.begin(), s.end());
  auto at = [&](double q) {
    return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(q * s.size()))];
  };
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, rate > 0 ? "%d baud" : "unpaced", rate);
  std::printf(
      "%-12s %-13s clicks %3zu (lost %d)  median %7.2f ms  max %8.2f ms  "
      "replies %8lld of %8lld  memory start %6.1f MB peak %6.1f MB end %6.1f MB\n",
      name, rateText, s.size(), f.clicksLost, at(0.5), s.empty() ? 0 : s.back(),
      f.repliesHandled.load(), f.repliesSent, f.rssStartKb / 1024.0, f.rssPeakKb / 1024.0,
      f.rssEndKb / 1024.0);
  if (std::strcmp(name, "binvane") == 0 && rate == kLineRate) {
    bool quick = !s.empty() && f.clicksLost == 0 && s.back() < 100.0;
    bool whole = f.repliesHandled == f.repliesSent;
    bool flat = f.rssPeakKb - f.rssStartKb < kFlatKb;
    std::printf(
        "goal at %d baud: click to handler under 100 ms: %s; every reply handled: %s; "
        "memory flat (peak under start + %ld MB): %s\n",
        kLineRate, quick ? "met" : "NOT met", whole ? "met" : "NOT met", kFlatKb / 1024,
        flat ? "met" : "NOT met");
  }
  std::fflush(stdout);
}

// A press and a release at the button's centre, through Qt's event queue
// (any thread may post).
void PostClick(QWidget* button) {
  QPointF at(button->width() / 2.0, button->height() / 2.0);
  QPointF global = button->mapToGlobal(at);
  QCoreApplication::postEvent(
      button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier));
  QCoreApplication::postEvent(
      button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier));
}

// GUI thread, before any click is posted: Qt makes its default pointing
// device on first use, and it must belong to the GUI thread.
QPushButton* FindButton(const QString& text) {
  QPointingDevice::primaryPointingDevice();
  for (QWidget* w : QApplication::allWidgets())
    if (auto* b = qobject_cast<QPushButton*>(w); b && b->text() == text) return b;
  return nullptr;
}

int RunBinvane(int argc, char** argv, int rate) {
  Pty pty;
  char dir[] = "/tmp/binvane-flood-XXXXXX";
  setenv("XDG_CONFIG_HOME", mkdtemp(dir), 1);
  vcl::TApplication app;
  vcl::Application = &app;
  app.SetWidgetSet(vcl::CreateWidgetSet("qt", argc, argv));
  app.CreateForm(Form1);
  Form1->Show();
  Figures f;
  std::atomic<int64_t> clicked{0};
  std::atomic<bool> finished{false};
  Form1->Button5->SetEnabled(true);
  Form1->Button5->OnClick = [&](vcl::TObject*) { clicked = Now(); };
  auto tick = Form1->Hw_flow_Chk->OnClick;
  Form1->Hw_flow_Chk->OnClick = [&, tick](vcl::TObject* s) {
    ++f.repliesHandled;
    if (tick) tick(s);
  };
  for (int i = 0; i < 20; ++i) app.ProcessMessages();  // peers laid out and shown
  QPushButton* save = FindButton("Save");
  if (!save) {
    std::fprintf(stderr, "binvane: no Save button\n");
    return 1;
  }
  SerialPort = new SerialCom(ReceiveBytes, Form1);
  if (SerialPort->Open(pty.slave.c_str(), 115200, 8, 0, 0) != 0) {
    std::fprintf(stderr, "binvane: open failed\n");
    return 1;
  }
  std::thread driver([&] {
    Drive(
        pty.master, rate, f, [save] { PostClick(save); }, clicked, finished);
    app.Post([] {});
  });
  while (!finished) app.HandleMessage();
  driver.join();
  SerialPort->Close();
  Report("binvane", rate, f);
  delete SerialPort;
  SerialPort = nullptr;
  return 0;
}

int RunQt(int argc, char** argv, int rate) {
  Pty pty;
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* box = new QCheckBox("Hardware Flow Control");
  auto* save = new QPushButton("Save");
  layout->addWidget(box);
  layout->addWidget(save);
  window.show();
  Figures f;
  std::atomic<int64_t> clicked{0};
  std::atomic<bool> finished{false};
  QObject::connect(save, &QPushButton::clicked, [&] { clicked = Now(); });
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  FindButton("Save");
  QSerialPort port(QString::fromStdString(pty.slave));
  port.setBaudRate(115200);
  port.setFlowControl(QSerialPort::HardwareControl);
  if (!port.open(QIODevice::ReadWrite)) {
    std::fprintf(stderr, "qserialport: open failed\n");
    return 1;
  }
  QByteArray pending;
  QObject::connect(&port, &QSerialPort::readyRead, [&] {
    pending += port.readAll();
    qsizetype at = 0;
    while (pending.size() - at >= 2 && pending.size() - at >= 2 + uint8_t(pending[at + 1])) {
      box->setChecked(pending[at + 2] != 0);
      ++f.repliesHandled;
      at += 2 + uint8_t(pending[at + 1]);
    }
    pending.remove(0, at);
  });
  std::thread driver([&] {
    Drive(
        pty.master, rate, f, [save] { PostClick(save); }, clicked, finished);
    QMetaObject::invokeMethod(
        &app, [&] { app.quit(); }, Qt::QueuedConnection);
  });
  app.exec();
  driver.join();
  Report("qserialport", rate, f);
  return 0;
}

int RunChild(const char* self, const char* which, int rate) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string r = std::to_string(rate);
    execl(self, self, which, r.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc == 3) {
    int rate = std::atoi(argv[2]);
    if (std::strcmp(argv[1], "binvane") == 0) return RunBinvane(argc, argv, rate);
    if (std::strcmp(argv[1], "qserialport") == 0) return RunQt(argc, argv, rate);
    std::fprintf(stderr, "usage: %s [binvane|qserialport RATE]\n", argv[0]);
    return 2;
  }
  std::printf("flood of flow-control replies for %d s, a click every %d ms\n", kFloodSeconds,
              kClickEveryMs);
  std::fflush(stdout);
  int failed = 0;
  for (int rate : {kLineRate, 0})
    for (const char* which : {"binvane", "qserialport"})
      failed |= RunChild("/proc/self/exe", which, rate);
  return failed;
}
