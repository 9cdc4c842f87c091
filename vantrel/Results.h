#pragma once
// What a read or a write found out, per port, for the output to show.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Detect.h"
#include "Outcome.h"
#include "protocol/Frames.h"

namespace vantrel {

// The first generation's settings by AT key, as the adapter gave them; the
// table in protocol/Gen1Settings.h gives their order and meaning.
using Gen1Settings = std::map<std::string, std::string, std::less<>>;
// The value of `key`; empty when the read did not get it.
inline std::string Gen1Value(const Gen1Settings& settings, std::string_view key) {
  const auto it = settings.find(key);
  return it == settings.end() ? std::string() : it->second;
}

struct Gen2Settings {
  protocol::RoleRecord role;
  bool secure = false;
  std::string pin;
  int baudCode = 0, stopBitsCode = 0, parityCode = 0;
  std::string name;
  bool flow = false, flowInForce = false;
};

enum class WriteState { Confirmed, Refused, Unconfirmed, NotSent };
const char* WriteStateName(WriteState state);

struct WriteResult {
  std::string key, value;
  WriteState state = WriteState::NotSent;
  std::string note;  // what the adapter said instead, for people
};

enum class RestartState { NotAsked, Confirmed, Unconfirmed, Skipped };

struct PortReport {
  std::string given;   // PORT as on the command line
  std::string port;    // COMn, or the path when no COM name maps to it
  std::string device;  // the terminal device; empty when nothing resolves
  Outcome outcome = Outcome::Done;
  std::string error;  // why it is not Done, for people
  std::optional<Found> found;
  std::optional<Gen1Settings> gen1;
  std::optional<Gen2Settings> gen2;
  std::vector<WriteResult> writes;
  RestartState restart = RestartState::NotAsked;

  void Fail(Outcome o, std::string why) {
    outcome = Worse(outcome, o);
    if (error.empty()) error = std::move(why);
  }
};

}  // namespace vantrel
