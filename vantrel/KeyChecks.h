#pragma once
// What can be told of a write's keys before any adapter is asked: keys that
// contradict each other, and the other generation's key for the same thing.
#include <string>
#include <vector>

#include "SettingValues.h"

namespace vantrel {

// The first contradiction among second-generation assignments (a master
// with slave options, an address a master or remote_set cannot use), or
// empty.
std::string CheckTogether(const std::vector<Assignment>& assignments);

// The key of the other generation for the same setting ("DN" -> "name"),
// or empty when that generation has none.
std::string CounterpartKey(const std::string& key);

}  // namespace vantrel
