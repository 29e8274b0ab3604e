/*
 * Checks how language identifiers map to language codes and to three-letter manual suffixes;
 * unknown identifiers make both functions throw std::invalid_argument.
 */
#include "foundation/hnx_localesupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace hnx {
namespace {

TEST(LanguageCodeOf, CatalogueCodesThenCountryAndLanguage) {
  // 1033 and 2057 both give en_EN, while 1036 and 3079 give an upper-case country followed by the
  // language.
  const std::pair<int, const char*> cases[] = {
      {12, "fr_FR"},   {27, "sk_SK"},   {1031, "de_DE"}, {1033, "en_EN"},
      {2057, "en_EN"}, {1034, "es_ES"}, {1036, "FR fr"}, {3079, "AT de"},
  };
  for (const auto& [identifier, code] : cases)
    EXPECT_EQ(LanguageCodeOf(identifier), code) << identifier;
  EXPECT_THROW(LanguageCodeOf(0), std::invalid_argument);
  EXPECT_THROW(LanguageCodeOf(99999), std::invalid_argument);
}

TEST(LanguageAbbreviation, ManualSuffixes) {
  EXPECT_EQ(LanguageAbbreviation(1031), "DEU");
  EXPECT_EQ(LanguageAbbreviation(2057), "ENG");
  EXPECT_EQ(LanguageAbbreviation(12), "FRA");
  EXPECT_THROW(LanguageAbbreviation(99999), std::invalid_argument);
}

}  // namespace
}  // namespace hnx
