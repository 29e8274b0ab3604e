/*
 * Unifies a wire's colour text through a long and a short name list. TColorTranslator keeps each
 * list with a key index and keeps one set of the values of both lists. TFiltColors loads the lists
 * from the substitution store and writes each wire's translation into its unified colour.
 */
#include "filters/filt_colors.h"

#include <algorithm>
#include <utility>

#include "filters/filt_params.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

// ---------------------------------------------------------------------------
// TColorTranslator

void TColorTranslator::SetList(TNameList& list, TPairs pairs) {
  list.Pairs = std::move(pairs);
  list.Index.clear();
  list.Index.reserve(list.Pairs.size());
  for (size_t i = 0; i < list.Pairs.size(); ++i)
    list.Index.try_emplace(FilterKey(list.Pairs[i].first), i);
  // The value set is rebuilt from both lists, because replacing either list changes it.
  values_.clear();
  for (const TNameList* l : {&long_, &short_})
    for (const auto& pair : l->Pairs) values_.insert(FilterKey(pair.second));
}

void TColorTranslator::SetLongNames(TPairs pairs) {
  SetList(long_, std::move(pairs));
}

void TColorTranslator::SetShortNames(TPairs pairs) {
  SetList(short_, std::move(pairs));
}

std::string TColorTranslator::Translate(std::string_view text) const {
  std::string result;
  size_t pos = 0;
  while (pos < text.size()) {
    // Runs of delimiters give empty tokens, which are skipped below. After the last token pos
    // passes the size and the loop ends.
    const size_t end = std::min(text.find_first_of(kDelimiters, pos), text.size());
    const std::string token = UpperCase(text.substr(pos, end - pos));
    pos = end + 1;
    if (token.empty()) continue;

    const std::string key = FilterKey(token);
    const std::string* translated = nullptr;
    // Example with the short-list pairs RT→RED and WS→WHITE: "rt ws" gives "RED/WHITE". A token
    // that already equals a value stays in its upper-cased form.
    if (auto it = long_.Index.find(key); it != long_.Index.end())
      translated = &long_.Pairs[it->second].second;
    else if (auto is = short_.Index.find(key); is != short_.Index.end())
      translated = &short_.Pairs[is->second].second;
    else if (values_.contains(key))
      translated = &token;
    else
      return {};  // one unknown token empties the result

    if (!result.empty()) result += kOutputSeparator;
    result += *translated;
  }
  return result;
}

// ---------------------------------------------------------------------------
// TFiltColors

std::string TFiltColors::GetDescription() {
  return Translate("Unify cable colors");
}

bool TFiltColors::Execute(TImportWire& wire) {
  const std::string unified = translator_.Translate(wire.Color());
  if (!unified.empty()) wire.SetUnifiedColor(unified);
  // The answer is true whatever the translation gives.
  return true;
}

void TFiltColors::LoadLists(TSubstitutionStore& store) {
  // A list the store lacks leaves the translator's earlier names for it in place.
  if (store.FindList(kLongListName)) translator_.SetLongNames(store.GetEntries(kLongListName));
  if (store.FindList(kShortListName)) translator_.SetShortNames(store.GetEntries(kShortListName));
}

}  // namespace hnx
