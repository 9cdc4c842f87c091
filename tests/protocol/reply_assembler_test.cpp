// The reassembler on every split of a stream of several frames, n = 0, the
// timer hand-offs and the drop of an unfinished frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/ReplyAssembler.h"

namespace protocol::testing {
namespace {

struct Frame {
  int opcode;
  std::string payload;
  bool operator==(const Frame&) const = default;
};

class Assembler : public ::testing::Test {
 protected:
  ReplyAssembler assembler{[this](uint8_t op, uint8_t n, const uint8_t* p) {
                             EXPECT_FALSE(timerOn) << "timer still running at dispatch";
                             got.push_back({op, std::string(reinterpret_cast<const char*>(p), n)});
                           },
                           [this](bool on) {
                             timerOn = on;
                             timerChanges.push_back(on);
                           }};
  void Feed(const std::string& s) {
    assembler.Feed(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
  }
  std::vector<Frame> got;
  bool timerOn = false;
  std::vector<bool> timerChanges;
};

std::string Stream() {
  std::string role = std::string("\x02\x0D\x06", 3) + "0123456789AB";
  std::string empty("\x15\x00", 2);
  std::string uart("\x0B\x03\x05\x00\x02", 5);
  std::string result("\x03\x01\x00", 3);
  return role + empty + uart + result;
}

const std::vector<Frame> kStreamFrames = {{0x02, std::string("\x06", 1) + "0123456789AB"},
                                          {0x15, ""},
                                          {0x0B, std::string("\x05\x00\x02", 3)},
                                          {0x03, std::string("\x00", 1)}};

TEST_F(Assembler, EverySplitIntoTwoOrThreeBlocksGivesTheSameFrames) {
  const std::string s = Stream();
  for (size_t a = 0; a <= s.size(); ++a) {
    for (size_t b = a; b <= s.size(); ++b) {
      got.clear();
      Feed(s.substr(0, a));
      Feed(s.substr(a, b - a));
      Feed(s.substr(b));
      ASSERT_EQ(got, kStreamFrames) << "split at " << a << ", " << b;
      ASSERT_EQ(assembler.state(), 0);
      ASSERT_FALSE(timerOn);
    }
  }
}

TEST_F(Assembler, OneBytePerBlockDispatchesTheRoleOnceOnItsLastByte) {
  const std::string role = std::string("\x02\x0D\x06", 3) + "0123456789AB";
  for (size_t i = 0; i < role.size(); ++i) {
    EXPECT_TRUE(got.empty()) << "dispatched early at byte " << i;
    Feed(role.substr(i, 1));
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload.size(), 13u);
}

TEST_F(Assembler, EmptyFrameCompletesAtItsLengthByte) {
  Feed(std::string("\x15\x00", 2));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Frame{0x15, ""}));
  EXPECT_EQ(timerChanges, (std::vector<bool>{true, false}));
  Feed(std::string("\x03\x01\x01", 3));  // the next byte is an opcode again
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], (Frame{0x03, std::string("\x01", 1)}));
}

TEST_F(Assembler, BlockEndingInsideAThirdFrameWaitsForTheRest) {
  Feed(std::string("\x03\x01\x00\x06\x01\x01\x0B\x03\x05", 9));
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(assembler.state(), 2);
  EXPECT_TRUE(timerOn);
  Feed(std::string("\x01\x02", 2));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2], (Frame{0x0B, std::string("\x05\x01\x02", 3)}));
}

TEST_F(Assembler, TimeOutDropsTheFrameAndTheNextByteIsAnOpcode) {
  Feed(std::string("\x0B\x03\x05", 3));
  assembler.TimedOut();
  EXPECT_FALSE(timerOn);
  EXPECT_EQ(assembler.state(), 0);
  Feed(std::string("\x0C\x01\x00", 3));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Frame{0x0C, std::string("\x00", 1)}));
  // The dropped bytes stay in the buffer; the next frame overwrites from 0.
  EXPECT_EQ(assembler.buffer()[0], 0x00);
}

TEST_F(Assembler, TimerStartsOnEachOpcodeAndNotOnLaterBlocks) {
  Feed("\x08");
  Feed(std::string("\x1F", 1));
  Feed("ABC");
  EXPECT_EQ(timerChanges, (std::vector<bool>{true}));
}

TEST_F(Assembler, UnknownOpcodesAreReassembledLikeAnyOther) {
  Feed(std::string("\x00\x02xy\x01\x00", 6));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Frame{0x00, "xy"}));
  EXPECT_EQ(got[1], (Frame{0x01, ""}));
}

TEST_F(Assembler, LongestFrameFillsTheWholeBuffer) {
  std::string payload(255, 'q');
  Feed(std::string("\xFF\xFF", 2) + payload);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload, payload);
}

}  // namespace
}  // namespace protocol::testing
