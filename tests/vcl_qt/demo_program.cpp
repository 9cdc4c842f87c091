// A small program on the Qt widget set for the end-to-end harness's own
// test: one form with the controls the harness drives by name.

#include "vcl/WidgetSet.h"
#include "vcl/vcl.h"

namespace {

class TDemoForm : public vcl::TForm {
 public:
  // Builds the whole form in code. The names given here are what the harness finds the controls
  // by, so renaming one breaks its scripts.
  explicit TDemoForm(vcl::TComponent* owner) : TForm(owner) {
    SetName("DemoForm");
    // The caption ends in the single byte E9, not UTF-8, so it also exercises the conversion of
    // model text for the window title.
    SetCaption("Peer demo \xE9");
    SetBorderStyle(vcl::TBorderStyle::bsDialog);
    SetPosition(vcl::TPosition::poDesktopCenter);
    SetClientWidth(300);  // the window shows 300 x 200 inside the dialog frame
    SetClientHeight(200);
    check = Make<vcl::TCheckBox>("cbFlow", 16, 16, 150, 20);
    check->SetCaption("Flow control");
    edit = Make<vcl::TEdit>("edName", 16, 48, 150, 22);
    list = Make<vcl::TComboBox>("cbParity", 16, 80, 150, 22);
    list->SetStyle(vcl::TComboBoxStyle::csDropDownList);
    list->Items().Assign({"None", "Even", "Odd"});
    list->SetItemIndex(0);
    save = Make<vcl::TBitBtn>("btnSave", 180, 16, 100, 30);
    save->SetCaption("SAVE");
    save->SetGlyph("save");
    // Reads edit and status when clicked, not now, so it may be set before status is made. Any
    // answer but Yes, closing the box included, gives "not saved".
    save->OnClick = [this](vcl::TObject*) {
      const int answer = vcl::Application->MessageBox("Save \"" + edit->Text() + "\"?", "Save",
                                                      vcl::MB_YESNO | vcl::MB_ICONQUESTION);
      status->SetCaption(answer == vcl::IDYES ? "saved" : "not saved");
    };
    status = Make<vcl::TLabel>("lblStatus", 16, 120, 200, 20);
  }

  // The form owns each control and is its parent. SetParent comes last, so the control joins the
  // form with its name and bounds already set.
  template <class T>
  T* Make(const char* name, int left, int top, int width, int height) {
    auto* c = new T(this);
    c->SetName(name);
    c->SetBounds(left, top, width, height);
    c->SetParent(this);
    return c;
  }

  vcl::TCheckBox* check;
  vcl::TEdit* edit;
  vcl::TComboBox* list;
  vcl::TBitBtn* save;
  vcl::TLabel* status;
};

TDemoForm* DemoForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
  vcl::TApplication application;
  // The widget set has to be in place before the form is created and run, since it supplies the
  // windows.
  application.SetWidgetSet(vcl::CreateChosenWidgetSet(argc, argv));
  application.CreateForm(DemoForm);
  application.Run();
  return 0;
}
