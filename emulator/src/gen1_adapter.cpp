#include "emulator/gen1_adapter.h"

#include <cstdlib>
#include <utility>

namespace emulator {
namespace {

constexpr std::string_view kRates[] = {"1200",  "2400",   "4800",   "9600",   "19200",  "38400",
                                       "57600", "115200", "230400", "460800", "921600", "1382400"};

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed)
    if (value == a) return true;
  return false;
}

// UP is the line's parity code as the host's serial API counts it (1 odd,
// 2 even), whatever the host's list calls the entries: the host opens its
// side with the same code.
LineSetting LineOf(const Gen1Settings& s) {
  return {std::atoi(s.UR.c_str()), std::atoi(s.UP.c_str()), std::atoi(s.US.c_str())};
}

}  // namespace

bool IsGen1BaudRate(std::string_view text) {
  for (std::string_view rate : kRates)
    if (text == rate) return true;
  return false;
}

std::string* Gen1Settings::Find(std::string_view key) {
  return const_cast<std::string*>(std::as_const(*this).Find(key));
}

const std::string* Gen1Settings::Find(std::string_view key) const {
  if (key == "DM") return &DM;
  if (key == "DD") return &DD;
  if (key == "AC") return &AC;
  if (key == "BD") return &BD;
  if (key == "DN") return &DN;
  if (key == "PC") return &PC;
  if (key == "RB") return &RB;
  if (key == "UR") return &UR;
  if (key == "US") return &US;
  if (key == "UP") return &UP;
  return nullptr;
}

Gen1Adapter::Gen1Adapter(Quirks quirks, Gen1Settings settings)
    : Adapter(std::move(quirks)), settings_(std::move(settings)), lineInForce_(LineOf(settings_)) {}

void Gen1Adapter::Restart() {
  lineInForce_ = LineOf(settings_);
  // A UART that hears one rate only hears the stored one once restarted.
  if (quirks().onlyBaud > 0 && lineInForce_.baudRate > 0) quirks().onlyBaud = lineInForce_.baudRate;
  EndSession();
  CountRestart();
}

void Gen1Adapter::EndSession() {
  inCommand_ = false;
  previous_ = 0;
  command_.clear();
  noiseSeen_ = false;
  quietBeforeA_ = true;
}

std::vector<std::string> Gen1Adapter::Process(std::string_view bytes, int64_t nowMs) {
  std::vector<std::string> replies;
  const int gapMs = quirks().quietGapMs;
  for (char c : bytes) {
    if (!inCommand_) {
      if (previous_ == 'A' && c == 'T' && quietBeforeA_) {
        inCommand_ = true;
        command_ = "AT";
        previous_ = 0;
        continue;
      }
      // Whatever starts no command is noise, an 'A' that none follows too.
      if (previous_ == 'A') {
        noiseSeen_ = true;
        lastNoiseMs_ = previousAtMs_;
      }
      if (c == 'A') {
        quietBeforeA_ = gapMs <= 0 || !noiseSeen_ || nowMs - lastNoiseMs_ >= gapMs;
        previousAtMs_ = nowMs;
      } else {
        noiseSeen_ = true;
        lastNoiseMs_ = nowMs;
      }
      previous_ = c;
      continue;
    }
    command_ += c;
    if (c == '#') {
      // Junk may precede a real command inside one AT...# span: the first
      // "AT" from which a valid command reads wins.
      // (A restart inside Execute resets command_, so work on a copy.)
      const std::string received = std::move(command_);
      std::string reply = "\r\nERROR\r\n";
      std::string accepted = received;
      bool ignored = false;
      for (size_t at = 0; at != std::string::npos; at = received.find("AT", at + 1)) {
        bool understood = false;
        std::string_view candidate = std::string_view(received).substr(at);
        if ((ignored = IgnoresSetting(candidate))) {
          accepted = std::string(candidate);
          break;
        }
        std::string answer = Execute(candidate, understood);
        if (understood) {
          accepted = std::string(candidate);
          reply = (quirks().echo ? accepted : std::string()) + answer;
          break;
        }
      }
      Record(std::move(accepted));
      if (!ignored) replies.push_back(std::move(reply));
      inCommand_ = false;
      previous_ = 0;
      command_.clear();
      continue;
    }
    if (command_.size() > kMaxCommand) {
      size_t restart = command_.rfind("AT");
      if (restart != std::string::npos && restart > 0) {
        command_.erase(0, restart);
      } else {
        inCommand_ = false;
        previous_ = command_.back();
        noiseSeen_ = true;
        lastNoiseMs_ = nowMs;
        quietBeforeA_ = gapMs <= 0;
        command_.clear();
      }
    }
  }
  return replies;
}

bool Gen1Adapter::IgnoresSetting(std::string_view command) const {
  // command is "ATS" key value "#"
  if (command.size() < 6 || command.substr(0, 3) != "ATS") return false;
  const std::string key(command.substr(3, 2));
  return Gen1Settings::Settable(key) && quirks().silentSetKeys.count(key) > 0;
}

std::string Gen1Adapter::Execute(std::string_view command, bool& understood) {
  // command is "AT" body "#"
  std::string_view body = command.substr(2, command.size() - 3);
  understood = true;
  if (body == "INI") {
    Restart();
    return "\r\nATINI:OK\r\n";
  }
  if (body.size() == 3 && body[0] == 'G') {
    if (const std::string* value = settings_.Find(body.substr(1)))
      return "\r\nG" + std::string(body.substr(1)) + ":" + *value + "\r\n";
  }
  if (body.size() >= 3 && body[0] == 'S') {
    std::string_view key = body.substr(1, 2);
    if (Gen1Settings::Settable(key)) return Set(key, body.substr(3));
  }
  understood = false;
  return {};
}

std::string Gen1Adapter::Set(std::string_view key, std::string_view value) {
  std::string& stored = *settings_.Find(key);
  bool valid = true;
  if (key == "DM" || key == "DD" || key == "AC" || key == "US")
    valid = IsOneOf(value, {"0", "1"});
  else if (key == "UP")
    valid = IsOneOf(value, {"0", "1", "2"});
  else if (key == "UR")
    valid = IsGen1BaudRate(value);
  if (valid && !quirks().refuseKeys.count(std::string(key)))
    stored = key == "DN" ? ShortName(std::string(value)) : std::string(value);
  return "\r\nS" + std::string(key) + ":" + stored + "\r\n";
}

std::string Gen1Adapter::Noise(std::mt19937& random) {
  // No upper case and no colon: nothing here can read as "ATG", "ATINI" or a key.
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789 .,-_+=";
  std::uniform_int_distribution<size_t> length(1, 12), pick(0, kAlphabet.size() - 1);
  std::string noise(length(random), ' ');
  for (char& c : noise) c = kAlphabet[pick(random)];
  return noise;
}

}  // namespace emulator
