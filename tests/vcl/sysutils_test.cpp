/*
 * Checks the conversions between text and numbers, and printf-style formatting. StrToInt is held
 * to a strict reading that throws unless the whole text is a number, while Atol takes the leading
 * number and gives 0 if there is none. Most checks run through tables whose rows print their text
 * on a mismatch, so one bad row does not hide the others. The tests share no state and need no
 * application or clock.
 */
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <climits>

namespace vcl::testing {
namespace {

struct IntCase {
  const char* text;
  int value;
};

TEST(StrToInt, AcceptsWholeIntegers) {
  // Hex digits fill a 32-bit pattern and the sign is applied afterwards: $ffffffff reads as -1, so
  // -$FFFFFFFF is 1.
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"-17", -17},
      {"+5", 5},
      {"  12", 12},
      {"$FF", 255},
      {"$ffffffff", -1},
      {"-$80000000", INT_MIN},
      {"-$FFFFFFFF", 1},
      {"-$1", -1},
      {"0x10", 16},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsWithTheLibrarysText) {
  // Leading blanks are accepted but trailing ones are not. $100000000 needs 33 bits, and decimal
  // 2147483648 is one above INT_MAX.
  const char* bad[] = {"",           "abc",         " ",   "12a", "1 2",        "-",   "$",
                       "2147483648", "-2147483649", "1.5", "$1G", "$100000000", "12 ", "115200\t"};
  for (const char* text : bad) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), String("'") + text + "' is not a valid integer value");
    }
  }
}

TEST(StrToInt, ErrorIsAnException) {
  // Programs and the exception box catch the library's base class.
  EXPECT_THROW(StrToInt("abc"), Exception);
  try {
    StrToInt("abc");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

TEST(Atol, ReadsLikeTheRuntime) {
  // A sign must touch its digits, "0x1A" stops at the x, and overflow sticks at the limits of
  // long.
  struct Case {
    const char* text;
    long value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"123", 123},
      {"  42xyz", 42},
      {"\t-7", -7},
      {"+8", 8},
      {"- 8", 0},
      {"12 34", 12},
      {"0x1A", 0},
      {"115200", 115200},
      {"\n\r\v\f 9", 9},
      {"--1", 0},
      {"99999999999999999999999", LONG_MAX},
      {"-99999999999999999999999", LONG_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(Atol(c.text), c.value) << '"' << c.text << '"';
}

TEST(Atol, StopsAtTheViewsEnd) {
  // The view covers three characters of a longer literal; reading on to the terminator would give
  // 12345.
  std::string_view digits("12345", 3);
  EXPECT_EQ(Atol(digits), 123);
}

TEST(Format, FormatsLikePrintf) {
  EXPECT_EQ(Format("COM%d", 7), "COM7");
  EXPECT_EQ(Format("\\\\.\\COM%d", 12), "\\\\.\\COM12");
  EXPECT_EQ(Format("MAC: %s", "0011AABBCCDD"), "MAC: 0011AABBCCDD");
  EXPECT_EQ(Format("Firmware V%.2f(%x)", 1.5, 0x2A), "Firmware V1.50(2a)");
  EXPECT_EQ(Format("%s", ""), "");
  // Long output must come back whole, here 5002 characters.
  String longText(5000, 'x');
  EXPECT_EQ(Format("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(IntToStr, WritesPlainDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-45), "-45");
  EXPECT_EQ(IntToStr(1382400), "1382400");
}

}  // namespace
}  // namespace vcl::testing
