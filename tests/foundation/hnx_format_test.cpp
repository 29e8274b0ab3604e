/*
 * Checks Format's placeholders and errors, fixed-point and integer texts, date patterns, and the
 * separators LocaleFormatSettings derives from the locale. FormatTest saves the program-wide
 * FormatSettings() in SetUp, resets them to a default TFormatSettings and restores them in
 * TearDown, so its tests and those of FormatDateTimeTest may change separators. LocaleEnv swaps
 * the locale variables for one object's life. The locale test first builds its locales with
 * localedef into a temporary folder named by LOCPATH.
 */
#include "foundation/hnx_format.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "test_support.h"

namespace hnx {
namespace {

class FormatTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings() = TFormatSettings{};  // "." and "," whatever the machine says
  }
  void TearDown() override { FormatSettings() = saved_; }

 private:
  TFormatSettings saved_;
};

// Holds a pattern, its arguments in order and the expected text; MismatchesRaise leaves expected
// null because only the exception counts there.
struct FormatCase {
  const char* pattern;
  TFormatArgs args;
  const char* expected;
};

TEST_F(FormatTest, Placeholders) {
  // Integer traces: "%.3d" pads -5 to three digits after the sign, and "%u" and "%x" read -1 as a
  // 32-bit unsigned value. "%*d" takes the width 4 from the first argument. In "%1:s %0:s %s" the
  // plain %s takes the argument after the last one used, giving b, a, b.
  const FormatCase cases[] = {
      {"no placeholder", {}, "no placeholder"},
      {"100%%", {}, "100%"},
      {"%d", {int64_t{42}}, "42"},
      {"%5d|", {int64_t{42}}, "   42|"},
      {"%-5d|", {int64_t{42}}, "42   |"},
      {"%.3d", {int64_t{-5}}, "-005"},
      {"%*d", {int64_t{4}, int64_t{7}}, "   7"},
      {"%u", {int64_t{-1}}, "4294967295"},
      {"%x", {int64_t{255}}, "FF"},
      {"%x", {int64_t{-1}}, "FFFFFFFF"},
      {"No. %.8x", {int64_t{255}}, "No. 000000FF"},
      {"%s and %s", {std::string("a"), std::string("b")}, "a and b"},
      {"%.2s", {std::string("abc")}, "ab"},
      {"[%-4s]", {std::string("ab")}, "[ab  ]"},
      {"[%4s]", {std::string("ab")}, "[  ab]"},
      {"%1:s %0:s %s", {std::string("a"), std::string("b"), std::string("c")}, "b a b"},
      {"%0:s-%0:s", {std::string("x")}, "x-x"},
      {"Error %d opening %s\r\n\r\n%s",
       {int64_t{2}, std::string("f.pdf"), std::string("why")},
       "Error 2 opening f.pdf\r\n\r\nwhy"},
      {"%f", {1.0}, "1.00"},
      {"%f", {int64_t{3}}, "3.00"},  // an integer fits a float placeholder
      {"%.2f", {2.675}, "2.68"},
      {"%.2f", {-0.001}, "0.00"},
      {"%.0f", {0.5}, "1"},
      {"%.1f", {-1.25}, "-1.3"},
      {"%8.3f|", {3.14159}, "   3.142|"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {999.5}, "1,000"},
      {"%m", {-1234.5}, "-1,234.50"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123456}, "-1.23E-004"},
      {"%g", {0.1}, "0.1"},
      {"%g", {1e20}, "1E20"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%D", {int64_t{1}}, "1"},  // type letters ignore case
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Format(c.pattern, c.args), c.expected) << c.pattern;
  }
}

TEST_F(FormatTest, MismatchesRaise) {
  // Each row breaks one rule: an argument of the wrong kind for its letter, too few arguments, an
  // index past the end, a text as the * width, an unknown letter, or a pattern that ends inside a
  // placeholder.
  const FormatCase cases[] = {
      {"%d", {std::string("5")}, nullptr},
      {"%d", {1.5}, nullptr},
      {"%x", {2.0}, nullptr},
      {"%s", {int64_t{5}}, nullptr},
      {"%s", {5.0}, nullptr},
      {"%f", {std::string("1.0")}, nullptr},
      {"%d %d", {int64_t{1}}, nullptr},
      {"%s", {}, nullptr},
      {"%2:s", {std::string("a")}, nullptr},
      {"%*d", {std::string("4"), int64_t{7}}, nullptr},
      {"%p", {int64_t{1}}, nullptr},
      {"%q", {int64_t{1}}, nullptr},
      {"50%", {}, nullptr},
      {"%-", {int64_t{1}}, nullptr},
  };
  for (const FormatCase& c : cases) {
    EXPECT_THROW(Format(c.pattern, c.args), EFormatError) << c.pattern;
  }
  // Both message forms quote the whole pattern, not only the placeholder that failed.
  try {
    Format("%d", {std::string("x")});
  } catch (const EFormatError& e) {
    EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
  }
  try {
    Format("%s %s", {std::string("x")});
  } catch (const EFormatError& e) {
    EXPECT_STREQ(e.what(), "No argument for format '%s %s'");
  }
}

TEST_F(FormatTest, FloatsUseTheProgramsSeparators) {
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  EXPECT_EQ(Format("%.2f", {12.5}), "12,50");
  // Here '.' groups the thousands and ',' marks the decimals, giving 1.234.567,50.
  EXPECT_EQ(Format("%n", {1234567.5}), "1.234.567,50");
  EXPECT_EQ(Format("%g", {0.25}), "0,25");
  EXPECT_EQ(Format("%s", {std::string("1.5")}), "1.5");  // texts are left alone
}

// Fixed-point texts: values that are whole hundredths (or thousandths...)
// take a short way that must give the digits of the long one, which rounds
// the value's 15-digit decimal half away from zero.
TEST(FixedTexts, ShortWayGivesTheDigitsOfTheLongOne) {
  struct TCase {
    double value;
    int decimals;
    const char* text;
  };
  // 99.995 carries into a new digit and -0.0 prints unsigned. 0.005 gives 0,01 because its
  // 15-digit form ends exactly in 5.
  const TCase cases[] = {
      {1250.5, 2, "1250,50"},  {-1250.5, 2, "-1250,50"}, {0, 2, "0,00"},
      {-0.0, 2, "0,00"},       {0.125, 2, "0,13"},       {2.675, 2, "2,68"},
      {-2.675, 2, "-2,68"},    {7, 0, "7"},              {0.5, 0, "1"},
      {123456789.125, 2, "123456789,13"},                {1e15, 2, "1000000000000000,00"},
      {0.001, 2, "0,00"},      {0.005, 2, "0,01"},       {99.995, 2, "100,00"},
  };
  for (const TCase& c : cases) {
    // The "=" prefix shows that AppendFixed appends rather than replaces.
    std::string text = "=";
    AppendFixed(text, c.value, c.decimals, ',');
    EXPECT_EQ(text, std::string("=") + c.text) << c.value;
    EXPECT_EQ(FloatToStrF(c.value, ffFixed, 18, c.decimals, ','), c.text) << c.value;
  }
  // Whole hundredths over a wide range against the C library, which is exact
  // for them.
  char expected[64];
  // Stepping by 7 gives 57143 values of n: -200000 yields -2000.00 and, scaled by 12.34,
  // -2468000.00.
  for (int64_t n = -200000; n <= 200000; n += 7) {
    for (const double value : {n / 100.0, n * 1234.0 / 100.0}) {
      std::snprintf(expected, sizeof expected, "%.2f", value);
      std::string text;
      AppendFixed(text, value, 2, '.');
      // ASSERT stops at the first mismatch instead of reporting thousands of rows.
      ASSERT_EQ(text, expected) << n;
      ASSERT_EQ(FloatToStrF(value, ffFixed, 18, 2, '.'), expected) << n;
    }
  }
  std::string integers;
  // INT64_MIN is included because its magnitude does not fit in int64_t.
  for (const int64_t n : {int64_t{0}, int64_t{-7}, INT64_MAX, INT64_MIN}) {
    AppendInteger(integers, n);
    integers += ' ';
  }
  EXPECT_EQ(integers, "0 -7 9223372036854775807 -9223372036854775808 ");
}

class FormatDateTimeTest : public FormatTest {
 protected:
  // 2024-03-05 07:08:09.045 local time.
  static TDateTime When() {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 stand for 2024 and March.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 9;
    // The value -1 lets mktime decide on daylight saving, which keeps the local clock time.
    tm.tm_isdst = -1;
    // mktime works in whole seconds, so the 45 ms are added to the time point for "z" and "zzz".
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(45);
  }
};

TEST_F(FormatDateTimeTest, PatternLetters) {
  // '/' prints the DateSeparator, which is '.' by default, so "d/m/yyyy" gives 5.3.2024. Single
  // letters drop leading zeros, "z" included, and quoted text is copied as it stands.
  const std::pair<const char*, const char*> cases[] = {
      {"dd-mm-yy hh:nn:ss:zzz", "05-03-24 07:08:09:045"},
      {"yyyy_mm_dd_hh_nn_ss_zzz", "2024_03_05_07_08_09_045"},
      {"d/m/yyyy", "5.3.2024"},
      {"h:n:s.z", "7:8:9.45"},
      {"hh:mm", "07:08"},  // "m" after an hour is minutes
      {"mmm mmmm ddd", "Mar March Tue"},
      {"\"day\" d 'at' h", "day 5 at 7"},
      {"YYYY-MM-DD", "2024-03-05"},
      {"ddddd", "05.03.2024"},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(FormatDateTime(pattern, When()), expected) << pattern;
  }
  FormatSettings().DateSeparator = '/';
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", When()), "05/03/2024");
}

// Sets the locale variables for one test and puts them back.
class LocaleEnv {
 public:
  // nullopt records a variable that was unset, so the destructor can remove it rather than set it
  // to empty. After the constructor, LC_ALL is the only one of the four that is set.
  explicit LocaleEnv(const char* name) {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"}) {
      const char* value = getenv(var);
      saved_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(var);
    }
    setenv("LC_ALL", name, 1);
  }
  ~LocaleEnv() {
    for (const auto& [var, value] : saved_) {
      value ? setenv(var.c_str(), value->c_str(), 1) : unsetenv(var.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LocaleFormatSettings, PosixLocaleGivesThePointAndDayFirstDates) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    LocaleEnv env(name);
    const TFormatSettings fs = LocaleFormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, '.') << name;
    EXPECT_EQ(fs.ThousandSeparator, ',') << name;
    EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy") << name;
  }
}

// Locales are compiled into a temporary folder (LOCPATH), so the test does not
// depend on what the machine has installed. glibc keeps the data of a locale
// loaded from LOCPATH for the life of the process; the leak checker of the
// sanitizer build is told so below.
TEST(LocaleFormatSettings, DerivedFromTheLocale) {
  struct Case {
    const char* locale;
    char decimal;
    char thousands;
    char dateSeparator;
    const char* shortDate;
  };
  const Case cases[] = {
      {"de_DE", ',', '.', '.', "dd/mm/yyyy"},
      {"cs_CZ", ',', '\xA0', '.', "d/m/yyyy"},  // narrow no-break space, "%-d.%-m.%Y"
      {"en_US", '.', ',', '/', "mm/dd/yyyy"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::string name = std::string(c.locale) + ".UTF-8";
    const std::string command = "localedef -i " + std::string(c.locale) + " -f UTF-8 " + dir.str() +
                                "/" + name + " >/dev/null 2>&1";
    // All locales are built before any is checked. GTEST_SKIP leaves the test at once, so a
    // machine where localedef fails skips the test instead of failing it.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build " << name;
  }
  // LOCPATH points glibc at the built locales. It is removed at the end so that later tests see
  // the default path again.
  setenv("LOCPATH", dir.str().c_str(), 1);
  for (const Case& c : cases) {
    LocaleEnv env((std::string(c.locale) + ".UTF-8").c_str());
    const TFormatSettings fs = LocaleFormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, c.decimal) << c.locale;
    EXPECT_EQ(fs.ThousandSeparator, c.thousands) << c.locale;
    EXPECT_EQ(fs.DateSeparator, c.dateSeparator) << c.locale;
    EXPECT_EQ(fs.ShortDateFormat, c.shortDate) << c.locale;
  }
  unsetenv("LOCPATH");
}

}  // namespace
}  // namespace hnx

// LeakSanitizer calls this hook for its default suppressions, one "leak:" pattern per line.
// Declaring it extern "C" at global scope keeps the name unmangled.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n";
}
