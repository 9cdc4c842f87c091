// Received blocks: handed from the reader thread to the GUI thread, fed in
// order to the one reply assembler, never nested, with the one-second drop of
// an unfinished frame on TimerReadUart.
#include <atomic>
#include <deque>
#include <vector>

#include "Dispatch.h"
#include "ReplyAssembler.h"
#include "Unit1.h"

using namespace vcl;

namespace {

binvane::ReplyAssembler assembler(DispatchReply,
                                  [](bool on) { Form1->TimerReadUart->SetEnabled(on); });

// Blocks from a session that has been closed are stale: dropped.
std::atomic<unsigned> session{0};
std::deque<std::vector<uint8_t>> pending;
bool feeding = false;

// GUI thread. A block that arrives while a reply's message box is open
// waits here and is fed after that reply's dispatch has returned.
void Arrived(unsigned from, std::vector<uint8_t> block) {
  if (from != session.load()) return;
  pending.push_back(std::move(block));
  if (feeding) return;
  feeding = true;
  struct Done {
    ~Done() { feeding = false; }
  } done;
  while (!pending.empty()) {
    std::vector<uint8_t> next = std::move(pending.front());
    pending.pop_front();
    assembler.Feed(next.data(), static_cast<uint32_t>(next.size()));
  }
}

}  // namespace

void ReceiveBytes(const uint8_t* bytes, uint32_t count, void*) {
  if (count == 0) return;
  unsigned from = session.load();
  Application->Post([from, block = std::vector<uint8_t>(bytes, bytes + count)]() mutable {
    Arrived(from, std::move(block));
  });
}

void DropPendingBlocks() {
  session.fetch_add(1);
  pending.clear();
}

void TForm1::TimerReadUartTimer(TObject*) { assembler.TimedOut(); }
