#pragma once
// The second generation's settings groups in one table: each group's query,
// set and result opcodes and reply layout, its fields with their common
// names and value forms, the record codec and the checks that need no
// adapter. Binvane, vantrel and their docs read this table; a new group is a
// new row here, its record and codec (Frames.h), plus the code truly new.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Frames.h"
#include "protocol/Gen1Settings.h"

namespace protocol {

enum class Gen2Group { Role, Security, Uart, Name, Flow };

struct Gen2GroupInfo {
  Gen2Group group;
  std::string_view name;  // for people: "the UART setting was not stored"
  uint8_t query, set, result;
  int queryLength;  // the query reply's layout, ReplyLayoutLength
  // The result reply is exactly its result byte (flow control) rather than
  // at least that byte.
  bool resultExactlyOneByte;
};

// In the order the programs list the groups.
inline constexpr std::array<Gen2GroupInfo, 5> kGen2Groups = {{
    {Gen2Group::Role, "role", op::kRoleQuery, op::kRoleSet, op::kRoleResult, 1 + kAddressLength,
     false},
    {Gen2Group::Security, "security", op::kSecurityQuery, op::kSecuritySet, op::kSecurityResult, 2,
     false},
    {Gen2Group::Uart, "UART", op::kUartQuery, op::kUartSet, op::kUartResult, 3, false},
    {Gen2Group::Name, "name", op::kNameQuery, op::kNameSet, op::kNameResult, kNameLength, false},
    {Gen2Group::Flow, "flow control", op::kFlowQuery, op::kFlowSet, op::kFlowResult, 2, true},
}};

const Gen2GroupInfo& GroupInfo(Gen2Group g);
// The group whose query, set or result opcode this is; nullptr for others.
const Gen2GroupInfo* GroupOfOpcode(uint8_t opcode);

// bool: true or false; choice: one of `values`; rate: a baud rate (Rates.h);
// text: 8-bit text of minLength to maxLength characters.
enum class Gen2Kind { Bool, Choice, Rate, Text };

struct Gen2Field {
  std::string_view name;  // the tool's common name, shared with the first generation
  Gen2Group group;
  Gen2Kind kind;
  JsonType json;
  bool readOnly;
  std::size_t minLength, maxLength;        // a text's characters
  std::array<std::string_view, 3> values;  // a choice's values, by code (role: by name)
  std::string_view meaning;                // for people
};

// In output order.
inline constexpr std::array<Gen2Field, 12> kGen2Fields = {{
    {"role",
     Gen2Group::Role,
     Gen2Kind::Choice,
     JsonType::Text,
     false,
     0,
     0,
     {"master", "slave"},
     "device role"},
    {"discoverable",
     Gen2Group::Role,
     Gen2Kind::Bool,
     JsonType::Bool,
     false,
     0,
     0,
     {},
     "discoverable (a slave only)"},
    {"remote_set",
     Gen2Group::Role,
     Gen2Kind::Bool,
     JsonType::Bool,
     false,
     0,
     0,
     {},
     "connects to the remote address only (a slave only)"},
    {"remote",
     Gen2Group::Role,
     Gen2Kind::Text,
     JsonType::Text,
     false,
     0,
     kAddressLength,
     {},
     "remote address, 12 characters for a master or with remote_set"},
    {"secure", Gen2Group::Security, Gen2Kind::Bool, JsonType::Bool, false, 0, 0, {}, "security on"},
    {"pin",
     Gen2Group::Security,
     Gen2Kind::Text,
     JsonType::Text,
     false,
     1,
     kPinLength,
     {},
     "PIN code, also to switch security off"},
    {"uart_baud",
     Gen2Group::Uart,
     Gen2Kind::Rate,
     JsonType::Number,
     false,
     0,
     0,
     {},
     "UART baud rate"},
    {"uart_stop_bits",
     Gen2Group::Uart,
     Gen2Kind::Choice,
     JsonType::Number,
     false,
     0,
     0,
     {"1", "2"},
     "UART stop bits"},
    {"uart_parity",
     Gen2Group::Uart,
     Gen2Kind::Choice,
     JsonType::Text,
     false,
     0,
     0,
     {"none", "odd", "even"},
     "UART parity"},
    {"name",
     Gen2Group::Name,
     Gen2Kind::Text,
     JsonType::Text,
     false,
     1,
     kNameLength,
     {},
     "device name"},
    {"flow",
     Gen2Group::Flow,
     Gen2Kind::Bool,
     JsonType::Bool,
     false,
     0,
     0,
     {},
     "hardware flow control, in force from the next power-up"},
    {"flow_in_force",
     Gen2Group::Flow,
     Gen2Kind::Bool,
     JsonType::Bool,
     true,
     0,
     0,
     {},
     "hardware flow control as now in force"},
}};

const Gen2Field* Gen2FieldOf(std::string_view name);

// Why a value is none of the field's forms, for people ("" when it is one).
// What depends on the rest of the group is CheckGroup's.
std::string Gen2ValueFault(const Gen2Field& f, std::string_view value);

// Every group's record, as read from an adapter or to be written to it.
struct Gen2Record {
  RoleRecord role;
  SecurityRecord security;
  UartRecord uart;
  std::string name;
  FlowRecord flow;
};

// A query reply (payload at least the group's queryLength) into its record,
// and a record into the group's setting request.
void DecodeGroup(Gen2Group g, const uint8_t* p, int n, Gen2Record& r);
std::string GroupRequest(Gen2Group g, const Gen2Record& r);

// Why a group cannot be saved as it is, the same for every program; each
// turns the reason into its own words.
enum class Gen2Fault {
  None,
  AddressFormat,   // a master, or a slave with remote_set, without a 12-character address
  PinFormat,       // not 1 to 12 characters
  BaudNotSet,      // no baud code this firmware has
  StopBitsNotSet,  // a code outside one and two
  ParityNotSet,    // a code outside none, odd and even
  NameFormat,      // not 1 to 31 characters
};
// `legacyFirmware`: the adapter offers the legacy firmware's rates only.
Gen2Fault CheckGroup(Gen2Group g, const Gen2Record& r, bool legacyFirmware);

// A field's value in the common form ("master", "true", "115200", "odd");
// nullopt when the adapter holds none of the field's values.
std::optional<std::string> Gen2CommonValue(const Gen2Field& f, const Gen2Record& r);
// Puts a common value into the record; false when it is none of the field's
// forms (length limits are CheckGroup's, as Binvane checks them). A master
// keeps no slave options.
bool Gen2Apply(const Gen2Field& f, std::string_view value, Gen2Record& r);

}  // namespace protocol
