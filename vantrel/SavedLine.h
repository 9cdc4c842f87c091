#pragma once
// A port's line settings and modem lines as the tool found them, put back
// when it is done with the port: on success, on error and on a signal.
//
// Kept on a descriptor of its own, opened before the port layer makes the
// line raw, so what is saved is what the port held before we came.
#include <string>

#include "comm/status.h"

namespace vantrel {

class SavedLine {
 public:
  SavedLine() = default;
  ~SavedLine() { Restore(); }
  SavedLine(const SavedLine&) = delete;
  SavedLine& operator=(const SavedLine&) = delete;

  // Opens `device` and keeps its settings; fails with the OS reason.
  comm::Status Take(const std::string& device);
  // Puts them back and closes the descriptor; does nothing when none is held.
  void Restore();
  // Closes the descriptor without touching the line (the port was never ours).
  void Forget();

  // From a signal handler: puts every held line back at once, without locks
  // or allocation (the process ends right after).
  static void RestoreAllNow();

 private:
  int slot_ = -1;
};

}  // namespace vantrel
