/*
 * Answers the help and version options on standard output and returns an exit status, or nothing
 * when the program should carry on.
 */
#include "vcl/ProgramOptions.h"

#include <cstdio>
#include <string_view>

namespace vcl {

std::optional<int> AnswerProgramOptions(int argc, char** argv, std::string_view usage,
                                        std::string_view versionLine) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view answer;
    if (arg == "--help" || arg == "-h") {
      answer = usage;
    } else if (arg == "--version") {
      answer = versionLine;
    } else {
      continue;
    }
    // A short write or a failed flush returns 1, so lost output shows in the exit status.
    const bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
    return std::fflush(stdout) == 0 && written ? 0 : 1;
  }
  return std::nullopt;
}

}  // namespace vcl
