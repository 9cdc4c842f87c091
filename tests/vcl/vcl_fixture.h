#pragma once
// An application on a virtual clock, headless: what every model test runs on.
#include <gtest/gtest.h>

#include "vcl/vcl.h"

namespace vcl {
inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << "{" << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height() << "}";
}
}  // namespace vcl

namespace vcl::testing {

class VclTest : public ::testing::Test {
 protected:
  VclTest() {
    app_ = std::make_unique<TApplication>();
    app_->scheduler().SetClock(&clock_);
    app_->SetTitle("Test");
  }
  ~VclTest() override { app_.reset(); }

  Scheduler& sched() { return app_->scheduler(); }
  TApplication& app() { return *app_; }

  VirtualClock clock_;
  std::unique_ptr<TApplication> app_;
};

}  // namespace vcl::testing
