/*
 * Exercises THnxErrorSystem, a registry of message texts keyed by number (unit times 100 plus
 * local) and by owner class. The registry looks texts up by a context object, composes and formats
 * them, shows them through the OnDisplay callback and logs them; its abort forms throw
 * SilentAbort. Most tests use a fixture whose registry is its own and whose display records every
 * message. The last test checks the shared instance returned by ErrorSystem().
 */
#include "foundation/hnx_errorsystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "foundation/hnx_exceptions.h"
#include "log_test_support.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Owner classes of test messages; outside any namespace so their names are plain.
struct TEsOwnerA : hnx::TObject {};
// Descends from TEsOwnerA, so the lookups can be checked with a context whose class derives from
// an entry's owner.
struct TEsOwnerA2 : TEsOwnerA {};
struct TEsOwnerB : hnx::TObject {};
struct TEsUnrelated : hnx::TObject {};

namespace hnx {
namespace {

// One message as the display received it: the composed text and its level.
struct Shown {
  std::string text;
  THnxMessageLevel level;
};

// A registry of its own, every shown message recorded and answered with `answer`.
class ErrorSystemTest : public test::GlobalLogTest {
 protected:
  void SetUp() override {
    GlobalLogTest::SetUp();
    // Set after the base SetUp. The callback returns answer_, so a test sets answer_ before a
    // display to choose its result.
    es_.OnDisplay = [this](const std::string& text, THnxMessageLevel level) {
      shown_.push_back({text, level});
      return answer_;
    };
  }
  const Shown& LastShown() const { return shown_.back(); }

  THnxErrorSystem es_;
  std::vector<Shown> shown_;
  int answer_ = mrOk;
  TEsOwnerA a_;
  TEsOwnerA2 a2_;
  TEsOwnerB b_;
  TEsUnrelated unrelated_;
};

// number = unit * 100 + local, so 114 and 4 give 11404, and -3 and 5 give -300 + 5 = -295. Unit 0
// leaves a negative local unchanged.
TEST(MessageNumber, JoinsUnitAndLocal) {
  struct Case {
    int32_t unit, local, number;
  } cases[] = {{0, -1, -1}, {114, 4, 11404}, {0, -7, -7}, {123, 199, 12399}, {2, 0, 200},
               {-3, 5, -295}};
  for (const Case& c : cases) EXPECT_EQ(MessageNumber(c.unit, c.local), c.number) << c.unit << "/" << c.local;
}

// The three entries for 20 were registered A, then B, then the unit form, and they come out in
// reverse order between 10 and 30. The form without a class records TObject as owner.
TEST_F(ErrorSystemTest, RegistryStaysSortedWithTheNewestFirstAmongEqualNumbers) {
  es_.RegisterMessage(30, ClassRef<TEsOwnerA>(), "thirty", mlError);
  es_.RegisterMessage(10, ClassRef<TEsOwnerA>(), "ten", mlError);
  es_.RegisterMessage(20, ClassRef<TEsOwnerA>(), "twenty A", mlError);
  es_.RegisterMessage(20, ClassRef<TEsOwnerB>(), "twenty B", mlError);
  es_.RegisterMessage(20, "unit form", mlWarning);
  ASSERT_EQ(es_.MessageCount(), 5);
  std::vector<std::string> texts;
  for (int i = 0; i < es_.MessageCount(); ++i) texts.push_back(es_.Message(i).text);
  EXPECT_THAT(texts, ElementsAre("ten", "unit form", "twenty B", "twenty A", "thirty"));
  EXPECT_EQ(es_.Message(1).ownerClass.name, "TObject");
  EXPECT_TRUE(es_.IsRegistered(20));
  EXPECT_FALSE(es_.IsRegistered(21));
}

// Without a context, GetMessage takes the newest of the shadowed entries. With a context it takes
// the entry whose owner the context is or descends from, and for an unrelated context it still
// returns a registered text. MessageText instead gives the fallback with the number when no owner
// fits.
TEST_F(ErrorSystemTest, LookupsChooseAmongShadowedEntriesByContext) {
  es_.RegisterMessage(501, 1, ClassRef<TEsOwnerA>(), "A text", mlError);
  es_.RegisterMessage(501, 1, ClassRef<TEsOwnerB>(), "B text", mlWarning);
  struct Case {
    const char* name;
    const TObject* context;
    const char* lenient;
    const char* strict;
  } cases[] = {
      {"none", nullptr, "B text", "B text"},
      {"instance of A", &a_, "A text", "A text"},
      {"descendant of A", &a2_, "A text", "A text"},
      {"instance of B", &b_, "B text", "B text"},
      {"unrelated", &unrelated_, "A text",
       "*** no message text available ***\r\nMessage no. 50101"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(es_.GetMessage(50101, c.context).text, c.lenient) << c.name;
    EXPECT_EQ(es_.MessageText(501, 1, c.context, {}), c.strict) << c.name;
  }
  EXPECT_EQ(es_.GetMessage(501, 1).text, "B text");
}

// Local 99 gets the internal error text and local 98 the internal warning text, each at its level;
// any other unregistered number gets the no-text fallback at mlError. Each message is headed by
// its number and TObject and repeats the number on its last line.
TEST_F(ErrorSystemTest, UnregisteredNumbersShowTheFallbackTexts) {
  struct Case {
    int32_t number;
    const char* text;
    THnxMessageLevel level;
  } cases[] = {
      {12399,
       "Message no. 12399 (TObject)\r\n\r\nInternal error in Unit\r\nMessage no. 12399", mlError},
      {12398,
       "Message no. 12398 (TObject)\r\n\r\nInternal warning in Unit\r\nMessage no. 12398",
       mlWarning},
      {12345,
       "Message no. 12345 (TObject)\r\n\r\n*** no message text available ***\r\nMessage no. 12345",
       mlError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(es_.DisplayMessageN(c.number), mrOk);
    EXPECT_EQ(LastShown().text, c.text);
    EXPECT_EQ(LastShown().level, c.level) << c.number;
    EXPECT_EQ(es_.GetMessage(c.number).ownerClass.name, "TObject");
  }
}

TEST_F(ErrorSystemTest, DisplayMessageComposesHeaderTextAndExtra) {
  es_.RegisterMessage(502, 1, ClassRef<TEsOwnerA>(), "Line one\r\nline %s two", mlError);
  // The header names the owner of the entry found, TEsOwnerA, not the context's class. The text is
  // shown unformatted with %s kept, and the extra follows after a blank line.
  es_.DisplayMessage(502, 1, "the extra", &b_);
  EXPECT_EQ(LastShown().text,
            "Message no. 50201 (TEsOwnerA)\r\n\r\nLine one\r\nline %s two\r\n\r\nthe extra");
  es_.ShowClassNames = false;
  // Without an extra, no trailing block is added, and ShowClassNames false drops the class in
  // brackets.
  es_.DisplayMessageN(50201);
  EXPECT_EQ(LastShown().text, "Message no. 50201\r\n\r\nLine one\r\nline %s two");
}

TEST_F(ErrorSystemTest, DisplayMessageLogsAtTheLevelsLogLevel) {
  struct Case {
    THnxMessageLevel level;
    const char* mark;
  } cases[] = {{mlWarning, "[Warn  ]"},       {mlError, "[Error ]"}, {mlInformation, "[Detail]"},
               {mlConfirmation, "[Detail]"},  {mlFatal, "[Error ]"}, {mlReserved, "[Error ]"},
               {mlInvalid, "[Error ]"}};
  // Each level gets its own number, 60000 plus the level. Warnings log as Warn, informations and
  // confirmations as Detail, and every other level as Error, between Enter and Leave lines whose
  // Leave reports the display's answer.
  for (const Case& c : cases) {
    const int32_t number = 60000 + c.level;
    es_.RegisterMessage(number, ClassRef<TEsOwnerA>(), "text", c.level);
    answer_ = c.level == mlConfirmation ? mrYes : mrOk;
    const size_t before = Bodies().size();
    es_.DisplayMessageN(number);
    EXPECT_THAT(BodiesAfter(before),
                ElementsAre("[Detail]   <Enter THnxErrorSystem.DisplayMessage>",
                            std::string(c.mark) + "    THnxErrorSystem Message no. " +
                                std::to_string(number) + " (TEsOwnerA)<CR><LF><CR><LF>text",
                            "[Detail]   <Leave THnxErrorSystem.DisplayMessage : Result = " +
                                std::to_string(answer_) + ">"))
        << c.level;
  }
}

TEST_F(ErrorSystemTest, ConfirmationAnswersComeFromTheDisplay) {
  es_.RegisterMessage(503, 1, ClassRef<TEsOwnerA>(), "Proceed?", mlConfirmation);
  es_.RegisterMessage(503, 2, ClassRef<TEsOwnerA>(), "Note", mlInformation);
  struct Case {
    bool callback;
    int answer;
    int32_t number;
    int expected;
  } cases[] = {{true, mrYes, 50301, mrYes}, {true, mrNo, 50301, mrNo},
               {false, 0, 50301, mrNo},     {false, 0, 50302, mrOk}};
  // Kept so that each case can switch the display off or back on. Without a display, a
  // confirmation answers mrNo and other levels answer mrOk, and both display forms agree.
  auto callback = es_.OnDisplay;
  for (const Case& c : cases) {
    es_.OnDisplay = c.callback ? callback : nullptr;
    answer_ = c.answer;
    EXPECT_EQ(es_.DisplayMessageN(c.number), c.expected);
    EXPECT_EQ(es_.DisplayMessageFmtN(c.number, {}), c.expected);
  }
}

TEST_F(ErrorSystemTest, ADisplayThatRaisesLeavesWithResultNo) {
  es_.RegisterMessage(504, 1, ClassRef<TEsOwnerA>(), "boom", mlError);
  es_.OnDisplay = [](const std::string&, THnxMessageLevel) -> int {
    throw std::runtime_error("no display");
  };
  // The exception passes through, yet the Leave line is still logged with result 7 and the
  // indentation returns to 0.
  EXPECT_THROW(es_.DisplayMessageN(50401), std::runtime_error);
  EXPECT_EQ(Bodies().back(), "[Detail]   <Leave THnxErrorSystem.DisplayMessage : Result = 7>");
  EXPECT_EQ(log_->Indentation(), 0);
}

// Unlike DisplayMessage, the header here names the context's own class: TEsOwnerA2 for the
// descendant, and no class without a context. An unrelated context finds no entry and shows the
// no-text fallback at mlError, without the trailing number line.
TEST_F(ErrorSystemTest, DisplayMessageFmtFormatsUnderTheContextsClass) {
  es_.RegisterMessage(505, 1, ClassRef<TEsOwnerA>(), "Wire %s has %d ends", mlWarning);
  struct Case {
    const char* name;
    const TObject* context;
    bool showClassNames;
    const char* text;
    THnxMessageLevel level;
  } cases[] = {
      {"owner", &a_, true, "Message no. 50501 (TEsOwnerA)\r\n\r\nWire W1 has 2 ends", mlWarning},
      {"descendant", &a2_, true, "Message no. 50501 (TEsOwnerA2)\r\n\r\nWire W1 has 2 ends",
       mlWarning},
      {"no context", nullptr, true, "Message no. 50501\r\n\r\nWire W1 has 2 ends", mlWarning},
      {"no class names", &a_, false, "Message no. 50501\r\n\r\nWire W1 has 2 ends", mlWarning},
      {"unrelated", &unrelated_, true,
       "Message no. 50501 (TEsUnrelated)\r\n\r\n*** no message text available ***", mlError},
  };
  for (const Case& c : cases) {
    es_.ShowClassNames = c.showClassNames;
    // The arguments are a list of typed values: a string for %s and an int64_t for %d.
    es_.DisplayMessageFmt(505, 1, {std::string("W1"), int64_t{2}}, c.context);
    EXPECT_EQ(LastShown().text, c.text) << c.name;
    EXPECT_EQ(LastShown().level, c.level) << c.name;
  }
}

TEST_F(ErrorSystemTest, DisplayMessageFmtLogsTheBodyAfterShowingByLevel) {
  struct Case {
    THnxMessageLevel level;
    const char* mark;  // nullptr: not logged
  } cases[] = {{mlWarning, "[Warn  ]"},      {mlError, "[Error ]"}, {mlInformation, "[Detail]"},
               {mlConfirmation, "[Detail]"}, {mlFatal, "[Error ]"}, {mlReserved, nullptr},
               {mlInvalid, nullptr}};
  // The formatted forms log no Enter/Leave pair. They log only the body, after showing it, as the
  // mark, the owner class and the formatted text. mlReserved and mlInvalid are not logged at all.
  for (const Case& c : cases) {
    const int32_t number = 61000 + c.level;
    es_.RegisterMessage(number, ClassRef<TEsOwnerA>(), "n=%d", c.level);
    const size_t before = Bodies().size();
    es_.DisplayMessageFmtN(number, {int64_t{c.level}});
    if (c.mark)
      EXPECT_THAT(BodiesAfter(before),
                  ElementsAre(std::string(c.mark) + "  TEsOwnerA n=" + std::to_string(c.level)));
    else
      EXPECT_THAT(BodiesAfter(before), ElementsAre()) << c.level;
  }
}

TEST_F(ErrorSystemTest, APatternThatDoesNotFitIsShownRawAndLogged) {
  es_.RegisterMessage(506, 1, ClassRef<TEsOwnerA>(), "Count %d", mlError);
  const size_t before = Bodies().size();
  // A string given for %d makes the raw pattern appear with result mrOk. Two error lines are
  // logged: the mismatch notice, then the raw body. MessageText likewise returns the pattern
  // unformatted on a mismatch.
  EXPECT_EQ(es_.DisplayMessageFmt(506, 1, {std::string("many")}, &a_), mrOk);
  EXPECT_EQ(LastShown().text, "Message no. 50601 (TEsOwnerA)\r\n\r\nCount %d");
  EXPECT_THAT(BodiesAfter(before),
              ElementsAre("[Error ]  DisplayMessageFmt Formatierungszeichen passen nicht zu "
                          "Parametern bei Meldung Nr. 50601",
                          "[Error ]  TEsOwnerA Count %d"));
  EXPECT_EQ(es_.MessageText(50601, &a_, {std::string("many")}), "Count %d");
  EXPECT_EQ(es_.MessageText(50601, &a_, {int64_t{3}}), "Count 3");
}

// A write error names the system's reason beside its number, in the text
// shown and in the one composed for the log.
TEST_F(ErrorSystemTest, SystemErrorNumbersComeWithTheirReason) {
  es_.RegisterMessage(508, 1, ClassRef<TEsOwnerA>(), "Writing file %s error %d occured", mlError);
  es_.RegisterMessage(508, 2, ClassRef<TEsOwnerA>(), "Line %s, column %d", mlError);
  // Marks argument 1, the zero-based index of the code in message 50801. Its formatted text then
  // gets ": " and the system's reason for that number appended, both in MessageText and in the
  // shown text.
  es_.MarkSystemErrorArgument(50801, 1);
  const std::pair<int64_t, const char*> reasons[] = {
      {ENOSPC, "No space left on device"},
      {EACCES, "Permission denied"},
      {ENAMETOOLONG, "File name too long"},
  };
  for (const auto& [code, reason] : reasons) {
    const std::string expected =
        "Writing file /out/job/A.job error " + std::to_string(code) + " occured: " + reason;
    EXPECT_EQ(es_.MessageText(50801, &a_, {std::string("/out/job/A.job"), code}), expected);
    EXPECT_THROW(es_.DisplayMessageFmtAbort(508, 1, {std::string("/out/job/A.job"), code}, &a_),
                 SilentAbort);
    EXPECT_EQ(LastShown().text, "Message no. 50801 (TEsOwnerA)\r\n\r\n" + expected);
  }
  // Other messages keep their numbers plain.
  EXPECT_EQ(es_.MessageText(50802, &a_, {std::string("7"), int64_t{28}}), "Line 7, column 28");
}

TEST_F(ErrorSystemTest, AbortFormsShowAtErrorLevelAndAbortSilently) {
  es_.RegisterMessage(507, 1, ClassRef<TEsOwnerA>(), "Stop %s", mlWarning);
  const size_t before = Bodies().size();
  // DisplayMessageAbort shows at mlError although the entry is a warning, with no class in the
  // header. It logs one error line with the owner in brackets.
  EXPECT_THROW(es_.DisplayMessageAbort(507, 1, "why", &a_), SilentAbort);
  EXPECT_EQ(LastShown().text, "Message no. 50701\r\n\r\nStop %s\r\n\r\nwhy");
  EXPECT_EQ(LastShown().level, mlError);
  EXPECT_THAT(BodiesAfter(before),
              ElementsAre("[Error ]  [TEsOwnerA] Message no. 50701<CR><LF><CR><LF>Stop "
                          "%s<CR><LF><CR><LF>why"));

  EXPECT_THROW(es_.DisplayMessageAbortN(50799), SilentAbort);
  EXPECT_EQ(LastShown().text,
            "Message no. 50799\r\n\r\nInternal error in Unit\r\nMessage no. 50799");

  // The formatted abort form keeps the registered level and the class in the header. Each of the
  // four abort calls showed its message once before throwing.
  EXPECT_THROW(es_.DisplayMessageFmtAbort(507, 1, {std::string("now")}, &a_), SilentAbort);
  EXPECT_EQ(LastShown().text, "Message no. 50701 (TEsOwnerA)\r\n\r\nStop now");
  EXPECT_EQ(LastShown().level, mlWarning);
  EXPECT_THROW(es_.DisplayMessageFmtAbortN(50701, {std::string("x")}), SilentAbort);
  EXPECT_EQ(shown_.size(), 4u);
}

// ListMessages appends to the list without clearing it, one line per entry in registry order:
// number, level as a number, owner class and text, joined by semicolons. Each CR and each LF
// becomes an underscore, so "two\r\nlines\n" becomes "two__lines_".
TEST_F(ErrorSystemTest, ListMessagesWritesOneLinePerEntry) {
  es_.RegisterMessage(508, 1, ClassRef<TEsOwnerA>(), "two\r\nlines\n", mlConfirmation);
  es_.RegisterMessage(-3, "", mlInformation);
  std::vector<std::string> list{"kept"};
  es_.ListMessages(list);
  EXPECT_THAT(list, ElementsAre("kept", "-3;2;TObject;", "50801;3;TEsOwnerA;two__lines_"));
}

// Local 99 from unit 123 and local 98 from 45698 (unit 456) each log a warning yet stay
// registered; 12397 logs nothing.
TEST_F(ErrorSystemTest, ReservedLocalNumbersAreAcceptedWithAWarning) {
  const size_t before = Bodies().size();
  es_.RegisterMessage(123, 99, ClassRef<TEsOwnerA>(), "internal", mlError);
  es_.RegisterMessage(45698, ClassRef<TEsOwnerA>(), "warning", mlWarning);
  es_.RegisterMessage(12397, ClassRef<TEsOwnerA>(), "normal", mlWarning);
  EXPECT_THAT(
      BodiesAfter(before),
      ElementsAre(
          "[Warn  ]  [THnxErrorSystem] Unit \"123\" should not use internal error number 99",
          "[Warn  ]  [THnxErrorSystem] Unit \"456\" should not use internal error number 99"));
  EXPECT_EQ(es_.GetMessage(12399).text, "internal");
}

// With MigrationVariant set, registering a number that is already held logs an error naming both
// owners, and lookups then return the newer entry. The fallback texts are German, in MessageText
// as well.
TEST_F(ErrorSystemTest, MigrationVariantHasGermanFallbacksAndReportsDuplicates) {
  es_.MigrationVariant = true;
  const size_t before = Bodies().size();
  es_.RegisterMessage(123, 99, ClassRef<TEsOwnerA>(), "internal", mlError);
  es_.RegisterMessage(123, 99, ClassRef<TEsOwnerB>(), "again", mlError);
  EXPECT_THAT(BodiesAfter(before),
              ElementsAre("[Error ]  [THnxErrorSystem] RegisterMessage: Meldung 12399 soll "
                          "registriert werden fuer TEsOwnerB ist aber bereits registriert f\xC3\xBCr "
                          "TEsOwnerA"));
  EXPECT_EQ(es_.GetMessage(12399).text, "again");
  es_.DisplayMessageN(12345);
  EXPECT_EQ(LastShown().text,
            "Meldung Nr. 12345 (TObject)\r\n\r\n*** Kein Meldungstext hinterlegt ***\r\nMeldung "
            "Nr. 12345");
  // In this variant the formatted form also shows the no-text fallback for local 98, headed by the
  // context's class.
  es_.DisplayMessageFmtN(12398, {}, &a_);
  EXPECT_EQ(LastShown().text, "Meldung Nr. 12398 (TEsOwnerA)\r\n\r\n*** Kein Meldungstext hinterlegt ***");
  EXPECT_EQ(es_.MessageText(12345, nullptr, {}),
            "*** Kein Meldungstext hinterlegt ***\r\nMeldung Nr. 12345");
}

// The shared registry holds these entries before any test registers. The generic numbers -1 to -7
// have empty texts and owner TObject, and 18800 is unit 188, local 0. Repeated calls return the
// same instance.
TEST(ErrorSystemRegistry, HoldsTheFoundationsOwnMessages) {
  THnxErrorSystem& es = ErrorSystem();
  struct Case {
    int32_t number;
    const char* owner;
    THnxMessageLevel level;
    const char* text;
  } cases[] = {{23877, "THnxErrorSystem", mlInformation, "*** no message text available ***"},
               {18800, "THnxErrorEvent", mlWarning, "Invalid error id"},
               {-1, "TObject", mlWarning, ""},
               {-2, "TObject", mlError, ""},
               {-4, "TObject", mlConfirmation, ""},
               {-7, "TObject", mlInvalid, ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(es.IsRegistered(c.number)) << c.number;
    const THnxErrorMessage& entry = es.GetMessage(c.number);
    EXPECT_EQ(entry.ownerClass.name, c.owner) << c.number;
    EXPECT_EQ(entry.level, c.level) << c.number;
    EXPECT_EQ(entry.text, c.text) << c.number;
  }
  EXPECT_EQ(&es, &ErrorSystem());
}

}  // namespace
}  // namespace hnx
