// ParseReplies on the form: answers into the controls, confirmations into
// confirmedSettings, first occurrence wins, rxText left alone.
#include <functional>

#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

struct ParseCase {
  const char* name;
  std::string rx;
  std::function<void(TserialForm&)> expect;
};

class ParseTable : public AtrelleWindow, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTable, AppliesWhatItRecognises) {
  form->rxText = GetParam().rx;
  form->ParseReplies();
  EXPECT_EQ(form->rxText, GetParam().rx) << "the text is never changed";
  GetParam().expect(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTable,
    ::testing::Values(ParseCase{"SlaveAtTheStart", "GDM:1\r\n",
                                [](TserialForm& f) {
                                  EXPECT_TRUE(f.rbSlave->Checked());
                                  EXPECT_FALSE(f.rbMaster->Checked());
                                }},
                      ParseCase{"MasterAfterTheEcho", "ATGDM#GDM:0\r\n",
                                [](TserialForm& f) { EXPECT_TRUE(f.rbMaster->Checked()); }},
                      ParseCase{"FlagOtherThanZeroOrOneChangesNothing", "GDD:2\r\nGAC:\r\n",
                                [](TserialForm& f) {
                                  EXPECT_FALSE(f.rbDisD->Checked() || f.rbDisE->Checked());
                                  EXPECT_FALSE(f.rbACD->Checked() || f.rbACE->Checked());
                                }},
                      ParseCase{"FlagMissingAtTheEnd", "xxGDM:",
                                [](TserialForm& f) {
                                  EXPECT_FALSE(f.rbMaster->Checked() || f.rbSlave->Checked());
                                }},
                      ParseCase{"NameWithCrLf", "GDN:My Port\r\n",
                                [](TserialForm& f) { EXPECT_EQ(f.edLocalDN->Text(), "My Port"); }},
                      ParseCase{"NameWithLineFeedOnlyLosesItsLastCharacter", "GDN:My Port\n",
                                [](TserialForm& f) { EXPECT_EQ(f.edLocalDN->Text(), "My Por"); }},
                      ParseCase{
                          "AllTextAnswers",
                          "GPC:0000\r\nGBD:0013EF\r\nGRB:AABB\r\nGUR:9600\r\nGUS:1\r\nGUP:2\r\n",
                          [](TserialForm& f) {
                            EXPECT_EQ(f.edLocalPC->Text(), "0000");
                            EXPECT_EQ(f.edLocalBD->Text(), "0013EF");
                            EXPECT_EQ(f.edRemoteBD->Text(), "AABB");
                            EXPECT_EQ(f.hUR->Text(), "9600");
                            EXPECT_EQ(f.hUS->Text(), "1");
                            EXPECT_EQ(f.hUP->Text(), "2");
                          }},
                      ParseCase{"ConfirmationsGoToConfirmedSettings",
                                "SDM:1\r\nSDD:1\r\nSAC:1\r\nSDN:Name\r\nSPC:9999\r\nSRB:CC\r\n"
                                "SUR:115200\r\nSUS:1\r\nSUP:2\r\n",
                                [](TserialForm& f) {
                                  const TAdapterSettings& c = f.confirmedSettings;
                                  EXPECT_EQ(c.DM, 1);
                                  EXPECT_EQ(c.DD, 1);
                                  EXPECT_EQ(c.AC, 1);
                                  EXPECT_EQ(c.DN, "Name");
                                  EXPECT_EQ(c.PC, "9999");
                                  EXPECT_EQ(c.RB, "CC");
                                  EXPECT_EQ(c.UR, 115200);
                                  EXPECT_EQ(c.US, 1);
                                  EXPECT_EQ(c.UP, 2);
                                  EXPECT_EQ(f.edLocalDN->Text(), "")
                                      << "a confirmation is no answer";
                                }},
                      ParseCase{"NumberThatIsNoNumberGivesZero", "SUR:abc\r\n",
                                [](TserialForm& f) { EXPECT_EQ(f.confirmedSettings.UR, 0); }},
                      ParseCase{"FirstOfTwoConfirmationsWins", "SDN:first\r\nSDN:second\r\n",
                                [](TserialForm& f) { EXPECT_EQ(f.confirmedSettings.DN, "first"); }},
                      ParseCase{"NoiseIsIgnored", "ERROR\r\nhello there\r\n",
                                [](TserialForm& f) {
                                  EXPECT_EQ(f.edLocalDN->Text(), "");
                                  EXPECT_EQ(f.confirmedSettings.DM, 0);
                                }},
                      ParseCase{"AnswerWithAHashIsShownAsItCame", "GDN:a#b\r\n",
                                [](TserialForm& f) { EXPECT_EQ(f.edLocalDN->Text(), "a#b"); }}),
    [](const auto& info) { return info.param.name; });

// The adapter's text is 8-bit: bytes from 128 up are part of a value. An
// empty value with its line end is an answer; one still on its way is not.
INSTANTIATE_TEST_SUITE_P(
    EightBitAndEmpty, ParseTable,
    ::testing::Values(
        ParseCase{"LatinOneNameIsReadWhole", "GDN:Caf\xe9 Bar\r\n",
                  [](TserialForm& f) { EXPECT_EQ(f.edLocalDN->Text(), "Caf\xe9 Bar"); }},
        ParseCase{"HighBytesOnlyAndConfirmed", "GPC:\x80\xff\r\nSDN:\xe0\xe9\r\n",
                  [](TserialForm& f) {
                    EXPECT_EQ(f.edLocalPC->Text(), "\x80\xff");
                    EXPECT_EQ(f.confirmedSettings.DN, "\xe0\xe9");
                  }},
        ParseCase{"TildeStillEndsAValue", "GDN:ab~c\r\n",
                  [](TserialForm& f) { EXPECT_EQ(f.edLocalDN->Text(), "a"); }},
        ParseCase{"EmptyAnswersCountAsAnswered", "GRB:\r\nGPC:\r\nGDN:My Po",
                  [](TserialForm& f) {
                    EXPECT_EQ(f.answeredKeys, (std::set<std::string, std::less<>>{"PC", "RB"}));
                  }},
        ParseCase{"OnlyValidFlagsCountAsAnswered", "GDM:1\r\nGDD:2\r\n",
                  [](TserialForm& f) {
                    EXPECT_EQ(f.answeredKeys, (std::set<std::string, std::less<>>{"DM"}));
                  }}),
    [](const auto& info) { return info.param.name; });

// What the user typed comes back in our commands' echoes and in the
// confirmations' values; a key in there is no answer. Noise before an
// answer does not hide it.
INSTANTIATE_TEST_SUITE_P(
    TypedValues, ParseTable,
    ::testing::Values(
        ParseCase{"NameThatSpellsABaudAnswer", "ATSDNLab GUR:9600#\r\nSDN:Lab GUR:9600\r\n",
                  [](TserialForm& f) {
                    EXPECT_EQ(f.hUR->Text(), "");
                    EXPECT_EQ(f.confirmedSettings.DN, "Lab GUR:9600");
                    EXPECT_FALSE(f.answeredKeys.contains("UR"));
                  }},
        ParseCase{"NameThatSpellsADeviceModeAnswer", "ATSDNaGDM:0b#\r\nSDN:aGDM:0b\r\n",
                  [](TserialForm& f) {
                    EXPECT_FALSE(f.rbMaster->Checked() || f.rbSlave->Checked());
                    EXPECT_EQ(f.confirmedSettings.DN, "aGDM:0b");
                  }},
        ParseCase{"NameThatSpellsAConfirmation", "ATSDNx SPC:77#\r\nSDN:x SPC:77\r\n",
                  [](TserialForm& f) { EXPECT_EQ(f.confirmedSettings.PC, ""); }},
        ParseCase{"AdaptersNameThatSpellsAnAnswer", "ATGDN#\r\nGDN:Lab SUR:1200\r\n",
                  [](TserialForm& f) {
                    EXPECT_EQ(f.edLocalDN->Text(), "Lab SUR:1200");
                    EXPECT_EQ(f.confirmedSettings.UR, 0);
                  }},
        ParseCase{"EchoWithoutItsAnswerYet", "ATSDNLab GUR:9600#",
                  [](TserialForm& f) { EXPECT_FALSE(f.answeredKeys.contains("UR")); }},
        ParseCase{"AnswerAfterTheEchoAndNoise", "ATGUR#zz GUR:9600\r\nATSDNn#SDN:n\r\n",
                  [](TserialForm& f) {
                    EXPECT_EQ(f.hUR->Text(), "9600");
                    EXPECT_EQ(f.confirmedSettings.DN, "n");
                  }}),
    [](const auto& info) { return info.param.name; });

// An echo still arriving holds no answer: the baud field is not emptied as
// if an answer were on its way.
TEST_F(AtrelleWindow, EchoStillArrivingEmptiesNothing) {
  form->hUR->SetText("115200");
  form->rxText = "ATSDNLab GUR:96";
  form->ParseReplies();
  EXPECT_EQ(form->hUR->Text(), "115200");
}

TEST_F(AtrelleWindow, AnswerWithoutTerminatorEmptiesItsControl) {
  form->edLocalDN->SetText("old");
  form->edLocalPC->SetText("1234");
  form->rxText = "GPC:\r\nGDN:My Port";
  form->ParseReplies();
  EXPECT_EQ(form->edLocalDN->Text(), "");
  EXPECT_EQ(form->edLocalPC->Text(), "");
}

// Typed, pasted or dropped alike: no value holds a character that would end
// the command ('#') or the adapter's answer (a control character, '~', DEL).
TEST_F(AtrelleWindow, CharactersNoValueHoldsAreDroppedFromTheDevicePanelsTexts) {
  const struct {
    std::string in, kept;
  } cases[] = {
      {"ab#ATSDM0#c", "abATSDM0c"},
      {"4321\n", "4321"},
      {"4321\r\n", "4321"},
      {"\t12\x7f"
       "3~4\x01",
       "1234"},
      {"Caf\xe9 Bar", "Caf\xe9 Bar"},
  };
  for (TEdit* e : {form->edLocalDN, form->edLocalPC, form->edRemoteBD}) {
    e->SetEnabled(true);
    for (const auto& c : cases) {
      e->UserSetText(c.in);
      EXPECT_EQ(e->Text(), c.kept) << e->Name();
    }
  }
}

}  // namespace
}  // namespace atrelle::testing
