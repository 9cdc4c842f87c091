#include "StationBook.h"

#include <nlohmann/json.hpp>

#include "Template.h"

namespace vantrel {

namespace {

// Whether a ledger line says its manifest line went to the adapter: its
// work started (and may have changed it), or it ended holding its values.
bool LineTaken(const nlohmann::json& line) {
  const auto status = line.find("status");
  if (status == line.end() || status->is_null()) return true;
  return status->is_string() && (*status == "ok" || *status == "unchanged");
}

}  // namespace

void StationBook::TakeLedger(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const nlohmann::json line = nlohmann::json::parse(text.substr(at, end - at), nullptr, false);
    at = end + 1;
    if (!line.is_object()) continue;
    const auto address = line.find("address");
    const auto n = line.find("n");
    const std::string key = address != line.end() && address->is_string()
                                ? NormalizedAddress(address->get<std::string>())
                                : "";
    if (n != line.end() && n->is_number_integer() && *n > 0) {
      const int number = n->get<int>();
      highest_ = std::max(highest_, number);
      if (!key.empty()) {
        Seen& seen = seen_[key];
        seen.n = number;
        seen.earlierRun = true;
        const auto port = line.find("port");
        if (port != line.end() && port->is_string()) seen.port = port->get<std::string>();
      }
    }
    const auto row = line.find("manifest_row");
    if (!key.empty() && row != line.end() && row->is_number_integer() && LineTaken(line))
      lines_[row->get<int>()] = key;
  }
}

const StationBook::Seen* StationBook::Find(const std::string& address) const {
  const auto it = seen_.find(NormalizedAddress(address));
  return it == seen_.end() ? nullptr : &it->second;
}

int StationBook::Number(const std::string& address, const std::string& port) {
  const std::string key = NormalizedAddress(address);
  if (key.empty()) return ++highest_;
  Seen& seen = seen_[key];
  if (seen.n == 0) seen.n = ++highest_;
  seen.port = port;
  seen.earlierRun = false;
  return seen.n;
}

std::optional<std::string> StationBook::LineGivenTo(int line) const {
  const auto it = lines_.find(line);
  if (it == lines_.end()) return std::nullopt;
  return it->second;
}

void StationBook::GiveLine(int line, const std::string& address) {
  lines_[line] = NormalizedAddress(address);
}

bool BusyPorts::Busy(const std::string& port, Clock::time_point now) {
  const bool fresh = due_.count(port) == 0;
  due_[port] = now + kRetryEvery;
  return fresh;
}

std::vector<std::string> BusyPorts::Due(Clock::time_point now) const {
  std::vector<std::string> due;
  for (const auto& [port, at] : due_)
    if (at <= now) due.push_back(port);
  return due;
}

}  // namespace vantrel
