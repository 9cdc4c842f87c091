// TRegistry over the user's hive file and the synthesized serial port list.
#include "vcl/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "registry/hive_file.h"
#include "registry/locations.h"

namespace vcl::testing {
namespace {

namespace fs = std::filesystem;

// The leading backslash makes these paths start at the root whatever key is open. CurrentPath
// gives them back without it.
const String kPortKey = "\\Software\\Vantrel\\Serial Adapter\\COM Last Opened";
const String kPortValue = "COM Last Opened";
const String kBaudKey = "\\Software\\Vantrel\\Serial Adapter\\COM Baud Last Opened";
const String kBaudValue = "COM Baud Last Opened";

// A private $XDG_CONFIG_HOME for each test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a literal.
    char pattern[] = "/tmp/registry_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Has to be read before UseXdg overwrites the variable, or TearDown would put back the test's
    // own folder. The text is copied because the pointer from getenv may not outlive the setenv
    // that follows.
    if (const char* v = getenv("XDG_CONFIG_HOME")) savedXdg_ = v;
    UseXdg(root_ + "/xdg");
  }
  // A variable that was unset is unset again and not set to "", which is why savedXdg_ is
  // optional.
  void TearDown() override {
    if (savedXdg_) {
      setenv("XDG_CONFIG_HOME", savedXdg_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(root_);
  }

  // Keeps config_ and hive_ in step with the variable. No folder is created here, so a test can
  // tell whether TRegistry made one.
  void UseXdg(const std::string& dir) {
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    config_ = dir + "/vantrel";
    hive_ = config_ + "/HKCU.reg";
  }
  // Reads in binary so that the \r\n line ends stay as written. A missing file gives "".
  std::string FileText() const {
    std::ifstream in(hive_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file, creating the folder first because ofstream would not. The stream is a
  // temporary and closes at the end of its statement, so the text can be read as soon as this
  // returns.
  void WriteFile(const std::string& text) {
    fs::create_directories(config_);
    std::ofstream(hive_, std::ios::binary) << text;
  }

  // Binvane's way of reading a remembered value: step by step, read only.
  static String LoadRemembered(const String& leaf, const String& value) {
    // A fresh object for each call, so the answer comes from the file as it is now. Each name is
    // relative to the key opened just before it. The first result is not looked at: without
    // Software the next open finds no Vantrel either, and the answer is "".
    TRegistry reg;
    reg.OpenKeyReadOnly("Software");
    if (!reg.OpenKeyReadOnly("Vantrel") || !reg.OpenKeyReadOnly("Serial Adapter") ||
        !reg.OpenKeyReadOnly(leaf))
      return "";
    return reg.ReadString(value);
  }

  std::string root_, config_, hive_;
  std::optional<std::string> savedXdg_;
};

TEST_F(RegistryTest, OpenKeyCreatesTheKeyAndEveryKeyAboveIt) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(kPortKey, true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vantrel\\Serial Adapter\\COM Last Opened");
  reg.WriteString(kPortValue, "\\\\.\\COM5");
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), "");

  // This object shares nothing with the first but the file, so what it finds was saved there.
  TRegistry other;
  for (const char* key :
       {"\\Software", "\\Software\\Vantrel", "\\Software\\Vantrel\\Serial Adapter"})
    EXPECT_TRUE(other.KeyExists(key)) << key;
  EXPECT_EQ(LoadRemembered("COM Last Opened", kPortValue), "\\\\.\\COM5");
  EXPECT_NE(FileText().find("[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter]"),
            std::string::npos);
}

TEST_F(RegistryTest, ReadOnlyAndNonCreatingOpensCreateNothing) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly(kPortKey));
  EXPECT_FALSE(reg.OpenKey(kPortKey, false));
  EXPECT_FALSE(reg.KeyExists(kPortKey));
  // Not even the folder may appear. An open that prepared for writing before it looked for the key
  // would leave one behind.
  EXPECT_FALSE(fs::exists(config_));
  // A program that never connected remembers nothing.
  EXPECT_EQ(LoadRemembered("COM Last Opened", kPortValue), "");
  EXPECT_EQ(LoadRemembered("COM Baud Last Opened", kBaudValue), "");
}

TEST_F(RegistryTest, RelativeKeysAreBelowTheOpenKeyAbsoluteOnesFromTheRoot) {
  TRegistry setup;
  ASSERT_TRUE(setup.OpenKey("\\Software\\A\\B", true));
  ASSERT_TRUE(setup.OpenKey("\\Software\\C", true));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software", false));  // relative to the root: nothing open yet
  EXPECT_EQ(reg.CurrentPath(), "Software");
  ASSERT_TRUE(reg.OpenKey("A", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\A");
  EXPECT_TRUE(reg.KeyExists("B"));
  EXPECT_FALSE(reg.KeyExists("C"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\C"));

  EXPECT_FALSE(reg.OpenKey("C", false));  // would be Software\A\C
  EXPECT_EQ(reg.CurrentPath(), "Software\\A") << "a failed open keeps the open key";
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\C"));
  EXPECT_EQ(reg.CurrentPath(), "Software\\C");
  ASSERT_TRUE(reg.OpenKey("\\software\\a\\b", false));  // names ignore case
  ASSERT_TRUE(reg.OpenKey("New\\Deeper", true));
  // setup last opened a key before these two were made and still finds them: KeyExists looks at
  // the present file, while ReadString answers from what the last open read.
  EXPECT_TRUE(setup.KeyExists("\\Software\\A\\B\\New\\Deeper"));
}

TEST_F(RegistryTest, MissingValuesReadAsEmpty) {
  TRegistry reg;
  EXPECT_EQ(reg.ReadString(kPortValue), "");  // no key open
  ASSERT_TRUE(reg.OpenKey(kPortKey, true));
  EXPECT_EQ(reg.ReadString(kPortValue), "");
  EXPECT_FALSE(reg.ValueExists(kPortValue));
  reg.WriteString(kPortValue, "");
  // An empty value and a missing one both read as "", and ValueExists is what tells them apart.
  EXPECT_TRUE(reg.ValueExists(kPortValue));
  EXPECT_EQ(reg.ReadString(kPortValue), "");
}

TEST_F(RegistryTest, WritesThatCannotHappenRaiseNamingTheValue) {
  // We run as root, so an unwritable folder would not stop us; a regular
  // file where $CONFIG's parent should be does.
  std::ofstream(root_ + "/plain") << "x";
  // config_ now lies below a regular file, so creating the folder fails with ENOTDIR for any user,
  // root included.
  UseXdg(root_ + "/plain");

  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(kPortKey, true));
  // OpenKey reports the failure by returning false and leaves the errno value here; WriteString
  // throws instead.
  EXPECT_EQ(reg.LastError(), ENOTDIR);
  try {
    reg.WriteString(kPortValue, "\\\\.\\COM5");
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Failed to set data for 'COM Last Opened'");
  }
}

// A save that fails says why: in the exception (the box's second line) and
// on standard error. Each way runs in a child of its own, which may drop
// root (a read-only folder stops no root) or mount a full disk privately.
struct SaveFault {
  // Also becomes the last part of the test's name, once the generator below has replaced spaces
  // and hyphens.
  const char* name;
  // The C library's text for the expected errno. The test looks for it word for word in the
  // child's output.
  const char* reason;
  // Makes the fault in the child around the folder `config`; false: not here.
  std::function<bool(const std::string& config)> make;
};

// Groups go first and the user id last, because a process that has given up root may no longer
// change its groups. One that is not root has nothing to drop. On false the child exits with 77
// and the test is skipped.
bool DropRoot() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

const SaveFault kSaveFaults[] = {
    {"read-only folder", "Permission denied",
     [](const std::string& config) {
       // Every user may enter and read; nobody may add a file.
       chmod(fs::path(config).parent_path().c_str(), 0755);
       // The mode is set while this process still owns the folder; after DropRoot has changed the
       // user, chmod would be refused.
       chmod(config.c_str(), 0555);
       return DropRoot();
     }},
    {"full disk", "No space left on device",
     [](const std::string& config) {
       // A mount namespace of its own keeps the small disk out of sight of the parent and lets it
       // vanish with the child. Without the right to make one, the case is skipped.
       if (unshare(CLONE_NEWNS) != 0) return false;
       // Mounts are often shared between namespaces by default. Marking the whole tree private
       // stops the tmpfs below from showing up in the parent's.
       if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
       // With 4 KiB pages, 8k is two pages: the hive file takes one and the filler the other, so
       // there is no room for another file's data.
       if (mount("tmpfs", config.c_str(), "tmpfs", 0, "size=8k") != 0) return false;
       // The hive is there; the rest of the disk is taken.
       std::ofstream(config + "/HKCU.reg", std::ios::binary)
           << "Windows Registry Editor Version 5.00\r\n";
       std::ofstream filler(config + "/filler", std::ios::binary);
       // Small blocks, each flushed at once, bring the lack of space to the stream's state, and
       // that ends the loop.
       const std::string block(512, 'x');
       while (filler.write(block.data(), block.size())) filler.flush();
       return true;
     }},
};

class SaveFaults : public RegistryTest, public ::testing::WithParamInterface<SaveFault> {};

INSTANTIATE_TEST_SUITE_P(Ways, SaveFaults, ::testing::ValuesIn(kSaveFaults), [](const auto& info) {
  // gtest takes letters, digits and underscores in a parameter's name, so "read-only folder"
  // becomes "read_only_folder".
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

TEST_P(SaveFaults, AFailedSaveSaysWhyInTheExceptionAndOnStandardError) {
  // The folder must exist before the fork, since the faults change its mode or mount over it.
  fs::create_directories(config_);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on each path, so it neither returns into gtest nor flushes
  // output buffers copied from the parent. Its status tells the outcome: 0 for the expected
  // exception, 3 for a save that succeeded, 77 for a fault that cannot be made here.
  if (child == 0) {
    // Standard error and the exception's detail go up the pipe.
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    if (!GetParam().make(config_)) _exit(77);
    TRegistry reg;
    try {
      // Two values in one call. The exception names the first of them, as the parent checks.
      reg.WriteStrings({{kPortKey, kPortValue, "\\\\.\\COM3"}, {kBaudKey, kBaudValue, "9600"}});
    } catch (const ERegistryException& e) {
      // Written after the save's own line on standard error. The parent relies on the order: that
      // line, then the detail, then the message.
      const std::string line = "detail: " + e.Detail() + "\nmessage: " + e.Message() + "\n";
      (void)!write(2, line.data(), line.size());
      _exit(0);
    }
    _exit(3);  // the save went through
  }
  // While the parent holds the writing end, read never sees the end of the pipe and the loop below
  // would hang after the child is gone.
  close(pipeFds[1]);
  std::string out;
  char buffer[512];
  // Drained before waitpid, so a child with much to say cannot block on a full pipe while the
  // parent waits for it to exit.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot make the fault here: " << out;
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  const std::string reason = GetParam().reason;
  EXPECT_NE(out.find("message: Failed to set data for 'COM Last Opened'"), std::string::npos)
      << out;
  EXPECT_NE(out.find("detail: " + hive_ + ": "), std::string::npos) << out;
  // The following "\nmessage" ties the reason to the end of the detail line. The "\ndetail"
  // further down does the same for the line on standard error.
  EXPECT_NE(out.find(reason + "\nmessage"), std::string::npos) << out;
  // The line on standard error names the file and the reason too.
  EXPECT_NE(out.find(": cannot save " + hive_ + ": "), std::string::npos) << out;
  EXPECT_NE(out.find(reason + "\ndetail"), std::string::npos) << out;
}

// Port and baud rate are one change: two programs saving at once never
// leave one's port beside the other's rate, at any moment.
TEST_F(RegistryTest, PortAndBaudAreOneChange) {
  constexpr int kSaves = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      for (int i = 0; i < kSaves; ++i) {
        // Marks both values of one save: child 1 in round 5 writes "port1_5" and "1_5". The two
        // match if they came from the same save and at no other time.
        const String tag = std::to_string(c) + "_" + std::to_string(i);
        // No key is opened: WriteStrings gets the full path with each value.
        TRegistry reg;
        try {
          reg.WriteStrings({{kPortKey, kPortValue, "port" + tag}, {kBaudKey, kBaudValue, tag}});
        } catch (const ERegistryException&) {
          _exit(1);
        }
      }
      _exit(0);
    }
  }
  int mixed = 0, seen = 0;
  // Reads the file directly, as a third program would, while the children write. Looks made before
  // the first save find no keys and are not counted. A key without its value counts as mixed, just
  // like a pair from two saves.
  auto look = [&] {
    const registry::Hive hive = registry::LoadHiveFile(hive_, "HKEY_CURRENT_USER").hive;
    const registry::Key* port = hive.FindKey(kPortKey);
    const registry::Key* baud = hive.FindKey(kBaudKey);
    if (!port || !baud) return;
    ++seen;
    const registry::Value* p = registry::FindValue(*port, kPortValue);
    const registry::Value* b = registry::FindValue(*baud, kBaudValue);
    if (!p || !b || p->data != "port" + b->data) ++mixed;
  };
  // WNOHANG makes waitpid return at once, so the looks go on for as long as a child is running.
  for (int alive = 2; alive > 0;) {
    look();
    for (pid_t& child : children) {
      int status = 0;
      if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Marks the child as collected. The test child > 0 then skips it; passed to waitpid, -1
        // would mean any child.
        child = -1;
        --alive;
      }
    }
  }
  // Both children are done, so this look sees the final state and finds a pair even if the earlier
  // ones all came too soon.
  look();
  // Without a counted look, zero mixed pairs would prove nothing.
  EXPECT_GT(seen, 0);
  EXPECT_EQ(mixed, 0) << "of " << seen << " looks";
}

TEST_F(RegistryTest, WritesNeedAKeyOpenForWriting) {
  TRegistry reg;
  EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);  // nothing open
  ASSERT_TRUE(reg.OpenKey("\\Software\\K", true));
  // The latest open decides: the same key, opened for writing a line before, now refuses writes.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\K"));
  EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);
  ASSERT_TRUE(reg.OpenKey("\\Software\\K", false));
  // The key is writable here, so it is the line break in the name that is refused. The next write
  // shows that the key stays usable after the exception.
  EXPECT_THROW(reg.WriteString("bad\nname", "x"), ERegistryException);
  EXPECT_NO_THROW(reg.WriteString("v", "x"));
  EXPECT_EQ(reg.ReadString("v"), "x");
}

TEST_F(RegistryTest, ValueNamesComeInTheOrderFirstWritten) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\K", true));
  // "ALPHA" is the same name as "Alpha". It replaces the data but keeps the first place and
  // spelling, so four writes leave three names.
  for (const char* name : {"zeta", "Alpha", "mid", "ALPHA"}) reg.WriteString(name, name);

  std::vector<String> expected = {"zeta", "Alpha", "mid"};
  EXPECT_EQ(reg.GetValueNames(), expected);
  EXPECT_EQ(reg.ReadString("alpha"), "ALPHA");

  TStringList names;
  // Shows that GetValueNames replaces the list's contents and does not add to them.
  names.Add("left over");
  TRegistry again;
  ASSERT_TRUE(again.OpenKeyReadOnly("\\Software\\K"));
  again.GetValueNames(names);
  EXPECT_EQ(names.Items(), expected);
  again.CloseKey();
  // With no key open the list is still cleared, so the three names from before must not remain.
  again.GetValueNames(names);
  EXPECT_EQ(names.Count(), 0);
}

TEST_F(RegistryTest, EachOpenReadsTheFileAnewAndNoneKeepsItOpen) {
  TRegistry first, second;
  ASSERT_TRUE(first.OpenKey(kPortKey, true));
  ASSERT_TRUE(second.OpenKey(kPortKey, false));
  first.WriteString(kPortValue, "COM7");
  EXPECT_EQ(second.ReadString(kPortValue), "") << "read at its own open";
  ASSERT_TRUE(second.OpenKey(kPortKey, false));
  EXPECT_EQ(second.ReadString(kPortValue), "COM7");
  // A write starts from the file, so it keeps what the other wrote meanwhile.
  second.WriteString(kBaudValue, "9600");
  // first has not opened the key again since before the 9600 was written. Had it saved its own
  // older view, that value would be lost.
  first.WriteString(kPortValue, "COM8");
  ASSERT_TRUE(second.OpenKeyReadOnly(kPortKey));
  EXPECT_EQ(second.GetValueNames(), (std::vector<String>{kPortValue, kBaudValue}));
  EXPECT_EQ(second.ReadString(kPortValue), "COM8");

  // Linux lists a process's open descriptors here as links to their files, so a hive file left
  // open would show up with a path below config_.
  DIR* fds = opendir("/proc/self/fd");
  ASSERT_NE(fds, nullptr);
  while (dirent* e = readdir(fds)) {
    char target[4096];
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    // "." and ".." are no links, so readlink fails on them and they are passed over.
    if (n <= 0) continue;
    EXPECT_EQ(std::string(target, n).find(config_), std::string::npos) << target;
  }
  closedir(fds);
}

// What one process writes, the next one reads, and the other way round.
TEST_F(RegistryTest, ValuesSurviveIntoAnotherProcess) {
  // Runs a program with its standard output collected in out and gives its exit status, or -1 if
  // the pipe could not be made or a signal ended it. 127 means that execv failed.
  auto run = [](std::vector<std::string> args, std::string* out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      // execv wants writable char pointers with a null at the end. They point into args, which the
      // lambda holds by value, so they stay good until the call.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(REGISTRY_TOOL, argv.data());
      _exit(127);
    }
    // Closed before reading, or the loop would wait for an end of output that never comes.
    close(pipeFds[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  {
    // The block destroys this object before the tool runs, so the value has to reach the tool
    // through the file. Its quotes and backslashes are escaped on the way out and restored on the
    // way in.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kPortKey, true));
    reg.WriteString(kPortValue, "\\\\.\\COM5 \"quoted\"");
  }
  std::string out;
  ASSERT_EQ(run({REGISTRY_TOOL, "read", kPortKey, kPortValue}, &out), 0);
  EXPECT_EQ(out, "\\\\.\\COM5 \"quoted\"");

  out.clear();
  ASSERT_EQ(run({REGISTRY_TOOL, "write", kBaudKey, kBaudValue, "115200"}, &out), 0);
  EXPECT_EQ(LoadRemembered("COM Baud Last Opened", kBaudValue), "115200");
  // The tool's write left the port value, saved by this process, as it was.
  EXPECT_EQ(LoadRemembered("COM Last Opened", kPortValue), "\\\\.\\COM5 \"quoted\"");
}

TEST_F(RegistryTest, DamagedFileReadsAsFarAsItParses) {
  // The second value is cut off inside its string. It must read as missing and not as the rate
  // 1152, while the port before it is kept.
  WriteFile(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter\\COM Last Opened]\r\n"
      "\"COM Last Opened\"=\"\\\\\\\\.\\\\COM9\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter\\COM Baud Last Opened]\r\n"
      "\"COM Baud Last Opened\"=\"1152");
  EXPECT_EQ(LoadRemembered("COM Last Opened", kPortValue), "\\\\.\\COM9");
  EXPECT_EQ(LoadRemembered("COM Baud Last Opened", kBaudValue), "");

  // The length 12 is needed because the text starts with a NUL; without it the string would be
  // empty.
  WriteFile(std::string("\0\xff garbage \x01", 12));
  EXPECT_EQ(LoadRemembered("COM Last Opened", kPortValue), "");
  // The next save still works.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kBaudKey, true));
  reg.WriteString(kBaudValue, "19200");
  EXPECT_EQ(LoadRemembered("COM Baud Last Opened", kBaudValue), "19200");
}

// Setting a damaged file aside is told, naming the copy; a second damage gets a copy of its own.
TEST_F(RegistryTest, SettingADamagedFileAsideIsToldOnStandardError) {
  // Each round puts a damaged file back over the good one that the last save left. In the second
  // round ".damaged" is taken, so the copy gets ".damaged.2".
  for (const char* copy : {".damaged", ".damaged.2"}) {
    WriteFile("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"torn");
    ::testing::internal::CaptureStderr();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    reg.WriteString("v", "x");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(hive_ + " did not read whole; kept as it was in " + hive_ + copy + "\n"),
              std::string::npos)
        << told;
    EXPECT_TRUE(fs::exists(hive_ + copy));
  }
}

TEST_F(RegistryTest, DataOfAnotherTypeReadsAsEmpty) {
  WriteFile(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\K]\r\n"
      "\"n\"=dword:00000001\r\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\K", false));
  // The dword counts as a value that is there, though ReadString has no text to give for it.
  EXPECT_TRUE(reg.ValueExists("n"));
  EXPECT_EQ(reg.ReadString("n"), "");
}

// HKEY_LOCAL_MACHINE from a fake system: two serial devices and a ports link.
class SerialCommTest : public RegistryTest {
 protected:
  // The base goes first, since root_ and config_ come from it. A pseudo-terminal stands in for the
  // hardware: all the device links lead to this one terminal, which can be opened on a machine
  // without serial ports.
  void SetUp() override {
    RegistryTest::SetUp();
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      GTEST_SKIP() << "no pseudo-terminal available";
    tty_ = fs::canonical(ptsname(master_));
    roots_.config = config_;
    roots_.sysfs = root_ + "/sys";
    roots_.dev = root_ + "/dev";
    fs::create_directories(roots_.config + "/ports");
    fs::create_directories(roots_.dev);
    // Each device needs both an entry under class/tty and a node in dev. Here the node is a link
    // to the terminal.
    for (const char* name : {"ttyS0", "ttyS1", "ttyUSB0"}) {
      fs::create_directories(roots_.sysfs + "/class/tty/" + name);
      fs::create_symlink(tty_, roots_.dev + "/" + name);
    }
    // The type 0 makes ttyS0 a port without hardware behind it, and the expected list below leaves
    // it out although its node can be opened.
    std::ofstream(roots_.sysfs + "/class/tty/ttyS0/type") << "0\n";  // phantom
    fs::create_symlink(tty_, roots_.config + "/ports/COM1");
  }
  // Runs after a skipped SetUp too, when master_ may still be -1.
  void TearDown() override {
    if (master_ >= 0) close(master_);
    RegistryTest::TearDown();
  }

  // Stays open for the whole test, because the terminal that the links point to goes away once its
  // master side is closed.
  int master_ = -1;
  std::string tty_;
  comm::DeviceRoots roots_;
};

TEST_F(SerialCommTest, ListsEveryResolvablePortAsItsComName) {
  // The fake roots last as long as this object, so each test holds one in its own scope; made in
  // SetUp as a local, it would be gone before the test began.
  comm::ScopedDeviceRoots fake(roots_);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("HARDWARE\\DEVICEMAP\\SERIALCOMM"));
  std::vector<String> names = reg.GetValueNames();
  // The link in the ports folder comes first and fixes COM1. The devices without a link take the
  // next numbers: ttyS1 becomes COM2 and ttyUSB0 becomes COM3.
  std::vector<String> expected = {roots_.config + "/ports/COM1", roots_.dev + "/ttyS1",
                                  roots_.dev + "/ttyUSB0"};
  EXPECT_EQ(names, expected);
  std::vector<String> data;
  for (const String& n : names) data.push_back(reg.ReadString(n));
  EXPECT_EQ(data, (std::vector<String>{"COM1", "COM2", "COM3"}));

  EXPECT_THROW(reg.WriteString("x", "COM9"), ERegistryException);
  // Asking to create succeeds because the key is there already, yet a write is still refused.
  // Another key below this root cannot be created at all.
  ASSERT_TRUE(reg.OpenKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM", true));
  EXPECT_THROW(reg.WriteString("x", "COM9"), ERegistryException);
  EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Vantrel", true));
  EXPECT_FALSE(fs::exists(hive_)) << "nothing of HKEY_LOCAL_MACHINE goes to the user's file";
}

TEST_F(SerialCommTest, FollowsTheSystemAtEachOpen) {
  comm::ScopedDeviceRoots fake(roots_);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
  EXPECT_EQ(reg.GetValueNames().size(), 3u);

  // Takes away both sources of names, the devices and the COM1 link. The object is the same, so
  // the change can only come from the new open, and the key itself opens even with no port to
  // list.
  fs::remove_all(roots_.sysfs);
  fs::remove(roots_.config + "/ports/COM1");
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
  EXPECT_TRUE(reg.GetValueNames().empty());
}

TEST_F(SerialCommTest, RootKeyChangeClosesTheKey) {
  comm::ScopedDeviceRoots fake(roots_);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\K", true));
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.CurrentPath(), "");
  // The same path that was just created is not found here, as each root has its own keys. Back
  // under HKEY_CURRENT_USER it opens again, so the change of root closed the key without removing
  // it.
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\K"));
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.OpenKeyReadOnly("Software\\K"));
}

}  // namespace
}  // namespace vcl::testing
