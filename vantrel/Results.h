#pragma once
// What a read or a write found out, per port, for the output to show.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/resolved_port.h"
#include "protocol/Gen2Settings.h"
#include "vantrel/Detect.h"
#include "vantrel/Outcome.h"

namespace vantrel {

// The first generation's settings by AT key, as the adapter gave them; the
// table in protocol/Gen1Settings.h gives their order and meaning.
using Gen1Settings = std::map<std::string, std::string, std::less<>>;
// The value of `key`; empty when the read did not get it.
inline std::string Gen1Value(const Gen1Settings& settings, std::string_view key) {
  const auto it = settings.find(key);
  return it == settings.end() ? std::string() : it->second;
}

// Every group's record, decoded by the programs' own codecs.
using Gen2Settings = protocol::Gen2Record;

// What became of one port, as the JSON's "status" tells it. One table in
// Results.cpp holds each one's name and exit status.
enum class PortStatus {
  Ok,         // everything asked was done and confirmed
  Unchanged,  // it held every value asked: no setting was sent
  // Nothing was written to it because the run stopped first (another port
  // failed to open, another adapter's values were refused, the ledger
  // failed); the reason says which.
  NotWritten,
  AdapterChanged,  // its name now leads to another device, or another adapter answers
  Refused,         // the adapter refused a setting, or cannot take a value
  NoAnswer,        // no adapter answered
  Unconfirmed,     // a setting was sent and not confirmed
  OpenFailed,      // the port could not be opened
  Skipped,         // not probed: the kernel console, or busy with another program
  Interrupted,     // a signal stopped the run before this port was done
};
const char* PortStatusName(PortStatus status);
std::string PortStatusNames();  // "ok unchanged ...", in the table's order
Outcome OutcomeOf(PortStatus status);

// Unchanged: the adapter held the value already, so it was not sent;
// WouldWrite: a dry run's setting that differs.
enum class WriteState {
  Confirmed,
  Refused,
  Unconfirmed,
  NotSent,
  Interrupted,
  Unchanged,
  WouldWrite
};
const char* WriteStateName(WriteState state);

struct WriteResult {
  std::string key, value;
  WriteState state = WriteState::NotSent;
  std::string note;  // what the adapter said instead, for people
  // What the adapter answered: the value its confirmation carried (first
  // generation), or its result byte (second).
  std::optional<std::string> answerText;
  std::optional<int> answerCode;
};

enum class RestartState { NotAsked, Confirmed, Unconfirmed, Skipped, Interrupted, WouldRestart };

struct PortReport {
  comm::ResolvedPort resolved;  // PORT as on the command line, resolved once
  std::string port;             // COMn, or the path when no COM name maps to it
  std::string device;           // the terminal device; empty when nothing resolves
  PortStatus status = PortStatus::Ok;
  Outcome outcome = Outcome::Done;
  std::string error;  // why it is not Ok, for people
  std::optional<Found> found;
  std::optional<Gen1Settings> gen1;
  std::optional<Gen2Settings> gen2;
  std::vector<WriteResult> writes;
  RestartState restart = RestartState::NotAsked;
  // What a write read first, and for apply what it read back (empty when
  // it did not): common name and common value ("slave", "true", "9600").
  std::map<std::string, std::string> held, after;
  std::vector<std::string> notes;  // what apply left out for this adapter, and why
  // First generation: its stored UART rate is not the one it answered at,
  // so settings wait for a restart (the stored rate; 0 when none waits).
  int pendingRate = 0;
  int manifestLine = 0;  // apply: the manifest line that gave its values; 0 for none
  int n = 0;             // apply: the adapter's {n}; 0 before it has one

  // The first failure names the status and the reason; the exit status is
  // the worst of all. `outcome` overrides the status's own exit status.
  void Fail(PortStatus s, std::string why, std::optional<Outcome> o = std::nullopt) {
    outcome = Worse(outcome, o.value_or(OutcomeOf(s)));
    if (status == PortStatus::Ok) {
      status = s;
      error = std::move(why);
    }
  }
};

}  // namespace vantrel
