#pragma once
// The commands; each prints its output and returns the exit status.
#include "vantrel/CommandLine.h"
#include "vantrel/Results.h"
#include "vantrel/SettingValues.h"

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

using TextOf = std::string (*)(const PortReport&);
using JsonOf = std::string (*)(const PortReport&);

// What read, write and apply print: with --json one list of `json`, else one
// `text` block per port that got that far and, with several ports, a
// summary; the reasons on stderr. False when stdout could not be written.
bool PrintReports(const Invocation& in, const std::vector<PortReport>& reports, TextOf text,
                  JsonOf json);

// The worst outcome of all ports and `also`, output failures included;
// 130 after an interrupt.
int ExitStatus(const std::vector<PortReport>& reports, bool printed, Outcome also = Outcome::Done);

int RunPorts(const Invocation& in);
int RunDetect(const Invocation& in);
int RunRead(const Invocation& in);
int RunWrite(const Invocation& in);
int RunRestart(const Invocation& in);

}  // namespace vantrel
