#pragma once
// Finding the generation and baud rate at which an adapter answers.
#include <optional>
#include <string>
#include <vector>

#include "Link.h"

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

// Tries each rate in turn (at each, the second generation's
// device-information request, then the first generation's probe), waiting
// at each only as long as an answer needs at that rate. `generation` 0 tries
// both. The link stays set to the line of the adapter found.
std::optional<Found> Detect(Link& link, int generation, const std::vector<int>& rates);

// The device information of a second-generation adapter at the link's rate.
std::optional<Found> AskDeviceInfo(Link& link, int latencyMs, int tries);

}  // namespace vantrel
