#include "emulator/gen1_adapter.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace emulator::testing {
namespace {

struct Exchange {
  std::string command;
  std::string reply;
};

// One session through every command, in order, on one adapter: each reply is
// checked byte for byte and settings stick for the queries that follow.
TEST(Gen1Adapter, ScriptedSessionOfEveryCommand) {
  const std::vector<Exchange> session = {
      {"ATGDM#", "ATGDM#\r\nGDM:1\r\n"},
      {"ATGDD#", "ATGDD#\r\nGDD:1\r\n"},
      {"ATGAC#", "ATGAC#\r\nGAC:0\r\n"},
      {"ATGBD#", "ATGBD#\r\nGBD:0013EF001A2B\r\n"},
      {"ATGDN#", "ATGDN#\r\nGDN:Atrelle-BT\r\n"},
      {"ATGPC#", "ATGPC#\r\nGPC:1234\r\n"},
      {"ATGRB#", "ATGRB#\r\nGRB:000000000000\r\n"},
      {"ATGUR#", "ATGUR#\r\nGUR:115200\r\n"},
      {"ATGUS#", "ATGUS#\r\nGUS:0\r\n"},
      {"ATGUP#", "ATGUP#\r\nGUP:0\r\n"},
      {"ATSDM0#", "ATSDM0#\r\nSDM:0\r\n"},
      {"ATSDD0#", "ATSDD0#\r\nSDD:0\r\n"},
      {"ATSAC1#", "ATSAC1#\r\nSAC:1\r\n"},
      {"ATSDNMy Port#", "ATSDNMy Port#\r\nSDN:My Port\r\n"},
      {"ATSPC0000#", "ATSPC0000#\r\nSPC:0000\r\n"},
      {"ATSRB001122334455#", "ATSRB001122334455#\r\nSRB:001122334455\r\n"},
      {"ATSUR9600#", "ATSUR9600#\r\nSUR:9600\r\n"},
      {"ATSUS1#", "ATSUS1#\r\nSUS:1\r\n"},
      {"ATSUP2#", "ATSUP2#\r\nSUP:2\r\n"},
      {"ATGDM#", "ATGDM#\r\nGDM:0\r\n"},
      {"ATGDD#", "ATGDD#\r\nGDD:0\r\n"},
      {"ATGAC#", "ATGAC#\r\nGAC:1\r\n"},
      {"ATGDN#", "ATGDN#\r\nGDN:My Port\r\n"},
      {"ATGPC#", "ATGPC#\r\nGPC:0000\r\n"},
      {"ATGRB#", "ATGRB#\r\nGRB:001122334455\r\n"},
      {"ATGUR#", "ATGUR#\r\nGUR:9600\r\n"},
      {"ATGUS#", "ATGUS#\r\nGUS:1\r\n"},
      {"ATGUP#", "ATGUP#\r\nGUP:2\r\n"},
      // Invalid values keep the old one and confirm it.
      {"ATSDM5#", "ATSDM5#\r\nSDM:0\r\n"},
      {"ATSUR300#", "ATSUR300#\r\nSUR:9600\r\n"},
      {"ATSUR09600#", "ATSUR09600#\r\nSUR:9600\r\n"},
      {"ATSUS2#", "ATSUS2#\r\nSUS:1\r\n"},
      {"ATSUP3#", "ATSUP3#\r\nSUP:2\r\n"},
      // Texts are taken as sent, empty ones too.
      {"ATSDN#", "ATSDN#\r\nSDN:\r\n"},
      {"ATSDNAT work#", "ATSDNAT work#\r\nSDN:AT work\r\n"},
      // Not commands: read only, unknown, lower case.
      {"ATSBD112233445566#", "\r\nERROR\r\n"},
      {"ATGXX#", "\r\nERROR\r\n"},
      {"ATGDMX#", "\r\nERROR\r\n"},
      {"atgdm#", ""},
      {"ATINI#", "ATINI#\r\nATINI:OK\r\n"},
  };
  Gen1Adapter adapter;
  for (const Exchange& e : session) EXPECT_EQ(adapter.Answer(e.command), e.reply) << e.command;
  EXPECT_EQ(adapter.Restarts(), 1);
}

TEST(Gen1Adapter, RecordsEveryCommandItTookIn) {
  Gen1Adapter adapter;
  adapter.Answer("xxATGDM#yyATSDN Q#ATGXX#");
  EXPECT_EQ(std::vector<std::string>(adapter.Received().begin(), adapter.Received().end()),
            (std::vector<std::string>{"ATGDM#", "ATSDN Q#", "ATGXX#"}));
}

TEST(Gen1Adapter, UartSettingsComeIntoForceAtRestart) {
  Gen1Adapter adapter;
  adapter.Answer("ATSUR9600#ATSUS1#ATSUP1#");
  EXPECT_EQ(adapter.LineInForce(), (LineSetting{115200, 0, 0}));
  adapter.Answer("ATINI#");
  EXPECT_EQ(adapter.LineInForce(), (LineSetting{9600, 1, 1}));  // UP 1 is odd parity
  EXPECT_EQ(adapter.settings().UR, "9600");
}

TEST(Gen1Adapter, JunkBeforeACommandInsideOneSpanIsSkipped) {
  Gen1Adapter adapter;
  // An unterminated "AT" of junk runs into the real command.
  EXPECT_EQ(adapter.Answer("ATxyzATGDM#"), "ATGDM#\r\nGDM:1\r\n");
  EXPECT_EQ(adapter.Answer("ATATSDM0#"), "ATSDM0#\r\nSDM:0\r\n");
  EXPECT_EQ(adapter.Answer("#AT#ATGDD#"), "\r\nERROR\r\nATGDD#\r\nGDD:1\r\n");
}

TEST(Gen1Adapter, OverlongJunkIsDroppedAndMemoryStaysBounded) {
  Gen1Adapter adapter;
  adapter.Answer("AT" + std::string(100000, 'x'));
  EXPECT_LE(adapter.PendingBytes(), Gen1Adapter::kMaxCommand + 1);
  EXPECT_EQ(adapter.Answer("#ATGDM#"), "ATGDM#\r\nGDM:1\r\n");
  // A command inside a long run is still found.
  EXPECT_EQ(adapter.Answer("AT" + std::string(1000, 'y') + "ATGAC#"), "ATGAC#\r\nGAC:0\r\n");
}

TEST(Gen1Adapter, EndSessionForgetsAHalfCommand) {
  Gen1Adapter adapter;
  adapter.Answer("ATSDNhal");
  adapter.EndSession();
  EXPECT_EQ(adapter.Answer("f#ATGDN#"), "ATGDN#\r\nGDN:Atrelle-BT\r\n");
}

// A script of several commands split at every position gives the same bytes
// and the same settings as the whole script in one piece.
TEST(Gen1Adapter, AnswersRequestsSplitAtEveryPosition) {
  const std::string script = "ATGDM#ATSDNName 1#noiseATSUR57600#ATGUR#ATSAC1#ATINI#ATGDN#";
  Gen1Adapter whole;
  const std::string expected = whole.Answer(script);
  for (size_t cut = 0; cut <= script.size(); ++cut) {
    Gen1Adapter adapter;
    std::string got = adapter.Answer(script.substr(0, cut));
    got += adapter.Answer(script.substr(cut));
    ASSERT_EQ(got, expected) << "cut at " << cut;
    ASSERT_EQ(adapter.settings(), whole.settings());
  }
  Gen1Adapter bytewise;
  std::string got;
  for (char c : script) got += bytewise.Answer(std::string(1, c));
  EXPECT_EQ(got, expected);
}

TEST(Gen1Adapter, RandomGarbageNeitherCrashesNorTouchesSettings) {
  std::mt19937 random(20261231);
  std::uniform_int_distribution<int> byte(0, 255), size(1, 64);
  Gen1Adapter adapter;
  size_t fed = 0;
  while (fed < 300000) {
    std::string block(size(random), '\0');
    for (char& c : block) c = static_cast<char>(byte(random));
    adapter.Answer(block);
    fed += block.size();
    ASSERT_LE(adapter.PendingBytes(), Gen1Adapter::kMaxCommand + 1);
  }
  EXPECT_EQ(adapter.settings(), Gen1Settings{});
  adapter.Answer("#");  // close whatever the garbage left open
  EXPECT_EQ(adapter.Answer("ATGDN#"), "ATGDN#\r\nGDN:Atrelle-BT\r\n");
}

// Garbage biased towards the command alphabet, with real setting commands in
// between: every real command still lands, so the settings end as a model says.
TEST(Gen1Adapter, CommandsBetweenGarbageAllLand) {
  std::mt19937 random(7);
  const std::string alphabet = "ATGSDMNPCRBU01#:\r\n xyz";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), size(0, 40), which(0, 3);
  Gen1Adapter adapter;
  std::map<std::string, std::string> model = {{"DN", "Atrelle-BT"}, {"PC", "1234"}, {"DM", "1"}};
  for (int i = 0; i < 3000; ++i) {
    std::string junk(size(random), ' ');
    for (char& c : junk) c = alphabet[pick(random)];
    adapter.Answer(junk);
    const std::string value = std::to_string(i);
    std::string command;
    switch (which(random)) {
      case 0:
        command = "ATSDNn" + value + "#";
        model["DN"] = "n" + value;
        break;
      case 1:
        command = "ATSPC" + value + "#";
        model["PC"] = value;
        break;
      case 2:
        command = "ATSDM" + std::to_string(i % 2) + "#";
        model["DM"] = std::to_string(i % 2);
        break;
      default:
        command = "ATGDN#";
        break;
    }
    const std::string reply = adapter.Answer(command);
    ASSERT_NE(reply.find(command), std::string::npos) << "lost " << command << " after " << junk;
    for (const auto& [key, v] : model) ASSERT_EQ(*adapter.settings().Find(key), v) << key;
  }
}

}  // namespace
}  // namespace emulator::testing
