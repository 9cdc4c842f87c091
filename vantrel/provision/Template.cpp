/*
 * Expands placeholders in a setting's value. Walk does the scanning for both public functions and
 * asks a callback for each placeholder's text: CheckTemplate's callback only tests the name, while
 * ExpandTemplate's looks up the adapter's data. A name added to one callback must be added to the
 * other.
 */
#include "vantrel/provision/Template.h"

#include <cctype>

namespace vantrel {

namespace {

// Walks the value; `field` is called for each placeholder's name and returns
// its text, or false.
template <typename Field>
bool Walk(std::string_view value, std::string& out, std::string& error, Field field) {
  out.clear();
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Doubled braces are tested first, so they never open or close a placeholder: with n = 7,
    // "{{{n}}}" gives "{", then "7", then "}".
    if ((c == '{' || c == '}') && i + 1 < value.size() && value[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '}') {
      error = "a lone '}' (write '}}' for the brace itself)";
      return false;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    const size_t end = value.find('}', i);
    if (end == std::string_view::npos) {
      error = "a '{' without its '}' (write '{{' for the brace itself)";
      return false;
    }
    std::string text;
    if (!field(value.substr(i + 1, end - i - 1), text, error)) return false;
    // Inserted text is not scanned again, so a brace inside a serial number stays as it is.
    out += text;
    i = end;
  }
  return true;
}

bool Known(std::string_view name) {
  return name == "address" || name == "address_last4" || name == "usb_serial" || name == "n";
}

}  // namespace

std::string NormalizedAddress(std::string_view address) {
  std::string hex;
  for (char c : address) {
    if (c == ':' || c == '-' || c == ' ' || c == '.') continue;
    // The cast matters: isxdigit is undefined for negative char values.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Twelve digits or nothing: "00:11:22:aa:bb:cc" gives "001122AABBCC", while eleven digits give
  // an empty string, which callers take as no address.
  return hex.size() == 12 ? hex : std::string();
}

bool CheckTemplate(std::string_view value, std::string& error) {
  std::string ignored;
  return Walk(value, ignored, error, [](std::string_view name, std::string&, std::string& why) {
    if (Known(name)) return true;
    why = "unknown placeholder {" + std::string(name) +
          "} (known: {address} {address_last4} {usb_serial} {n})";
    return false;
  });
}

bool ExpandTemplate(std::string_view value, const AdapterIdentity& adapter, std::string& out,
                    std::string& error) {
  return Walk(value, out, error,
              [&adapter](std::string_view name, std::string& text, std::string& why) {
                // The number and the serial come before the address lookup, so a value using only
                // these works for an adapter without an address.
                if (name == "n") {
                  text = std::to_string(adapter.n);
                  return true;
                }
                if (name == "usb_serial") {
                  text = adapter.usbSerial;
                  if (text.empty()) why = "{usb_serial}: the adapter has no USB serial number";
                  return !text.empty();
                }
                const std::string address = NormalizedAddress(adapter.address);
                if (address.empty()) {
                  why = "{" + std::string(name) + "}: the adapter gave no address";
                  return false;
                }
                if (name == "address") {
                  text = address;
                  return true;
                }
                if (name == "address_last4") {
                  // A normalized address has twelve digits, so this takes those from index 8 on.
                  text = address.substr(address.size() - 4);
                  return true;
                }
                why = "unknown placeholder {" + std::string(name) + "}";
                return false;
              });
}

}  // namespace vantrel
