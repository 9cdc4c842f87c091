// Decoding the tool shares with the programs: first-generation answers read
// whole from a receive text, second-generation reply records, baud codes.
#include <gtest/gtest.h>

#include <string>

#include "protocol/AtAnswers.h"
#include "protocol/AtLanguage.h"
#include "protocol/Frames.h"
#include "support/bytes.h"

namespace {

// One receive text and the answer sought in it: kind is G for a query's answer or S for a
// setting's confirmation, key the two letters after it. An expected nullopt means there is no
// complete answer in the text, which differs from an answer with an empty value.
struct AnswerCase {
  const char* name;
  std::string rx;
  char kind;
  const char* key;
  std::optional<std::string> expected;
};

class WholeAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WholeAnswers, AreCutOnlyOnceComplete) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(protocol::WholeAnswer(c.rx, c.kind, c.key), c.expected);
}

// A flag value is one character and complete without a terminator, while a text needs its full CR
// LF. So in GDM:0GDD:1 the first answer ends after the 0 and the scan finds the next key directly
// behind it. Echoes are passed over up to their # sign, and one still arriving hides everything
// after it.
INSTANTIATE_TEST_SUITE_P(
    Gen1, WholeAnswers,
    ::testing::Values(
        AnswerCase{"flag", "ATGDM#\r\nGDM:1\r\n", 'G', "DM", "1"},
        AnswerCase{"flag_missing_its_character", "ATGDM#\r\nGDM:", 'G', "DM", std::nullopt},
        AnswerCase{"text", "ATGDN#\r\nGDN:My Port\r\n", 'G', "DN", "My Port"},
        AnswerCase{"text_without_terminator_yet", "\r\nGDN:My Port\r", 'G', "DN", std::nullopt},
        AnswerCase{"empty_text", "\r\nGRB:\r\n", 'G', "RB", ""},
        AnswerCase{"confirmation", "ATSUR9600#\r\nSUR:9600\r\n", 'S', "UR", "9600"},
        // A query answer is no confirmation, and the first occurrence counts.
        AnswerCase{"query_is_no_confirmation", "\r\nGUR:9600\r\n", 'S', "UR", std::nullopt},
        AnswerCase{"first_occurrence", "\r\nSDN:one\r\n\r\nSDN:two\r\n", 'S', "DN", "one"},
        // What the user typed, in our echo and in the confirmation's value,
        // is no answer; the confirmation itself is.
        AnswerCase{"typed_value_in_the_echo", "ATSDNLab GUR:9600#\r\nSDN:Lab GUR:9600\r\n", 'G',
                   "UR", std::nullopt},
        AnswerCase{"confirmation_holding_a_key", "ATSDNLab GUR:9600#\r\nSDN:Lab GUR:9600\r\n", 'S',
                   "DN", "Lab GUR:9600"},
        AnswerCase{"echo_still_arriving", "ATSDNx SPC:1", 'S', "PC", std::nullopt},
        AnswerCase{"answer_right_after_the_echo", "ATGUR#GUR:9600\r\n", 'G', "UR", "9600"},
        AnswerCase{"key_past_a_flag_answer", "GDM:0GDD:1", 'G', "DD", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The restart's answer: its echo (whole or arriving) or "ATINI" outside
// other commands' echoes and answers' values.
TEST(AnswerScan, RestartIsAnsweredOnlyByTheAdapter) {
  // An ATINI typed as part of a name must not count: in ATSDNATINI# it belongs to another
  // command's echo, and in SDN:ATINI to an answer's value. A stray character in front of a real
  // one does no harm.
  const struct {
    const char* text;
    bool restarted;
  } cases[] = {
      {"ATINI#", true},      {"ATINI", true}, {"\r\nATINI:OK\r\n", true},
      {"xATINI:OK", true},   {"ATIN", false}, {"ATSDNATINI#\r\nSDN:ATINI\r\n", false},
      {"ATSDNATINI", false}, {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(protocol::AnswerScan(c.text).Restarted(), c.restarted) << c.text;
}

TEST(AnswerScan, OnlySettingKeysAreAnswers) {
  const protocol::AnswerScan scan("xGZZ:1\r\nGDM:1\r\n");
  // Positions count from 1: the unknown GZZ part with its line end takes 8 characters, so GDM:
  // starts at 9. A search without the colon finds nothing, since the colon is part of the key.
  EXPECT_EQ(scan.Find("GDM:"), 9);
  EXPECT_EQ(scan.Find("GZZ:"), -1);
  EXPECT_EQ(scan.Find("GDM"), -1);
}

TEST(Number, SaturatesInsteadOfOverflowing) {
  // Leading blanks and a sign are accepted, and the conversion stops at the first character that
  // is not a digit; a sign without digits gives 0.
  EXPECT_EQ(protocol::Number(" +42abc"), 42);
  EXPECT_EQ(protocol::Number("-2147483648"), INT32_MIN);
  EXPECT_EQ(protocol::Number("-99999999999999999999"), INT32_MIN);
  EXPECT_EQ(protocol::Number("99999999999999999999"), INT32_MAX);
  EXPECT_EQ(protocol::Number("-"), 0);
}

TEST(DecodeRole, SlaveOptionsOnlyForASlave) {
  // Bit 0 of the first byte marks the master. 0x06 has it clear and both option bits set; 0x07
  // below keeps those bits but adds the master bit, and the options must then read false.
  const std::string slave = Bytes({0x06}) + "AABBCCDDEEFF";
  protocol::RoleRecord r = protocol::DecodeRole(reinterpret_cast<const uint8_t*>(slave.data()));
  EXPECT_FALSE(r.master);
  EXPECT_TRUE(r.discoverable);
  EXPECT_TRUE(r.remoteAddressSet);
  EXPECT_EQ(r.address, "AABBCCDDEEFF");

  // The record is 13 bytes long, one of flags and 12 of address. DecodeRole gets no length, so the
  // buffer must be filled to its full size even though the address ends early.
  const std::string master = Bytes({0x07, 'A', 'B', 0, 'C'}) + std::string(8, 'x');
  r = protocol::DecodeRole(reinterpret_cast<const uint8_t*>(master.data()));
  EXPECT_TRUE(r.master);
  EXPECT_FALSE(r.discoverable);
  EXPECT_FALSE(r.remoteAddressSet);
  EXPECT_EQ(r.address, "AB");  // ends at the zero byte
}

TEST(SettingStored, ResultByteAndFlowLength) {
  // The accepted array has two zero bytes, so the flow result of length 2 is turned down for its
  // length and not for its value. A result without any byte counts as not stored.
  const uint8_t ok[] = {0, 0}, refused[] = {1};
  EXPECT_TRUE(protocol::SettingStored(protocol::op::kRoleResult, 1, ok));
  EXPECT_FALSE(protocol::SettingStored(protocol::op::kRoleResult, 1, refused));
  EXPECT_FALSE(protocol::SettingStored(protocol::op::kNameResult, 0, ok));
  EXPECT_TRUE(protocol::SettingStored(protocol::op::kFlowResult, 1, ok));
  EXPECT_FALSE(protocol::SettingStored(protocol::op::kFlowResult, 2, ok));
}

TEST(BaudCodes, RatesAndTheFirmwaresList) {
  EXPECT_EQ(protocol::BaudRateOfCode(5), 115200);
  EXPECT_EQ(protocol::BaudRateOfCode(10), 1200);
  // Valid codes run from 1 to 12. The neighbours 0 and 13 give the rate 0, which in turn has no
  // code, so an unknown code cannot come back as a valid one.
  EXPECT_EQ(protocol::BaudRateOfCode(0), 0);
  EXPECT_EQ(protocol::BaudRateOfCode(13), 0);
  // The flag selects the legacy list. The same rate can have a code in one list and none in the
  // other, as 4800 does, so the caller has to know which list the firmware uses.
  EXPECT_EQ(protocol::BaudCodeOfRate(1382400, true), 9);
  EXPECT_EQ(protocol::BaudCodeOfRate(4800, false), 12);
  EXPECT_EQ(protocol::BaudCodeOfRate(4800, true), -1);  // the legacy list has no 4800
  EXPECT_EQ(protocol::BaudCodeOfRate(0, false), -1);
  EXPECT_EQ(protocol::BaudCodeOfRate(14400, false), -1);
  // Every code of the long list maps back to itself.
  for (int code = 1; code <= 12; ++code)
    EXPECT_EQ(protocol::BaudCodeOfRate(protocol::BaudRateOfCode(code), false), code);
}

}  // namespace
