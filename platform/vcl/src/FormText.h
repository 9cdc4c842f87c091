#pragma once
// The parsed text of a stored form: objects with their properties, before
// anything is created. Private to the loader.
#include <string_view>
#include <vector>

#include "vcl/SysUtils.h"

namespace vcl::formtext {

struct Property;

struct Item {
  int line = 0;
  std::vector<Property> props;
};

struct Value {
  enum Kind { Int, Str, Ident, Set, List, Collection } kind = Int;
  int line = 0;
  long long i = 0;
  String s;                 // Str text, Ident name
  std::vector<String> set;  // Set members
  std::vector<Value> list;  // List elements
  std::vector<Item> items;  // Collection items
};

struct Property {
  String name;  // dotted names stay whole ("Font.Name")
  Value value;
  int line = 0;
};

struct Object {
  String name, className;
  int line = 0;
  std::vector<Property> props;
  std::vector<Object> children;
};

// What is wrong on which line of a stored form: Parse throws it for text
// that is not one, the loader for what it cannot build.
struct LineError {
  int line;
  String what;
};
Object Parse(std::string_view text);

}  // namespace vcl::formtext
