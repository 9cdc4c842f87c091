#pragma once
// PORT as the user gives it (COMn or a device path) and as the tool shows it.
#include <string>
#include <vector>

namespace vantrel {

struct NamedPort {
  std::string given;
  std::string port;    // "COM3"; a path that no COM name maps to stays a path
  std::string device;  // empty when the name resolves to nothing
};

NamedPort NamePort(const std::string& given);

// Every COM name the map resolves, ascending.
std::vector<std::string> AllComNames();

}  // namespace vantrel
