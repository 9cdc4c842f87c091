/*
 * Runs posted work and timers against a clock that is either the steady system one or a virtual
 * one moved by hand. Post pushes onto a lock-free stack and wakes the clock; RunPosted moves that
 * stack into ready_ in posting order and runs it. DispatchDue and Advance alternate RunPosted with
 * FireOneDue, so posted work goes ahead of each timer. The timers and ready_ have no lock and
 * belong to the dispatching thread; Post touches neither.
 */
#include "vcl/Scheduler.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <vector>

namespace vcl {

// Non-blocking, so the read in WaitUntil cannot hang when another waiter has already emptied the
// counter.
RealClock::RealClock() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

RealClock::~RealClock() { close(wakeFd_); }

std::int64_t RealClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// No deadline waits without limit and a past one only polls. A very distant one is capped at
// INT_MAX milliseconds, so callers must check the time again after returning.
void RealClock::WaitUntil(std::optional<std::int64_t> deadlineMs) {
  int timeout = -1;
  if (deadlineMs) {
    std::int64_t left = *deadlineMs - NowMs();
    timeout = left <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left, INT_MAX));
  }
  pollfd p[2] = {{wakeFd_, POLLIN, 0}, {alsoFd_, POLLIN, 0}};
  int rc;
  do rc = poll(p, alsoFd_ >= 0 ? 2 : 1, timeout);
  while (rc < 0 && errno == EINTR);
  if (rc > 0 && (p[0].revents & POLLIN)) {
    std::uint64_t drained;
    ssize_t n = read(wakeFd_, &drained, sizeof drained);
    (void)n;  // EAGAIN: another waiter drained it; nothing lost
  }
}

// The counter keeps a wake that comes before the poll, and one read clears several, so they end a
// single wait.
void RealClock::Wake() {
  std::uint64_t one = 1;
  ssize_t n = write(wakeFd_, &one, sizeof one);
  (void)n;  // EAGAIN only when the counter is full, which still wakes
}

// Jumps straight to the deadline and never backwards. Without a deadline nothing would ever move
// this clock, hence the throw.
void VirtualClock::WaitUntil(std::optional<std::int64_t> deadlineMs) {
  if (!deadlineMs) throw ClockStalled();
  if (*deadlineMs > now_) now_ = *deadlineMs;
}

struct Scheduler::Node {
  std::function<void()> work;
  Node* next;
};

Scheduler::Scheduler() : clock_(&realClock_) {}

// Work still on the stack is freed without being run.
Scheduler::~Scheduler() {
  Node* n = posted_.exchange(nullptr);
  while (n) {
    Node* next = n->next;
    delete n;
    n = next;
  }
}

// Running timers keep due times taken from the earlier clock, so set the clock before starting
// them.
void Scheduler::SetClock(Clock* clock) { clock_ = clock ? clock : &realClock_; }

Scheduler::TimerId Scheduler::AddTimer(std::function<void()> onTick) {
  TimerId id = nextId_++;
  timers_[id].onTick = std::move(onTick);
  return id;
}

void Scheduler::RemoveTimer(TimerId id) { timers_.erase(id); }

// An interval of zero or less stops the timer; restarting counts afresh from now.
void Scheduler::StartTimer(TimerId id, int intervalMs) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Timer& t = it->second;
  if (intervalMs <= 0) {
    t.running = false;
    return;
  }
  t.intervalMs = intervalMs;
  t.running = true;
  t.due = clock_->NowMs() + intervalMs;
  t.order = nextOrder_++;
}

void Scheduler::StopTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second.running = false;
}

void Scheduler::Post(std::function<void()> work) {
  Node* node = new Node{std::move(work), posted_.load(std::memory_order_relaxed)};
  // A failed exchange reloads node->next with the current top, so the body is empty. Release pairs
  // with the acquire in RunPosted, which makes the work visible to the thread that takes it.
  while (!posted_.compare_exchange_weak(node->next, node, std::memory_order_release,
                                        std::memory_order_relaxed)) {
  }
  clock_->Wake();
  if (wakeHook_) wakeHook_();
}

void Scheduler::RunPosted() {
  // Work posted while this runs also goes before the timers, as posted
  // messages do on Windows.
  for (;;) {
    // Take the whole stack at once and restore posting order (it is LIFO).
    Node* n = posted_.exchange(nullptr, std::memory_order_acquire);
    std::vector<Node*> taken;
    for (; n; n = n->next) taken.push_back(n);
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      ready_.push_back(std::move((*it)->work));
      delete *it;
    }
    if (ready_.empty()) return;
    // Nested dispatch from a handler continues with the same queue, in order.
    while (!ready_.empty()) {
      // Moved out and popped before it runs, so a nested RunPosted cannot run it twice.
      auto work = std::move(ready_.front());
      ready_.pop_front();
      if (work) work();
    }
  }
}

// Picks the earliest due timer; on a tie, the one started first.
bool Scheduler::FireOneDue(std::int64_t now) {
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    const Timer& t = it->second;
    if (!t.running || t.inHandler || t.due > now) continue;
    if (best == timers_.end() || t.due < best->second.due ||
        (t.due == best->second.due && t.order < best->second.order))
      best = it;
  }
  if (best == timers_.end()) return false;
  TimerId id = best->first;
  Timer& t = best->second;
  // Set before the handler runs, so a StartTimer call inside it has the last word.
  t.due = now + t.intervalMs;
  t.inHandler = true;
  auto onTick = t.onTick;  // the handler may remove its own timer
  struct Leave {
    Scheduler* s;
    TimerId id;
    // Runs even if the handler throws, and looks the timer up again because the handler may have
    // removed it.
    ~Leave() {
      auto it = s->timers_.find(id);
      if (it == s->timers_.end()) return;
      Timer& t = it->second;
      t.inHandler = false;
      std::int64_t after = s->clock_->NowMs();
      // With interval 100 fired at 1000, due is 1100. A handler ending at 1250 moves it to 1350;
      // one ending at 1050 leaves it.
      if (t.running && t.due <= after) t.due = after + t.intervalMs;
    }
  } leave{this, id};
  if (onTick) onTick();
  return true;
}

void Scheduler::DispatchDue() {
  RunPosted();
  // Against one snapshot of now: a fired timer is next due after it, so each
  // timer runs at most once per call and a slow handler cannot starve input.
  const std::int64_t now = clock_->NowMs();
  while (FireOneDue(now)) RunPosted();
}

std::optional<std::int64_t> Scheduler::NextDue() const {
  std::optional<std::int64_t> next;
  for (const auto& [id, t] : timers_)
    if (t.running && !t.inHandler && (!next || t.due < *next)) next = t.due;
  return next;
}

bool Scheduler::HasPosted() const {
  return posted_.load(std::memory_order_acquire) != nullptr || !ready_.empty();
}

// From 0, with a 100 ms timer started at 0, Advance(250) fires at 100 and 200 and ends at 250.
void Scheduler::Advance(std::int64_t ms) {
  auto* clock = dynamic_cast<VirtualClock*>(clock_);
  if (!clock) throw std::logic_error("Scheduler::Advance needs a virtual clock");
  const std::int64_t target = clock->NowMs() + ms;
  RunPosted();
  for (;;) {
    auto next = NextDue();
    if (!next || *next > target) break;
    // A handler may have moved the clock on already; it must not be set back.
    if (*next > clock->NowMs()) clock->Set(*next);
    FireOneDue(clock->NowMs());
    RunPosted();
  }
  if (clock->NowMs() < target) clock->Set(target);
}

}  // namespace vcl
