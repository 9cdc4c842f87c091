#pragma once
// $CONFIG/adapter-rates: the generation and baud rate an adapter was last
// found at, kept by its device's identity as the COM numbers are (a USB
// adapter by its serial number, else by its socket; any other device by its
// name), so that the next detection tries it first.
#include <optional>
#include <string>
#include <string_view>

#include "comm/device_roots.h"

namespace comm {

struct RememberedRate {
  int generation = 0;
  int baud = 0;
  bool operator==(const RememberedRate&) const = default;
};

// What the file holds for the device at `device` (its path); nullopt when
// nothing, or the file cannot be read.
std::optional<RememberedRate> RememberedRateOf(const std::string& device,
                                               const DeviceRoots& roots = DeviceRoots::System());

// Remembers `rate` for the device at `device`, under the file's lock, the
// file replaced whole; false (errno kept) when it could not be.
bool RememberRate(const std::string& device, RememberedRate rate,
                  const DeviceRoots& roots = DeviceRoots::System());

namespace detail {
// "GENERATION BAUD IDENTITY" lines; the value of `identity`, if any (the last
// line for it wins).
std::optional<RememberedRate> RateIn(std::string_view text, std::string_view identity);
// `text` with the line of `identity` replaced by (or added as) `rate`'s.
std::string WithRate(std::string_view text, std::string_view identity, RememberedRate rate);
}  // namespace detail

}  // namespace comm
