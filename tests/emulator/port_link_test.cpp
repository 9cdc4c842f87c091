/*
 * Exercises PortLink, which publishes an emulator's terminal as a COMn symbolic link under a
 * config folder's ports directory. Create takes the config folder, the COM number and the target,
 * and gives its reason through the error string; Remove, or the end of the object's life, takes
 * the link away again. The tests follow one claim through its life: made, contested by a second
 * object, left over from a dead emulator, blocked by a foreign entry, or broken off by an injected
 * file fault. Between those steps they check what is on the disk, since that is what other
 * programs see.
 */
#include "emulator/port_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/faulty_file_ops.h"
#include "temp_dir.h"

namespace emulator::testing {
namespace {

namespace fs = std::filesystem;

// The config folder sits two levels below the scratch folder and does not exist at first, so a
// plain Create also has to make the missing parents.
class PortLinkTest : public ::testing::Test {
 protected:
  std::string config() const { return dir_.path() + "/deep/vantrel"; }
  std::string link(int com) const { return config() + "/ports/COM" + std::to_string(com); }
  testing::TempDir dir_;
};

TEST_F(PortLinkTest, LinksWhileAliveAndRemovesItsLinkAfter) {
  {
    // The inner block ends the object's life without a call to Remove, so the last check shows
    // that destruction alone takes the link away.
    PortLink l;
    std::string error;
    ASSERT_TRUE(l.Create(config(), 5, "/dev/pts/77", error)) << error;
    EXPECT_EQ(l.path(), link(5));
    EXPECT_EQ(fs::read_symlink(link(5)), "/dev/pts/77");
    EXPECT_EQ(fs::status(config() + "/ports").permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::is_symlink(link(5)));
}

TEST_F(PortLinkTest, OneEmulatorPerComNumber) {
  PortLink first, second, other;
  std::string error;
  ASSERT_TRUE(first.Create(config(), 2, "/dev/pts/1", error)) << error;
  // The refusal comes from the claim on the number, not from the target: the second object asks
  // for another terminal and still fails, while COM3 is free. Once the first lets go, the same
  // request succeeds.
  EXPECT_FALSE(second.Create(config(), 2, "/dev/pts/2", error));
  EXPECT_NE(error.find("another emulator"), std::string::npos) << error;
  EXPECT_EQ(fs::read_symlink(link(2)), "/dev/pts/1");
  EXPECT_TRUE(other.Create(config(), 3, "/dev/pts/2", error)) << error;
  first.Remove();
  EXPECT_TRUE(second.Create(config(), 2, "/dev/pts/2", error)) << error;
}

TEST_F(PortLinkTest, ReplacesAStaleLinkOfAnEmulatorThatDied) {
  fs::create_directories(config() + "/ports");
  // The link dangles and nobody holds COM4, which is what a killed emulator leaves. Create may
  // replace it because the target is a pseudo-terminal path; compare the ttyUSB0 case below, which
  // must stay.
  fs::create_symlink("/dev/pts/999", link(4));
  PortLink l;
  std::string error;
  ASSERT_TRUE(l.Create(config(), 4, "/dev/pts/3", error)) << error;
  EXPECT_EQ(fs::read_symlink(link(4)), "/dev/pts/3");
}

TEST_F(PortLinkTest, NeverClobbersWhatIsNotOurs) {
  fs::create_directories(config() + "/ports");
  fs::create_symlink("/dev/ttyUSB0", link(1));
  // A regular file under the COM name is refused with another reason than a foreign link, and both
  // entries must survive the attempts.
  std::ofstream(link(6)) << "a file";
  PortLink l;
  std::string error;
  EXPECT_FALSE(l.Create(config(), 1, "/dev/pts/3", error));
  EXPECT_NE(error.find("already maps to /dev/ttyUSB0"), std::string::npos) << error;
  EXPECT_FALSE(l.Create(config(), 6, "/dev/pts/3", error));
  EXPECT_NE(error.find("no link"), std::string::npos) << error;
  EXPECT_EQ(fs::read_symlink(link(1)), "/dev/ttyUSB0");
  EXPECT_TRUE(fs::is_regular_file(link(6)));
  // A refused COM number leaves its lock free for the next try.
  fs::remove(link(1));
  EXPECT_TRUE(l.Create(config(), 1, "/dev/pts/3", error)) << error;
}

TEST_F(PortLinkTest, LeavesALinkThatSomeoneElseReplaced) {
  PortLink l;
  std::string error;
  ASSERT_TRUE(l.Create(config(), 7, "/dev/pts/5", error)) << error;
  // Swapping the link while the object still counts it as its own shows that Remove looks at the
  // present target before it deletes anything.
  fs::remove(link(7));
  fs::create_symlink("/dev/ttyS0", link(7));
  l.Remove();
  EXPECT_EQ(fs::read_symlink(link(7)), "/dev/ttyS0");
}

TEST_F(PortLinkTest, ReportsAConfigFolderThatCannotBeMade) {
  // A regular file stands where a parent folder is needed, so making the folder gives ENOTDIR.
  // Callers may read errno after a failed Create, so its clean-up must not overwrite it.
  std::ofstream(dir_.path() + "/file") << "x";
  PortLink l;
  std::string error;
  EXPECT_FALSE(l.Create(dir_.path() + "/file/vantrel", 1, "/dev/pts/1", error));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// A link that cannot be made leaves what was there (a dead emulator's link)
// and nothing half-made, says why, and frees its COM number for another try.
TEST_F(PortLinkTest, AFailingStepLeavesTheOldLinkAndNoTemporaryOne) {
  fs::create_directories(config() + "/ports");
  fs::create_symlink("/dev/pts/999", link(4));
  using files::testing::FaultyOps;
  for (const char* step : {files::testing::kMkdir, files::testing::kLink, files::testing::kRename,
                           files::testing::kSyncFolder}) {
    SCOPED_TRACE(step);
    // The ports folder already stands, so this one has to be absent for Create to have a folder to
    // make and for the mkdir fault to be reached.
    if (step == files::testing::kMkdir) fs::remove_all(config() + "/emulator");
    FaultyOps ops(step);
    PortLink l;
    std::string error;
    const bool made = l.Create(config(), 4, "/dev/pts/3", error, ops);
    EXPECT_FALSE(made);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // After the rename the new link is in place, not yet durable: it goes.
    if (step == files::testing::kSyncFolder) {
      EXPECT_FALSE(fs::is_symlink(link(4)));
      // Puts the dead emulator's link back, so that the Create after the loop again starts from a
      // stale link.
      fs::create_symlink("/dev/pts/999", link(4));
    } else {
      EXPECT_EQ(fs::read_symlink(link(4)), "/dev/pts/999");
    }
    // A temporary link left by a failed step would show up here as a second name.
    for (const auto& e : fs::directory_iterator(config() + "/ports"))
      EXPECT_EQ(e.path().filename(), "COM4");
  }
  PortLink l;
  std::string error;
  EXPECT_TRUE(l.Create(config(), 4, "/dev/pts/3", error)) << error;
}

}  // namespace
}  // namespace emulator::testing
