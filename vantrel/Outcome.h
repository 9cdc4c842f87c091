#pragma once
// What became of one port, and the exit status it stands for. The tool exits
// with the worst outcome of all its ports.
namespace vantrel {

enum class Outcome {
  Done = 0,          // everything asked was done and confirmed
  NotDone = 1,       // an adapter refused, did not answer or did not confirm
  BadValue = 2,      // bad usage, or a value the adapter at hand cannot take
  OpenFailed = 3,    // the port could not be opened
  OutputFailed = 4,  // the results could not be written to standard output
};

inline Outcome Worse(Outcome a, Outcome b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

}  // namespace vantrel
