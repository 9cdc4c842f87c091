#include "vantrel/Secrets.h"

#include <atomic>

#include "comm/trace.h"

namespace vantrel {

namespace {
std::atomic<bool> shown{false};
}  // namespace

bool IsSecretKey(std::string_view key) { return key == "pin" || key == "PC"; }

void ShowSecrets(bool show) { shown = show; }
bool SecretsShown() { return shown.load(); }

std::string Masked(std::string_view key, const std::string& value) {
  return IsSecretKey(key) && !SecretsShown() ? std::string(kMasked) : value;
}

void HideSecret(const std::string& value) { comm::HideInTrace(value); }

}  // namespace vantrel
