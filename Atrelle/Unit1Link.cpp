// The port link: open with the chosen line settings, send, pump what arrives
// into rxText, close.
#include <algorithm>
#include <cstring>

#include "Atrelle/Unit1.h"
#include "comm/device_info.h"
#include "comm/diagnosis.h"
#include "protocol/AtLanguage.h"

using namespace vcl;

namespace {
// The entry's index is the parity code, as the platform's serial API counts
// it: 1 odd, 2 even. So "Even" opens the line with odd parity and "Odd" with
// even. The adapter's UP setting takes the index of the same list, so the
// same entry puts the same code on both ends of the line.
comm::Parity ParityOfEntry(int index) {
  switch (index) {
    case 1:
      return comm::Parity::Odd;
    case 2:
      return comm::Parity::Even;
    default:
      return comm::Parity::None;
  }
}
}  // namespace

bool TserialForm::OpenPort(std::int32_t baudRate) {
  const String name = "\\\\.\\COM" + edPort->Text();
  if (!portHandle.Open(name)) return false;

  // Only these four change; flow control and the rest stay as the device has them.
  comm::LineSettings line;
  (void)portHandle.ReadSettings(line);
  line.baudRate = baudRate;
  line.dataBits = 8;
  line.parity = ParityOfEntry(cbParity->ItemIndex());
  line.stopBits = cbStopBits->ItemIndex() == 1 ? comm::StopBits::Two : comm::StopBits::One;
  if (!portHandle.Configure(line)) {
    portHandle.Close();
    return false;
  }
  (void)portHandle.Purge(comm::Queue::Input);
  Timer1->SetEnabled(true);
  return true;
}

void TserialForm::SendCommand(const String& text) {
  if (!portHandle.IsOpen()) return;
  // The PIN's exchange, answer included, is masked in the trace until the next command.
  portHandle.MarkSecretExchange(protocol::CommandCarriesPin(text));
  size_t written = 0;
  if (!portHandle.Write(text.data(), text.size(), kWriteDeadlineMs, written)) ShowPortTrouble();
}

void TserialForm::Timer1Timer(TObject*) {
  if (!portHandle.IsOpen()) return;
  size_t waiting = 0;
  if (!portHandle.BytesWaiting(waiting)) {
    ShowPortTrouble();
    return;
  }
  // Everything waiting now, a chunk at a time; what arrives meanwhile waits
  // for the next tick, so a flooding device cannot hold the GUI thread.
  char buffer[kReadChunk];
  while (waiting > 0) {
    size_t got = 0;
    if (!portHandle.Read(buffer, std::min(waiting, sizeof buffer), got)) {
      ShowPortTrouble();
      break;
    }
    if (got == 0) break;
    // A read's text ends at its first zero byte, as the adapter expects.
    Received(std::string_view(buffer, strnlen(buffer, got)));
    waiting -= std::min(waiting, got);
  }
}

void TserialForm::Received(std::string_view text) {
  if (awaitingLineStart_) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
    awaitingLineStart_ = false;
  }
  rxText.append(text);
  if (rxText.size() <= kReceiveTextMax) return;
  // A chatty device while nothing empties the text: keep a tail that starts
  // a line, so neither an answer nor an echo is left cut in two for the
  // parser (its rest could read as an answer).
  const size_t end = rxText.find('\n', rxText.size() - kReceiveTextKept);
  if (end == String::npos) {
    rxText.clear();
    awaitingLineStart_ = true;
  } else {
    rxText.erase(0, end + 1);
  }
}

void TserialForm::ShowPortTrouble() {
  const comm::PortFailure failure = portHandle.LastFailure();
  const String why = failure ? comm::Explain(failure) : String();
  // The lamp lies on the PC panel; once the read-out is done the device
  // panel is what the user sees.
  shStatus->SetHint(why);
  gbPC->SetHint(why);
  gbDevice->SetHint(why);
}

void TserialForm::DescribePorts() {
  const std::vector<comm::ComPort> ports = comm::ListComPorts();
  const String typed = edPort->Text();
  String text;
  if (auto n = comm::ParseComName("COM" + typed)) {
    auto it = std::find_if(ports.begin(), ports.end(),
                           [&](const comm::ComPort& p) { return p.number == *n; });
    text = it != ports.end() ? comm::DescribePort(*it) : "COM" + typed + ": no such port";
  } else {
    text = "\"" + typed + "\" is no port number";
  }
  text += ports.empty() ? "\n\nThis system has no serial ports." : "\n\nPorts on this system:";
  for (const comm::ComPort& port : ports) text += "\n" + comm::DescribePort(port);
  edPort->SetHint(text);
}

void TserialForm::ClosePort() {
  if (portHandle.IsOpen()) portHandle.Close();
  tReboot->SetEnabled(false);
  mTimer->SetEnabled(false);
  Timer1->SetEnabled(false);
}
