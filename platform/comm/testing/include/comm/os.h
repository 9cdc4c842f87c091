#pragma once
// The old name of the OS seam, kept only for Binvane's SerialCom, which
// still makes and polls its own stop event through it. Remove it once
// SerialCom stands on comm/port.h alone; nothing else includes it.
#include "comm/testing/os.h"
