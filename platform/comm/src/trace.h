#pragma once
// The port layer's debug trace: every open, setting, read and write with its
// time, to the file that VANTREL_TRACE names. Off when it is unset or empty.
#include <cstddef>
#include <string>

#include "comm/port.h"

namespace comm::detail {

bool TraceOn();
// One line: times, thread, then `text`.
void Trace(const std::string& text);
// "read 2: FF 00  |..|"; `what` names the call, the status is added on failure.
// `secret`: the port's exchange carries a PIN, every byte is masked.
void TraceBytes(const char* what, const void* data, size_t size, const Status& status,
                bool secret = false);
std::string TraceText(const LineSettings& s);
std::string TraceText(const Status& s);

}  // namespace comm::detail
