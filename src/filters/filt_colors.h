// Unification of colour codes: "rt-ws", "RT/WS" and "red white" all become the
// same colour text through the long and short colour name lists.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/basetype.h"
#include "model/importplugin.h"
#include "model/mappings.h"

namespace hnx {

// Translates a colour text token by token. Tokens are separated by the
// delimiters; each token is upper-cased and replaced by its value in the long
// list, else in the short list; a token that already is a value of either list
// stays. Translated tokens are joined with "/". One token that neither list
// knows makes the whole result empty. Names and values are compared ignoring
// case; with a name listed twice the first entry counts.
class TColorTranslator {
 public:
  using TPairs = TSubstitutionStore::TPairs;

  static constexpr std::string_view kDelimiters = " \"',-./:\\";
  static constexpr std::string_view kOutputSeparator = "/";

  const TPairs& LongNames() const { return long_.Pairs; }
  const TPairs& ShortNames() const { return short_.Pairs; }
  // Each builds the lookup index of its list.
  void SetLongNames(TPairs pairs);
  void SetShortNames(TPairs pairs);

  std::string Translate(std::string_view text) const;

 private:
  struct TNameList {
    TPairs Pairs;
    std::unordered_map<std::string, size_t, TKeyHash, std::equal_to<>> Index;  // name -> pair
  };
  void SetList(TNameList& list, TPairs pairs);

  TNameList long_;
  TNameList short_;
  std::unordered_set<std::string, TKeyHash, std::equal_to<>> values_;  // of both lists
};

// Writes the translation of COLOR into the wire's unified colour when it is
// not empty; otherwise the unified colour keeps its value.
class TFiltColors : public TWireFilter {
 public:
  static constexpr const char* kLongListName = "colors_long";
  static constexpr const char* kShortListName = "colors_short";

  bool Execute(TImportWire& wire) override;

  TColorTranslator& Translator() { return translator_; }
  const TColorTranslator& Translator() const { return translator_; }
  // Loads the lists "colors_long" and "colors_short" into the translator, each
  // when the store has it.
  void LoadLists(TSubstitutionStore& store);

  static bool SupportsExport(const TExportPlugin* plugin) { return true; }
  static std::string GetDescription();

 private:
  TColorTranslator translator_;
};

}  // namespace hnx
