#pragma once
// --help and --version texts.
#include <string>

namespace vantrel {

std::string ToolHelp();
// Help of one command (ports, detect, read, write).
std::string CommandHelp(const std::string& command);
std::string VersionText();

}  // namespace vantrel
