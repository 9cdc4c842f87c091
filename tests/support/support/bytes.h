#pragma once
// Byte strings written as numbers, as frames and replies are given.
#include <initializer_list>
#include <string>

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}
