#pragma once
// The four commands; each prints its output and returns the exit status.
#include "CommandLine.h"

namespace vantrel {

int RunPorts(const Invocation& in);
int RunDetect(const Invocation& in);
int RunRead(const Invocation& in);
int RunWrite(const Invocation& in);

}  // namespace vantrel
