// The stored-form loader on any text: it builds the form or throws its own
// error naming the line, nothing else.
#include <cstdint>
#include <string_view>

#include "vcl/Forms.h"
#include "vcl/StoredForm.h"

namespace {

// The constructor does the whole test, loading the text into the form being built. Only EFormError
// is swallowed there; any other exception leaves the entry point uncaught and ends the run.
class TFuzzForm : public vcl::TForm {
 public:
  explicit TFuzzForm(std::string_view text) : TForm(nullptr) {
    try {
      vcl::LoadStoredForm(*this, text,
                          {VCL_FIELD(Panel1), VCL_FIELD(Label1), VCL_FIELD(ComboBox1),
                           VCL_FIELD(BitBtn1), VCL_FIELD(StatusBar1), VCL_FIELD(Timer1)},
                          {VCL_METHOD(TFuzzForm, FormCreate), VCL_METHOD(TFuzzForm, FormClose),
                           VCL_METHOD(TFuzzForm, FormCanResize),
                           VCL_METHOD(TFuzzForm, BitBtn1Click), VCL_METHOD(TFuzzForm, DrawPanel)});
    } catch (const vcl::EFormError&) {
    }
  }
  const char* ClassName() const override { return "TFuzzForm"; }

  // These initializers run before the constructor's body, so the loader starts from null pointers.
  vcl::TPanel* Panel1 = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TComboBox* ComboBox1 = nullptr;
  vcl::TBitBtn* BitBtn1 = nullptr;
  vcl::TStatusBar* StatusBar1 = nullptr;
  vcl::TTimer* Timer1 = nullptr;

  void FormCreate(vcl::TObject*) {}
  void FormClose(vcl::TObject*, vcl::TCloseAction&) {}
  void FormCanResize(vcl::TObject*, int&, int&, bool&) {}
  void BitBtn1Click(vcl::TObject*) {}
  void DrawPanel(vcl::TStatusBar*, vcl::TStatusPanel*, const vcl::TRect&) {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Static, so the pointer stored below stays valid for every input that follows.
  static vcl::TApplication application;  // timers need one
  vcl::Application = &application;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new form for each input, destroyed before the return, so no control carries over to the
  // next. The view carries its size, as the bytes need not end in a zero.
  TFuzzForm form(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
