#pragma once
// What a provisioning station remembers between adapters: each adapter's
// {n} and where it was last seen, by its address; which manifest lines were
// given to which address; and the busy ports to try again.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class StationBook {
 public:
  struct Seen {
    int n = 0;
    std::string port;         // where it was last seen
    bool earlierRun = false;  // known from the ledger, not from this session
  };

  // The numbers and the manifest lines of earlier runs, from a ledger's
  // lines; a line that is no JSON object is passed over.
  void TakeLedger(std::string_view text);

  // The adapter at `address` (any form), if seen before.
  const Seen* Find(const std::string& address) const;
  // Its {n}: the one it had, else one past the highest given so far; from
  // now on seen at `port`. An adapter without an address gets a fresh one.
  int Number(const std::string& address, const std::string& port);

  // The address manifest line `line` was given to, if it was.
  std::optional<std::string> LineGivenTo(int line) const;
  void GiveLine(int line, const std::string& address);
  void TakeBackLine(int line) { lines_.erase(line); }
  size_t LinesGiven() const { return lines_.size(); }

 private:
  std::map<std::string, Seen> seen_;
  std::map<int, std::string> lines_;
  int highest_ = 0;
};

// Busy ports, each tried again a while after it was last found busy: on a
// clock the caller gives, so the timing can be tested on a virtual one.
class BusyPorts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRetryEvery{1000};

  // True when it was not busy before (the station says so once).
  bool Busy(const std::string& port, Clock::time_point now);
  void Done(const std::string& port) { due_.erase(port); }
  bool IsBusy(const std::string& port) const { return due_.count(port) != 0; }
  // The busy ports whose time to try again has come.
  std::vector<std::string> Due(Clock::time_point now) const;

 private:
  std::map<std::string, Clock::time_point> due_;
};

}  // namespace vantrel
