// Timers and posted work on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vcl_fixture.h"

namespace vcl::testing {
namespace {

class SchedulerTest : public VclTest {
 protected:
  // A timer that logs "<name>@<time>" at each tick.
  TTimer* MakeTimer(const std::string& name, int interval) {
    auto* t = new TTimer(&app());
    t->SetInterval(interval);
    t->OnTimer = [this, name](TObject*) {
      log.push_back(name + "@" + std::to_string(clock_.NowMs()));
    };
    return t;
  }
  std::vector<std::string> log;
};

TEST_F(SchedulerTest, TimersFireInDueOrderEachAtItsOwnTime) {
  MakeTimer("a", 300);
  MakeTimer("b", 100);
  MakeTimer("c", 300);  // due with a and b at 300 and 600: ties go by start order
  sched().Advance(650);
  std::vector<std::string> want = {"b@100", "b@200", "a@300", "b@300", "c@300",
                                   "b@400", "b@500", "a@600", "b@600", "c@600"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(clock_.NowMs(), 650);
}

TEST_F(SchedulerTest, TimerDefaultsAreEnabledEverySecond) {
  TTimer* t = MakeTimer("t", 1000);
  EXPECT_TRUE(t->Enabled());
  EXPECT_EQ(t->Interval(), 1000);
  TTimer plain(&app());
  EXPECT_TRUE(plain.Enabled());
  EXPECT_EQ(plain.Interval(), 1000);
}

TEST_F(SchedulerTest, DisabledTimerNeverFires) {
  TTimer* t = MakeTimer("t", 100);
  t->SetEnabled(false);
  sched().Advance(10'000);
  app().ProcessMessages();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(sched().NextDue());
}

TEST_F(SchedulerTest, ReenablingAndNewIntervalRestartTheCount) {
  struct Case {
    const char* what;
    std::function<void(TTimer*)> restart;  // at time 250
    std::vector<std::string> want;         // up to time 700
  } cases[] = {
      {"re-enable",
       [](TTimer* t) {
         t->SetEnabled(false);
         t->SetEnabled(true);
       },
       {"t@100", "t@200", "t@350", "t@450", "t@550", "t@650"}},
      {"new interval",
       [](TTimer* t) { t->SetInterval(200); },
       {"t@100", "t@200", "t@450", "t@650"}},
      {"same interval: no restart",
       [](TTimer* t) { t->SetInterval(100); },
       {"t@100", "t@200", "t@300", "t@400", "t@500", "t@600", "t@700"}},
      {"enable while enabled: no restart",
       [](TTimer* t) { t->SetEnabled(true); },
       {"t@100", "t@200", "t@300", "t@400", "t@500", "t@600", "t@700"}},
  };
  for (const auto& c : cases) {
    clock_.Set(0);
    log.clear();
    TTimer* t = MakeTimer("t", 100);
    sched().Advance(250);
    c.restart(t);
    sched().Advance(450);
    EXPECT_EQ(log, c.want) << c.what;
    delete t;
  }
}

TEST_F(SchedulerTest, TimerIsNotReenteredByNestedProcessMessages) {
  auto* slow = new TTimer(&app());
  slow->SetInterval(100);
  MakeTimer("fast", 30);
  int depth = 0, maxDepth = 0, slowTicks = 0;
  slow->OnTimer = [&](TObject*) {
    ++slowTicks;
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // Let time pass inside the handler, dispatching as the programs do.
    for (int i = 0; i < 5; ++i) {
      clock_.Set(clock_.NowMs() + 50);
      app().ProcessMessages();
    }
    --depth;
  };
  sched().Advance(100);  // slow fires at 100 and runs until 350
  EXPECT_EQ(slowTicks, 1);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(clock_.NowMs(), 350);
  // The fast timer ran nested, once per dispatch it was due in.
  EXPECT_EQ(log, (std::vector<std::string>{"fast@30", "fast@60", "fast@90", "fast@150", "fast@200",
                                           "fast@250", "fast@300", "fast@350"}));
  // Once the handler returned past its due time, it is due an interval later.
  EXPECT_EQ(sched().NextDue(), 380);  // fast: 350 + 30
  sched().Advance(100);
  EXPECT_EQ(slowTicks, 2);  // at 450 = 350 + 100
  EXPECT_EQ(clock_.NowMs(), 450 + 250);
}

TEST_F(SchedulerTest, ProcessMessagesFiresEachDueTimerOnce) {
  MakeTimer("t", 100);
  clock_.Set(1000);  // ten intervals late
  app().ProcessMessages();
  app().ProcessMessages();
  EXPECT_EQ(log, std::vector<std::string>{"t@1000"});
  EXPECT_EQ(sched().NextDue(), 1100);
}

TEST_F(SchedulerTest, TimerMayStopOrDeleteItselfInItsHandler) {
  TTimer* t = MakeTimer("t", 100);
  int ticks = 0;
  t->OnTimer = [&](TObject*) {
    if (++ticks == 2) delete t;
  };
  TTimer* stopper = MakeTimer("s", 100);
  stopper->OnTimer = [&](TObject* sender) { static_cast<TTimer*>(sender)->SetEnabled(false); };
  sched().Advance(1000);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(sched().NextDue());
}

TEST_F(SchedulerTest, PostedWorkRunsBeforeTimersInPostingOrder) {
  MakeTimer("t", 100);
  clock_.Set(100);
  app().Post([&] { log.push_back("p1"); });
  app().Post([&] {
    log.push_back("p2");
    app().Post([&] { log.push_back("p4"); });  // posted while running: still before the timer
  });
  app().Post([&] { log.push_back("p3"); });
  app().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"p1", "p2", "p3", "p4", "t@100"}));
}

TEST_F(SchedulerTest, NestedDispatchKeepsPostingOrder) {
  app().Post([&] {
    log.push_back("1");
    app().ProcessMessages();  // runs 2 and 3 nested
    log.push_back("1 end");
  });
  app().Post([&] { log.push_back("2"); });
  app().Post([&] { log.push_back("3"); });
  app().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3", "1 end"}));
}

TEST_F(SchedulerTest, PostingFromOtherThreadsNeverWaitsAndKeepsEachThreadsOrder) {
  constexpr int kThreads = 4, kEach = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < kThreads) {
      }
      for (int i = 0; i < kEach; ++i) app().Post([&seen, t, i] { seen[t].push_back(i); });
    });
  // Posting finishes without this thread dispatching anything.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(sched().HasPosted());
  app().ProcessMessages();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach)) << t;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
  EXPECT_FALSE(sched().HasPosted());
}

TEST_F(SchedulerTest, PostWakesTheRealClock) {
  Scheduler s;  // real clock
  std::thread poster([&] { s.Post([] {}); });
  // Would wait for ever without the wake; a lost wake-up fails by hanging
  // only until ctest's time-out, so bound it with a deadline too.
  auto start = s.clock().NowMs();
  while (!s.HasPosted()) s.clock().WaitUntil(s.clock().NowMs() + 5000);
  poster.join();
  EXPECT_LT(s.clock().NowMs() - start, 5000);
  s.DispatchDue();
  EXPECT_FALSE(s.HasPosted());
}

TEST_F(SchedulerTest, VirtualClockRefusesToWaitForNothing) {
  EXPECT_THROW(clock_.WaitUntil(std::nullopt), ClockStalled);
  try {
    app().HandleMessage();  // no timer, nothing posted
    FAIL() << "waited for nothing";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "nothing will ever happen");
  }
}

TEST_F(SchedulerTest, HandleMessageMovesVirtualTimeToTheNextTimer) {
  MakeTimer("t", 250);
  app().HandleMessage();
  EXPECT_EQ(log, std::vector<std::string>{"t@250"});
  app().Post([&] { log.push_back("p"); });
  app().HandleMessage();  // something is ready: no waiting
  EXPECT_EQ(clock_.NowMs(), 250);
  EXPECT_EQ(log.back(), "p");
}

TEST_F(SchedulerTest, StoredTimerStartsOnlyWhenLoaded) {
  TForm form(&app());
  form.SetLoading(true);
  auto* t = new TTimer(&form);
  t->OnTimer = [&](TObject*) { log.push_back("t"); };
  t->SetInterval(100);
  sched().Advance(1000);
  EXPECT_TRUE(log.empty());  // not yet started
  t->SetLoading(false);
  t->Loaded();
  sched().Advance(100);
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace vcl::testing
