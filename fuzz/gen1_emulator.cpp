// The generation-1 emulator's request parser on whatever a host writes, in
// pieces of any size, with time passing and the host closing the port in
// between.
#include "adapter_script.h"
#include "emulator/gen1_adapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunAdapterScript<emulator::Gen1Adapter>(data, size);
  return 0;
}
