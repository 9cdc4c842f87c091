#pragma once
// A PIN is a secret: output shows it as ******** unless the user asks for it
// (--show-secrets), and no message, note or ledger line ever holds it.
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr std::string_view kMasked = "********";

// pin, or the first generation's AT key for it.
bool IsSecretKey(std::string_view key);

// Whether output shows secrets: set once from the command line.
void ShowSecrets(bool shown);
bool SecretsShown();

// `value` of `key` as output shows it.
std::string Masked(std::string_view key, const std::string& value);

// The port layer's trace masks this PIN from now on.
void HideSecret(const std::string& value);

}  // namespace vantrel
