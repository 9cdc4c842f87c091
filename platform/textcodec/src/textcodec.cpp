#include "textcodec/textcodec.h"

#include <cstdio>

namespace textcodec {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) AppendUtf8(out, c);
  return out;
}

Decoded DecodeUtf8(std::string_view text, size_t at) {
  const auto byte = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, nullptr};
  if (lead < 0xC0) return {0, 0, "is a continuation byte where a character should start"};
  if (lead < 0xC2) return {0, 0, "starts an over-long form"};
  if (lead > 0xF4) return {0, 0, "is never part of UTF-8"};
  const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if (at + k >= text.size()) return {0, 0, "starts a character the text cuts short"};
    if ((byte(at + k) & 0xC0) != 0x80)
      return {0, 0, "starts a character that lacks its continuation bytes"};
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // An over-long form would smuggle a control byte past the checks.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000))
    return {0, 0, "starts an over-long form"};
  if (code >= 0xD800 && code <= 0xDFFF)
    return {0, 0, "starts a surrogate, which UTF-8 never holds"};
  if (code > 0x10FFFF) return {0, 0, "starts a code point past U+10FFFF"};
  return {code, length, nullptr};
}

namespace {

std::string FaultAt(std::string_view text, size_t at, const char* fault) {
  char where[48];
  std::snprintf(where, sizeof where, "byte %zu (0x%02X) ", at + 1,
                static_cast<unsigned>(static_cast<unsigned char>(text[at])));
  return where + std::string(fault);
}

}  // namespace

std::string Utf8Fault(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const Decoded d = DecodeUtf8(text, i);
    if (d.fault) return FaultAt(text, i, d.fault);
    i += d.length;
  }
  return {};
}

bool Utf8ToLatin1(std::string_view text, std::string& bytes, std::string& why) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const Decoded d = DecodeUtf8(text, i);
    if (d.fault) {
      why = "the value is not UTF-8 text: " + FaultAt(text, i, d.fault);
      return false;
    }
    if (d.code > 0xFF) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(d.code));
      why = "the adapter's 8-bit text has no byte for the character " + std::string(hex);
      return false;
    }
    out += static_cast<char>(d.code);
    i += d.length;
  }
  bytes = std::move(out);
  return true;
}

}  // namespace textcodec
