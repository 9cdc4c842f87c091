#include "vantrel/Detect.h"

#include <algorithm>

#include "comm/remembered_rates.h"
#include "protocol/AtLanguage.h"
#include "protocol/Frames.h"
#include "protocol/Gen1Settings.h"
#include "protocol/ReplyAssembler.h"
#include "vantrel/Gen1Talk.h"
#include "vantrel/Gen2Talk.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Timing.h"

namespace vantrel {

namespace {

const std::string& Gen1Probe() {
  static const std::string probe = protocol::QueryCommand("DM");
  return probe;
}

// Which generation answered the probe at the link's rate, if any; `mixed`
// tells whether both generations' requests went out.
//
// The binary request goes first: a first-generation adapter looks for "AT"
// and passes over FF 00 (after a quiet gap, for one that needs it), while a
// second-generation parser may take "AT" for a frame header and swallow
// whatever follows for its frame time-out. An answer to FF 00 that comes
// within the gap leaves the letters unsent.
int ProbeOnce(AdapterPort& link, int generation, int latencyMs, bool& mixed) {
  const int baud = link.baud();
  const bool gen2 = generation != 1 && SecondGenerationRate(baud);
  const bool gen1 = generation != 2 && FirstGenerationRate(baud);
  mixed = false;
  if (!gen1 && !gen2) return 0;
  int answered = 0;
  protocol::ReplyAssembler assembler(
      [&](uint8_t op, uint8_t n, const uint8_t*) {
        if (gen2 && op == protocol::op::kDeviceInfo && n >= protocol::ReplyLayoutLength(op))
          answered = 2;
      },
      [](bool) {});
  std::string rx;
  size_t fed = 0;
  const auto heard = [&](const std::string& text) {
    assembler.Feed(reinterpret_cast<const uint8_t*>(text.data()) + fed,
                   static_cast<uint32_t>(text.size() - fed));
    fed = text.size();
    // Only a whole "GDM:" answer, with or without the echo the first
    // program takes it by, not noise at a wrong rate.
    if (!answered && gen1 && Gen1AnswerIn(text, Gen1Probe(), 'G', "DM")) answered = 1;
    return answered != 0;
  };
  const int answerBytes = std::max(gen2 ? Gen2ExpectedBytes(protocol::op::kDeviceInfo) : 0,
                                   gen1 ? Gen1AnswerBytes(Gen1Probe(), 1) : 0);
  // How long what went out takes on the line from `start`, gaps included:
  // the waits round it up once, not at every step.
  const int64_t start = link.NowMs();
  int64_t lineUs = 0;
  std::string request = gen2 ? protocol::DeviceInfoRequest() : Gen1Probe();
  if (!link.Send(request,
                 AnswerWaitMs(baud, static_cast<int>(request.size()), answerBytes, latencyMs)))
    return 0;
  lineUs += TransferUs(baud, static_cast<int>(request.size()));
  const auto until = [&link](int64_t end) {
    return [&link, end](const std::string&) { return static_cast<int>(end - link.NowMs()); };
  };
  if (gen1 && gen2) {
    // The gap counts from when the request has left the line.
    lineUs += NoiseGapUs(baud);
    if (link.ReceiveUntil(rx, until(start + CeilMs(lineUs)), heard)) return answered;
    request = Gen1Probe();
    mixed = true;
    // What came in the gap stays: it may be the start of the binary answer.
    // It goes out when the gap has passed, which may be later than planned.
    lineUs = std::max(lineUs, (link.NowMs() - start) * 1000);
    if (!link.Send(request,
                   AnswerWaitMs(baud, static_cast<int>(request.size()), answerBytes, latencyMs),
                   false))
      return 0;
    lineUs += TransferUs(baud, static_cast<int>(request.size()));
  }
  // Until the first byte of an answer is due (and the host's slack), and
  // once bytes come for as long as the answer takes.
  const int64_t firstDue = start + latencyMs + CeilMs(lineUs + TransferUs(baud, 1) + kHostSlackUs);
  const int requestBytes = static_cast<int>(request.size());
  const auto wait = [&](const std::string& text) {
    if (text.empty()) return static_cast<int>(firstDue - link.NowMs());
    int expected = answerBytes;
    if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == protocol::op::kDeviceInfo)
      expected = std::max(expected, 2 + static_cast<uint8_t>(text[1]));
    return AnswerWaitMs(baud, requestBytes, expected, latencyMs);
  };
  link.ReceiveUntil(rx, wait, heard);
  return answered;
}

// The second ask at the rate where the probe was answered. The first
// generation is asked its own address, which detection reports anyway.
std::optional<Found> ConfirmOnce(AdapterPort& link, int generation, Patience patience) {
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

// After a mixed probe a second-generation parser may still be inside the
// frame it took the letters for, and swallow the first confirmation: once
// its frame time-out has passed, it is asked again.
std::optional<Found> Confirm(AdapterPort& link, int generation, bool mixed, Patience patience) {
  if (auto found = ConfirmOnce(link, generation, patience)) return found;
  if (!mixed || Interrupted()) return std::nullopt;
  link.Quiet(kAdapterFrameTimeoutMs);
  return ConfirmOnce(link, generation, patience);
}

}  // namespace

std::optional<Found> AskDeviceInfo(AdapterPort& link, Patience patience) {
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

namespace {

// One rate: the probe, and when it is answered the second ask.
std::optional<Found> TryRate(AdapterPort& link, int generation, int baud, Patience patience) {
  // The second generation alone is probed with RTS/CTS, as the second
  // program opens its port; both together without, so that a
  // first-generation adapter that does not drive CTS still hears us. A
  // rate the device refuses is passed over (the trace has it).
  if (!link.SetLine(baud, generation == 2)) return std::nullopt;
  bool mixed = false;
  const int answered = ProbeOnce(link, generation, patience.latencyMs, mixed);
  if (answered == 0) return std::nullopt;
  return Confirm(link, answered, mixed, patience);
}

bool Offered(int generation, int baud) {
  return generation == 1 ? FirstGenerationRate(baud) : SecondGenerationRate(baud);
}

}  // namespace

std::optional<Found> Detect(AdapterPort& link, int generation, const std::vector<int>& rates) {
  const Patience patience = ProbePatience(link);
  std::optional<Found> found;
  // Where this device's adapter was found last time, asked alone first.
  const std::optional<comm::RememberedRate> last =
      link.device().empty() ? std::nullopt : comm::RememberedRateOf(link.device());
  if (last && (generation == 0 || generation == last->generation) &&
      Offered(last->generation, last->baud) &&
      std::find(rates.begin(), rates.end(), last->baud) != rates.end())
    found = TryRate(link, last->generation, last->baud, patience);
  for (auto baud = rates.begin(); !found && baud != rates.end(); ++baud) {
    if (Interrupted()) break;
    if (generation == 1 && !FirstGenerationRate(*baud)) continue;
    found = TryRate(link, generation, *baud, patience);
  }
  // Only a help for the next time: a file that cannot be written changes
  // nothing now.
  if (found && !link.device().empty())
    comm::RememberRate(link.device(), {found->generation, found->baud});
  return found;
}

}  // namespace vantrel
