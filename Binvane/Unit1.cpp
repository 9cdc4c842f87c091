// Start-up of the main window, the status tip, the status bar's widths and
// painting, and the smallest window size.
#include "Binvane/Unit1.h"

#include <algorithm>

#include "Binvane/ReplyReceiver.h"
#include "protocol/Frames.h"

namespace binvane_forms {
extern const char Unit1[];
}

using namespace vcl;

TForm1* Form1 = nullptr;

namespace {
constexpr const char* kTitle = "BT RS232 Serial Adapter Configuration";
constexpr const char* kVersion = "v2.0";
// Both the size FormCreate gives the window and the floor FormCanResize enforces.
constexpr int kMinWidth = 540, kMinHeight = 400;
constexpr int kTipMin = 130, kAddressMin = 170, kVersionWidth = 65;
}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  LoadStoredForm(
      *this, binvane_forms::Unit1, {TFORM1_CONTROLS(VCL_CONTROL_FIELD)},
      {VCL_METHOD(TForm1, FormCreate), VCL_METHOD(TForm1, FormResize),
       VCL_METHOD(TForm1, FormCanResize), VCL_METHOD(TForm1, StatusBar1DrawPanel),
       VCL_METHOD(TForm1, ConnectBtnClick), VCL_METHOD(TForm1, DisconnectBtnClick),
       VCL_METHOD(TForm1, ListBox2Click), VCL_METHOD(TForm1, Button5Click),
       VCL_METHOD(TForm1, TimerReadUartTimer), VCL_METHOD(TForm1, Role_Master_RdClick),
       VCL_METHOD(TForm1, Role_Slave_RdClick), VCL_METHOD(TForm1, Role_Slave_RmtBd_ChkClick),
       VCL_METHOD(TForm1, Security_ChkClick)});
  ListBox2->SetAccessibleName("Function");  // no label names the list
  // Made after the stored form is loaded, so the controls are bound before a receiver exists.
  receiving_ = MakeReceiver();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(TObject*) {
  CommandTest->SetColor(clWindow);
  Application->SetTitle(kTitle);
  SetCaption(kTitle);
  // Zero marks that no panel layout has been made yet; FormResize then starts from the minimum
  // widths instead of the last ones.
  LastPanelWidths[0] = 0;
  StatusBar1->Panels(3)->SetText(kVersion);
  LegacyBaudList = 1;
  // Holds until a device information reply brings the real type through DispatchReply.
  FirmwareType = -1;

  // The port list has to be filled before the first entry can be selected below.
  ListFromSystem();
  // The tooltips are a second look at every device: not needed for the
  // first window, so they come once it is up.
  RunSoon(this, [this] { DescribePorts(); });
  rdCOM->OnDropDown = [this](TObject* sender) { rdCOMDropDown(sender); };
  String port = LoadReg();
  if (!port.empty()) {
    // A stored device path loses its four-character prefix, so \\.\COM12 is shown as COM12; other
    // text is shown as stored.
    rdCOM->SetText(port.compare(0, 7, "\\\\.\\COM") == 0 ? port.substr(4) : port);
  } else {
    rdCOM->SetItemIndex(0);
  }
  String baud = LoadRegBaud();
  if (!baud.empty())
    Com_Baud->SetText(baud);
  else
    Com_Baud->SetItemIndex(4);

  ch_name->SetMaxLength(protocol::kNameLength);
  P_Secure->SetFont(Font());
  // These panels all fill the same client area, so they lie on top of each other; hiding the
  // function panels and showing Panel1 decides which one is seen.
  for (TPanel* p : {P_Role, P_Secure, P_Change_L_Name, P_UART, P_hw_flow, Panel1})
    p->SetAlign(TAlign::alClient);
  HideFunctionPanels();
  Panel1->SetVisible(true);
  SetHeight(kMinHeight);
  SetWidth(kMinWidth);
}

void TForm1::SetStatusTip(const String& text) { StatusBar1->Panels(0)->SetText(text); }

// Shares a change in width between the panels. The tip and address panels each take a third of it,
// the version panel stays fixed, and the third panel gets the rest, including what the integer
// division drops. At a window width of 540 the first layout is 130, 170, 175 and 65; if window and
// bar then grow by 90, it becomes 160, 200, 205 and 65.
void TForm1::FormResize(TObject*) {
  if (!StatusBar1 || StatusBar1->PanelCount() < 4) return;  // still loading
  int p0, p1, p3 = kVersionWidth;
  if (LastPanelWidths[0] == 0) {
    p0 = kTipMin;
    p1 = kAddressMin;
  } else {
    int d = (StatusBar1->Width() - LastBarWidth) / 3;
    p0 = LastPanelWidths[0] + d;
    p1 = LastPanelWidths[1] + d;
  }
  // Shrinking gives a negative share, which could push these two below their minimum.
  p0 = std::max(p0, kTipMin);
  p1 = std::max(p1, kAddressMin);
  int p2 = Width() - p0 - p1 - p3;
  const int widths[4] = {p0, p1, p2, p3};
  for (int i = 0; i < 4; ++i) {
    StatusBar1->Panels(i)->SetWidth(widths[i]);
    LastPanelWidths[i] = widths[i];
  }
  // Kept for the next call, which measures its change from this width.
  LastBarWidth = StatusBar1->Width();
  StatusBar1->Panels(3)->SetText(kVersion);
}

// Corrects the proposed size through the references and leaves the last argument alone, so a
// resize is adjusted here but not refused.
void TForm1::FormCanResize(TObject*, int& NewWidth, int& NewHeight, bool&) {
  if (NewWidth < kMinWidth) NewWidth = kMinWidth;
  if (NewHeight < kMinHeight) NewHeight = kMinHeight;
}

void TForm1::StatusBar1DrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect) {
  // The style is set only where it differs, so later paints leave the panels unchanged.
  for (int i = 0; i < StatusBar->PanelCount(); ++i)
    if (StatusBar->Panels(i)->Style() != TStatusPanelStyle::psOwnerDraw)
      StatusBar->Panels(i)->SetStyle(TStatusPanelStyle::psOwnerDraw);
  TCanvas& canvas = StatusBar->Canvas();
  canvas.Font = Font();
  canvas.Font.Name = "Arial";
  canvas.Font.SetSize(Font().Size() - 1);
  canvas.Font.Color = clBlack;
  canvas.FillRect(Rect);
  // Rect is const, so DrawText gets a copy of its own.
  TRect r = Rect;
  canvas.DrawText(Panel->Text(), r, DT_SINGLELINE);
}
