// The vantrel-emulator program on a real pseudo-terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "comm/port.h"
#include "emulator_process.h"
#include "support/bytes.h"
#include "temp_dir.h"

namespace emulator::testing {
namespace {

namespace fs = std::filesystem;
using testing::EmulatorProcess;
using testing::PtyHost;

class Cli : public ::testing::Test {
 protected:
  // Opens a pseudo-terminal master only to learn whether the system has any. A skip raised in
  // SetUp also keeps the test body from running.
  void SetUp() override {
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty < 0) GTEST_SKIP() << "no pseudo-terminals here: " << std::strerror(errno);
    ::close(pty);
  }
  std::string config() const { return dir_.path() + "/vantrel"; }
  std::string ports() const { return config() + "/ports"; }
  std::string errFile() const { return dir_.path() + "/stderr"; }
  std::string Stderr() const {
    std::ifstream f(errFile());
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Runs the binary to its end (at most 5 s); its exit code and stdout.
  int RunToEnd(const std::vector<std::string>& args, std::string* out = nullptr) {
    // The result -1 means the program did not start; it stands apart from the exit codes 0, 1 and
    // 2 that the tests expect.
    EmulatorProcess p;
    if (!p.Spawn(args, dir_.path(), errFile())) return -1;
    const std::string text = p.ReadAll(5000);
    if (out) *out = text;
    return p.Wait(5000);
  }

  // GoogleTest builds a new fixture for each test, so each has its own directory and may reuse COM
  // numbers. A test's local emulators are destroyed before this member.
  testing::TempDir dir_;
};

TEST_F(Cli, FirstGenerationServesOneOpenerAfterAnotherAndIdlesQuietly) {
  EmulatorProcess emulator;
  ASSERT_TRUE(emulator.Start({"--generation", "1", "--com", "3"}, dir_.path(), errFile()))
      << Stderr();
  EXPECT_EQ(emulator.link, ports() + "/COM3");
  EXPECT_EQ(fs::read_symlink(emulator.link), emulator.device);
  EXPECT_EQ(emulator.device.rfind("/dev/pts/", 0), 0u);
  {
    PtyHost host(emulator.link);
    ASSERT_TRUE(host.ok());
    EXPECT_EQ(host.Ask("ATGDM#", "ATGDM#\r\nGDM:1\r\n"), "ATGDM#\r\nGDM:1\r\n");
    const std::string set = "ATSDNFirst opener#\r\nSDN:First opener\r\n";
    EXPECT_EQ(host.Ask("ATSDNFirst opener#", set), set);
    // No '#' ends this command, so the emulator is left holding an unfinished one when the port
    // closes.
    ASSERT_TRUE(host.Write("ATSPChal"));  // left half-sent
  }
  // Nobody holds the port: the emulator must wait, not spin.
  const double before = emulator.CpuSeconds();
  const int64_t start = testing::MonotonicMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const double used = emulator.CpuSeconds() - before;
  const double elapsed = (testing::MonotonicMs() - start) / 1000.0;
  // The limit is 5% of one CPU: over a sleep of 1000 ms the emulator may use less than about 50
  // ms.
  EXPECT_LT(used / elapsed, 0.05) << used << " s of CPU in " << elapsed << " s idle";
  {
    PtyHost host(emulator.link);
    ASSERT_TRUE(host.ok());
    const std::string name = "ATGDN#\r\nGDN:First opener\r\n";
    // Had the earlier bytes survived the close, "f#" would complete them to ATSPChalf# and set a
    // new value. Only the reply to ATGDN# is expected, and the next query must still find 1234.
    EXPECT_EQ(host.Ask("f#ATGDN#", name), name);
    EXPECT_EQ(host.Ask("ATGPC#", "ATGPC#\r\nGPC:1234\r\n"), "ATGPC#\r\nGPC:1234\r\n");
  }
  {
    PtyHost host(emulator.link);
    // The name set by the first opener must outlast both closes: openers come and go, the
    // emulator's settings stay.
    EXPECT_EQ(host.Ask("ATGDN#", "ATGDN#\r\nGDN:First opener\r\n"),
              "ATGDN#\r\nGDN:First opener\r\n");
  }
  EXPECT_EQ(emulator.Stop(SIGTERM), 0);
  // is_symlink looks at the link itself. exists would follow it, and would take a link left
  // dangling after the emulator's end for a removed one.
  EXPECT_FALSE(fs::is_symlink(ports() + "/COM3"));
}

// The port layer itself opens the emulator by COM name, exclusively.
TEST_F(Cli, SecondGenerationThroughThePortLayerWithRestartBySignal) {
  EmulatorProcess emulator;
  ASSERT_TRUE(emulator.Start({"--generation", "2", "--com", "8", "--firmware-version", "100"},
                             dir_.path(), errFile()))
      << Stderr();
  ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  // Sends a request and collects up to size bytes for at most 3 s. Each read asks for no more than
  // is still missing, so surplus bytes stay in the port for the next call. On a timeout the short
  // string is returned and fails the caller's comparison.
  auto ask = [](comm::Port& port, const std::string& request, size_t size) {
    size_t written = 0;
    if (!port.Write(request.data(), request.size(), 500, written))
      return std::string("(write failed)");
    std::string got;
    for (const int64_t end = testing::MonotonicMs() + 3000;
         got.size() < size && testing::MonotonicMs() < end;) {
      char buffer[300];
      size_t n = 0;
      if (!port.Read(buffer, std::min(sizeof buffer, size - got.size()), n)) break;
      got.append(buffer, n);
      if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  };
  {
    comm::Port port, other;
    ASSERT_TRUE(port.Open("COM8"));
    EXPECT_FALSE(other.Open("COM8"));
    ASSERT_TRUE(port.Configure({115200, 8}));
    // The second byte counts what follows: 0x0E is 14, two bytes and twelve characters, which
    // makes 16 in all. 0x64 is the 100 given as --firmware-version.
    EXPECT_EQ(ask(port, Bytes({0xFF, 0x00}), 16), Bytes({0xFF, 0x0E, 0x00, 0x64}) + "0013EF002C3D");
    EXPECT_EQ(ask(port, Bytes({0x14, 0x01, 0x01}), 3), Bytes({0x16, 0x01, 0x00}));
    // Before the restart the last byte is 00. The same query after the signal must give 01 there,
    // and that byte is how the test sees the restart.
    EXPECT_EQ(ask(port, Bytes({0x15, 0x00}), 4), Bytes({0x15, 0x02, 0x01, 0x00}));
  }
  ::kill(emulator.pid(), SIGUSR1);  // power cycle
  {
    comm::Port port;
    ASSERT_TRUE(port.Open("\\\\.\\COM8"));
    ASSERT_TRUE(port.Configure({115200, 8}));
    // The signal may be read a moment after the open; ask until it has been.
    std::string flow;
    // Asks up to 100 times, 20 ms apart. If the restart does not come, the loop runs out and the
    // comparison below fails with the last reply.
    for (int i = 0; i < 100 && flow != Bytes({0x15, 0x02, 0x01, 0x01}); ++i) {
      flow = ask(port, Bytes({0x15, 0x00}), 4);
      if (flow != Bytes({0x15, 0x02, 0x01, 0x01}))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(flow, Bytes({0x15, 0x02, 0x01, 0x01}));
  }
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(emulator.Stop(SIGINT), 0);
  EXPECT_FALSE(fs::is_symlink(ports() + "/COM8"));
}

// The rate comes from the host's own setting of the pseudo-terminal.
TEST_F(Cli, OnlyBaudAnswersOnlyAHostAtThatRate) {
  EmulatorProcess emulator;
  ASSERT_TRUE(emulator.Start({"--generation", "1", "--com", "4", "--only-baud", "19200"},
                             dir_.path(), errFile()))
      << Stderr();
  ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  comm::Port port;
  ASSERT_TRUE(port.Open("COM4"));
  // Reads for the whole 300 ms instead of stopping at the first bytes, so that a late or surplus
  // reply is caught too. The port stays open from one rate to the next; only its setting changes.
  auto answer = [&port](int baud) {
    EXPECT_TRUE(port.Configure({baud, 8}));
    size_t written = 0;
    EXPECT_TRUE(port.Write("ATGDM#", 6, 500, written));
    std::string got;
    for (const int64_t end = testing::MonotonicMs() + 300; testing::MonotonicMs() < end;) {
      char buffer[64];
      size_t n = 0;
      if (!port.Read(buffer, sizeof buffer, n)) break;
      got.append(buffer, n);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
  };
  EXPECT_EQ(answer(115200), "");
  // The answer between the two silent rates shows that the emulator is alive and that silence
  // comes from the rate alone. The return to silence at 9600 shows that the rate is looked at
  // again after a match.
  EXPECT_EQ(answer(19200), "ATGDM#\r\nGDM:1\r\n");
  EXPECT_EQ(answer(9600), "");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(emulator.Stop(SIGINT), 0);
}

TEST_F(Cli, EndsOnSigintSigtermAndSighupAndRemovesItsLink) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EmulatorProcess emulator;
    ASSERT_TRUE(
        emulator.Start({"--generation", "1", "--com", "2", "--silent"}, dir_.path(), errFile()))
        << Stderr();
    ASSERT_TRUE(fs::is_symlink(ports() + "/COM2"));
    EXPECT_EQ(emulator.Stop(signal), 0) << strsignal(signal);
    EXPECT_FALSE(fs::is_symlink(ports() + "/COM2")) << strsignal(signal);
  }
}

// Only root may open a terminal that is exclusive (TIOCEXCL), so a program
// killed while it held the port must not leave it so for the next user.
TEST_F(Cli, TheNextUserOpensThePortAfterAHolderWasKilled) {
  std::vector<std::string> unprivileged;
  // The exclusive flag does not stop root, so a run as root would pass without proving anything.
  // The emulator and its clients are therefore started through setpriv as user 65534; for an
  // ordinary user the prefix stays empty.
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv to drop it";
    unprivileged = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  // The emulator, perhaps running as user 65534, must be able to create its link under a directory
  // that belongs to the user running the test.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  EmulatorProcess emulator;
  // The emulator drops its rights as the clients do: a pseudo-terminal belongs to the user who
  // opened it, and the clients must be allowed to open it.
  emulator.prefix = unprivileged;
  ASSERT_TRUE(emulator.Start({"--generation", "1", "--com", "4"}, dir_.path(), errFile()))
      << Stderr();
  // Starts the port client in place of the emulator. Its errors go to a file of their own, so
  // Stderr() still shows the emulator's.
  auto client = [&](EmulatorProcess& p, const std::vector<std::string>& args) {
    p.program = PORT_CLIENT;
    p.prefix = unprivileged;
    return p.Spawn(args, dir_.path(), dir_.path() + "/client-stderr");
  };
  // The emulator hears of a hang-up a moment after it: the next user may
  // find the port busy for that moment, never longer. Returns the first
  // answer that is not "in use" (or the last one).
  auto openWhenFree = [&](EmulatorProcess& p, const std::vector<std::string>& args) {
    std::string said;
    for (int i = 0; i < 100; ++i) {
      if (!client(p, args)) return std::string("(no start)");
      said.clear();
      p.ReadOutput(said, 5000);
      // A client that got the port is returned without waiting, since one started with "hold" goes
      // on running. Only a refused client is waited for, because p is used again for the next try.
      if (said.find("in use") == std::string::npos) return said;
      p.Wait(5000);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return said;
  };
  // The second round repeats the kill on a port that has already been recovered once and then
  // closed in the normal way.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EmulatorProcess holder;
    ASSERT_EQ(openWhenFree(holder, {"COM4", "hold"}), "opened COM4\n");
    {
      EmulatorProcess second;
      ASSERT_TRUE(client(second, {"COM4"}));
      const std::string said = second.ReadAll(5000);
      EXPECT_EQ(second.Wait(5000), 1) << "a second opener got in while the port was held";
      EXPECT_NE(said.find("in use"), std::string::npos) << said;
    }
    // SIGKILL cannot be caught, so the holder has no chance to clear the exclusive flag itself.
    holder.Stop(SIGKILL);
    EmulatorProcess next;
    EXPECT_EQ(openWhenFree(next, {"COM4"}), "opened COM4\n");
    EXPECT_EQ(next.Wait(5000), 0);
  }
  PtyHost host(emulator.link);
  EXPECT_EQ(host.Ask("ATGDM#", "ATGDM#\r\nGDM:1\r\n"), "ATGDM#\r\nGDM:1\r\n");
}

TEST_F(Cli, ASilentAdapterAnswersNothingButLogsWhatItHeard) {
  const std::string wire = dir_.path() + "/wire";
  EmulatorProcess emulator;
  ASSERT_TRUE(emulator.Start({"--generation", "1", "--com", "2", "--silent", "--wire-log", wire},
                             dir_.path(), errFile()));
  {
    PtyHost host(emulator.link);
    ASSERT_TRUE(host.Write("ATGDM#"));
    EXPECT_EQ(host.Read(1, 200), "");
  }
  PtyHost again(emulator.link);
  // The length is given because the text holds zero bytes: FF, 00, the four letters and 00 make 7.
  // Without it the string would end after FF.
  const std::string binary("\xff\x00junk\x00", 7);
  ASSERT_TRUE(again.Write(binary));
  std::string logged;
  // The log is written by another process, so it is polled for up to 2 s. The 13 bytes awaited are
  // the 6 of ATGDM# from the first opener and the 7 sent here.
  for (int i = 0; i < 100 && logged.size() < 13; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream f(wire, std::ios::binary);
    logged.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(logged, "ATGDM#" + binary);
}

TEST_F(Cli, SplitRepliesComeInPieces) {
  EmulatorProcess emulator;
  ASSERT_TRUE(emulator.Start({"--generation", "1", "--com", "2", "--split", "--split-gap", "20"},
                             dir_.path(), errFile()));
  PtyHost host(emulator.link);
  ASSERT_TRUE(host.Write("ATGDM#"));
  int reads = 0;
  // The whole reply has 15 bytes: 8 for the echoed command with its line end and 7 for GDM:1 with
  // its own. It must arrive complete, yet take more than one read.
  EXPECT_EQ(host.ReadCounting(15, reads), "ATGDM#\r\nGDM:1\r\n");
  EXPECT_GT(reads, 1);
}

TEST_F(Cli, ReplacesAStaleLinkButNeverAForeignOne) {
  fs::create_directories(ports());
  fs::create_symlink("/dev/pts/4242", ports() + "/COM5");
  fs::create_symlink("/dev/ttyUSB0", ports() + "/COM6");
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // an emulator starts.
  std::ofstream(ports() + "/COM7") << "not a link";
  {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.Start({"--generation", "2", "--com", "5"}, dir_.path(), errFile()))
        << Stderr();
    EXPECT_EQ(fs::read_symlink(ports() + "/COM5"), emulator.device);

    // A second emulator for the same number is refused while this one runs.
    EXPECT_EQ(RunToEnd({"--generation", "2", "--com", "5"}), 1);
    EXPECT_NE(Stderr().find("another emulator"), std::string::npos) << Stderr();
  }
  EXPECT_EQ(RunToEnd({"--generation", "1", "--com", "6"}), 1);
  EXPECT_NE(Stderr().find("already maps to /dev/ttyUSB0"), std::string::npos) << Stderr();
  // A refusal must also leave what it found: the link still points to the other device, and the
  // plain file at COM7 below is still a file.
  EXPECT_EQ(fs::read_symlink(ports() + "/COM6"), "/dev/ttyUSB0");
  EXPECT_EQ(RunToEnd({"--generation", "1", "--com", "7"}), 1);
  EXPECT_TRUE(fs::is_regular_file(ports() + "/COM7"));
}

TEST_F(Cli, HelpAndBadArguments) {
  std::string out;
  EXPECT_EQ(RunToEnd({"--help"}, &out), 0);
  EXPECT_NE(out.find("--generation 1|2"), std::string::npos) << out;
  // Bad arguments end with 2, while a COM number that cannot be taken ends with 1, as in the test
  // above.
  EXPECT_EQ(RunToEnd({"--generation", "1"}), 2);
  EXPECT_NE(Stderr().find("required"), std::string::npos) << Stderr();
  EXPECT_EQ(RunToEnd({"--generation", "1", "--com", "1", "--what"}), 2);
  // None of these runs may get as far as creating the ports directory: help and bad arguments end
  // the program before it touches the disk there.
  EXPECT_FALSE(fs::exists(ports()));
}

}  // namespace
}  // namespace emulator::testing
