#pragma once
// A PIN given without the command line, where every process of the machine
// could read it (/proc/PID/cmdline): `pin=-` reads it from standard input,
// `--pin-file FILE` from a file only its owner may read.
#include <string>

#include "vantrel/CommandLine.h"

namespace vantrel {

// Puts the PIN in place of pin=- (PC=-) and adds --pin-file's as write's
// `pin=` word or as apply's `pin`; false with the reason, before any port.
bool TakeSecretInputs(Invocation& in, std::string& error);

// The first line of `path`, refused when others than its owner may read it.
bool ReadPinFile(const std::string& path, std::string& pin, std::string& error);

}  // namespace vantrel
