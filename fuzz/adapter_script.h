#pragma once
// Runs an emulated adapter on a script of host writes: a first byte of
// quirks, then steps that write a piece after some milliseconds, close the
// port or restart the adapter. What it holds of a request must stay bounded.
#include <cstdint>
#include <cstdlib>

#include "emulator/adapter.h"
#include "fuzz_input.h"

namespace fuzz {

template <class AdapterType>
void RunAdapterScript(const uint8_t* data, size_t size) {
  Input in(data, size);
  emulator::Quirks quirks;
  const uint8_t flags = in.Byte();
  quirks.split = flags & 1;
  quirks.noise = flags & 2;
  quirks.echo = !(flags & 4);
  quirks.strictLine = flags & 8;
  quirks.shortNames = (flags >> 4) & 3;
  AdapterType adapter(quirks);
  int64_t now = 0;
  while (!in.Empty()) {
    const uint8_t step = in.Byte();
    if (step == 0xFE) {
      adapter.EndSession();
    } else if (step == 0xFD) {
      adapter.Restart();
    } else {
      now += step;
      adapter.Feed(in.Piece(), now);
    }
    if (adapter.PendingBytes() > 4096) std::abort();
  }
}

}  // namespace fuzz
