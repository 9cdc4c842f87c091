/*
 * Feeds argument lists, without a program name, to ParseCommandLine and checks the options that
 * come out or the words of the refusal. Where an option should change behaviour, the options go on
 * to MakeAdapter and the finished adapter is examined, through a cast to its generation's class or
 * by asking it a command. A table of options is also held against the text of Usage(), so that a
 * listed option must be both accepted and documented.
 */
#include "emulator/command_line.h"

#include <gtest/gtest.h>

#include "emulator/gen1_adapter.h"
#include "emulator/gen2_adapter.h"

namespace emulator::testing {
namespace {

std::optional<CliOptions> Parse(std::vector<std::string> args, std::string& error) {
  return ParseCommandLine(args, error);
}

TEST(CommandLine, EveryOptionParsesAndIsDocumented) {
  // The table is kept by hand: a new option is covered only once it has a row here.
  const std::vector<std::vector<std::string>> options = {{"--silent"},
                                                         {"--slow", "250"},
                                                         {"--split"},
                                                         {"--split-gap", "5"},
                                                         {"--noise"},
                                                         {"--noise-seed", "7"},
                                                         {"--short-names", "8"},
                                                         {"--refuse", "0x07"},
                                                         {"--silent-set", "DN"},
                                                         {"--firmware-type", "1"},
                                                         {"--firmware-version", "100"},
                                                         {"--firmware-text", "X"},
                                                         {"--name", "N"},
                                                         {"--pin", "1"},
                                                         {"--address", "001122334455"},
                                                         {"--only-baud", "38400"},
                                                         {"--strict-length"},
                                                         {"--quiet-gap", "3"},
                                                         {"--verbose"}};
  const std::string usage = Usage();
  for (const auto& option : options) {
    // All rows run as generation 2, which is why --refuse gets an opcode: key names such as DN are
    // refused there. --silent-set takes a key name even so.
    std::vector<std::string> args = {"--generation", "2", "--com", "4"};
    args.insert(args.end(), option.begin(), option.end());
    std::string error;
    EXPECT_TRUE(Parse(args, error)) << option[0] << ": " << error;
    // The space after the name matters: without it, the entry for --split-gap would also satisfy
    // the search for --split, and --noise-seed the one for --noise.
    EXPECT_NE(usage.find(option[0] + " "), std::string::npos) << option[0] << " undocumented";
  }
  for (const char* documented :
       {"--generation", "--com", "--no-echo", "--help", "SIGUSR1", "SIGTERM"})
    EXPECT_NE(usage.find(documented), std::string::npos) << documented;
}

TEST(CommandLine, QuirksReachTheAdapter) {
  std::string error;
  auto o = Parse({"--generation",  "1",           "--com",    "12",        "--slow",       "40",
                  "--split",       "--split-gap", "0",        "--noise",   "--noise-seed", "9",
                  "--short-names", "5",           "--refuse", "DN,PC",     "--refuse",     "UR",
                  "--no-echo",     "--name",      "Start",    "--address", "AABBCCDDEEFF"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->com, 12);
  EXPECT_EQ(o->quirks.slowMs, 40);
  EXPECT_TRUE(o->quirks.split && o->quirks.noise && !o->quirks.echo);
  EXPECT_EQ(o->quirks.splitGapMs, 0);
  EXPECT_EQ(o->quirks.noiseSeed, 9u);
  EXPECT_EQ(o->quirks.shortNames, 5);
  // A repeated --refuse adds to the list and does not replace it: DN,PC and then UR give three
  // keys.
  EXPECT_EQ(o->quirks.refuseKeys, (std::set<std::string>{"DN", "PC", "UR"}));
  auto adapter = MakeAdapter(*o);
  // A cast to a reference throws std::bad_cast if MakeAdapter built the other generation, so the
  // test fails here and not on a null pointer.
  auto& gen1 = dynamic_cast<Gen1Adapter&>(*adapter);
  EXPECT_EQ(gen1.settings().DN, "Start");
  EXPECT_EQ(gen1.settings().BD, "AABBCCDDEEFF");
}

TEST(CommandLine, SilentSetKeysReachTheAdapter) {
  std::string error;
  auto o = Parse({"--generation", "1", "--com", "2", "--silent-set", "DN,DM"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->quirks.silentSetKeys, (std::set<std::string>{"DM", "DN"}));
  auto adapter = MakeAdapter(*o);
  // DN is on the list, so setting it brings no reply, not even the echo. DD is not, and is
  // answered as usual.
  EXPECT_EQ(adapter->Answer("ATSDNNew#"), "");
  EXPECT_EQ(adapter->Answer("ATSDD0#"), "ATSDD0#\r\nSDD:0\r\n");
}

TEST(CommandLine, SecondGenerationRefusalsAndFirmware) {
  std::string error;
  auto o = Parse({"--generation", "2", "--com", "1", "--refuse", "role,0x0A,20", "--firmware-type",
                  "0x1", "--firmware-version", "100", "--firmware-text", "Long text"},
                 error);
  ASSERT_TRUE(o) << error;
  // The list may mix a name, a hexadecimal and a decimal number: role, 0x0A and 20 give three
  // opcodes.
  EXPECT_EQ(o->quirks.refuseOpcodes, (std::set<uint8_t>{op::kRoleSet, op::kUartSet, op::kFlowSet}));
  auto adapter = MakeAdapter(*o);
  auto& gen2 = dynamic_cast<Gen2Adapter&>(*adapter);
  // Type and version share two bytes, four bits and twelve: type 1 and version 100 (0x064) give 10
  // 64. This fits the refusals further down, where type 16 and version 4096 are each one too
  // large.
  EXPECT_EQ(gen2.DeviceInfo().substr(0, 2), std::string("\x10\x64", 2));
  // The text begins after 14 bytes. substr throws if the information is shorter than that.
  EXPECT_EQ(gen2.DeviceInfo().substr(14), "Long text");
}

TEST(CommandLine, HelpNeedsNothingElse) {
  std::string error;
  auto o = Parse({"--help"}, error);
  // The same parser refuses an empty list as lacking required options; --help alone lifts that
  // demand.
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->help);
}

struct BadCase {
  std::vector<std::string> args;
  // A part of the expected message, not all of it: enough to show that the refusal names the right
  // option or reason.
  std::string says;
};

TEST(CommandLine, RefusesBadArguments) {
  // Many rows sit just past a limit: 242 characters of firmware text where 241 fit, COM number 0,
  // a short name of 0. With the 14 bytes before it, a text of 241 makes 255, the most a single
  // length byte can count. Other rows concern form: "03" has a leading zero, "dn" is in lower
  // case, and "DN," leaves an empty item after the comma.
  const std::vector<BadCase> cases = {
      {{}, "required"},
      {{"--generation", "1"}, "required"},
      {{"--com", "3"}, "required"},
      {{"--generation", "3", "--com", "1"}, "--generation"},
      {{"--generation", "1", "--com", "0"}, "--com"},
      {{"--generation", "1", "--com", "03"}, "--com"},
      {{"--generation", "1", "--com", "x"}, "--com"},
      {{"--generation", "1", "--com"}, "needs a value"},
      {{"--generation", "1", "--com", "1", "--slow", "-5"}, "--slow"},
      {{"--generation", "1", "--com", "1", "--short-names", "0"}, "--short-names"},
      {{"--generation", "1", "--com", "1", "--only-baud", "0"}, "--only-baud"},
      {{"--generation", "1", "--com", "1", "--refuse", "BD"}, "settable key"},
      {{"--generation", "1", "--com", "1", "--refuse", "dn"}, "settable key"},
      {{"--generation", "1", "--com", "1", "--silent-set", "BD"}, "settable key"},
      {{"--generation", "1", "--com", "1", "--silent-set", "DN,"}, "settable key"},
      {{"--generation", "2", "--com", "1", "--refuse", "0x02"}, "setting opcode"},
      {{"--generation", "2", "--com", "1", "--refuse", "DN"}, "setting opcode"},
      {{"--generation", "2", "--com", "1", "--firmware-type", "16"}, "--firmware-type"},
      {{"--generation", "2", "--com", "1", "--firmware-version", "4096"}, "--firmware-version"},
      {{"--generation", "2", "--com", "1", "--firmware-text", std::string(242, 'x')}, "241"},
      {{"--generation", "2", "--com", "1", "--pin", "1234567890123"}, "--pin"},
      {{"--generation", "2", "--com", "1", "--name", std::string(32, 'n')}, "--name"},
      {{"--generation", "1", "--com", "1", "--address", "123"}, "--address"},
      {{"--generation", "1", "--com", "1", "--bogus"}, "unknown option"},
  };
  for (const BadCase& c : cases) {
    // A fresh string for each row, so a message left by the row before cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
  }
}

}  // namespace
}  // namespace emulator::testing
