#pragma once
// The progress window shown while SET writes the changed settings.
#include "vcl/vcl.h"

// The controls of the stored form (Unit2.dfm), each as X(class, name): the
// members below and the field list the loader binds are made from this list.
#define TPROGRESSFORM_CONTROLS(X) X(TProgressBar, pbSet)

class TprogressForm : public vcl::TForm {
 public:
  explicit TprogressForm(vcl::TComponent* owner);
  const char* ClassName() const override { return "TprogressForm"; }

  TPROGRESSFORM_CONTROLS(VCL_CONTROL_MEMBER)
};

extern TprogressForm* progressForm;
