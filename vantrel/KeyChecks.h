#pragma once
// What can be told of a write's keys before any adapter is asked: keys that
// contradict each other.
#include <string>
#include <vector>

#include "vantrel/SettingValues.h"

namespace vantrel {

// The first contradiction among second-generation assignments (a master
// with slave options, an address a master or remote_set cannot use), or
// empty.
std::string CheckTogether(const std::vector<Assignment>& assignments);

}  // namespace vantrel
