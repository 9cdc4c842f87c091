#pragma once
// How long to wait for an adapter's answer, from what travels on the line.
#include <cstdint>

#include "protocol/Rates.h"

namespace vantrel {

// Milliseconds that `bytes` take on a line at `baud` (start, 8 data and a
// stop bit each), rounded up.
int TransferMs(int baud, int bytes);

// The request out and the answer back at `baud`, half as long again for a
// driver that is slow to hand bytes on, plus `latencyMs` for the adapter.
int AnswerWaitMs(int baud, int requestBytes, int answerBytes, int latencyMs);

// Until the first byte of an answer is due: the request out, `latencyMs`,
// one byte back and kHostSlackUs. Nothing by then means no answer; once
// bytes come, the rest gets AnswerWaitMs.
int FirstByteWaitMs(int baud, int requestBytes, int latencyMs);

// What a busy host may add before a byte that is on time reaches us: the
// driver handing it on, the adapter's side of a pseudo-terminal woken late.
// Without it an adapter exactly `latencyMs` late is missed now and then.
inline constexpr int64_t kHostSlackUs = 10000;

// The same in microseconds, for sums rounded once.
int64_t TransferUs(int baud, int bytes);
int CeilMs(int64_t us);

// The quiet a first-generation adapter may need after bytes it takes for
// noise before it hears a command, in microseconds: a character's time, as
// long as a UART takes to call the line idle, and at least 1 ms.
int64_t NoiseGapUs(int baud);

// How long a second-generation adapter may wait for the rest of a frame
// whose header it thinks it has (the second program allows as much): what
// follows sooner may be swallowed.
inline constexpr int kAdapterFrameTimeoutMs = 1000;

// How long an adapter may take to start answering a probe, unless
// --patience says otherwise: enough for one that answers 150 ms late. A read
// or write gives a found adapter more time and a few tries, as the programs
// resend.
inline constexpr int kDefaultPatienceMs = 150;
inline constexpr int kMaxPatienceMs = 60000;
inline constexpr int kSessionLatencyMs = 400;
inline constexpr int kSessionTries = 3;

// The rates, their order for detection and which generation runs at each
// come from the rate table.
using protocol::DetectRates;
using protocol::FirstGenerationRate;
using protocol::SecondGenerationRate;

}  // namespace vantrel
