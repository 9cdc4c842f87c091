// The AT text routines: finding keys and cutting values.
#include <gtest/gtest.h>

#include "protocol/AtLanguage.h"

namespace protocol::testing {
namespace {

// The expected position counts from 1, and -1 stands for a key that is not there, so 0 is not used
// as an answer.
struct FindKeyCase {
  const char* name;
  std::string text;
  std::string key;
  int expected;
};

class FindKeyTable : public ::testing::TestWithParam<FindKeyCase> {};

TEST_P(FindKeyTable, GivesTheFirstOneBasedPosition) {
  const FindKeyCase& c = GetParam();
  EXPECT_EQ(FindKey(c.text, c.key, static_cast<int>(c.key.size())), c.expected);
}

// In ATGDM#GDM:0 the letters GDM occur twice, but the echo has # where the key has its colon, so
// the match starts at 7. The bytes above 127 count as one position each, which puts the key behind
// two of them at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindKeyTable,
    ::testing::Values(FindKeyCase{"AtTheStart", "GDM:1\r\n", "GDM:", 1},
                      FindKeyCase{"AfterTheEchoedProbe", "ATGDM#GDM:0\r\n", "GDM:", 7},
                      FindKeyCase{"ExactlyTheText", "ATINI", "ATINI", 1},
                      FindKeyCase{"AfterOneCharacter", "xATINI", "ATINI", 2},
                      FindKeyCase{"TooShortToHoldIt", "ATIN", "ATINI", -1},
                      FindKeyCase{"Absent", "ERROR\r\n", "SDN:", -1},
                      FindKeyCase{"FirstOfTwo", "SDN:a\r\nSDN:b\r\n", "SDN:", 1},
                      FindKeyCase{"CaseMatters", "gdm:1", "GDM:", -1},
                      FindKeyCase{"EmptyText", "", "GDM:", -1},
                      FindKeyCase{"BytesAbove127", std::string("\xff\xfeGDN:", 6), "GDN:", 3}),
    [](const auto& info) { return info.param.name; });

TEST(FindKey, ComparesOnlyTheFirstNCharactersOfTheKey) {
  // With a length of 3 only ATG is compared, so the text matches although it lacks the rest of the
  // key.
  EXPECT_EQ(FindKey("xxATG", "ATGDM#", 3), 3);
}

// Start and expected position count from 1, the same way FindKey reports a key, so its result can
// be passed on as the start.
struct ValueEndCase {
  const char* name;
  std::string text;
  int start;
  int expected;
};

class FindValueEndTable : public ::testing::TestWithParam<ValueEndCase> {};

TEST_P(FindValueEndTable, FindsTheTerminator) {
  const ValueEndCase& c = GetParam();
  EXPECT_EQ(FindValueEnd(c.text, c.start), c.expected);
}

// In GDN:ab followed by CR LF the carriage return is at 7 and the line feed at 8, and 8 is the
// result. Zero, tilde and DEL end a value as well; the right brace and bytes above 127 do not.
// When nothing ends the value the start comes back, the same result as for a terminator at the
// start itself, so the two cannot be told apart.
INSTANTIATE_TEST_SUITE_P(Cases, FindValueEndTable,
                         ::testing::Values(
                             // A carriage return (13) does not end a value, the line feed does.
                             ValueEndCase{"LineFeedAfterCarriageReturn", "GDN:ab\r\n", 1, 8},
                             ValueEndCase{"LineFeedOnly", "GDN:ab\n", 1, 7},
                             ValueEndCase{"NoTerminatorGivesStart", "GDN:ab", 1, 1},
                             ValueEndCase{"TildeAndBraceEnd", "GDN:a~", 1, 6},
                             ValueEndCase{"RightBraceDoesNot", "GDN:a}", 1, 1},
                             ValueEndCase{"HighBytesArePartOfTheValue", "GDN:Caf\xe9", 1, 1},
                             ValueEndCase{"DelEnds", "GDN:a\x7f", 1, 6},
                             ValueEndCase{"ZeroByte", std::string("GDN:a\0b", 7), 1, 6},
                             ValueEndCase{"SearchStartsAtStart", "\nGDN:a\n", 2, 7},
                             ValueEndCase{"TerminatorAtStartItself", "\nab", 1, 1}),
                         [](const auto& info) { return info.param.name; });

struct CutCase {
  const char* name;
  std::string text;
  std::string expected;
};

class CutTextTable : public ::testing::TestWithParam<CutCase> {};

// CutText expects the position of a key that was found, hence the assertion on FindKey before it;
// -1 must not reach it.
TEST_P(CutTextTable, DropsTheCharacterBeforeTheTerminator) {
  const CutCase& c = GetParam();
  const int p = FindKey(c.text, "GDN:", 4);
  ASSERT_GT(p, 0);
  EXPECT_EQ(CutText(c.text, p), c.expected);
}

// One character before the terminator is dropped on the assumption that it is the carriage return.
// With a bare line feed the value loses its own last character: My Port becomes My Por, and the
// single letter a becomes empty. A value whose end has not arrived also gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutTextTable,
    ::testing::Values(CutCase{"CrLfComesOutWhole", "GDN:My Port\r\n", "My Port"},
                      CutCase{"LineFeedOnlyLosesOne", "GDN:My Port\n", "My Por"},
                      CutCase{"NothingYetGivesEmpty", "GDN:My Port", ""},
                      CutCase{"EmptyValue", "GDN:\r\n", ""},
                      CutCase{"OneCharacterAndLineFeed", "GDN:a\n", ""},
                      CutCase{"AfterAnEcho", "ATGDN#\r\nGDN:Adapter\r\nGDM:1", "Adapter"}),
    [](const auto& info) { return info.param.name; });

TEST(Number, ConvertsInTheMannerOfAtol) {
  EXPECT_EQ(protocol::Number("115200"), 115200);
  EXPECT_EQ(protocol::Number("  -12x"), -12);
  EXPECT_EQ(protocol::Number("abc"), 0);
  // Unlike a plain conversion this one is bounded to 32 bits: a value too large gives the maximum
  // instead of wrapping round.
  EXPECT_EQ(protocol::Number("99999999999"), INT32_MAX);
}

// The # ends a command, and an empty value is still a complete one: ATSDN# sets an empty name and
// must not be confused with a query, which has G in place of S.
TEST(Commands, AreExactlyTheTextsTheAdapterTakes) {
  EXPECT_EQ(protocol::QueryCommand("UR"), "ATGUR#");
  EXPECT_EQ(protocol::SettingCommand("DN", "My Port"), "ATSDNMy Port#");
  EXPECT_EQ(protocol::SettingCommand("DN", ""), "ATSDN#");
}

}  // namespace
}  // namespace protocol::testing
