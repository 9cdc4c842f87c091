#pragma once
// The ledger: one JSON line per adapter a run touched, appended, so a bench
// keeps the record of which adapter got what.
#include <string>

namespace vantrel {

// Appends `line` and a line end in one write and waits for the disk, so a
// crash or a pulled plug loses no finished line and tears none. A new file
// is readable by its owner only: the lines hold settings. False with the
// reason in `error`.
bool AppendLedgerLine(const std::string& path, const std::string& line, std::string& error);

}  // namespace vantrel
