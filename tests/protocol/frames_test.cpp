// Every request and reply layout byte for byte, the baud code conversions
// and the device-information decoding.
#include "protocol/Frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"

namespace protocol::testing {
namespace {

std::string Zeros(int n) { return std::string(n, '\0'); }

struct RequestCase {
  const char* name;
  std::string built;
  std::string expected;
};

class Requests : public ::testing::TestWithParam<RequestCase> {};

INSTANTIATE_TEST_SUITE_P(
    Layouts, Requests,
    ::testing::Values(
        RequestCase{"role_master", RoleSetting(true, false, false, "0123456789AB"),
                    Bytes({0x01, 0x0D, 0x01}) + "0123456789AB"},
        // Master ignores the slave options.
        RequestCase{"role_master_options_ignored", RoleSetting(true, true, true, "0123456789AB"),
                    Bytes({0x01, 0x0D, 0x01}) + "0123456789AB"},
        RequestCase{"role_slave_discoverable", RoleSetting(false, true, false, ""),
                    Bytes({0x01, 0x0D, 0x02}) + Zeros(12)},
        RequestCase{"role_slave_remote", RoleSetting(false, false, true, "AABBCCDDEEFF"),
                    Bytes({0x01, 0x0D, 0x04}) + "AABBCCDDEEFF"},
        RequestCase{"role_slave_short_address", RoleSetting(false, true, true, "12345"),
                    Bytes({0x01, 0x0D, 0x06}) + "12345" + Zeros(7)},
        RequestCase{"security_secure", SecuritySetting(true, "1234"),
                    Bytes({0x04, 0x0E, 0x01, 0x04}) + "1234" + Zeros(8)},
        RequestCase{"security_off", SecuritySetting(false, "1234"),
                    Bytes({0x04, 0x0E, 0x00, 0x04}) + "1234" + Zeros(8)},
        RequestCase{"security_12", SecuritySetting(true, "ABCDEFGHIJKL"),
                    Bytes({0x04, 0x0E, 0x01, 0x0C}) + "ABCDEFGHIJKL"},
        RequestCase{"uart_1200_two_even", UartSetting(Trans(0, 0), 1, 2),
                    Bytes({0x0A, 0x03, 0x0A, 0x01, 0x02})},
        RequestCase{"uart_115200_long", UartSetting(Trans(0, 7), 0, 0),
                    Bytes({0x0A, 0x03, 0x05, 0x00, 0x00})},
        RequestCase{"uart_low_bytes", UartSetting(-1, 256 + 1, -1),
                    Bytes({0x0A, 0x03, 0xFF, 0x01, 0xFF})},
        RequestCase{"name_abc", NameSetting("ABC"), Bytes({0x07, 0x1F}) + "ABC" + Zeros(28)},
        RequestCase{"name_31", NameSetting(std::string(31, 'n')),
                    Bytes({0x07, 0x1F}) + std::string(31, 'n')},
        RequestCase{"flow_on", FlowSetting(true), Bytes({0x14, 0x01, 0x01})},
        RequestCase{"flow_off", FlowSetting(false), Bytes({0x14, 0x01, 0x00})},
        RequestCase{"query_role", Query(op::kRoleQuery), Bytes({0x02, 0x00})},
        RequestCase{"query_security", Query(op::kSecurityQuery), Bytes({0x05, 0x00})},
        RequestCase{"query_uart", Query(op::kUartQuery), Bytes({0x0B, 0x00})},
        RequestCase{"query_name", Query(op::kNameQuery), Bytes({0x08, 0x00})},
        RequestCase{"query_flow", Query(op::kFlowQuery), Bytes({0x15, 0x00})},
        RequestCase{"device_info", DeviceInfoRequest(), Bytes({0xFF, 0x00})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(Requests, AreByteForByte) {
  EXPECT_EQ(GetParam().built, GetParam().expected);
  EXPECT_EQ(GetParam().built.size(), 2u + static_cast<uint8_t>(GetParam().built[1]));
}

TEST(BaudCodes, TransAndBackForEveryEntryOfBothLists) {
  // Legacy: index == code. Long: 1200, 2400, 4800 are 10..12, the rest 1..9.
  const int longCodes[12] = {10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Trans(0, i), longCodes[i]) << i;
    EXPECT_EQ(BaudCodeToIndex(0, longCodes[i]), i) << i;
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Trans(1, i), i);
    EXPECT_EQ(BaudCodeToIndex(1, i), i);
  }
  EXPECT_EQ(BaudCodeToIndex(0, 0), 2) << "code 0 also selects 4800";
  EXPECT_EQ(LongBaudItems()[BaudCodeToIndex(0, 12)], "4800");
  EXPECT_EQ(Trans(0, -1), 9) << "no selection under the long list";
  EXPECT_EQ(Trans(1, -1), -1);
  EXPECT_EQ(LegacyBaudItems().size(), 10u);
  EXPECT_EQ(LongBaudItems().size(), 12u);
  EXPECT_EQ(LegacyBaudItems()[0], "");
  EXPECT_EQ(LegacyBaudItems()[9], "1382400");
  EXPECT_EQ(LongBaudItems()[0], "1200");
}

struct InfoCase {
  const char* name;
  std::string payload;
  int version, type, legacy;
  const char* address;
  const char* firmware;
};

class DeviceInformation : public ::testing::TestWithParam<InfoCase> {};

INSTANTIATE_TEST_SUITE_P(
    Decoding, DeviceInformation,
    ::testing::Values(InfoCase{"v300", Bytes({0x01, 0x2C}) + "0013EF002C3D", 300, 0, 0,
                               "MAC: 0013EF002C3D", "Firmware V3.00(0)"},
                      InfoCase{"type1_v100", Bytes({0x10, 0x64}) + "0013EF002C3D", 100, 1, 0,
                               "MAC: 0013EF002C3D", "Firmware V1.00(1)"},
                      InfoCase{"v100_legacy", Bytes({0x00, 0x64}) + "AABBCCDDEEFF", 100, 0, 1,
                               "MAC: AABBCCDDEEFF", "Firmware V1.00(0)"},
                      InfoCase{"v101_long", Bytes({0x00, 0x65}) + "AABBCCDDEEFF", 101, 0, 0,
                               "MAC: AABBCCDDEEFF", "Firmware V1.01(0)"},
                      InfoCase{"type15_v4095", Bytes({0xFF, 0xFF}) + "AABBCCDDEEFF", 4095, 15, 0,
                               "MAC: AABBCCDDEEFF", "Firmware V40.95(f)"},
                      InfoCase{"short_address", Bytes({0x01, 0x2C}) + "ABC" + Zeros(9), 300, 0, 0,
                               "MAC: ABC", "Firmware V3.00(0)"},
                      InfoCase{"text", Bytes({0x01, 0x2C}) + "0013EF002C3D" + "BV-2.1", 300, 0, 0,
                               "MAC: 0013EF002C3D", "Firmware: BV-2.1"},
                      InfoCase{"text_too_long_for_100_bytes",
                               Bytes({0x01, 0x2C}) + "0013EF002C3D" + std::string(200, 'x'), 300, 0,
                               0, "MAC: 0013EF002C3D", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DeviceInformation, Decodes) {
  const InfoCase& c = GetParam();
  std::vector<uint8_t> buffer(256, 0xEE);
  std::copy(c.payload.begin(), c.payload.end(), buffer.begin());
  DeviceInfo info = DecodeDeviceInfo(buffer.data(), static_cast<int>(c.payload.size()));
  EXPECT_EQ(info.version, c.version);
  EXPECT_EQ(info.firmwareType, c.type);
  EXPECT_EQ(info.legacyBaudList, c.legacy);
  EXPECT_EQ(info.addressText, c.address);
  if (c.firmware)
    EXPECT_EQ(info.firmwareText, c.firmware);
  else
    EXPECT_EQ(info.firmwareText, "Firmware: " + std::string(200, 'x')) << "shown whole";
}

TEST(SecurityReply, PinIsClampedToTwelveAndToThePayload) {
  std::vector<uint8_t> p(256, 'Z');  // what earlier frames left behind
  auto set = [&](std::string s) { std::copy(s.begin(), s.end(), p.begin()); };
  set(Bytes({1, 4}) + "1234");
  EXPECT_EQ(SecurityPin(p.data(), 6), "1234");
  set(Bytes({1, 20}) + "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(SecurityPin(p.data(), 22), "ABCDEFGHIJKL") << "at most 12";
  set(Bytes({1, 8}) + "12");
  EXPECT_EQ(SecurityPin(p.data(), 4), "12") << "no bytes beyond n";
  set(Bytes({1, 6}) + "12" + Zeros(1) + "45");
  EXPECT_EQ(SecurityPin(p.data(), 7), "12") << "ends at a zero byte";
  EXPECT_EQ(SecurityPin(p.data(), 2), "");
}

TEST(ReplyLayouts, MinimumLengths) {
  EXPECT_EQ(ReplyLayoutLength(op::kRoleQuery), 13);
  EXPECT_EQ(ReplyLayoutLength(op::kSecurityQuery), 2);
  EXPECT_EQ(ReplyLayoutLength(op::kNameQuery), 31);
  EXPECT_EQ(ReplyLayoutLength(op::kUartQuery), 3);
  EXPECT_EQ(ReplyLayoutLength(op::kFlowQuery), 2);
  for (uint8_t r : {op::kRoleResult, op::kSecurityResult, op::kNameResult, op::kUartResult})
    EXPECT_EQ(ReplyLayoutLength(r), 1);
  EXPECT_EQ(ReplyLayoutLength(op::kDeviceInfo), 14);
  EXPECT_EQ(ReplyLayoutLength(0x00), 0);
}

}  // namespace
}  // namespace protocol::testing
