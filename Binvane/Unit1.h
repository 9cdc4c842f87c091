#pragma once
// The main window of Binvane: connection bar, function list and panels,
// status bar. Its behaviour lives in the handlers and published methods
// below, spread over the Unit1*.cpp files by subject:
//   Unit1.cpp         start-up, the status bar, the smallest size
//   Unit1Connect.cpp  connecting and disconnecting
//   Unit1Ports.cpp    the port list and the registry memory
//   Unit1Panels.cpp   the function panels and their handlers
//   Unit1Read.cpp     reading a settings group, writing a request
//   Unit1Save.cpp     saving a settings group, the baud list
//   Unit1Receive.cpp  received blocks and the frame timer
// A complete reply is acted on in Dispatch.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "protocol/Gen2Settings.h"
#include "vcl/Registry.h"
#include "vcl/vcl.h"

class ReplyReceiver;
class SerialCom;

// The controls of the stored form (Unit1.dfm), each as X(class, name): the
// members below and the field list the loader binds are made from this list.
#define TFORM1_CONTROLS(X)           \
  X(TPanel, Panel5)                  \
  X(TLabel, Label2)                  \
  X(TComboBox, rdCOM)                \
  X(TLabel, Label1)                  \
  X(TComboBox, Com_Baud)             \
  X(TButton, ConnectBtn)             \
  X(TButton, DisconnectBtn)          \
  X(TPanel, Panel4)                  \
  X(TPanel, Panel9)                  \
  X(TPanel, Panel6)                  \
  X(TGroupBox, CommandTest)          \
  X(TPanel, Panel2)                  \
  X(TListBox, ListBox2)              \
  X(TPanel, Panel3)                  \
  X(TPanel, FuncPnl)                 \
  X(TPanel, Panel7)                  \
  X(TPanel, P_Role)                  \
  X(TRadioButton, Role_Master_Rd)    \
  X(TLabel, Role_Master_RmtBd_Lb)    \
  X(TEdit, Role_Master_RmtBd_Ed)     \
  X(TRadioButton, Role_Slave_Rd)     \
  X(TCheckBox, Role_Slave_Dis_Chk)   \
  X(TCheckBox, Role_Slave_RmtBd_Chk) \
  X(TLabel, Role_Slave_RmtBd_Lb)     \
  X(TEdit, Role_Slave_RmtBd_Ed)      \
  X(TPanel, P_Secure)                \
  X(TCheckBox, Security_Chk)         \
  X(TLabel, Security_Pin_Lb)         \
  X(TEdit, Security_Pin_Ed)          \
  X(TPanel, P_UART)                  \
  X(TLabel, Label13)                 \
  X(TComboBox, c_baudrate)           \
  X(TLabel, Label14)                 \
  X(TComboBox, c_stop)               \
  X(TLabel, Label15)                 \
  X(TComboBox, c_parity)             \
  X(TPanel, P_Change_L_Name)         \
  X(TLabel, Device_Name)             \
  X(TEdit, ch_name)                  \
  X(TPanel, P_hw_flow)               \
  X(TCheckBox, Hw_flow_Chk)          \
  X(TLabel, Hint_Hw_flow)            \
  X(TPanel, Panel1)                  \
  X(TPanel, Panel8)                  \
  X(TButton, Button5)                \
  X(TStatusBar, StatusBar1)          \
  X(TTimer, TimerReadUart)

class TForm1 : public vcl::TForm {
 public:
  explicit TForm1(vcl::TComponent* owner);
  ~TForm1() override;
  const char* ClassName() const override { return "TForm1"; }

  // Controls of the stored form.
  TFORM1_CONTROLS(VCL_CONTROL_MEMBER)

  // Start-up, status bar and size (Unit1.cpp).
  void FormCreate(vcl::TObject* Sender);
  void FormResize(vcl::TObject* Sender);
  void FormCanResize(vcl::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
  void StatusBar1DrawPanel(vcl::TStatusBar* StatusBar, vcl::TStatusPanel* Panel,
                           const vcl::TRect& Rect);
  void SetStatusTip(const vcl::String& text);

  // Connecting (Unit1Connect.cpp).
  void ConnectBtnClick(vcl::TObject* Sender);
  void DisconnectBtnClick(vcl::TObject* Sender);
  // The port's device went away (found by the reader, a request or a save):
  // told once in the "Comm Error" box with the reason, then disconnected as
  // Disconnect does. Does nothing unless the open port is gone.
  void PortGone();

  // Port list and registry memory (Unit1Ports.cpp).
  void ListFromSystem();
  // The tooltips naming the device behind each listed port.
  void DescribePorts();
  void rdCOMDropDown(vcl::TObject* Sender);  // refills the list, keeping the typed text
  // Why the port failed, for the line below an error box's fixed text.
  vcl::String PortFailureText();
  int PortNo(const vcl::String& text);
  vcl::String PortName(int n);
  void SaveToReg(const vcl::String& port, const vcl::String& baud);
  vcl::String LoadReg();
  vcl::String LoadRegBaud();

  // Function panels (Unit1Panels.cpp).
  void HideFunctionPanels();
  void Role_Master_RdClick(vcl::TObject* Sender);
  void Role_Slave_RdClick(vcl::TObject* Sender);
  void Role_Slave_RmtBd_ChkClick(vcl::TObject* Sender);
  void Security_ChkClick(vcl::TObject* Sender);

  // Reading and saving a group (Unit1Read.cpp, Unit1Save.cpp).
  void ListBox2Click(vcl::TObject* Sender);
  void Button5Click(vcl::TObject* Sender);
  int Trans(int legacyBaudList, int index);
  int BaudCodeToIndex(int code);

  // Replies (Unit1Receive.cpp).
  void TimerReadUartTimer(vcl::TObject* Sender);

  // What the reader thread hands over, on its way to the reply assembler.
  ReplyReceiver& Receiving() { return *receiving_; }

  int FirmwareTypeValue() const { return FirmwareType; }
  int LegacyBaudListValue() const { return LegacyBaudList; }
  const int* LastPanelWidthsValue() const { return LastPanelWidths; }
  int LastBarWidthValue() const { return LastBarWidth; }

 private:
  friend void DispatchReply(uint8_t opcode, uint8_t n, const uint8_t* p);

  // Sends a request to the adapter; a failed write is reported (Unit1Read.cpp).
  void WriteRequest(const std::string& request);
  // The baud box's items and the conversions follow one list (Unit1Save.cpp).
  void UseBaudList(int legacyBaudList);
  std::unique_ptr<ReplyReceiver> MakeReceiver();  // Unit1Receive.cpp

  int PortNumbers[100] = {};
  int FirmwareType = -1;
  int LegacyBaudList = 1;
  int LastPanelWidths[4] = {};
  int LastBarWidth = 0;
  std::unique_ptr<ReplyReceiver> receiving_;
  bool confirming_ = false;  // a save's confirmation box is open

  // The last save written, until its result comes: what the panel shows
  // once it is stored, also over a query's answer that came in between
  // (asked before the save, so it tells what the adapter held before).
  // Called by the dispatcher (Unit1Save.cpp).
  void QueryShown(protocol::Gen2Group g);
  void SaveAnswered(protocol::Gen2Group g, bool stored);
  std::optional<protocol::Gen2Group> savedGroup_;
  protocol::Gen2Record savedRecord_;
  bool answerOverSaved_ = false;
};

// The one main window and the one port object.
extern TForm1* Form1;
extern SerialCom* SerialPort;

// The receive callback given to SerialPort (reader thread); `owner` is the
// window whose receiver takes the block.
void ReceiveBytes(const uint8_t* bytes, uint32_t count, void* owner);
// The gone callback given to SerialPort (reader thread): posts PortGone.
void DeviceGone(void* owner);
