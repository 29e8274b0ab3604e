/*
 * Checks translation through gettext catalogues: selecting a language, Windows-1252 output,
 * translated error messages, cached unit names, availability and extra text domains.
 * TranslationTest's TearDown returns to en_EN, reloads the unit names and clears the display
 * handler, because the tests switch languages and install handlers that capture locals.
 * MakeCatalogue writes a minimal .mo file for tests that point SetCatalogueDir at their own
 * catalogues.
 */
#include "foundation/hnx_resourcestrings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale.h>

#include <cstdint>
#include <map>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_localesupport.h"
#include "test_support.h"

using ::testing::Contains;

namespace hnx {
namespace {

// Taken while the program initialises, before any test selects a language.
const std::string kLanguageAtStart = CurrentLanguage();

// A gettext catalogue (.mo) holding the given UTF-8 translations.
std::string MakeCatalogue(std::map<std::string, std::string> texts) {
  // The entry for the empty original is the header, and its charset line declares the translations
  // as UTF-8.
  texts[""] = "Content-Type: text/plain; charset=UTF-8\n";
  const uint32_t n = static_cast<uint32_t>(texts.size());
  // The seven 32-bit header words take 28 bytes and each table entry, a length plus an offset,
  // takes 8 bytes. With three texts, the translations table starts at 52 and the strings at 76.
  const uint32_t originals = 28, translations = originals + 8 * n, data = translations + 8 * n;
  std::string head, table, strings;
  auto put = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The header holds the magic, revision 0, the count, both table offsets, a hash size of 0 and
  // its offset. Without a hash table gettext binary-searches the originals, which std::map keeps
  // sorted.
  for (uint32_t v : {0x950412deu, 0u, n, originals, translations, 0u, data}) put(head, v);
  std::string origTable, transTable;
  // Pass 0 stores the originals and pass 1 the translations. Each offset points past the strings
  // stored so far, and the trailing NUL is not counted in the length.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& [id, text] : texts) {
      const std::string& s = pass == 0 ? id : text;
      put(pass == 0 ? origTable : transTable, static_cast<uint32_t>(s.size()));
      put(pass == 0 ? origTable : transTable, data + static_cast<uint32_t>(strings.size()));
      strings += s;
      strings += '\0';
    }
  return head + origTable + transTable + strings;
}

class TranslationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SelectLanguage("en_EN");
    LoadUnitNames();
    ErrorSystem().OnDisplay = nullptr;
  }
};

TEST_F(TranslationTest, NoLanguageIsSelectedBeforeTheProgramSelectsOne) {
  EXPECT_EQ(kLanguageAtStart, "<none>");
}

TEST_F(TranslationTest, CataloguesOfTheBuildAreFound) {
  EXPECT_EQ(CatalogueDir(), BuildCatalogueDir());
  EXPECT_THAT(AvailableLanguageCodes(), Contains("de"));
  EXPECT_THAT(AvailableLanguageCodes(), Contains("fr"));
}

TEST_F(TranslationTest, TextsArriveInWindows1252) {
  struct Case {
    const char* language;
    const char* text;
    const char* translated;
  } cases[] = {
      {"de_DE", "Invalid error id", "Ung\xFCltige Fehlernummer"},
      {"fr_FR", "Invalid error id", "Num\xE9ro d'erreur non valide"},
      {"fr_FR", "Message no. %d", "Message n\xB0 %d"},
      {"en_EN", "Invalid error id", "Invalid error id"},
      {"de", "inch", "Zoll"},
      {"de_DE", "not in any catalogue", "not in any catalogue"},
      {"de_DE", "", ""},
  };
  // A text missing from the catalogue comes back unchanged. So does the empty text, although the
  // catalogue's entry for it is the header.
  for (const Case& c : cases) {
    SelectLanguage(c.language);
    EXPECT_EQ(CurrentLanguage(), c.language);
    EXPECT_EQ(Translate(c.text), c.translated) << c.language << ": " << c.text;
  }
}

TEST_F(TranslationTest, TranslatesAfterTheLocaleWasResetToC) {
  SelectLanguage("de_DE");
  setlocale(LC_ALL, "C");  // as a toolkit's setlocale(LC_ALL, "") does without a user locale
  EXPECT_EQ(Translate("Invalid error id"), "Ung\xFCltige Fehlernummer");
}

TEST_F(TranslationTest, RegisteredMessagesAreShownTranslated) {
  std::string shown;
  ErrorSystem().OnDisplay = [&shown](const std::string& text, THnxMessageLevel) {
    shown = text;
    return mrOk;
  };
  struct Case {
    int identifier;
    const char* text;
  } cases[] = {
      {1031, "Meldung Nr. 18800 (THnxErrorEvent)\r\n\r\nUng\xFCltige Fehlernummer"},
      {12, "Message n\xB0 18800 (THnxErrorEvent)\r\n\r\nNum\xE9ro d'erreur non valide"},
      {2057, "Message no. 18800 (THnxErrorEvent)\r\n\r\nInvalid error id"},
  };
  for (const Case& c : cases) {
    SelectWindowsLanguage(c.identifier);
    EXPECT_EQ(CurrentLanguage(), LanguageCodeOf(c.identifier));
    ErrorSystem().DisplayMessage(188, 0);
    EXPECT_EQ(shown, c.text) << c.identifier;
  }
  SelectWindowsLanguage(1031);
  // Looked up under the 1031 selection made just before.
  EXPECT_EQ(ErrorSystem().MessageText(23877, nullptr, {}), "*** Kein Meldungstext hinterlegt ***");
}

TEST_F(TranslationTest, LengthUnitNamesFollowTheLanguageWhenReloaded) {
  SelectLanguage("fr_FR");
  LoadUnitNames();
  EXPECT_EQ(LengthUnitName(0), "mm");
  EXPECT_EQ(LengthUnitName(1), "pouce");
  SelectLanguage("de_DE");
  EXPECT_EQ(LengthUnitName(1), "pouce") << "kept until reloaded";
  LoadUnitNames();
  EXPECT_EQ(LengthUnitName(1), "Zoll");
  // An index past the known units gives an empty name.
  EXPECT_EQ(LengthUnitName(2), "");
}

TEST_F(TranslationTest, AvailabilityFollowsTheBuiltCatalogues) {
  struct Case {
    int identifier;
    bool available;
  } cases[] = {{1031, true}, {12, true}, {1034, false}, {2057, false}, {27, false}, {4711, false}};
  for (const Case& c : cases) EXPECT_EQ(IsLanguageAvailable(c.identifier), c.available) << c.identifier;
}

TEST_F(TranslationTest, BuiltInDomainsAnswerWhatTheProgramsCatalogueLacks) {
  test::TempDir dir;
  test::WriteFile(dir / "de/LC_MESSAGES/hnxtesttoolkit.mo",
                  MakeCatalogue({{"Cancel", "Abbrechen"}, {"inch", "Zoll (Toolkit)"}}));
  test::WriteFile(dir / "de/LC_MESSAGES/hnx.mo", MakeCatalogue({{"inch", "Zoll"}}));
  SetCatalogueDir(dir.str());
  AddBuiltInTextDomain("hnxtesttoolkit");
  // Adding the same domain twice must do no harm.
  AddBuiltInTextDomain("hnxtesttoolkit");
  SelectLanguage("de_DE");
  EXPECT_EQ(Translate("Cancel"), "Abbrechen");
  // The program's own catalogue wins for a text that both catalogues hold.
  EXPECT_EQ(Translate("inch"), "Zoll");
  // With the temporary folder selected, the build's translation of this text is not used.
  EXPECT_EQ(Translate("Invalid error id"), "Invalid error id");
  SetCatalogueDir(BuildCatalogueDir());
  EXPECT_EQ(Translate("Invalid error id"), "Ung\xFCltige Fehlernummer");
}

}  // namespace
}  // namespace hnx
