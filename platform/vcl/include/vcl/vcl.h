#pragma once
// Everything a unit of the programs uses from the component layer.
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/StoredForm.h"
#include "vcl/SysUtils.h"
