// Every registered message keeps its placeholders in its translations: a
// translation that reorders or drops "%s"/"%d" would make the message raise or
// print the wrong value at run time.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_resourcestrings.h"

namespace hnx {
namespace {

// The conversion letters of the placeholders in order; an explicit index
// ("%1:s") puts the letter at that argument's place.
std::vector<char> Placeholders(const std::string& text) {
  std::vector<char> result;
  static const std::regex kPlaceholder(R"(%(?:(\d+):)?-?\d*(?:\.\d+)?([dusxefgnm%]))",
                                       std::regex::icase);
  size_t next = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), kPlaceholder), end; it != end; ++it) {
    const char type = static_cast<char>(std::tolower((*it)[2].str()[0]));
    if (type == '%') continue;
    const size_t index = (*it)[1].matched ? std::stoul((*it)[1].str()) : next;
    next = index + 1;
    if (result.size() <= index) result.resize(index + 1, '?');
    result[index] = type;
  }
  return result;
}

TEST(Catalogues, TranslationsKeepThePlaceholdersOfEveryMessage) {
  THnxErrorSystem& es = ErrorSystem();
  for (const char* language : {"de_DE", "fr_FR"}) {
    SCOPED_TRACE(language);
    SelectLanguage(language);
    int translated = 0;
    for (int i = 0; i < es.MessageCount(); ++i) {
      const std::string& text = es.Message(i).text;
      const std::string translation = Translate(text);
      if (translation != text) ++translated;
      EXPECT_EQ(Placeholders(translation), Placeholders(text))
          << "message " << es.Message(i).number << ": \"" << translation << "\"";
    }
    // The catalogue was really used, so the comparison above saw translations.
    EXPECT_GT(translated, es.MessageCount() / 2);
  }
  SelectLanguage("en_EN");
}

}  // namespace
}  // namespace hnx
