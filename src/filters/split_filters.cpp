/*
 * Decides, wire by wire, where the work list is cut and what each new list is called. Every
 * Execute checks its own trigger (an article or material change) and otherwise falls back to
 * MaximumRule. Both routes end in BeginNextList, which records the closed list's stored name and
 * makes the next name unique. SetList resets this per-split state, so StartSplit must run before
 * the first wire. The material filters override MakeNextName in a chain, each calling the one
 * above before replacing the name.
 */
#include "filters/split_filters.h"

#include <algorithm>

#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

namespace {

// A name as a wire list stores it.
std::string StoredName(std::string_view name) {
  // Upper-casing and ShortText make "Wl" and "WL" the same key in closedNames_.
  return UpperCaseCp1252(ShortText(name));
}

// The text up to and including the last "\" (list names are Windows paths;
// "/" is an ordinary character of them); empty when there is none.
std::string FolderPart(std::string_view path) {
  // Example: "C:\out\A/B" gives "C:\out\"; "A/B" gives an empty string.
  const size_t pos = path.rfind('\\');
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

// Forces the first wire with a material number to count as a change.
constexpr std::string_view kForceFirstName = "*** INVALID-MATERIAL-FORCE-CALCLISTNAME ***";

}  // namespace

// ---------------------------------------------------------------------------
// TSplitOnListMaximum

std::string TSplitOnListMaximum::GetDescription() {
  return Translate("On more than N wires");
}

void TSplitOnListMaximum::StartSplit(TImportList* workList) {
  SetList(workList);
}

void TSplitOnListMaximum::SetList(const TImportList* list) {
  const std::string name = list ? list->ListName() : std::string();
  SetNextListName(name);
  SetBaseName(name);
  counter_ = 1;
  closedNames_.clear();
}

int TSplitOnListMaximum::Execute(TImportWire& wire, TImportList& list) {
  return MaximumRule(wire, list);
}

void TSplitOnListMaximum::MakeNextName(const TImportWire& wire) {
  // Example: base "WL" with counter 7 gives "WL007", with counter 1234 "WL1234".
  SetNextListName(baseName_ + IntToStrZerofill(counter_, 3));
  ++counter_;
}

int TSplitOnListMaximum::MaximumRule(const TImportWire& wire, TImportList& list) {
  // A maximum of 0 or below means no limit. With maximum 3, the fourth wire meets Count() == 3 and
  // starts a new list.
  if (maximum_ <= 0 || list.Count() < maximum_) return 0;
  MakeNextName(wire);
  return BeginNextList(list);
}

int TSplitOnListMaximum::BeginNextList(TImportList& list) {
  // Only a list holding wires is recorded; an empty list is renamed instead, so its old name stays
  // free.
  if (!list.Empty()) closedNames_.insert(StoredName(list.ListName()));
  SetNextListName(UniqueName(NextListName()));
  if (!list.Empty()) return 1;
  list.SetListName(NextListName());
  return 0;
}

std::string TSplitOnListMaximum::UniqueName(std::string_view name) const {
  // An empty name is never suffixed. Example: if "WL001" is closed it becomes "WL001_2", and if
  // that is closed too, "WL001_3".
  std::string candidate = ShortText(name);
  for (int n = 2; !candidate.empty() && closedNames_.contains(StoredName(candidate)); ++n) {
    const std::string suffix = "_" + std::to_string(n);
    // The candidate is rebuilt from the original name, so suffixes never pile up. It is cut to 255
    // minus the suffix length, so the suffix survives the 255 limit.
    candidate = std::string(name.substr(0, std::min(name.size(), 255 - suffix.size()))) + suffix;
  }
  return candidate;
}

// ---------------------------------------------------------------------------
// TSplitOnArticleChange

std::string TSplitOnArticleChange::GetDescription() {
  return Translate("On change of article number");
}

void TSplitOnArticleChange::SetList(const TImportList* list) {
  TSplitOnListMaximum::SetList(list);
  // The list's own name is the first last article. The first wire with a different article
  // therefore splits at once, and since the list is still empty it is only renamed.
  SetLastArticle(list ? list->ListName() : std::string());
  folder_ = FolderPart(BaseName());
}

int TSplitOnArticleChange::Execute(TImportWire& wire, TImportList& list) {
  const std::string& article = wire.ArticleNo();
  if (lastArticle_.empty() || article.empty() || lastArticle_ == article)
    return MaximumRule(wire, list);
  // The folder of the list the split began with: an article's own "\"
  // must not become the folder of the lists after it.
  SetBaseName(folder_ + article);
  SetNextListName(BaseName());
  SetLastArticle(article);
  // Example: a later maximum split inside article "A1" in folder "C:\out\" yields "C:\out\A1001".
  SetCounter(1);
  return BeginNextList(list);
}

// ---------------------------------------------------------------------------
// TSplitOnArticleChangeSetListname

std::string TSplitOnArticleChangeSetListname::GetDescription() {
  return Translate("At change of article number (change listname to article number)");
}

bool TSplitOnArticleChangeSetListname::SupportsExport(const TExportPlugin* plugin) {
  return !(plugin && plugin->IsWpcsFormat());
}

void TSplitOnArticleChangeSetListname::SetList(const TImportList* list) {
  TSplitOnListMaximum::SetList(list);
  lastArticle_.clear();
  SetNextListName("");
}

int TSplitOnArticleChangeSetListname::Execute(TImportWire& wire, TImportList& list) {
  const std::string article = wire.ArticleNo();
  int result;
  if (!lastArticle_.empty() && !article.empty() && lastArticle_ != article) {
    // The list is renamed before BeginNextList, so closedNames_ records the article name and later
    // lists avoid it.
    list.SetListName(UniqueName(lastArticle_));
    SetNextListName(article);
    SetCounter(1);
    result = BeginNextList(list);
  } else {
    result = MaximumRule(wire, list);
  }
  // This is set after every wire, even one without an article. For articles A, none, B, the empty
  // value hides the change at B.
  lastArticle_ = ShortText(article);
  return result;
}

// ---------------------------------------------------------------------------
// TSplitOnMaterialChange

std::string TSplitOnMaterialChange::GetDescription() {
  return Translate("At change of materialnumber (add numerical value)");
}

void TSplitOnMaterialChange::SetList(const TImportList* list) {
  TSplitOnListMaximum::SetList(list);
  lastMaterial_.clear();
}

int TSplitOnMaterialChange::Execute(TImportWire& wire, TImportList& list) {
  const std::string material = wire.GetMaterialNumber();
  int result;
  if (!lastMaterial_.empty() && !material.empty() && lastMaterial_ != material) {
    // Example: with base "WL" and materials M1, M1, M2, the first list keeps "WL" and M2 starts
    // "WL001".
    MakeNextName(wire);
    result = BeginNextList(list);
  } else {
    result = MaximumRule(wire, list);
  }
  SetLastMaterial(material);
  return result;
}

// ---------------------------------------------------------------------------
// TSplitOnMaterialChangeAddName

std::string TSplitOnMaterialChangeAddName::GetDescription() {
  return Translate("At change of materialnumber (add material number)");
}

void TSplitOnMaterialChangeAddName::SetList(const TImportList* list) {
  TSplitOnMaterialChange::SetList(list);
  SetSeparator("_");
  // The marker matches no material, so the first wire with a material number counts as a change.
  // The list is still empty then, so it is renamed to include the material.
  SetLastMaterial(kForceFirstName);
}

void TSplitOnMaterialChangeAddName::MakeNextName(const TImportWire& wire) {
  // The base call still advances the counter. Example: base "WL" and material "M7" give "WL_M7"; a
  // maximum split inside M7 gives "WL_M7" again, which UniqueName turns into "WL_M7_2".
  TSplitOnMaterialChange::MakeNextName(wire);
  const std::string material = wire.GetMaterialNumber();
  if (!material.empty()) SetNextListName(BaseName() + Separator() + material);
}

// ---------------------------------------------------------------------------
// TSplitOnMaterialChangeAddProperties

std::string TSplitOnMaterialChangeAddProperties::GetDescription() {
  return Translate("At change of materialnumber (add wiretype,crosssection,color)");
}

void TSplitOnMaterialChangeAddProperties::MakeNextName(const TImportWire& wire) {
  TSplitOnMaterialChangeAddName::MakeNextName(wire);
  if (wire.GetMaterialNumber().empty()) return;
  // Example: type "FLRY", cross section 0.5 and colour "RT" give "WL_FLRY_0.50_RT", with the
  // program's decimal separator in place of the point.
  SetNextListName(BaseName() + "_" + wire.WireType() + "_" +
                  Format("%-.2f", {wire.CrossSection.AsNumber()}) + "_" + wire.Color());
}

}  // namespace hnx
