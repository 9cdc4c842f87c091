/*
 * Works out line times from a baud rate and a byte count, at ten bits a byte, and builds the waits
 * for an answer on them.
 */
#include "vantrel/Timing.h"

#include <algorithm>

namespace vantrel {

int TransferMs(int baud, int bytes) {
  if (baud <= 0) return 0;
  const long long bits = 10LL * bytes * 1000;
  return static_cast<int>((bits + baud - 1) / baud);
}

int AnswerWaitMs(int baud, int requestBytes, int answerBytes, int latencyMs) {
  return latencyMs + TransferMs(baud, requestBytes + answerBytes) * 3 / 2;
}

// At 9600 baud, 8 request bytes and 150 ms: 9 bytes take 9375 us, with the slack 19375, rounded up
// to 20 ms, so 170 ms.
int FirstByteWaitMs(int baud, int requestBytes, int latencyMs) {
  return latencyMs + CeilMs(TransferUs(baud, requestBytes + 1) + kHostSlackUs);
}

int64_t TransferUs(int baud, int bytes) {
  if (baud <= 0) return 0;
  return (10LL * bytes * 1000000 + baud - 1) / baud;
}

int CeilMs(int64_t us) { return static_cast<int>((us + 999) / 1000); }

int64_t NoiseGapUs(int baud) { return std::max<int64_t>(1000, TransferUs(baud, 1)); }

}  // namespace vantrel
