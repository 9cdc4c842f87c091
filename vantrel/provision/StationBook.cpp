/*
 * Remembers adapters by normalized address, so the same adapter written with other separators or
 * letter case finds its old entry. TakeLedger fills the numbers and manifest lines from earlier
 * runs; Number and GiveLine then add to the same maps during the session. Since new numbers
 * continue from the highest one seen, the ledger has to be taken before the first Number call.
 * BusyPorts is separate and keeps only a retry time per port.
 */
#include "vantrel/provision/StationBook.h"

#include <algorithm>
#include <charconv>

#include "vantrel/provision/JsonReader.h"
#include "vantrel/provision/Template.h"

namespace vantrel {

namespace {

using jsonread::Value;

// Whether a ledger line says its manifest line went to the adapter: its
// work started (and may have changed it), or it ended holding its values.
bool LineTaken(const Value& line) {
  const Value* status = line.Member("status");
  if (!status || status->kind == Value::Kind::Null) return true;
  return status->kind == Value::Kind::String &&
         (status->text == "ok" || status->text == "unchanged");
}

const std::string* TextOf(const Value& line, std::string_view name) {
  const Value* v = line.Member(name);
  return v && v->kind == Value::Kind::String ? &v->text : nullptr;
}

// A whole number that fits an int, else 0.
int NumberOf(const Value& line, std::string_view name) {
  const Value* v = line.Member(name);
  if (!v || v->kind != Value::Kind::Number || !v->integer) return 0;
  int n = 0;
  const auto [end, ec] = std::from_chars(v->text.data(), v->text.data() + v->text.size(), n);
  return ec == std::errc() && end == v->text.data() + v->text.size() ? n : 0;
}

}  // namespace

void StationBook::TakeLedger(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    Value line;
    std::string error;
    const bool parsed = jsonread::Parse(text.substr(at, end - at), line, error);
    // Moved on before the checks below, so that a skipped line cannot stall the loop.
    at = end + 1;
    if (!parsed || line.kind != Value::Kind::Object) continue;
    const std::string* address = TextOf(line, "address");
    const std::string key = address ? NormalizedAddress(*address) : "";
    if (const int number = NumberOf(line, "n"); number > 0) {
      // Raised even for a line without an address, so its number is not handed out again.
      highest_ = std::max(highest_, number);
      if (!key.empty()) {
        Seen& seen = seen_[key];
        seen.n = number;
        seen.earlierRun = true;
        if (const std::string* port = TextOf(line, "port")) seen.port = *port;
      }
    }
    const Value* row = line.Member("manifest_row");
    // A later ledger line for the same manifest row wins; one that was not taken leaves an earlier
    // entry as it is.
    if (!key.empty() && row && row->kind == Value::Kind::Number && row->integer && LineTaken(line))
      lines_[NumberOf(line, "manifest_row")] = key;
  }
}

const StationBook::Seen* StationBook::Find(const std::string& address) const {
  const auto it = seen_.find(NormalizedAddress(address));
  return it == seen_.end() ? nullptr : &it->second;
}

// Clears earlierRun, so a caller that wants to know about an earlier run must call Find first.
int StationBook::Number(const std::string& address, const std::string& port) {
  const std::string key = NormalizedAddress(address);
  if (key.empty()) return ++highest_;
  Seen& seen = seen_[key];
  // Zero marks an entry that the lookup above has just created.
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
  // Looked up before the assignment below, which inserts the port.
  const bool fresh = due_.count(port) == 0;
  due_[port] = now + kRetryEvery;
  return fresh;
}

// Leaves the ports in the map: each stays due until Done removes it or Busy sets a new time.
std::vector<std::string> BusyPorts::Due(Clock::time_point now) const {
  std::vector<std::string> due;
  for (const auto& [port, at] : due_)
    if (at <= now) due.push_back(port);
  return due;
}

}  // namespace vantrel
