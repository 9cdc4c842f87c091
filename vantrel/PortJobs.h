#pragma once
// The ports of one command: every one named and opened before any byte
// goes to any of them, then jobs on each, all ports in parallel, each port
// held from the first query to the last, then every line put back as
// found. The reports keep the order given.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/resolved_port.h"
#include "vantrel/AdapterPort.h"
#include "vantrel/Results.h"

namespace vantrel {

using PortJob = std::function<void(AdapterPort& link, PortReport& report)>;

struct PortPlan {
  std::vector<comm::ResolvedPort> ports;  // as given, or every COM port for a scan
  // A scan passes over the kernel console and ports busy with another
  // program (skipped), and a port it cannot open fails no other; given
  // ports must all open, or nothing is sent anywhere.
  bool scan = false;
  int patienceMs = 0;  // 0: the default
  // What the other ports become when a given one cannot be opened.
  PortStatus stopped = PortStatus::Unchanged;
};

// A port's report before anything is done on it: its names as shown.
PortReport ReportFor(const comm::ResolvedPort& port);

// A report for every port of the plan (a device named twice is bad usage:
// false with the reason in `usageError`, and nothing opened).
bool NamePorts(const PortPlan& plan, std::vector<PortReport>& reports, std::string& usageError);

// Every port of `reports` (from NamePorts), opened once and held until
// destroyed. A report that was not opened is OpenFailed or Skipped; when a
// given port fails the others are `plan.stopped` and none is held.
class HeldPorts {
 public:
  HeldPorts(const PortPlan& plan, std::vector<PortReport>& reports);
  ~HeldPorts();  // each port's line as found, and NoteGone
  HeldPorts(const HeldPorts&) = delete;
  HeldPorts& operator=(const HeldPorts&) = delete;

  // Runs `job` on every held port whose report is still Ok, all at once,
  // and returns when every one is done.
  void Each(const PortJob& job);

 private:
  std::vector<PortReport>& reports_;
  std::vector<std::unique_ptr<AdapterPort>> links_;
};

// Opens every port, runs `job` on each, closes them.
void RunOnPorts(const PortPlan& plan, std::vector<PortReport>& reports, const PortJob& job);

// Whatever failed on a port, an adapter pulled out is the reason to tell:
// the report's error says so first.
void NoteGone(const AdapterPort& link, PortReport& report);

// Finds the adapter on an open link: detects it unless both `generation`
// and `baud` are given, and for the second generation always reads its
// device information (the firmware decides the UART baud list).
void FindAdapter(AdapterPort& link, int generation, int baud, PortReport& report);

}  // namespace vantrel
