// COM names: parsing, and resolution through the ports folder first, then
// the automatic map of the system's serial devices.
#include "comm/com_names.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "device_map.h"
#include "ports_folder.h"

namespace comm {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";  // \\.\ (Win32 device namespace)

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
  // The casts matter too: toupper is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// What atol reads of `text`, if positive; saturated at INT_MAX.
std::optional<int> LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // One sign at most: "+-3" stops at the '-' with no digit read and ends as nullopt.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Capped after every digit, so the next step cannot overflow however long the text is:
  // 99999999999 stays at 2147483647.
  long long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    n = std::min<long long>(n * 10 + (text[i] - '0'), INT_MAX);
  if (negative || n == 0) return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace

std::optional<int> detail::ParsePositive(std::string_view digits) {
  // INT_MAX has ten digits, so a longer text cannot fit, and ten digits cannot overflow the long
  // long below. Refusing a leading zero leaves each number one spelling.
  if (digits.empty() || digits[0] == '0' || digits.size() > 10) return std::nullopt;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // Ten digits can still be too many: 2147483648 passes the length check and is refused here.
  if (n > INT_MAX) return std::nullopt;
  return static_cast<int>(n);
}

std::string ComName(int n) { return "COM" + std::to_string(n); }

std::optional<int> ParseComName(std::string_view name, ComNameForm form) {
  std::string_view rest = name;
  // The other forms keep the prefix, so its backslashes fail the "COM" test below.
  if (form == ComNameForm::Exact && rest.starts_with(kDevicePrefix))
    rest.remove_prefix(kDevicePrefix.size());
  // Device names are case-insensitive on Windows: \\.\com3 opens COM3 there.
  if (form == ComNameForm::Entry) {
    if (!rest.starts_with("COM")) return std::nullopt;
  } else if (rest.size() < 3 || !EqualsNoCase(rest.substr(0, 3), "COM")) {
    return std::nullopt;
  }
  rest.remove_prefix(3);
  // Here "COM 7" splits the forms: the blank makes ParsePositive refuse it, while LeadingNumber
  // skips it and gives 7.
  if (form != ComNameForm::Leading) return detail::ParsePositive(rest);
  return LeadingNumber(rest);
}

std::vector<ComPort> ListComPorts(const DeviceRoots& roots) {
  std::vector<ComPort> ports;
  const std::set<int> claimed = detail::ClaimedNumbers(roots);
  for (int n : claimed) {
    detail::PortsEntry entry = detail::LookUpPortsFolder(roots, n);
    // An entry that leads to no terminal is left out of the list, but its number stays in
    // `claimed`, so the automatic map does not fill it.
    if (entry.device) ports.push_back({n, *entry.device, entry.link, {}});
  }
  for (ComPort& port : detail::AutomaticMap(roots, claimed))
    if (detail::IsTerminalDevice(port.device, roots)) ports.push_back(std::move(port));
  std::sort(ports.begin(), ports.end(),
            [](const ComPort& a, const ComPort& b) { return a.number < b.number; });
  return ports;
}

std::optional<std::string> ResolvePortName(const std::string& name, const DeviceRoots& roots) {
  if (auto n = ParseComName(name)) {
    detail::PortsEntry entry = detail::LookUpPortsFolder(roots, *n);
    // A present entry settles the name even without a device: the result is then nullopt, not the
    // map's device, in step with ListComPorts.
    if (entry.present) return entry.device;
    for (const ComPort& port : detail::AutomaticMap(roots, detail::ClaimedNumbers(roots)))
      if (port.number == *n)
        return detail::IsTerminalDevice(port.device, roots) ? std::optional(port.device)
                                                            : std::nullopt;
    return std::nullopt;
  }
  // Anything else must be a device the user typed: an absolute tty path.
  if (name.empty() || name[0] != '/' || !detail::IsTerminalDevice(name, roots)) return std::nullopt;
  // Returned as typed, with links not followed, unlike a ports folder entry, whose device is the
  // canonical path.
  return name;
}

}  // namespace comm
