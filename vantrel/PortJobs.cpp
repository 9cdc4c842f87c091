#include "vantrel/PortJobs.h"

#include <thread>

#include "comm/com_names.h"
#include "comm/holder_scan.h"
#include "vantrel/Gen1Talk.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Timing.h"

namespace vantrel {

PortReport ReportFor(const comm::ResolvedPort& port) {
  PortReport r;
  r.resolved = port;
  r.port = port.Shown();
  r.device = port.identity;
  return r;
}

bool NamePorts(const PortPlan& plan, std::vector<PortReport>& reports, std::string& usageError) {
  reports.clear();
  for (size_t i = 0; i < plan.ports.size(); ++i) {
    const comm::ResolvedPort& port = plan.ports[i];
    PortReport& r = reports.emplace_back(ReportFor(port));
    if (plan.scan && port.kernelConsole)
      r.Fail(PortStatus::Skipped, "the kernel console; not probed");
    // One device, one job: two names of it would be opened twice at once.
    for (size_t k = 0; k < i; ++k) {
      const PortReport& other = reports[k];
      const bool same = port.identity.empty() ? other.resolved.name == port.name
                                              : other.resolved.identity == port.identity;
      if (!same) continue;
      if (plan.scan) {
        if (r.status == PortStatus::Ok)
          r.Fail(PortStatus::Skipped, "the same device as " + other.port);
        break;
      }
      usageError = other.resolved.name == port.name
                       ? "'" + port.name + "' is given twice"
                       : "'" + other.resolved.name + "' and '" + port.name +
                             "' are the same device (" + port.identity + "); name it once";
      return false;
    }
  }
  return true;
}

HeldPorts::HeldPorts(const PortPlan& plan, std::vector<PortReport>& reports)
    : reports_(reports), links_(reports.size()) {
  std::vector<comm::Status> opened(reports.size());
  std::vector<std::string> whys(reports.size());
  {
    // All at once, with one look at which other programs hold ports.
    comm::OneHolderScan oneScan;
    std::vector<std::thread> openers;
    for (size_t i = 0; i < reports.size(); ++i) {
      if (reports[i].status != PortStatus::Ok) continue;  // skipped by the scan
      links_[i] = std::make_unique<AdapterPort>();
      links_[i]->SetPatience(plan.patienceMs > 0 ? plan.patienceMs : kDefaultPatienceMs);
      openers.emplace_back([&, i] { opened[i] = links_[i]->Open(reports[i].resolved, whys[i]); });
    }
    for (std::thread& t : openers) t.join();
  }
  bool allOpened = true;
  std::string firstFailed;
  for (size_t i = 0; i < reports.size(); ++i) {
    PortReport& r = reports[i];
    if (!links_[i]) continue;
    const comm::Status s = opened[i];
    const std::string& why = whys[i];
    if (s) continue;
    links_[i].reset();
    // Busy with another program is no failure of a scan.
    if (plan.scan && s.kind == comm::ErrorKind::InUse) {
      r.Fail(PortStatus::Skipped, why);
      continue;
    }
    r.Fail(PortStatus::OpenFailed, why);
    if (firstFailed.empty()) firstFailed = r.port;
    allOpened = false;
  }
  if (allOpened || plan.scan) return;
  for (size_t i = 0; i < reports.size(); ++i) {
    if (!links_[i]) continue;
    links_[i].reset();
    reports[i].Fail(plan.stopped, "nothing was sent: " + firstFailed + " could not be opened");
  }
}

HeldPorts::~HeldPorts() {
  for (size_t i = 0; i < links_.size(); ++i)
    if (links_[i]) {
      NoteGone(*links_[i], reports_[i]);
      links_[i]->Close();
    }
}

void HeldPorts::Each(const PortJob& job) {
  std::vector<std::thread> threads;
  threads.reserve(reports_.size());
  for (size_t i = 0; i < reports_.size(); ++i) {
    if (!links_[i] || reports_[i].status != PortStatus::Ok) continue;
    threads.emplace_back([&, i] { job(*links_[i], reports_[i]); });
  }
  for (std::thread& t : threads) t.join();
}

void RunOnPorts(const PortPlan& plan, std::vector<PortReport>& reports, const PortJob& job) {
  HeldPorts(plan, reports).Each(job);
}

void NoteGone(const AdapterPort& link, PortReport& r) {
  if (link.Gone() && r.status != PortStatus::Ok && r.status != PortStatus::Unchanged &&
      r.error.rfind("the device went away", 0) != 0)
    r.error = "the device went away (unplugged?): " + r.error;
}

void FindAdapter(AdapterPort& link, int generation, int baud, PortReport& report) {
  if (generation != 0 && baud != 0) {
    if (comm::Status s = link.SetLine(baud, generation == 2); !s)
      return report.Fail(PortStatus::NoAnswer, "line settings refused by the device at " +
                                                   std::to_string(baud) + " baud: " + s.Message());
    if (generation == 1) {
      report.found = FoundAt(1, baud);
      return;
    }
    report.found = AskDeviceInfo(link, SessionPatience(link));
    if (!report.found)
      report.Fail(
          Interrupted() ? PortStatus::Interrupted : PortStatus::NoAnswer,
          "no answer to the device-information request at " + std::to_string(baud) + " baud");
    return;
  }
  const std::vector<int> rates = baud ? std::vector<int>{baud} : DetectRates();
  report.found = Detect(link, generation, rates);
  if (report.found) return;
  if (Interrupted())
    return report.Fail(PortStatus::Interrupted, "interrupted before an adapter was found");
  std::string where = baud ? " at " + std::to_string(baud) + " baud" : "";
  if (generation) where += " (generation " + std::to_string(generation) + ")";
  report.Fail(PortStatus::NoAnswer, "no adapter answered" + where);
}

}  // namespace vantrel
