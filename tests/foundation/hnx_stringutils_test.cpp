/*
 * Checks the text helpers: tolerant float reading, number extraction, splitting, float and integer
 * texts, quoting, file-name cleaning, ASCII and Windows-1252 case, strict integer parsing and the
 * Windows-1252/UTF-8 conversion. Tests that change the program-wide DecimalSeparator hold a
 * FormatSettingsGuard. It copies FormatSettings() on construction and writes the copy back on
 * destruction.
 */
#include "foundation/hnx_stringutils.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"

namespace hnx {
namespace {

// Restores the program-wide number format after a test changed it.
class FormatSettingsGuard {
 public:
  FormatSettingsGuard() : saved_(FormatSettings()) {}
  ~FormatSettingsGuard() { FormatSettings() = saved_; }

 private:
  TFormatSettings saved_;
};

struct FloatCase {
  const char* text;
  // Returned when no number can be read.
  int defaultValue;
  double expected;
};

TEST(HnxStrToFloat, ReadsEitherSeparator) {
  // When both separators occur, the last one is the decimal, so "174,523.20" gives 174523.2 and
  // "174.555,20" gives 174555.2. A leading letter and a doubled separator, as in "a5..46", still
  // give 5.46, and a trailing minus counts like a leading one.
  const FloatCase cases[] = {
      {"a5..46", 0, 5.46},
      {"5.,46", 0, 5.46},
      {"5.46", 0, 5.46},
      {"5,47", 0, 5.47},
      {"174,523.20", 0, 174523.2},
      {"174.555,20", 0, 174555.2},
      {"1.234,5", 0, 1234.5},
      {"1,234.5", 0, 1234.5},
      {"-3,25", 0, -3.25},
      {"3,25-", 0, 3.25},
      {"-0,5", 0, -0.5},
      {"7", 0, 7},
      {"-5", 0, -5},
      {"  12,5\t\r\n", 0, 12.5},
      {",75", 0, 0.75},
      {"2147483647,5", 0, 2147483647.5},
      // Characters after the number: the last one is the separator (kept as specified).
      {"12,5 mm", 0, 125},
      // No digits, or digits and "-" that are no integer: the default.
      {"", 9, 9},
      {"abc", 9, 9},
      {" - ", 9, 9},
      {"12-3", 9, 9},
      {"--5", 9, 9},
  };
  for (const FloatCase& c : cases) {
    EXPECT_DOUBLE_EQ(HnxStrToFloat(c.text, c.defaultValue), c.expected) << '"' << c.text << '"';
  }
}

TEST(HnxStrToFloat, ReadsBackTheProgramsOwnFormat) {
  FormatSettingsGuard guard;
  // FloatToStr follows DecimalSeparator, and HnxStrToFloat reads its output back under either.
  for (char separator : {'.', ','}) {
    FormatSettings().DecimalSeparator = separator;
    EXPECT_DOUBLE_EQ(HnxStrToFloat(FloatToStr(-5.19)), -5.19) << separator;
    EXPECT_DOUBLE_EQ(HnxStrToFloat(FloatToStr(1234567.125)), 1234567.125) << separator;
  }
}

TEST(HnxStrToFloat, RejectsLongTextsAndHugeIntegerParts) {
  // 256 characters throw std::invalid_argument. Integer parts of 3000000000 and 99999999999 throw
  // EConvertError, while 2147483647,5 above passes.
  EXPECT_DOUBLE_EQ(HnxStrToFloat(std::string(254, '0') + "1"), 1);  // 255 characters
  EXPECT_THROW(HnxStrToFloat(std::string(255, '0') + "1"), std::invalid_argument);
  EXPECT_THROW(HnxStrToFloat("3000000000,5"), EConvertError);
  EXPECT_THROW(HnxStrToFloat("99999999999"), EConvertError);
  EXPECT_THROW(HnxStrToFloat("-99999999999"), EConvertError);
}

TEST(NumberFromText, TakesTheFirstRun) {
  // As "ca. 12" giving 0 shows, the first run counts even without a digit. "8,mm 00 mm" stops at
  // the m and gives 8, and a minus belongs to the run.
  const std::pair<const char*, double> cases[] = {
      {"8,01 mm", 8.01},  {"mm 8,01 mm", 8.01}, {"mm 8,01mm", 8.01}, {"mm8,01 mm", 8.01},
      {"mm mm", 0},       {"8,mm 00 mm", 8},    {"ca. 12", 0},       {"", 0},
      {"L=-12.5", -12.5},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_DOUBLE_EQ(NumberFromText(text), expected) << '"' << text << '"';
  }
}

TEST(HnxSplit, KeepsEmptyItemsButNoTrailingOne) {
  // A trailing separator adds no item, so "a;b;" gives two items and ";" gives one empty item; the
  // empty text gives none.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"a;;b", {"a", "", "b"}}, {"a;b;", {"a", "b"}}, {";a", {"", "a"}}, {"", {}}, {";", {""}},
      {"abc", {"abc"}},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> list{"kept"};
    HnxSplit(text, ';', list);
    EXPECT_EQ(list.front(), "kept");  // appends, never clears
    EXPECT_EQ(std::vector<std::string>(list.begin() + 1, list.end()), expected) << text;
  }
}

TEST(NextToken, LeavesPositionBeyondTheEndAlone) {
  size_t pos = 0;
  // pos moves past the separator: it is 3 after "ab", then 5, the length plus one, after the last
  // token. From there a call returns "" and leaves pos alone.
  EXPECT_EQ(NextToken("ab;c", ';', pos), "ab");
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(NextToken("ab;c", ';', pos), "c");
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(NextToken("ab;c", ';', pos), "");
  EXPECT_EQ(pos, 5u);
}

TEST(FloatText, GeneralFormWithFifteenDigits) {
  // Uses fifteen significant digits: 0.1 + 0.2 prints 0.3 and 999999999999999.9 rounds up to 1E15.
  // Exponents are bare, as in 1.5E-7, and -0.0 prints without a sign.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {100, "100"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {0.00001, "0.00001"},
      {1.5e-7, "1.5E-7"},
      {1e20, "1E20"},
      {123456789012345678.0, "1.23456789012346E17"},
      {999999999999999.9, "1E15"},
      {-0.0, "0"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FloatToPointStr(value), expected);

  FormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(-5.19), "-5,19");
  // FloatToPointStr keeps the point under a ',' DecimalSeparator.
  EXPECT_EQ(FloatToPointStr(-5.19), "-5.19");
}

TEST(TextFunctions, ReplaceAndDelete) {
  // The literal is split because a hex escape would swallow the hex digits after it. Each high
  // byte becomes two ASCII letters, while digits and '?' stay.
  EXPECT_EQ(ReplaceSonderzeichen("\xC4"
                                 "12\xE4"
                                 "34\xDC\xF6"
                                 "56?\xDF"
                                 "0"),
            "Ae12ae34Ueoe56?ss0");
  EXPECT_EQ(DeletChars(" =", "1 234="), "1234");
  EXPECT_EQ(DeletChars(" =", " 1= 234="), "1234");
  EXPECT_EQ(DeletChars(" =", "="), "");
  EXPECT_EQ(ReplaceChars(";", "a;b\tc", '_'), "a_b\tc");
  // true makes ReplaceChars replace the tab as well.
  EXPECT_EQ(ReplaceChars(";", "a;b\tc", '_', true), "a_b_c");
  EXPECT_EQ(RemoveNulChars(std::string("a\0b\0", 4)), "ab");
  // The empty text counts as digits only.
  EXPECT_TRUE(IsDigitsOnly(""));
  EXPECT_TRUE(IsDigitsOnly("0123"));
  EXPECT_FALSE(IsDigitsOnly("12a"));
  EXPECT_FALSE(ConsistsOf("ab", "a"));
}

TEST(TextFunctions, QuoteAndUnquote) {
  // An inner quote is doubled.
  EXPECT_EQ(QuoteText('\'', "a'b"), "'a''b'");
  EXPECT_EQ(QuoteText('"', ""), "\"\"");
  // Only text that starts and ends with the quote is unquoted, and it ends at the first undoubled
  // quote. So "'a'b'" gives "a", and a lone quote gives the empty text.
  const std::pair<const char*, const char*> unquote[] = {
      {"'a''b'", "a'b"}, {"''", ""},       {"", ""},         {"'", ""},      {"a", "a"},
      {"abc", "abc"},    {"'abc", "'abc"}, {"abc'", "abc'"}, {"'a'b'", "a"},
  };
  for (const auto& [text, expected] : unquote) EXPECT_EQ(UnquoteText(text, '\''), expected) << text;
}

TEST(TextFunctions, ValidFileName) {
  // With the flags false, '/', '.' and ',' are all replaced. As the rows below show, the fourth
  // argument keeps '.', the fifth keeps ',' and the third keeps '\\'.
  EXPECT_EQ(ValidFileName("a/b.c,d", '_', false, false, false), "a_b_c_d");
  EXPECT_EQ(ValidFileName("a/b.c,d", '_', false, true, true), "a_b.c,d");
  EXPECT_EQ(ValidFileName("a\tb", '_', false, false, false), "a_b");
  EXPECT_EQ(ValidFileName("x\\y:*?\"<>|", '_', false, false, false), "x_y_______");
  EXPECT_EQ(ValidFileName("x\\y", '_', true, false, false), "x\\y");
  try {
    // A replacement that is itself invalid throws with this text.
    ValidFileName("a", '*', false, false, false);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "In einem Dateinamen soll ein ung\xFC"
                 "ltiges Zeichen durch ein anderes ung\xFC"
                 "ltiges ersetzt werden!");
  }
  // '.' is a valid replacement only when the fourth argument keeps it.
  EXPECT_THROW(ValidFileName("a", '.', false, false, false), std::invalid_argument);
  EXPECT_EQ(ValidFileName("a.b", '.', false, true, false), "a.b");
}

TEST(TextFunctions, IntToStrZerofill) {
  EXPECT_EQ(IntToStrZerofill(5, 3), "005");
  EXPECT_EQ(IntToStrZerofill(1234, 2), "1234");
  // The width counts the sign, and a longer number is not cut.
  EXPECT_EQ(IntToStrZerofill(-7, 4), "-007");
  EXPECT_EQ(IntToStrZerofill(-7, 2), "-7");
  EXPECT_EQ(IntToStrZerofill(0, 0), "0");
}

TEST(TextFunctions, AsciiCaseLeavesOtherBytesAlone) {
  EXPECT_EQ(UpperCase("abz\xE4\xDF"), "ABZ\xE4\xDF");
  EXPECT_EQ(LowerCase("ABZ\xC4"), "abz\xC4");
  EXPECT_TRUE(SameText("Machine", "MACHINE"));
  // Only ASCII letters are folded, so these two bytes stay different.
  EXPECT_FALSE(SameText("\xE4", "\xC4"));
  EXPECT_FALSE(SameText("ab", "abc"));
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(ShortText(std::string(300, 'x')).size(), 255u);
}

TEST(TextFunctions, UpperCaseOfAllWindows1252Letters) {
  // a-z, à-þ but ÷, and š œ ž ÿ; ß, digits, signs and capitals stay.
  EXPECT_EQ(UpperCaseCp1252("w-\xE4\xF6\xFC \xE0\xFE\xF7\xDF \x9A\x9C\x9E\xFF 1.\xC4"),
            "W-\xC4\xD6\xDC \xC0\xDE\xF7\xDF \x8A\x8C\x8E\x9F 1.\xC4");
}

TEST(StrToInt, StrictDecimal) {
  // Blanks around the number, a '+' and leading zeros pass; the range runs from INT32_MIN to
  // 2147483647.
  const std::pair<const char*, int> good[] = {
      {"42", 42},
      {" 42 ", 42},
      {"-7", -7},
      {"+3", 3},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
  };
  for (const auto& [text, expected] : good) {
    EXPECT_EQ(StrToInt(text), expected) << text;
    EXPECT_EQ(StrToIntDef(text, 99), expected) << text;
  }
  // Each failure shows three ways: StrToInt throws, StrToIntDef gives the default, and TryStrToInt
  // returns false and leaves its output untouched.
  for (const char* text :
       {"", " ", "-", "1.5", "12a", "0x10", "2147483648", "-2147483649", "1 2"}) {
    EXPECT_THROW(StrToInt(text), EConvertError) << text;
    EXPECT_EQ(StrToIntDef(text, 99), 99) << text;
    int untouched = 5;
    EXPECT_FALSE(TryStrToInt(text, untouched));
    EXPECT_EQ(untouched, 5);
  }
  try {
    StrToInt("x1");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
  }
}

TEST(CodePage, AllBytesSurviveTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1252ToUtf8(all);
  // All 256 bytes must give valid UTF-8 that converts back byte for byte.
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(CodePage, KnownCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x81", "\xC2\x81"},      // undefined byte keeps its value
      {"\x8A", "\xC5\xA0"},      // S with caron
      {"\x9F", "\xC5\xB8"},      // Y with diaeresis
      {"\xE4\xDF", "\xC3\xA4\xC3\x9F"},
      {"abc", "abc"},
  };
  for (const auto& [cp1252, utf8] : cases) {
    EXPECT_EQ(Cp1252ToUtf8(cp1252), utf8);
    EXPECT_EQ(Utf8ToCp1252(utf8), cp1252);
  }
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // no Windows-1252 form
  EXPECT_EQ(Utf8ToCp1252("\xC2\x80"), "?");      // C1 control that 0x80 does not stand for
  EXPECT_EQ(Utf8ToCp1252("a\xC3"
                         "b"),
            "a?b");                                    // broken sequence
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80!"), "?!");  // outside the basic plane
}

TEST(CodePage, Utf8Validity) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA4", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},              // cut short
      {"\xC0\x80", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xE4", false},              // a Windows-1252 umlaut
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

}  // namespace
}  // namespace hnx
