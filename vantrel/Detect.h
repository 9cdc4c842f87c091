#pragma once
// Finding the generation and baud rate at which an adapter answers.
#include <optional>
#include <string>
#include <vector>

#include "vantrel/AdapterPort.h"
#include "vantrel/Gen1Talk.h"  // Patience

namespace vantrel {

struct Found {
  int generation = 0;
  int baud = 0;
  std::string address;  // the adapter's own Bluetooth address; empty if it gave none
  // Second generation, from the device information.
  std::string firmware;
  int legacyBaudList = 0;
};

inline Found FoundAt(int generation, int baud) {
  Found f;
  f.generation = generation;
  f.baud = baud;
  return f;
}

// Tries each rate in turn: the second generation's device-information
// request, a quiet gap, the first generation's probe, and one wait (the
// port's patience) for whichever answer comes whole; `generation` 1 or 2
// sends that generation's request alone. An answer counts only when a
// second ask at the same rate is answered too (asked again once a frame
// time-out has passed, after both requests went out): a late answer to an
// earlier rate's probe is never taken for this rate. A rate the device
// refuses is passed over; after an interrupt no new rate is tried. The
// generation and rate an adapter was last found at on this device (by its
// identity) are asked alone before the others, and the ones found are
// remembered. The port stays set to the line of the adapter found.
std::optional<Found> Detect(AdapterPort& port, int generation, const std::vector<int>& rates);

// The device information of a second-generation adapter at the port's rate.
std::optional<Found> AskDeviceInfo(AdapterPort& port, Patience patience);

}  // namespace vantrel
