/*
 * Maps Windows language identifiers to language codes and three-letter suffixes through a fixed
 * table, which LanguageOf searches in order and which raises std::invalid_argument for an
 * identifier it does not list.
 */
#include "foundation/hnx_localesupport.h"

#include <stdexcept>

namespace hnx {

namespace {

struct TLanguage {
  int identifier;
  const char* countryAndLanguage;  // ISO 3166 country, blank, ISO 639 language
  const char* abbreviation;        // the three-letter suffix
};

// Common Windows language identifiers.
constexpr TLanguage kLanguages[] = {
    {12, "FR fr", "FRA"},   {27, "SK sk", "SKY"},   {1026, "BG bg", "BGR"}, {1029, "CZ cs", "CSY"},
    {1030, "DK da", "DAN"}, {1031, "DE de", "DEU"}, {1032, "GR el", "ELL"}, {1033, "US en", "ENU"},
    {1034, "ES es", "ESP"}, {1035, "FI fi", "FIN"}, {1036, "FR fr", "FRA"}, {1038, "HU hu", "HUN"},
    {1040, "IT it", "ITA"}, {1041, "JP ja", "JPN"}, {1042, "KR ko", "KOR"}, {1043, "NL nl", "NLD"},
    {1044, "NO nb", "NOR"}, {1045, "PL pl", "PLK"}, {1046, "BR pt", "PTB"}, {1048, "RO ro", "ROM"},
    {1049, "RU ru", "RUS"}, {1050, "HR hr", "HRV"}, {1051, "SK sk", "SKY"}, {1053, "SE sv", "SVE"},
    {1055, "TR tr", "TRK"}, {1058, "UA uk", "UKR"}, {1060, "SI sl", "SLV"}, {1061, "EE et", "ETI"},
    {1062, "LV lv", "LVI"}, {1063, "LT lt", "LTH"}, {2052, "CN zh", "CHS"}, {2055, "CH de", "DES"},
    {2057, "GB en", "ENG"}, {2058, "MX es", "ESM"}, {2060, "BE fr", "FRB"}, {2067, "BE nl", "NLB"},
    {2070, "PT pt", "PTG"}, {3079, "AT de", "DEA"}, {3081, "AU en", "ENA"}, {3082, "ES es", "ESN"},
    {3084, "CA fr", "FRC"}, {4105, "CA en", "ENC"}, {4108, "CH fr", "FRS"}, {5127, "LI de", "DEC"},
    {4103, "LU de", "DEL"},
};

const TLanguage& LanguageOf(int identifier) {
  for (const TLanguage& language : kLanguages) {
    if (language.identifier == identifier) return language;
  }
  // An unlisted identifier such as 9999 throws here, for LanguageCodeOf and LanguageAbbreviation
  // alike, unless LanguageCodeOf's switch handles it first.
  throw std::invalid_argument("Unknown language identifier " + std::to_string(identifier));
}

}  // namespace

std::string LanguageCodeOf(int identifier) {
  // The cases here return underscored codes before the table is consulted, and 1033 and 2057 both
  // give "en_EN"; any other identifier gets the table's country-and-language text, such as "IT it"
  // for 1040.
  switch (identifier) {
    case 12:
      return "fr_FR";
    case 27:
      return "sk_SK";
    case 1031:
      return "de_DE";
    case 1033:
    case 2057:
      return "en_EN";
    case 1034:
      return "es_ES";
    default:
      return LanguageOf(identifier).countryAndLanguage;
  }
}

std::string LanguageAbbreviation(int identifier) {
  // 2057 gives "ENG"; the three-letter abbreviations pass through substr unchanged.
  return std::string(LanguageOf(identifier).abbreviation).substr(0, 4);
}

}  // namespace hnx
