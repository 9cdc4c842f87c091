#pragma once
// The library's exception classes and the number conversions the programs use.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vcl {

using String = std::string;  // bytes; Latin-1 at the Qt boundary

class Exception : public std::exception {
 public:
  explicit Exception(String message, String detail = {})
      : message_(std::move(message)), detail_(std::move(detail)) {}
  const String& Message() const { return message_; }
  // Why, when the message alone does not say: the exception box's second line.
  const String& Detail() const { return detail_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
  String detail_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

class EListError : public Exception {
 public:
  using Exception::Exception;
};

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// Raises EConvertError "'abc' is not a valid integer value" unless the whole
// text (blanks around it allowed, optional sign, decimal or $hex) is a 32-bit integer.
int StrToInt(const String& text);
String IntToStr(long long value);

// The runtime's atol: leading white space, optional sign, digits up to the
// first other character; 0 without digits. Saturates instead of overflowing.
long Atol(std::string_view text);

// printf-style formatting into a String.
String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vcl
