#include "comm/remembered_rates.h"

#include <cerrno>
#include <charconv>

#include "device_identity.h"
#include "files/private_file.h"

namespace comm {

namespace {

constexpr const char* kFileName = "/adapter-rates";
constexpr std::string_view kHeader =
    "# Where each adapter was last found: generation, baud rate, the device's\n"
    "# identity. Detection tries it first; a line may be deleted at any time.\n";

// The identity the rate is kept by: the best one the COM numbers know;
// a pseudo-terminal (an emulated adapter) by its path.
std::string IdentityOf(const std::string& device, const DeviceRoots& roots) {
  const std::string dev = "/dev/";
  if (device.rfind(dev, 0) != 0) return {};
  const std::string tty = device.substr(dev.size());
  if (tty.rfind("pts/", 0) == 0) return "pty " + device;
  if (tty.find('/') != std::string::npos) return {};
  return detail::IdentitiesOf(tty, roots).front();
}

struct Line {
  RememberedRate rate;
  std::string_view identity;
};

std::optional<Line> ParseLine(std::string_view line) {
  Line parsed;
  for (int* field : {&parsed.rate.generation, &parsed.rate.baud}) {
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), *field);
    if (ec != std::errc() || end == line.data() + line.size() || *end != ' ') return std::nullopt;
    line.remove_prefix(end - line.data() + 1);
  }
  if (parsed.rate.generation < 1 || parsed.rate.generation > 2 || parsed.rate.baud <= 0 ||
      line.empty())
    return std::nullopt;
  parsed.identity = line;
  return parsed;
}

template <typename F>
void EachLine(std::string_view text, F&& f) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    f(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

namespace detail {

std::optional<RememberedRate> RateIn(std::string_view text, std::string_view identity) {
  std::optional<RememberedRate> found;
  EachLine(text, [&](std::string_view line) {
    if (auto parsed = ParseLine(line); parsed && parsed->identity == identity) found = parsed->rate;
  });
  return found;
}

std::string WithRate(std::string_view text, std::string_view identity, RememberedRate rate) {
  std::string out;
  EachLine(text, [&](std::string_view line) {
    if (auto parsed = ParseLine(line); parsed && parsed->identity == identity) return;
    out.append(line).append("\n");
  });
  if (out.empty()) out = kHeader;
  out += std::to_string(rate.generation) + " " + std::to_string(rate.baud) + " " +
         std::string(identity) + "\n";
  return out;
}

}  // namespace detail

std::optional<RememberedRate> RememberedRateOf(const std::string& device,
                                               const DeviceRoots& roots) {
  const std::string identity = IdentityOf(device, roots);
  if (identity.empty() || roots.config.empty()) return std::nullopt;
  std::string text;
  if (!files::ReadWhole(roots.config + kFileName, text).whole()) return std::nullopt;
  return detail::RateIn(text, identity);
}

bool RememberRate(const std::string& device, RememberedRate rate, const DeviceRoots& roots) {
  const std::string identity = IdentityOf(device, roots);
  if (identity.empty() || roots.config.empty()) {
    errno = ENOENT;
    return false;
  }
  const std::string path = roots.config + kFileName;
  // Known already: no lock to wait for (a fleet's ports ask at once).
  if (std::string known;
      files::ReadWhole(path, known).whole() && detail::RateIn(known, identity) == rate)
    return true;
  if (files::IoResult r = files::MakeFolders(roots.config); !r.ok()) return errno = r.err, false;
  files::LockFile lock(path + ".lock");
  if (!lock.result().ok()) return errno = lock.result().err, false;
  files::RemoveStaleTemps(path);
  std::string text;
  // Replacing a file that did not read whole would lose what it holds.
  if (files::WholeRead read = files::ReadWhole(path, text);
      !read.whole() && read.outcome != files::ReadOutcome::Missing)
    return errno = read.error.err, false;
  if (detail::RateIn(text, identity) == rate) return true;
  if (files::IoResult r = files::ReplaceWhole(path, detail::WithRate(text, identity, rate));
      !r.ok())
    return errno = r.err, false;
  return true;
}

}  // namespace comm
