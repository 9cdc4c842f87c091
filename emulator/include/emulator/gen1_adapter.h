#pragma once
// First-generation adapter: the ASCII "AT...#" command language.
//
// Commands are found in the byte stream by their "AT" start and "#" end,
// wherever they are split and whatever lies between them. Each accepted
// command is echoed (unless the echo quirk is off), then answered:
//   query    "ATG" key "#"          -> "\r\nG" key ":" value "\r\n"
//   setting  "ATS" key value "#"    -> "\r\nS" key ":" value-now-set "\r\n"
//   restart  "ATINI#"               -> "\r\nATINI:OK\r\n", then the restart
//   anything else between AT and #  -> "\r\nERROR\r\n" (no echo)
// A refused or invalid setting keeps the old value and confirms that.
#include <array>
#include <string>
#include <string_view>

#include "emulator/adapter.h"

namespace emulator {

struct Gen1Settings {
  std::string DM = "1";             // slave
  std::string DD = "1";             // discoverable
  std::string AC = "0";             // no auto reconnect
  std::string BD = "0013EF001A2B";  // own address, read only
  std::string DN = "Atrelle-BT";
  std::string PC = "1234";
  std::string RB = "000000000000";
  std::string UR = "115200";
  std::string US = "0";  // one stop bit
  std::string UP = "0";  // no parity

  // The value of a key ("DM"), or null for an unknown key.
  std::string* Find(std::string_view key);
  const std::string* Find(std::string_view key) const;
  // Every key but the adapter's own address can be set.
  static bool Settable(std::string_view key) { return key != "BD" && Gen1Settings().Find(key); }
  bool operator==(const Gen1Settings&) const = default;
};

class Gen1Adapter : public Adapter {
 public:
  explicit Gen1Adapter(Quirks quirks = {}, Gen1Settings settings = {});

  static constexpr std::array<std::string_view, 10> kKeys = {"DM", "DD", "AC", "BD", "DN",
                                                             "PC", "RB", "UR", "US", "UP"};
  // Commands longer than this are junk and dropped, so memory stays bounded.
  static constexpr size_t kMaxCommand = 256;

  Gen1Settings& settings() { return settings_; }
  const Gen1Settings& settings() const { return settings_; }

  void Restart() override;
  void EndSession() override;
  int Generation() const override { return 1; }
  size_t PendingBytes() const override { return command_.size(); }
  LineSetting LineInForce() const override { return lineInForce_; }

 protected:
  std::vector<std::string> Process(std::string_view bytes, int64_t nowMs) override;
  std::string Noise(std::mt19937& random) override;

 private:
  std::string Execute(std::string_view command, bool& understood);
  // A setting command that the silent-set quirk swallows.
  bool IgnoresSetting(std::string_view command) const;
  std::string Set(std::string_view key, std::string_view value);

  Gen1Settings settings_;
  LineSetting lineInForce_;
  bool inCommand_ = false;
  char previous_ = 0;
  // For the quiet-gap quirk: when the latest noise came, and whether the
  // line had been quiet long enough before the 'A' in previous_.
  bool noiseSeen_ = false;
  int64_t lastNoiseMs_ = 0;
  int64_t previousAtMs_ = 0;
  bool quietBeforeA_ = true;
  std::string command_;
};

// Whether `text` is a baud rate the first generation's UART can run.
bool IsGen1BaudRate(std::string_view text);

}  // namespace emulator
