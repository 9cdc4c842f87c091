// Whole reads of small files: what is not a file of sane size is not read,
// and nothing waits for a FIFO's writer unless pipes are asked for.
#include "files/read_whole.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/faulty_file_ops.h"

namespace files::testing {
namespace {

namespace fs = std::filesystem;

class ReadWholeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }
  // Writes the content in binary and returns the full path, so that a test case can create its
  // file where it names it.
  std::string File(const std::string& name, const std::string& content) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << content;
    return root_ + "/" + name;
  }
  ScratchFolder scratch_;
  const std::string root_ = scratch_.path();
};

TEST_F(ReadWholeTest, OutcomeByWhatIsThere) {
  const std::string fifo = root_ + "/fifo";
  // Nothing ever opens this FIFO for writing, so a blocking open for reading would hang the test
  // rather than fail it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(root_ + "/folder");
  // The initialisers create their files as the table is built. The big one holds 1048577 bytes,
  // one more than 1 << 20, and so crosses the default limit by the smallest possible amount.
  struct Case {
    std::string path;
    ReadOutcome outcome;
    int err;
  } cases[] = {
      {File("small", std::string("a\0b", 3)), ReadOutcome::Whole, 0},
      {File("empty", ""), ReadOutcome::Whole, 0},
      {root_ + "/missing", ReadOutcome::Missing, ENOENT},
      {root_ + "/folder", ReadOutcome::Failed, EISDIR},
      {fifo, ReadOutcome::NotAFile, EINVAL},  // without waiting for a writer
      {"/dev/zero", ReadOutcome::NotAFile, EINVAL},
      {File("big", std::string((1 << 20) + 1, 'x')), ReadOutcome::TooLarge, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The old text makes sure a failed read clears its output and does not leave the caller with
    // content from an earlier file.
    std::string text = "stale";
    WholeRead r = ReadWhole(c.path, text);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.error.err, c.err);
    if (c.outcome != ReadOutcome::Whole) {
      EXPECT_EQ(text, "");
    }
  }
  // The table checks outcomes alone; this looks at the content and shows that a zero byte does not
  // end the text.
  std::string text;
  ASSERT_TRUE(ReadWhole(root_ + "/small", text).whole());
  EXPECT_EQ(text, std::string("a\0b", 3));
}

TEST_F(ReadWholeTest, APipeIsReadWhenAskedForAndBoundedAsAFile) {
  const std::string fifo = root_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (size_t size : {size_t{100}, size_t{5000}}) {
    // Opening a FIFO for writing waits until a reader opens it, so the writer needs its own thread
    // while ReadWhole runs in this one.
    std::thread writer([&] {
      int fd = ::open(fifo.c_str(), O_WRONLY);
      std::string data(size, 'p');
      (void)!::write(fd, data.data(), data.size());
      ::close(fd);
    });
    std::string text;
    WholeRead r = ReadWhole(fifo, text, {.maxBytes = 1000, .pipes = true});
    // Joined before the checks, because a thread still joinable when it is destroyed ends the
    // program.
    writer.join();
    // A pipe has no size to ask for beforehand, so the limit of 1000 has to be noticed while
    // reading. 100 bytes come out whole; with 5000 the part already read is thrown away.
    if (size <= 1000) {
      EXPECT_TRUE(r.whole());
      EXPECT_EQ(text, std::string(size, 'p'));
    } else {
      EXPECT_EQ(r.outcome, ReadOutcome::TooLarge);
      EXPECT_EQ(text, "");
    }
  }
}

TEST_F(ReadWholeTest, EachReadStepFailsWithItsReason) {
  const std::string path = File("f", "content");
  for (const char* step : {kOpenFile, kStat, kRead}) {
    SCOPED_TRACE(step);
    // EIO instead of the default error shows that the reason comes from the failed step and is
    // passed on unchanged.
    FaultyOps ops(step, FaultyOps::Mode::Fail, EIO);
    std::string text;
    WholeRead r = ReadWhole(path, text, {}, ops);
    EXPECT_EQ(r.outcome, ReadOutcome::Failed);
    EXPECT_EQ(r.error.err, EIO);
    EXPECT_EQ(text, "");
  }
}

TEST_F(ReadWholeTest, ShortAndInterruptedReadsGoOn) {
  // Reads that return too little or are interrupted must be continued; taking a short read for the
  // end of the file would cut the ten digits.
  TrickleOps ops;
  std::string text;
  ASSERT_TRUE(ReadWhole(File("f", "0123456789"), text, {}, ops).whole());
  EXPECT_EQ(text, "0123456789");
}

}  // namespace
}  // namespace files::testing
