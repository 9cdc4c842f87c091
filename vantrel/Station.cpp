/*
 * Provisions adapters as they are plugged in, until interrupted, then prints the totals. Run's
 * thread watches the ports and gives each turn a thread of its own; that thread applies the
 * profile, queues its Turn in done_ and writes a byte to a pipe that wakes Run, which counts and
 * prints the result. The number book, the queue and the set of devices in flight are shared under
 * one mutex, while the counts and the busy ports belong to Run's thread. A busy port comes round
 * again until it can be opened or its device is gone.
 */
#include "vantrel/Station.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "comm/resolved_port.h"
#include "files/read_whole.h"
#include "vantrel/Changes.h"
#include "vantrel/Commands.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Json.h"
#include "vantrel/Output.h"
#include "vantrel/provision/PortWatch.h"
#include "vantrel/provision/StationBook.h"

namespace vantrel {

namespace {

// One adapter's turn at the station, as its thread left it.
struct Turn {
  comm::ComPort port;
  PortReport report;
  std::string seenBefore;  // where its address was seen before; empty when new
  int manifestLine = 0;    // the manifest line it was given; 0 for none
};

// Decides in Finish whether the port is tried again. A Skipped report with an adapter found, such
// as one whose manifest line was given before, is final.
bool Busy(const PortReport& r) {
  // Only a port that could not be opened is passed over unfound: the kernel
  // console is the other reason, and it stays what it is.
  return r.status == PortStatus::Skipped && !r.found && !r.resolved.kernelConsole;
}

std::string Shown(const comm::ComPort& p) {
  const std::string name = comm::ComName(p.number);
  return name + (p.device.empty() || p.device == name ? "" : " (" + p.device + ")");
}

// Each port is counted once per plugging in: a busy one stands under skipped and moves to another
// count when its turn comes after all.
struct Counts {
  int ok = 0, unchanged = 0, failed = 0, skipped = 0;
};

// Run, Begin and Finish work on the caller's thread, Provision and Number on the thread of a turn.
// Whatever a turn's thread shares with Run beyond done_, inFlight_ and book_ needs a lock too.
class Station {
 public:
  Station(const Invocation& in, const Wanted& wanted) : in_(in), wanted_(wanted) {}
  ~Station() {
    // Joined before the pipe is closed, since a turn's last act is a write to it; destroying a
    // thread still joinable would end the program.
    for (auto& [device, t] : threads_) t.join();
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  int Run();

 private:
  bool Start(std::string& error);
  void Begin(const comm::ComPort& port);
  Turn Provision(const comm::ComPort& port);
  int Number(PortReport& r, const AdapterIdentity& id, Turn& turn);
  void Finish(Turn& turn);
  std::string Line(const Turn& turn) const;
  std::string Progress() const;
  std::string Summary() const;

  const Invocation& in_;
  const Wanted& wanted_;
  PortWatch watch_;
  RunLedger ledger_;  // its lines come from ApplyTo, as each adapter starts and ends
  // Run reads end 0, the turns' threads write end 1.
  int wake_[2] = {-1, -1};

  std::mutex mutex_;  // guards book_, done_ and inFlight_
  StationBook book_;
  std::deque<Turn> done_;
  std::set<std::string> inFlight_;              // devices with a turn not yet told
  std::map<std::string, std::thread> threads_;  // by device, joined once told

  BusyPorts busy_;
  // Keeps the whole port for the retry, as busy_ deals in device names only; both are entered and
  // cleared together.
  std::map<std::string, comm::ComPort> busyPorts_;  // by device
  // A set, so that a line given again with --again still counts as one row done.
  std::set<int> linesDone_;
  Counts counts_;
  bool printed_ = true;
};

bool Station::Start(std::string& error) {
  // Non-blocking at both ends: Run can read until the pipe is empty, and a turn never hangs on a
  // full one, which wakes Run anyway.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (in_.ledger.empty()) return true;
  // Opened before any adapter is touched: a ledger that cannot be written
  // stops the station before it starts.
  if (!OpenLedger(in_, ledger_)) {
    error = in_.ledger + ": the ledger cannot be written";
    return false;
  }
  std::string text;
  files::ReadLimits limits;
  limits.maxBytes = size_t{1} << 30;
  const files::WholeRead read = files::ReadWhole(in_.ledger, text, limits);
  if (read.outcome == files::ReadOutcome::Missing) return true;
  if (!read.whole()) {
    error = in_.ledger + ": the ledger cannot be read" +
            (read.error.ok() ? std::string() : ": " + read.error.Message());
    return false;
  }
  // Lines given and addresses seen in earlier runs count from here on, so this comes before the
  // first turn.
  book_.TakeLedger(text);
  return true;
}

// Its {n}, where it was seen before, and its manifest line, under the lock:
// adapters plugged in together are read at once.
int Station::Number(PortReport& r, const AdapterIdentity& id, Turn& turn) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An adapter without an address is not looked up and so is never reported as seen before.
  const std::string address = NormalizedAddress(id.address);
  if (const StationBook::Seen* seen = address.empty() ? nullptr : book_.Find(address))
    turn.seenBefore = "address seen before" + std::string(seen->earlierRun ? " (ledger)" : "") +
                      " on " + seen->port + " as n " + std::to_string(seen->n);
  if (wanted_.manifest) {
    if (const Manifest::Row* row = wanted_.manifest->RowFor(id)) {
      const std::optional<std::string> givenTo = book_.LineGivenTo(row->line);
      if (givenTo && !in_.again) {
        r.Fail(PortStatus::Skipped,
               "manifest line " + std::to_string(row->line) + " was given before" +
                   (*givenTo == address ? "" : " to " + *givenTo) + "; --again gives it again");
        return 0;
      }
      // Looked up and given under the same lock, so two adapters read at the same moment cannot
      // both take the line.
      book_.GiveLine(row->line, address);
      turn.manifestLine = row->line;
    }
  }
  return book_.Number(address, r.port);
}

// Runs on the turn's own thread. The plan holds a single port, so the first report is the one
// wanted; the lambda may refer to the local turn because ApplyTo is done with it before the
// return.
Turn Station::Provision(const comm::ComPort& port) {
  Turn turn;
  turn.port = port;
  PortPlan plan;
  plan.ports = {comm::ResolvedFromList(port)};
  plan.scan = true;  // the kernel console and busy ports are passed over, and said
  plan.patienceMs = in_.patienceMs;
  Numbering numbering{
      [this, &turn](PortReport& r, const AdapterIdentity& id) { return Number(r, id, turn); },
      true};
  turn.report = ApplyTo(in_, wanted_, plan, numbering, ledger_).front();
  return turn;
}

void Station::Begin(const comm::ComPort& port) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inFlight_.insert(port.device).second) return;  // still at work on it
  }
  // The slot must be empty before a new thread goes in: assigning over one that is still joinable
  // ends the program. The join is short, for Finish has already had that thread's turn.
  if (auto old = threads_.find(port.device); old != threads_.end()) {
    old->second.join();  // its turn was told: it has ended
    threads_.erase(old);
  }
  // The port is copied, since the caller's may be an element of Wait's list or a busyPorts_ entry
  // that Finish erases while the thread runs.
  threads_[port.device] = std::thread([this, port] {
    Turn turn = Provision(port);
    std::lock_guard<std::mutex> lock(mutex_);
    // Queued before the byte is written, so that a Run woken by it finds the turn.
    done_.push_back(std::move(turn));
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &byte, 1);
  });
}

std::string Station::Line(const Turn& turn) const {
  const PortReport& r = turn.report;
  std::string line = Shown(turn.port);
  if (r.found) line += ", generation " + std::to_string(r.found->generation);
  const AdapterIdentity id = IdentityOf(r, r.n);
  if (!id.address.empty()) line += ", address " + id.address;
  if (r.n) line += ", n " + std::to_string(r.n);
  const std::map<std::string, std::string> after = SettingsAfter(r);
  if (const auto name = after.find("name"); name != after.end() && r.n)
    line += ", name " + name->second;
  if (turn.manifestLine) line += ", manifest line " + std::to_string(turn.manifestLine);
  if (!turn.seenBefore.empty()) line += " (" + turn.seenBefore + ")";
  switch (r.status) {
    case PortStatus::Ok:
    case PortStatus::Unchanged: {
      // Counts confirmed writes only, so a setting that already had its value does not add to
      // "written".
      int written = 0;
      for (const WriteResult& w : r.writes) written += w.state == WriteState::Confirmed;
      return line + ": " +
             (r.status == PortStatus::Ok ? "ok, " + std::to_string(written) + " written"
                                         : std::string("unchanged"));
    }
    case PortStatus::Skipped:
      return line + ": skipped: " + r.error +
             (Busy(r) ? "; tried again when it is free" : std::string());
    default:
      // The "\a" rings the terminal's bell, so a failure is heard as well as seen.
      return line + ": FAILED: " + r.error + "\a";
  }
}

// With 3 of 20 rows done: "manifest: 3 of 20 rows done, 17 open". Empty without a manifest.
std::string Station::Progress() const {
  if (!wanted_.manifest) return "";
  const size_t rows = wanted_.manifest->rows.size();
  return "manifest: " + std::to_string(linesDone_.size()) + " of " + std::to_string(rows) +
         " rows done, " + std::to_string(rows - linesDone_.size()) + " open";
}

// Tells one turn on Run's thread: frees the device, settles the counts and the manifest line, then
// prints. It takes mutex_ itself, so the caller must not hold it.
void Station::Finish(Turn& turn) {
  PortReport& r = turn.report;
  const std::string device = turn.port.device;
  {
    // Its port may have a next turn once this one is told.
    std::lock_guard<std::mutex> lock(mutex_);
    inFlight_.erase(device);
  }
  if (Busy(r)) {
    busyPorts_[device] = turn.port;
    // Said once; tried again quietly until it is free.
    if (!busy_.Busy(device, BusyPorts::Clock::now())) return;
    ++counts_.skipped;
  } else {
    // A port busy twice and then provisioned takes skipped to 1, leaves it there, and here brings
    // it back to 0 before ok goes up.
    if (busy_.IsBusy(device)) --counts_.skipped;  // its turn came after all
    busy_.Done(device);
    busyPorts_.erase(device);
    switch (r.status) {
      case PortStatus::Ok:
        ++counts_.ok;
        break;
      case PortStatus::Unchanged:
        ++counts_.unchanged;
        break;
      case PortStatus::Skipped:
        ++counts_.skipped;
        break;
      default:
        ++counts_.failed;
        break;
    }
    if (turn.manifestLine) {
      if (r.status == PortStatus::Ok || r.status == PortStatus::Unchanged) {
        // Unchanged counts as done too: the adapter already holds what its row asks for.
        linesDone_.insert(turn.manifestLine);
      } else if (!Wrote(r)) {
        // Nothing reached it: the line may go to the next adapter.
        std::lock_guard<std::mutex> lock(mutex_);
        // Once anything was written the line stays given, even though the turn failed, so another
        // adapter does not get the same row unless --again is set.
        book_.TakeBackLine(turn.manifestLine);
      }
    }
  }
  std::string out;
  if (in_.json) {
    out = ApplyJson(r) + "\n";
  } else {
    out = Line(turn) + "\n";
    if (r.status != PortStatus::Skipped && wanted_.manifest) out += Progress() + "\n";
  }
  // Print stands first so that it is still tried after an earlier failure; one failure is
  // remembered to the end.
  printed_ = Print(out) && printed_;
}

// JSON gives all four counts even at zero; the text leaves out skipped when there were none.
std::string Station::Summary() const {
  const Counts& c = counts_;
  if (in_.json) {
    std::vector<std::string> members = {json::Member("ok", json::Number(c.ok)),
                                        json::Member("unchanged", json::Number(c.unchanged)),
                                        json::Member("failed", json::Number(c.failed)),
                                        json::Member("skipped", json::Number(c.skipped))};
    if (wanted_.manifest) {
      const auto rows = static_cast<long long>(wanted_.manifest->rows.size());
      const auto done = static_cast<long long>(linesDone_.size());
      members.push_back(json::Member("rows_done", json::Number(done)));
      members.push_back(json::Member("rows_open", json::Number(rows - done)));
    }
    return json::Object({json::Member("summary", json::Object(members))}) + "\n";
  }
  std::string text = std::to_string(c.ok) + " ok, " + std::to_string(c.unchanged) + " unchanged, " +
                     std::to_string(c.failed) + " failed";
  if (c.skipped) text += ", " + std::to_string(c.skipped) + " skipped";
  if (wanted_.manifest) text += "; " + Progress();
  return text + "\n";
}

int Station::Run() {
  std::string error;
  // Nothing has been started yet, so a refusal here leaves every adapter untouched.
  if (!Start(error)) return Refuse(in_, error + "; nothing was written");
  const std::vector<comm::ComPort> present = watch_.Present();
  std::string listed;
  for (const comm::ComPort& p : present) listed += (listed.empty() ? "" : ", ") + Shown(p);
  std::cerr << "vantrel apply: present at the start: " << (listed.empty() ? "none" : listed)
            << (present.empty() || in_.present ? "" : " (--present provisions them too)") << "\n"
            << "vantrel apply: waiting for adapters to be plugged in (Ctrl-C ends)\n";
  if (in_.present)
    for (const comm::ComPort& p : present) Begin(p);
  bool busyLeft = false;
  while (!Interrupted()) {
    for (const comm::ComPort& port : watch_.Wait(busyLeft ? 100 : 250, wake_[0])) Begin(port);
    char drain[64];
    // Emptied before done_ is taken: a turn queued in between leaves its byte in the pipe and
    // wakes the next Wait. The other way round, that byte could be swallowed and its turn left
    // until the wait ran out.
    while (::read(wake_[0], drain, sizeof drain) > 0) {
    }
    for (const std::string& device : busy_.Due(BusyPorts::Clock::now())) {
      // Unplugged while it waited: nothing to try again.
      if (::access(device.c_str(), F_OK) != 0) {
        // The skip already counted stays, and the device starts afresh if it is plugged in again.
        busy_.Done(device);
        busyPorts_.erase(device);
        continue;
      }
      // Begin turns the retry away if the device still has a turn in flight.
      Begin(busyPorts_.at(device));
    }
    std::deque<Turn> done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Swapped out so that the lock is free while Finish prints and takes it again.
      done.swap(done_);
    }
    for (Turn& turn : done) Finish(turn);
    busyLeft = !busyPorts_.empty();
  }
  // The turns in flight finish their exchange, and are told.
  for (auto& [device, t] : threads_) t.join();
  threads_.clear();
  // With the threads joined nobody else touches done_, so no lock is needed, and holding it would
  // block Finish.
  for (Turn& turn : done_) Finish(turn);
  printed_ = Print(Summary()) && printed_;
  // Lost output outranks a failed adapter in the exit status, as the caller cannot have seen the
  // full results.
  if (!printed_) return static_cast<int>(Outcome::OutputFailed);
  return counts_.failed ? static_cast<int>(Outcome::NotDone) : 0;
}

}  // namespace

int RunStation(const Invocation& in, const Wanted& wanted) {
  Station station(in, wanted);
  return station.Run();
}

}  // namespace vantrel
