// Opening: by path and by COM name, exclusivity, and what a failed open leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "comm/port.h"
#include "comm/testing/backend.h"
#include "support/config_folder.h"
#include "support/fault_os.h"
#include "support/pty_fixture.h"

namespace comm::testing {
namespace {

using testing::FaultOs;
using testing::PtyTest;

// True while someone holds the slave with TIOCEXCL.
bool Exclusive(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);  // root passes TIOCEXCL
  if (fd < 0) return true;
  int excl = 0;
  ioctl(fd, TIOCGEXCL, &excl);
  close(fd);
  return excl != 0;
}

class PortOpen : public PtyTest {};

TEST_F(PortOpen, SecondOpenerIsRefusedEvenAsRoot) {
  Port first;
  ASSERT_TRUE(first.Open(pty.slavePath())) << "opening " << pty.slavePath();
  RecordProperty("root", geteuid() == 0 ? "yes" : "no");  // root passes TIOCEXCL; flock holds

  Port second;
  Status s = second.Open(pty.slavePath());
  EXPECT_EQ(s.kind, ErrorKind::InUse) << s.Message();
  EXPECT_NE(s.sysErrno, 0);
  EXPECT_FALSE(second.IsOpen());

  // The refused opener disturbed nothing: the first still carries data.
  ASSERT_TRUE(pty.Send("ok"));
  ASSERT_EQ(first.WaitForInput(0, 1), WaitResult::Ready);
  char buffer[8];
  size_t got = 0;
  EXPECT_TRUE(first.Read(buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "ok");
}

TEST_F(PortOpen, CloseReleasesThePortForTheNextOpener) {
  Port first;
  ASSERT_TRUE(first.Open(pty.slavePath()));
  EXPECT_TRUE(Exclusive(pty.slavePath()));
  first.Close();
  first.Close();  // twice is harmless
  EXPECT_FALSE(first.IsOpen());
  // The pty keeps TIOCEXCL past our descriptor unless it is given back.
  EXPECT_FALSE(Exclusive(pty.slavePath()));

  Port second;
  EXPECT_TRUE(second.Open(pty.slavePath()));
  second.Close();
  EXPECT_TRUE(first.Open(pty.slavePath())) << "a closed Port opens again";
}

TEST_F(PortOpen, OpenOnAnOpenPortIsRefused) {
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  EXPECT_EQ(port.Open(pty.slavePath()).kind, ErrorKind::InUse);
  EXPECT_TRUE(port.IsOpen());
}

TEST(PortOpenNames, WhatNamesNothingIsNotFound) {
  // /dev/null exists and is no terminal: not missing (the port reasons' tests).
  for (const char* name : {"/nonexistent/tty", "relative/path", "", "\\\\.\\COMx"}) {
    Port port;
    Status s = port.Open(name);
    EXPECT_EQ(s.kind, ErrorKind::NotFound) << '"' << name << "\": " << s.Message();
    EXPECT_FALSE(port.IsOpen());
  }
}

// A name is resolved once: the port opened is the device that was resolved
// and checked, even when its ports link points elsewhere by the time of the open.
TEST(ResolvedPortOpen, OpensTheDeviceThatWasResolved) {
  registry::testing::ConfigFolder folder;
  Pty first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  const std::string link = folder.config() + "/ports/COM7";
  ASSERT_EQ(symlink(first.slavePath().c_str(), link.c_str()), 0);
  const ResolvedPort resolved = ResolvePort("com7", folder.roots());
  EXPECT_EQ(resolved.number, 7);
  EXPECT_EQ(resolved.Shown(), "COM7");
  EXPECT_EQ(resolved.device, first.slavePath());
  EXPECT_TRUE(resolved.unusable);

  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(second.slavePath().c_str(), link.c_str()), 0);
  Port port;
  ASSERT_TRUE(port.Open(resolved));
  ASSERT_TRUE(first.Send("A"));
  ASSERT_EQ(port.WaitForInput(0, 1), WaitResult::Ready);
  char byte = 0;
  size_t got = 0;
  EXPECT_TRUE(port.Read(&byte, 1, got));
  EXPECT_EQ(byte, 'A');
  EXPECT_TRUE(Exclusive(first.slavePath()));
  EXPECT_FALSE(Exclusive(second.slavePath()));
}

// A name that leads nowhere carries the reason; opening it fails with that
// reason and touches nothing.
TEST(ResolvedPortOpen, TheReasonItMayNotBeUsedIsTheOpensFailure) {
  registry::testing::ConfigFolder folder;
  const std::string link = folder.config() + "/ports/COM8";
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  struct Case {
    std::string name;
    ErrorKind kind;
  };
  for (const Case& c :
       {Case{"COM8", ErrorKind::Unsupported}, Case{"COM9", ErrorKind::NotFound},
        Case{"/dev/null", ErrorKind::Unsupported}, Case{"relative", ErrorKind::NotFound}}) {
    const ResolvedPort resolved = ResolvePort(c.name, folder.roots());
    EXPECT_EQ(resolved.unusable.kind, c.kind) << c.name;
    EXPECT_TRUE(resolved.device.empty()) << c.name;
    Port port;
    EXPECT_EQ(port.Open(resolved).kind, c.kind) << c.name;
    EXPECT_EQ(port.LastFailure().name, c.name);
  }
}

TEST(OpenTermiosDirect, NonTerminalsAreUnsupported) {
  std::unique_ptr<Backend> backend;
  // A character device that is no tty, and a regular file.
  for (const char* path : {"/dev/null", "/proc/self/status"}) {
    Status s = OpenTermios(path, backend);
    EXPECT_EQ(s.kind, ErrorKind::Unsupported) << path << ": " << s.Message();
    EXPECT_EQ(s.sysErrno, ENOTTY);
    EXPECT_EQ(backend, nullptr);
  }
}

// A device that lives in this process: counts opens, refuses while held.
class CountingDevice : public Backend {
 public:
  explicit CountingDevice(bool& held) : held_(held) { held_ = true; }
  ~CountingDevice() override { held_ = false; }
  void Close() override {}
  Status Configure(const LineSettings&) override { return Status::Ok(); }
  Status ReadSettings(LineSettings&) const override { return Status::Ok(); }
  Status SetDtr(bool) override { return Status::Ok(); }
  Status BytesWaiting(size_t& count) const override {
    count = 0;
    return Status::Ok();
  }
  Status Purge(Queue) override { return Status::Ok(); }
  Status Read(void*, size_t, size_t& got) override {
    got = 0;
    return Status::Ok();
  }
  Status Write(const void*, size_t size, int, size_t& written) override {
    written = size;
    return Status::Ok();
  }
  WaitResult WaitForInput(int, size_t) override { return WaitResult::Cancelled; }
  void CancelWait() override {}
  bool Pause(int) override { return true; }
  bool Gone() const override { return false; }

 private:
  bool& held_;
};

TEST(InProcessDevice, TakesPrecedenceUnderEitherSpelling) {
  registry::testing::ConfigFolder config;  // the device map may note what it sees there
  bool held = false;
  int opens = 0;
  RegisterInProcessDevice("COM41", [&]() -> std::unique_ptr<Backend> {
    if (held) return nullptr;
    ++opens;
    return std::make_unique<CountingDevice>(held);
  });

  for (const char* name : {"COM41", "\\\\.\\COM41"}) {
    Port port;
    ASSERT_TRUE(port.Open(name)) << name;
    size_t written = 0;
    EXPECT_TRUE(port.Write("AT", 2, 500, written));
    EXPECT_EQ(written, 2u);

    Port other;
    EXPECT_EQ(other.Open(name).kind, ErrorKind::InUse) << name;
  }
  EXPECT_EQ(opens, 2);
  EXPECT_FALSE(held) << "closing the Port releases the device";

  UnregisterInProcessDevice("\\\\.\\COM41");
  Port port;
  EXPECT_FALSE(port.Open("COM41")) << "once unregistered the name goes to the device map";
  EXPECT_EQ(opens, 2);
}

TEST(ClosedPort, EveryCallFailsWithoutTouchingTheSystem) {
  FaultOs os;
  ScopedOs scoped(os);
  Port port;
  char buffer[4];
  size_t n = 7;
  LineSettings settings;
  EXPECT_EQ(port.Configure(settings).kind, ErrorKind::Io);
  EXPECT_EQ(port.ReadSettings(settings).kind, ErrorKind::Io);
  EXPECT_EQ(port.SetDtr(true).kind, ErrorKind::Io);
  EXPECT_EQ(port.BytesWaiting(n).kind, ErrorKind::Io);
  EXPECT_EQ(port.Purge(Queue::Both).kind, ErrorKind::Io);
  EXPECT_EQ(port.Read(buffer, sizeof buffer, n).kind, ErrorKind::Io);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(port.Write("x", 1, 500, n).kind, ErrorKind::Io);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(port.WaitForInput(1, 1), WaitResult::Failed);
  port.CancelWait();
  port.Close();
  EXPECT_FALSE(port.Gone());
  EXPECT_EQ(os.count(), 0u);
}

}  // namespace
}  // namespace comm::testing
