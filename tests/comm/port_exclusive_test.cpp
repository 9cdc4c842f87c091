// A port is ours alone: a device another process holds open, claims with
// TIOCEXCL or locks with a UUCP lock file is refused as busy, with the
// holder named; the far end of a pseudo-terminal is no competitor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "comm/diagnosis.h"
#include "comm/port.h"
#include "support/pty_fixture.h"

extern char** environ;

namespace comm::testing {
namespace {

// Another program: `sleep`, with `device` (if any) open as its standard input.
class OtherProcess {
 public:
  explicit OtherProcess(const std::string& device = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!device.empty())
      posix_spawn_file_actions_addopen(&actions, 0, device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK,
                                       0);
    char sleep[] = "sleep", seconds[] = "30";
    char* argv[] = {sleep, seconds, nullptr};
    if (posix_spawnp(&pid_, "sleep", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Until the descriptor shows in /proc, the holder is not there yet.
    const std::string fd0 = "/proc/" + std::to_string(pid_) + "/fd/0";
    for (int i = 0; i < 500 && !device.empty(); ++i) {
      char target[256];
      ssize_t n = readlink(fd0.c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, n) == device) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~OtherProcess() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A pid that no process has any more.
pid_t DeadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LockText(pid_t pid) {
  char text[16];
  snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

// Each test has a lock folder of its own.
class Exclusive : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    char pattern[] = "/tmp/comm-locks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    lockDir_ = pattern;
    setenv("VANTREL_LOCK_DIR", lockDir_.c_str(), 1);
    lockFile_ = lockDir_ + "/LCK.." + pty.slavePath().substr(pty.slavePath().rfind('/') + 1);
  }
  void TearDown() override {
    unsetenv("VANTREL_LOCK_DIR");
    if (!lockDir_.empty()) std::filesystem::remove_all(lockDir_);
  }
  void WriteLock(const std::string& text) { std::ofstream(lockFile_, std::ios::binary) << text; }
  // The reason a refused open gives, as the programs show it.
  std::string Why(const Port& port) { return Explain(port.LastFailure()); }

  std::string lockDir_, lockFile_;
};

TEST_F(Exclusive, ADeviceAnotherProgramHoldsOpenIsBusyAndItsHolderNamed) {
  OtherProcess cat(pty.slavePath());
  ASSERT_GT(cat.pid(), 0);
  Port port;
  Status s = port.Open(pty.slavePath());
  EXPECT_EQ(s.kind, ErrorKind::InUse) << s.Message();
  EXPECT_EQ(s.sysErrno, EBUSY);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_NE(Why(port).find("in use by sleep (pid " + std::to_string(cat.pid()) + ")"),
            std::string::npos)
      << Why(port);
  EXPECT_FALSE(std::filesystem::exists(lockFile_)) << "a refused open keeps no lock";

  cat.Stop();
  EXPECT_TRUE(port.Open(pty.slavePath())) << "free once the other has gone";
}

// An emulated adapter holds the master and a slave descriptor of its own.
TEST_F(Exclusive, TheFarEndOfAPseudoTerminalIsNoCompetitor) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t server = fork();
  if (server == 0) {
    int slave = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    char c = slave >= 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  ASSERT_EQ(c, 'y');

  Port port;
  Status s = port.Open(pty.slavePath());
  EXPECT_TRUE(s) << s.Message() << ": " << Why(port);
  port.Close();
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
}

// An opener killed while it held the port leaves the pseudo-terminal
// exclusive, and nobody holds it: the flag is stale, taken over with a note
// in the trace, and given back at Close. Unprivileged, only the pty's
// server could clear it: the open waits a moment for that, then fails.
TEST_F(Exclusive, AFlagNoLivingProcessHoldsIsStale) {
  pid_t killed = fork();
  if (killed == 0) {
    int slave = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ioctl(slave, TIOCEXCL);
    _exit(0);  // the flag outlives the descriptor
  }
  ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
  char trace[] = "/tmp/trace_XXXXXX";
  const int fd = mkstemp(trace);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("VANTREL_TRACE", trace, 1);
  Port port;
  const Status s = port.Open(pty.slavePath());
  unsetenv("VANTREL_TRACE");
  std::stringstream text;
  text << std::ifstream(trace).rdbuf();
  unlink(trace);
  if (geteuid() != 0) {
    EXPECT_EQ(s.kind, ErrorKind::InUse);
    EXPECT_NE(text.str().find("no process holds it"), std::string::npos) << text.str();
    return;
  }
  ASSERT_TRUE(s) << s.Message() << ": " << Why(port);
  EXPECT_NE(text.str().find("stale exclusive flag"), std::string::npos) << text.str();
  port.Close();
  int probe = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  int claimed = 1;
  ASSERT_EQ(ioctl(probe, TIOCGEXCL, &claimed), 0);
  EXPECT_EQ(claimed, 0) << "given back at Close";
  close(probe);
}

// Root passes another holder's TIOCEXCL: we must neither use the device nor
// clear that claim on the way out.
TEST_F(Exclusive, AnotherHoldersExclusiveClaimIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gets past TIOCEXCL";
  int theirs = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(theirs, 0);
  ASSERT_EQ(ioctl(theirs, TIOCEXCL), 0);
  Port port;
  EXPECT_EQ(port.Open(pty.slavePath()).kind, ErrorKind::InUse);
  int claimed = 0;
  ASSERT_EQ(ioctl(theirs, TIOCGEXCL, &claimed), 0);
  EXPECT_EQ(claimed, 1);
  ioctl(theirs, TIOCNXCL);
  close(theirs);
}

TEST_F(Exclusive, OpenTakesTheLockFileAndCloseRemovesIt) {
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  EXPECT_EQ(Read(lockFile_), LockText(getpid()));
  struct stat st;
  ASSERT_EQ(stat(lockFile_.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IROTH) << "others may read who holds it";

  // A second Port of this process is refused, and leaves the first's lock.
  Port second;
  EXPECT_EQ(second.Open(pty.slavePath()).kind, ErrorKind::InUse);
  EXPECT_EQ(Read(lockFile_), LockText(getpid()));

  port.Close();
  EXPECT_FALSE(std::filesystem::exists(lockFile_));
  EXPECT_TRUE(std::filesystem::is_empty(lockDir_)) << "no temporary file left";
}

TEST_F(Exclusive, ALiveProcesssLockIsHonouredAndNamed) {
  OtherProcess minicom;  // holds the lock, not the device
  ASSERT_GT(minicom.pid(), 0);
  WriteLock(LockText(minicom.pid()));
  Port port;
  Status s = port.Open(pty.slavePath());
  EXPECT_EQ(s.kind, ErrorKind::InUse) << s.Message();
  EXPECT_EQ(Read(lockFile_), LockText(minicom.pid())) << "someone else's lock stays";
  EXPECT_NE(Why(port).find("in use by sleep (pid " + std::to_string(minicom.pid()) +
                           "), which holds its lock file " + lockFile_),
            std::string::npos)
      << Why(port);
}

struct Left {
  const char* what;
  std::function<std::string()> text;  // what the lock holds
  bool young;                         // written just now
  bool busy;
};

class LeftLocks : public Exclusive, public ::testing::WithParamInterface<Left> {};

TEST_P(LeftLocks, StaleOnesAreReplacedOthersRefuse) {
  WriteLock(GetParam().text());
  if (!GetParam().young) {
    timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, lockFile_.c_str(), old, 0);
  }
  Port port;
  Status s = port.Open(pty.slavePath());
  if (GetParam().busy) {
    EXPECT_EQ(s.kind, ErrorKind::InUse) << s.Message();
    EXPECT_EQ(Read(lockFile_), GetParam().text());
  } else {
    ASSERT_TRUE(s) << s.Message();
    EXPECT_EQ(Read(lockFile_), LockText(getpid()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftLocks,
    ::testing::Values(Left{"dead_pid", [] { return LockText(DeadPid()); }, false, false},
                      // A crashed process that had our pid: we do not hold it.
                      Left{"own_pid_not_held", [] { return LockText(getpid()); }, false, false},
                      Left{"old_garbage", [] { return std::string("garbage"); }, false, false},
                      // Another program between creating its lock and writing its pid.
                      Left{"being_written", [] { return std::string(); }, true, true},
                      Left{"init_binary", [] { return std::string("\1\0\0\0", 4); }, false, true}),
    [](const auto& info) { return std::string(info.param.what); });

// Not every user may write /run/lock: the port opens, just without a lock.
TEST_F(Exclusive, NoWritableLockFolderMeansNoLockNotNoPort) {
  for (const std::string& dir : {lockDir_ + "/missing", std::string("/proc/self")}) {
    setenv("VANTREL_LOCK_DIR", dir.c_str(), 1);
    Port port;
    Status s = port.Open(pty.slavePath());
    EXPECT_TRUE(s) << dir << ": " << s.Message();
    port.Close();
  }
}

// A link planted where the lock goes is never written through.
TEST_F(Exclusive, ALinkAtTheLocksNameIsNotFollowed) {
  const std::string target = lockDir_ + "/victim";
  std::ofstream(target) << "keep";
  ASSERT_EQ(symlink(target.c_str(), lockFile_.c_str()), 0);
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  EXPECT_EQ(Read(target), "keep");
  EXPECT_EQ(Read(lockFile_), LockText(getpid()));
  struct stat st;
  ASSERT_EQ(lstat(lockFile_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
}  // namespace comm::testing
