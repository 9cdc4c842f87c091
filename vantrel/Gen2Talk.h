#pragma once
// Exchanges with a second-generation adapter: one request, resent until a
// whole reply under the expected opcode has been reassembled.
#include <cstdint>
#include <optional>
#include <string>

#include "vantrel/AdapterPort.h"
#include "vantrel/Gen1Talk.h"  // Patience

namespace vantrel {

struct Reply {
  uint8_t opcode = 0;
  std::string payload;
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(payload.data()); }
  uint8_t n() const { return static_cast<uint8_t>(payload.size()); }
};

// Bytes of the reply under `opcode` to wait for before its length byte tells.
int Gen2ExpectedBytes(uint8_t opcode);

// The first reply under `opcode` whose payload holds its whole layout;
// replies under other opcodes (filler, late answers) are passed over.
// `sent`, when given, tells whether the request ever went out whole.
std::optional<Reply> Gen2Ask(AdapterPort& port, const std::string& request, uint8_t opcode,
                             Patience patience, bool* sent = nullptr);

}  // namespace vantrel
