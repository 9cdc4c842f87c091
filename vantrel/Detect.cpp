#include "Detect.h"

#include "Gen1Talk.h"
#include "Gen2Talk.h"
#include "Timing.h"
#include "protocol/AtLanguage.h"
#include "protocol/Frames.h"

namespace vantrel {

namespace {

std::optional<Found> ProbeGen1(Link& link, int baud) {
  if (!link.SetLine(baud, false)) return std::nullopt;
  // Any answer of the probe: with or without the echo the first program
  // takes it by, but only a whole "GDM:" answer, not noise at a wrong rate.
  if (!Gen1Ask(link, protocol::QueryCommand("DM"), 'G', "DM", 1, {kProbeLatencyMs, 1}))
    return std::nullopt;
  Found found = FoundAt(1, baud);
  if (auto bd = Gen1Ask(link, protocol::QueryCommand("BD"), 'G', "BD", 12,
                        {kSessionLatencyMs, kSessionTries}))
    found.address = *bd;
  return found;
}

std::optional<Found> ProbeGen2(Link& link, int baud) {
  // RTS/CTS, as the second program opens its port.
  if (!link.SetLine(baud, true)) return std::nullopt;
  return AskDeviceInfo(link, kProbeLatencyMs, 1);
}

}  // namespace

std::optional<Found> AskDeviceInfo(Link& link, int latencyMs, int tries) {
  std::optional<Reply> info =
      Gen2Ask(link, protocol::DeviceInfoRequest(), protocol::op::kDeviceInfo, {latencyMs, tries});
  if (!info) return std::nullopt;
  const protocol::DeviceInfo decoded = protocol::DecodeDeviceInfo(info->bytes(), info->n());
  Found found = FoundAt(2, link.baud());
  found.address = protocol::FieldText(info->bytes() + 2, protocol::kAddressLength);
  found.firmware = decoded.firmwareText;
  found.legacyBaudList = decoded.legacyBaudList;
  return found;
}

std::optional<Found> Detect(Link& link, int generation, const std::vector<int>& rates) {
  // At each rate the binary request goes first: a first-generation adapter
  // looks for "AT" and passes over FF 00, while a second-generation one may
  // take the letters of the probe for the start of a frame and miss the
  // request that follows.
  for (int baud : rates) {
    if (generation != 1 && SecondGenerationRate(baud))
      if (auto found = ProbeGen2(link, baud)) return found;
    if (generation != 2 && FirstGenerationRate(baud))
      if (auto found = ProbeGen1(link, baud)) return found;
  }
  return std::nullopt;
}

}  // namespace vantrel
