// Each system call under the port failing in turn: the error keeps its errno,
// maps to its kind, and a failed open leaves nothing behind.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <functional>
#include <string>

#include "comm/port.h"
#include "support/fault_os.h"
#include "support/pty_fixture.h"

namespace comm::testing {
namespace {

using testing::Call;
using testing::FaultOs;
using testing::OpenDescriptors;

// One row is one failing call. `err` is both what gets injected and what the returned Status must
// carry in `sysErrno`; `kind` is what the port has to make of it.
struct OpenFault {
  const char* name;
  Call call;
  // Tells one ioctl from another, so that just that request fails; rows for other calls leave it
  // 0.
  unsigned long request;
  int err;
  ErrorKind kind;
};

class OpenFaults : public ::testing::TestWithParam<OpenFault> {};

TEST_P(OpenFaults, FailWithTheirErrnoAndLeaveNothingOpen) {
  const OpenFault& f = GetParam();
  testing::Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  // Counted once the pty exists, so its own descriptors are in both counts and a difference can
  // come only from the port.
  int before = OpenDescriptors();

  FaultOs os;
  os.Fail(f.call, f.err, f.request);
  // Declared outside the block below because the same object is inspected after the failure and
  // then opened again.
  Port port;
  {
    // The fault is confined to this block; the probe and the second open after it need the real
    // calls.
    ScopedOs scoped(os);
    Status s = port.Open(pty.slavePath());
    EXPECT_EQ(s.kind, f.kind) << s.Message();
    EXPECT_EQ(s.sysErrno, f.err);
  }
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(OpenDescriptors(), before) << "a descriptor leaked";

  // Neither the lock nor the exclusive claim outlived the failure.
  int fd = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // Starts at 1, so an ioctl that stored nothing could not pass for a cleared flag.
  int exclusive = 1;
  ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  close(fd);
  // Reopening the same Port shows that the failed attempt left neither the object nor the device
  // blocked.
  EXPECT_TRUE(port.Open(pty.slavePath()));
}

// Different errnos may share a kind: EBUSY from open and EWOULDBLOCK from flock both mean InUse.
INSTANTIATE_TEST_SUITE_P(
    EachCall, OpenFaults,
    ::testing::Values(OpenFault{"openMissing", Call::Open, 0, ENOENT, ErrorKind::NotFound},
                      OpenFault{"openDenied", Call::Open, 0, EACCES, ErrorKind::Permission},
                      OpenFault{"openBusy", Call::Open, 0, EBUSY, ErrorKind::InUse},
                      OpenFault{"fstat", Call::Fstat, 0, EIO, ErrorKind::Io},
                      OpenFault{"flockHeld", Call::Flock, 0, EWOULDBLOCK, ErrorKind::InUse},
                      OpenFault{"exclusive", Call::Ioctl, TIOCEXCL, ENOTTY, ErrorKind::Unsupported},
                      OpenFault{"getLine", Call::Ioctl, TCGETS2, EIO, ErrorKind::Io},
                      OpenFault{"setLine", Call::Ioctl, TCSETS2, EINVAL, ErrorKind::Unsupported},
                      OpenFault{"eventfd", Call::EventFd, 0, EMFILE, ErrorKind::Io}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpFault {
  const char* name;
  Call call;
  unsigned long request;
  int err;
  ErrorKind kind;  // None: the failure is one to take in stride
  std::function<Status(Port&)> op;
};

// Serves two rows, since Configure gets the current line settings before it sets new ones and
// either step can fail.
Status DoConfigure(Port& p) { return p.Configure({9600, 8, Parity::None, StopBits::One, false}); }
Status DoReadSettings(Port& p) {
  LineSettings s;
  return p.ReadSettings(s);
}
Status DoDtrOn(Port& p) { return p.SetDtr(true); }
// The count is dropped here and in the helpers below: these rows judge the Status alone.
Status DoBytesWaiting(Port& p) {
  size_t n;
  return p.BytesWaiting(n);
}
Status DoPurge(Port& p) { return p.Purge(Queue::Input); }
Status DoRead(Port& p) {
  char b[8];
  size_t got;
  return p.Read(b, sizeof b, got);
}
Status DoWrite(Port& p) {
  size_t written;
  return p.Write("x", 1, 100, written);
}

class OperationFaults : public ::testing::TestWithParam<OpFault> {};

// The port is opened before the fault is armed, so the failure strikes the operation and not the
// open.
TEST_P(OperationFaults, KeepTheirErrno) {
  const OpFault& f = GetParam();
  testing::Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));

  FaultOs os;
  os.Fail(f.call, f.err, f.request);
  // Destroyed before `os` and `port`, being declared last, so the port's own destructor no longer
  // runs into the fault.
  ScopedOs scoped(os);
  Status s = f.op(port);
  EXPECT_EQ(s.kind, f.kind) << s.Message();
  if (f.kind != ErrorKind::None) {
    EXPECT_EQ(s.sysErrno, f.err);
  }
  // The errno decides, not the kind: the purge row fails with EBADF, which is also Io, yet the
  // port must not count as gone.
  EXPECT_EQ(port.Gone(), f.err == EIO) << "EIO is how the tty says its device went away";
}

// The same errno is judged by its call: EINVAL is Unsupported when setting the line but no failure
// when raising DTR, as some devices have no modem lines.
INSTANTIATE_TEST_SUITE_P(
    EachCall, OperationFaults,
    ::testing::Values(
        OpFault{"configureGet", Call::Ioctl, TCGETS2, EIO, ErrorKind::Io, DoConfigure},
        OpFault{"configureSet", Call::Ioctl, TCSETS2, EINVAL, ErrorKind::Unsupported, DoConfigure},
        OpFault{"readSettings", Call::Ioctl, TCGETS2, EACCES, ErrorKind::Permission,
                DoReadSettings},
        OpFault{"dtr", Call::Ioctl, TIOCMBIS, EIO, ErrorKind::Io, DoDtrOn},
        OpFault{"dtrNoModemLinesPty", Call::Ioctl, TIOCMBIS, ENOTTY, ErrorKind::None, DoDtrOn},
        OpFault{"dtrNoModemLinesUsb", Call::Ioctl, TIOCMBIS, EINVAL, ErrorKind::None, DoDtrOn},
        OpFault{"bytesWaiting", Call::Ioctl, FIONREAD, EIO, ErrorKind::Io, DoBytesWaiting},
        OpFault{"purge", Call::Tcflush, 0, EBADF, ErrorKind::Io, DoPurge},
        OpFault{"read", Call::Read, 0, EIO, ErrorKind::Io, DoRead},
        OpFault{"readNothingYet", Call::Read, 0, EAGAIN, ErrorKind::None, DoRead},
        OpFault{"write", Call::Write, 0, EIO, ErrorKind::Io, DoWrite},
        OpFault{"writeDenied", Call::Write, 0, EPERM, ErrorKind::Permission, DoWrite}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaitFault, FailedPollEndsTheWait) {
  testing::Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  FaultOs os;
  os.Fail(Call::Poll, ENOMEM);
  ScopedOs scoped(os);
  // A poll error must come back as Failed, distinct from Gone and Cancelled, and must not be
  // retried forever.
  EXPECT_EQ(port.WaitForInput(1, 512), WaitResult::Failed);
}

// Whatever the close path runs into, the descriptors are given back.
TEST(CloseFaults, ReleaseEverything) {
  testing::Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  // Taken once, before the first Port, so a descriptor lost in one round also fails the rounds
  // after it.
  int before = OpenDescriptors();
  // The latter two are the ioctls that lower DTR and give back the exclusive claim.
  const std::pair<Call, unsigned long> faults[] = {
      {Call::Close, 0}, {Call::Ioctl, TIOCMBIC}, {Call::Ioctl, TIOCNXCL}};
  for (auto [call, request] : faults) {
    Port port;
    ASSERT_TRUE(port.Open(pty.slavePath()));
    FaultOs os;
    os.Fail(call, EIO, request);
    {
      // Covers Close alone; the open above has to succeed first.
      ScopedOs scoped(os);
      port.Close();
    }
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
}  // namespace comm::testing
