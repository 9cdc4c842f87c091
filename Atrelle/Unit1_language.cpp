// The reply parser: every recognised answer in rxText goes into the controls
// (query answers) or into confirmedSettings (setting confirmations). Each
// pass searches the whole text from its start, so the earliest answer of a
// key keeps winning; a step that wants fresh answers empties the text first.
#include <cstdint>

#include "AtLanguage.h"
#include "Unit1.h"

using namespace vcl;
using atrelle::CutFlag;
using atrelle::CutText;
using atrelle::FindKey;

namespace {
void SelectFlag(const String& value, TRadioButton* zero, TRadioButton* one) {
  if (value == "0")
    zero->SetChecked(true);
  else if (value == "1")
    one->SetChecked(true);
}

void ConfirmFlag(const String& value, std::int32_t& field) {
  if (value == "0")
    field = 0;
  else if (value == "1")
    field = 1;
}
}  // namespace

void TserialForm::ParseReplies() {
  const String& rx = rxText;
  const auto at = [&rx](const char* key) { return FindKey(rx, key, 4); };
  std::int32_t p;

  struct Applying {
    bool& flag;
    explicit Applying(bool& f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
  } applying(applyingReplies_);

  if ((p = at("GDM:")) > 0) SelectFlag(CutFlag(rx, p), rbMaster, rbSlave);
  if ((p = at("GDD:")) > 0) SelectFlag(CutFlag(rx, p), rbDisD, rbDisE);
  if ((p = at("GAC:")) > 0) SelectFlag(CutFlag(rx, p), rbACD, rbACE);
  if ((p = at("GPC:")) > 0) edLocalPC->SetText(CutText(rx, p));
  if ((p = at("GBD:")) > 0) edLocalBD->SetText(CutText(rx, p));
  if ((p = at("GRB:")) > 0) edRemoteBD->SetText(CutText(rx, p));
  if ((p = at("GDN:")) > 0) edLocalDN->SetText(CutText(rx, p));
  if ((p = at("GUR:")) > 0) hUR->SetText(CutText(rx, p));
  if ((p = at("GUS:")) > 0) hUS->SetText(CutText(rx, p));
  if ((p = at("GUP:")) > 0) hUP->SetText(CutText(rx, p));

  TAdapterSettings& c = confirmedSettings;
  if ((p = at("SDM:")) > 0) ConfirmFlag(CutFlag(rx, p), c.DM);
  if ((p = at("SDD:")) > 0) ConfirmFlag(CutFlag(rx, p), c.DD);
  if ((p = at("SAC:")) > 0) ConfirmFlag(CutFlag(rx, p), c.AC);
  if ((p = at("SDN:")) > 0) c.DN = CutText(rx, p);
  if ((p = at("SPC:")) > 0) c.PC = CutText(rx, p);
  if ((p = at("SRB:")) > 0) c.RB = CutText(rx, p);
  if ((p = at("SUR:")) > 0) c.UR = atrelle::Number(CutText(rx, p));
  if ((p = at("SUS:")) > 0) c.US = atrelle::Number(CutText(rx, p));
  if ((p = at("SUP:")) > 0) c.UP = atrelle::Number(CutText(rx, p));
}
