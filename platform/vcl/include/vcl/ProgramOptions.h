#pragma once
// What a desktop program answers from its command line before any window
// opens: --help (-h) prints its usage, --version its version, both on
// standard output, and the program ends. Every other argument is left to the
// widget set (Qt's -platform, -display, ...).
#include <optional>
#include <string_view>

namespace vcl {

// The exit status when the program should end here, nullopt to go on.
std::optional<int> AnswerProgramOptions(int argc, char** argv, std::string_view usage,
                                        std::string_view versionLine);

}  // namespace vcl
