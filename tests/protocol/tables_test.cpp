// The rate table and the first-generation settings table: each fact once and
// consistent, the lists made from them, and the value checks and forms they
// drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "protocol/Frames.h"
#include "protocol/Gen1Settings.h"
#include "protocol/Rates.h"

namespace protocol::testing {
namespace {

TEST(RateTable, CodesAndDetectRanksAreEachUsedOnceAndTheRatesRise) {
  std::set<int> codes, ranks;
  for (size_t i = 0; i < kRates.size(); ++i) {
    EXPECT_TRUE(codes.insert(kRates[i].code).second) << kRates[i].baud;
    EXPECT_TRUE(ranks.insert(kRates[i].detectRank).second) << kRates[i].baud;
    if (i > 0) EXPECT_LT(kRates[i - 1].baud, kRates[i].baud);
  }
  EXPECT_EQ(*ranks.begin(), 1);
  EXPECT_EQ(*ranks.rbegin(), static_cast<int>(kRates.size()));
  EXPECT_EQ(DetectRates().size(), kRates.size());
  EXPECT_EQ(DetectRates().front(), 115200);
}

TEST(RateTable, UartListsAgreeWithTheFirmwaresIndexArithmetic) {
  // Binvane sends Trans(list index) and shows BaudCodeToIndex(code): within
  // the lists both must land on the table's code for the listed rate.
  for (int legacy : {0, 1}) {
    const auto& items = legacy ? LegacyBaudItems() : LongBaudItems();
    for (int index = 0; index < static_cast<int>(items.size()); ++index) {
      if (items[index].empty()) continue;  // the legacy list's "not set"
      const int code = Trans(legacy, index);
      EXPECT_EQ(std::to_string(BaudRateOfCode(code)), items[index]) << legacy << " " << index;
      EXPECT_EQ(BaudCodeToIndex(legacy, code), index);
      EXPECT_EQ(BaudCodeOfRate(BaudRateOfCode(code), legacy == 1), code);
    }
  }
}

TEST(RateTable, GenerationsAndTheirTexts) {
  EXPECT_TRUE(FirstGenerationRate(460800));
  EXPECT_FALSE(FirstGenerationRate(921600));
  EXPECT_TRUE(SecondGenerationRate(1200));
  EXPECT_FALSE(SecondGenerationRate(1200, true)) << "the legacy firmware starts at 9600";
  EXPECT_FALSE(SecondGenerationRate(14400));
  EXPECT_EQ(RatesText(1, false, true), "1200 to 460800");
  EXPECT_EQ(RatesText(2, true, true), "9600 to 1382400");
  EXPECT_EQ(RatesText(1, false, false),
            "1200 2400 4800 9600 19200 38400 57600 115200 230400 460800");
}

TEST(Gen1Table, KeysNamesAndWriteStepsAreEachUsedOnce) {
  std::set<std::string_view> keys, names;
  std::set<int> steps;
  for (const Gen1Setting& s : kGen1Settings) {
    EXPECT_TRUE(keys.insert(s.key).second) << s.key;
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    if (!s.readOnly()) EXPECT_TRUE(steps.insert(s.writeStep).second) << s.key;
    EXPECT_LE(s.minLength, s.maxLength) << s.key;
    const bool coded = s.kind == Gen1Kind::Flag || s.kind == Gen1Kind::Code;
    EXPECT_EQ(coded, !s.codeValues[0].empty()) << s.key;
    if (s.kind == Gen1Kind::Flag) EXPECT_TRUE(s.codeValues[2].empty()) << s.key;
  }
  // Steps 1..n, so the write order has no gap.
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(*steps.begin(), 1);
  EXPECT_EQ(*steps.rbegin(), static_cast<int>(steps.size()));
  EXPECT_EQ(Gen1WriteOrder().size(), steps.size());
}

TEST(Gen1Table, ReadOutAndWriteOrdersAreTheAdaptersAndAtrellesOwn) {
  std::string readOut, written;
  for (const Gen1Setting& s : kGen1Settings) readOut += std::string(s.key) + " ";
  for (const Gen1Setting* s : Gen1WriteOrder()) written += std::string(s->key) + " ";
  EXPECT_EQ(readOut, "UR DM US DD UP AC BD DN PC RB ");
  EXPECT_EQ(written, "DM DD AC DN PC RB UR US UP ");
  EXPECT_EQ(Gen1SettingOfKey("DN"), Gen1SettingOfName("name"));
  EXPECT_EQ(Gen1SettingOfKey("name"), nullptr) << "an AT key is not a name";
  EXPECT_EQ(Gen1SettingOfKey("XX"), nullptr);
}

struct FaultCase {
  const char* name;
  const char* key;
  std::string value;
  std::string fault;  // "" when the value may be written
};

class Gen1Values : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Gen1Values, AreCheckedByTheirRow) {
  const FaultCase& c = GetParam();
  EXPECT_EQ(Gen1ValueFault(*Gen1SettingOfKey(c.key), c.value), c.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Gen1Values,
    ::testing::Values(
        FaultCase{"flag", "DM", "1", ""}, FaultCase{"flag_other", "DD", "2", "0 or 1, not '2'"},
        FaultCase{"code", "UP", "2", ""}, FaultCase{"code_other", "UP", "3", "0, 1 or 2, not '3'"},
        FaultCase{"stop_bits", "US", "2", "0 or 1, not '2'"}, FaultCase{"rate", "UR", "1200", ""},
        FaultCase{"rate_second_generation_only", "UR", "921600",
                  "one of 1200 2400 4800 9600 19200 38400 57600 115200 230400 460800, not "
                  "'921600'"},
        FaultCase{"rate_leading_zero", "UR", "09600",
                  "one of 1200 2400 4800 9600 19200 38400 57600 115200 230400 460800, not "
                  "'09600'"},
        FaultCase{"name_longest", "DN", std::string(31, 'n'), ""},
        FaultCase{"name_too_long", "DN", std::string(32, 'n'), "1 to 31 characters, not 32"},
        FaultCase{"name_empty", "DN", "", "1 to 31 characters, not 0"},
        FaultCase{"remote_exact", "RB", "00112233445", "exactly 12 characters, not 11"},
        FaultCase{"hash", "PC", "12#4", "a value may not hold '#' (it would end the command)"},
        FaultCase{"tilde", "DN", "a~b",
                  "the adapter cannot confirm a value holding character code 126"},
        FaultCase{"read_only", "BD", "001122334455", "read only"}));

TEST(Gen1Table, CommonValuesAndAtValuesAreEachOthersInverse) {
  const Gen1Setting& role = *Gen1SettingOfName("role");
  EXPECT_EQ(Gen1CommonValue(role, "1"), "slave");
  EXPECT_EQ(Gen1AtValue(role, "master"), "0");
  EXPECT_EQ(Gen1CommonValue(role, "x"), std::nullopt) << "an answer outside the codes";
  EXPECT_EQ(Gen1AtValue(role, "0"), std::nullopt) << "a code is no common value";
  const Gen1Setting& parity = *Gen1SettingOfName("uart_parity");
  // The line's parity, not Atrelle's inverted entry: code 1 is odd.
  EXPECT_EQ(Gen1CommonValue(parity, "1"), "odd");
  EXPECT_EQ(Gen1AtValue(parity, "even"), "2");
  EXPECT_EQ(Gen1CommonValue(*Gen1SettingOfName("uart_stop_bits"), "1"), "2");
  EXPECT_EQ(Gen1CommonValue(*Gen1SettingOfName("uart_baud"), "115200"), "115200");
  EXPECT_EQ(Gen1CommonValue(*Gen1SettingOfName("uart_baud"), "fast"), std::nullopt);
  for (const Gen1Setting& s : kGen1Settings)
    for (std::string_view v : s.codeValues)
      if (!v.empty()) EXPECT_EQ(Gen1CommonValue(s, *Gen1AtValue(s, v)), std::string(v)) << s.key;
}

}  // namespace
}  // namespace protocol::testing
