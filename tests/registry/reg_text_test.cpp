// The hive model and its text form: names as on Windows, the export format,
// and reading damaged or truncated text as far as it parses.
#include "registry/reg_text.h"

#include <gtest/gtest.h>

namespace registry::testing {
namespace {

// Both the parser and the formatter take this root. Sections below it go into the hive with the
// root stripped, so lookups say "Software\\A"; sections of another root are kept apart in
// ParsedHive::foreign.
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// Folds a missing key and a missing value into one marker, so a lookup fits in a single EXPECT_EQ.
// The null check on k has to come first because FindValue takes a reference. A stored empty string
// comes back as "" and stays distinct from the marker.
std::string Data(const Hive& hive, std::string_view key, std::string_view name) {
  const Key* k = hive.FindKey(key);
  const Value* v = k ? FindValue(*k, name) : nullptr;
  return v ? v->data : "<missing>";
}

TEST(Hive, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
  Hive hive;
  hive.SetString("Software\\Vantrel", "Port", "COM1");
  hive.SetString("SOFTWARE\\vantrel", "PORT", "COM2");
  hive.SetString("software\\VANTREL\\Sub", "x", "1");

  // Three spellings of one path give three keys: the first call makes Software and Vantrel, the
  // second finds both, and the third adds Sub alone. Each parent stands before its child.
  ASSERT_EQ(hive.Keys().size(), 3u);
  EXPECT_EQ(hive.Keys()[0].path, "Software");
  EXPECT_EQ(hive.Keys()[1].path, "Software\\Vantrel");
  EXPECT_EQ(hive.Keys()[2].path, "Software\\Vantrel\\Sub");
  // The second write found "Port" under "PORT" and replaced COM1 with COM2 in place, so there is
  // still one value and it keeps its first spelling.
  ASSERT_EQ(hive.Keys()[1].values.size(), 1u);
  EXPECT_EQ(hive.Keys()[1].values[0].name, "Port");
  EXPECT_EQ(hive.Keys()[1].values[0].data, "COM2");
}

TEST(Hive, KeysAboveAKeyExist) {
  ParsedHive parsed = ParseRegText(
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A\\B\\C]\r\n", kRoot);
  ASSERT_TRUE(parsed.complete);
  const Hive& h = parsed.hive;
  EXPECT_TRUE(h.KeyExists("A"));
  EXPECT_TRUE(h.KeyExists("a\\b"));
  // Lookups drop separators at either end, and the empty path means the root itself, which exists
  // in any hive.
  EXPECT_TRUE(h.KeyExists("\\A\\B\\C\\"));
  EXPECT_TRUE(h.KeyExists(""));
  EXPECT_FALSE(h.KeyExists("A\\B\\C\\D"));
  // "A\\BC" begins with the existing "A\\B". A match on the bare prefix, without looking for the
  // separator after it, would find a key that is not there.
  EXPECT_FALSE(h.KeyExists("A\\BC"));
  EXPECT_FALSE(h.KeyExists("A\\B\\C2"));
  // Written back, every level has its section, as an export shows it.
  EXPECT_NE(FormatRegText(h, kRoot).find("[HKEY_CURRENT_USER\\A\\B]"), std::string::npos);
}

TEST(Hive, NormalizesKeyPaths) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Software", "Software"},
      {"\\Software\\Vantrel", "Software\\Vantrel"},
      {"Software\\\\Vantrel\\", "Software\\Vantrel"},
      {"\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeKeyPath(c.in), c.out) << c.in;
  EXPECT_TRUE(ValidKeyPath("Software\\Vantrel"));
  // Validity is judged on the path as given: this one normalizes to a good path, as the table
  // shows, but does not pass before that. The empty path fails too, though KeyExists accepts it as
  // the root.
  EXPECT_FALSE(ValidKeyPath("Software\\\\Vantrel"));
  EXPECT_FALSE(ValidKeyPath("Soft\nware"));
  EXPECT_FALSE(ValidKeyPath(""));
  EXPECT_FALSE(ValidValueName("a\rb"));
  // The length 3 keeps the NUL inside the view. A view made from the bare literal would end after
  // "a" and never show the check a NUL.
  EXPECT_FALSE(ValidValueName(std::string_view("a\0b", 3)));
}

// A user's file shared with other programs: a megabyte of their keys (deep,
// wide, one key with thousands of values, names in other cases) around ours.
TEST(Hive, AMegabyteOfOtherProgramsKeysLoadsWhole) {
  std::string text = "Windows Registry Editor Version 5.00\r\n";
  size_t keys = 0, values = 0;
  // Stops 100,000 bytes short of 1 MiB to leave room for the wide key, which takes about 93,000
  // bytes, and for the last section. The two size asserts below fail if a change to the text
  // upsets this balance.
  for (int app = 0; text.size() < (1 << 20) - 100000; ++app) {
    // The remainder spreads the programs over fifty vendors, so App57 lies under Vendor7, where
    // the lookup below expects it.
    const std::string base = "[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(app % 50) +
                             "\\App" + std::to_string(app);
    for (int sub = 0; sub < 4; ++sub) {
      text += "\r\n" + base + "\\Settings\\Group" + std::to_string(sub) + "]\r\n";
      ++keys;
      for (int v = 0; v < 5; ++v, ++values)
        text += "\"Value" + std::to_string(v) + "\"=\"data " + std::to_string(app) + "\"\r\n";
    }
    // Sections of another root are mixed in between ours. They are left out of both counters,
    // since they go to parsed.foreign and not into the hive.
    if (app % 100 == 0)
      text += "\r\n[HKEY_LOCAL_MACHINE\\Software\\App]\r\n\"x\"=dword:00000001\r\n";
  }
  text += "\r\n[HKEY_CURRENT_USER\\Software\\Wide]\r\n";
  for (int v = 0; v < 5000; ++v)
    text += "\"Name" + std::to_string(v) + "\"=\"" + std::to_string(v) + "\"\r\n";
  // Repeats Name0, Name1000 and so on up to Name4000 in capitals. These five lines must replace
  // data and add nothing, so the count stays at 5000.
  for (int v = 0; v < 5000; v += 1000) text += "\"NAME" + std::to_string(v) + "\"=\"again\"\r\n";
  text +=
      "\r\n[HKEY_CURRENT_USER\\software\\vantrel\\Serial Adapter\\COM Last Opened]\r\n"
      "\"COM Last Opened\"=\"\\\\\\\\.\\\\COM5\"\r\n";
  ASSERT_GT(text.size(), 1000000u);
  ASSERT_LE(text.size(), size_t{1} << 20);  // the most a hive file may hold

  ParsedHive parsed = ParseRegText(text, kRoot);
  ASSERT_TRUE(parsed.complete) << parsed.badLine;
  const Hive& h = parsed.hive;
  EXPECT_EQ(Data(h, "Software\\Vendor7\\App57\\Settings\\Group3", "value4"), "data 57");
  const Key* wide = h.FindKey("SOFTWARE\\WIDE");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->values.size(), 5000u);  // the later, other-case names replaced in place
  EXPECT_EQ(wide->values[2000].name, "Name2000");
  EXPECT_EQ(wide->values[2000].data, "again");
  EXPECT_EQ(Data(h, "Software\\Vantrel\\Serial Adapter\\COM Last Opened", "com last opened"),
            "\\\\.\\COM5");
  // Each part of a path keeps its own first spelling: "Software" came with the earlier sections,
  // while "vantrel" first appears in the last one, whose header writes "software" in lower case.
  EXPECT_EQ(h.FindKey("Software\\vantrel")->path, "Software\\vantrel");  // the case it came in
  EXPECT_TRUE(h.KeyExists("software\\vendor3"));
  EXPECT_FALSE(h.KeyExists("Software\\Vendor3\\App3x"));
  // Every key, its parents and the values, as many as the file has.
  size_t stored = 0, storedValues = 0;
  // The generated sections are the ones with "\\Group" in their path, so this filter passes over
  // the parents, the wide key and our own and can be held against the two counters.
  for (const Key& k : h.Keys()) {
    stored += k.path.find("\\Group") != std::string::npos;
    storedValues += k.path.find("\\Group") != std::string::npos ? k.values.size() : 0;
  }
  EXPECT_EQ(stored, keys);
  EXPECT_EQ(storedValues, values);
  EXPECT_FALSE(parsed.foreign.empty());
  // Written back, it reads the same.
  ParsedHive again = ParseRegText(FormatRegText(h, kRoot, parsed.foreign), kRoot);
  // The foreign sections had to be handed to FormatRegText for this second reading to find them;
  // the hive alone does not hold them.
  EXPECT_EQ(again.hive, h);
  EXPECT_EQ(again.foreign, parsed.foreign);
}

TEST(RegText, WritesTheEditorsExportFormat) {
  Hive hive;
  hive.SetString("Software\\Vantrel\\Serial Adapter\\COM Last Opened", "COM Last Opened",
                 "\\\\.\\COM5");
  hive.SetString("Software\\Vantrel", "quote\"d", "say \"hi\"");
  // A key without values still gets its section, and parents come before children even though the
  // value in Vantrel was set last. Backslashes and quotes are escaped in names and data alike, and
  // each section ends in a blank line.
  EXPECT_EQ(FormatRegText(hive, kRoot),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n"
            "\"quote\\\"d\"=\"say \\\"hi\\\"\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter\\COM Last Opened]\r\n"
            "\"COM Last Opened\"=\"\\\\\\\\.\\\\COM5\"\r\n"
            "\r\n");
}

TEST(RegText, EveryByteStringSurvivesARoundTrip) {
  std::string allBytes;
  // Starts at 1 because NUL has a case of its own above the combined one.
  for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string cases[] = {
      "",
      "19200",
      "\\\\.\\COM12",
      "\"",
      "\\",
      "ends in backslash\\",
      "a\"=\"b",
      "line\r\nbreak",  // a quoted string cannot hold it: written as hex(1)
      std::string("nul\0inside", 10),
      "[HKEY_CURRENT_USER\\Fake]",
      "\xE9t\xE9 \xFF",
      allBytes,
  };
  Hive hive;
  // Each case gets its own value, v0 to v11, so one round trip covers them all.
  for (size_t i = 0; i < std::size(cases); ++i)
    hive.SetString("Software\\T", "v" + std::to_string(i), cases[i]);
  // Names are escaped as data is, so a name with a backslash and quotes has to survive as well.
  hive.SetString("Software\\T", "\\odd \"name\"", "x");

  ParsedHive back = ParseRegText(FormatRegText(hive, kRoot), kRoot);
  EXPECT_TRUE(back.complete) << "line " << back.badLine;
  EXPECT_EQ(back.hive, hive);
}

TEST(RegText, ReadsWhatEditorsAndUsersWrite) {
  ParsedHive parsed = ParseRegText(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
      "\n"
      "; a comment\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
      "\"skipped\"=\"1\"\n"
      "[hkey_current_user\\Software\\A]\n"
      "  \"spaced\" = \"yes\"  \n"
      "\"count\"=dword:00000010\n"
      "\"wrapped\"=hex(1):41,00,42,00,\\\n"
      "  43,00,00,00\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\a]\n"
      "\"SPACED\"=\"again\"\n",
      kRoot);
  EXPECT_TRUE(parsed.complete) << "line " << parsed.badLine;
  EXPECT_EQ(parsed.hive.FindKey("Software\\Other"), nullptr);
  // The last section names the same key and value in other cases, so its "again" replaces the
  // earlier "yes".
  EXPECT_EQ(Data(parsed.hive, "Software\\A", "spaced"), "again");
  // The bytes are UTF-16, low byte first: 41 00, 42 00 and 43 00 give "ABC", and 00 00 ends the
  // string. The backslash at the line's end joins the two lines into one list.
  EXPECT_EQ(Data(parsed.hive, "Software\\A", "wrapped"), "ABC");
  // A type we do not use is kept as it stands and written back unchanged.
  const Value* count = FindValue(*parsed.hive.FindKey("Software\\A"), "count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->type, ValueType::Other);
  EXPECT_NE(FormatRegText(parsed.hive, kRoot).find("\"count\"=dword:00000010\r\n"),
            std::string::npos);
}

TEST(RegText, DamageStopsTheReadingAndKeepsWhatCameBefore) {
  const std::string head =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"1\"\r\n";
  struct Case {
    std::string text;
    int badLine;
    // True where the damage comes after the good value "a", which must then still be there.
    bool keepsA;
  } cases[] = {
      {"", 1, false},
      {"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"1\"\r\n", 1, false},
      {std::string("\x00\x01\x02garbage", 10), 1, false},
      {head + "\"b\"=\"2", 5, true},       // unterminated string
      {head + "\"b\"=\"2\\", 5, true},     // cut inside an escape
      {head + "\"b\"=\"2\\n\"", 5, true},  // an escape the format does not have
      {head + "\"b\"=", 5, true},
      {head + "\"b\"", 5, true},
      {head + "[HKEY_CURRENT_USER\\L", 5, true},  // cut section header
      {head + "\"b\"=hex(1):41,00,4", 5, true},
      {head + "\"b\"=hex(1):41,00", 5, true},  // no terminator
      {head + "\"b\"=hex(1):41,01,00,00", 5, true},
      {head + "b=2\r\n\"c\"=\"3\"\r\n", 5, true},
      {head + "\"b\"=hex(1", 5, true},  // cut type tags are no other type
      {head + "\"b\"=dword:0000", 5, true},
      {head + "\"b\"=hex:01,", 5, true},
      {"Windows Registry Editor Version 5.00\r\n\"a\"=\"1\"\r\n", 2, false},  // before any section
  };
  for (const Case& c : cases) {
    ParsedHive parsed = ParseRegText(c.text, kRoot);
    EXPECT_FALSE(parsed.complete) << c.text;
    EXPECT_EQ(parsed.badLine, c.badLine) << c.text;
    EXPECT_EQ(Data(parsed.hive, "K", "a"), c.keepsA ? "1" : "<missing>") << c.text;
    // The broken value is dropped whole: "2 without its closing quote is not stored as 2.
    EXPECT_EQ(Data(parsed.hive, "K", "b"), "<missing>") << c.text;
    // One case has a well-formed "c" after the bad line. Its absence shows that reading ends at
    // the first bad line and does not pick up again behind it.
    EXPECT_EQ(Data(parsed.hive, "K", "c"), "<missing>") << c.text;
  }
}

// Cut anywhere, a file gives a part of what it held and never a value with
// part of its data.
TEST(RegText, TruncatedAnywhereYieldsOnlyWholeValues) {
  Hive hive;
  hive.SetString("Software\\Vantrel\\Serial Adapter\\COM Last Opened", "COM Last Opened",
                 "\\\\.\\COM12");
  hive.SetString("Software\\Vantrel\\Serial Adapter\\COM Baud Last Opened", "COM Baud Last Opened",
                 "115200");
  // Quotes and a final backslash make some cuts fall between an escape and the character it
  // protects.
  hive.SetString("Software\\Other", "quoted", "a \"b\" \\c\\");
  // The line break forces the hex form, so cuts inside a byte list are tried too.
  hive.SetString("Software\\Other", "lines", "one\ntwo");
  const std::string text = FormatRegText(hive, kRoot);

  // The bound is inclusive, which runs from the empty text to the uncut one.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    ParsedHive parsed = ParseRegText(std::string_view(text).substr(0, cut), kRoot);
    for (const Key& key : parsed.hive.Keys()) {
      const Key* original = hive.FindKey(key.path);
      // A section header cut short must give no key: a name such as "Software\\Vant" would not be
      // found in the original.
      ASSERT_NE(original, nullptr) << "cut at " << cut << ": key " << key.path;
      for (const Value& v : key.values) {
        const Value* want = FindValue(*original, v.name);
        ASSERT_NE(want, nullptr) << "cut at " << cut << ": value " << v.name;
        EXPECT_EQ(v, *want) << "cut at " << cut;
      }
    }
  }
  // The loop checks what was read, not how much, so a parser that stored nothing would pass it.
  // This line demands everything from the uncut text.
  EXPECT_EQ(ParseRegText(text, kRoot).hive, hive);
}

}  // namespace
}  // namespace registry::testing
