#pragma once
// Ways an emulated adapter departs from a well-behaved one, for tests.
#include <cstdint>
#include <set>
#include <string>

namespace emulator {

struct Quirks {
  bool silent = false;  // hears nothing, answers nothing
  int slowMs = 0;       // every reply starts this long after its request
  bool split = false;   // replies go out one byte per chunk ...
  int splitGapMs = 2;   // ... this far apart
  bool noise = false;   // filler before every reply, never taken for one
  uint32_t noiseSeed = 1;
  int shortNames = 0;       // > 0: a name that is set is cut to this many characters
  bool strictLine = false;  // hears only a host whose line matches its UART
  // > 0: hears only a host whose baud rate is this one, as a UART at a fixed
  // rate hears only garbage otherwise (the host's other line settings and the
  // adapter's own UART setting do not matter). A first-generation restart
  // moves it to the stored UART rate.
  int onlyBaud = 0;
  // With onlyBaud, first generation: a host at another rate gets back the
  // echo of what the adapter heard, garbled as a UART at the wrong rate reads
  // it (bytes from 0x80 up, never an answer); at its own rate the echo is
  // right.
  bool garbledEcho = false;
  // Settings that are refused: first generation by key ("DN"), second by
  // setting opcode (0x07).
  std::set<std::string> refuseKeys;
  std::set<uint8_t> refuseOpcodes;
  // First generation: echo each command before its answer. Without the echo
  // a probe answer holds no "ATG", which the first program needs.
  bool echo = true;
  // First generation: settings by key ("DN") whose commands are taken in but
  // neither applied nor answered, not even echoed (a write that never gets
  // its confirmation; queries are still answered).
  std::set<std::string> silentSetKeys;
  // Second generation: a frame parser that takes any byte for an opcode and
  // waits for as many bytes as the next one announces, up to
  // Gen2Adapter::kStrictFrameTimeoutMs after the latest byte, before it
  // drops the frame; a whole frame under no known opcode gets no answer. So
  // "AT" (0x41, 0x54) swallows the 84 bytes after it.
  bool strictLength = false;
  // First generation: after noise (any byte outside a command) a command is
  // heard only when the line was quiet this long before its "AT".
  int quietGapMs = 0;
  // Second generation: what the device-information reply reports.
  int firmwareType = 0;       // 4 bits
  int firmwareVersion = 300;  // 12 bits, hundredths (300 = 3.00)
  std::string firmwareText;   // non-empty: sent after the address
};

}  // namespace emulator
