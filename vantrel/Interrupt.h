#pragma once
// SIGINT, SIGTERM and SIGHUP. The first lets the exchange in flight finish
// and starts nothing new: the jobs ask Interrupted() before each step, and
// the tool prints what it has and exits 130. A second one puts every saved
// line back at once and ends the process.
namespace vantrel {

inline constexpr int kInterruptedExit = 130;

// Before any thread starts.
void InstallInterruptHandlers();
bool Interrupted();

}  // namespace vantrel
