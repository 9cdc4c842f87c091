// The hive file: written whole through a synced temporary file, so that a
// failure or a crash at any step leaves the old file or the new one.
#include "registry/hive_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "registry/reg_text.h"
#include "support/faulty_file_ops.h"

namespace registry::testing {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

constexpr auto ReadFile = files::testing::FileContent;

Hive OneValue(const std::string& data) {
  Hive hive;
  hive.SetString("Software\\Vantrel", "v", data);
  return hive;
}

class HiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hive_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ + "/vantrel";
    path_ = dir_ + "/HKCU.reg";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> TempFiles() const { return files::testing::TempFilesIn(dir_); }
  mode_t Mode(const std::string& path) const {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  std::string root_, dir_, path_;
};

using files::testing::FaultyOps;
using files::testing::kReplaceSteps;
using files::testing::ReplaceStep;

TEST_F(HiveFileTest, FailureAtAnyStepLeavesOldOrNewAndNoTemporaryFile) {
  for (bool firstWrite : {true, false}) {
    for (const ReplaceStep& c : kReplaceSteps) {
      fs::remove_all(dir_);
      std::optional<std::string> old;
      if (!firstWrite) {
        ASSERT_TRUE(SaveHiveFile(path_, OneValue("old"), kRoot).ok());
        old = ReadFile(path_);
      }
      FaultyOps ops(c.step);
      IoResult r = SaveHiveFile(path_, OneValue("new"), kRoot, ops);
      SCOPED_TRACE(std::string(c.step) + (firstWrite ? ", first write" : ", rewrite"));
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.err, ENOSPC);
      EXPECT_NE(r.Message().find("No space left"), std::string::npos) << r.Message();
      EXPECT_EQ(ReadFile(path_), c.newInPlace ? FormatRegText(OneValue("new"), kRoot) : old);
      EXPECT_TRUE(TempFiles().empty());
    }
  }
}

TEST_F(HiveFileTest, CrashAtAnyStepLeavesOldOrNewAndTheNextChangeCleansUp) {
  for (const ReplaceStep& c : kReplaceSteps) {
    fs::remove_all(dir_);
    ASSERT_TRUE(SaveHiveFile(path_, OneValue("old"), kRoot).ok());
    const std::string oldText = *ReadFile(path_);
    const std::string newText = FormatRegText(OneValue("new"), kRoot);
    SCOPED_TRACE(c.step);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyOps ops(c.step, FaultyOps::Mode::Crash);
      SaveHiveFile(path_, OneValue("new"), kRoot, ops);
      _exit(3);  // the crash did not happen
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string text = *ReadFile(path_);
    EXPECT_EQ(text, c.newInPlace ? newText : oldText);
    EXPECT_TRUE(ParseRegText(text, kRoot).complete);

    ASSERT_TRUE(UpdateHiveFile(path_, kRoot, [](Hive&) { return false; }).ok());
    EXPECT_TRUE(TempFiles().empty());
  }
}

TEST_F(HiveFileTest, FileIsPrivateWhateverTheUmask) {
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    fs::remove_all(dir_);
    mode_t previous = umask(mask);
    IoResult r = SaveHiveFile(path_, OneValue("x"), kRoot);
    IoResult again = SaveHiveFile(path_, OneValue("y"), kRoot);
    umask(previous);
    ASSERT_TRUE(r.ok() && again.ok()) << r.Message() << again.Message();
    EXPECT_EQ(Mode(path_), 0600u) << "umask " << std::oct << mask;
  }
}

// A disk that takes a few bytes at a time, or a signal between calls.
TEST_F(HiveFileTest, ShortAndInterruptedWritesStillWriteEverything) {
  files::testing::TrickleOps ops;
  Hive hive = OneValue(std::string(500, 'x'));
  ASSERT_TRUE(SaveHiveFile(path_, hive, kRoot, ops).ok());
  EXPECT_EQ(ReadFile(path_), FormatRegText(hive, kRoot));
}

TEST_F(HiveFileTest, FolderThatCannotBeMadeFailsWithItsReason) {
  std::ofstream(root_ + "/file") << "x";
  IoResult r = SaveHiveFile(root_ + "/file/vantrel/HKCU.reg", OneValue("x"), kRoot);
  EXPECT_EQ(r.err, ENOTDIR);
  r = UpdateHiveFile(root_ + "/file/vantrel/HKCU.reg", kRoot, [](Hive&) { return true; });
  EXPECT_EQ(r.err, ENOTDIR);
}

TEST_F(HiveFileTest, LoadTellsMissingFromUnreadable) {
  LoadedHive missing = LoadHiveFile(path_, kRoot);
  EXPECT_FALSE(missing.exists);
  EXPECT_TRUE(missing.read.ok());

  fs::create_directories(path_);  // something that exists but is no file
  LoadedHive unreadable = LoadHiveFile(path_, kRoot);
  EXPECT_TRUE(unreadable.exists);
  EXPECT_EQ(unreadable.read.err, EISDIR);

  bool called = false;
  IoResult r = UpdateHiveFile(path_, kRoot, [&](Hive&) { return called = true; });
  EXPECT_EQ(r.err, EISDIR);
  EXPECT_FALSE(called);
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(HiveFileTest, ChangeToADamagedFileKeepsWhatParsedAndACopyOfTheRest) {
  const std::string damaged =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n"
      "\"kept\"=\"1\"\r\n"
      "\"torn\"=\"12";
  fs::create_directories(dir_);
  std::ofstream(path_, std::ios::binary) << damaged;

  LoadedHive loaded = LoadHiveFile(path_, kRoot);
  EXPECT_TRUE(loaded.exists);
  EXPECT_FALSE(loaded.complete);
  EXPECT_EQ(loaded.badLine, 5);

  IoResult r = UpdateHiveFile(path_, kRoot, [](Hive& h) {
    h.SetString("Software\\Vantrel", "added", "2");
    return true;
  });
  ASSERT_TRUE(r.ok()) << r.Message();
  Hive expected;
  expected.SetString("Software\\Vantrel", "kept", "1");
  expected.SetString("Software\\Vantrel", "added", "2");
  LoadedHive after = LoadHiveFile(path_, kRoot);
  EXPECT_TRUE(after.complete);
  EXPECT_EQ(after.hive, expected);
  EXPECT_EQ(ReadFile(path_ + ".damaged"), damaged);
}

// Something at the file's place that is no file of ours: start-up must not
// hang on it or read without end, and the first change moves it aside.
TEST_F(HiveFileTest, FifoDeviceOrHugeFileReadsAsDamagedAndIsMovedAside) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"huge file",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << std::string((1 << 20) + 1, '\n');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(path_);

    LoadedHive loaded = LoadHiveFile(path_, kRoot);
    EXPECT_TRUE(loaded.read.ok()) << loaded.read.Message();
    EXPECT_TRUE(loaded.exists);
    EXPECT_FALSE(loaded.complete);
    EXPECT_EQ(loaded.hive, Hive{});

    IoResult r = UpdateHiveFile(path_, kRoot, [](Hive& h) {
      h.SetString("Software\\Vantrel", "added", "2");
      return true;
    });
    ASSERT_TRUE(r.ok()) << r.Message();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path_)));
    EXPECT_TRUE(LoadHiveFile(path_, kRoot).complete);
    EXPECT_TRUE(fs::exists(fs::symlink_status(path_ + ".damaged")));
    // A link to what is no file is moved aside, never written through.
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
  }
}

// Sections of another root, a key's deletion and a value's deletion are the
// user's (or another tool's): every change writes them back as they stood.
TEST_F(HiveFileTest, WhatIsNotOursIsWrittenBackAsItStood) {
  const std::string machine =
      "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
      "; their comment\r\n"
      "\"free form\"=whatever they keep\r\n"
      "\r\n"
      "\"after a blank\"=\"x\"";
  const std::string deletion = "[-HKEY_CURRENT_USER\\Software\\Old]";
  const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" + deletion +
                           "\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n"
                           "\"gone\"=-\r\n"
                           "\"kept\"=\"1\"\r\n\r\n" +
                           machine + "\r\n\r\n";
  fs::create_directories(dir_);
  std::ofstream(path_, std::ios::binary) << text;

  for (int change = 0; change < 2; ++change) {
    IoResult r = UpdateHiveFile(path_, kRoot, [&](Hive& h) {
      h.SetString("Software\\Vantrel", "added", std::to_string(change));
      h.SetString("Software\\New", "v", "2");
      return true;
    });
    ASSERT_TRUE(r.ok()) << r.Message();
  }
  const std::string after = *ReadFile(path_);
  EXPECT_FALSE(fs::exists(path_ + ".damaged"));
  // In their places: the deletion before our key, the other root's section after it.
  const size_t deletionAt = after.find(deletion + "\r\n");
  const size_t oursAt = after.find("[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n\"gone\"=-\r\n");
  const size_t machineAt = after.find(machine + "\r\n");
  ASSERT_NE(deletionAt, std::string::npos) << after;
  ASSERT_NE(oursAt, std::string::npos) << after;
  ASSERT_NE(machineAt, std::string::npos) << after;
  EXPECT_LT(deletionAt, oursAt);
  EXPECT_LT(oursAt, machineAt);
  EXPECT_NE(after.find("\"added\"=\"1\""), std::string::npos);
  LoadedHive loaded = LoadHiveFile(path_, kRoot);
  EXPECT_TRUE(loaded.complete);
  EXPECT_EQ(loaded.foreign.size(), 2u);
}

// A dotfiles setup: HKCU.reg is a link (of links) into a repository. The
// link stays; the file it leads to is replaced whole, as the file itself
// would be; a link to nothing yet creates its file.
TEST_F(HiveFileTest, ALinkIsWrittenThroughAndStaysALink) {
  const std::string dotfiles = root_ + "/dotfiles";
  for (bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "target exists" : "target not there yet");
    fs::remove_all(dir_);
    fs::remove_all(dotfiles);
    fs::create_directories(dir_);
    fs::create_directories(dotfiles);
    const std::string target = dotfiles + "/HKCU.reg";
    if (targetExists) {
      ASSERT_TRUE(SaveHiveFile(target, OneValue("old"), kRoot).ok());
    }
    fs::create_symlink("../dotfiles/middle", path_);  // relative, through a second link
    fs::create_symlink("HKCU.reg", dotfiles + "/middle");

    IoResult r = UpdateHiveFile(path_, kRoot, [](Hive& h) {
      h.SetString("Software\\Vantrel", "v", "new");
      return true;
    });
    ASSERT_TRUE(r.ok()) << r.Message();
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(fs::read_symlink(path_), "../dotfiles/middle");
    EXPECT_TRUE(fs::is_symlink(dotfiles + "/middle"));
    EXPECT_EQ(ReadFile(target), FormatRegText(OneValue("new"), kRoot));
    EXPECT_EQ(Mode(target), 0600u);
    // The temporary file lived beside the target, so the rename was one step.
    for (const auto& e : fs::directory_iterator(dotfiles))
      EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos);
  }
}

// The lock file beside HKCU.reg is ours to create; a link planted there
// must not make us create (or truncate) whatever it names.
TEST_F(HiveFileTest, TheLockFileIsNeverOpenedThroughALink) {
  fs::create_directories(dir_);
  const std::string victim = root_ + "/victim";
  fs::create_symlink(victim, path_ + ".lock");
  IoResult r = UpdateHiveFile(path_, kRoot, [](Hive& h) {
    h.SetString("Software\\Vantrel", "v", "x");
    return true;
  });
  EXPECT_EQ(r.err, ELOOP);
  EXPECT_NE(r.Message().find("lock file"), std::string::npos) << r.Message();
  EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
  EXPECT_FALSE(fs::exists(path_));
}

// Each damage is kept: a second damaged file does not overwrite the first copy.
TEST_F(HiveFileTest, EveryDamagedFileGetsACopyOfItsOwn) {
  const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n";
  fs::create_directories(dir_);
  std::vector<std::string> damaged;
  std::vector<std::string> reported;
  for (int i = 0; i < 3; ++i) {
    damaged.push_back(head + "\"torn" + std::to_string(i) + "\"=\"");
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << damaged.back();
    std::string aside;
    IoResult r = UpdateHiveFile(
        path_, kRoot,
        [](Hive& h) {
          h.SetString("K", "v", "x");
          return true;
        },
        DefaultFileOps(), &aside);
    ASSERT_TRUE(r.ok()) << r.Message();
    reported.push_back(aside);
  }
  EXPECT_EQ(reported, (std::vector<std::string>{path_ + ".damaged", path_ + ".damaged.2",
                                                path_ + ".damaged.3"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(reported[i]), damaged[i]);
  // A whole file is no damage: nothing more is set aside.
  std::string aside = "unset";
  ASSERT_TRUE(UpdateHiveFile(
                  path_, kRoot, [](Hive&) { return true; }, DefaultFileOps(), &aside)
                  .ok());
  EXPECT_EQ(aside, "");
}

TEST_F(HiveFileTest, NoChangeWritesNothing) {
  ASSERT_TRUE(UpdateHiveFile(path_, kRoot, [](Hive&) { return false; }).ok());
  EXPECT_FALSE(fs::exists(path_));
}

// Two processes changing the file at once: neither change is lost.
TEST_F(HiveFileTest, ConcurrentChangesFromTwoProcessesAllSurvive) {
  constexpr int kWrites = 25;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      for (int i = 0; i < kWrites; ++i) {
        IoResult r = UpdateHiveFile(path_, kRoot, [&](Hive& h) {
          h.SetString("K", "p" + std::to_string(c) + "_" + std::to_string(i), "x");
          return true;
        });
        if (!r.ok()) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Hive hive = LoadHiveFile(path_, kRoot).hive;
  const Key* key = hive.FindKey("K");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->values.size(), 2u * kWrites);
}

}  // namespace
}  // namespace registry::testing
