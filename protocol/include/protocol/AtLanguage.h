#pragma once
// The text routines of the AT command language: finding a key in the
// received text and cutting the value that follows it. Free of any form, so
// the parser's cutting rules can be checked on their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// 1-based position of the first place where the `n` characters starting
// there equal `key`; -1 when there is none.
std::int32_t FindKey(std::string_view text, std::string_view key, std::int32_t n);

// 1-based position of the first character at or after `start` that ends a
// value: a control character below 13 (so a carriage return does not), '~' or
// DEL; `start` itself when none does. The adapter's text is 8-bit, so a byte
// from 128 up ("Caf\xe9") belongs to the value.
std::int32_t FindValueEnd(std::string_view text, std::int32_t start);

// Whether a typed value may hold `c`: not a control character, '~' or DEL,
// which would end the adapter's answer or be no text at all, and not '#',
// which ends the command. Bytes from 128 up are the adapter's 8-bit text.
bool ValueCharacter(char c);

// The character right after a four-character key found at `p`; empty when
// the text ends there.
std::string CutFlag(std::string_view text, std::int32_t p);

// The text after a four-character key found at `p`, up to two characters
// before the terminator: the one just before it is dropped, which is what
// makes "value\r\n" come out whole. Empty when no terminator follows.
std::string CutText(std::string_view text, std::int32_t p);

// CutText's value, or nullopt while no terminator has arrived, so that a value
// still on its way is no answer yet while an empty one is.
std::optional<std::string> CutAnswer(std::string_view text, std::int32_t p);

// A number held as text, in the manner of a 32-bit atol: leading blanks, a
// sign, the digits up to the first other character, 0 without digits;
// saturating at the 32-bit limits.
std::int32_t Number(std::string_view text);

// Commands, exactly as the adapter takes them.
std::string QueryCommand(std::string_view key);                            // "ATG" key "#"
std::string SettingCommand(std::string_view key, std::string_view value);  // "ATS" key value "#"
inline constexpr std::string_view kRestartCommand = "ATINI#";
// The PIN's query or setting: its exchange is masked in the port's trace.
bool CommandCarriesPin(std::string_view command);

}  // namespace protocol
