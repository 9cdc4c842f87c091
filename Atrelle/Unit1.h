#pragma once
// The main window: the port link, the AT language's parser, the connection
// and read-out, the write-back of changed settings and the restart. Its
// behaviour lives in the handlers and published methods below, spread over
// the Unit1*.cpp files by subject:
//   Unit1.cpp           start-up, close, the device panel's edits, ADVANCE
//   Unit1Link.cpp       the port: open, send, the receive tick, close, tooltips
//   Unit1Connect.cpp    CONNECT, the probe and its countdown, DISCONNECT
//   Unit1Readout.cpp    the read-out of the ten settings
//   Unit1Replies.cpp    the reply parser
//   Unit1WriteBack.cpp  SET, and the re-read after a write that failed
//   Unit1Restart.cpp    CLOSE: the adapter's restart
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "comm/port.h"
#include "vcl/vcl.h"

// One field per setting key, as the adapter last confirmed them or as SET
// asks for them. BD is only ever confirmed, never sent.
struct TAdapterSettings {
  std::int32_t DM = 0, DD = 0, AC = 0;
  vcl::String BD, DN, PC, RB;
  std::int32_t UR = 0, US = 0, UP = 0;
};

// The controls of the stored form (Unit1.dfm), each as X(class, name): the
// members below and the field list the loader binds are made from this list.
#define TSERIALFORM_CONTROLS(X) \
  X(TGroupBox, gbPC)            \
  X(TLabel, Label1)             \
  X(TLabel, Label2)             \
  X(TLabel, Label3)             \
  X(TLabel, Label11)            \
  X(TLabel, Label12)            \
  X(TEdit, edPort)              \
  X(TComboBox, cbBaudRate)      \
  X(TComboBox, cbStopBits)      \
  X(TComboBox, cbParity)        \
  X(TShape, shStatus)           \
  X(TLabel, countdownLabel)     \
  X(TLabel, connectingLabel)    \
  X(TLabel, dotLabel)           \
  X(TBitBtn, btnConnect)        \
  X(TBitBtn, btnDisconnect)     \
  X(TGroupBox, gbDevice)        \
  X(TGroupBox, GroupBox1)       \
  X(TGroupBox, GroupBox2)       \
  X(TGroupBox, GroupBox3)       \
  X(TRadioButton, rbMaster)     \
  X(TRadioButton, rbSlave)      \
  X(TRadioButton, rbDisE)       \
  X(TRadioButton, rbDisD)       \
  X(TRadioButton, rbACE)        \
  X(TRadioButton, rbACD)        \
  X(TLabel, Label5)             \
  X(TLabel, Label6)             \
  X(TLabel, Label7)             \
  X(TLabel, Label8)             \
  X(TEdit, edLocalBD)           \
  X(TEdit, edLocalPC)           \
  X(TEdit, edLocalDN)           \
  X(TEdit, edRemoteBD)          \
  X(TBitBtn, btnAdvance)        \
  X(TBitBtn, btnSet)            \
  X(TBitBtn, btnClose)          \
  X(TEdit, hUR)                 \
  X(TEdit, hUS)                 \
  X(TEdit, hUP)                 \
  X(TTimer, mTimer)             \
  X(TTimer, Timer1)             \
  X(TTimer, dotTimer)           \
  X(TTimer, Timer2)             \
  X(TTimer, tReboot)

class TserialForm : public vcl::TForm {
 public:
  explicit TserialForm(vcl::TComponent* owner);
  ~TserialForm() override;
  const char* ClassName() const override { return "TserialForm"; }

  // Controls, as named in the stored form.
  TSERIALFORM_CONTROLS(VCL_CONTROL_MEMBER)

  // Handlers are published: bound by name from the stored form.

  // Start-up, close, the device panel's edits and ADVANCE (Unit1.cpp).
  void FormCreate(vcl::TObject* Sender);
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  void btnAdvanceClick(vcl::TObject* Sender);
  void edLocalDNChange(vcl::TObject* Sender);
  void edLocalPCChange(vcl::TObject* Sender);
  void edRemoteBDChange(vcl::TObject* Sender);
  void SetDeviceControls(bool on);

  // The port link (Unit1Link.cpp).
  bool OpenPort(std::int32_t baudRate);
  void SendCommand(const vcl::String& text);
  void ClosePort();
  void Timer1Timer(vcl::TObject* Sender);
  bool PortOpen() const { return portHandle.IsOpen(); }
  // Why the port last failed, as the tooltip of the lamp and the panels
  // (the window shows no box); empty once the port works.
  void ShowPortTrouble();
  // The port edit's tooltip: the device behind the typed number and every
  // port of the system.
  void DescribePorts();

  // Connecting, probing and disconnecting (Unit1Connect.cpp).
  void btnConnectClick(vcl::TObject* Sender);
  void btnDisconnectClick(vcl::TObject* Sender);
  void mTimerTimer(vcl::TObject* Sender);
  void dotTimerTimer(vcl::TObject* Sender);
  void OpenLocalLink(std::int32_t baudRate);

  // The read-out of the ten settings (Unit1Readout.cpp).
  bool ReadNextSetting();

  // The reply parser (Unit1Replies.cpp); it finds keys with the AT language's
  // text routines (AtLanguage.h) and cuts text values 8-bit clean itself.
  void ParseReplies();

  // The write-back (Unit1WriteBack.cpp).
  void btnSetClick(vcl::TObject* Sender);
  void Timer2Timer(vcl::TObject* Sender);
  bool SendNextSetting();

  // The restart on CLOSE (Unit1Restart.cpp).
  void btnCloseClick(vcl::TObject* Sender);
  void tRebootTimer(vcl::TObject* Sender);

  comm::Port portHandle;
  vcl::String rxText;
  std::int32_t tickCount = 0;
  bool handshakeDone = false;
  TAdapterSettings confirmedSettings;
  TAdapterSettings requestedSettings;
  // Keys whose query answer has been taken since the read-out began, an
  // empty value included: an empty name is an answer.
  std::set<std::string, std::less<>> answeredKeys;
  // The restart counts its own ticks: a write or read-out never moves it.
  std::int32_t rebootTicks = 0;

  // Read at most this much per read; everything waiting is read each tick.
  static constexpr size_t kReadChunk = 1024;
  // The receive text keeps at most this much: past it, the last
  // kReceiveTextKept bytes from a line start. A read-out or write needs far less.
  static constexpr size_t kReceiveTextMax = 16 * 1024;
  static constexpr size_t kReceiveTextKept = 8 * 1024;
  static constexpr int kWriteDeadlineMs = 1000;

 private:
  // The settings as the device panel shows them (Unit1Readout.cpp).
  TAdapterSettings ShownSettings() const;
  // Fixes the window's size to a panel through its size constraints.
  void FixSizeToPanel(const vcl::TControl& panel);
  // A "#" ends a command early, and a control character, "~" or DEL the
  // adapter's answer, so none gets into a value, typed, pasted or dropped.
  void DropCommandEnd(vcl::TEdit* edit);
  // Empties what a previous adapter's answers left in the panel.
  void ForgetShownSettings();

  // Appends what the port gave to rxText, keeping a bounded tail (Unit1Link.cpp).
  void Received(std::string_view text);
  bool awaitingLineStart_ = false;  // the text was cut: drop up to the next line end

  bool applyingReplies_ = false;
};

extern TserialForm* serialForm;
