#pragma once
// SHA-256, for the ledger to name the profile and manifest a run used.
#include <string>
#include <string_view>

namespace vantrel {

// The digest of `bytes` as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace vantrel
