/*
 * Checks how an errno value becomes a Status. A table of errno values and expected kinds drives
 * one parameterised test: each row goes through Status::FromErrno, which must keep the number,
 * pick the kind and report failure. A plain test then pins the message text, with and without a
 * system error behind it.
 */
#include "comm/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace comm::testing {
namespace {

struct ErrnoCase {
  int err;
  ErrorKind kind;
};

class ErrnoMapping : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoMapping, KeepsErrnoAndMapsKind) {
  Status s = Status::FromErrno(GetParam().err);
  EXPECT_EQ(s.kind, GetParam().kind) << KindName(s.kind);
  EXPECT_EQ(s.sysErrno, GetParam().err);
  EXPECT_FALSE(s.ok());
}

// The errno number is the suffix of the test's name, so it must be unique: on Linux EAGAIN equals
// EWOULDBLOCK, and a row for it would give a duplicate name.
INSTANTIATE_TEST_SUITE_P(
    Errnos, ErrnoMapping,
    ::testing::Values(ErrnoCase{ENOENT, ErrorKind::NotFound},
                      ErrnoCase{ENODEV, ErrorKind::NotFound}, ErrnoCase{ENXIO, ErrorKind::NotFound},
                      ErrnoCase{EBUSY, ErrorKind::InUse}, ErrnoCase{EWOULDBLOCK, ErrorKind::InUse},
                      ErrnoCase{EACCES, ErrorKind::Permission},
                      ErrnoCase{EPERM, ErrorKind::Permission},
                      ErrnoCase{ENOTTY, ErrorKind::Unsupported},
                      ErrnoCase{EINVAL, ErrorKind::Unsupported}, ErrnoCase{EIO, ErrorKind::Io},
                      ErrnoCase{EMFILE, ErrorKind::Io},
                      // A failure without errno must not read as success.
                      ErrnoCase{0, ErrorKind::Io}),
    [](const auto& info) { return "errno" + std::to_string(info.param.err); });

TEST(StatusMessage, NamesKindAndSystemText) {
  EXPECT_EQ(Status::FromErrno(EBUSY).Message(), "in use: Device or resource busy");
  EXPECT_EQ(Status::Of(ErrorKind::Unsupported).Message(), "unsupported");
  EXPECT_TRUE(Status::Ok().ok());
}

}  // namespace
}  // namespace comm::testing
