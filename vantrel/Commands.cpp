#include "vantrel/Commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "comm/com_names.h"
#include "comm/device_info.h"
#include "comm/stale_links.h"
#include "protocol/Rates.h"
#include "vantrel/Changes.h"
#include "vantrel/Columns.h"
#include "vantrel/CommandTable.h"
#include "vantrel/Gen1Session.h"
#include "vantrel/Gen2Session.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Json.h"
#include "vantrel/KeyChecks.h"
#include "vantrel/Output.h"
#include "vantrel/PortJobs.h"
#include "vantrel/PortNames.h"
#include "vantrel/Timing.h"
#include "vantrel/WriteFlow.h"

namespace vantrel {

namespace {

std::string JsonList(const std::vector<PortReport>& reports, JsonOf json) {
  std::vector<std::string> objects;
  for (const PortReport& r : reports) objects.push_back(json(r));
  return json::List(objects) + "\n";
}

JsonOf JsonFor(const std::string& command) {
  const CommandRow* row = FindCommand(command);
  return row && row->json ? row->json : DetectJson;
}

// Read and write: their output, and the exit status it stands for.
int Report(const Invocation& in, const std::vector<PortReport>& reports, TextOf text, JsonOf json) {
  return ExitStatus(reports, PrintReports(in, reports, text, json));
}

// Every key of a write has its entry in "written": one that never went out
// (the write stopped before it, or never began) is not_sent.
void ListUnsent(const std::vector<Assignment>& assignments, PortReport& r) {
  for (const Assignment& a : assignments) {
    bool listed = false;
    for (const WriteResult& w : r.writes) listed = listed || w.key == a.key;
    if (!listed) r.writes.push_back({a.key, a.value, WriteState::NotSent, {}, {}, {}});
  }
}

// Whether the command is to write to the adapters: then a port it stopped
// before is not_written.
bool Writes(const Invocation& in) {
  return in.command == "write" || in.command == "apply" || in.command == "restart";
}

// With --json, bad usage is still one document: every port named, as
// unchanged with the reason, and for a write every key that passed its
// checks (`checked`) as not sent.
bool PrintUnchanged(const Invocation& in, const std::string& error,
                    const std::vector<Assignment>& checked) {
  std::vector<PortReport> reports;
  for (const comm::ResolvedPort& port : ResolvePorts(in.ports)) {
    PortReport r = ReportFor(port);
    r.Fail(Writes(in) ? PortStatus::NotWritten : PortStatus::Unchanged, error);
    ListUnsent(checked, r);
    reports.push_back(std::move(r));
  }
  return Print(JsonList(reports, JsonFor(in.command)));
}

PortPlan PlanOf(const Invocation& in) {
  PortPlan plan;
  plan.scan = in.command == "detect" && in.ports.empty();
  plan.ports = plan.scan ? AllComPorts() : ResolvePorts(in.ports);
  plan.patienceMs = in.patienceMs;
  return plan;
}

std::string UsbText(const comm::UsbInfo& usb) {
  std::string text;
  for (const std::string* part : {&usb.manufacturer, &usb.product})
    if (!part->empty()) text += (text.empty() ? "" : ", ") + *part;
  if (!usb.serial.empty()) text += (text.empty() ? "" : ", ") + ("serial " + usb.serial);
  return text + (text.empty() ? "" : ", ") + usb.vendorId + ":" + usb.productId;
}

// Why the adapter found on `r` cannot take `assignments`: a key its
// generation lacks, or (second generation) a group that would fail its
// check. Empty when it can.
std::string RefusalOn(const PortReport& r, int keysGeneration,
                      const std::vector<Assignment>& assignments) {
  const int held = GenerationBit(r.found->generation);
  if (!(keysGeneration & held)) {
    std::string why;
    for (const Assignment& a : assignments)
      if (why.empty()) why = FaultOn(held, a);
    return std::string("a ") + (held == kFirstGeneration ? "first" : "second") +
           "-generation adapter answered, and " + why + "; nothing was written";
  }
  if (r.found->generation == 2) return Gen2Check(r, Differing(assignments, r));
  return {};
}

}  // namespace

int ExitStatus(const std::vector<PortReport>& reports, bool printed, Outcome also) {
  if (Interrupted()) return kInterruptedExit;
  Outcome worst = also;
  for (const PortReport& r : reports) worst = Worse(worst, r.outcome);
  if (!printed) worst = Worse(worst, Outcome::OutputFailed);
  return static_cast<int>(worst);
}

bool PrintReports(const Invocation& in, const std::vector<PortReport>& reports, TextOf text,
                  JsonOf json) {
  std::string out;
  if (in.json) {
    out = JsonList(reports, json);
  } else {
    bool first = true;
    for (const PortReport& r : reports)
      if (r.found) {
        out += (first ? "" : "\n") + text(r);
        first = false;
      }
    if (reports.size() > 1) out += (out.empty() ? "" : "\n") + SummaryTable(reports);
  }
  const bool printed = Print(out);
  std::cerr << Problems(reports);
  return printed;
}

// All of `text` on stdout; a failed write (a full disk, a closed pipe) is
// told on stderr, and the exit status says so.
bool Print(const std::string& text) {
  std::cout << text;
  std::cout.flush();
  if (std::cout.good()) return true;
  const int err = errno;
  std::cerr << "vantrel: cannot write the output: " << std::strerror(err) << "\n";
  return false;
}

// Bad usage found once the command line was read.
int Refuse(const Invocation& in, const std::string& error, const std::vector<Assignment>& checked) {
  std::cerr << "vantrel " << in.command << ": " << error << "\n";
  const bool printed = !in.json || PrintUnchanged(in, error, checked);
  return static_cast<int>(printed ? Outcome::BadValue : Outcome::OutputFailed);
}

int UsageFailure(const Invocation& in, const std::string& error) {
  std::cerr << "vantrel: " << error << "\n(see vantrel --help)\n";
  const bool printed = !in.json || PrintUnchanged(in, error, {});
  return static_cast<int>(printed ? Outcome::BadValue : Outcome::OutputFailed);
}

int RunPorts(const Invocation& in) {
  std::vector<std::string> objects;
  std::vector<std::vector<std::string>> rows;
  for (const comm::ComPort& p : comm::ListComPorts()) {
    const std::string name = comm::ComName(p.number);
    const std::string source = p.link.empty() ? "automatic map" : "ports folder";
    // What the number stays with: a number of the automatic map is its device's.
    const std::string keptBy = p.keptBy.empty() ? "" : ", kept by " + p.keptBy;
    const comm::UsbInfo usb = comm::UsbInfoOf(p.device);
    // Whether the permissions let this user open it; a port in use still
    // fails at the open.
    const bool mayOpen = ::faccessat(AT_FDCWD, p.device.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
    std::string usbJson = json::Null();
    if (usb.present())
      usbJson = json::Object({json::Member("manufacturer", json::SystemText(usb.manufacturer)),
                              json::Member("product", json::SystemText(usb.product)),
                              json::Member("serial", json::SystemText(usb.serial)),
                              json::Member("vendor_id", json::SystemText(usb.vendorId)),
                              json::Member("product_id", json::SystemText(usb.productId))});
    objects.push_back(json::Object(
        {json::Member("port", json::Text(name)), json::Member("device", json::SystemText(p.device)),
         json::Member("source", json::Text(source)),
         json::Member("kept_by", p.keptBy.empty() ? json::Null() : json::SystemText(p.keptBy)),
         json::Member("usb", usbJson),
         json::Member("description", json::SystemText(comm::DescribePort(p))),
         json::Member("may_open", json::Bool(mayOpen))}));
    rows.push_back({name, p.device, source + keptBy, usb.present() ? UsbText(usb) : "-",
                    mayOpen ? "may open" : "no access"});
  }
  // Links left behind claim no number; they are shown so that nobody
  // wonders where their number went.
  for (const comm::StaleLink& s : comm::StalePortsLinks()) {
    const std::string name = comm::ComName(s.number);
    objects.push_back(json::Object(
        {json::Member("port", json::Text(name)), json::Member("device", json::SystemText(s.target)),
         json::Member("source", json::Text("ports folder")), json::Member("kept_by", json::Null()),
         json::Member("usb", json::Null()),
         json::Member("description", json::SystemText("stale link: " + s.why)),
         json::Member("may_open", json::Bool(false))}));
    rows.push_back({name, s.target, "ports folder", "-", "stale link: " + s.why});
  }
  std::string out;
  if (in.json) {
    out = json::List(objects) + "\n";
  } else if (rows.empty()) {
    out = "No COM ports found.\n";
  } else {
    out = Columns(rows);
  }
  return Print(out) ? 0 : static_cast<int>(Outcome::OutputFailed);
}

int RunDetect(const Invocation& in) {
  const PortPlan plan = PlanOf(in);
  std::vector<PortReport> reports;
  std::string error;
  if (!NamePorts(plan, reports, error)) return Refuse(in, error);
  RunOnPorts(plan, reports, [](AdapterPort& link, PortReport& r) { FindAdapter(link, 0, 0, r); });
  const bool printed = Print(in.json ? JsonList(reports, DetectJson) : DetectText(reports));
  std::cerr << Problems(reports);
  if (!plan.scan) return ExitStatus(reports, printed);
  // A scan counts what it found: a machine's empty ports are no failure.
  if (Interrupted()) return kInterruptedExit;
  if (!printed) return static_cast<int>(Outcome::OutputFailed);
  for (const PortReport& r : reports)
    if (r.found) return 0;
  return static_cast<int>(Outcome::NotDone);
}

int RunRead(const Invocation& in) {
  const PortPlan plan = PlanOf(in);
  std::vector<PortReport> reports;
  std::string error;
  if (!NamePorts(plan, reports, error)) return Refuse(in, error);
  RunOnPorts(plan, reports, [&in](AdapterPort& link, PortReport& r) {
    FindAndRead(link, in.generation, in.baud, r);
  });
  return Report(in, reports, ReadText, ReadJson);
}

int RunWrite(const Invocation& in) {
  std::vector<Assignment> assignments;
  std::string error;
  const int keysGeneration = CheckAssignments(in.assignments, in.generation, assignments, error);
  // Refused before any port is opened: nothing is sent anywhere.
  if (keysGeneration == 0) return Refuse(in, error + "; nothing was written");
  // The keys, not --generation, may be what makes this a first-generation write.
  if (keysGeneration == kFirstGeneration && in.baud != 0 && !FirstGenerationRate(in.baud))
    return Refuse(in,
                  "--baud: the first generation runs at " + protocol::RatesText(1, false, true) +
                      "; nothing was written",
                  assignments);
  // The same setting keeps its meaning on both generations, so keys that
  // contradict each other are refused whichever adapter answers.
  if (keysGeneration & kSecondGeneration)
    if (std::string bad = CheckTogether(assignments); !bad.empty())
      return Refuse(in, bad + "; nothing was written", assignments);
  PortPlan plan = PlanOf(in);
  plan.stopped = PortStatus::NotWritten;
  std::vector<PortReport> reports;
  if (!NamePorts(plan, reports, error))
    return Refuse(in, error + "; nothing was written", assignments);
  {
    HeldPorts held(plan, reports);
    // Both generations are looked for, so that a key of the other one is
    // told as such, not as an adapter that does not answer.
    held.Each(
        [&](AdapterPort& link, PortReport& r) { FindAndRead(link, in.generation, in.baud, r); });
    // Every adapter found must take every value before any setting goes to
    // any of them.
    std::string refused;
    for (PortReport& r : reports) {
      if (!r.found || r.status != PortStatus::Ok) continue;
      if (std::string why = RefusalOn(r, keysGeneration, assignments); !why.empty()) {
        r.Fail(PortStatus::Refused, why, Outcome::BadValue);
        if (refused.empty()) refused = r.port;
      }
    }
    if (!refused.empty()) {
      for (PortReport& r : reports)
        if (r.found && r.status == PortStatus::Ok)
          r.Fail(PortStatus::NotWritten,
                 "nothing was written: " + refused + " cannot take these settings");
    } else if (in.dryRun) {
      for (PortReport& r : reports)
        if (r.found && r.status == PortStatus::Ok) PlanDryRun(assignments, !in.noRestart, r);
    } else {
      held.Each([&](AdapterPort& link, PortReport& r) {
        PortWork work;
        work.assignments = assignments;
        work.restart = !in.noRestart;
        WritePlanned(link, work, r);
      });
    }
  }
  for (PortReport& r : reports) ListUnsent(assignments, r);
  return Report(in, reports, WriteText, WriteJson);
}

int RunRestart(const Invocation& in) {
  PortPlan plan = PlanOf(in);
  plan.stopped = PortStatus::NotWritten;
  std::vector<PortReport> reports;
  std::string error;
  if (!NamePorts(plan, reports, error)) return Refuse(in, error + "; nothing was sent");
  {
    HeldPorts held(plan, reports);
    held.Each([&](AdapterPort& link, PortReport& r) { FindAdapter(link, 0, in.baud, r); });
    // Every adapter must be one that restarts on request before any is.
    std::string refused;
    for (PortReport& r : reports)
      if (r.found && r.status == PortStatus::Ok && r.found->generation != 1) {
        r.Fail(PortStatus::Refused,
               "a second-generation adapter has no restart command; it brings its settings "
               "into force when next powered up; nothing was sent",
               Outcome::BadValue);
        if (refused.empty()) refused = r.port;
      }
    for (PortReport& r : reports) {
      if (!r.found || r.status != PortStatus::Ok) continue;
      if (!refused.empty())
        r.Fail(PortStatus::NotWritten, "nothing was sent: " + refused + " cannot be restarted");
      else if (in.dryRun)
        r.restart = RestartState::WouldRestart;
    }
    if (refused.empty() && !in.dryRun)
      held.Each([](AdapterPort& link, PortReport& r) {
        if (SameAdapter(link, r)) Gen1BringIntoForce(link, true, r);
      });
  }
  return Report(in, reports, WriteText, WriteJson);
}

}  // namespace vantrel
