// Loading forms from their stored text.
#include <gtest/gtest.h>

#include "vcl_fixture.h"

namespace vcl::testing {
namespace {

// A small form class as the programs write them: fields, handlers, a table.
class TSampleForm : public TForm {
 public:
  TSampleForm(TComponent* owner, std::string_view text) : TForm(owner) {
    // Both tables bind by name: an object fills the field spelled like it, and a stored handler
    // name looks up a method here. A listed field that no object matches makes the load throw, as
    // does a stored handler name missing from the method table, so a renamed object or handler
    // must be changed in the text and here together.
    LoadStoredForm(
        *this, text,
        {VCL_FIELD(Panel1), VCL_FIELD(lbTitle), VCL_FIELD(cbBaud), VCL_FIELD(btnSet),
         VCL_FIELD(rbSlave), VCL_FIELD(Timer1), VCL_FIELD(StatusBar1), VCL_FIELD(shLamp)},
        {VCL_METHOD(TSampleForm, FormCreate), VCL_METHOD(TSampleForm, FormClose),
         VCL_METHOD(TSampleForm, FormCanResize), VCL_METHOD(TSampleForm, btnSetClick),
         VCL_METHOD(TSampleForm, StatusBar1DrawPanel), VCL_METHOD(TSampleForm, Timer1Timer)});
  }
  // The sample's root object names this same class; a root declared as TForm2 is refused with "not
  // a TForm2".
  const char* ClassName() const override { return "TSampleForm"; }

  // Null until the load in the constructor fills them. The declared type counts too: storing
  // shLamp as a TLabel fails instead of leaving a mistyped pointer.
  TPanel* Panel1 = nullptr;
  TLabel* lbTitle = nullptr;
  TComboBox* cbBaud = nullptr;
  TBitBtn* btnSet = nullptr;
  TRadioButton* rbSlave = nullptr;
  TTimer* Timer1 = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TShape* shLamp = nullptr;
  // Handlers append here in the order they run, so a test can check both which ones ran and when.
  // An empty log after construction means that loading called none of the logging handlers.
  std::vector<std::string> log;

  void FormCreate(TObject*) { log.push_back("create"); }
  void FormClose(TObject*, TCloseAction&) { log.push_back("close"); }
  // Only raises the width, to at least 100, and leaves the height and the flag alone. It logs
  // nothing, so a resize shows in the resulting width and not in the log.
  void FormCanResize(TObject*, int& w, int&, bool&) { w = std::max(w, 100); }
  void btnSetClick(TObject*) { log.push_back("set"); }
  void StatusBar1DrawPanel(TStatusBar*, TStatusPanel*, const TRect&) { log.push_back("draw"); }
  void Timer1Timer(TObject*) { log.push_back("tick"); }
};

// Stored at 120 pixels per inch, so loading at 96 multiplies sizes by 96/120 = 0.8. Other tests
// edit this text by exact substring, including the indentation, and one expects an error at a
// fixed line number. Adding, moving or respacing a line here can therefore break tests that seem
// unrelated.
const char kSample[] = R"(object SampleForm: TSampleForm
  Left = 296
  Top = 268
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsDialog
  Caption = 'Atrelle Config Tool (V1.0) '
  ClientHeight = 250
  ClientWidth = 400
  Color = clBtnFace
  Constraints.MinWidth = 300
  Font.Charset = ANSI_CHARSET
  Font.Color = clWindowText
  Font.Height = -16
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  HorzScrollBar.Visible = False
  OldCreateOrder = False
  Position = poDesktopCenter
  OnCanResize = FormCanResize
  OnClose = FormClose
  OnCreate = FormCreate
  PixelsPerInch = 120
  TextHeight = 20
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 125
    Align = alTop
    BevelOuter = bvNone
    Color = $00E1FFFF
    TabOrder = 0
    object lbTitle: TLabel
      Left = 10
      Top = 10
      Width = 139
      Height = 21
      Caption = 'CON''NECT'#13#10 +
        'next'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Height = -15
      Font.Name = #26032#32048#26126#39636
      ParentFont = False
      Transparent = True
    end
    object rbSlave: TRadioButton
      Left = 10
      Top = 79
      Width = 139
      Height = 21
      Caption = 'Slave'
      Checked = True
      TabOrder = 1
      TabStop = True
    end
  end
  object cbBaud: TComboBox
    Left = 96
    Top = 137
    Width = 160
    Height = 24
    Style = csDropDownList
    ItemHeight = 16
    ItemIndex = 2
    TabOrder = 1
    Items.Strings = (
      '1200'
      '2400'
      '4800')
  end
  object btnSet: TBitBtn
    Left = 10
    Top = 170
    Width = 75
    Height = 25
    Caption = 'SET'
    TabOrder = 2
    OnClick = btnSetClick
    Kind = bkOK
  end
  object shLamp: TShape
    Left = 300
    Top = 170
    Width = 25
    Height = 25
    Brush.Color = clLime
    Pen.Color = clBtnFace
    Shape = stCircle
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 231
    Width = 400
    Height = 19
    Panels = <
      item
        Width = 200
      end
      item
        Style = psOwnerDraw
        Width = 80
      end>
    SimplePanel = False
    OnDrawPanel = StatusBar1DrawPanel
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 100
    OnTimer = Timer1Timer
    Left = 8
    Top = 8
  end
end
)";

class StoredFormTest : public VclTest {};

// Scaled values are rounded to the nearest integer: 139 * 0.8 = 111.2 gives 111, and 21 * 0.8 =
// 16.8 gives 17. The status bar's height of 19 becomes 15, so docked in a client height of 200 its
// top is 185, whatever its stored Top of 231 would scale to.
TEST_F(StoredFormTest, BuildsTheControlsAndScalesFrom120To96) {
  TSampleForm form(&app(), kSample);
  EXPECT_EQ(form.Name(), "SampleForm");
  EXPECT_EQ(form.Caption(), "Atrelle Config Tool (V1.0) ");
  EXPECT_EQ(form.BorderStyle(), TBorderStyle::bsDialog);
  EXPECT_EQ(form.BorderIcons(), biSystemMenu | biMinimize);
  EXPECT_EQ(form.Position(), TPosition::poDesktopCenter);
  EXPECT_EQ(form.ClientWidth(), 320);
  EXPECT_EQ(form.ClientHeight(), 200);
  EXPECT_EQ(form.Left(), 237);  // 296 * 0.8 = 236.8
  EXPECT_EQ(form.Constraints().MinWidth, 240);
  EXPECT_EQ(form.Font().Height, -13);  // -16 * 0.8 = -12.8
  EXPECT_EQ(form.Font().Charset, 0);
  EXPECT_EQ(form.PixelsPerInch(), 96);

  // Fatal on purpose: the checks below dereference these pointers, so a field left null has to end
  // the test here.
  ASSERT_TRUE(form.Panel1 && form.lbTitle && form.cbBaud && form.btnSet && form.rbSlave &&
              form.Timer1 && form.StatusBar1 && form.shLamp);
  EXPECT_EQ(form.Panel1->BoundsRect(), (TRect{0, 0, 320, 100}));
  EXPECT_EQ(form.Panel1->Color(), 0xE1FFFFu);
  EXPECT_EQ(form.Panel1->BevelOuter(), TBevelCut::bvNone);
  EXPECT_EQ(form.lbTitle->Parent(), form.Panel1);
  EXPECT_EQ(form.lbTitle->BoundsRect(), (TRect{8, 8, 8 + 111, 8 + 17}));
  // The doubled quote stands for one quote, #13#10 adds the line break, and the + joins the
  // literal on the next line to the same string.
  EXPECT_EQ(form.lbTitle->Caption(), "CON'NECT\r\nnext");
  // The name is stored as decimal character codes and comes back as UTF-8: #26032 is U+65B0, which
  // gives the bytes E6 96 B0.
  EXPECT_EQ(form.lbTitle->Font().Name, "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94");
  EXPECT_EQ(form.lbTitle->Font().Charset, 136);
  EXPECT_EQ(form.lbTitle->Font().Height, -12);
  EXPECT_FALSE(form.lbTitle->ParentFont());
  EXPECT_TRUE(form.lbTitle->Transparent());
  EXPECT_TRUE(form.rbSlave->Checked());
  EXPECT_TRUE(form.rbSlave->TabStop());

  EXPECT_EQ(form.cbBaud->Style(), TComboBoxStyle::csDropDownList);
  EXPECT_EQ(form.cbBaud->Items().Count(), 3);
  EXPECT_EQ(form.cbBaud->ItemIndex(), 2);  // stored before its items
  EXPECT_EQ(form.cbBaud->Text(), "4800");

  EXPECT_EQ(form.btnSet->Caption(), "SET");  // the stored caption beats the kind's
  // The text stores neither Default nor ModalResult for this button. Both come from Kind = bkOK,
  // which is stored after the caption and still must not replace it.
  EXPECT_TRUE(form.btnSet->Default());
  EXPECT_EQ(form.btnSet->ModalResult(), mrOk);
  EXPECT_EQ(form.shLamp->Shape(), TShapeType::stCircle);
  EXPECT_EQ(form.shLamp->Brush().Color, clLime);
  EXPECT_EQ(form.shLamp->Pen().Color, clBtnFace);

  // The status bar docks at the bottom; panel widths are pixels already.
  EXPECT_EQ(form.StatusBar1->BoundsRect(), (TRect{0, 185, 320, 200}));
  ASSERT_EQ(form.StatusBar1->PanelCount(), 2);
  EXPECT_EQ(form.StatusBar1->Panels(0)->Width(), 200);
  EXPECT_EQ(form.StatusBar1->Panels(1)->Style(), TStatusPanelStyle::psOwnerDraw);
}

TEST_F(StoredFormTest, BindsHandlersWithoutRunningAnyWhileLoading) {
  TSampleForm form(&app(), kSample);
  EXPECT_TRUE(form.log.empty());  // not even the radio button's check
  // Creation is a separate step: the constructor binds FormCreate, but "create" is logged only by
  // this call.
  form.DoCreate();
  form.btnSet->Click();
  // Logs "draw" once, since just the second of the two panels is owner-drawn.
  form.StatusBar1->Paint();
  // The handler turns 50 into 100, and the stored minimum of 300, scaled to 240, then has the last
  // word.
  form.SetWidth(50);
  EXPECT_EQ(form.Width(), 240);  // CanResize raised it to 100, the constraint to 240
  form.Show();
  form.Close();
  EXPECT_EQ(form.log, (std::vector<std::string>{"create", "set", "draw", "close"}));
}

TEST_F(StoredFormTest, StoredDisabledTimerNeverStarts) {
  TSampleForm form(&app(), kSample);
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_EQ(form.Timer1->Interval(), 100);
  sched().Advance(1000);
  EXPECT_TRUE(form.log.empty());
  // The interval counts from this moment, at time 1000, so advancing by 100 gives exactly one
  // tick, at 1100. The idle time before it is not made up.
  form.Timer1->SetEnabled(true);
  sched().Advance(100);
  EXPECT_EQ(form.log, std::vector<std::string>{"tick"});
}

TEST_F(StoredFormTest, TheStoredClientSizeHoldsWhereverTheBorderStyleComes) {
  // Stored after the client size, the border style still leaves it the
  // client size: the frame is added around it (a dialog frame: 6 x 29).
  for (bool after : {false, true}) {
    std::string text = kSample;
    if (after) {
      // 25 is the length of the erased line, with its two leading spaces and the newline. The line
      // goes back in before the form's own Color, the first match in the text, and so lands after
      // ClientHeight and ClientWidth.
      text.erase(text.find("  BorderStyle = bsDialog\n"), 25);
      text.insert(text.find("  Color = clBtnFace"), "  BorderStyle = bsDialog\n");
    }
    TSampleForm form(&app(), text);
    EXPECT_EQ(form.ClientWidth(), 320) << after;
    EXPECT_EQ(form.ClientHeight(), 200) << after;
    // 320 + 6 = 326 wide and 200 + 29 = 229 high. The frame is added at its full size after the
    // client area has been scaled.
    EXPECT_EQ(form.Width(), 326) << after;
    EXPECT_EQ(form.Height(), 229) << after;
  }
}

TEST_F(StoredFormTest, FormAt96IsNotScaled) {
  std::string text = kSample;
  // 19 is the length of the replaced text. With 96 stored the factor is 1, so the numbers below
  // are the stored ones.
  text.replace(text.find("PixelsPerInch = 120"), 19, "PixelsPerInch = 96");
  TSampleForm form(&app(), text);
  EXPECT_EQ(form.ClientWidth(), 400);
  EXPECT_EQ(form.Font().Height, -16);
  EXPECT_EQ(form.lbTitle->Width(), 139);
}

// Replaces the first `from` in the sample by `to`.
std::string Spoil(const std::string& from, const std::string& to) {
  std::string text = kSample;
  auto at = text.find(from);
  // A stale `from` is reported by name. The failure is not fatal, so the unchanged text is still
  // returned, and a rejection case using it would then fail as accepted too.
  if (at == std::string::npos)
    ADD_FAILURE() << "sample has no " << from;
  else
    text.replace(at, from.size(), to);
  return text;
}

// `open` `n` times, then `close` as often: text nested `n` deep.
std::string Nest(const std::string& open, const std::string& close, int n) {
  // With "(" and ")" and n = 2 this gives "(())".
  std::string text;
  for (int i = 0; i < n; ++i) text += open;
  for (int i = 0; i < n; ++i) text += close;
  return text;
}

TEST_F(StoredFormTest, RejectsWhatItDoesNotKnow) {
  // Each row breaks one thing, and `needle` pins which check must catch it. In "missing end" the
  // line removed is Panel1's: the later controls then fall inside the panel, the last end closes
  // the panel, and so the message names SampleForm. The two rows nested 100000 deep must stop at a
  // depth limit with an ordinary form error, not run out of stack.
  struct Case {
    const char* what;
    std::string text;
    const char* needle;  // part of the message
  } cases[] = {
      {"unknown class", Spoil("shLamp: TShape", "shLamp: TImage"), "unknown class TImage"},
      {"unknown property", Spoil("    Transparent = True", "    WordWrap = True"),
       "no property WordWrap"},
      {"property of another class", Spoil("    Transparent = True", "    Checked = True"),
       "no property Checked"},
      {"button property on a radio button", Spoil("      Checked = True", "      Default = True"),
       "no property Default"},
      {"unknown handler", Spoil("OnClick = btnSetClick", "OnClick = btnGoClick"),
       "no published method btnGoClick"},
      {"handler of the wrong kind", Spoil("OnClick = btnSetClick", "OnClick = FormClose"),
       "wants a TNotifyEvent"},
      {"close handler of the wrong kind", Spoil("OnClose = FormClose", "OnClose = FormCreate"),
       "wants a TCloseEvent"},
      {"draw handler of the wrong kind",
       Spoil("OnDrawPanel = StatusBar1DrawPanel", "OnDrawPanel = Timer1Timer"),
       "wants a TDrawPanelEvent"},
      {"event the class lacks", Spoil("OnTimer = Timer1Timer", "OnClick = Timer1Timer"),
       "no event OnClick"},
      {"field names no control", Spoil("object shLamp: TShape", "object shLamp2: TShape"),
       "field shLamp names no control"},
      {"field of another class", Spoil("object shLamp: TShape", "object shLamp: TLabel"),
       "field shLamp is not a TLabel"},
      {"root of another class", Spoil("SampleForm: TSampleForm", "SampleForm: TForm2"),
       "not a TForm2"},
      {"bad enum value", Spoil("Align = alTop", "Align = alMiddle"), "'alMiddle' is not a value"},
      {"bad colour", Spoil("Color = clBtnFace", "Color = clBtnFaces"), "not a colour"},
      {"wrong value type", Spoil("Width = 139", "Width = '139'"), "Width wants a number"},
      {"control inside a label",
       Spoil("      Transparent = True\n", "      object x: TPanel\n end\n"), "cannot hold"},
      {"duplicate name", Spoil("object shLamp: TShape", "object Panel1: TShape"),
       "second component"},
      {"missing end", Spoil("  end\n  object cbBaud", "  object cbBaud"),
       "'end' of SampleForm expected"},
      {"unterminated string", Spoil("'SET'", "'SET"), "unterminated string"},
      {"missing =", Spoil("Left = 296", "Left 296"), "'=' expected"},
      {"text after the end", std::string(kSample) + "end\n", "text after"},
      {"bad status panel property", Spoil("Style = psOwnerDraw", "Bevel = pbNone"),
       "status panel has no property"},
      {"string list with a number", Spoil("'2400'", "2400"), "strings only"},
      {"inherited form", Spoil("object SampleForm", "inherited SampleForm"), "not supported"},
      {"empty text", "", "'object' expected"},
      {"objects nested without end", Nest("object o: TPanel\n", "end\n", 100000),
       "nested deeper than"},
      {"lists nested without end", Spoil("Width = 139", "Width = " + Nest("(", ")", 100000)),
       "nested deeper than"},
  };
  for (const auto& c : cases) {
    try {
      // Loading happens in the constructor, so a rejected text shows up as an exception here and
      // no form object comes to exist. Any exception other than EFormError escapes the loop and
      // ends the test with the remaining rows untried.
      TSampleForm form(&app(), c.text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EFormError& e) {
      EXPECT_NE(e.Message().find(c.needle), std::string::npos) << c.what << ": " << e.Message();
      // Errors found only at the end, such as a field without a control, or in an empty text must
      // give a line as well.
      EXPECT_NE(e.Message().find("line "), std::string::npos) << c.what << ": " << e.Message();
    }
  }
}

TEST_F(StoredFormTest, ErrorNamesTheFormAndTheLine) {
  try {
    TSampleForm form(&app(), Spoil("    Transparent = True", "    Bogus = True"));
    FAIL() << "accepted";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.Message(), "Error reading form SampleForm, line 44: TLabel has no property Bogus");
  }
}

}  // namespace
}  // namespace vcl::testing

namespace vcl::testing {
namespace {

class TListsForm : public TForm {
 public:
  TListsForm(TComponent* owner, std::string_view text) : TForm(owner) {
    // No handlers are stored in this form's text, so the method table is empty.
    LoadStoredForm(*this, text, {VCL_FIELD(c_baudrate), VCL_FIELD(rdCOM)}, {});
  }
  const char* ClassName() const override { return "TListsForm"; }
  TComboBox* c_baudrate = nullptr;
  TComboBox* rdCOM = nullptr;
};

// The first combo's text is empty and so is its item 0, so looking the text up in the list would
// select 0 where -1 is wanted. The second stores its text before its items, so the index 1 can be
// settled only once the list is there.
TEST_F(StoredFormTest, StoredComboSelection) {
  TListsForm form(&app(), R"(object ListsForm: TListsForm
  object c_baudrate: TComboBox
    Style = csDropDownList
    Items.Strings = (
      ''
      '9600')
  end
  object rdCOM: TComboBox
    Text = 'COM3'
    Items.Strings = (
      'COM1'
      'COM3')
  end
end
)");
  EXPECT_EQ(form.c_baudrate->ItemIndex(), -1);  // no stored index: the empty item is not chosen
  EXPECT_EQ(form.c_baudrate->Text(), "");
  EXPECT_EQ(form.rdCOM->Text(), "COM3");
  EXPECT_EQ(form.rdCOM->ItemIndex(), 1);
}

}  // namespace
}  // namespace vcl::testing
