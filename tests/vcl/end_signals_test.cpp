// SIGINT, SIGTERM and SIGHUP end the program through the message loop:
// never inside a handler, in nested loops too, and once. Each case runs in a
// child process (the handlers are the process's own).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "vcl/vcl.h"

namespace vcl::testing {
namespace {

struct Seen {
  std::vector<int> left;  // the signals `leave` ran for
  std::vector<int> ended;
};

// A child's verdict is its exit code: 0 when all held.
void EndIf(bool failed, int code) {
  if (failed) _exit(code);
}

class EndSignalsDeathTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A signal that arrives while a handler runs waits for it: the handler
// finishes its work (a file written whole), then the program leaves.
void ArrivesInsideAHandler(int signo) {
  TApplication app;
  VirtualClock clock;
  app.scheduler().SetClock(&clock);
  Application = &app;
  Seen seen;
  bool finished = false;
  app.EndOnSignals([&](int s) {
    EndIf(!finished, 2);
    seen.left.push_back(s);
  });
  app.EndProcess = [&](int s) { seen.ended.push_back(s); };
  app.Post([&] {
    raise(signo);
    EndIf(!seen.left.empty(), 3);  // not here, in the middle
    finished = true;
  });
  app.ProcessMessages();
  app.ProcessMessages();  // the next turn of the loop
  EndIf(seen.left != std::vector<int>{signo}, 4);
  EndIf(seen.ended != std::vector<int>{signo}, 5);
  app.ProcessMessages();
  EndIf(seen.left.size() != 1, 6);  // told once
  Application = nullptr;
  _exit(0);
}

TEST_P(EndSignalsDeathTest, ALoopTurnAfterTheHandlerLeaves) {
  EXPECT_EXIT(ArrivesInsideAHandler(GetParam()), ::testing::ExitedWithCode(0), "");
}

// A modal box's nested loop (a question left open) sees it too.
void ArrivesDuringANestedLoop(int signo) {
  TApplication app;
  VirtualClock clock;
  app.scheduler().SetClock(&clock);
  Application = &app;
  int left = 0;
  app.EndOnSignals([&](int) { ++left; });
  app.EndProcess = [&](int s) { _exit(left == 1 && s == signo ? 0 : 7); };
  app.Post([&] {
    raise(signo);
    for (int i = 0; i < 3; ++i) app.ProcessMessages();  // as a message box waits
    _exit(8);                                           // the program went on past the signal
  });
  app.ProcessMessages();
  _exit(9);
}

TEST_P(EndSignalsDeathTest, ANestedLoopLeavesToo) {
  EXPECT_EXIT(ArrivesDuringANestedLoop(GetParam()), ::testing::ExitedWithCode(0), "");
}

// Without EndProcess the process dies of the signal itself, as a parent
// (a shell, a service manager) expects.
void EndsByTheSignal(int signo) {
  TApplication app;
  VirtualClock clock;
  app.scheduler().SetClock(&clock);
  Application = &app;
  app.EndOnSignals([](int) {});
  raise(signo);
  app.ProcessMessages();
  _exit(10);
}

TEST_P(EndSignalsDeathTest, TheProcessEndsByTheSignal) {
  EXPECT_EXIT(EndsByTheSignal(GetParam()), ::testing::KilledBySignal(GetParam()), "");
}

// Idle on the real clock with no widget set: the signal ends the wait.
void WakesAnIdleLoop(int signo) {
  TApplication app;
  Application = &app;
  app.EndOnSignals([](int) {});
  app.EndProcess = [&](int) { app.Terminate(); };
  std::thread([signo] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), signo);
  }).detach();
  app.HandleMessage();  // nothing due: waits for ever unless woken
  app.ProcessMessages();
  _exit(app.Terminated() ? 0 : 11);
}

TEST_P(EndSignalsDeathTest, AnIdleLoopWakes) {
  EXPECT_EXIT(WakesAnIdleLoop(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsDeathTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// nohup's SIGHUP stays ignored: the program was asked to outlive its terminal.
void KeepsAnIgnoredSignalIgnored() {
  signal(SIGHUP, SIG_IGN);
  TApplication app;
  VirtualClock clock;
  app.scheduler().SetClock(&clock);
  Application = &app;
  bool left = false;
  app.EndOnSignals([&](int) { left = true; });
  app.EndProcess = [](int) { _exit(12); };
  raise(SIGHUP);
  app.ProcessMessages();
  _exit(left ? 13 : 0);
}

TEST(EndSignalsIgnoredDeathTest, AnIgnoredSignalStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(KeepsAnIgnoredSignalIgnored(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vcl::testing
