/*
 * Checks the conversion between Latin-1 bytes and UTF-8 text, the encoding and decoding of single
 * code points, and the messages for text that is refused. Round trips feed one function's output
 * to its opposite, while fixed byte strings pin the encoded form, so two matching mistakes cannot
 * cancel out. Messages are compared whole, so a change of wording fails here. The tests share no
 * state.
 */
#include "textcodec/textcodec.h"

#include <gtest/gtest.h>

#include <string>

namespace textcodec {
namespace {

TEST(Latin1, EveryByteComesBackThroughUtf8) {
  std::string all;
  // The counter is an int because a one-byte counter could never reach 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Latin1ToUtf8(all);
  EXPECT_EQ(Utf8Fault(utf8), "");
  std::string back, why;
  ASSERT_TRUE(Utf8ToLatin1(utf8, back, why)) << why;
  EXPECT_EQ(back, all);
  // 0xE9 is 11101001 in binary: its top two bits end up in 0xC3 and its low six, 101001, in 0xA9.
  EXPECT_EQ(Latin1ToUtf8("Caf\xE9"), "Caf\xC3\xA9");
}

TEST(AppendUtf8, EachLengthAtItsBounds) {
  struct Case {
    char32_t code;
    const char* utf8;
  };
  // The values sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
  // two and 0x800 three, 0xFFFF three and 0x10000 four.
  for (const Case& c : {Case{0x7F, "\x7F"}, Case{0x80, "\xC2\x80"}, Case{0x7FF, "\xDF\xBF"},
                        Case{0x800, "\xE0\xA0\x80"}, Case{0xFFFF, "\xEF\xBF\xBF"},
                        Case{0x10000, "\xF0\x90\x80\x80"}, Case{0x10FFFF, "\xF4\x8F\xBF\xBF"}}) {
    std::string out;
    AppendUtf8(out, c.code);
    EXPECT_EQ(out, c.utf8) << std::hex << static_cast<unsigned>(c.code);
    const Decoded d = DecodeUtf8(out, 0);
    EXPECT_EQ(d.fault, nullptr);
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.length, out.size());
  }
}

// Each way a text fails to be UTF-8, with the byte and the reason it gets.
TEST(Utf8Fault, NamesTheByteAndTheReason) {
  struct Case {
    std::string text;
    std::string fault;
  };
  // Byte numbers in the messages count from 1, so the 0x80 after "a" is byte 2.
  const Case cases[] = {
      {"ok \xC3\xA9", ""},
      {"a\x80", "byte 2 (0x80) is a continuation byte where a character should start"},
      {"\xC0\xAF", "byte 1 (0xC0) starts an over-long form"},
      {"\xC1\xBF", "byte 1 (0xC1) starts an over-long form"},
      {"\xE0\x80\xAF", "byte 1 (0xE0) starts an over-long form"},
      {"\xF0\x80\x80\xAF", "byte 1 (0xF0) starts an over-long form"},
      {"\xED\xA0\x80", "byte 1 (0xED) starts a surrogate, which UTF-8 never holds"},
      {"\xF4\x90\x80\x80", "byte 1 (0xF4) starts a code point past U+10FFFF"},
      {"\xF5\x80\x80\x80", "byte 1 (0xF5) is never part of UTF-8"},
      {"\xFF", "byte 1 (0xFF) is never part of UTF-8"},
      {"Caf\xE9", "byte 4 (0xE9) starts a character the text cuts short"},
      {"Caf\xE9!", "byte 4 (0xE9) starts a character that lacks its continuation bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Fault(c.text), c.fault) << c.text;
}

TEST(Utf8ToLatin1, RefusesWhatHasNoByteAndKeepsTheValue) {
  std::string bytes = "kept", why;
  EXPECT_FALSE(Utf8ToLatin1("1 \xE2\x82\xAC", bytes, why));
  EXPECT_EQ(why, "the adapter's 8-bit text has no byte for the character U+20AC");
  EXPECT_EQ(bytes, "kept");
  EXPECT_FALSE(Utf8ToLatin1("Caf\xE9", bytes, why));
  EXPECT_EQ(why,
            "the value is not UTF-8 text: byte 4 (0xE9) starts a character the text cuts short");
}

}  // namespace
}  // namespace textcodec
