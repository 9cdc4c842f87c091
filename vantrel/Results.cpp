#include "vantrel/Results.h"

namespace vantrel {

namespace {

struct StatusInfo {
  PortStatus status;
  const char* name;
  Outcome outcome;
};

// Unchanged and skipped ports are no failure of their own; a port left
// unwritten because the run stopped is (what stopped it may be worse).
constexpr StatusInfo kStatuses[] = {
    {PortStatus::Ok, "ok", Outcome::Done},
    {PortStatus::Unchanged, "unchanged", Outcome::Done},
    {PortStatus::NotWritten, "not_written", Outcome::NotDone},
    {PortStatus::AdapterChanged, "adapter_changed", Outcome::NotDone},
    {PortStatus::Refused, "refused", Outcome::NotDone},
    {PortStatus::NoAnswer, "no_answer", Outcome::NotDone},
    {PortStatus::Unconfirmed, "unconfirmed", Outcome::NotDone},
    {PortStatus::OpenFailed, "open_failed", Outcome::OpenFailed},
    {PortStatus::Skipped, "skipped", Outcome::Done},
    {PortStatus::Interrupted, "interrupted", Outcome::NotDone},
};

const StatusInfo& Info(PortStatus status) {
  for (const StatusInfo& info : kStatuses)
    if (info.status == status) return info;
  return kStatuses[0];
}

}  // namespace

const char* PortStatusName(PortStatus status) { return Info(status).name; }

std::string PortStatusNames() {
  std::string names;
  for (const StatusInfo& info : kStatuses)
    names += (names.empty() ? "" : " ") + std::string(info.name);
  return names;
}
Outcome OutcomeOf(PortStatus status) { return Info(status).outcome; }

const char* WriteStateName(WriteState state) {
  switch (state) {
    case WriteState::Confirmed:
      return "confirmed";
    case WriteState::Refused:
      return "refused";
    case WriteState::Unconfirmed:
      return "unconfirmed";
    case WriteState::NotSent:
      return "not_sent";
    case WriteState::Interrupted:
      return "interrupted";
    case WriteState::Unchanged:
      return "unchanged";
    case WriteState::WouldWrite:
      return "would_write";
  }
  return "not_sent";
}

}  // namespace vantrel
