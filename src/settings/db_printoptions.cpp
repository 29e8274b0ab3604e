/*
 * Maps the one print-options row of the loaded scheme onto a TTextLayoutOptions object and back.
 * The constructor sets the query, field list, key and the default for mulAE, and hooks both
 * separator fields so the stored trailing "|" is hidden on read and added on write.
 * ReadLayoutOptions unpacks the packed integer columns invTxt, TCOMPasT2T1 and posB3 into single
 * flags, and WriteLayoutOptions packs them again with the same bits, so those flags come back as
 * written. Only the first row of the set is used, and the row is posted but not saved here.
 */
#include "settings/db_printoptions.h"

#include "exporters/textlayout_options.h"
#include "settings/db_fieldhelpers.h"

namespace hnx {

namespace {

// Bits of invTxt: text at the wire start, at the wire end, continuous text.
constexpr int64_t kInvertStart = 0xF00;
// Each side uses one nibble of invTxt. Reading tests InvertContinuous as "(invTxt & 0xFF) > 15",
// which is true only when a bit of the middle nibble is set.
constexpr int64_t kInvertEnd = 0x00F;
constexpr int64_t kInvertContinuous = 0x0F0;

// Separators are stored with a "|" after them so trailing blanks survive.
std::string SeparatorText(const TField& field) {
  std::string text = field.AsString();
  if (!text.empty() && text.back() == '|') text.pop_back();
  return text;
}

// Always appends the marker, so SeparatorText strips exactly one "|" again: " / " is stored as " /
// |".
void SetSeparatorText(TField& field, const std::string& text) {
  field.SetAsString(text + "|");
}

}  // namespace

// The order and sizes here are the column layout that SetFields gives the record set. OptionId and
// the two separators are text of at most 20 characters.
std::vector<TFieldDef> TDBPrintOptions::FieldList() {
  using namespace fields;
  return {
      Id("MainID"),  Int("RefID"),     Str("OptionId", 20), Int("posA1"),    Int("posA2"),
      Int("posA3"),  Int("posB1"),     Int("posB2"),        Int("posB3"),    Int("distM"),
      Int("mulAE"),  Int("T2asT1"),    Int("AEasT1T2"),     Int("MasT1T2"),  Int("TCOMPasT2T1"),
      Int("invTxt"), Str("sepAE", 20), Str("sepM", 20),     Int("checkPos"), Int("useStdLayout"),
  };
}

TDBPrintOptions::TDBPrintOptions(TDBSQLiteConnection& connection) : TDBSchemeChild(connection) {
  Name = "DBPrintOptions";
  RecordSet().Name = "dst";
  Provider().QueryText = "select * from prtoptions;";
  SetFields(FieldList());
  RecordSet().SetKeyField("MainID");
  // A new row gets mulAE 1, so a scheme starts with one text per wire end.
  Defaults.push_back("mulAE=1");
  // Both separators get the hooks, and Text() and SetText() in the read and write methods go
  // through them.
  for (const char* name : {"sepAE", "sepM"}) {
    TField& field = RecordSet().FieldByName(name);
    field.OnGetText = SeparatorText;
    field.OnSetText = SetSeparatorText;
  }
}

void TDBPrintOptions::ReadLayoutOptions(TTextLayoutOptions& options) {
  TRecordSet& set = RecordSet();
  // A closed set and a scheme without a row both give the same defaults, and the set is not
  // touched.
  if (!set.Active() || set.IsEmpty()) {
    options.SetPrintOptionDefaults();
    return;
  }
  // Moves the cursor to the first row. Further rows of the same scheme are ignored.
  set.First();
  auto value = [&](const char* name) { return set.FieldByName(name).AsInteger(); };
  // TCOMPasT2T1 packs two flags: bit 1 is JoinOrder and bit 16 is SideJoinOrder. For example, 17
  // sets both and 16 sets only SideJoinOrder.
  const int64_t order = value("TCOMPasT2T1");
  const int64_t invert = value("invTxt");
  const int64_t posB3 = value("posB3");
  options.ContinuousFromSides = value("MasT1T2") != 0;
  options.JoinOrder = (order & 1) != 0;
  options.SideJoinOrder = (order & 16) != 0;
  options.SidesFromBoth = value("AEasT1T2") != 0;
  options.SepContinuous = set.FieldByName("sepM").Text();
  options.SepSides = set.FieldByName("sepAE").Text();
  options.InvertSide1 = (invert & kInvertStart) != 0;
  options.InvertSide2 = (invert & kInvertEnd) != 0;
  // Worked value: invTxt 0x0F0 gives 0xF0 = 240 > 15, so true. 0x00F (side 2 only) gives 15, which
  // is not > 15, so false. 0xF00 drops out of the mask entirely.
  options.InvertContinuous = (invert & 0xFF) > 15;
  options.Side2CopiesSide1 = value("T2asT1") != 0;
  options.SetTextsPerEnd(static_cast<int>(value("mulAE")));
  options.FirstDistance = static_cast<int>(value("posA1"));
  options.TextGap = static_cast<int>(value("posA3"));
  options.ContinuousDistance = static_cast<int>(value("distM"));
  options.CheckPositions = value("checkPos") != 0;
  options.UseStdLayout = value("useStdLayout") != 0;
  // posB3 holds flags, not a position: bit 1 is the middle-text flag and bit 2 is the shift by
  // strip.
  options.MiddleTextFlag = (posB3 & 1) != 0;
  options.ShiftByStrip = (posB3 & 2) != 0;
}

void TDBPrintOptions::WriteLayoutOptions(const TTextLayoutOptions& options) {
  TRecordSet& set = RecordSet();
  // Without a row one is appended. Otherwise the first row, the same one ReadLayoutOptions reads,
  // is edited in place.
  if (set.IsEmpty()) {
    set.Append();
  } else {
    set.First();
    set.Edit();
  }
  auto put = [&](const char* name, int64_t v) { set.FieldByName(name).SetAsInteger(v); };
  // These three positions are not carried by the options and are always written as 0.
  put("posA2", 0);
  put("posB1", 0);
  put("posB2", 0);
  put("posA1", options.FirstDistance);
  put("posA3", options.TextGap);
  put("distM", options.ContinuousDistance);
  put("mulAE", options.TextsPerEnd);
  put("T2asT1", options.Side2CopiesSide1 ? 1 : 0);
  put("AEasT1T2", options.SidesFromBoth ? 1 : 0);
  put("MasT1T2", options.ContinuousFromSides ? 1 : 0);
  // Packs the two join flags into the bit layout that ReadLayoutOptions tests: JoinOrder alone
  // gives 1, both flags give 17.
  put("TCOMPasT2T1", (options.JoinOrder ? 1 : 0) + 16 * (options.SideJoinOrder ? 1 : 0));
  put("invTxt", (options.InvertSide1 ? kInvertStart : 0) | (options.InvertSide2 ? kInvertEnd : 0) |
                    (options.InvertContinuous ? kInvertContinuous : 0));
  set.FieldByName("sepAE").SetText(options.SepSides);
  set.FieldByName("sepM").SetText(options.SepContinuous);
  put("checkPos", options.CheckPositions ? 1 : 0);
  put("useStdLayout", options.UseStdLayout ? 1 : 0);
  // MiddleTextFlag plus ShiftByStrip gives 3, matching the bit tests on posB3 when reading.
  put("posB3", (options.MiddleTextFlag ? 1 : 0) + (options.ShiftByStrip ? 2 : 0));
  set.FieldByName("OptionId").SetAsString("Standard");
  // Ties the row to the scheme loaded last through OpenForScheme or AssignParent. Before either
  // call ParentID() is -1.
  put("RefID", ParentID());
  // Only posts into the set. With AutoApply off (TDBSchemeChild), the scheme's own save writes the
  // row.
  set.Post();
}

}  // namespace hnx
