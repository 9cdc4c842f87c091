// The COM-number file through every step of its replacement: a failure or a
// crash at any of them leaves the old file or the new one and no temporary
// file, and the devices are numbered in memory as they would have been.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "remembered_numbers.h"
#include "support/faulty_file_ops.h"

namespace comm::detail {
namespace {

namespace fs = std::filesystem;
using files::testing::FaultyOps;
using files::testing::kReplaceSteps;
using files::testing::ReplaceStep;

class ComNumbersFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  // The file as the first listing leaves it (ttyS0 on COM1), its content.
  std::string Seed() {
    fs::remove_all(config_);
    RememberedNumbers known;
    EXPECT_TRUE(RememberNewDevices(config_, {"tty ttyS0"}, {}, known).ok());
    return files::testing::FileContent(path_).value_or("");
  }
  // What a listing that finds a USB adapter beside it writes.
  files::IoResult AddAdapter(RememberedNumbers& known, files::FileOps& ops) {
    return RememberNewDevices(config_, {"tty ttyS0", "usb serial A1"}, {2}, known, ops);
  }
  std::vector<std::string> TempFiles() const { return files::testing::TempFilesIn(config_); }
  files::testing::ScratchFolder scratch_;
  const std::string config_ = scratch_.path() + "/vantrel", path_ = config_ + "/com-numbers";
};

TEST_F(ComNumbersFile, ReplacementSyncsTheFileAndItsFolderAndRenames) {
  Seed();
  FaultyOps ops;
  RememberedNumbers known;
  ASSERT_TRUE(AddAdapter(known, ops).ok());
  for (const ReplaceStep& c : kReplaceSteps) EXPECT_TRUE(ops.Took(c.step)) << c.step;
  EXPECT_EQ(known.byIdentity.at("usb serial A1"), 3);
  EXPECT_NE(files::testing::FileContent(path_)->find("COM3 usb serial A1\n"), std::string::npos);
}

TEST_F(ComNumbersFile, FailureAtAnyStepLeavesOldOrNewAndNoTemporaryFile) {
  for (const ReplaceStep& c : kReplaceSteps) {
    SCOPED_TRACE(c.step);
    const std::string old = Seed();
    FaultyOps ops(c.step);
    RememberedNumbers known;
    files::IoResult r = AddAdapter(known, ops);
    EXPECT_EQ(r.err, ENOSPC);
    EXPECT_EQ(known.byIdentity.at("usb serial A1"), 3);  // numbered all the same
    const std::string text = *files::testing::FileContent(path_);
    EXPECT_EQ(text, c.newInPlace ? old + "COM3 usb serial A1\n" : old);
    EXPECT_TRUE(TempFiles().empty());
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

TEST_F(ComNumbersFile, CrashAtAnyStepLeavesOldOrNewAndTheNextListingCleansUp) {
  for (const ReplaceStep& c : kReplaceSteps) {
    SCOPED_TRACE(c.step);
    const std::string old = Seed();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyOps ops(c.step, FaultyOps::Mode::Crash);
      RememberedNumbers known;
      AddAdapter(known, ops);
      _exit(3);  // the crash did not happen
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string expected = c.newInPlace ? old + "COM3 usb serial A1\n" : old;
    EXPECT_EQ(files::testing::FileContent(path_), expected);

    // The next process to number a device sweeps what the crash left.
    RememberedNumbers known;
    ASSERT_TRUE(RememberNewDevices(config_, {"tty ttyS1"}, {}, known).ok());
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(LoadRememberedNumbers(config_).byIdentity.count("tty ttyS0"), 1u);
  }
}

TEST_F(ComNumbersFile, AFileThatCannotBeReadIsNeverReplaced) {
  for (const char* step : {files::testing::kOpenFile, files::testing::kRead}) {
    SCOPED_TRACE(step);
    const std::string old = Seed();
    FaultyOps ops(step, FaultyOps::Mode::Fail, EIO);
    RememberedNumbers known;
    EXPECT_EQ(AddAdapter(known, ops).err, EIO);
    EXPECT_FALSE(ops.Took(files::testing::kOpenTemp));
    EXPECT_EQ(files::testing::FileContent(path_), old);
    EXPECT_EQ(known.byIdentity.at("usb serial A1"), 3);
  }
}

}  // namespace
}  // namespace comm::detail
