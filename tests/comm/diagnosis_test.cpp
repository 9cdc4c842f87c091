// Failure reasons: the texts for a refused, busy, missing and gone port
// (fake /proc, fake config folder), and a port telling each failure once.
#include "comm/diagnosis.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "support/fake_roots.h"
#include "support/pty_fixture.h"

namespace comm::testing {
namespace {

namespace fs = std::filesystem;

class Reasons : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(proc_); }

  // A process in the fake /proc with `fds` open on the given paths; the
  // kernel's name `name`, and `cmdline` with its arguments split by NULs.
  void Process(int pid, const std::string& name, const std::vector<std::string>& fds,
               const std::string& cmdline = "") {
    std::string dir = proc_ + "/" + std::to_string(pid);
    fs::create_directories(dir + "/fd");
    std::ofstream(dir + "/comm") << name << "\n";
    std::ofstream(dir + "/cmdline") << cmdline;
    for (size_t i = 0; i < fds.size(); ++i)
      fs::create_symlink(fds[i], dir + "/fd/" + std::to_string(i));
  }

  std::string Explained(const std::string& operation, const std::string& name,
                        const std::string& device, int err, bool gone = false) {
    return Explain({operation, name, device, Status::FromErrno(err), gone}, roots_, proc_);
  }

  FakeRoots fake_{"diagnosis_"};
  const std::string& root_ = fake_.root();
  const DeviceRoots& roots_ = fake_.roots();
  const std::string proc_ = root_ + "/proc";
};

TEST_F(Reasons, RefusedNamesTheDeviceItsGroupAndTheWayIn) {
  const std::string device = roots_.dev + "/ttyUSB0";
  std::ofstream(device) << "";
  struct stat st;
  ASSERT_EQ(stat(device.c_str(), &st), 0);
  group* g = getgrgid(st.st_gid);
  const std::string groupName = g ? g->gr_name : std::to_string(st.st_gid);

  chmod(device.c_str(), 0660);
  std::string text = Explained("open", "\\\\.\\COM3", device, EACCES);
  EXPECT_EQ(text.rfind("COM3 (" + device + "): permission denied: " + device, 0), 0u) << text;
  EXPECT_NE(text.find("group " + groupName + " (-rw-rw----)"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("; add yourself to the group " + groupName + ", then log in again"))
      << text;

  // A group that may not write is no way in.
  chmod(device.c_str(), 0620);
  text = Explained("open", "\\\\.\\COM3", device, EACCES);
  EXPECT_TRUE(text.ends_with("(-rw--w----); only its owner may open it")) << text;
}

TEST_F(Reasons, BusyNamesTheHoldersThatProcShows) {
  const std::string device = "/dev/ttyUSB0";
  Process(1204, "picocom", {device});  // listed after 913: by number, not as text
  Process(812, "atrelle", {"/dev/null", device});
  Process(900, "cat", {"/dev/ttyUSB1"});
  Process(913, "minicom", {device, device});  // named once however many times it holds it
  Process(getpid(), "self", {device});        // this process's own descriptor is no holder
  // The kernel cuts names to 15 characters; the command line has them whole.
  using namespace std::string_literals;
  Process(920, "vantrel-emulato", {device}, "/usr/bin/vantrel-emulator\0--com\0002\0"s);
  fs::create_directories(proc_ + "/self/fd");  // not a process number
  fs::create_symlink(device, proc_ + "/self/fd/0");

  const std::string holders =
      "atrelle (pid 812), minicom (pid 913), vantrel-emulator (pid 920), picocom (pid 1204)";
  EXPECT_EQ(HoldersOf(device, proc_), holders);
  EXPECT_EQ(Explained("open", "COM2", device, EBUSY),
            "COM2 (/dev/ttyUSB0): the port is in use by " + holders);
  // flock's answer means the same; /proc may show nobody (another user's process).
  EXPECT_EQ(Explained("open", "COM5", "/dev/ttyACM0", EWOULDBLOCK),
            "COM5 (/dev/ttyACM0): the port is in use by another program");
}

// /proc shows the kernel's path; the user may have named a link to it.
TEST_F(Reasons, BusyNamesTheHolderOfADeviceReachedThroughALink) {
  const std::string device = roots_.dev + "/ttyUSB3";
  std::ofstream(device) << "";
  fs::create_directories(root_ + "/serial/by-id");
  const std::string byId = root_ + "/serial/by-id/usb-Adapter_0042-if00-port0";
  fs::create_symlink("../../dev/ttyUSB3", byId);
  const std::string com = roots_.config + "/ports/COM4";
  fs::create_symlink(byId, com);
  Process(700, "minicom", {device});
  Process(710, "cat", {roots_.dev + "/ttyUSB30"});
  for (const std::string& name : {device, byId, com})
    EXPECT_EQ(HoldersOf(name, proc_), "minicom (pid 700)") << name;
  EXPECT_EQ(Explained("open", "COM4", byId, EBUSY),
            "COM4 (" + byId + "): the port is in use by minicom (pid 700)");

  // The same device node under another name, which no link leads to.
  const std::string copy = roots_.dev + "/tty-too";
  if (mknod(copy.c_str(), S_IFCHR | 0666, makedev(5, 0)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  Process(720, "tail", {"/dev/tty"});
  EXPECT_EQ(HoldersOf(copy, proc_), "tail (pid 720)");
}

// An emulated adapter holds its pseudo-terminal's master and a slave
// descriptor of its own: it is the far end, not a program using the port.
TEST_F(Reasons, BusyLeavesOutTheFarEndOfAPseudoTerminal) {
  const std::string device = "/dev/pts/7";
  Process(300, "vantrel-emulato", {"/dev/null", "/dev/ptmx", device});
  fs::create_directories(proc_ + "/300/fdinfo");
  std::ofstream(proc_ + "/300/fdinfo/1") << "pos:\t0\nflags:\t02\ntty-index:\t7\n";
  // The master of another terminal makes no far end of this one.
  Process(310, "tmux", {"/dev/ptmx", device});
  fs::create_directories(proc_ + "/310/fdinfo");
  std::ofstream(proc_ + "/310/fdinfo/0") << "pos:\t0\ntty-index:\t17\n";
  Process(320, "binvane", {device});
  EXPECT_EQ(HoldersOf(device, proc_), "tmux (pid 310), binvane (pid 320)");
}

TEST_F(Reasons, MissingSaysWhatIsAbsent) {
  fs::create_symlink(root_ + "/pts/9", roots_.config + "/ports/COM7");
  fs::create_symlink("/dev/null", roots_.config + "/ports/COM8");
  struct Case {
    std::string name, text;
  } cases[] = {
      {"\\\\.\\COM9", "COM9: no such port; this system has no serial ports"},
      {"\\\\.\\COM7", "COM7: " + roots_.config + "/ports/COM7 points to " + root_ +
                          "/pts/9, which does not exist"},
      {"\\\\.\\COM8",
       "COM8: " + roots_.config + "/ports/COM8 points to /dev/null, which is not a serial device"},
      {root_ + "/dev/ttyUSB7", root_ + "/dev/ttyUSB7: no such device"},
      {"/dev/null", "/dev/null: not a serial device"},
      {"\\\\.\\COM03", "\"\\\\.\\COM03\": no such port"},
      {"tty0", "\"tty0\": no such port"},  // relative text is never looked up
  };
  for (const Case& c : cases) EXPECT_EQ(Explained("open", c.name, "", ENOENT), c.text) << c.name;
}

// A port opened by a name that points at something other than a terminal:
// the open's own reason says so, as the explanation does, not "not found".
TEST_F(Reasons, OpeningWhatIsNoTerminalIsNotAMissingDevice) {
  const char* saved = getenv("XDG_CONFIG_HOME");
  const std::string oldConfig = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  DeviceRoots roots = roots_;
  roots.config = root_ + "/vantrel";
  fs::create_directories(roots.config + "/ports");
  fs::create_symlink("/dev/null", roots.config + "/ports/COM8");
  fs::create_symlink(root_ + "/pts/9", roots.config + "/ports/COM7");
  const std::string file = root_ + "/notes.txt";
  std::ofstream(file) << "x";
  SetFailureReporter([](const PortFailure&) {});
  struct Case {
    std::string name;
    int err;
    std::string text;
  } cases[] = {
      {"/dev/null", ENOTTY, "/dev/null: not a serial device"},
      {file, ENOTTY, file + ": not a serial device"},
      {"COM8", ENOTTY,
       "COM8: " + roots.config + "/ports/COM8 points to /dev/null, which is not a serial device"},
      {root_ + "/dev/ttyUSB7", ENOENT, root_ + "/dev/ttyUSB7: no such device"},
      {"COM7", ENOENT,
       "COM7: " + roots.config + "/ports/COM7 points to " + root_ + "/pts/9, which does not exist"},
  };
  for (const Case& c : cases) {
    Port port;
    Status s = port.Open(c.name);
    EXPECT_EQ(s.sysErrno, c.err) << c.name << ": " << s.Message();
    EXPECT_EQ(Explain(port.LastFailure(), roots, proc_), c.text) << c.name;
  }
  SetFailureReporter({});
  if (saved)
    setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// Callers put the port's name their own way: the reason alone never names it.
TEST_F(Reasons, TheReasonStandsWithoutItsSubject) {
  struct Case {
    std::string name, device;
    int err;
    std::string subject, reason;
  };
  const Case cases[] = {
      {"\\\\.\\COM4", "/dev/ttyUSB1", EBUSY, "COM4 (/dev/ttyUSB1)",
       "the port is in use by another program"},
      {"COM6", "", ENOENT, "COM6", "no such port; this system has no serial ports"},
      {"/dev/ttyNone", "", ENOENT, "/dev/ttyNone", "no such device"},
      {"tty", "", ENOENT, "\"tty\"", "no such port"},
      {"/dev/ttyUSB1", "/dev/ttyUSB1", EIO, "/dev/ttyUSB1", "open failed: Input/output error"},
  };
  for (const Case& c : cases) {
    const PortFailure failure{"open", c.name, c.device, Status::FromErrno(c.err), false};
    const Diagnosis d = Diagnose(failure, roots_, proc_);
    EXPECT_EQ(d.subject, c.subject) << c.name;
    EXPECT_EQ(d.reason, c.reason) << c.name;
    EXPECT_EQ(Explain(failure, roots_, proc_), c.subject + ": " + c.reason);
  }
  EXPECT_TRUE(Diagnose({"open", "COM1", "", Status::Ok(), false}, roots_, proc_).reason.empty());
}

TEST_F(Reasons, GoneAndOtherFailuresKeepTheOsText) {
  EXPECT_EQ(Explained("write", "\\\\.\\COM3", "/dev/ttyUSB0", EIO, true),
            "COM3 (/dev/ttyUSB0): the device went away while open (unplugged?): "
            "Input/output error");
  EXPECT_EQ(Explained("line settings", "/dev/ttyS0", "/dev/ttyS0", EINVAL),
            "/dev/ttyS0: line settings refused by the device: Invalid argument");
  EXPECT_EQ(Explained("read", "COM1", "/dev/ttyS0", EFAULT),
            "COM1 (/dev/ttyS0): read failed: Bad address");
}

// What a port hands to the reporter.
class Reported : public testing::PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    SetFailureReporter([this](const PortFailure& f) {
      std::lock_guard lock(mutex_);
      failures_.push_back(f);
    });
  }
  void TearDown() override { SetFailureReporter({}); }
  std::vector<PortFailure> Failures() {
    std::lock_guard lock(mutex_);
    return failures_;
  }

 private:
  std::mutex mutex_;
  std::vector<PortFailure> failures_;
};

TEST_F(Reported, AGoneDeviceIsToldOnceAndKeptPastClose) {
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  pty.CloseMaster();  // unplugged
  size_t written = 0;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(port.Write("AT", 2, 100, written));
  EXPECT_EQ(port.WaitForInput(1, 1), WaitResult::Gone);
  port.Close();

  std::vector<PortFailure> failures = Failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].operation, "write");
  EXPECT_EQ(failures[0].name, pty.slavePath());
  EXPECT_EQ(failures[0].device, pty.slavePath());
  EXPECT_EQ(failures[0].status.sysErrno, EIO);
  EXPECT_TRUE(failures[0].gone);
  EXPECT_TRUE(port.LastFailure().gone);  // the wait's, after the write's

  // A new open starts clean and tells its own failure.
  EXPECT_FALSE(port.Open("\\\\.\\COM0"));
  EXPECT_EQ(port.LastFailure().operation, "open");
  EXPECT_FALSE(port.LastFailure().gone);
  ASSERT_EQ(Failures().size(), 2u);
  EXPECT_EQ(Failures()[1].status.kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace comm::testing
