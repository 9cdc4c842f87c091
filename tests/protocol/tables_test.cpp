// The rate table and the two generations' settings tables: each fact once
// and consistent, the lists made from them, the codecs, and the checks and
// value forms they drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "protocol/Frames.h"
#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "protocol/Rates.h"

namespace protocol::testing {
namespace {

TEST(RateTable, CodesAndDetectRanksAreEachUsedOnceAndTheRatesRise) {
  std::set<int> codes, ranks;
  for (size_t i = 0; i < kRates.size(); ++i) {
    EXPECT_TRUE(codes.insert(kRates[i].code).second) << kRates[i].baud;
    EXPECT_TRUE(ranks.insert(kRates[i].detectRank).second) << kRates[i].baud;
    if (i > 0) {
      EXPECT_LT(kRates[i - 1].baud, kRates[i].baud);
    }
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
    if (!s.readOnly()) {
      EXPECT_TRUE(steps.insert(s.writeStep).second) << s.key;
    }
    EXPECT_LE(s.minLength, s.maxLength) << s.key;
    const bool coded = s.kind == Gen1Kind::Flag || s.kind == Gen1Kind::Code;
    EXPECT_EQ(coded, !s.codeValues[0].empty()) << s.key;
    if (s.kind == Gen1Kind::Flag) {
      EXPECT_TRUE(s.codeValues[2].empty()) << s.key;
    }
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
      if (!v.empty()) {
        EXPECT_EQ(Gen1CommonValue(s, *Gen1AtValue(s, v)), std::string(v)) << s.key;
      }
}

TEST(Gen2Table, OpcodesBelongToOneGroupEachAndEveryFieldToAGroup) {
  std::set<uint8_t> opcodes;
  for (const Gen2GroupInfo& g : kGen2Groups) {
    for (uint8_t op : {g.query, g.set, g.result}) {
      EXPECT_TRUE(opcodes.insert(op).second) << g.name;
      EXPECT_EQ(GroupOfOpcode(op), &g);
    }
    EXPECT_EQ(&GroupInfo(g.group), &g);
    EXPECT_TRUE(std::any_of(kGen2Fields.begin(), kGen2Fields.end(),
                            [&g](const Gen2Field& f) { return f.group == g.group; }))
        << g.name << " has no field";
  }
  EXPECT_EQ(GroupOfOpcode(op::kDeviceInfo), nullptr);
  std::set<std::string_view> names;
  for (const Gen2Field& f : kGen2Fields) EXPECT_TRUE(names.insert(f.name).second) << f.name;
}

TEST(Vocabulary, AKeyOfBothGenerationsHasOneJsonTypeAndTheSameValues) {
  int shared = 0;
  for (const Gen2Field& f : kGen2Fields) {
    const Gen1Setting* s = Gen1SettingOfName(f.name);
    if (!s) continue;
    ++shared;
    EXPECT_EQ(s->json, f.json) << f.name;
    if (f.kind == Gen2Kind::Choice)
      for (std::string_view v : f.values)
        if (!v.empty()) {
          EXPECT_NE(Gen1AtValue(*s, v), std::nullopt) << f.name << " " << v;
        }
  }
  EXPECT_GE(shared, 7) << "name, pin, remote, role, discoverable and the three UART keys";
}

// Every record decoded from a reply and sent back is the very same request.
TEST(Gen2Codecs, ARecordReadBackIsTheRequestItCameFrom) {
  Gen2Record r;
  r.role = {false, true, true, "001122334455"};
  r.security = {true, "1234"};
  r.uart = {12, 1, 2};
  r.name = "Shop-7";
  r.flow = {1, 0};
  for (const Gen2GroupInfo& g : kGen2Groups) {
    const std::string request = GroupRequest(g.group, r);
    ASSERT_GE(request.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(request[0]), g.set);
    std::string payload = request.substr(2);
    payload.resize(std::max<size_t>(payload.size(), g.queryLength), '\0');
    Gen2Record back;
    DecodeGroup(g.group, reinterpret_cast<const uint8_t*>(payload.data()),
                static_cast<int>(request.size() - 2), back);
    EXPECT_EQ(GroupRequest(g.group, back), request) << g.name;
  }
}

struct CheckCase {
  const char* name;
  Gen2Group group;
  void (*change)(Gen2Record&);
  bool legacy;
  Gen2Fault fault;
};

class Gen2Checks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Gen2Checks, GiveTheirReason) {
  const CheckCase& c = GetParam();
  Gen2Record r;
  r.role = {true, false, false, "001122334455"};
  r.security = {false, "0000"};
  r.uart = {5, 0, 0};
  r.name = "Adapter";
  c.change(r);
  EXPECT_EQ(CheckGroup(c.group, r, c.legacy), c.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Gen2Checks,
    ::testing::Values(
        CheckCase{"master", Gen2Group::Role, [](Gen2Record&) {}, false, Gen2Fault::None},
        CheckCase{"master_short_address", Gen2Group::Role,
                  [](Gen2Record& r) { r.role.address = "0011"; }, false, Gen2Fault::AddressFormat},
        CheckCase{"slave_without_address", Gen2Group::Role,
                  [](Gen2Record& r) {
                    r.role = {false, true, false, ""};
                  },
                  false, Gen2Fault::None},
        CheckCase{"slave_remote_set_without_address", Gen2Group::Role,
                  [](Gen2Record& r) {
                    r.role = {false, false, true, ""};
                  },
                  false, Gen2Fault::AddressFormat},
        CheckCase{"empty_pin", Gen2Group::Security, [](Gen2Record& r) { r.security.pin = ""; },
                  false, Gen2Fault::PinFormat},
        CheckCase{"long_pin", Gen2Group::Security,
                  [](Gen2Record& r) { r.security.pin = std::string(13, '1'); }, false,
                  Gen2Fault::PinFormat},
        CheckCase{"uart", Gen2Group::Uart, [](Gen2Record&) {}, false, Gen2Fault::None},
        CheckCase{"baud_not_set", Gen2Group::Uart, [](Gen2Record& r) { r.uart.baudCode = 0; }, true,
                  Gen2Fault::BaudNotSet},
        CheckCase{"no_selection", Gen2Group::Uart, [](Gen2Record& r) { r.uart.baudCode = -1; },
                  false, Gen2Fault::BaudNotSet},
        CheckCase{"4800_on_legacy_firmware", Gen2Group::Uart,
                  [](Gen2Record& r) { r.uart.baudCode = 12; }, true, Gen2Fault::BaudNotSet},
        CheckCase{"stop_bits", Gen2Group::Uart, [](Gen2Record& r) { r.uart.stopBitsCode = 2; },
                  false, Gen2Fault::StopBitsNotSet},
        CheckCase{"parity", Gen2Group::Uart, [](Gen2Record& r) { r.uart.parityCode = -1; }, false,
                  Gen2Fault::ParityNotSet},
        CheckCase{"long_name", Gen2Group::Name,
                  [](Gen2Record& r) { r.name = std::string(32, 'n'); }, false,
                  Gen2Fault::NameFormat},
        CheckCase{"flow", Gen2Group::Flow, [](Gen2Record&) {}, false, Gen2Fault::None}));

TEST(Gen2Values, CommonFormsGoIntoTheRecordAndComeBack) {
  Gen2Record r;
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, const char*>>{{"role", "slave"},
                                                        {"discoverable", "true"},
                                                        {"uart_baud", "4800"},
                                                        {"uart_stop_bits", "2"},
                                                        {"uart_parity", "even"},
                                                        {"flow", "true"},
                                                        {"pin", "99"}}) {
    const Gen2Field& f = *Gen2FieldOf(name);
    EXPECT_TRUE(Gen2Apply(f, value, r)) << name;
    EXPECT_EQ(Gen2CommonValue(f, r), value) << name;
  }
  EXPECT_EQ(r.uart.baudCode, 12);
  EXPECT_EQ(r.uart.parityCode, 2);
  EXPECT_FALSE(Gen2Apply(*Gen2FieldOf("flow_in_force"), "true", r)) << "read only";
  EXPECT_FALSE(Gen2Apply(*Gen2FieldOf("uart_parity"), "mark", r));
  EXPECT_TRUE(Gen2Apply(*Gen2FieldOf("role"), "master", r));
  EXPECT_FALSE(r.role.discoverable) << "a master keeps no slave options";
  r.uart.baudCode = 0;
  EXPECT_EQ(Gen2CommonValue(*Gen2FieldOf("uart_baud"), r), std::nullopt);
  EXPECT_EQ(Gen2ValueFault(*Gen2FieldOf("remote"), std::string(13, 'a')),
            "0 to 12 characters, not 13");
  EXPECT_EQ(Gen2ValueFault(*Gen2FieldOf("uart_parity"), "mark"), "none, odd or even, not 'mark'");
}

}  // namespace
}  // namespace protocol::testing
