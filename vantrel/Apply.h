#pragma once
// `vantrel apply PROFILE [PORT...]`: a profile's settings, and a manifest's
// per-adapter values, given to each adapter for the keys its generation
// has, writing only what differs; with --watch, to each adapter plugged in.
#include "CommandLine.h"

namespace vantrel {

int RunApply(const Invocation& in);

}  // namespace vantrel
