#pragma once
// How long to wait for an adapter's answer, from what travels on the line.
#include "protocol/Rates.h"

namespace vantrel {

// Milliseconds that `bytes` take on a line at `baud` (start, 8 data and a
// stop bit each), rounded up.
int TransferMs(int baud, int bytes);

// The request out and the answer back at `baud`, half as long again for a
// driver that is slow to hand bytes on, plus `latencyMs` for the adapter.
int AnswerWaitMs(int baud, int requestBytes, int answerBytes, int latencyMs);

// How long an adapter may take to start answering a probe, unless
// --patience says otherwise: enough for one that answers 150 ms late. A read
// or write gives a found adapter more time and a few tries, as the programs
// resend.
inline constexpr int kDefaultPatienceMs = 200;
inline constexpr int kMaxPatienceMs = 60000;
inline constexpr int kSessionLatencyMs = 400;
inline constexpr int kSessionTries = 3;

// The rates, their order for detection and which generation runs at each
// come from the rate table.
using protocol::DetectRates;
using protocol::FirstGenerationRate;
using protocol::SecondGenerationRate;

}  // namespace vantrel
