#pragma once
// One scheduler for timers and posted messages, on an injectable clock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace vcl {

// A virtual clock asked to wait with nothing scheduled: the test would hang.
// Never caught by the exception box.
class ClockStalled : public std::logic_error {
 public:
  ClockStalled() : std::logic_error("nothing will ever happen") {}
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMs() const = 0;
  // Idle until `deadlineMs` (or for ever when absent) unless woken. A virtual
  // clock jumps to the deadline instead, and fails loudly when there is none.
  virtual void WaitUntil(std::optional<std::int64_t> deadlineMs) = 0;
  virtual void Wake() = 0;  // any thread
};

class RealClock : public Clock {
 public:
  RealClock();
  ~RealClock() override;
  std::int64_t NowMs() const override;
  void WaitUntil(std::optional<std::int64_t> deadlineMs) override;
  void Wake() override;
  // A wait also ends when `fd` has something to read (not drained here).
  void WakeOnReadable(int fd) { alsoFd_ = fd; }

 private:
  int wakeFd_;  // eventfd
  int alsoFd_ = -1;
};

class VirtualClock : public Clock {
 public:
  std::int64_t NowMs() const override { return now_; }
  void WaitUntil(std::optional<std::int64_t> deadlineMs) override;  // jumps
  void Wake() override {}
  void Set(std::int64_t ms) { now_ = ms; }

 private:
  std::int64_t now_ = 0;
};

class Scheduler {
 public:
  using TimerId = std::uint64_t;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  Clock& clock() const { return *clock_; }
  RealClock& realClock() { return realClock_; }
  void SetClock(Clock* clock);  // not owned; null restores the real clock

  // A repeating timer: first fires `intervalMs` after Start, then every
  // interval. Restarting resets the interval.
  TimerId AddTimer(std::function<void()> onTick);
  void RemoveTimer(TimerId id);
  void StartTimer(TimerId id, int intervalMs);
  void StopTimer(TimerId id);

  // Any thread, lock-free, never waits. Wakes the clock and the wake hook.
  void Post(std::function<void()> work);
  // Called from Post on the posting thread (peers wake their native loop).
  // Set it, and the clock, before other threads start posting.
  void SetWakeHook(std::function<void()> hook) { wakeHook_ = std::move(hook); }

  // Runs posted work, then every timer due now, in due order, each at most
  // once per call. A timer whose handler is running (nested through
  // ProcessMessages) is skipped, never re-entered; when its handler returns
  // after its next due time has passed, it is due again one interval later.
  void DispatchDue();
  // Earliest due time of a running timer, or nothing when none runs.
  std::optional<std::int64_t> NextDue() const;
  bool HasPosted() const;

  // Tests on a virtual clock: move time forward by `ms`, firing each due
  // timer at its own due time, in order.
  void Advance(std::int64_t ms);

 private:
  struct Timer {
    std::function<void()> onTick;
    int intervalMs = 0;
    bool running = false;
    bool inHandler = false;
    std::int64_t due = 0;
    std::uint64_t order = 0;  // tie-break: the earlier start fires first
  };
  struct Node;
  void RunPosted();
  bool FireOneDue(std::int64_t now);

  Clock* clock_;
  RealClock realClock_;
  std::map<TimerId, Timer> timers_;
  TimerId nextId_ = 1;
  std::uint64_t nextOrder_ = 1;
  std::atomic<Node*> posted_{nullptr};
  std::deque<std::function<void()>> ready_;  // taken from posted_, GUI thread only
  std::function<void()> wakeHook_;
};

}  // namespace vcl
