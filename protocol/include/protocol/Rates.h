#pragma once
// The baud rates of both generations in one table: which adapters run at
// each, its second-generation baud code, and where `vantrel detect` tries it.
// The programs' lists, the tool's detection, timing and messages read it.
#include <array>
#include <string>
#include <vector>

namespace protocol {

struct Rate {
  int baud;
  int code;              // second-generation baud code
  bool firstGeneration;  // first-generation adapters and Atrelle's lists
  bool legacyFirmware;   // offered by second-generation legacy firmware too
  int detectRank;        // 1 is tried first: the common rates before the rare
};

// In rising order, as the programs list them.
inline constexpr std::array<Rate, 12> kRates = {{
    {1200, 10, true, false, 11},
    {2400, 11, true, false, 10},
    {4800, 12, true, false, 9},
    {9600, 1, true, true, 2},
    {19200, 2, true, true, 5},
    {38400, 3, true, true, 3},
    {57600, 4, true, true, 4},
    {115200, 5, true, true, 1},
    {230400, 6, true, true, 6},
    {460800, 7, true, true, 7},
    {921600, 8, false, true, 8},
    {1382400, 9, false, true, 12},
}};

bool FirstGenerationRate(int baud);
// `legacyFirmware`: the rates of the legacy firmware's list only.
bool SecondGenerationRate(int baud, bool legacyFirmware = false);

// Baud rate of a baud code (0 for "not set" and codes outside the table),
// and the code of a rate (-1 when the firmware's table has none).
int BaudRateOfCode(int code);
int BaudCodeOfRate(int rate, bool legacyFirmware);

// Every rate, in the order detection tries them.
const std::vector<int>& DetectRates();

// The rates of a generation as a message gives them: "1200 2400 ... 460800",
// or with `range` "1200 to 460800".
std::string RatesText(int generation, bool legacyFirmware, bool range);

}  // namespace protocol
