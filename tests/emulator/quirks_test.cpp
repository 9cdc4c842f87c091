/*
 * Checks the deviations that can be switched on in the two emulated adapter generations. Each test
 * fills in a Quirks, builds adapters from it and sends them host bytes: Feed gives back the reply
 * as timed chunks, Answer as one joined string. Settings and Received then show what the adapter
 * took in, which can differ from what it said. Tests about the line first set the host's side with
 * SetHostLine or SetHostBaudRate, and tests about timing pass the arrival time in milliseconds as
 * Answer's second argument.
 */
#include <gtest/gtest.h>

#include <memory>

#include "emulator/gen1_adapter.h"
#include "emulator/gen2_adapter.h"

namespace emulator::testing {
namespace {

// Takes exactly two bytes by count, so a zero byte inside the literal is kept; the text must hold
// at least two bytes, and what lies beyond them is dropped.
std::string Bytes(const char* text) { return std::string(text, 2); }

const std::string kQuery1 = "ATGDN#";
// A first-generation reply is the echoed command followed by the key and value between two CR LF
// pairs.
const std::string kReply1 = "ATGDN#\r\nGDN:Atrelle-BT\r\n";

TEST(Quirks, SilentAdapterHearsAndAnswersNothing) {
  Quirks q;
  q.silent = true;
  Gen1Adapter gen1(q);
  EXPECT_TRUE(gen1.Feed("ATSDM0#ATGDM#").empty());
  // The set command for DM must not take effect either: the value is still 1, not the 0 that was
  // sent.
  EXPECT_EQ(gen1.settings().DM, "1");
  Gen2Adapter gen2(q);
  EXPECT_TRUE(gen2.Feed(std::string("\xFF\x00", 2)).empty());
}

TEST(Quirks, SlowAdapterDelaysEveryReply) {
  Quirks q;
  q.slowMs = 250;
  Gen1Adapter adapter(q);
  const Chunks chunks = adapter.Feed(kQuery1 + "ATGDM#");
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], (Chunk{250, kReply1}));
  // The delay counts from the arrival of the input, not from the previous reply: two queries in
  // one feed both get 250 ms, not 250 and 500.
  EXPECT_EQ(chunks[1], (Chunk{250, "ATGDM#\r\nGDM:1\r\n"}));
}

TEST(Quirks, SplitAdapterSendsOneByteAtATime) {
  Quirks q;
  q.split = true;
  q.splitGapMs = 3;
  q.slowMs = 10;
  Gen1Adapter adapter(q);
  const Chunks chunks = adapter.Feed(kQuery1);
  ASSERT_EQ(chunks.size(), kReply1.size());
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].bytes, kReply1.substr(i, 1));
    // The slow delay applies once and the gap adds up per byte. The reply has 24 bytes, so the
    // first is due at 10 ms and the last at 10 + 3 * 23 = 79 ms.
    EXPECT_EQ(chunks[i].atMs, 10 + 3 * static_cast<int64_t>(i));
  }
}

TEST(Quirks, Gen1NoiseHoldsNothingTheHostLooksFor) {
  Quirks q;
  q.noise = true;
  q.noiseSeed = 99;
  Gen1Adapter adapter(q);
  for (int i = 0; i < 500; ++i) {
    const Chunks chunks = adapter.Feed(kQuery1);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1].bytes, kReply1);
    const std::string& noise = chunks[0].bytes;
    ASSERT_FALSE(noise.empty());
    // Answer keys are made of capitals and a colon. Noise without either cannot form a key, not
    // even together with the reply that follows it.
    for (char c : noise)
      ASSERT_TRUE(c >= 0x20 && c < 0x7F && !(c >= 'A' && c <= 'Z') && c != ':') << noise;
  }
}

TEST(Quirks, Gen2NoiseIsWholeFramesOfOpcodesTheHostIgnores) {
  Quirks q;
  q.noise = true;
  Gen2Adapter adapter(q);
  for (int i = 0; i < 500; ++i) {
    const Chunks chunks = adapter.Feed(std::string("\x15\x00", 2));
    ASSERT_EQ(chunks.size(), 2u);
    const std::string& noise = chunks[0].bytes;
    ASSERT_GE(noise.size(), 2u);
    // A frame is an opcode, a length byte and that many payload bytes, so its size is the length
    // plus 2. Noise that broke this rule would make the host misread the start of the real reply.
    EXPECT_EQ(static_cast<uint8_t>(noise[1]) + 2u, noise.size());
    EXPECT_TRUE(static_cast<uint8_t>(noise[0]) >= 0x30 && static_cast<uint8_t>(noise[0]) <= 0x3F);
    EXPECT_EQ(chunks[1].bytes, std::string("\x15\x02\x00\x00", 4));
  }
}

TEST(Quirks, NoiseIsTheSameForTheSameSeed) {
  Quirks q;
  q.noise = true;
  q.noiseSeed = 5;
  Gen1Adapter a(q), b(q);
  // Two queries in one call make the noise generator run twice, so the comparison covers its
  // sequence and not just its first output.
  EXPECT_EQ(a.Answer(kQuery1 + kQuery1), b.Answer(kQuery1 + kQuery1));
}

TEST(Quirks, SilentSetTakesNothingAndSaysNothingButQueriesAreAnswered) {
  Quirks q;
  q.silentSetKeys = {"DN", "DM"};
  Gen1Adapter adapter(q);
  EXPECT_EQ(adapter.Answer("ATSDNNew#"), "");
  // The leading xx is skipped, and the command behind it is still recognised and then ignored.
  EXPECT_EQ(adapter.Answer("xxATSDM0#"), "");
  EXPECT_EQ(adapter.Answer("ATSPC9999#"), "ATSPC9999#\r\nSPC:9999\r\n");
  EXPECT_EQ(adapter.Answer("ATGDN#ATGDM#"), "ATGDN#\r\nGDN:Atrelle-BT\r\nATGDM#\r\nGDM:1\r\n");
  EXPECT_EQ(adapter.settings().DN, "Atrelle-BT");
  EXPECT_EQ(adapter.settings().DM, "1");
  // Ignored set commands are logged too, without the stray xx, so a test can tell a command that
  // was heard and dropped from one that never arrived.
  EXPECT_EQ(adapter.Received(),
            (std::deque<std::string>{"ATSDNNew#", "ATSDM0#", "ATSPC9999#", "ATGDN#", "ATGDM#"}));
}

TEST(Quirks, RefusedSettingsKeepTheOldValue) {
  Quirks q;
  q.refuseKeys = {"DN", "UR"};
  q.refuseOpcodes = {op::kNameSet, op::kFlowSet};
  Gen1Adapter gen1(q);
  // A refusal looks like a normal confirmation that carries the old value; the host learns of it
  // only by comparing the value with what it sent.
  EXPECT_EQ(gen1.Answer("ATSDNNew#"), "ATSDNNew#\r\nSDN:Atrelle-BT\r\n");
  EXPECT_EQ(gen1.Answer("ATSUR9600#"), "ATSUR9600#\r\nSUR:115200\r\n");
  EXPECT_EQ(gen1.Answer("ATSPC9999#"), "ATSPC9999#\r\nSPC:9999\r\n");

  Gen2Adapter gen2(q);
  // The length byte 0x1F is 31: three letters and 28 zero bytes of padding. The second generation
  // refuses with a result byte of 1 instead of repeating the old value.
  std::string name = std::string("\x07\x1F", 2) + "New" + std::string(28, '\0');
  EXPECT_EQ(gen2.Answer(name), std::string("\x09\x01\x01", 3));
  EXPECT_EQ(gen2.Answer(std::string("\x14\x01\x01", 3)), std::string("\x16\x01\x01", 3));
  EXPECT_EQ(gen2.settings().name, "Binvane-BT");
  EXPECT_FALSE(gen2.settings().flowStored);
  // This opcode is not in the refused set, so its result byte is 0: a refusal is tied to single
  // opcodes, not to the whole adapter.
  EXPECT_EQ(gen2.Answer(std::string("\x0A\x03\x01\x00\x00", 5)), std::string("\x0C\x01\x00", 3));
}

TEST(Quirks, ShortNamesCutWhatIsSet) {
  Quirks q;
  q.shortNames = 4;
  Gen1Adapter gen1(q);
  // The confirmation shows the name as stored, cut to four characters, while the echo repeats the
  // command in full. A name of three characters passes unchanged.
  EXPECT_EQ(gen1.Answer("ATSDNLonger Name#"), "ATSDNLonger Name#\r\nSDN:Long\r\n");
  EXPECT_EQ(gen1.Answer("ATSDNabc#"), "ATSDNabc#\r\nSDN:abc\r\n");
  Gen2Adapter gen2(q);
  gen2.Answer(std::string("\x07\x1F", 2) + "Longer" + std::string(25, '\0'));
  EXPECT_EQ(gen2.settings().name, "Long");
}

TEST(Quirks, WithoutEchoTheProbeAnswerHoldsNoATG) {
  Quirks q;
  q.echo = false;
  Gen1Adapter adapter(q);
  // A host that probes by looking for ATG finds it in the echo alone; without the echo the reply
  // holds just the key GDM and its value.
  EXPECT_EQ(adapter.Answer("ATGDM#"), "\r\nGDM:1\r\n");
  EXPECT_EQ(adapter.Answer("ATINI#"), "\r\nATINI:OK\r\n");
}

TEST(Quirks, StrictLineHearsOnlyAMatchingHost) {
  Quirks q;
  q.strictLine = true;
  Gen1Adapter adapter(q);
  adapter.SetHostLine({9600, 0, 0});
  EXPECT_EQ(adapter.Answer("ATGDM#"), "");
  adapter.SetHostLine({115200, 0, 0});
  // Both commands are still answered at the old rate although the first one sets 9600. After them
  // a host at 115200 goes unheard and has to reopen its side at 9600.
  EXPECT_EQ(adapter.Answer("ATSUR9600#ATINI#"), "ATSUR9600#\r\nSUR:9600\r\nATINI#\r\nATINI:OK\r\n");
  EXPECT_EQ(adapter.Answer("ATGDM#"), "");
  adapter.SetHostLine({9600, 0, 0});
  EXPECT_EQ(adapter.Answer("ATGUR#"), "ATGUR#\r\nGUR:9600\r\n");
}

// UP holds the line's parity code (1 odd, 2 even), the code the host opens
// its side with for the same list entry.
TEST(Quirks, StrictLineTakesTheParityCodeAsTheHostsLineCode) {
  struct Case {
    const char* up;
    int heard, unheard;
  };
  for (const Case& c : {Case{"1", 1, 2}, Case{"2", 2, 1}, Case{"0", 0, 1}}) {
    SCOPED_TRACE(c.up);
    Quirks q;
    q.strictLine = true;
    Gen1Adapter adapter(q);
    adapter.SetHostLine({115200, 0, 0});
    const std::string set = std::string("ATSUP") + c.up + "#";
    EXPECT_EQ(adapter.Answer(set + "ATINI#"),
              set + "\r\nSUP:" + c.up + "\r\nATINI#\r\nATINI:OK\r\n");
    // The wrong parity is tried first, at the right rate, so the silence can only come from the
    // parity code.
    adapter.SetHostLine({115200, c.unheard, 0});
    EXPECT_EQ(adapter.Answer("ATGUP#"), "");
    adapter.SetHostLine({115200, c.heard, 0});
    EXPECT_EQ(adapter.Answer("ATGUP#"), std::string("ATGUP#\r\nGUP:") + c.up + "\r\n");
  }
}

TEST(Quirks, OnlyBaudHearsOnlyAHostAtThatRate) {
  Quirks q;
  q.onlyBaud = 38400;
  Gen2Adapter adapter(q);
  const std::string info(Bytes("\xFF\x00"));
  adapter.SetHostLine({115200, 0, 0});  // the adapter's own UART rate does not count
  EXPECT_EQ(adapter.Answer(info), "");
  adapter.SetHostBaudRate(38400);
  EXPECT_EQ(adapter.Answer(info).substr(0, 2), "\xFF\x0E");
  // One baud off is already unheard: the rate must match exactly, with no tolerance.
  adapter.SetHostBaudRate(38401);
  EXPECT_EQ(adapter.Answer(info), "");
}

TEST(Quirks, GarbledEchoAtAnotherRateNeverReadsAsAnAnswer) {
  Quirks q;
  q.onlyBaud = 1200;
  q.garbledEcho = true;
  Gen1Adapter adapter(q);
  adapter.SetHostBaudRate(9600);
  const std::string garbled = adapter.Answer("ATGDM#");
  ASSERT_EQ(garbled.size(), 6u);
  // With the high bit set in every byte the garbled echo cannot contain an ASCII key, so a host
  // scanning the rates does not take it for an answer. It is as long as the probe, and the command
  // is not logged as received.
  for (unsigned char c : garbled) EXPECT_GE(c, 0x80);
  EXPECT_TRUE(adapter.Received().empty());
  adapter.SetHostBaudRate(1200);
  EXPECT_EQ(adapter.Answer("ATGDM#"), "ATGDM#\r\nGDM:1\r\n");
  // The second generation has no echo to garble.
  Gen2Adapter gen2(q);
  gen2.SetHostBaudRate(9600);
  EXPECT_EQ(gen2.Answer(Bytes("\xFF\x00")), "");
}

// The probe of the first generation right behind the second's: a strict
// parser takes "AT" for a frame of 84 bytes and swallows what follows until
// its frame time-out has passed since the latest byte.
TEST(Quirks, StrictLengthSwallowsWhatFollowsAnUnknownHeader) {
  Quirks q;
  q.strictLength = true;
  Gen2Adapter adapter(q);
  const std::string info(Bytes("\xFF\x00"));
  EXPECT_EQ(adapter.Answer(info + "ATGDM#", 1000).substr(0, 2), "\xFF\x0E");
  // The letter A is read as the opcode and T, 0x54 or 84, as the length. Both are already
  // consumed, so what waits is GDM#, 4 of the 84 payload bytes; the next info request makes it 6.
  EXPECT_EQ(adapter.PendingBytes(), 4u);
  const int64_t limit = Gen2Adapter::kStrictFrameTimeoutMs;
  EXPECT_EQ(adapter.Answer(info, 1000 + limit), "") << "still inside the frame";
  EXPECT_EQ(adapter.PendingBytes(), 6u);
  // The latest byte came at 1000 + limit, so a gap of exactly the limit still belongs to the frame
  // and one millisecond more drops it. The time-out runs from the latest byte, not from the
  // frame's start.
  EXPECT_EQ(adapter.Answer(info, 1000 + 2 * limit + 1).substr(0, 2), "\xFF\x0E");
  // A whole frame under no known opcode is dropped without an answer.
  EXPECT_EQ(adapter.Answer(Bytes("\x41\x00") + info, 5000).substr(0, 2), "\xFF\x0E");
  // The forgiving parser passes over the letters at once.
  Gen2Adapter forgiving;
  EXPECT_EQ(forgiving.Answer("ATGDM#" + info).substr(0, 2), "\xFF\x0E");
}

TEST(Quirks, QuietGapHearsACommandOnlyAfterQuietAfterNoise) {
  Quirks q;
  q.quietGapMs = 5;
  Gen1Adapter adapter(q);
  const std::string probe = "ATGDM#", answer = "ATGDM#\r\nGDM:1\r\n";
  EXPECT_EQ(adapter.Answer(probe, 100), answer) << "no noise before it";
  EXPECT_EQ(adapter.Answer(Bytes("\xFF\x00") + probe, 200), "");
  // The gap is 204 - 200 = 4 ms, below the 5 required. A probe that comes too early restarts the
  // wait, so a host that retries too fast is never heard.
  EXPECT_EQ(adapter.Answer(probe, 204), "") << "the ignored probe was noise too";
  EXPECT_EQ(adapter.Answer(Bytes("\xFF\x00"), 300), "");
  EXPECT_EQ(adapter.Answer(probe, 304), "");
  EXPECT_EQ(adapter.Answer(Bytes("\xFF\x00"), 400), "");
  // Exactly 5 ms after the noise is enough: the lower bound is included.
  EXPECT_EQ(adapter.Answer(probe, 405), answer);
  EXPECT_EQ(adapter.Answer("AAT" + probe.substr(2), 500), "") << "a lone A is noise";
  EXPECT_EQ(adapter.Answer(probe, 505), answer);
  Gen1Adapter plain;
  EXPECT_EQ(plain.Answer(Bytes("\xFF\x00") + probe), answer);
}

}  // namespace
}  // namespace emulator::testing
