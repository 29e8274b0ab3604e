/*
 * Turns a stored cell number into the text a spreadsheet shows for it under a number format code.
 * A code is split at unquoted semicolons into at most four sections. Parse breaks each section
 * into tokens, and Analyse then sorts it into a date or a number section and counts its
 * placeholders. Render picks a section by the value's sign and draws it through RenderNumber or
 * RenderDate. TExcelCellFormats maps style indexes to format ids and ids to codes. It parses each
 * distinct code once and caches the result per style on first request, and it falls back to
 * General text where a style has no format.
 */
#include "importers/excel_format.h"

#include <cmath>
#include <cstdlib>

#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

namespace {

// Kinds of token a section is read into: Digit, Point, Comma, Percent and Exp build the number,
// Date is one date or time part, and General and At show the value in General form.
enum class TTok : uint8_t { Literal, Digit, Point, Comma, Percent, Exp, Date, General, At };

// Date parts: y year, M month, d day, h hour, n minute, s second, a "AM/PM",
// p "A/P", H N S elapsed hours, minutes, seconds, f fraction of a second.
// An "m" is a month until the section is read, then a minute where it follows
// an hour or precedes a second.
struct TToken {
  TTok kind;
  char ch = 0;     // digit placeholder, exponent sign or date part
  int count = 0;   // letters of a date part, digits of an exponent
  std::string text;  // literal
};

// Indexed by month - 1 in RenderDate, so month must be 1 to 12 there.
constexpr const char* kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kMonthLong[] = {"January", "February", "March",     "April",
                                      "May",     "June",     "July",      "August",
                                      "September", "October", "November", "December"};
// Indexed by weekday, with 0 for Sunday.
constexpr const char* kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kDayLong[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};

// Lowers ASCII letters only; every other byte, UTF-8 parts included, passes unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Prefix test through SameText, used for the keywords General, AM/PM and A/P.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Splits a code at ";" outside quotes, escapes and brackets.
std::vector<std::string_view> SplitSections(std::string_view code) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // A quoted run is skipped up to its closing quote, so the ';' in "a;b" does not split; an
    // unclosed quote takes the rest of the code.
    if (c == '"') {
      const size_t end = code.find('"', i + 1);
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      const size_t end = code.find(']', i);
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == ';') {
      sections.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last section is pushed even when it is empty, so "0;" gives two sections and an empty code
  // gives one.
  sections.push_back(code.substr(std::min(start, code.size())));
  return sections;
}

// Zero-pads on the left to width and never cuts: Padded(7, 2) is "07", while Padded(2024, 2) stays
// "2024".
std::string Padded(long long value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long long z, int& year, int& month, int& day) {
  // Traced for z = 0: z becomes 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives
  // day 1, month 1 and year 369 + 1600 + 1 = 1970.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so mp 10 and 11 are January and February, which belong to the
  // following year; hence the +1 on the year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Strips spaces only, from both ends; an all-space text becomes empty. This is where the spaces
// added by "_x" vanish from a number's text.
void TrimBlanks(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

}  // namespace

// One section of a format code. Parse fills tokens, Analyse derives the flags and counts below
// from them, and the render methods read both, so a section is parsed and analysed before it is
// rendered.
struct TExcelNumberFormat::TSection {
  std::vector<TToken> tokens;
  // True when the section holds any date or time part; Render then draws it as a date even if it
  // also has digit placeholders.
  bool date = false;
  // Set by any digit placeholder, including those of an exponent.
  bool digits = false;
  bool fraction = false;  // "# ?/?": shown as General
  bool ampm = false;
  bool point = false;
  bool group = false;
  bool exp = false;
  char expSign = '+';
  int expDigits = 0;
  int intCount = 0;  // integer placeholders
  int intMin = 0;    // of them "0" and "?"
  // decMin is the position of the last required decimal and decMax the count of all decimal
  // placeholders: "0.0#" gives 1 and 2, while "0.#0" gives 2 and 2.
  int decMin = 0;
  int decMax = 0;
  int percent = 0;
  int thousands = 0;  // trailing commas: divide by 1000 each
  // Longest fraction-of-second run, 0 to 3 digits; it sets the tick unit in RenderDate.
  int subsecond = 0;

  // Adjacent literal text is merged into one token, so look-backs and rendering see a single run.
  void AddLiteral(std::string_view text) {
    if (!tokens.empty() && tokens.back().kind == TTok::Literal)
      tokens.back().text += text;
    else
      tokens.push_back({TTok::Literal, 0, 0, std::string(text)});
  }

  // Lets Parse look back past literals, for example to tell "ss.00" from a decimal point and "0/0"
  // from a plain slash.
  const TToken* LastNonLiteral() const {
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
      if (it->kind != TTok::Literal) return &*it;
    return nullptr;
  }

  void Parse(std::string_view s);
  void Analyse();
  std::string RenderNumber(double value, const TExcelTextSettings& settings) const;
  std::string RenderDate(double value, const TExcelTextSettings& settings, bool date1904) const;
  std::string Literals() const;
};

void TExcelNumberFormat::TSection::Parse(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    switch (c) {
      // Quoted text becomes a literal; an unclosed quote runs to the end, and i may then pass the
      // size, which ends the loop.
      case '"': {
        size_t end = s.find('"', i + 1);
        if (end == std::string_view::npos) end = s.size();
        AddLiteral(s.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      // The character after a backslash is literal; a trailing backslash adds nothing.
      case '\\':
        if (i + 1 < s.size()) AddLiteral(s.substr(i + 1, 1));
        i += 2;
        continue;
      // "_x" stands for the width of x: one space is added and x itself is skipped.
      case '_':
        AddLiteral(" ");
        i += 2;
        continue;
      // "*x" fills the cell with x, which adds no content.
      case '*':
        i += 2;
        continue;
      case '[': {
        size_t end = s.find(']', i);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view inner = s.substr(i + 1, end - i - 1);
        i = end + 1;
        // "[$EUR-407]" adds the text between '$' and the first '-', giving "EUR"; without a '-'
        // the whole rest is added.
        if (!inner.empty() && inner[0] == '$') {
          AddLiteral(inner.substr(1, inner.find('-') == std::string_view::npos ? std::string_view::npos
                                                                            : inner.find('-') - 1));
        } else if (!inner.empty()) {
          // Elapsed parts such as "[h]", "[mm]" and "[ss]" need every letter to equal the first,
          // which must be h, m or s. They become H, N or S with the letter count as minimal width.
          // "[Red]" or "[>100]" adds nothing.
          const char first = Lower(inner[0]);
          bool same = first == 'h' || first == 'm' || first == 's';
          for (const char x : inner) same = same && Lower(x) == first;
          if (same)
            tokens.push_back({TTok::Date, first == 'h' ? 'H' : first == 'm' ? 'N' : 'S',
                              static_cast<int>(inner.size()), {}});
          // colours, conditions and locale tags are no content
        }
        continue;
      }
      case '0':
      case '#':
      case '?':
        tokens.push_back({TTok::Digit, c, 0, {}});
        ++i;
        continue;
      case '.': {
        const TToken* last = LastNonLiteral();
        // After a seconds part, ".0" to ".000" shows fractions of a second: "ss.000" gives an f
        // token of count 3, and longer zero runs are consumed but counted as 3.
        if (last && last->kind == TTok::Date && (last->ch == 's' || last->ch == 'S') &&
            i + 1 < s.size() && s[i + 1] == '0') {
          size_t run = 1;
          while (i + 1 + run < s.size() && s[i + 1 + run] == '0') ++run;
          tokens.push_back({TTok::Date, 'f', static_cast<int>(std::min<size_t>(run, 3)), {}});
          i += 1 + run;
        } else if (!point && !exp) {
          point = true;
          tokens.push_back({TTok::Point, '.', 0, {}});
          ++i;
        } else {
          AddLiteral(".");
          ++i;
        }
        continue;
      }
      // Whether a comma groups or scales is decided in Analyse, once the placeholders around it
      // are known.
      case ',':
        tokens.push_back({TTok::Comma, ',', 0, {}});
        ++i;
        continue;
      case '%':
        tokens.push_back({TTok::Percent, '%', 0, {}});
        ++i;
        continue;
      case '@':
        tokens.push_back({TTok::At, '@', 0, {}});
        ++i;
        continue;
      case 'E':
      case 'e':
        // "E+" or "E-" followed by 0 or # is the exponent, so "E+00" gives sign '+' and 2 digits.
        // A lone E, or a second one, falls to the checks below and ends up as literal text.
        if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') && !exp) {
          size_t run = 0;
          while (i + 2 + run < s.size() && (s[i + 2 + run] == '0' || s[i + 2 + run] == '#')) ++run;
          tokens.push_back({TTok::Exp, s[i + 1], static_cast<int>(run), {}});
          exp = true;
          i += 2 + run;
          continue;
        }
        break;
      case '/': {
        const TToken* last = LastNonLiteral();
        // A slash after a digit placeholder marks a fraction format, which renders as General; the
        // slash itself stays literal, as in the date "d/m".
        if (last && last->kind == TTok::Digit) fraction = true;
        AddLiteral("/");
        ++i;
        continue;
      }
      default:
        break;
    }
    // Reached by letters and any other character the switch did not consume.
    if (StartsWithNoCase(s.substr(i), "general")) {
      tokens.push_back({TTok::General, 0, 0, {}});
      i += 7;
      continue;
    }
    if (StartsWithNoCase(s.substr(i), "am/pm")) {
      tokens.push_back({TTok::Date, 'a', 0, {}});
      i += 5;
      continue;
    }
    if (StartsWithNoCase(s.substr(i), "a/p")) {
      tokens.push_back({TTok::Date, 'p', 0, {}});
      i += 3;
      continue;
    }
    const char lc = Lower(c);
    // A run of one date letter in any case becomes one Date token, so "yyyy" gives y with count 4.
    // Every m is stored as month M until Analyse decides.
    if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's') {
      size_t run = 1;
      while (i + run < s.size() && Lower(s[i + run]) == lc) ++run;
      tokens.push_back({TTok::Date, lc == 'm' ? 'M' : lc, static_cast<int>(run), {}});
      i += run;
      continue;
    }
    // Everything else is literal, such as spaces, '-' and ':'.
    AddLiteral(s.substr(i, 1));
    ++i;
  }
}

void TExcelNumberFormat::TSection::Analyse() {
  // Minutes: an "m" or "mm" after an hour or before a second.
  std::vector<TToken*> parts;
  // Pointers into tokens; tokens does not change size in Analyse, so they stay valid.
  for (TToken& t : tokens)
    if (t.kind == TTok::Date) parts.push_back(&t);
  for (size_t k = 0; k < parts.size(); ++k) {
    TToken& t = *parts[k];
    // Only an M of one or two letters can be a minute, so "mmm" stays a month name. Its neighbours
    // are the adjacent date parts with literals skipped: in "h:mm" the mm follows h, and in
    // "mm:ss" it precedes s. Elapsed "[h]" and "[s]" count too.
    if (t.ch != 'M' || t.count > 2) continue;
    const bool afterHour = k > 0 && (parts[k - 1]->ch == 'h' || parts[k - 1]->ch == 'H');
    const bool beforeSecond =
        k + 1 < parts.size() && (parts[k + 1]->ch == 's' || parts[k + 1]->ch == 'S');
    if (afterHour || beforeSecond) t.ch = 'n';
  }
  date = !parts.empty();
  for (const TToken* t : parts) {
    // ampm switches hours to the 12-hour form in RenderDate.
    if (t->ch == 'a' || t->ch == 'p') ampm = true;
    if (t->ch == 'f') subsecond = std::max(subsecond, t->count);
  }

  // Second pass: counts the number placeholders on each side of the point.
  bool inDecimals = false;
  bool inExponent = false;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const TToken& t = tokens[k];
    switch (t.kind) {
      case TTok::Digit:
        digits = true;
        // Exponent placeholders only set digits; their count came with the Exp token.
        if (inExponent) break;
        if (inDecimals) {
          ++decMax;
          if (t.ch != '#') decMin = decMax;
        } else {
          ++intCount;
          if (t.ch != '#') ++intMin;
        }
        break;
      case TTok::Point:
        inDecimals = true;
        break;
      case TTok::Exp:
        inExponent = true;
        expSign = t.ch;
        expDigits = t.count;
        break;
      case TTok::Percent:
        ++percent;
        break;
      case TTok::Comma: {
        // Between digit placeholders it groups; after the last one it scales.
        bool digitBefore = false, digitAfter = false;
        for (size_t b = k; b-- > 0;)
          if (tokens[b].kind == TTok::Digit) {
            digitBefore = true;
            break;
          }
        // The forward search stops at a point, so the comma in "0,.00" scales instead of grouping.
        for (size_t a = k + 1; a < tokens.size(); ++a) {
          if (tokens[a].kind == TTok::Digit) {
            digitAfter = !inDecimals;
            break;
          }
          if (tokens[a].kind == TTok::Point) break;
        }
        if (digitBefore && digitAfter && !inDecimals)
          group = true;
        else if (digitBefore)
          ++thousands;
        break;
      }
      default:
        break;
    }
  }
}

// Text the section shows without any number: its literals and percent signs, with outer spaces
// trimmed.
std::string TExcelNumberFormat::TSection::Literals() const {
  std::string out;
  for (const TToken& t : tokens) {
    if (t.kind == TTok::Literal) out += t.text;
    if (t.kind == TTok::Percent) out += '%';
  }
  TrimBlanks(out);
  return out;
}

std::string TExcelNumberFormat::TSection::RenderNumber(double value,
                                                       const TExcelTextSettings& settings) const {
  // Scaling comes first: "0%" shows 0.25 as 25, and "0," shows 12345 as 12.345 rounded to 12.
  for (int k = 0; k < percent; ++k) value *= 100;
  for (int k = 0; k < thousands; ++k) value /= 1000;
  // A fraction section shows the scaled value in General form.
  if (fraction) return ExcelGeneralText(value, settings.DecimalSeparator);
  if (!digits) {
    // "General" or "@" shows the number in General form among the literals;
    // a section of literals alone ("-", "zero") shows just them.
    std::string out;
    bool shown = false;
    for (const TToken& t : tokens) {
      if (t.kind == TTok::Literal) out += t.text;
      if (t.kind == TTok::Percent) out += '%';
      // Only the first General or @ shows the number; later ones add nothing.
      if ((t.kind == TTok::General || t.kind == TTok::At) && !shown) {
        out += ExcelGeneralText(value, settings.DecimalSeparator);
        shown = true;
      }
    }
    TrimBlanks(out);
    return out;
  }

  // Integer and decimal digits of the value (or of its mantissa).
  std::string exponentText;
  // Rounds to decMax decimals with '.' and splits the text there; the program's decimal separator
  // is put in further down.
  const auto fixed = [&](double v, std::string& integer, std::string& decimals) {
    const std::string text = FloatToStrF(v, ffFixed, 18, decMax, '.');
    const size_t dot = text.find('.');
    integer = text.substr(0, dot);
    decimals = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  };
  std::string integer, decimals;
  if (exp) {
    // At least one integer digit: "0.00E+00" gives 1 and "00.0E+0" gives 2.
    const int mantissaDigits = std::max(1, intCount);
    int exponent = 0;
    if (value != 0) {
      // For "0.00E+00" and 12345 the exponent is floor(4.09) = 4 and the mantissa 1.2345, shown as
      // "1.23E+04". For "##0.0E+0" it becomes floor(4 / 3) * 3 = 3, shown as "12.3E+3". For 0.05
      // it becomes -3, shown as "50.0E-3".
      exponent = static_cast<int>(std::floor(std::log10(value)));
      // Engineering forms ("##0.0E+0") keep the exponent a multiple of the digits.
      if (intCount > 1 && intMin < intCount)
        exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / intCount)) * intCount;
      else
        exponent -= mantissaDigits - 1;
    }
    fixed(value / std::pow(10.0, exponent), integer, decimals);
    // When rounding makes the integer part longer than mantissaDigits, the exponent goes up one
    // and the mantissa is recomputed, giving "1.00E+01" rather than a two-digit mantissa;
    // engineering forms skip this step.
    if (value != 0 && static_cast<int>(integer.size()) > mantissaDigits && !(intCount > 1 && intMin < intCount)) {
      ++exponent;  // 9.999 rounded up to 10.00
      fixed(value / std::pow(10.0, exponent), integer, decimals);
    }
    exponentText.push_back('E');
    // A minus is always shown for a negative exponent, and '+' only when the code wrote "E+". The
    // digits are padded to the placeholder count, so "E+00" with 4 gives "+04".
    if (exponent < 0)
      exponentText += '-';
    else if (expSign == '+')
      exponentText += '+';
    exponentText += Padded(std::abs(exponent), expDigits);
  } else {
    fixed(value, integer, decimals);
  }
  // Trailing zeros are cut back to decMin: with "0.0#", 1.5 rounds to "1.50" and shows "1.5",
  // while 2 shows "2.0".
  while (static_cast<int>(decimals.size()) > decMin && !decimals.empty() && decimals.back() == '0')
    decimals.pop_back();
  // With no required integer digit, as in "#.00", a zero integer part disappears, so 0.5 shows
  // ".50".
  if (integer == "0" && intMin == 0) integer.clear();
  // Required digits pad with zeros: "000" shows 7 as "007".
  if (static_cast<int>(integer.size()) < intMin)
    integer.insert(0, static_cast<size_t>(intMin) - integer.size(), '0');
  // lead is the digit count before the first separator: 1234567 has lead 1 and gives "1,234,567",
  // while 123456 has lead 0 and gets its first separator at k = 3.
  if (group && integer.size() > 3) {
    std::string grouped;
    const size_t lead = integer.size() % 3;
    for (size_t k = 0; k < integer.size(); ++k) {
      if (k > 0 && (k - lead) % 3 == 0 && k >= lead) grouped += settings.ThousandSeparator;
      grouped += integer[k];
    }
    integer = grouped;
  }
  std::string number = integer;
  if (point) number += settings.DecimalSeparator + decimals;
  number += exponentText;

  std::string out;
  bool numberDone = false;
  // The whole number text goes where the first number token stands, and later number tokens add
  // nothing; literals and percent signs keep their places around it.
  for (const TToken& t : tokens) {
    switch (t.kind) {
      case TTok::Literal:
        out += t.text;
        break;
      case TTok::Percent:
        out += '%';
        break;
      case TTok::Digit:
      case TTok::Point:
      case TTok::Comma:
      case TTok::Exp:
        if (!numberDone) out += number;
        numberDone = true;
        break;
      default:
        break;
    }
  }
  // Trimming drops the spaces from "_)" and "_(", so "#,##0_)" shows 5 as "5".
  TrimBlanks(out);
  return out;
}

std::string TExcelNumberFormat::TSection::RenderDate(double value,
                                                     const TExcelTextSettings& settings,
                                                     bool date1904) const {
  // Beyond 9999-12-31 or before the epoch a spreadsheet shows no date.
  if (!(value >= 0 && value < 2958466)) return ExcelGeneralText(value, settings.DecimalSeparator);
  // day is the whole part of the serial, and ticks the fraction of the day in 1/unit seconds; unit
  // is 1000 for "ss.000".
  long long day = static_cast<long long>(std::floor(value));
  const long long unit = subsecond == 3 ? 1000 : subsecond == 2 ? 100 : subsecond == 1 ? 10 : 1;
  long long ticks = std::llround((value - static_cast<double>(day)) * 86400.0 * static_cast<double>(unit));
  // Rounding can reach a whole day: 0.99999999 rounds to 86400 seconds, which becomes 00:00:00 of
  // the next day.
  if (ticks >= 86400 * unit) {
    ++day;
    ticks -= 86400 * unit;
  }
  const long long seconds = ticks / unit;
  const long long sub = ticks % unit;
  const int hour = static_cast<int>(seconds / 3600);
  const int minute = static_cast<int>(seconds / 60 % 60);
  const int second = static_cast<int>(seconds % 60);

  int year = 0, month = 0, mday = 0, weekday = 0;
  if (date1904) {
    CivilFromDays(day - 24107, year, month, mday);
    weekday = static_cast<int>((day + 5) % 7);  // 1904-01-01 was a Friday
  } else if (day == 0) {
    year = 1900, month = 1, mday = 0;  // the spreadsheets' day zero
    weekday = 6;
  } else if (day == 60) {
    year = 1900, month = 2, mday = 29;  // the leap day the 1900 system counts
    weekday = 3;
  } else {
    // Serials from 61 on are offset one day further to make up for serial 60, so 59 maps to -25509
    // and 61 to -25508, two consecutive days; serial 25569 maps to 0, which is 1970-01-01.
    CivilFromDays(day < 60 ? day - 25568 : day - 25569, year, month, mday);
    weekday = static_cast<int>((day < 60 ? day : day - 1) % 7);  // serial 1 was a Sunday
  }

  std::string out;
  for (const TToken& t : tokens) {
    if (t.kind == TTok::Literal) {
      out += t.text;
      continue;
    }
    // Number tokens in a date section print their own sign, and other non-date tokens print
    // nothing.
    if (t.kind != TTok::Date) {
      // Number signs in a date format are text: "dd.mm.yyyy", "dddd, d".
      if (t.kind == TTok::Point || t.kind == TTok::Comma || t.kind == TTok::Percent ||
          t.kind == TTok::Digit)
        out += t.ch;
      continue;
    }
    const bool two = t.count >= 2;
    switch (t.ch) {
      case 'y':
        // y and yy show the last two digits of the year; three or more letters show all four.
        out += t.count <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
        break;
      case 'M':
        // m or mm show the month number, mmm the short name, mmmm the long name, and five or more
        // letters the first letter.
        if (t.count <= 2)
          out += two ? Padded(month, 2) : std::to_string(month);
        else if (t.count == 3)
          out += kMonthShort[month - 1];
        else if (t.count == 4)
          out += kMonthLong[month - 1];
        else
          out += kMonthLong[month - 1][0];
        break;
      case 'd':
        // d or dd show the day of the month, ddd the short weekday, and four or more letters the
        // long weekday.
        if (t.count <= 2)
          out += two ? Padded(mday, 2) : std::to_string(mday);
        else
          out += t.count == 3 ? kDayShort[weekday] : kDayLong[weekday];
        break;
      case 'h': {
        // With AM/PM, hours 0 and 12 show as 12 and hour 13 as 1.
        const int h = ampm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        out += two ? Padded(h, 2) : std::to_string(h);
        break;
      }
      case 'n':
        out += two ? Padded(minute, 2) : std::to_string(minute);
        break;
      case 's':
        out += two ? Padded(second, 2) : std::to_string(second);
        break;
      case 'H':
        // Elapsed hours include the whole days, so 1.5 shows 36; the letter count is only a
        // minimal width.
        out += Padded(day * 24 + hour, t.count);
        break;
      case 'N':
        out += Padded((day * 24 + hour) * 60 + minute, t.count);
        break;
      case 'S':
        out += Padded(((day * 24 + hour) * 60 + minute) * 60 + second, t.count);
        break;
      case 'f':
        out += settings.DecimalSeparator;
        // sub is padded to subsecond digits and then cut to this token's count, so with "ss.000"
        // half a second shows ".500" with the program's separator.
        out += Padded(sub, subsecond).substr(0, static_cast<size_t>(t.count));
        break;
      case 'a':
        out += hour < 12 ? "AM" : "PM";
        break;
      case 'p':
        out += hour < 12 ? "A" : "P";
        break;
      default:
        break;
    }
  }
  return out;
}

TExcelNumberFormat::TExcelNumberFormat(std::string_view code) {
  // An empty code still yields one section without tokens; sections after the fourth are never
  // parsed.
  for (const std::string_view text : SplitSections(code)) {
    auto section = std::make_unique<TSection>();
    section->Parse(text);
    section->Analyse();
    sections_.push_back(std::move(section));
    if (sections_.size() == 4) break;
  }
}

TExcelNumberFormat::~TExcelNumberFormat() = default;

// Only the first section decides.
bool TExcelNumberFormat::IsDate() const { return !sections_.empty() && sections_[0]->date; }

std::string TExcelNumberFormat::Render(double value, const TExcelTextSettings& settings,
                                       bool date1904) const {
  // NaN and infinities show in General form.
  if (!std::isfinite(value)) return ExcelGeneralText(value, settings.DecimalSeparator);
  // A fourth section is for texts, which keep their own text.
  const size_t numeric = std::min<size_t>(sections_.size(), 3);
  if (numeric == 0) return ExcelGeneralText(value, settings.DecimalSeparator);
  const TSection* section = sections_[0].get();
  bool minus = false;
  // With one section every value uses it, and a negative gets '-' before the text of its absolute
  // value. With two or more, a negative uses the second section with no minus added, so "0;(0)"
  // shows -5 as "(5)". Zero uses the third only when there are three or more.
  if (numeric == 1) {
    minus = value < 0;
  } else if (value < 0) {
    section = sections_[1].get();
  } else if (value == 0 && numeric >= 3) {
    section = sections_[2].get();
  }
  // Date sections get the signed value, and RenderDate shows negatives in General form.
  if (section->date) return section->RenderDate(value, settings, date1904);
  std::string text = section->RenderNumber(std::fabs(value), settings);
  // No minus is added to an empty text.
  if (minus && !text.empty()) text.insert(0, 1, '-');
  return text;
}

std::string ExcelGeneralText(double value, char decimalSeparator) {
  if (value == 0) return "0";  // also -0
  // Whole numbers are most cells of a wire list; they need no decimal digits.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
  return FloatToStrF(value, ffGeneral, 15, 0, decimalSeparator);
}

// Copies the program's settings at this moment; later changes to FormatSettings() do not reach a
// copy already taken.
TExcelTextSettings ProgramExcelTextSettings() {
  const TFormatSettings& fs = FormatSettings();
  TExcelTextSettings settings;
  settings.DecimalSeparator = fs.DecimalSeparator;
  settings.ThousandSeparator = fs.ThousandSeparator;
  settings.DateSeparator = fs.DateSeparator;
  settings.ShortDateFormat = fs.ShortDateFormat;
  return settings;
}

namespace {

// The program's short date pattern as a format code: its letters are the same,
// "/" is the date separator, quoted text stays quoted.
std::string ShortDateCode(const TExcelTextSettings& settings) {
  // A '/' becomes an escaped date separator so it prints literally: "dd/mm/yyyy" with '.' gives
  // "dd\.mm\.yyyy". A single quote becomes a double quote, so quoted text stays literal.
  std::string code;
  for (const char c : settings.ShortDateFormat) {
    if (c == '/') {
      code += '\\';
      code += settings.DateSeparator;
    } else if (c == '\'') {
      code += '"';
    } else {
      code += c;
    }
  }
  return code;
}

}  // namespace

std::string ExcelBuiltinFormat(int id, const TExcelTextSettings& settings) {
  // Ids not listed here and outside the short-date ranges give an empty code, which FormatOfStyle
  // treats as General.
  switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 5: return "#,##0_);(#,##0)";
    case 6: return "#,##0_);[Red](#,##0)";
    case 7: return "#,##0.00_);(#,##0.00)";
    case 8: return "#,##0.00_);[Red](#,##0.00)";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# \?\?/\?\?";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    // Short date followed by hours and minutes.
    case 22: return ShortDateCode(settings) + " h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 41: return "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)";
    case 42: return "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)";
    case 43: return "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)";
    case 44: return "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default:
      // 14 and the East Asian date formats of other locales: the short date.
      if (id == 14 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return ShortDateCode(settings);
      return {};
  }
}

TExcelCellFormats::TExcelCellFormats(TExcelTextSettings settings) : settings_(std::move(settings)) {}
TExcelCellFormats::~TExcelCellFormats() = default;

const TExcelNumberFormat* TExcelCellFormats::FormatOfStyle(uint32_t style) {
  // A style index never added shows General.
  if (style >= styleFormats_.size()) return nullptr;
  // The caches are rebuilt whenever styles were added since the last call, so every style is
  // resolved anew after AddStyle. A SetFormatCode call alone leaves resolved styles as they are.
  if (byStyle_.size() != styleFormats_.size()) {
    byStyle_.assign(styleFormats_.size(), nullptr);
    resolved_.assign(styleFormats_.size(), false);
  }
  // resolved_ tells a cached General (nullptr) apart from a style not yet looked up.
  if (resolved_[style]) return byStyle_[style];
  resolved_[style] = true;
  const int id = styleFormats_[style];
  const auto custom = codes_.find(id);
  // A custom code takes precedence over the built-in code of the same id.
  const std::string code = custom != codes_.end() ? custom->second : ExcelBuiltinFormat(id, settings_);
  if (code.empty() || SameText(code, "General")) return nullptr;
  // parsed_ is keyed by code text, so styles sharing a code share one parsed format. The pointer
  // stays valid while the unique_ptr lives in the map, even across rehashing.
  auto& parsed = parsed_[code];
  if (!parsed) parsed = std::make_unique<TExcelNumberFormat>(code);
  byStyle_[style] = parsed.get();
  return parsed.get();
}

std::string TExcelCellFormats::NumberText(double value, uint32_t style) {
  const TExcelNumberFormat* format = FormatOfStyle(style);
  return format ? format->Render(value, settings_, Date1904)
                : ExcelGeneralText(value, settings_.DecimalSeparator);
}

}  // namespace hnx
