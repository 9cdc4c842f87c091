#pragma once
// Acts on one complete reply frame by its opcode: fills the function panels,
// the status bar, or announces a setting's result in a message box.
#include <cstdint>

#include "protocol/Gen2Settings.h"

// GUI thread only; p is the frame buffer (256 bytes), n the payload length.
void DispatchReply(uint8_t opcode, uint8_t n, const uint8_t* p);

// A group's record in its panel, as its query's answer shows it. A saved
// record does not know the flow setting in force: the note is left as it is.
void ShowRecord(protocol::Gen2Group g, const protocol::Gen2Record& r, bool inForceKnown);
