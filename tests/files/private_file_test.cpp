// Private files replaced whole: a failure or a crash at any step leaves the
// old file or the new one, private, and no temporary file behind.
#include "files/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/faulty_file_ops.h"

namespace files::testing {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link reports its own mode and not its target's. A path that cannot be read
// gives 0, which matches none of the expected modes. The mask keeps the permission and special
// bits and drops the file type.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class PrivateFile : public ::testing::Test {
 protected:
  // Without a scratch folder root_ is empty and the paths would start at /a/b in the file system's
  // root; the assertion stops the test before it touches anything there.
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  std::vector<std::string> TempFiles() const { return files::testing::TempFilesIn(dir_); }
  ScratchFolder scratch_;
  // These are built from scratch_, and members are initialised in the order of their declaration,
  // so they must stay below it and in this order.
  const std::string root_ = scratch_.path(), dir_ = root_ + "/a/b", path_ = dir_ + "/state";
};

TEST_F(PrivateFile, FailureAtAnyStepLeavesOldOrNewAndNoTemporaryFile) {
  for (bool firstWrite : {true, false}) {
    for (const ReplaceStep& c : kReplaceSteps) {
      SCOPED_TRACE(std::string(c.step) + (firstWrite ? ", first write" : ", rewrite"));
      // Starts each round from an empty folder, so neither a file nor a temporary one from the
      // previous step can hide a fault in this one.
      fs::remove_all(dir_);
      ASSERT_TRUE(MakeFolders(dir_).ok());
      // Stays empty on a first write, and FileContent is then expected to report no file at all
      // rather than an empty one.
      std::optional<std::string> old;
      if (!firstWrite) {
        ASSERT_TRUE(ReplaceWhole(path_, "old").ok());
        old = "old";
      }
      FaultyOps ops(c.step);
      IoResult r = ReplaceWhole(path_, "new", ops);
      EXPECT_EQ(r.err, ENOSPC);
      EXPECT_NE(r.Message().find("No space left"), std::string::npos) << r.Message();
      // The table tells whether the step lies after the point where the new file takes the name.
      // From there on a failure is still reported, but the new content is what remains.
      EXPECT_EQ(FileContent(path_), c.newInPlace ? std::optional<std::string>("new") : old);
      EXPECT_TRUE(TempFiles().empty());
    }
  }
}

TEST_F(PrivateFile, CrashAtAnyStepLeavesOldOrNewAndTheSweepRemovesWhatItLeft) {
  for (const ReplaceStep& c : kReplaceSteps) {
    SCOPED_TRACE(c.step);
    fs::remove_all(dir_);
    ASSERT_TRUE(MakeFolders(dir_).ok());
    ASSERT_TRUE(ReplaceWhole(path_, "old").ok());
    // The crash has to end a process, so it happens in a child, while the parent looks at what is
    // left on the disk.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyOps ops(c.step, FaultyOps::Mode::Crash);
      // The new content is long and unlike the old, so a partly written file could not pass for
      // either.
      ReplaceWhole(path_, std::string(10000, 'n'), ops);
      // Status 3 tells a crash point that was never reached from the injected crash, which ends
      // with 0. Leaving by _exit skips destructors and exit handlers, so the child does not remove
      // the scratch folder the parent still needs.
      _exit(3);  // the crash did not happen
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FileContent(path_), c.newInPlace ? std::string(10000, 'n') : "old");
    RemoveStaleTemps(path_);
    EXPECT_TRUE(TempFiles().empty());
  }
}

TEST_F(PrivateFile, SweepLeavesOtherFilesTempsAlone) {
  ASSERT_TRUE(MakeFolders(dir_).ok());
  // Just the first name is the state file's name followed by the temporary marker. The others
  // differ in the base name, in the suffix or by a longer name.
  for (const char* name : {"state.tmp.1.0", "other.tmp.1.0", "state.lock", "statex"})
    std::ofstream(dir_ + "/" + name) << "x";
  RemoveStaleTemps(path_);
  EXPECT_FALSE(fs::exists(dir_ + "/state.tmp.1.0"));
  for (const char* name : {"other.tmp.1.0", "state.lock", "statex"})
    EXPECT_TRUE(fs::exists(dir_ + "/" + name)) << name;
}

TEST_F(PrivateFile, FileAndFoldersArePrivateWhateverTheUmask) {
  // Mask 0 strips nothing, so the modes asked for must be private by themselves. Mask 0277 strips
  // the owner's write bit as well: 0600 would become 0400 and 0700 would become 0500, unless the
  // mode is set explicitly after creation.
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    fs::remove_all(root_ + "/a");
    // The umask belongs to the whole process. The results are kept and checked after it is
    // restored, because a failing ASSERT returns at once and would leave the mask to later tests.
    const mode_t previous = ::umask(mask);
    IoResult made = MakeFolders(dir_);
    IoResult first = ReplaceWhole(path_, "x");
    IoResult again = ReplaceWhole(path_, "y");
    ::umask(previous);
    ASSERT_TRUE(made.ok() && first.ok() && again.ok());
    EXPECT_EQ(ModeOf(path_), 0600u) << "umask " << std::oct << mask;
    EXPECT_EQ(ModeOf(root_ + "/a"), 0700u) << "umask " << std::oct << mask;
    EXPECT_EQ(ModeOf(dir_), 0700u) << "umask " << std::oct << mask;
  }
}

TEST_F(PrivateFile, ShortAndInterruptedWritesStillWriteEverything) {
  TrickleOps ops;
  ASSERT_TRUE(MakeFolders(dir_).ok());
  ASSERT_TRUE(ReplaceWhole(path_, std::string(500, 'x'), ops).ok());
  EXPECT_EQ(FileContent(path_), std::string(500, 'x'));
}

TEST_F(PrivateFile, FolderThatCannotBeMadeFailsWithItsReason) {
  std::ofstream(root_ + "/file") << "x";
  // The file is the last part of the path here and a parent in the next line; both give ENOTDIR,
  // so an existing entry that is not a folder does not count as made.
  EXPECT_EQ(MakeFolders(root_ + "/file").err, ENOTDIR);
  EXPECT_EQ(MakeFolders(root_ + "/file/sub").err, ENOTDIR);
  FaultyOps ops(kMkdir, FaultyOps::Mode::Fail, EACCES);
  IoResult r = MakeFolders(dir_, ops);
  EXPECT_EQ(r.err, EACCES);
  // The message is the failed step followed by the system's text for the error number.
  EXPECT_EQ(r.Message(), "create folder: Permission denied");
  // A folder reached through a link is a folder (a dotfiles setup).
  fs::create_directories(root_ + "/real");
  fs::create_symlink(root_ + "/real", root_ + "/linked");
  EXPECT_TRUE(MakeFolders(root_ + "/linked/sub").ok());
  EXPECT_TRUE(fs::is_directory(root_ + "/real/sub"));
}

TEST_F(PrivateFile, LinkReplacedInOneStepOrLeftAsItWas) {
  ASSERT_TRUE(MakeFolders(dir_).ok());
  ASSERT_TRUE(ReplaceWithLink(path_, "/dev/pts/1").ok());
  EXPECT_EQ(fs::read_symlink(path_), "/dev/pts/1");
  for (const char* step : {kLink, kRename}) {
    SCOPED_TRACE(step);
    FaultyOps ops(step);
    EXPECT_EQ(ReplaceWithLink(path_, "/dev/pts/2", ops).err, ENOSPC);
    EXPECT_EQ(fs::read_symlink(path_), "/dev/pts/1");
    EXPECT_TRUE(TempFiles().empty());
  }
  FaultyOps ops;
  ASSERT_TRUE(ReplaceWithLink(path_, "/dev/pts/3", ops).ok());
  EXPECT_EQ(fs::read_symlink(path_), "/dev/pts/3");
  // The rename alone would pass the check above; this makes sure the folder was synced too,
  // without which the new link might not survive a power loss.
  EXPECT_TRUE(ops.Took(kSyncFolder));
}

TEST_F(PrivateFile, LockIsExclusiveUntilReleased) {
  ASSERT_TRUE(MakeFolders(dir_).ok());
  const std::string lockPath = path_ + ".lock";
  // Held in an optional so that the moved-from object can be destroyed in the middle of the test.
  std::optional<LockFile> first(std::in_place, lockPath);
  ASSERT_TRUE(first->result().ok()) << first->result().Message();
  EXPECT_EQ(ModeOf(lockPath), 0600u);
  // flock is per open file, so a second holder in this process is refused as
  // another process's would be.
  LockFile second(lockPath, std::chrono::milliseconds(0));
  EXPECT_EQ(second.result().err, EWOULDBLOCK);
  LockFile moved = std::move(*first);
  // Destroying the moved-from object must not unlock: ownership went along with the move, and the
  // next attempt is still refused.
  first.reset();
  EXPECT_EQ(LockFile(lockPath, std::chrono::milliseconds(0)).result().err, EWOULDBLOCK);
  // Assigning over a held lock releases it first, so the old path is free again while the object
  // holds the other one.
  moved = LockFile(dir_ + "/other.lock");
  EXPECT_TRUE(LockFile(lockPath, std::chrono::milliseconds(0)).result().ok());
}

TEST_F(PrivateFile, LockFileIsNeverOpenedThroughALink) {
  ASSERT_TRUE(MakeFolders(dir_).ok());
  // The link's target does not exist. An open that followed the link and created the file would
  // make it, hence the check that nothing appeared there.
  fs::create_symlink(root_ + "/planted", path_ + ".lock");
  LockFile lock(path_ + ".lock");
  EXPECT_EQ(lock.result().err, ELOOP);
  EXPECT_FALSE(fs::exists(root_ + "/planted"));
}

}  // namespace
}  // namespace files::testing
