#pragma once
// The whole of a small file, bounded: a FIFO would block the reader for ever
// and a link to a device could feed it without end, so only a regular file
// (or, where a user names one, a pipe) of sane size is read.
#include <cstddef>
#include <string>

#include "files/file_ops.h"

namespace files {

enum class ReadOutcome {
  Whole,     // `text` holds all of it
  Missing,   // ENOENT
  Failed,    // could not be read (a folder: EISDIR); `error` says why
  NotAFile,  // a device, a FIFO, a socket: not read at all
  TooLarge,  // more than the limit
};

struct ReadLimits {
  size_t maxBytes = size_t{1} << 20;
  bool pipes = false;  // take a FIFO (`<(...)`) too, waiting for its writer
};

struct WholeRead {
  ReadOutcome outcome = ReadOutcome::Whole;
  IoResult error;  // for all but Whole
  bool whole() const { return outcome == ReadOutcome::Whole; }
};

// `text` is empty unless the outcome is Whole.
WholeRead ReadWhole(const std::string& path, std::string& text, const ReadLimits& limits = {},
                    FileOps& ops = DefaultFileOps());

}  // namespace files
