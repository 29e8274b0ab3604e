/*
 * Presents a job INI file as one table with one row per item. The column list is built once per
 * plug-in from the catalogue and the key table. Open reads NumberItems, cuts it to the highest
 * item section present and sets the row count. Each read maps the current row to an item number,
 * switches the cached ITEM/MARK section names to that item and reads the column's key from the
 * ITEM section, then from the MARK section. FieldValueByName first tries captions, then the font
 * composition, then field identifiers, and finally the base plug-in.
 */
#include "importers/import_kappa.h"

#include <algorithm>

#include "foundation/hnx_inifile.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/importwrapper.h"

namespace hnx {

namespace {

constexpr const char* kJobSection = "JOB";

// Pairs a wire field name with the INI key that supplies it.
struct TKeyOf {
  const char* field;
  const char* key;
};

// The item keys of the job format by the wire field that takes them. Side 2
// is counted from the far end in the file: its first text is number 3.
constexpr TKeyOf kKeys[] = {
    {"CUTLENGTH", "CutLength"},
    {"LABEL", "Label"},
    {"COLOR", "Color"},
    {"FRONTSTRIP", "FrontStrip"},
    {"FRONTSTRIPTYPE", "FrontStripType"},
    {"FRONTHALFSTRIP", "FrontHalfStrip"},
    {"REARSTRIP", "RearStrip"},
    {"REARHALFSTRIP", "RearHalfStrip"},
    {"FRONTPARTIALSTRIP", "FrontPartialStrip"},
    {"FRONTPARTIALGAP", "FrontPartialGap"},
    {"REARSTRIPTYPE", "RearStripType"},
    {"FRONTOUTERSTRIP", "FrontOuterStrip"},
    {"REAROUTERSTRIP", "RearOuterStrip"},
    {"REARPARTIALSTRIP", "RearPartialStrip"},
    {"REARPARTIALGAP", "RearPartialGap"},
    {"ACTUALCOUNT", "Actual"},
    {"ACTUALBATCH", "ActualBatch"},
    {"MULTIPLIER", "Multiplier"},
    {"PREACTIVE", "PreActive"},
    {"POSTACTIVE", "PostActive"},
    {"TEXTSIDE1", "Text1Side1"},
    {"DISTSIDE1", "Dist1Side1"},
    {"TEXTSIDE2", "Text3Side2"},
    {"DISTSIDE2", "Dist3Side2"},
    {"TEXTCONTINOUS", "TextContinous"},
    {"DISTCONTINOUS", "DistContinous"},
    {"INVSIDE1", "Inv1Side1"},
    // The flag of the side-2 text is the one beside its text and distance.
    {"INVSIDE2", "Inv3Side2"},
    {"INVCONTINOUS", "InvContinous"},
    {"MATERIALARTIKELNO", "Wire"},
    {"TEXT2SIDE1", "Text2Side1"},
    {"TEXT2SIDE2", "Text2Side2"},
    {"TEXT3SIDE1", "Text3Side1"},
    {"TEXT3SIDE2", "Text1Side2"},
    {"DIST2SIDE1", "Dist2Side1"},
    {"DIST2SIDE2", "Dist2Side2"},
    {"DIST3SIDE1", "Dist3Side1"},
    {"DIST3SIDE2", "Dist1Side2"},
    {"FONT", "Font"},
    // The Kappa wire's own fields.
    {"PREFEEDBACK", "PreFeedback"},
    {"PREDISTANCE", "PreDistance"},
    {"PREPULSETIME", "PrePulseTime"},
    {"PREWAITTIME", "PreWaitTime"},
    {"PREOUTPUT2", "PreOutput2"},
    {"POSTFEEDBACK", "PostFeedback"},
    {"POSTDELAY", "PostDelay"},
    {"POSTPULSETIME", "PostPulseTime"},
    {"POSTWAITTIME", "PostWaitTime"},
    {"WIDTH", "Width"},
    {"HEIGHT", "Height"},
    {"BOLD", "Bold"},
    {"DOUBLE", "Double"},
};

// Linear, case-insensitive search; the first match wins and an unknown field gives nullptr.
const TKeyOf* KeyOf(std::string_view field) {
  for (const TKeyOf& k : kKeys)
    if (SameText(field, k.field)) return &k;
  return nullptr;
}

// The item number of an "ITEMnnn" or "MARKnnn" section, 0 for other sections.
int32_t ItemOfSection(std::string_view name) {
  // At least one character must follow the four-letter prefix: "ITEM007" gives 7, while "ITEM",
  // "JOB" and "ITEMX" give 0.
  if (name.size() < 5 || !(SameText(name.substr(0, 4), "ITEM") || SameText(name.substr(0, 4), "MARK")))
    return 0;
  int value = 0;
  const std::string_view digits = name.substr(4);
  // Signs and spaces fail IsDigitsOnly, and a digit string TryStrToInt cannot convert also gives
  // 0.
  if (!IsDigitsOnly(digits) || !TryStrToInt(digits, value)) return 0;
  return value;
}

}  // namespace

// Catalogue fields come first, in catalogue order, then the font column, then every key no earlier
// column used. The used flags keep each key to one column in the final pass.
std::vector<TKappaImport::TColumn> TKappaImport::BuildColumns() {
  std::vector<TColumn> columns;
  std::vector<bool> used(std::size(kKeys), false);
  auto add = [&](const std::string& caption, const TKeyOf& key) {
    columns.push_back(TColumn{caption, key.key, key.field});
    // The index comes from pointer difference, so key must refer to an element of kKeys.
    used[static_cast<size_t>(&key - kKeys)] = true;
  };
  // A Kappa job list's catalogue: the base catalogue and the font definition.
  const TImportList catalogue;
  for (int i = 0; i < catalogue.FieldDefCount(); ++i) {
    const TMyFieldDef& def = catalogue.FieldDef(i);
    if (const TKeyOf* key = KeyOf(def.Name)) add(def.DisplayName, *key);
  }
  // The font column is always added, with a translated caption.
  add(Translate("Kappa: Font definition"), *KeyOf("FONT"));
  // Keys without a catalogue field get their INI key as caption.
  for (size_t i = 0; i < std::size(kKeys); ++i)
    if (!used[i]) add(kKeys[i].key, kKeys[i]);
  return columns;
}

TKappaImport::TKappaImport(const std::string& fileName)
    : TImportPluginOf(fileName), columns_(BuildColumns()) {}

TKappaImport::~TKappaImport() = default;

// Decides by content only; the file name is ignored.
bool TKappaImport::CanImport(std::string_view head, const std::string&) {
  const std::string upper = UpperCase(head);
  return upper.find("[JOB]") != std::string::npos && upper.find("VERSION=") != std::string::npos;
}

bool TKappaImport::SupportsExtension(const std::string& extension) {
  return SameText(extension, ".job");
}

bool TKappaImport::Open() {
  TableNames = {Translate("Wire")};
  ColumnNames.clear();
  for (const TColumn& column : columns_) ColumnNames.push_back(column.Caption);
  ini_ = std::make_unique<TIniFile>(FileName);
  // A negative or missing NumberItems counts as 0.
  int32_t items = std::max(ini_->ReadInteger(kJobSection, "NumberItems", 0), 0);
  // Rows that no section stands for would only be read as empty rows: a
  // count beyond the file's last item is cut to it.
  int32_t last = 0;
  // Only item sections up to NumberItems count. With NumberItems=5 and sections ITEM001 ...
  // ITEM003 and MARK003, last is 3, so 3 rows remain and a warning is logged.
  for (const std::string& section : ini_->ReadSections()) {
    const int32_t item = ItemOfSection(section);
    if (item <= items) last = std::max(last, item);
  }
  if (last < items) {
    LogWarnObj(this, "NumberItems=" + std::to_string(items) + ", die Datei endet mit Position " +
                         std::to_string(last));
    items = last;
  }
  DataRowCount = items;
  CurrentRow = 0;
  // Forces SelectItem to rebuild the section names after a reopen, even for the same item number.
  selectedItem_ = -1;
  First();
  return true;
}

void TKappaImport::SetActiveTable(const std::string& name) {
  if (!EnsureOpen() || name == ActiveTable) return;
  ActiveTable = name;
  HeaderRow = -1;
  First();
}

// DataRowCount is left alone, because items are counted from the header row rather than from row
// 0.
void TKappaImport::SetHeaderRow(int32_t row) { HeaderRow = row < -1 ? -1 : row; }

int32_t TKappaImport::CurrentItem() const {
  // Computed in 64 bits so CurrentRow + 1 cannot overflow. With header row 2, row 3 is item 1,
  // while row 2 and rows past the count are 0.
  const long long item = static_cast<long long>(CurrentRow) - HeaderRow;
  return item >= 1 && item <= DataRowCount ? static_cast<int32_t>(item) : 0;
}

void TKappaImport::SelectItem() {
  const int32_t item = CurrentItem();
  // Section names are rebuilt only when the item changes, so reading many columns of one row
  // formats them once.
  if (item == selectedItem_) return;
  selectedItem_ = item;
  // Item 7 gives "ITEM007" and "MARK007".
  itemSection_ = "ITEM" + IntToStrZerofill(item, 3);
  markSection_ = "MARK" + IntToStrZerofill(item, 3);
}

// The ITEM section's value wins, and an empty one falls back to the MARK section.
std::string TKappaImport::Read(std::string_view key) const {
  std::string value = ini_->ReadString(itemSection_, key, {});
  if (value.empty()) value = ini_->ReadString(markSection_, key, {});
  return value;
}

std::string TKappaImport::FontComposition() const {
  const std::string font = Read("Font");
  const std::string width = Read("Width");
  // Font "Arial" and Width "12" give "Arial_12"; only when both are empty is the result empty.
  return font.empty() && width.empty() ? std::string() : font + "_" + width;
}

std::string TKappaImport::GetValue(int column) {
  if (!EnsureOpen() || column < 0 || column >= static_cast<int>(columns_.size())) return {};
  const TColumn& c = columns_[static_cast<size_t>(column)];
  // The header row answers with captions, whatever the item sections hold.
  if (CurrentRow == HeaderRow) return c.Caption;
  if (CurrentItem() == 0) return {};
  SelectItem();
  std::string value = ini_->ReadString(itemSection_, c.Key, {});
  // The composition is tried only when the ITEM section has no Font, and before the MARK section's
  // own Font.
  if (value.empty() && SameText(c.Key, "Font")) value = FontComposition();
  if (value.empty()) value = ini_->ReadString(markSection_, c.Key, {});
  return value;
}

// Only the first column with exactly this caption is read. If its value is empty, the search goes
// on to the later lookups.
std::string TKappaImport::FieldValueByName(const std::string& caption) {
  bool found = false;
  for (size_t i = 0; i < ColumnNames.size() && !found; ++i) {
    if (ColumnNames[i] != caption) continue;
    found = true;
    std::string value = GetValue(static_cast<int>(i));
    if (!value.empty()) return value;
  }
  // "FONT" in any case gives the composition for an item row, even with no column captioned so.
  if (SameText(caption, "FONT") && CurrentItem() != 0 && EnsureOpen()) {
    SelectItem();
    return FontComposition();
  }
  // Field identifiers match case-insensitively, so "cutlength" reads the CutLength column.
  for (size_t i = 0; i < columns_.size(); ++i)
    if (SameText(columns_[i].Field, caption)) return GetValue(static_cast<int>(i));
  // A caption that matched a column but gave no value stays empty rather than asking the base
  // plug-in.
  return found ? std::string() : TImportPlugin::FieldValueByName(caption);
}

}  // namespace hnx
