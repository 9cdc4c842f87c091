#pragma once
// Opening many ports at once: one look at which other processes hold them.
namespace comm {

// While one lives, every Port::Open in the process shares one scan of the
// other processes' open files, taken at the first open that needs it,
// instead of a scan per port (thousands of system calls each on a busy
// machine). For a batch of ports opened together, not for a long-running
// program.
class OneHolderScan {
 public:
  OneHolderScan();
  ~OneHolderScan();
  OneHolderScan(const OneHolderScan&) = delete;
  OneHolderScan& operator=(const OneHolderScan&) = delete;
};

}  // namespace comm
