// The generation-2 emulator's request parser on whatever a host writes, in
// pieces of any size, with time passing and the host closing the port in
// between: answers stay well-formed and what it holds stays bounded.
#include <cstdint>
#include <cstdlib>

#include "emulator/gen2_adapter.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  emulator::Quirks quirks;
  const uint8_t flags = in.Byte();
  quirks.split = flags & 1;
  quirks.noise = flags & 2;
  quirks.echo = !(flags & 4);
  quirks.strictLine = flags & 8;
  quirks.shortNames = (flags >> 4) & 3;
  emulator::Gen2Adapter adapter(quirks);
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
  return 0;
}
