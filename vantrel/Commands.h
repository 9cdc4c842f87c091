#pragma once
// The four commands; each prints its output and returns the exit status.
#include "CommandLine.h"
#include "SettingValues.h"

namespace vantrel {

// Bad usage: the reason on stderr and, with --json, the ports named so far
// as unchanged; exit status 2.
int UsageFailure(const Invocation& in, const std::string& error);

// Bad usage found after the command line was read (a bad value, a profile
// that cannot be read): the reason on stderr and, with --json, every port
// named as unchanged; exit status 2.
// For a write, `checked` are the keys that passed their checks, listed as
// not sent.
int Refuse(const Invocation& in, const std::string& error,
           const std::vector<Assignment>& checked = {});

// All of `text` on stdout; false, told on stderr, when it could not be written.
bool Print(const std::string& text);

int RunPorts(const Invocation& in);
int RunDetect(const Invocation& in);
int RunRead(const Invocation& in);
int RunWrite(const Invocation& in);

}  // namespace vantrel
