#pragma once
// The four commands; each prints its output and returns the exit status.
#include "CommandLine.h"

namespace vantrel {

// Bad usage: the reason on stderr and, with --json, the ports named so far
// as unchanged; exit status 2.
int UsageFailure(const Invocation& in, const std::string& error);

int RunPorts(const Invocation& in);
int RunDetect(const Invocation& in);
int RunRead(const Invocation& in);
int RunWrite(const Invocation& in);

}  // namespace vantrel
