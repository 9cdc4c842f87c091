#pragma once
// `vantrel apply PROFILE --watch`: a provisioning station. Each adapter
// plugged in is provisioned on its own thread, with its own patience, and
// gets one line, a ledger line and its place in the summary; an address
// seen before keeps its {n}; a busy port is tried again once freed.
#include "vantrel/Apply.h"
#include "vantrel/CommandLine.h"

namespace vantrel {

// Until SIGINT or SIGTERM; then the summary. Exit status 1 when an adapter
// failed.
int RunStation(const Invocation& in, const Wanted& wanted);

}  // namespace vantrel
