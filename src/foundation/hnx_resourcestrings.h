// Translation of the program's texts through GNU gettext catalogues, which are
// delivered in Windows-1252 like every text of the core.
#pragma once

#include <string>
#include <vector>

namespace hnx {

// The text through the catalogue of the current language (default domain "hnx").
std::string Translate(const std::string& text);
// Selects the catalogue language; an empty code selects the system's language
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG as the process started; "en" for none or
// C). A catalogue "de" serves the code "de_DE". Main thread only.
void SelectLanguage(const std::string& code);
void SelectWindowsLanguage(int identifier);
// "<none>" until the first SelectLanguage, then the code selected (the
// system's language when an empty code was given).
std::string CurrentLanguage();
void AddBuiltInTextDomain(const std::string& domain);
bool IsLanguageAvailable(int identifier);
// Language codes for which the default domain has a built catalogue.
std::vector<std::string> AvailableLanguageCodes();
// Folder holding <lang>/LC_MESSAGES/hnx.mo. Unless the program sets one, the
// first of <program folder>/../share/locale, <program folder>/locale and the
// build tree's locale folder that holds a catalogue is used.
void SetCatalogueDir(const std::string& dir);
std::string CatalogueDir();
// The build tree's locale folder, the last of those places.
std::string BuildCatalogueDir();

// Length-unit names: 0 "mm", 1 "inch", translated.
void LoadUnitNames();
std::string LengthUnitName(int unit);

// Marks a text for extraction without translating it here.
#define HNX_TEXT(s) (s)

}  // namespace hnx
