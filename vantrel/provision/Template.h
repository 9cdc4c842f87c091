#pragma once
// Values that differ per adapter: "Shop-{address_last4}" becomes "Shop-9A3F"
// on the adapter whose address ends in 9A3F.
#include <string>
#include <string_view>

namespace vantrel {

// What a run knows of one adapter before it writes anything.
struct AdapterIdentity {
  std::string port;       // COMn, or the path given
  std::string device;     // the terminal device
  std::string usbSerial;  // empty when not a USB adapter or none is given
  std::string address;    // the adapter's Bluetooth address as it reports it
  int n = 0;              // its place in this run, from 1
};

// The address as twelve upper-case hex digits, separators dropped; empty
// when it is no address.
std::string NormalizedAddress(std::string_view address);

// False, with the reason, for an unknown placeholder or a lone brace; known
// ones are {address} {address_last4} {usb_serial} {n}; "{{" and "}}" stand for
// the braces themselves. Checked before any adapter is touched.
bool CheckTemplate(std::string_view value, std::string& error);

// The value for this adapter; false when it needs what the adapter lacks
// (no USB serial number, no address).
bool ExpandTemplate(std::string_view value, const AdapterIdentity& adapter, std::string& out,
                    std::string& error);

}  // namespace vantrel
