#pragma once
// What apply's ledger says of each adapter: a line when its work starts,
// before its first setting, and one when it ends, each naming the run
// (host, tool version, the profile's and manifest's digests).
#include <optional>
#include <string>

#include "vantrel/Results.h"
#include "vantrel/provision/Ledger.h"

namespace vantrel {

struct RunRecord {
  std::string host, version;
  std::string profileSha256, manifestSha256;  // empty: no such file
};

// The record of this run; false with the reason when a file cannot be read.
bool RecordOfRun(const std::string& profile, const std::string& manifest, RunRecord& run,
                 std::string& error);

enum class LedgerEvent { Started, Ended };

// One line. A PIN is a secret: the ledger tells whether it changed, never
// its value.
std::string LedgerLine(const PortReport& report, LedgerEvent event, const RunRecord& run);

// The ledger of one run, or none (no --ledger, a dry run): every call then
// succeeds and writes nothing.
class RunLedger {
 public:
  // False with the reason when the ledger cannot be opened: then nothing
  // may be sent.
  bool Open(const std::string& path, const RunRecord& run, std::string& error);
  bool IsOpen() const { return ledger_.IsOpen(); }
  // Appends the line of `event`; false, told on stderr, when it failed.
  bool Note(const PortReport& report, LedgerEvent event);

 private:
  Ledger ledger_;
  RunRecord run_;
};

}  // namespace vantrel
