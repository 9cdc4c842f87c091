// What the station remembers: an adapter's {n} by its address, across the
// session and the ledger; manifest lines given once; busy ports tried again
// on a clock the test turns.
#include <gtest/gtest.h>

#include "vantrel/provision/StationBook.h"

namespace vantrel {
namespace {

// Feeds two in-memory helpers directly, one with address and port pairs or ledger text, the other
// with time points, so no device or real clock takes part. Each test is one running sequence: a
// number handed out or a due time set by one call decides what the next expects, so a call can't
// be moved or dropped alone.
TEST(StationBook, AnAddressKeepsItsNumberInAnyFormAndANewOneGoesOnAfterTheHighest) {
  StationBook book;
  EXPECT_EQ(book.Number("0013EF00A001", "COM1"), 1);
  EXPECT_EQ(book.Number("00:13:ef:00:b0:02", "COM2"), 2);
  // Case and separators don't count, so this is the first address again: it keeps 1, and its port
  // moves from COM1 to COM5.
  EXPECT_EQ(book.Number("00-13-EF-00-A0-01", "COM5"), 1);
  ASSERT_NE(book.Find("0013ef00a001"), nullptr);
  EXPECT_EQ(book.Find("0013EF00A001")->port, "COM5");
  EXPECT_EQ(book.Number("", "COM6"), 3) << "no address: a number of its own";
  EXPECT_EQ(book.Number("0013EF00C003", "COM7"), 4);
}

TEST(StationBook, TheLedgerGivesTheNumbersAndTheLinesTaken) {
  StationBook book;
  // The text line and the null address don't stop the lines after them. The next number comes from
  // the highest n, not the last one: 7 stands before 2 here.
  book.TakeLedger(
      R"({"address": "0013EF00A001", "n": 4, "port": "COM3", "manifest_row": 2, "status": null})"
      "\n"
      "no JSON at all\n"
      R"({"address": "0013EF00B002", "n": 7, "port": "COM1", "manifest_row": 3, "status": "refused"})"
      "\n"
      R"({"address": null, "n": null, "status": "no_answer"})"
      "\n"
      R"({"address": "0013EF00C003", "n": 2, "port": "COM2", "manifest_row": 4, "status": "ok"})");
  ASSERT_NE(book.Find("0013EF00A001"), nullptr);
  EXPECT_TRUE(book.Find("0013EF00A001")->earlierRun);
  EXPECT_EQ(book.Find("0013EF00A001")->port, "COM3");
  EXPECT_EQ(book.Number("0013EF00B002", "COM9"), 7);
  EXPECT_EQ(book.Number("0013EF00D004", "COM9"), 8) << "after the highest, 7";
  // Started (it may have changed) and ok are taken; refused is not.
  EXPECT_EQ(book.LineGivenTo(2), "0013EF00A001");
  EXPECT_EQ(book.LineGivenTo(3), std::nullopt);
  EXPECT_EQ(book.LineGivenTo(4), "0013EF00C003");
  book.TakeBackLine(4);
  EXPECT_EQ(book.LineGivenTo(4), std::nullopt);
}

TEST(BusyPorts, ABusyPortIsSaidOnceAndTriedAgainEverySecondUntilDone) {
  using namespace std::chrono_literals;
  BusyPorts busy;
  const BusyPorts::Clock::time_point t0{};
  EXPECT_TRUE(busy.Busy("/dev/pts/3", t0));
  EXPECT_TRUE(busy.Due(t0 + 999ms).empty());
  EXPECT_EQ(busy.Due(t0 + 1000ms), std::vector<std::string>{"/dev/pts/3"});
  EXPECT_FALSE(busy.Busy("/dev/pts/3", t0 + 1000ms)) << "still busy: not said again";
  // The try at 1000 ms starts a new second: 1500 is too early, 2000 is due.
  EXPECT_TRUE(busy.Due(t0 + 1500ms).empty());
  EXPECT_EQ(busy.Due(t0 + 2000ms).size(), 1u);
  busy.Done("/dev/pts/3");
  EXPECT_FALSE(busy.IsBusy("/dev/pts/3"));
  EXPECT_TRUE(busy.Due(t0 + 10s).empty());
}

}  // namespace
}  // namespace vantrel
