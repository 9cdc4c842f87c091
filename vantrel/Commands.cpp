#include "Commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "Gen1Session.h"
#include "Gen2Session.h"
#include "Json.h"
#include "Output.h"
#include "PortJobs.h"
#include "PortNames.h"
#include "Timing.h"
#include "comm/com_names.h"
#include "comm/device_info.h"
#include "protocol/Rates.h"

namespace vantrel {

namespace {

int ExitStatus(const std::vector<PortReport>& reports) {
  Outcome worst = Outcome::Done;
  for (const PortReport& r : reports) worst = Worse(worst, r.outcome);
  return static_cast<int>(worst);
}

std::string UsbText(const comm::UsbInfo& usb) {
  std::string text;
  for (const std::string* part : {&usb.manufacturer, &usb.product})
    if (!part->empty()) text += (text.empty() ? "" : ", ") + *part;
  if (!usb.serial.empty()) text += (text.empty() ? "" : ", ") + ("serial " + usb.serial);
  return text + (text.empty() ? "" : ", ") + usb.vendorId + ":" + usb.productId;
}

// Read and write share their output: one block (or object) per port that
// got that far, reasons on stderr, and a summary with several ports.
int Report(const Invocation& in, const std::vector<PortReport>& reports,
           std::string (*text)(const PortReport&), std::string (*json)(const PortReport&)) {
  if (in.json) {
    std::vector<std::string> objects;
    for (const PortReport& r : reports)
      if (std::string o = json(r); !o.empty()) objects.push_back(o);
    if (reports.size() == 1) {
      if (!objects.empty()) std::cout << objects[0] << "\n";
    } else {
      std::cout << json::List(objects) << "\n";
    }
  } else {
    for (size_t i = 0; i < reports.size(); ++i)
      if (reports[i].found) std::cout << (i ? "\n" : "") << text(reports[i]);
    if (reports.size() > 1) std::cout << "\n" << SummaryTable(reports);
  }
  std::cout.flush();
  std::cerr << Problems(reports);
  return ExitStatus(reports);
}

}  // namespace

int RunPorts(const Invocation& in) {
  std::vector<std::string> objects;
  std::vector<std::vector<std::string>> rows;
  for (const comm::ComPort& p : comm::ListComPorts()) {
    const std::string name = "COM" + std::to_string(p.number);
    const std::string source = p.link.empty() ? "automatic map" : "ports folder";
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
         json::Member("source", json::Text(source)), json::Member("usb", usbJson),
         json::Member("description", json::SystemText(comm::DescribePort(p))),
         json::Member("may_open", json::Bool(mayOpen))}));
    rows.push_back({name, p.device, source, usb.present() ? UsbText(usb) : "-",
                    mayOpen ? "may open" : "no access"});
  }
  if (in.json) {
    std::cout << json::List(objects) << "\n";
  } else if (rows.empty()) {
    std::cout << "No COM ports found.\n";
  } else {
    for (const auto& row : rows) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "  " : "") + row[i];
      std::cout << line << "\n";
    }
  }
  return 0;
}

int RunDetect(const Invocation& in) {
  const std::vector<std::string> ports = in.ports.empty() ? AllComNames() : in.ports;
  const std::vector<PortReport> reports =
      RunOnPorts(ports, [](Link& link, PortReport& r) { FindAdapter(link, 0, 0, r); });
  if (in.json) {
    std::cout << DetectJson(reports);
    std::cout.flush();
    std::cerr << Problems(reports);
  } else {
    std::cout << DetectText(reports);
    std::cout.flush();
    std::cerr << Problems(reports);
  }
  // Nothing to try is nothing found.
  return reports.empty() ? 1 : ExitStatus(reports);
}

int RunRead(const Invocation& in) {
  const std::vector<PortReport> reports = RunOnPorts(in.ports, [&in](Link& link, PortReport& r) {
    FindAdapter(link, in.generation, in.baud, r);
    if (!r.found) return;
    if (r.found->generation == 1) {
      Gen1Read(link, r);
      if (r.gen1 && r.found->address.empty()) r.found->address = Gen1Value(*r.gen1, "BD");
    } else {
      Gen2Read(link, r);
    }
  });
  return Report(in, reports, ReadText, ReadJson);
}

int RunWrite(const Invocation& in) {
  std::vector<Assignment> assignments;
  std::string error;
  const int keysGeneration = CheckAssignments(in.assignments, in.generation, assignments, error);
  if (keysGeneration == 0) {
    // Refused before any port is opened: nothing is sent anywhere.
    std::cerr << "vantrel write: " << error << "; nothing was written\n";
    return static_cast<int>(Outcome::BadValue);
  }
  // The keys, not --generation, may be what makes this a first-generation write.
  if (keysGeneration == 1 && in.baud != 0 && !FirstGenerationRate(in.baud)) {
    std::cerr << "vantrel write: --baud: the first generation runs at "
              << protocol::RatesText(1, false, true) << "; nothing was written\n";
    return static_cast<int>(Outcome::BadValue);
  }
  const std::vector<PortReport> reports = RunOnPorts(in.ports, [&](Link& link, PortReport& r) {
    // The keys tell the generation; detection needs to look for that one only.
    FindAdapter(link, keysGeneration, in.baud, r);
    if (!r.found) return;
    if (r.found->generation == 1)
      Gen1Write(link, assignments, !in.noRestart, r);
    else
      Gen2Write(link, assignments, r);
  });
  return Report(in, reports, WriteText, WriteJson);
}

}  // namespace vantrel
