#pragma once
// A private folder for one test, removed with everything in it.
#include "support/faulty_file_ops.h"

namespace emulator::testing {

using TempDir = files::testing::ScratchFolder;

}  // namespace emulator::testing
