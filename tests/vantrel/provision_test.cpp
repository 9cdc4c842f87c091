// Profiles, manifests and templates: what a provisioning run is told to do,
// checked before any adapter is touched.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/fake_roots.h"
#include "support/faulty_file_ops.h"
#include "vantrel/provision/Ledger.h"
#include "vantrel/provision/Manifest.h"
#include "vantrel/provision/PortWatch.h"
#include "vantrel/provision/Profile.h"
#include "vantrel/provision/ReadFile.h"
#include "vantrel/provision/Sha256.h"
#include "vantrel/provision/Template.h"

namespace vantrel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Joins key and value into one string, so a case can list its expected settings as plain text such
// as "pin=1234".
std::vector<std::string> Pairs(const Profile& p) {
  std::vector<std::string> out;
  for (const ProfileSetting& s : p.settings) out.push_back(s.key + "=" + s.value);
  return out;
}

// One profile text and its outcome. The list of settings also selects the branch: a case without
// settings must be refused, so a profile that is valid but empty cannot be written as a case here.
struct ProfileCase {
  const char* name;
  ProfileFormat format;
  const char* text;
  std::vector<std::string> settings;  // empty: refused
  // Part of the expected message; it is looked at just for refused cases, and the default matches
  // any message.
  const char* error = "";
};

class ProfileParse : public ::testing::TestWithParam<ProfileCase> {};

// Each case starts with a fresh profile and error string, so nothing carries over from a case that
// ran before it.
TEST_P(ProfileParse, GivesTheSettingsOrTheReason) {
  const ProfileCase& c = GetParam();
  Profile p;
  std::string error;
  const bool ok = ParseProfile(c.text, c.format, p, error);
  if (c.settings.empty()) {
    EXPECT_FALSE(ok);
    EXPECT_THAT(error, HasSubstr(c.error));
  } else {
    ASSERT_TRUE(ok) << error;
    EXPECT_THAT(Pairs(p),
                ::testing::UnorderedElementsAreArray(c.settings));  // order is the table's
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileParse,
    ::testing::Values(
        ProfileCase{"JsonFlat",
                    ProfileFormat::Json,
                    R"({"name": "Shop-{n}", "uart_baud": 9600, "flow": true})",
                    {"name=Shop-{n}", "uart_baud=9600", "flow=true"}},
        ProfileCase{"JsonReadResult",
                    ProfileFormat::Json,
                    R"([{"port": "COM3", "device": "/dev/pts/4", "status": "ok", "error": null,
                        "settings": {"name": "A", "pin": "1234", "address": "0011AABBCCDD"}}])",
                    {"name=A", "pin=1234", "address=0011AABBCCDD"}},
        ProfileCase{"JsonOneResultObject",
                    ProfileFormat::Json,
                    R"({"port": "COM3", "settings": {"role": "slave"}})",
                    {"role=slave"}},
        ProfileCase{"JsonNullIsLeftAlone",
                    ProfileFormat::Json,
                    R"({"remote": null, "pin": "1"})",
                    {"pin=1"}},
        ProfileCase{"JsonTwoResults",
                    ProfileFormat::Json,
                    R"([{"settings": {"pin": "1"}}, {"settings": {"pin": "2"}}])",
                    {},
                    "a profile holds the settings of one adapter"},
        ProfileCase{"JsonFraction",
                    ProfileFormat::Json,
                    R"({"uart_baud": 9600.5})",
                    {},
                    "uart_baud: a setting is a text"},
        ProfileCase{"JsonNested",
                    ProfileFormat::Json,
                    R"({"name": ["a"]})",
                    {},
                    "name: a setting is a text"},
        ProfileCase{"JsonBroken",
                    ProfileFormat::Json,
                    R"({"name": )",
                    {},
                    "line 1, column 10: the file ends where a value is expected"},
        ProfileCase{"JsonTwice",
                    ProfileFormat::Json,
                    "{\"pin\": \"1\",\n \"pin\": \"2\"}",
                    {},
                    "line 2, column 2: 'pin' is given twice in one object"},
        ProfileCase{"JsonTwiceInSettings",
                    ProfileFormat::Json,
                    R"([{"settings": {"name": "a", "name": "b"}}])",
                    {},
                    "'name' is given twice"},
        ProfileCase{"JsonLatin1ByEscapeAndAsUtf8",
                    ProfileFormat::Json,
                    "\xEF\xBB\xBF{\"name\": \"Caf\\u00e9\", \"remote\": \"Caf\xC3\xA9\", \"pin\": "
                    "\"\\ud83d\\ude00\"}",
                    {"name=Caf\xC3\xA9", "remote=Caf\xC3\xA9", "pin=\xF0\x9F\x98\x80"}},
        ProfileCase{"JsonNotUtf8",
                    ProfileFormat::Json,
                    "{\n  \"name\": \"Caf\xE9\"}",
                    {},
                    "line 2, column 15: the file is not UTF-8 text: byte 0xE9"},
        ProfileCase{"JsonLoneSurrogate",
                    ProfileFormat::Json,
                    R"({"name": "\ud83d"})",
                    {},
                    "without its low one"},
        ProfileCase{"JsonTrailing", ProfileFormat::Json, R"({"pin": "1"} x)", {}, "more after"},
        ProfileCase{"JsonLeadingZero",
                    ProfileFormat::Json,
                    R"({"uart_baud": 09600})",
                    {},
                    "may not start with 0"},
        ProfileCase{
            "JsonDeep",
            ProfileFormat::Json,
            R"({"before": {"a": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}, "pin": "1"})",
            {},
            "nested deeper than 64 levels"},
        ProfileCase{"JsonStrangerBesideSettings",
                    ProfileFormat::Json,
                    R"({"settings": {"pin": "1"}, "pim": "2"})",
                    {},
                    "unknown member 'pim'"},
        ProfileCase{"TomlTop",
                    ProfileFormat::Toml,
                    "# bench 3\nname = \"Shop-{address_last4}\"\nuart_baud = 115200\nsecure = "
                    "false\n",
                    {"name=Shop-{address_last4}", "uart_baud=115200", "secure=false"}},
        ProfileCase{
            "TomlSettingsTable", ProfileFormat::Toml, "[settings]\npin = \"0000\"\n", {"pin=0000"}},
        ProfileCase{"TomlBoth",
                    ProfileFormat::Toml,
                    "pin = \"1\"\n[settings]\nname = \"x\"\n",
                    {},
                    "not both"},
        ProfileCase{"TomlTwice",
                    ProfileFormat::Toml,
                    "pin = \"1\"\npin = \"2\"\n",
                    {},
                    "line 2: pin is given twice"},
        ProfileCase{"TomlTextForms",
                    ProfileFormat::Toml,
                    "name = 'C:\\lab'  # literal\r\n\"pin\" = \"12\\u0033\\\"\"\nuart_baud = "
                    "+115_200\n",
                    {"name=C:\\lab", "pin=123\"", "uart_baud=115200"}},
        ProfileCase{"TomlDate",
                    ProfileFormat::Toml,
                    "name = 1979-05-27\n",
                    {},
                    "line 1: '1979-05-27' is no text, whole number or boolean"},
        ProfileCase{
            "TomlLoneUnderscores", ProfileFormat::Toml, "uart_baud = _9_600_\n", {}, "is no text"},
        ProfileCase{"TomlFloat", ProfileFormat::Toml, "uart_baud = 9600.0\n", {}, "is a fraction"},
        ProfileCase{"TomlIntegerForms",
                    ProfileFormat::Toml,
                    "uart_baud = 0x2580\nuart_stop_bits = 0o1\nuart_parity = 0b0\nlatency = "
                    "1_000\nrole = -0\nflow = 0x_1\n",
                    {},
                    "line 6: '0x_1' is no text"},
        ProfileCase{
            "TomlIntegerFormsRead",
            ProfileFormat::Toml,
            "a = 0x2580\nb = 0o17\nc = 0b1010\nd = 1_000\ne = -0\nf = 0xdead_BEEF\ng = "
            "-9223372036854775808\n",
            {"a=9600", "b=15", "c=10", "d=1000", "e=0", "f=3735928559", "g=-9223372036854775808"}},
        ProfileCase{"TomlIntegerBeyond64Bits",
                    ProfileFormat::Toml,
                    "uart_baud = 0x1_0000_0000_0000_0000\n",
                    {},
                    "line 1: '0x1_0000_0000_0000_0000' is a whole number beyond 64 bits"},
        ProfileCase{"TomlSignedHex", ProfileFormat::Toml, "uart_baud = +0x10\n", {}, "is no text"},
        ProfileCase{
            "TomlLeadingZero", ProfileFormat::Toml, "uart_baud = 09600\n", {}, "is no text"},
        ProfileCase{"TomlArray", ProfileFormat::Toml, "name = [\"a\"]\n", {}, "an array or table"},
        ProfileCase{"TomlDottedKey", ProfileFormat::Toml, "uart.baud = 1\n", {}, "a dotted key"},
        ProfileCase{"TomlOtherTable",
                    ProfileFormat::Toml,
                    "[adapter]\nname = \"x\"\n",
                    {},
                    "only [settings]"},
        ProfileCase{"TomlMultiLine",
                    ProfileFormat::Toml,
                    "name = \"\"\"a\nb\"\"\"\n",
                    {},
                    "over several lines"},
        ProfileCase{
            "TomlUnclosed", ProfileFormat::Toml, "name = \"abc\n", {}, "without its closing quote"},
        ProfileCase{"TomlControlInText",
                    ProfileFormat::Toml,
                    "pin = \"12\x01\"\n",
                    {},
                    "a control character"},
        ProfileCase{
            "TomlBadEscape", ProfileFormat::Toml, "pin = \"\\uD800\"\n", {}, "names no character"},
        ProfileCase{"TomlByteOrderMarkInsideATableName",
                    ProfileFormat::Toml,
                    "[sett\xEF\xBB\xBF]\nname = \"x\"\n",
                    {},
                    "only [settings]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checked apart from the table above, where an empty list of settings means a refusal. Both
// formats must accept a text that sets nothing.
TEST(ProfileParse, AnEmptyProfileIsOneWithoutSettings) {
  Profile p;
  std::string error;
  EXPECT_TRUE(ParseProfile("{}", ProfileFormat::Json, p, error)) << error;
  EXPECT_TRUE(ParseProfile("# nothing\n", ProfileFormat::Toml, p, error)) << error;
  EXPECT_TRUE(p.settings.empty());
}

// The first two lines give contents that contradict the extension, and the extension wins. Without
// one, the first character that is not a blank decides.
TEST(ProfileFormatGuess, ExtensionFirstThenContent) {
  EXPECT_EQ(GuessProfileFormat("a.toml", "{"), ProfileFormat::Toml);
  EXPECT_EQ(GuessProfileFormat("a.json", "name = 1"), ProfileFormat::Json);
  EXPECT_EQ(GuessProfileFormat("profile", "  \n[{"), ProfileFormat::Json);
  // An opening bracket is taken for JSON, so a TOML profile that begins with a table header needs
  // its .toml extension to be read as TOML.
  EXPECT_EQ(GuessProfileFormat("profile", "[settings]"), ProfileFormat::Json);
  EXPECT_EQ(GuessProfileFormat("profile", "name = 1"), ProfileFormat::Toml);
}

TEST(ProfileLoad, NamesTheFileAndTheReason) {
  Profile p;
  std::string error;
  // The folder does not exist either, so opening fails whatever earlier runs left in the temporary
  // directory.
  const std::string missing = ::testing::TempDir() + "no-such-folder/profile.toml";
  EXPECT_FALSE(LoadProfile(missing, p, error));
  EXPECT_EQ(error, missing + ": No such file or directory");
  // This path opens without trouble and its data never ends, so it has to be refused for what it
  // is and not read to the end.
  EXPECT_FALSE(LoadProfile("/dev/zero", p, error));
  EXPECT_THAT(error, HasSubstr("not a file"));
}

// The reader of profiles and manifests names the file and the reason a read
// failed, and takes a pipe (`apply <(make-profile)`).
TEST(ReadSmallFile, FailedStepsAndPipes) {
  const std::string path = ::testing::TempDir() + "read-small-file.toml";
  std::ofstream(path) << "name = \"x\"\n";
  std::string content, error;
  // The same errno is injected at opening, at the status query and at reading; the message must
  // come out the same and name the path each time.
  for (const char* step :
       {files::testing::kOpenFile, files::testing::kStat, files::testing::kRead}) {
    // The faulty operations are passed as the last argument, so they affect this call alone; the
    // calls further down leave the argument out.
    files::testing::FaultyOps ops(step, files::testing::FaultyOps::Mode::Fail, EIO);
    EXPECT_FALSE(ReadSmallFile(path, content, error, ops)) << step;
    EXPECT_EQ(error, path + ": Input/output error") << step;
  }
  // 1048577 bytes, one more than 1 MiB, which is the smallest size that must be refused.
  std::ofstream(path) << std::string((1 << 20) + 1, '#');
  EXPECT_FALSE(ReadSmallFile(path, content, error));
  EXPECT_EQ(error, path + ": larger than 1 MiB");

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Eight bytes fit into the pipe's buffer, so the write returns before there is a reader. The
  // write end has to be closed before the read below, which would otherwise wait for more data and
  // never see the end.
  ASSERT_EQ(::write(fds[1], "pin = 1\n", 8), 8);
  ::close(fds[1]);
  // The path names the pipe's open read end, which is also what a shell passes for a process
  // substitution.
  EXPECT_TRUE(ReadSmallFile("/dev/fd/" + std::to_string(fds[0]), content, error)) << error;
  EXPECT_EQ(content, "pin = 1\n");
  ::close(fds[0]);
  std::filesystem::remove(path);
}

// Builds an adapter whose port is fixed to COM3 and /dev/ttyUSB0; tests that match by port depend
// on those two values. An empty address or serial number stands for one that is not known.
AdapterIdentity Adapter(std::string address, std::string usbSerial = "", int n = 1) {
  return {"COM3", "/dev/ttyUSB0", std::move(usbSerial), std::move(address), n};
}

// A template and its result for the one adapter that the test builds. A null result selects the
// refusal branch, which leaves the empty string free to be a valid result.
struct TemplateCase {
  const char* value;
  const char* expanded;  // nullptr: refused with `error`
  const char* error = "";
};

class Templates : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(Templates, ExpandForOneAdapter) {
  const TemplateCase& c = GetParam();
  std::string out, error;
  // The address is in lower case with colons, while the expected results are in upper case without
  // them, so expansion has to normalize it. The number 7 is what {n} gives.
  const AdapterIdentity adapter = Adapter("00:11:aa:bb:9a:3f", "", 7);
  if (c.expanded) {
    // Both steps must succeed: the check sees the template alone, before there is an adapter, and
    // the expansion fills in the values of one.
    ASSERT_TRUE(CheckTemplate(c.value, error)) << error;
    ASSERT_TRUE(ExpandTemplate(c.value, adapter, out, error)) << error;
    EXPECT_EQ(out, c.expanded);
  } else {
    // A refusal may come from either step. When the check passes, the expansion still runs and
    // must fail, and the error compared below is that of the step that refused.
    EXPECT_FALSE(CheckTemplate(c.value, error) && ExpandTemplate(c.value, adapter, out, error));
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

// 00:11:aa:bb:9a:3f becomes 0011AABB9A3F, whose last four digits are 9A3F. A doubled brace gives
// one literal brace, while a single closing brace without a partner is refused. {usb_serial} is a
// known name, refused because this adapter has no serial number.
INSTANTIATE_TEST_SUITE_P(
    Values, Templates,
    ::testing::Values(TemplateCase{"Shop-{address_last4}", "Shop-9A3F"},
                      TemplateCase{"{address}", "0011AABB9A3F"},
                      TemplateCase{"Bench {n}", "Bench 7"},
                      TemplateCase{"{{literal}}", "{literal}"}, TemplateCase{"plain", "plain"},
                      TemplateCase{"{name}", nullptr, "unknown placeholder {name}"},
                      TemplateCase{"Shop-{n", nullptr, "without its '}'"},
                      TemplateCase{"a}b", nullptr, "a lone '}'"},
                      TemplateCase{"{usb_serial}", nullptr, "no USB serial number"}));

TEST(TemplatesNeedWhatTheyName, AnAdapterWithoutAnAddress) {
  std::string out, error;
  EXPECT_FALSE(ExpandTemplate("x{address_last4}", Adapter(""), out, error));
  EXPECT_THAT(error, HasSubstr("gave no address"));
  // The missing address does no harm here, because the template does not ask for it: a value is
  // required just when a placeholder names it.
  EXPECT_TRUE(ExpandTemplate("{usb_serial}", Adapter("", "A10K3"), out, error));
  EXPECT_EQ(out, "A10K3");
}

// The grouping of the digits is free, in pairs or in fours. What is left must be twelve
// hexadecimal digits, so eleven digits or a G give an empty string, which callers can read as "no
// address".
TEST(Addresses, SeparatorsAndCaseDoNotMatter) {
  EXPECT_EQ(NormalizedAddress("00:11:aa:BB:cc:dd"), "0011AABBCCDD");
  EXPECT_EQ(NormalizedAddress("0011-AABB-CCDD"), "0011AABBCCDD");
  EXPECT_EQ(NormalizedAddress("0011AABBCCD"), "");
  EXPECT_EQ(NormalizedAddress("0011AABBCCDG"), "");
}

TEST(ManifestParse, GivesEachAdapterItsRow) {
  Manifest m;
  std::string error;
  // The text has what spreadsheet programs tend to write: a byte order mark, CRLF line ends, a
  // quoted field with a comma in it and a blank last line. None of these may end up in a column
  // name or value.
  ASSERT_TRUE(
      ParseManifest("\xEF\xBB\xBF"
                    "address,name,pin\r\n"
                    "00:11:AA:BB:CC:01,\"Till, front\",1111\r\n"
                    "0011aabbcc02,Store-{n},\r\n"
                    "\r\n",
                    m, error))
      << error;
  EXPECT_EQ(m.matchColumn, "address");
  // The column that finds the adapter is kept apart in matchColumn, so the keys hold nothing but
  // settings.
  EXPECT_THAT(m.keys, ElementsAre("name", "pin"));
  // The manifest writes this address with colons and the adapter gives it without, so the two
  // match in normalized form.
  auto first = m.SettingsFor(Adapter("0011AABBCC01"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 2u);
  EXPECT_EQ((*first)[0].value, "Till, front");
  auto second = m.SettingsFor(Adapter("00-11-AA-BB-CC-02"));
  ASSERT_TRUE(second);
  ASSERT_EQ(second->size(), 1u);  // the empty pin is not given
  // The value comes back with its placeholder in place; filling it in is the work of
  // ExpandTemplate.
  EXPECT_EQ((*second)[0].value, "Store-{n}");
  // An adapter without a row gets no settings at all, which differs from a row whose fields are
  // empty.
  EXPECT_FALSE(m.SettingsFor(Adapter("0011AABBCC03")));
}

TEST(ManifestParse, SeparatorAsTheFirstLineUsesIt) {
  // The first line decides the separator for the whole text. With semicolons or tabs, the comma in
  // 1,5 is plain data; in the third text the comma separates, so the same value has to be quoted.
  // All three must give equal keys and values.
  for (const char* csv : {"address;name;pin\n0011AABBCC01;\"A;B\";1,5\n",
                          "address\tname\tpin\r\n0011AABBCC01\t\"A;B\"\t1,5\r\n",
                          "\"address\",name,pin\n0011AABBCC01,\"A;B\",\"1,5\"\n"}) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(ParseManifest(csv, m, error)) << error;
    ASSERT_EQ(m.rows.size(), 1u);
    EXPECT_EQ(m.keys, (std::vector<std::string>{"name", "pin"}));
    EXPECT_EQ(m.rows[0].values, (std::vector<std::string>{"A;B", "1,5"})) << csv;
  }
}

TEST(ManifestParse, OneNameTwiceOnlyWhenAskedOrByPlaceholder) {
  Manifest m;
  std::string error;
  // Two ports with one name between them, which is refused unless the fourth argument allows it.
  const char* twice = "port,name\nCOM1,Till\nCOM2,Till\n";
  EXPECT_FALSE(ParseManifest(twice, m, error));
  EXPECT_TRUE(ParseManifest(twice, m, error, true)) << error;
  // The two cells hold the same text, but they expand to T-CC01 and T-CC02, so this is accepted
  // without the extra argument.
  EXPECT_TRUE(
      ParseManifest("address,DN\n0011AABBCC01,T-{address_last4}\n0011AABBCC02,"
                    "T-{address_last4}\n",
                    m, error))
      << error;
  // Without a placeholder, the repeated T is refused under this column heading as well.
  EXPECT_FALSE(ParseManifest("port,DN\nCOM1,T\nCOM2,T\n", m, error));
}

TEST(ManifestParse, ByPortOrUsbSerial) {
  Manifest m;
  std::string error;
  ASSERT_TRUE(ParseManifest("port,name\ncom3,A\n/dev/ttyUSB7,B\n", m, error)) << error;
  EXPECT_TRUE(m.RowFor(Adapter("")));  // COM3, any case
  // COM9 is not in the manifest, so this adapter can be found by its device path alone.
  AdapterIdentity byPath{"COM9", "/dev/ttyUSB7", "", "", 2};
  ASSERT_TRUE(m.RowFor(byPath));
  EXPECT_EQ(m.RowFor(byPath)->values[0], "B");
  // The same manifest object is parsed into again, and the lookups below must go by the new column
  // and rows.
  ASSERT_TRUE(ParseManifest("usb_serial,pin\nA10K3,4321\n", m, error)) << error;
  EXPECT_TRUE(m.RowFor(Adapter("", "A10K3")));
  // Differs from the row's serial number in the last character, so a match on the beginning is not
  // enough.
  EXPECT_FALSE(m.RowFor(Adapter("", "A10K4")));
}

// A manifest that must be refused and a part of the message that has to say why.
struct BadManifest {
  const char* csv;
  const char* error;
};

class ManifestRefused : public ::testing::TestWithParam<BadManifest> {};

TEST_P(ManifestRefused, WithTheReason) {
  Manifest m;
  std::string error;
  EXPECT_FALSE(ParseManifest(GetParam().csv, m, error));
  EXPECT_THAT(error, HasSubstr(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestRefused,
    ::testing::Values(BadManifest{"", "empty"},
                      BadManifest{"name,pin\nA,1\n", "no column 'address', 'port' or 'usb_serial'"},
                      BadManifest{"address,port,name\n", "both find adapters"},
                      BadManifest{"address,name,name\n", "'name' is there twice"},
                      BadManifest{"address,name\n0011AABBCC01\n", "line 2: 1 fields"},
                      BadManifest{"address,name\nnot-an-address,A\n", "is no Bluetooth address"},
                      BadManifest{"address,name\n0011AABBCC01,A\n00:11:AA:BB:CC:01,B\n",
                                  "lines 2 and 3 are both for 0011AABBCC01"},
                      BadManifest{"port,name,pin\nCOM1,Till,1\nCOM2,Bar,2\nCOM3,Till,3\n",
                                  "lines 2 and 4 both give the name 'Till' "
                                  "(--allow-duplicate-names to accept)"},
                      BadManifest{"address|name\n0011AABBCC01|A\n",
                                  "(the first line, 'address|name', holds no comma, semicolon or "
                                  "tab between columns)"},
                      BadManifest{"address;name,pin\n", "as many commas as semicolons"},
                      BadManifest{"address,name\n0011AABBCC01,\"A\n", "not closed"},
                      BadManifest{"address,name\n0011AABBCC01,\"A\"x\n", "text after a quoted"},
                      BadManifest{"address,name\n0011AABBCC01,{nn}\n",
                                  "line 2: name: unknown placeholder {nn}"}));

TEST(LedgerFile, AppendsWholeLinesReadableByTheOwnerOnly) {
  // A writable array and not a string literal, because mkdtemp puts the name it made in place of
  // the six X's.
  char dir[] = "/tmp/ledger-XXXXXX";
  ASSERT_TRUE(::mkdtemp(dir));
  const std::string path = std::string(dir) + "/ledger.jsonl";
  std::string error;
  ASSERT_TRUE(AppendLedgerLine(path, R"({"n": 1})", error)) << error;
  // The second call opens the file again, so it must add to the end and keep the first line; the
  // comparison below holds both, each with its own line end.
  ASSERT_TRUE(AppendLedgerLine(path, R"({"n": 2})", error)) << error;
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "{\"n\": 1}\n{\"n\": 2}\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Missing folders are not created; the call fails with the system's reason.
  EXPECT_FALSE(AppendLedgerLine(std::string(dir) + "/no/such/ledger", "{}", error));
  EXPECT_THAT(error, HasSubstr("No such file or directory"));
  // A device takes lines but keeps none: refused when opened, before any
  // adapter is touched.
  Ledger device;
  EXPECT_FALSE(device.Open("/dev/full", error));
  EXPECT_THAT(error, HasSubstr("not a regular file"));
  // After the refused Open there is no file to write to, so Append must report failure and not
  // lose the line silently.
  EXPECT_FALSE(device.Append("{}", error));
  std::filesystem::remove_all(dir);
}

TEST(LedgerFile, OneOpenLedgerTakesLinesFromSeveralThreadsWhole) {
  char dir[] = "/tmp/ledger-XXXXXX";
  ASSERT_TRUE(::mkdtemp(dir));
  const std::string path = std::string(dir) + "/ledger.jsonl";
  std::string error;
  Ledger ledger;
  // One ledger is opened once and used by all the threads, unlike the test above, where each call
  // names the path.
  ASSERT_TRUE(ledger.Open(path, error)) << error;
  std::vector<std::thread> threads;
  // Long lines give a write that is not kept whole more chance to mix with another thread's.
  const std::string line(5000, 'x');
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Each thread has its own error string, since a shared one would be written from several
      // threads at once.
      std::string why;
      for (int i = 0; i < 50; ++i) EXPECT_TRUE(ledger.Append(line, why)) << why;
    });
  // All writers must have finished before the file is read, or the count below could fall short.
  for (std::thread& t : threads) t.join();
  std::ifstream in(path);
  int lines = 0;
  // The lines are all equal, so a torn or mixed one shows as a line of the wrong length.
  for (std::string got; std::getline(in, got); ++lines) ASSERT_EQ(got, line);
  // Four threads with 50 lines each; a lost line would pass the comparison above and is caught
  // here.
  EXPECT_EQ(lines, 200);
  std::filesystem::remove_all(dir);
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length needs a block of its own.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding falls into a block of its own
  // after a long run of full ones.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// A pseudo-terminal stands for a plugged-in adapter; its ports link for the
// emulator's.
class Pty {
 public:
  // The slave side can be opened by others only after the master has been granted and unlocked, so
  // both happen before device() is used.
  Pty() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    ::grantpt(master_);
    ::unlockpt(master_);
  }
  // Closing the master hangs up the slave, so the object has to outlive the links that point to
  // its device.
  ~Pty() { ::close(master_); }
  // ptsname returns a buffer that the next call may overwrite; returning a string copies the name,
  // so two of these objects can be asked in turn.
  std::string device() const { return ::ptsname(master_); }

 private:
  int master_;
};

TEST(StationWatch, TellsEachPortThatAppearsOnceAndAgainAfterAReplug) {
  comm::testing::FakeRoots fake("watch-");
  const std::string ports = fake.roots().config + "/ports";
  Pty bench, adapter;
  // This link has to be there before the watch is built, because the ports found at the start are
  // the ones it does not report.
  ASSERT_EQ(::symlink(bench.device().c_str(), (ports + "/COM1").c_str()), 0);
  PortWatch watch(fake.roots());
  EXPECT_TRUE(watch.Wait(0).empty()) << "a port there at the start is the bench's own";

  // COM5 appears after the watch has started, so it counts as new although its pseudo-terminal was
  // open all along.
  ASSERT_EQ(::symlink(adapter.device().c_str(), (ports + "/COM5").c_str()), 0);
  const std::vector<comm::ComPort> fresh = watch.Wait(5000);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].number, 5);
  // The port is reported with the device behind the link, not with the path of the link.
  EXPECT_EQ(fresh[0].device, adapter.device());
  EXPECT_TRUE(watch.Wait(0).empty()) << "told once";

  ASSERT_EQ(::unlink((ports + "/COM5").c_str()), 0);
  // This wait stands between the removal and the new link so that the watch can notice the port is
  // gone; replacing the link at once could look like no change.
  EXPECT_TRUE(watch.Wait(5000).empty());
  ASSERT_EQ(::symlink(adapter.device().c_str(), (ports + "/COM5").c_str()), 0);
  EXPECT_EQ(watch.Wait(5000).size(), 1u) << "plugged in again";
}

TEST(StationWatch, AWakeFdEndsTheWait) {
  comm::testing::FakeRoots fake("watch-");
  PortWatch watch(fake.roots());
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  // The byte is written before the wait begins, so the descriptor is readable from the start and
  // the test needs no second thread.
  ASSERT_EQ(::write(pipe[1], "x", 1), 1);
  // With -1 there is no time limit, so the descriptor is what ends this wait; no port has
  // appeared, and the result is empty.
  EXPECT_TRUE(watch.Wait(-1, pipe[0]).empty());  // returns at once, not never
  ::close(pipe[0]);
  ::close(pipe[1]);
}

}  // namespace
}  // namespace vantrel
