#include "Timing.h"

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

const std::vector<int>& DetectRates() {
  static const std::vector<int> rates = {115200, 9600,   38400, 57600, 19200, 230400,
                                         460800, 921600, 4800,  2400,  1200,  1382400};
  return rates;
}

bool FirstGenerationRate(int baud) {
  static const int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};
  return std::find(std::begin(rates), std::end(rates), baud) != std::end(rates);
}

bool SecondGenerationRate(int baud) {
  return FirstGenerationRate(baud) || baud == 921600 || baud == 1382400;
}

}  // namespace vantrel
