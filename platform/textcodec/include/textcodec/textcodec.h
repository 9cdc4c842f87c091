#pragma once
// The one place where text changes encoding: the adapters hold 8-bit bytes,
// shown and typed as Latin-1 (a byte is the code point of the same number);
// files, terminals and the command line are UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace textcodec {

// A code point as UTF-8; the caller keeps it within U+10FFFF and off the
// surrogates.
void AppendUtf8(std::string& out, char32_t code);

// Each byte as the Latin-1 character of its number.
std::string Latin1ToUtf8(std::string_view bytes);

// One character decoded from UTF-8 at a place in a text.
struct Decoded {
  char32_t code = 0;
  size_t length = 0;            // bytes it takes; 0 when `fault` is set
  const char* fault = nullptr;  // why no character starts there
};
Decoded DecodeUtf8(std::string_view text, size_t at);

// "" for valid UTF-8, else where and why it is not: "byte 3 (0xFF) is never
// part of UTF-8".
std::string Utf8Fault(std::string_view text);

// UTF-8 text as the adapter's bytes: false with the reason in `why` (for
// "KEY: " to head) when it is no UTF-8 or holds a character Latin-1 lacks.
bool Utf8ToLatin1(std::string_view text, std::string& bytes, std::string& why);

}  // namespace textcodec
