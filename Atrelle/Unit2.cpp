/*
 * Loads the progress window from its stored form and gives its bar a name for screen readers.
 */
#include "Atrelle/Unit2.h"

namespace atrelle_forms {
extern const char Unit2[];
}

TprogressForm* progressForm = nullptr;

TprogressForm::TprogressForm(vcl::TComponent* owner) : TForm(owner) {
  vcl::LoadStoredForm(*this, atrelle_forms::Unit2, {TPROGRESSFORM_CONTROLS(VCL_CONTROL_FIELD)}, {});
  pbSet->SetAccessibleName("Writing the settings");
}
