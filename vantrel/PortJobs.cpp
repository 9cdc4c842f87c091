#include "PortJobs.h"

#include <thread>

#include "PortNames.h"
#include "Timing.h"

namespace vantrel {

std::vector<PortReport> RunOnPorts(const std::vector<std::string>& ports, const PortJob& job) {
  std::vector<PortReport> reports(ports.size());
  std::vector<std::thread> threads;
  threads.reserve(ports.size());
  for (size_t i = 0; i < ports.size(); ++i) {
    threads.emplace_back([&, i] {
      PortReport& r = reports[i];
      const NamedPort named = NamePort(ports[i]);
      r.given = named.given;
      r.port = named.port;
      r.device = named.device;
      Link link;
      if (comm::Status s = link.Open(ports[i]); !s) {
        r.Fail(Outcome::OpenFailed, "cannot open: " + s.Message());
        return;
      }
      job(link, r);
    });
  }
  for (std::thread& t : threads) t.join();
  return reports;
}

void FindAdapter(Link& link, int generation, int baud, PortReport& report) {
  if (generation == 1 && baud != 0) {
    if (comm::Status s = link.SetLine(baud, false); !s)
      return report.Fail(Outcome::NotDone, "line settings refused: " + s.Message());
    report.found = FoundAt(1, baud);
    return;
  }
  if (generation == 2 && baud != 0) {
    if (comm::Status s = link.SetLine(baud, true); !s)
      return report.Fail(Outcome::NotDone, "line settings refused: " + s.Message());
    report.found = AskDeviceInfo(link, kSessionLatencyMs, kSessionTries);
    if (!report.found)
      report.Fail(Outcome::NotDone,
                  "no answer to the device-information request at " + std::to_string(baud));
    return;
  }
  const std::vector<int> rates = baud ? std::vector<int>{baud} : DetectRates();
  report.found = Detect(link, generation, rates);
  if (!report.found) {
    std::string where = baud ? " at " + std::to_string(baud) + " baud" : "";
    if (generation) where += " (generation " + std::to_string(generation) + ")";
    report.Fail(Outcome::NotDone, "no adapter answered" + where);
  }
}

}  // namespace vantrel
