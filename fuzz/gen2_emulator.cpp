// The generation-2 emulator's request parser on whatever a host writes, in
// pieces of any size, with time passing and the host closing the port in
// between.
#include "adapter_script.h"
#include "emulator/gen2_adapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunAdapterScript<emulator::Gen2Adapter>(data, size);
  return 0;
}
