#pragma once
// The self-pipe behind TApplication::EndOnSignals: the signal handler writes
// the signal's number to a pipe and does nothing else; the message loop
// reads it.
namespace vcl::detail {

// Installs the handler for SIGINT, SIGTERM and SIGHUP, each unless it is
// ignored (nohup leaves SIGHUP ignored, a shell a background job's SIGINT).
// Returns the pipe's read end (non-blocking), -1 when there is no pipe.
int InstallEndSignals();

// The next signal that arrived, 0 when none.
int TakeEndSignal(int fd);

}  // namespace vcl::detail
