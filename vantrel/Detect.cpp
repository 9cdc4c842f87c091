#include "Detect.h"

#include <algorithm>

#include "Gen1Talk.h"
#include "Gen2Talk.h"
#include "Interrupt.h"
#include "Timing.h"
#include "protocol/AtLanguage.h"
#include "protocol/Frames.h"
#include "protocol/Gen1Settings.h"
#include "protocol/ReplyAssembler.h"

namespace vantrel {

namespace {

const std::string& Gen1Probe() {
  static const std::string probe = protocol::QueryCommand("DM");
  return probe;
}

// Which generation answered the probe just sent, if any.
int ProbeOnce(Link& link, int generation, int latencyMs) {
  // At each rate the binary request goes first: a first-generation adapter
  // looks for "AT" and passes over FF 00, while a second-generation one may
  // take the letters of the probe for the start of a frame and miss the
  // request that follows.
  std::string request;
  int answerBytes = 0;
  if (generation != 1 && SecondGenerationRate(link.baud())) {
    request += protocol::DeviceInfoRequest();
    answerBytes = Gen2ExpectedBytes(protocol::op::kDeviceInfo);
  }
  const bool gen1 = generation != 2 && FirstGenerationRate(link.baud());
  if (gen1) {
    request += Gen1Probe();
    answerBytes = std::max(answerBytes, Gen1AnswerBytes(Gen1Probe(), 1));
  }
  if (request.empty()) return 0;
  const int requestBytes = static_cast<int>(request.size());
  const auto waitMs = [&](const std::string& rx) {
    int expected = answerBytes;
    if (rx.size() >= 2 && static_cast<uint8_t>(rx[0]) == protocol::op::kDeviceInfo)
      expected = std::max(expected, 2 + static_cast<uint8_t>(rx[1]));
    return AnswerWaitMs(link.baud(), requestBytes, expected, latencyMs);
  };
  if (!link.Send(request, waitMs({}))) return 0;
  int answered = 0;
  protocol::ReplyAssembler assembler(
      [&](uint8_t op, uint8_t n, const uint8_t*) {
        if (generation != 1 && op == protocol::op::kDeviceInfo &&
            n >= protocol::ReplyLayoutLength(op))
          answered = 2;
      },
      [](bool) {});
  std::string rx;
  size_t fed = 0;
  link.ReceiveUntil(rx, waitMs, [&](const std::string& text) {
    assembler.Feed(reinterpret_cast<const uint8_t*>(text.data()) + fed,
                   static_cast<uint32_t>(text.size() - fed));
    fed = text.size();
    // Only a whole "GDM:" answer, with or without the echo the first
    // program takes it by, not noise at a wrong rate.
    if (!answered && gen1 && Gen1AnswerIn(text, Gen1Probe(), 'G', "DM")) answered = 1;
    return answered != 0;
  });
  return answered;
}

// The second ask at the rate where the probe was answered. The first
// generation is asked its own address, which detection reports anyway.
std::optional<Found> Confirm(Link& link, int generation, Patience patience) {
  const int baud = link.baud();
  if (generation == 2) {
    // RTS/CTS from here on, as the second program opens its port.
    if (!link.SetLine(baud, true)) return std::nullopt;
    return AskDeviceInfo(link, patience);
  }
  Found found = FoundAt(1, baud);
  const protocol::Gen1Setting& address = *protocol::Gen1SettingOfName("address");
  if (auto bd = Gen1Ask(link, protocol::QueryCommand(address.key), 'G', address.key,
                        static_cast<int>(address.maxLength), patience)) {
    found.address = *bd;
    return found;
  }
  // An adapter that keeps its address to itself still answers the probe.
  if (Gen1Ask(link, Gen1Probe(), 'G', "DM", 1, patience)) return found;
  return std::nullopt;
}

}  // namespace

std::optional<Found> AskDeviceInfo(Link& link, Patience patience) {
  std::optional<Reply> info =
      Gen2Ask(link, protocol::DeviceInfoRequest(), protocol::op::kDeviceInfo, patience);
  if (!info) return std::nullopt;
  const protocol::DeviceInfo decoded = protocol::DecodeDeviceInfo(info->bytes(), info->n());
  Found found = FoundAt(2, link.baud());
  found.address = protocol::FieldText(info->bytes() + 2, protocol::kAddressLength);
  found.firmware = decoded.firmwareText;
  found.legacyBaudList = decoded.legacyBaudList;
  return found;
}

std::optional<Found> Detect(Link& link, int generation, const std::vector<int>& rates) {
  const Patience patience = ProbePatience(link);
  for (int baud : rates) {
    if (Interrupted()) break;
    if (generation == 1 && !FirstGenerationRate(baud)) continue;
    // The second generation alone is probed with RTS/CTS, as the second
    // program opens its port; both together without, so that a
    // first-generation adapter that does not drive CTS still hears us. A
    // rate the device refuses is passed over (the trace has it).
    if (!link.SetLine(baud, generation == 2)) continue;
    const int answered = ProbeOnce(link, generation, patience.latencyMs);
    if (answered == 0) continue;
    if (auto found = Confirm(link, answered, patience)) return found;
  }
  return std::nullopt;
}

}  // namespace vantrel
