// The port link on a pseudo-terminal: the line settings as the device has
// them after CONNECT, the receive pump, sending and closing.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "atrelle_fixture.h"
#include "pty_line.h"
#include "support/pty_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

// A pseudo-terminal linked as $CONFIG/ports/COM9: the program opens the
// slave by its COM name, the test plays the far end on the master.
class PtyLink : public AtrelleWindow {
 public:
  void SetUp() override {
    AtrelleWindow::SetUp();
    if (!pty_.ok()) GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    const char* config = getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string link = std::string(config) + "/vantrel/ports/COM9";
    ASSERT_EQ(symlink(pty_.slavePath().c_str(), link.c_str()), 0) << strerror(errno);
    form->edPort->SetText("9");
  }

  // The slave's line as the kernel holds it (a master's ioctls reach its slave).
  PtyLine SlaveLine() const {
    PtyLine line;
    EXPECT_TRUE(ReadPtyLine(pty_.master(), line)) << strerror(errno);
    return line;
  }

  void SendFromDevice(const std::string& bytes) {
    ASSERT_EQ(write(pty_.master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The pty hands bytes over asynchronously: wait (bounded) until all are there.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    size_t waiting = 0;
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(form->portHandle.BytesWaiting(waiting));
      if (waiting >= bytes.size()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "only " << waiting << " of " << bytes.size() << " bytes arrived";
  }

  std::string ReceivedByDevice() {
    std::string got;
    char buffer[256];
    pollfd p{pty_.master(), POLLIN, 0};
    while (poll(&p, 1, 200) > 0) {
      ssize_t n = read(pty_.master(), buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  comm::testing::Pty pty_;
};

struct LineCase {
  const char* name;
  int baudEntry, stopEntry, parityEntry;
  unsigned speed;
  bool twoStopBits;
  comm::Parity parity;
};

const LineCase kLineCases[] = {
    {"Default115200None1", 7, 0, 0, 115200, false, comm::Parity::None},
    {"EvenOpensWithCodeOneOddParity", 3, 0, 1, 9600, false, comm::Parity::Odd},
    {"OddOpensWithCodeTwoEvenParity", 3, 0, 2, 9600, false, comm::Parity::Even},
    {"TwoStopBits", 0, 1, 0, 1200, true, comm::Parity::None},
    {"NoParityEntryIsNone", 9, 0, -1, 460800, false, comm::Parity::None},
};

void ChooseLine(TserialForm& f, const LineCase& c) {
  f.cbBaudRate->SetItemIndex(c.baudEntry);
  f.cbStopBits->SetItemIndex(c.stopEntry);
  f.cbParity->SetItemIndex(c.parityEntry);
}

class LineOnPty : public PtyLink, public ::testing::WithParamInterface<LineCase> {};

// Rate, data bits and stop bits as the terminal device holds them after CONNECT.
TEST_P(LineOnPty, ConnectOpensWithTheChosenLine) {
  const LineCase& c = GetParam();
  ChooseLine(*form, c);
  form->btnConnect->Click();
  ASSERT_TRUE(form->PortOpen());
  const PtyLine line = SlaveLine();
  EXPECT_EQ(line.speed, c.speed);
  EXPECT_TRUE(line.eightBits);
  EXPECT_EQ(line.twoStopBits, c.twoStopBits);
  EXPECT_EQ(ReceivedByDevice(), "ATGDM#");
}

INSTANTIATE_TEST_SUITE_P(Entries, LineOnPty, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return info.param.name; });

// A pseudo-terminal has no parity (the kernel clears PARENB on it), so the
// parity is read back from a device that keeps what it was given. The entry's
// index is the line's parity code (1 odd, 2 even), the code the adapter's UP
// setting takes from the same list.
class LineOnDevice : public AtrelleWindow, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineOnDevice, ConnectOpensWithTheChosenLine) {
  const LineCase& c = GetParam();
  Plug();
  ChooseLine(*form, c);
  form->btnConnect->Click();
  ASSERT_TRUE(form->PortOpen());
  auto line = device->LineSettings();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->parity, c.parity);
  EXPECT_EQ(line->baudRate, static_cast<int>(c.speed));
  EXPECT_EQ(line->dataBits, 8);
  EXPECT_EQ(line->stopBits, c.twoStopBits ? comm::StopBits::Two : comm::StopBits::One);
}

INSTANTIATE_TEST_SUITE_P(Entries, LineOnDevice, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(PtyLink, PumpReadsAWholeBacklogBeyondOneKilobyte) {
  ASSERT_TRUE(form->OpenPort(115200));
  std::string backlog;
  for (int i = 0; i < 3000; ++i) backlog += static_cast<char>('A' + i % 26);
  SendFromDevice(backlog);
  form->Timer1Timer(form->Timer1);
  EXPECT_EQ(form->rxText, backlog);
}

TEST_F(PtyLink, PumpCutsAReadAtItsFirstZeroByte) {
  ASSERT_TRUE(form->OpenPort(115200));
  form->rxText = "x";
  SendFromDevice(std::string("AB\0CD", 5));
  form->Timer1Timer(form->Timer1);
  EXPECT_EQ(form->rxText, "xAB");
  form->Timer1Timer(form->Timer1);
  EXPECT_EQ(form->rxText, "xAB") << "the rest of that read is gone";
}

// A chatty device while the device panel is shown: nothing empties the text,
// so it keeps a bounded tail, cut where a line starts, so that no cut-off
// middle of an echo or an answer can read as an answer.
TEST_F(PtyLink, ReceiveTextKeepsABoundedTailThatStartsALine) {
  ASSERT_TRUE(form->OpenPort(115200));
  std::string lines;
  for (int i = 0; lines.size() < 2000; ++i)
    lines += "L" + std::to_string(i) + " ATSDNLab GUR:9600#\r\nSDN:Lab GUR:9600\r\n";
  size_t most = 0;
  for (int round = 0; round < 30; ++round) {
    SendFromDevice(lines);
    form->Timer1Timer(form->Timer1);
    most = std::max(most, form->rxText.size());
    ASSERT_FALSE(form->rxText.empty());
    EXPECT_TRUE(form->rxText[0] == 'L' || form->rxText.starts_with("SDN:")) << round;
  }
  EXPECT_LE(most, TserialForm::kReceiveTextMax);
  EXPECT_TRUE(form->rxText.ends_with(lines)) << "the newest text is kept whole";
  form->ParseReplies();
  EXPECT_EQ(form->hUR->Text(), "") << "a typed value's middle read as an answer";

  // No line end at all: nothing is kept until the next line starts.
  for (int round = 0; round < 10; ++round) {
    SendFromDevice(std::string(2000, 'x'));
    form->Timer1Timer(form->Timer1);
    EXPECT_LE(form->rxText.size(), TserialForm::kReceiveTextMax);
  }
  SendFromDevice("xx GUR:9600\r\nGDM:1\r\n");
  form->Timer1Timer(form->Timer1);
  EXPECT_EQ(form->rxText, "GDM:1\r\n");
}

TEST_F(PtyLink, OpenDiscardsWhatArrivedBefore) {
  ASSERT_EQ(write(pty_.master(), "stale", 5), 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(form->OpenPort(115200));
  form->Timer1Timer(form->Timer1);
  EXPECT_EQ(form->rxText, "");
  EXPECT_TRUE(form->Timer1->Enabled());
}

TEST_F(PtyLink, SendWritesExactlyTheTextAndNothingWhenClosed) {
  form->SendCommand("ATGDM#");  // before any CONNECT
  ASSERT_TRUE(form->OpenPort(115200));
  form->SendCommand("ATSDNMy Port#");
  EXPECT_EQ(ReceivedByDevice(), "ATSDNMy Port#");
  form->ClosePort();
  form->SendCommand("ATGDM#");
  EXPECT_EQ(ReceivedByDevice(), "");
}

// An adapter whose UART runs with the parity code UP hears the program only
// when the program opens its side with the same list entry.
TEST_F(AtrelleWindow, SameParityEntryOnBothSidesIsHeard) {
  for (int up : {1, 2}) {
    for (int entry : {1, 2}) {
      SCOPED_TRACE("UP " + std::to_string(up) + ", entry " + std::to_string(entry));
      emulator::Quirks strict;
      strict.strictLine = true;
      emulator::Gen1Settings s;
      s.UP = std::to_string(up);
      Plug(strict, s, 10 + up * 2 + entry);
      form->cbParity->SetItemIndex(entry);
      form->btnConnect->Click();
      Advance(200);
      EXPECT_EQ(Lamp() == clYellow, up == entry);
      form->btnDisconnect->Click();
    }
  }
}

TEST_F(AtrelleWindow, PortNameIsTheTypedNumberAsItIs) {
  Plug({}, {}, 3);
  form->edPort->SetText("03");
  EXPECT_FALSE(form->OpenPort(115200)) << "\\\\.\\COM03 names no port";
  form->edPort->SetText("");
  EXPECT_FALSE(form->OpenPort(115200));
  form->edPort->SetText("x");
  EXPECT_FALSE(form->OpenPort(115200));
  EXPECT_FALSE(form->Timer1->Enabled());
  form->edPort->SetText("3");
  EXPECT_TRUE(form->OpenPort(115200));
  EXPECT_TRUE(form->Timer1->Enabled());
}

TEST_F(AtrelleWindow, PortHeldByAnotherProgramDoesNotOpen) {
  Plug();
  comm::Port other;
  ASSERT_TRUE(other.Open("COM7"));
  EXPECT_FALSE(form->OpenPort(115200));
  EXPECT_FALSE(form->PortOpen());
  EXPECT_TRUE(app().MessageBoxesShown().empty());
}

TEST_F(AtrelleWindow, RefusedLineSettingsCloseThePortAgain) {
  Plug();
  EXPECT_FALSE(form->OpenPort(0));
  EXPECT_FALSE(form->PortOpen());
  EXPECT_FALSE(device->IsOpen());
}

TEST_F(AtrelleWindow, ClosePortTwiceClosesOnceAndStopsTheTimers) {
  Plug();
  ASSERT_TRUE(form->OpenPort(115200));
  form->mTimer->SetEnabled(true);
  form->tReboot->SetEnabled(true);
  form->ClosePort();
  EXPECT_FALSE(device->IsOpen());
  form->ClosePort();
  EXPECT_FALSE(form->PortOpen());
  for (TTimer* t : {form->tReboot, form->mTimer, form->Timer1}) EXPECT_FALSE(t->Enabled());
  EXPECT_TRUE(device->DtrChanges().empty() || !device->DtrChanges().back());
}

}  // namespace
}  // namespace atrelle::testing
