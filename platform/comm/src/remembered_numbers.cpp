#include "remembered_numbers.h"

#include "files/private_file.h"
#include "ports_folder.h"

namespace comm::detail {

namespace {

constexpr const char* kFileName = "/com-numbers";

constexpr std::string_view kHeader =
    "# COM numbers that stay with their device: the automatic map gave each\n"
    "# number to the device named after it. Delete a line to free its number.\n";

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

RememberedNumbers ParseRememberedNumbers(std::string_view text) {
  RememberedNumbers known;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) continue;
    std::optional<int> n = ParseComName(line.substr(0, space), ComNameForm::Entry);
    std::string identity(Trimmed(line.substr(space)));
    if (!n || identity.empty() || known.numbers.count(*n) || known.byIdentity.count(identity))
      continue;
    known.numbers.insert(*n);
    known.byIdentity.emplace(std::move(identity), *n);
  }
  return known;
}

RememberedNumbers LoadRememberedNumbers(const std::string& config) {
  std::string text;
  files::ReadWhole(config + kFileName, text);
  return ParseRememberedNumbers(text);
}

std::string NumberNewDevices(RememberedNumbers& known, const std::vector<std::string>& identities,
                             const std::set<int>& claimed) {
  std::string lines;
  int next = 1;
  for (const std::string& identity : identities) {
    if (known.byIdentity.count(identity)) continue;
    while (known.numbers.count(next) || claimed.count(next)) ++next;
    known.numbers.insert(next);
    known.byIdentity.emplace(identity, next);
    lines += ComName(next) + " " + identity + "\n";
  }
  return lines;
}

files::IoResult RememberNewDevices(const std::string& config,
                                   const std::vector<std::string>& identities,
                                   const std::set<int>& claimed, RememberedNumbers& known,
                                   files::FileOps& ops) {
  const std::string path = config + kFileName;
  // Whatever fails below, this process still numbers its devices the same
  // way; they are just not remembered for the next one.
  auto inMemory = [&](files::IoResult r) {
    NumberNewDevices(known, identities, claimed);
    return r;
  };
  if (files::IoResult r = files::MakeFolders(config, ops); !r.ok()) return inMemory(r);
  files::LockFile lock(path + ".lock");
  if (!lock.result().ok()) return inMemory(lock.result());
  files::RemoveStaleTemps(path, ops);

  std::string text;
  // Replacing a file we could not read would lose what it holds.
  if (files::WholeRead read = files::ReadWhole(path, text, {}, ops);
      !read.whole() && read.outcome != files::ReadOutcome::Missing)
    return inMemory(read.error);
  known = ParseRememberedNumbers(text);
  std::string lines = NumberNewDevices(known, identities, claimed);
  if (lines.empty()) return {};
  if (text.empty()) {
    text = kHeader;
  } else if (text.back() != '\n') {
    text += '\n';
  }
  return files::ReplaceWhole(path, text + lines, ops);
}

}  // namespace comm::detail
