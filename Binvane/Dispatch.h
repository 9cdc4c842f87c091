#pragma once
// Acts on one complete reply frame by its opcode: fills the function panels,
// the status bar, or announces a setting's result in a message box.
#include <cstdint>

// GUI thread only; p is the frame buffer (256 bytes), n the payload length.
void DispatchReply(uint8_t opcode, uint8_t n, const uint8_t* p);
