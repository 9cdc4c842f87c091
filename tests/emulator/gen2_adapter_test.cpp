#include "emulator/gen2_adapter.h"

#include <gtest/gtest.h>

#include <random>

#include "support/bytes.h"

namespace emulator::testing {
namespace {

std::string Zeros(size_t n) { return std::string(n, '\0'); }

struct Exchange {
  std::string name;
  std::string request;
  std::string reply;
};

TEST(Gen2Adapter, ScriptedSessionOfEveryOpcode) {
  const std::vector<Exchange> session = {
      {"device info", Bytes({0xFF, 0x00}), Bytes({0xFF, 0x0E, 0x01, 0x2C}) + "0013EF002C3D"},
      {"role query", Bytes({0x02, 0x00}), Bytes({0x02, 0x0D, 0x02}) + Zeros(12)},
      {"security query", Bytes({0x05, 0x00}), Bytes({0x05, 0x06, 0x01, 0x04}) + "1234"},
      {"uart query", Bytes({0x0B, 0x00}), Bytes({0x0B, 0x03, 0x05, 0x00, 0x00})},
      {"name query", Bytes({0x08, 0x00}), Bytes({0x08, 0x1F}) + "Binvane-BT" + Zeros(21)},
      {"flow query", Bytes({0x15, 0x00}), Bytes({0x15, 0x02, 0x00, 0x00})},
      {"role master", Bytes({0x01, 0x0D, 0x01}) + "0123456789AB", Bytes({0x03, 0x01, 0x00})},
      {"role after", Bytes({0x02, 0x00}), Bytes({0x02, 0x0D, 0x01}) + "0123456789AB"},
      {"role slave", Bytes({0x01, 0x0D, 0x06}) + "ABCDEF012345", Bytes({0x03, 0x01, 0x00})},
      {"role after", Bytes({0x02, 0x00}), Bytes({0x02, 0x0D, 0x06}) + "ABCDEF012345"},
      {"security", Bytes({0x04, 0x0E, 0x00, 0x06}) + "987654" + Zeros(6),
       Bytes({0x06, 0x01, 0x00})},
      {"security after", Bytes({0x05, 0x00}), Bytes({0x05, 0x08, 0x00, 0x06}) + "987654"},
      {"uart 1200 two even", Bytes({0x0A, 0x03, 0x0A, 0x01, 0x02}), Bytes({0x0C, 0x01, 0x00})},
      {"uart after", Bytes({0x0B, 0x00}), Bytes({0x0B, 0x03, 0x0A, 0x01, 0x02})},
      {"name ABC", Bytes({0x07, 0x1F}) + "ABC" + Zeros(28), Bytes({0x09, 0x01, 0x00})},
      {"name after", Bytes({0x08, 0x00}), Bytes({0x08, 0x1F}) + "ABC" + Zeros(28)},
      {"flow on", Bytes({0x14, 0x01, 0x01}), Bytes({0x16, 0x01, 0x00})},
      {"flow waits for restart", Bytes({0x15, 0x00}), Bytes({0x15, 0x02, 0x01, 0x00})},
      // Invalid settings are answered with result 1 and change nothing.
      {"role high bits", Bytes({0x01, 0x0D, 0x09}) + "0123456789AB", Bytes({0x03, 0x01, 0x01})},
      {"role short", Bytes({0x01, 0x02, 0x01, 0x30}), Bytes({0x03, 0x01, 0x01})},
      {"pin length 0", Bytes({0x04, 0x0E, 0x01, 0x00}) + Zeros(12), Bytes({0x06, 0x01, 0x01})},
      {"pin length 13", Bytes({0x04, 0x0E, 0x01, 0x0D}) + std::string(12, '1'),
       Bytes({0x06, 0x01, 0x01})},
      {"empty name", Bytes({0x07, 0x1F}) + Zeros(31), Bytes({0x09, 0x01, 0x01})},
      {"baud code 0", Bytes({0x0A, 0x03, 0x00, 0x00, 0x00}), Bytes({0x0C, 0x01, 0x01})},
      {"baud code 13", Bytes({0x0A, 0x03, 0x0D, 0x00, 0x00}), Bytes({0x0C, 0x01, 0x01})},
      {"stop code 2", Bytes({0x0A, 0x03, 0x05, 0x02, 0x00}), Bytes({0x0C, 0x01, 0x01})},
      {"parity code 3", Bytes({0x0A, 0x03, 0x05, 0x00, 0x03}), Bytes({0x0C, 0x01, 0x01})},
      {"flow n 2", Bytes({0x14, 0x02, 0x00, 0x00}), Bytes({0x16, 0x01, 0x01})},
      {"settings kept", Bytes({0x0B, 0x00, 0x08, 0x00, 0x05, 0x00}),
       Bytes({0x0B, 0x03, 0x0A, 0x01, 0x02, 0x08, 0x1F}) + "ABC" + Zeros(28) +
           Bytes({0x05, 0x08, 0x00, 0x06}) + "987654"},
      // Bytes that open no known request are skipped one by one.
      {"unknown opcodes", Bytes({0x00, 0x03, 0x30, 0x99, 0x02, 0x00}),
       Bytes({0x02, 0x0D, 0x06}) + "ABCDEF012345"},
  };
  Gen2Adapter adapter;
  for (const Exchange& e : session) EXPECT_EQ(adapter.Answer(e.request), e.reply) << e.name;

  adapter.Restart();
  EXPECT_EQ(adapter.Answer(Bytes({0x15, 0x00})), Bytes({0x15, 0x02, 0x01, 0x01}));
  EXPECT_EQ(adapter.LineInForce(), (LineSetting{1200, 2, 1}));
}

TEST(Gen2Adapter, FirmwareDecidesTheDeviceInformationAndTheBaudCodes) {
  Quirks legacy;
  legacy.firmwareVersion = 100;
  Gen2Adapter old(legacy);
  EXPECT_EQ(old.Answer(Bytes({0xFF, 0x00})), Bytes({0xFF, 0x0E, 0x00, 0x64}) + "0013EF002C3D");
  EXPECT_EQ(old.Answer(Bytes({0x0A, 0x03, 0x0A, 0x00, 0x00})), Bytes({0x0C, 0x01, 0x01}));
  EXPECT_EQ(old.Answer(Bytes({0x0A, 0x03, 0x09, 0x00, 0x00})), Bytes({0x0C, 0x01, 0x00}));

  Quirks typed;
  typed.firmwareType = 1;
  typed.firmwareVersion = 100;
  typed.firmwareText = "BV-2.1";
  Gen2Adapter modern(typed);
  EXPECT_EQ(modern.Answer(Bytes({0xFF, 0x00})),
            Bytes({0xFF, 0x14, 0x10, 0x64}) + "0013EF002C3D" + "BV-2.1");
  EXPECT_EQ(modern.Answer(Bytes({0x0A, 0x03, 0x0C, 0x00, 0x00})), Bytes({0x0C, 0x01, 0x00}));

  typed.firmwareText = std::string(400, 'x');  // cut so that n stays a byte
  Gen2Adapter longText(typed);
  const std::string reply = longText.Answer(Bytes({0xFF, 0x00}));
  EXPECT_EQ(reply.size(), 257u);
  EXPECT_EQ(static_cast<uint8_t>(reply[1]), 255);
}

TEST(Gen2Adapter, AnswersRequestsSplitAtEveryPosition) {
  const std::string script =
      Bytes({0xFF, 0x00, 0x01, 0x0D, 0x01}) + "0123456789AB" + Bytes({0x07, 0x1F}) + "Split" +
      Zeros(26) + Bytes({0x02, 0x00, 0x14, 0x01, 0x01}) + Bytes({0x08, 0x00, 0x15, 0x00});
  Gen2Adapter whole;
  const std::string expected = whole.Answer(script);
  ASSERT_EQ(whole.Received().size(), 7u);
  for (size_t cut = 0; cut <= script.size(); ++cut) {
    Gen2Adapter adapter;
    std::string got = adapter.Answer(script.substr(0, cut));
    got += adapter.Answer(script.substr(cut));
    ASSERT_EQ(got, expected) << "cut at " << cut;
    ASSERT_EQ(adapter.settings(), whole.settings());
  }
}

TEST(Gen2Adapter, AnIncompleteFrameIsDroppedAfterAPause) {
  Gen2Adapter adapter;
  EXPECT_EQ(adapter.Answer(Bytes({0x07, 0x1F, 'X'}), 1000), "");
  // Within the pause the bytes still belong to the name frame ...
  EXPECT_EQ(adapter.Answer(Bytes({0x02}), 1000 + Gen2Adapter::kFrameTimeoutMs), "");
  // ... after it a new request starts.
  EXPECT_EQ(adapter.Answer(Bytes({0x02, 0x00}), 2000 + 2 * Gen2Adapter::kFrameTimeoutMs),
            Bytes({0x02, 0x0D, 0x02}) + Zeros(12));
  EXPECT_EQ(adapter.settings().name, "Binvane-BT");
}

TEST(Gen2Adapter, EndSessionForgetsAHalfFrame) {
  Gen2Adapter adapter;
  adapter.Answer(Bytes({0x07, 0x1F, 'X', 'Y'}));
  adapter.EndSession();
  EXPECT_EQ(adapter.Answer(Bytes({0x0B, 0x00})), Bytes({0x0B, 0x03, 0x05, 0x00, 0x00}));
}

std::string Garbage(std::mt19937& random, size_t size, bool withSettingOpcodes) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string block;
  while (block.size() < size) {
    const int b = byte(random);
    const bool setting = b == 0x01 || b == 0x04 || b == 0x07 || b == 0x0A || b == 0x14;
    if (setting && !withSettingOpcodes) continue;
    block += static_cast<char>(b);
  }
  return block;
}

TEST(Gen2Adapter, RandomGarbageWithoutSettingOpcodesLeavesSettingsAlone) {
  std::mt19937 random(31);
  std::uniform_int_distribution<size_t> size(1, 64);
  Gen2Adapter adapter;
  int64_t now = 0;
  for (size_t fed = 0; fed < 300000;) {
    const std::string block = Garbage(random, size(random), false);
    adapter.Answer(block, now += 1);
    fed += block.size();
    ASSERT_LE(adapter.PendingBytes(), 255u);
  }
  EXPECT_EQ(adapter.settings(), Gen2Settings{});
  EXPECT_EQ(adapter.Answer(Bytes({0x0B, 0x00}), now + 1000), Bytes({0x0B, 0x03, 0x05, 0x00, 0x00}));
}

// Random bytes do form setting frames now and then; whatever they store must
// still be a setting the adapter can hold.
TEST(Gen2Adapter, RandomGarbageLeavesOnlyValidSettings) {
  std::mt19937 random(32);
  std::uniform_int_distribution<size_t> size(1, 64);
  Gen2Adapter adapter;
  int64_t now = 0;
  for (size_t fed = 0; fed < 300000;) {
    const std::string block = Garbage(random, size(random), true);
    adapter.Answer(block, now += 1);
    fed += block.size();
    const Gen2Settings& s = adapter.settings();
    ASSERT_TRUE(s.pin.size() >= 1 && s.pin.size() <= 12);
    ASSERT_TRUE(s.name.size() >= 1 && s.name.size() <= 31 &&
                s.name.find('\0') == std::string::npos);
    ASSERT_EQ(s.remoteAddress.size(), 12u);
    ASSERT_TRUE(s.baudCode >= 1 && s.baudCode <= 12 && s.stopBitsCode <= 1 && s.parityCode <= 2);
    ASSERT_EQ(s.role & 0xF8, 0);
  }
  EXPECT_GT(adapter.Received().size(), 0u);
  const std::string info = adapter.Answer(Bytes({0xFF, 0x00}), now + 1000);
  EXPECT_EQ(info.substr(0, 4), Bytes({0xFF, 0x0E, 0x01, 0x2C}));
}

}  // namespace
}  // namespace emulator::testing
