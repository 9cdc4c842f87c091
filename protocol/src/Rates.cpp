#include "protocol/Rates.h"

#include <algorithm>

namespace protocol {

namespace {
bool Offered(const Rate& r, int generation, bool legacyFirmware) {
  if (generation == 1) return r.firstGeneration;
  return !legacyFirmware || r.legacyFirmware;
}
}  // namespace

bool FirstGenerationRate(int baud) {
  return std::any_of(kRates.begin(), kRates.end(),
                     [baud](const Rate& r) { return r.baud == baud && r.firstGeneration; });
}

bool SecondGenerationRate(int baud, bool legacyFirmware) {
  return BaudCodeOfRate(baud, legacyFirmware) > 0;
}

int BaudRateOfCode(int code) {
  for (const Rate& r : kRates)
    if (r.code == code) return r.baud;
  return 0;
}

int BaudCodeOfRate(int rate, bool legacyFirmware) {
  for (const Rate& r : kRates)
    if (r.baud == rate && Offered(r, 2, legacyFirmware)) return r.code;
  return -1;
}

const std::vector<int>& DetectRates() {
  static const std::vector<int> rates = [] {
    std::vector<Rate> byRank(kRates.begin(), kRates.end());
    std::sort(byRank.begin(), byRank.end(),
              [](const Rate& a, const Rate& b) { return a.detectRank < b.detectRank; });
    std::vector<int> bauds;
    for (const Rate& r : byRank) bauds.push_back(r.baud);
    return bauds;
  }();
  return rates;
}

std::string RatesText(int generation, bool legacyFirmware, bool range) {
  std::vector<int> bauds;
  for (const Rate& r : kRates)
    if (Offered(r, generation, legacyFirmware)) bauds.push_back(r.baud);
  if (bauds.empty()) return {};
  if (range) return std::to_string(bauds.front()) + " to " + std::to_string(bauds.back());
  std::string text;
  for (int b : bauds) text += (text.empty() ? "" : " ") + std::to_string(b);
  return text;
}

}  // namespace protocol
