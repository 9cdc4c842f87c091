// Received blocks: handed from the reader thread to the window's receiver,
// which feeds them in order to its reply assembler, with the one-second drop
// of an unfinished frame on TimerReadUart.
#include "Binvane/Dispatch.h"
#include "Binvane/ReplyReceiver.h"
#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"

using namespace vcl;

void ReceiveBytes(const uint8_t* bytes, uint32_t count, void* owner) {
  static_cast<TForm1*>(owner)->Receiving().Arrived(bytes, count);
}

void DeviceGone(void*) {
  // Looked at on the GUI thread, when the window may have told it already.
  Application->Post([] {
    if (Form1) Form1->PortGone();
  });
}

std::unique_ptr<ReplyReceiver> TForm1::MakeReceiver() {
  return std::make_unique<ReplyReceiver>(
      *Application, DispatchReply, [this](bool on) { TimerReadUart->SetEnabled(on); },
      // Only the port object of the moment reads; it exists while it reads.
      [](bool hold) {
        if (SerialPort) SerialPort->HoldReading(hold);
      });
}

void TForm1::TimerReadUartTimer(TObject*) { receiving_->TimedOut(); }
