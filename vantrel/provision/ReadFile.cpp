/*
 * Reads a whole file through files::ReadWhole and turns the outcome into true, or into false with
 * a reason that starts with the path and so names the file at fault.
 */
#include "vantrel/provision/ReadFile.h"

#include <cstring>

#include "files/read_whole.h"

namespace vantrel {

bool ReadSmallFile(const std::string& path, std::string& content, std::string& error,
                   files::FileOps& ops) {
  // A pipe too: `vantrel apply <(make-profile)`.
  const files::WholeRead read = files::ReadWhole(path, content, {.pipes = true}, ops);
  switch (read.outcome) {
    case files::ReadOutcome::Whole:
      return true;
    case files::ReadOutcome::NotAFile:
      error = path + ": not a file";
      return false;
    case files::ReadOutcome::TooLarge:
      error = path + ": larger than 1 MiB";
      return false;
    // Both outcomes carry an errno value, which strerror puts into words.
    case files::ReadOutcome::Missing:
    case files::ReadOutcome::Failed:
      error = path + ": " + std::strerror(read.error.err);
      return false;
  }
  return false;
}

}  // namespace vantrel
