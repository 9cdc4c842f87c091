#pragma once
// The progress window shown while SET writes the changed settings.
#include "vcl/vcl.h"

class TprogressForm : public vcl::TForm {
 public:
  explicit TprogressForm(vcl::TComponent* owner);
  const char* ClassName() const override { return "TprogressForm"; }

  vcl::TProgressBar* pbSet = nullptr;
};

extern TprogressForm* progressForm;
