// Translation through glibc's gettext.
//
// Catalogues: <dir>/<lang>/LC_MESSAGES/hnx.mo, where <dir> is, in this order,
// the folder given to SetCatalogueDir, <program folder>/../share/locale (an
// installed program), <program folder>/locale (a program unpacked with its
// catalogues beside it) and the build tree's locale folder (running from the
// build). The first folder that holds a catalogue of the domain wins.
//
// The language goes to gettext through the LANGUAGE variable. glibc ignores
// that variable while LC_MESSAGES is the plain "C" locale, so once a language
// is selected LC_MESSAGES is moved to the built-in C.UTF-8 locale, which exists
// whatever locales are installed and changes nothing else; this is repeated
// whenever something (a toolkit's setlocale(LC_ALL, "")) has put it back to C. Texts arrive in
// Windows-1252 (bind_textdomain_codeset). Language changes belong to the main
// thread: setenv is not safe against other threads translating at that moment.
#include "foundation/hnx_resourcestrings.h"

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "foundation/hnx_localesupport.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "platform/os_env.h"
#include "platform/os_syspath.h"

namespace hnx {

namespace {

constexpr const char* kDomain = "hnx";
constexpr const char* kCodeset = "CP1252";

struct TTranslationState {
  std::mutex lock;
  std::string catalogueDir;  // empty until resolved
  std::string currentLanguage = "<none>";
  std::vector<std::string> builtInDomains;
  std::array<std::string, 2> unitNames;
  bool unitNamesLoaded = false;
  bool languageSelected = false;
  std::string systemLanguage;  // read before the first selection changes LANGUAGE
};

TTranslationState& State() {
  static TTranslationState state;
  return state;
}

bool HoldsCatalogues(const std::string& dir) {
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return false;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (std::filesystem::is_regular_file(entry.path() / "LC_MESSAGES" / "hnx.mo", ec)) return true;
  }
  return false;
}

}  // namespace

std::string BuildCatalogueDir() { return HNX_BUILD_LOCALE_DIR; }

namespace {

std::string ResolveCatalogueDir() {
  const std::string programDir = ProgramDir();
  for (const std::string& dir :
       {programDir + "../share/locale", programDir + "locale", BuildCatalogueDir()}) {
    if (HoldsCatalogues(dir)) return dir;
  }
  return BuildCatalogueDir();
}

void BindDomain(const std::string& domain, const std::string& dir) {
  bindtextdomain(domain.c_str(), dir.c_str());
  bind_textdomain_codeset(domain.c_str(), kCodeset);
}

// Called with the lock held.
const std::string& CatalogueDirLocked(TTranslationState& state) {
  if (state.catalogueDir.empty()) {
    state.catalogueDir = ResolveCatalogueDir();
    BindDomain(kDomain, state.catalogueDir);
    for (const std::string& domain : state.builtInDomains) BindDomain(domain, state.catalogueDir);
  }
  return state.catalogueDir;
}

// The language of the environment as gettext would take it: "de_DE" from
// "de_DE.UTF-8@euro"; English for the C locale or none.
std::string SystemLanguage() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = GetEnvVarDef(name, "");
    if (value.empty()) continue;
    value = value.substr(0, value.find_first_of(":.@"));
    if (value == "C" || value == "POSIX") break;
    if (!value.empty()) return value;
  }
  return "en";
}

bool IsPlainC(const char* localeName) {
  return !localeName || std::strcmp(localeName, "C") == 0 || std::strcmp(localeName, "POSIX") == 0;
}

// Called with the lock held.
void EnsureMessagesLocale() {
  if (!IsPlainC(setlocale(LC_MESSAGES, nullptr))) return;
  if (!setlocale(LC_MESSAGES, "C.UTF-8") && !setlocale(LC_MESSAGES, "C.utf8"))
    LogWarn("SelectLanguage", "Locale C.UTF-8 fehlt, Texte bleiben unuebersetzt");
}

}  // namespace

void SetCatalogueDir(const std::string& dir) {
  TTranslationState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.catalogueDir = dir;
  BindDomain(kDomain, dir);
  for (const std::string& domain : state.builtInDomains) BindDomain(domain, dir);
}

std::string CatalogueDir() {
  TTranslationState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return CatalogueDirLocked(state);
}

std::string Translate(const std::string& text) {
  // gettext answers the empty text with the catalogue's header.
  if (text.empty()) return text;
  TTranslationState& state = State();
  std::vector<std::string> domains;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    CatalogueDirLocked(state);
    if (state.languageSelected) EnsureMessagesLocale();
    if (!state.builtInDomains.empty()) domains = state.builtInDomains;
  }
  const char* translated = dgettext(kDomain, text.c_str());
  for (const std::string& domain : domains) {
    if (translated != text.c_str()) break;
    translated = dgettext(domain.c_str(), text.c_str());
  }
  return translated;
}

void SelectLanguage(const std::string& code) {
  TTranslationState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  CatalogueDirLocked(state);
  if (!state.languageSelected) {
    state.systemLanguage = SystemLanguage();
    state.languageSelected = true;
  }
  EnsureMessagesLocale();
  const std::string language = code.empty() ? state.systemLanguage : code;
  setenv("LANGUAGE", language.c_str(), 1);
  // Setting the domain again makes gettext drop the translations it cached.
  textdomain(textdomain(nullptr));
  state.currentLanguage = language;
}

void SelectWindowsLanguage(int identifier) { SelectLanguage(LanguageCodeOf(identifier)); }

std::string CurrentLanguage() {
  TTranslationState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.currentLanguage;
}

void AddBuiltInTextDomain(const std::string& domain) {
  TTranslationState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (domain.empty() || domain == kDomain ||
      std::find(state.builtInDomains.begin(), state.builtInDomains.end(), domain) !=
          state.builtInDomains.end())
    return;
  state.builtInDomains.push_back(domain);
  BindDomain(domain, CatalogueDirLocked(state));
}

std::vector<std::string> AvailableLanguageCodes() {
  const std::string dir = CatalogueDir();
  std::vector<std::string> codes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (std::filesystem::is_regular_file(entry.path() / "LC_MESSAGES" / "hnx.mo", ec))
      codes.push_back(entry.path().filename().string());
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

bool IsLanguageAvailable(int identifier) {
  std::string code;
  try {
    code = UpperCase(LanguageCodeOf(identifier));
  } catch (const std::exception&) {
    return false;
  }
  // A catalogue may be named by the whole code ("de_DE") or by its language
  // alone ("de"), as ours are.
  for (const std::string& available : AvailableLanguageCodes()) {
    const std::string entry = UpperCase(available);
    if (entry == code || entry.find(code) != std::string::npos ||
        code.rfind(entry + "_", 0) == 0)
      return true;
  }
  return false;
}

void LoadUnitNames() {
  const std::string mm = Translate(HNX_TEXT("mm"));
  const std::string inch = Translate(HNX_TEXT("inch"));
  TTranslationState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.unitNames = {mm, inch};
  state.unitNamesLoaded = true;
}

std::string LengthUnitName(int unit) {
  if (unit < 0 || unit > 1) return std::string();
  {
    TTranslationState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.unitNamesLoaded) return state.unitNames[static_cast<size_t>(unit)];
  }
  LoadUnitNames();
  return LengthUnitName(unit);
}

namespace {

const bool kInitialised = [] {
  LogUnitInit("hnx_resourcestring");
  return true;
}();

}  // namespace

}  // namespace hnx
