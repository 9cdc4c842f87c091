#include "Timing.h"

namespace vantrel {

int TransferMs(int baud, int bytes) {
  if (baud <= 0) return 0;
  const long long bits = 10LL * bytes * 1000;
  return static_cast<int>((bits + baud - 1) / baud);
}

int AnswerWaitMs(int baud, int requestBytes, int answerBytes, int latencyMs) {
  return latencyMs + TransferMs(baud, requestBytes + answerBytes) * 3 / 2;
}

}  // namespace vantrel
