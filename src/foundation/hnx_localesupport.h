#pragma once

#include <string>

namespace hnx {

// Windows language identifier -> catalogue code ("de_DE", "fr_FR", ...).
std::string LanguageCodeOf(int identifier);
// Three-letter language suffix ("DEU" for 1031, "ENG" for 2057).
std::string LanguageAbbreviation(int identifier);

}  // namespace hnx
