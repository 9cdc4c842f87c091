#pragma once
// The main window of Binvane: connection bar, function list and panels,
// status bar. Its behaviour lives in the handlers and published methods
// below, spread over the Unit1*.cpp files by subject.
#include <cstdint>
#include <memory>
#include <string>

#include "vcl/Registry.h"
#include "vcl/vcl.h"

class ReplyReceiver;
class SerialCom;

class TForm1 : public vcl::TForm {
 public:
  explicit TForm1(vcl::TComponent* owner);
  ~TForm1() override;
  const char* ClassName() const override { return "TForm1"; }

  // Controls of the stored form.
  vcl::TPanel* Panel5 = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TComboBox* rdCOM = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TComboBox* Com_Baud = nullptr;
  vcl::TButton* ConnectBtn = nullptr;
  vcl::TButton* DisconnectBtn = nullptr;
  vcl::TPanel* Panel4 = nullptr;
  vcl::TPanel* Panel9 = nullptr;
  vcl::TPanel* Panel6 = nullptr;
  vcl::TGroupBox* CommandTest = nullptr;
  vcl::TPanel* Panel2 = nullptr;
  vcl::TListBox* ListBox2 = nullptr;
  vcl::TPanel* Panel3 = nullptr;
  vcl::TPanel* FuncPnl = nullptr;
  vcl::TPanel* Panel7 = nullptr;
  vcl::TPanel* P_Role = nullptr;
  vcl::TRadioButton* Role_Master_Rd = nullptr;
  vcl::TLabel* Role_Master_RmtBd_Lb = nullptr;
  vcl::TEdit* Role_Master_RmtBd_Ed = nullptr;
  vcl::TRadioButton* Role_Slave_Rd = nullptr;
  vcl::TCheckBox* Role_Slave_Dis_Chk = nullptr;
  vcl::TCheckBox* Role_Slave_RmtBd_Chk = nullptr;
  vcl::TLabel* Role_Slave_RmtBd_Lb = nullptr;
  vcl::TEdit* Role_Slave_RmtBd_Ed = nullptr;
  vcl::TPanel* P_Secure = nullptr;
  vcl::TCheckBox* Security_Chk = nullptr;
  vcl::TLabel* Security_Pin_Lb = nullptr;
  vcl::TEdit* Security_Pin_Ed = nullptr;
  vcl::TPanel* P_UART = nullptr;
  vcl::TLabel* Label13 = nullptr;
  vcl::TComboBox* c_baudrate = nullptr;
  vcl::TLabel* Label14 = nullptr;
  vcl::TComboBox* c_stop = nullptr;
  vcl::TLabel* Label15 = nullptr;
  vcl::TComboBox* c_parity = nullptr;
  vcl::TPanel* P_Change_L_Name = nullptr;
  vcl::TLabel* Device_Name = nullptr;
  vcl::TEdit* ch_name = nullptr;
  vcl::TPanel* P_hw_flow = nullptr;
  vcl::TCheckBox* Hw_flow_Chk = nullptr;
  vcl::TLabel* Hint_Hw_flow = nullptr;
  vcl::TPanel* Panel1 = nullptr;
  vcl::TPanel* Panel8 = nullptr;
  vcl::TButton* Button5 = nullptr;
  vcl::TStatusBar* StatusBar1 = nullptr;
  vcl::TTimer* TimerReadUart = nullptr;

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

  // Port list and registry memory (Unit1Ports.cpp).
  void ListFromSystem();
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
};

// The one main window and the one port object.
extern TForm1* Form1;
extern SerialCom* SerialPort;

// The receive callback given to SerialPort (reader thread); `owner` is the
// window whose receiver takes the block.
void ReceiveBytes(const uint8_t* bytes, uint32_t count, void* owner);
