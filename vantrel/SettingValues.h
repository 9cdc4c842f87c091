#pragma once
// KEY=VALUE words of `write`, checked before anything is sent. The keys are
// the names `read --json` gives (name, pin, uart_baud ...), the same on both
// generations where the setting is the same; the first generation's AT keys
// (DN, PC, UR ...) are taken as their names, with the adapter's codes.
#include <string>
#include <vector>

namespace vantrel {

struct Assignment {
  std::string key;    // the common name
  std::string value;  // in the common form: "slave", "true", "odd", "9600"
  std::string given;  // the key as typed: the name or its AT key
};

// Generations as bits, so that a write's keys narrow them down.
inline constexpr int kFirstGeneration = 1, kSecondGeneration = 2;
inline int GenerationBit(int generation) {
  return generation == 1 ? kFirstGeneration : kSecondGeneration;
}

// Splits and checks every word; the generations (bits) on which every key
// exists and takes its value, or 0 with the reason in `error`. `generation`
// (0: either) is what the user asked for.
int CheckAssignments(const std::vector<std::string>& words, int generation,
                     std::vector<Assignment>& out, std::string& error);

// Whether the key (a common name) holds text: typed and kept in profiles as
// UTF-8, sent as the adapter's 8-bit bytes.
bool IsTextKey(const std::string& name);

// Why `a` cannot be written to an adapter of `generation` (a bit); "" when
// it can.
std::string FaultOn(int generation, const Assignment& a);

}  // namespace vantrel
