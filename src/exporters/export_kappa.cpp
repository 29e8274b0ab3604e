/*
 * Writes wire lists as Kappa machine files in INI form. Each list becomes a job file under job/
 * with a [JOB] header, and each wire gets an [ITEMnnn] section and a [MARKnnn] section. Each
 * material name gets a material file under wire/, which is written only when none exists yet.
 * TKappaExport is driven by StartRun, then per list WriteListData, WriteWireData for each wire,
 * and CloseList or CancelList, then EndRun. The TWOIniFile writers go through the runFiles_ batch,
 * and CloseList commits and claims the job file. TKappaSinglewire adds the marking and font fields
 * and the strip-type and text-distance rules, which read the exporter's options. SetDefaultArticle
 * loads a pattern job whose first item becomes the default wire that CreateList hands to new
 * TKappaJob lists, whose NewWire copies it.
 */
#include "exporters/export_kappa.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

#include "exporters/export_paths.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// Runs once during static initialisation, so the 165 messages exist before any Kappa exporter can
// raise one; the flag itself only forces the lambda to run.
const bool kRegistered = [] {
  THnxErrorSystem& es = ErrorSystem();
  const TClassRef owner = ClassRef<TKappaExport>();
  es.RegisterMessage(165, 1, owner, "KAPPA: 'Append' not yet supported!", mlError);
  es.RegisterMessage(165, 2, owner, "KAPPA: No output file opened!\r--> call hnx", mlError);
  es.RegisterMessage(165, 3, owner,
                     "KAPPA: Wire object is not of type TKappaSingleWire\r--> call hnx", mlError);
  es.RegisterMessage(
      165, 5, owner,
      "Wire pattern file for article \"%s\" could not be loaded, file does not exist:\r\n%s",
      mlError);
  // 165/4 (the writer of the job and material files) carries the system's error number.
  es.MarkSystemErrorArgument(MessageNumber(165, 4), 1);
  return true;
}();

// Indexed by the strip type value; KappaStripTypeCode maps any value of 8 or more to the kstNO
// entry instead of reading past the table.
constexpr std::string_view kStripCodes[8] = {"NO", "HS", "FS", "PS", "IM", "ST", "OH", "OF"};

// Must stay in the order of the kappafield ids that follow TFieldId::FirstDerived, because Offset
// turns an id into an index here and both switches use those indexes as labels.
constexpr std::string_view kKappaFieldNames[kappafield::Count] = {
    "PREFEEDBACK",   "PREPULSETIME", "PREWAITTIME", "PREOUTPUT2", "POSTFEEDBACK",
    "POSTDELAY",     "POSTPULSETIME", "POSTWAITTIME", "PREDISTANCE", "FONT",
    "WIDTH",         "HEIGHT",        "BOLD",         "DOUBLE"};

// The keys of one marking text in [MARKnnn], in the order they are written.
struct TMarkKeys {
  // Index of the print entry in the wire's text list that these keys read and write.
  int entry;
  std::string_view text;
  std::string_view dist;
  std::string_view inv;
};
// WriteItem writes the texts and distances in this order and then all Inv keys; LoadWireFromJob
// reads by key name, so it does not depend on the order.
constexpr TMarkKeys kMarkKeys[] = {
    {TKappaSinglewire::kText1Side1, "Text1Side1", "Dist1Side1", "Inv1Side1"},
    {TKappaSinglewire::kText2Side1, "Text2Side1", "Dist2Side1", "Inv2Side1"},
    {TKappaSinglewire::kText3Side1, "Text3Side1", "Dist3Side1", "Inv3Side1"},
    {TKappaSinglewire::kText3Side2, "Text3Side2", "Dist3Side2", "Inv3Side2"},
    {TKappaSinglewire::kText2Side2, "Text2Side2", "Dist2Side2", "Inv2Side2"},
    {TKappaSinglewire::kText1Side2, "Text1Side2", "Dist1Side2", "Inv1Side2"},
    {TKappaSinglewire::kTextContinous, "TextContinous", "DistContinous", "InvContinous"},
};

// The texts only a Kappa wire has; the base record's three are cleared by it.
constexpr int kKappaOnlyTexts[] = {TKappaSinglewire::kText2Side1, TKappaSinglewire::kText3Side1,
                                   TKappaSinglewire::kText2Side2, TKappaSinglewire::kText1Side2};

// Gives the value converted to T when T can hold it, else the fallback; for T = uint8_t, 300 and
// -1 both give the fallback, and 200 gives 200.
template <class T>
T InRangeOr(int64_t value, T fallback) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()
             ? static_cast<T>(value)
             : fallback;
}

// Position of a field among the Kappa fields (switch labels), -1 for others.
constexpr int Offset(TFieldId field) {
  // Example: the id FirstDerived + 3 gives 3, and any base field below FirstDerived gives a
  // negative offset and so -1; being constexpr, it can also build the case labels.
  const int offset = static_cast<int>(field) - static_cast<int>(TFieldId::FirstDerived);
  return offset >= 0 && offset < kappafield::Count ? offset : -1;
}

// The Kappa variants differ only in the machine type passed in: 0 for the plain exporter, 1 to 3
// for the 225, 235 and 240.
TExportCapabilities KappaCapabilities(uint8_t machineType) {
  TExportCapabilities caps;
  caps.MachineType = machineType;
  caps.UsesWirePattern = true;
  caps.AllowsFileNameOptions = true;
  caps.SupportsSlitHead = true;
  caps.SupportsListOverwrite = true;
  return caps;
}

}  // namespace

// Example: the HS value gives "HS", while 9 or 255 give "NO".
std::string_view KappaStripTypeCode(uint8_t type) {
  return type < 8 ? kStripCodes[type] : kStripCodes[kstNO];
}

// Zero-pads to at least three digits; the sign stays in front of the padding. Examples: ITEM with
// 7 gives "ITEM007", with 1234 "ITEM1234", and with -5 the digits "-5" (length 2, sign 1) give
// "ITEM-05". Sixteen chars hold any int32_t.
std::string KappaSectionName(std::string_view prefix, int32_t item) {
  // Two per wire written: built in place, as IntToStrZerofill(item, 3) would give the number.
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, item).ptr;
  const size_t sign = item < 0 ? 1 : 0;
  const size_t length = static_cast<size_t>(end - digits);
  std::string name;
  name.reserve(prefix.size() + std::max<size_t>(length, 3));
  name.append(prefix);
  name.append(digits, sign);
  if (length < 3) name.append(3 - length, '0');
  name.append(digits + sign, length - sign);
  return name;
}

// ---------------------------------------------------------------------------
// TKappaPSOptions

void TKappaPSOptions::LoadFromText(std::string_view iniText) {
  // Each key falls back to the current value, so a text missing a key leaves that option
  // unchanged; every value goes through its setter.
  TIniFile ini("");
  ini.SetText(iniText);
  static constexpr const char* kSection = "psopts";
  SetPartialStrip(ini.ReadInteger(kSection, "DefPartialStrip", partialStrip_));
  SetPartialGap(ini.ReadInteger(kSection, "DefPartialGap", partialGap_));
  SetHalfStrip(ini.ReadInteger(kSection, "DefHalfStrip", halfStrip_));
  SetMinUsageLimit(ini.ReadInteger(kSection, "DefMinUsageLimit", minUsageLimit_));
}

// Uses the section and keys that LoadFromText reads, so saved text loads back to the same four
// options.
std::string TKappaPSOptions::SaveToText() const {
  TIniFile ini("");
  static constexpr const char* kSection = "psopts";
  ini.WriteInteger(kSection, "DefPartialStrip", partialStrip_);
  ini.WriteInteger(kSection, "DefPartialGap", partialGap_);
  ini.WriteInteger(kSection, "DefHalfStrip", halfStrip_);
  ini.WriteInteger(kSection, "DefMinUsageLimit", minUsageLimit_);
  return ini.Text();
}

// ---------------------------------------------------------------------------
// TKappaSinglewire

TKappaSinglewire::TKappaSinglewire(bool allowZeroLength, bool allowEmptyNumbers)
    : TImportWire(allowZeroLength, allowEmptyNumbers) {
  // Needed for the Kappa defaults too, such as height "0" and the cleared Kappa texts.
  Clear();  // the base constructor ran only the base clear
}

// These setters, SetAsString and LoadWireFromJob all pass the text through ShortText, so every way
// into these fields stores the same form.
void TKappaSinglewire::SetFont(std::string_view value) { font_ = ShortText(value); }
void TKappaSinglewire::SetWidth(std::string_view value) { width_ = ShortText(value); }
void TKappaSinglewire::SetHeight(std::string_view value) { height_ = ShortText(value); }

// Drops the exporter too, so a cleared wire uses the fixed strip rules and always checks text
// distances until an exporter is set again.
void TKappaSinglewire::Clear() {
  TImportWire::Clear();
  WireOperator.PulseMS = 0;
  Exporter = nullptr;
  Bold = false;
  PreFeedback = 0;
  PreDistance = 0;
  PrePulseTime = 0;
  PreWaitTime = 0;
  PreOutput2 = 0;
  // Resets only the Kappa texts that exist in the list; the index check keeps Items from being
  // asked for an entry beyond the count.
  for (int index : kKappaOnlyTexts) {
    if (index < PrintEntryCount())
      if (TRecWirePrinting* entry = PrintEntries().Items(index)) entry->SetDefaults();
  }
  font_.clear();
  width_.clear();
  // Height's default is the text "0", not empty, unlike font and width.
  height_ = "0";
  Double = 0;
}

// Kappa names are checked first and without regard to case, so a Kappa name also hides any base
// field of the same name.
TFieldId TKappaSinglewire::FieldIdOf(std::string_view name) const {
  for (int i = 0; i < kappafield::Count; ++i)
    if (SameText(name, kKappaFieldNames[i])) return kappafield::Id(i);
  return TImportWire::FieldIdOf(name);
}

// An empty view means the field is not a Kappa field.
std::string_view TKappaSinglewire::KappaFieldName(TFieldId field) {
  const int offset = Offset(field);
  return offset >= 0 ? kKappaFieldNames[offset] : std::string_view();
}

// Every Kappa field returns true even when the text is rejected and the old value stays; only base
// fields can report false.
bool TKappaSinglewire::SetAsString(TFieldId field, std::string_view value) {
  // Trimmed integer text; no integer, or one the field cannot hold, keeps the value.
  auto integer = [value](auto& target) {
    using T = std::remove_reference_t<decltype(target)>;
    // The lambda deduces T from the target, so the range check uses that field's own type.
    target = InRangeOr<T>(IntegerRule(Trim(value), target), target);
    return true;
  };
  switch (Offset(field)) {
    case Offset(kappafield::PREFEEDBACK): return integer(PreFeedback);
    case Offset(kappafield::PREPULSETIME): return integer(PrePulseTime);
    case Offset(kappafield::PREWAITTIME): return integer(PreWaitTime);
    case Offset(kappafield::PREOUTPUT2): return integer(PreOutput2);
    case Offset(kappafield::POSTFEEDBACK): return integer(WireOperator.AnsLevel);
    case Offset(kappafield::POSTDELAY): return integer(WireOperator.DelayMS);
    case Offset(kappafield::POSTPULSETIME): return integer(WireOperator.PulseMS);
    case Offset(kappafield::POSTWAITTIME): return integer(WireOperator.WaitMS);
    case Offset(kappafield::DOUBLE): return integer(Double);
    // PreDistance is a length, not an integer; the current value is passed as the fallback for
    // text that is not a number.
    case Offset(kappafield::PREDISTANCE):
      PreDistance = KappaTolerantNumber(value, PreDistance);
      return true;
    case Offset(kappafield::FONT): SetFont(value); return true;
    case Offset(kappafield::WIDTH): SetWidth(value); return true;
    case Offset(kappafield::HEIGHT): SetHeight(value); return true;
    case Offset(kappafield::BOLD): Bold = StrToBool(value); return true;
    default: return TImportWire::SetAsString(field, value);
  }
}

// An unknown name and a value the base rejects both end in the same assert log entry and false.
bool TKappaSinglewire::SetAsString(std::string_view name, std::string_view value) {
  const TFieldId field = FieldIdOf(name);
  if (field != TFieldId::Unknown && SetAsString(field, value)) return true;
  LogLevel(llAssert, "TKappaSingleWire.SetAsString",
           "Feld \"" + UpperCase(name) + "\" unbekannt!");
  return false;
}

// The inverse of SetAsString(field, value): integers in decimal, PreDistance through FloatToStr,
// Bold as "True" or "False".
bool TKappaSinglewire::GetAsString(TFieldId field, std::string& value) const {
  switch (Offset(field)) {
    case Offset(kappafield::PREFEEDBACK): value = std::to_string(PreFeedback); return true;
    case Offset(kappafield::PREPULSETIME): value = std::to_string(PrePulseTime); return true;
    case Offset(kappafield::PREWAITTIME): value = std::to_string(PreWaitTime); return true;
    case Offset(kappafield::PREOUTPUT2): value = std::to_string(PreOutput2); return true;
    case Offset(kappafield::POSTFEEDBACK): value = std::to_string(WireOperator.AnsLevel); return true;
    case Offset(kappafield::POSTDELAY): value = std::to_string(WireOperator.DelayMS); return true;
    case Offset(kappafield::POSTPULSETIME): value = std::to_string(WireOperator.PulseMS); return true;
    case Offset(kappafield::POSTWAITTIME): value = std::to_string(WireOperator.WaitMS); return true;
    case Offset(kappafield::PREDISTANCE): value = FloatToStr(PreDistance); return true;
    case Offset(kappafield::FONT): value = font_; return true;
    case Offset(kappafield::WIDTH): value = width_; return true;
    case Offset(kappafield::HEIGHT): value = height_; return true;
    case Offset(kappafield::BOLD): value = Bold ? "True" : "False"; return true;
    case Offset(kappafield::DOUBLE): value = std::to_string(Double); return true;
    default: return TImportWire::GetAsString(field, value);
  }
}

// With an exporter whose CheckPositions is off, the distance passes through unchanged; without an
// exporter it is checked. An empty text never moves. Example: minimum 12.5 and distance 3 give
// nearbyint 12, then the floor lifts it to 20; minimum 30.4 and distance 25 give 30.
int32_t TKappaSinglewire::AdjustTextDistance(std::string_view text, int32_t distance,
                                             double minimum) const {
  if (Exporter && !Exporter->CheckPositions) return distance;
  int32_t result = distance;
  if (!text.empty()) {
    if (distance < minimum) {
      const double rounded = std::nearbyint(minimum);  // ties to even
      result = rounded >= std::numeric_limits<int32_t>::max()
                   ? std::numeric_limits<int32_t>::max()
                   : static_cast<int32_t>(rounded);
    }
    // The floor applies to the result: the printer cannot mark closer to the
    // end, and a smaller floor must not undo the clearance of the strip.
    if (result < 20) result = 20;
  }
  return result;
}

// An invalid wire returns before PreActive, the text distances or the strip types are touched.
bool TKappaSinglewire::PrepareForExport() {
  const bool valid = TImportWire::PrepareForExport();
  if (!valid) return valid;

  // A wire with texts and PreActive 0 is switched to the inkjet; PreActive 1 without texts is
  // switched off; other values stay as they are.
  const bool texts = HasPrintTexts();
  if (PreActive == 0 && texts)
    PreActive = 2;  // inkjet
  else if (PreActive == 1 && !texts)
    PreActive = 0;

  if (PreActive != 0) {
    // A missing entry counts as an empty text at distance 0, which AdjustTextDistance returns
    // unchanged, so no entry is created just to hold a distance.
    auto adjust = [this](int index, double minimum) {
      const TRecWirePrinting* entry = FindPrintEntry(index);
      const std::string_view text = entry ? std::string_view(entry->Text) : std::string_view();
      const int32_t distance = entry ? entry->Distance : 0;
      const int32_t adjusted = AdjustTextDistance(text, distance, minimum);
      if (adjusted != distance) SetTextDistance(index, adjusted);
    };
    // The outermost text on each end must clear that end's strip by 5; a front strip of 8 gives a
    // minimum of 13.
    adjust(kText1Side1, GetFrontStrip(2) + 5);
    adjust(kText3Side2, GetRearStrip(2) + 5);
  }

  // These are the Kappa overrides, so the slit rule is applied on top of the base decision.
  DecideFrontStripType();
  DecideRearStripType();
  return valid;
}

// Pull-off alone gives HS and strip alone gives FS. An FS strip above the exporter's MinUsageLimit
// takes the exporter's partial-strip options; otherwise a strip above 50 takes 40, 1 and 15. A
// shorter strip becomes HS with half the strip as pull-off, so strip 10 gives HS with pull-off 5.
uint8_t TKappaSinglewire::DecideStripType(uint8_t, double& strip, double& pullOff,
                                          double& partialStrip, double& partialGap) {
  uint8_t type = pullOff != 0 ? kstHS : strip != 0 ? kstFS : kstNO;
  if (type == kstFS) {
    if (Exporter && strip > Exporter->PSOptions.MinUsageLimit()) {
      type = kstPS;
      partialStrip = Exporter->PSOptions.PartialStrip();
      partialGap = Exporter->PSOptions.PartialGap();
      pullOff = Exporter->PSOptions.HalfStrip();
    } else if (strip > 50) {
      type = kstPS;
      partialStrip = 40;
      partialGap = 1;
      pullOff = 15;
    } else {
      type = kstHS;
      pullOff = strip / 2;
    }
  }
  // A pull-off equal to the whole strip is a full strip: strip 8 with pull-off 8 ends as FS.
  if (type == kstHS && pullOff == strip) type = kstFS;
  return type;
}

// Only an exporter that allows slitting changes anything: PS and IM become ST at both ends, and
// with SlitOnRear every rear type except NO becomes ST.
void TKappaSinglewire::ApplySlitRule(uint8_t& type, bool rearEnd) const {
  if (!Exporter || !Exporter->AllowSlit) return;
  if (type == kstPS || type == kstIM) type = kstST;
  if (rearEnd && Exporter->SlitOnRear() && type != kstNO) type = kstST;
}

void TKappaSinglewire::DecideFrontStripType() {
  TImportWire::DecideFrontStripType();
  ApplySlitRule(FrontStripType, false);
}

void TKappaSinglewire::DecideRearStripType() {
  TImportWire::DecideRearStripType();
  ApplySlitRule(RearStripType, true);
}

// The base part is copied from any wire; the Kappa fields only from a Kappa wire, and otherwise
// they keep their own values.
void TKappaSinglewire::AssignWire(const TImportWire& source) {
  if (&source == this) return;
  TImportWire::AssignWire(source);
  const auto* kappa = dynamic_cast<const TKappaSinglewire*>(&source);
  if (!kappa) return;
  Exporter = kappa->Exporter;
  Bold = kappa->Bold;
  PreFeedback = kappa->PreFeedback;
  PreDistance = kappa->PreDistance;
  PrePulseTime = kappa->PrePulseTime;
  PreWaitTime = kappa->PreWaitTime;
  PreOutput2 = kappa->PreOutput2;
  font_ = kappa->font_;
  width_ = kappa->width_;
  height_ = kappa->height_;
  Double = kappa->Double;
}

// Falls back from wire type to cross-section to colour, and to "standard" when all three are
// empty.
std::string TKappaSinglewire::GetMaterialName() const {
  if (!WireType().empty()) return WireType();
  std::string crossSection = CrossSection.AsString();
  if (!crossSection.empty()) return crossSection;
  if (!Color().empty()) return Color();
  return "standard";
}

// Reads the [ITEMnnn] and [MARKnnn] keys that WriteItem writes. A missing key keeps the current
// value, and an integer that the field's type cannot hold also keeps it. Text keys are applied
// whenever they exist, even with an empty value.
void TKappaSinglewire::LoadWireFromJob(const TKappaIniFile& ini, int32_t item) {
  const std::string itemSection = KappaSectionName("ITEM", item);
  const std::string markSection = KappaSectionName("MARK", item);

  auto text = [&](const std::string& section, std::string_view key, auto apply) {
    if (ini.ValueExists(section, key)) apply(ini.ReadString(section, key, {}));
  };
  // T comes from the current value, so each read is checked against the range of the field it is
  // assigned to.
  auto integer = [&](const std::string& section, std::string_view key, auto current) {
    using T = decltype(current);
    return InRangeOr<T>(ini.ReadInteger(section, key, current), current);
  };
  auto length = [&](const char* key, double current) {
    return ini.ReadFloat(itemSection, key, current);
  };
  auto stripType = [&](const char* key, uint8_t& type) {
    text(itemSection, key, [&](const std::string& value) { type = StrToStripType(value); });
  };

  text(itemSection, "Label", [this](const std::string& v) { SetLabel(v); });
  text(itemSection, "Wire", [this](const std::string& v) { SetMaterialNumber(v); });
  CutLength = length("CutLength", CutLength);
  stripType("FrontStripType", FrontStripType);
  SetFrontStrip(2, length("FrontStrip", GetFrontStrip(2)));
  SetFrontPulloff(2, length("FrontHalfStrip", GetFrontPulloff(2)));
  SetFrontStrip(3, length("FrontOuterStrip", GetFrontStrip(3)));
  FrontPartialStrip = length("FrontPartialStrip", FrontPartialStrip);
  FrontPartialGap = length("FrontPartialGap", FrontPartialGap);
  stripType("RearStripType", RearStripType);
  SetRearStrip(2, length("RearStrip", GetRearStrip(2)));
  SetRearPulloff(2, length("RearHalfStrip", GetRearPulloff(2)));
  SetRearStrip(3, length("RearOuterStrip", GetRearStrip(3)));
  RearPartialStrip = length("RearPartialStrip", RearPartialStrip);
  RearPartialGap = length("RearPartialGap", RearPartialGap);
  // Out-of-range counts keep the wire's values, as InRangeOr falls back to the current value.
  ActualCount = integer(itemSection, "Actual", ActualCount);
  ActualBatch = integer(itemSection, "ActualBatch", ActualBatch);
  Multiplier = integer(itemSection, "Multiplier", Multiplier);
  PreActive = integer(itemSection, "PreActive", PreActive);
  PreFeedback = integer(itemSection, "PreFeedback", PreFeedback);
  PreDistance = length("PreDistance", PreDistance);
  PrePulseTime = integer(itemSection, "PrePulseTime", PrePulseTime);
  PreWaitTime = integer(itemSection, "PreWaitTime", PreWaitTime);
  PreOutput2 = integer(itemSection, "PreOutput2", PreOutput2);
  SetPostActive(integer(itemSection, "PostActive", GetPostActive()));
  WireOperator.AnsLevel = integer(itemSection, "PostFeedback", WireOperator.AnsLevel);
  WireOperator.DelayMS = integer(itemSection, "PostDelay", WireOperator.DelayMS);
  WireOperator.PulseMS = integer(itemSection, "PostPulseTime", WireOperator.PulseMS);
  WireOperator.WaitMS = integer(itemSection, "PostWaitTime", WireOperator.WaitMS);
  WireOperator.Dist = integer(itemSection, "PostDistance", WireOperator.Dist);

  // Distances and inversion are set only when their keys exist, so absent keys do not create or
  // change print entries.
  for (const TMarkKeys& keys : kMarkKeys) {
    text(markSection, keys.text, [&](const std::string& v) { SetText(keys.entry, v); });
    if (ini.ValueExists(markSection, keys.dist))
      SetTextDistance(keys.entry, integer(markSection, keys.dist, GetTextDistance(keys.entry)));
    if (ini.ValueExists(markSection, keys.inv))
      SetTextInverted(keys.entry, ini.ReadBool(markSection, keys.inv, GetTextInverted(keys.entry)));
  }
  // Keeps the text from its first digit on: "Arial12" gives "12", and a text without a digit gives
  // an empty font.
  text(markSection, "Font", [this](const std::string& v) {
    const size_t digit = v.find_first_of("0123456789");
    SetFont(digit == std::string::npos ? std::string() : v.substr(digit));
  });
  text(markSection, "Width", [this](const std::string& v) { SetWidth(v); });
  text(markSection, "Bold", [this](const std::string& v) { Bold = StrToBool(v); });
  text(markSection, "Height", [this](const std::string& v) { SetHeight(v); });
  Double = integer(markSection, "Double", Double);
}

// ---------------------------------------------------------------------------
// TKappaJob

TKappaJob::TKappaJob(TKappaExport* exporter) {
  // The default wire must exist before SetExporter, which writes the exporter into it.
  FDefaultWire = std::make_unique<TKappaSinglewire>();
  SetExporter(exporter);
}

// Keeps the job, the base list's plugin and the default wire pointing at the same exporter.
void TKappaJob::SetExporter(TKappaExport* exporter) {
  exporter_ = exporter;
  ExportPlugin = exporter;
  KappaDefaultWire().Exporter = exporter;
}

void TKappaJob::InitHeader() {
  TImportList::InitHeader();
  // Each new header starts numbering at the first item again.
  startingItem_ = 1;
}

// The copy of the default wire is rebound to this job's exporter, whatever exporter the default
// carried.
std::unique_ptr<TImportWire> TKappaJob::NewWire(bool allowZeroLength, bool allowEmptyNumbers) {
  auto wire = std::make_unique<TKappaSinglewire>(allowZeroLength, allowEmptyNumbers);
  wire->Assign(*FDefaultWire);
  wire->Exporter = exporter_;
  return wire;
}

// Adds FONT to the base list's field definitions.
void TKappaJob::BuildFieldDefs(std::vector<TMyFieldDef>& defs) const {
  TImportList::BuildFieldDefs(defs);
  defs.push_back(TMyFieldDef{"FONT", Translate("Kappa: Font definition"), 0});
}

// ---------------------------------------------------------------------------
// TKappaMaterial

void TKappaMaterial::AssignFromWire(const TImportWire& wire) {
  // Prefers the unified colour, then the wire colour; a wire with neither is given "red".
  Color = !wire.UnifiedColor().empty() ? wire.UnifiedColor()
          : !wire.Color().empty()      ? wire.Color()
                                       : std::string("red");
  Size = wire.CrossSection.AsString();
  Desc = wire.WireType();
}

// All four keys go in [ALL]; the file joins the batch on Commit.
void TKappaMaterial::SaveToFile(const std::string& path, TDeferredSync* batch) const {
  TWOIniFile file(path, batch);
  file.WriteString("ALL", "Color", Color);
  file.WriteString("ALL", "Size", Size);
  file.WriteString("ALL", "Gauge", Gauge);
  file.WriteString("ALL", "Desc", Desc);
  file.Commit();
}

// ---------------------------------------------------------------------------
// TKappaExport

TKappaExport::TKappaExport(const std::string& name, bool append) : TExportPluginOf(name, append) {
  // Append mode is refused with 165/1 before any default wire exists.
  if (append) ErrorSystem().DisplayMessageAbort(165, 1, {}, this);
  defaultWire_ = NewDefaultWire();
}

TKappaExport::~TKappaExport() = default;

std::string TKappaExport::ClassDescription() { return Translate("KappaWin - Files"); }
TExportCapabilities TKappaExport::ClassCapabilities() { return KappaCapabilities(0); }

// Bound to this exporter so the strip and distance rules use its options.
std::unique_ptr<TKappaSinglewire> TKappaExport::NewDefaultWire() {
  auto wire = std::make_unique<TKappaSinglewire>();
  wire->Exporter = this;
  return wire;
}

// Clearing the material caches here makes option changes between runs take effect in the next run.
void TKappaExport::StartRun() {
  runFiles_.Clear();
  knownMaterials_.clear();
  materialFileNames_.clear();
}

std::string TKappaExport::JobFileName(std::string_view listName) const {
  // A list without a name, or one whose name leaves no file name ("K1\"
  // without subfolders), is named after the exporter.
  for (const std::string_view name : {listName, std::string_view(Name)}) {
    const std::string element = AllowSubdirs ? std::string(name) : LastPathElement(name);
    std::string cleaned = ExportFileName(element, AllowSubdirs, AllowCommaFNames);
    if (cleaned.find_first_not_of('\\') != std::string::npos) return cleaned;
  }
  // Reached only when both candidates fail; the exporter's name is then used without folders.
  return ExportFileName(Name, false, AllowCommaFNames);
}

std::string TKappaExport::JobFilePath(std::string_view listName) const {
  // Goes through runFiles_, so the path is one the run's batch knows.
  return runFiles_.PathFor(TargetPath + "job/", JobFileName(listName), ".job");
}

std::string TKappaExport::MaterialFileName(std::string_view materialName) const {
  // Material names are cleaned like job names but never keep a folder.
  return FitFileNameText(ExportFileName(LastPathElement(materialName), false, AllowCommaFNames), 4);
}

const std::string& TKappaExport::CachedMaterialFileName(const std::string& materialName) {
  // A list names few materials many times over; the options may change
  // between runs only.
  auto found = materialFileNames_.find(materialName);
  if (found == materialFileNames_.end())
    found = materialFileNames_.emplace(materialName, MaterialFileName(materialName)).first;
  // The reference points into the cache, which StartRun clears.
  return found->second;
}

std::string TKappaExport::MaterialFilePath(std::string_view materialName) const {
  // Material files go under wire/ with .wre; the name is built freshly, not taken from the cache.
  return ConfinedPath(TargetPath + "wire/", MaterialFileName(materialName), ".wre");
}

void TKappaExport::SetDefaultArticle(const std::string& article) {
  static constexpr const char* kSource = "TKappaExport.SetDefaultArticle";
  // A repeated article does nothing, so the pattern is loaded once per change.
  if (article == currentArticle_) return;

  // The article names a pattern job, possibly by a whole path.
  const size_t delimiter = article.find_last_of("\\/:");
  // Example: "C:\pat\A12.job" is cut after the last separator to "A12.job" and then to "A12"
  // without its extension.
  const std::string name = Trim(ChangeFileExt(
      delimiter == std::string::npos ? article : article.substr(delimiter + 1), ""));
  // An empty name drops the pattern and goes back to the internal defaults; the warning below then
  // reports it.
  if (name.empty()) {
    currentArticle_.clear();
    defaultWire_ = NewDefaultWire();
  } else {
    const std::string path = ConfinedPath(TargetPath + "job/", JobFileName(name), ".job");
    // The pattern in use stays until the new one is loaded, so a retry with
    // the same article tries again instead of running on the old pattern.
    if (!FileIsPresent(path))
      ErrorSystem().DisplayMessageFmtAbort(165, 5, {article, PathToText(path)}, this);
    // Only a warning: the load goes ahead whatever the size.
    if (FileSizeOf(path) > 65536)
      LogLevel(llWarn, kSource,
               "File:" + PathToText(path) +
                   " is larger than 65536 bytes! Windows may fail on this...");
    const TKappaIniFile ini(path);
    std::unique_ptr<TKappaSinglewire> pattern = NewDefaultWire();
    // Only item 1 of the pattern job is read; the new pattern replaces the old one only after it
    // has loaded.
    pattern->LoadWireFromJob(ini, 1);
    defaultWire_ = std::move(pattern);
    currentArticle_ = name;
  }
  if (currentArticle_.empty())
    LogLevel(llWarn, kSource, "ArtikelNr ist leer, interne Vorgaben werden verwendet");
}

void TKappaExport::WriteListData(TImportList& list) {
  TExportPlugin::WriteListData(list);
  // Any writer left by an earlier list that was not closed is dropped here.
  writer_.reset();  // an unfinished list's file never takes the job's place

  if (auto* job = dynamic_cast<TKappaJob*>(&list)) job->SetStartingItem(1);
  int32_t position = 1;
  // Wires are numbered 1, 2, 3 in list order; WriteItem uses these numbers for the ITEM and MARK
  // sections.
  for (const auto& wire : list) wire->PositionNo = position++;

  const std::string path = JobFilePath(list.ListName());
  runFiles_.PrepareFolder(ExtractFilePath(path));
  writer_ = std::make_unique<TWOIniFile>(path, &runFiles_.Batch());
  writerList_ = list.ListName();
  // A failure while writing the header drops the writer, so CloseList finds nothing to commit.
  try {
    TWOIniFile& w = *writer_;
    static constexpr const char* kJob = "JOB";
    w.WriteString(kJob, "Desc", list.Desc());
    w.WriteString(kJob, "Version", list.Version());
    w.WriteInteger(kJob, "Total", list.Total);
    w.WriteInteger(kJob, "BatchSize", list.BatchSize);
    w.WriteInteger(kJob, "StartingItem", 1);
    w.WriteInteger(kJob, "Units", list.Units);
    w.WriteBool(kJob, "Sequence", list.Sequence != 0);
    w.WriteInteger(kJob, "Multiplier", list.Multiplier);
    // GlobalMultiplier is written only in multiplier mode 2.
    if (list.Multiplier == 2) w.WriteInteger(kJob, "GlobalMultiplier", list.GlobalMultiplier);
    w.WriteInteger(kJob, "SequentialStop", list.SequentialStop != 0 ? 1 : 0);
    w.WriteInteger(kJob, "NumberItems", list.Count());
  } catch (...) {
    writer_.reset();
    throw;
  }
}

void TKappaExport::WriteWireData(TImportWire& wire) {
  TExportPlugin::WriteWireData(wire);
  // Without a writer, from a failed or missing list start, the wire is refused with 165/2.
  if (!writer_) ErrorSystem().DisplayMessageAbort(165, 2, {}, this);
  try {
    auto* kappaWire = dynamic_cast<TKappaSinglewire*>(&wire);
    if (!kappaWire) ErrorSystem().DisplayMessageAbort(165, 3, {}, this);
    // The material file is seen to first, so the name written in "Wire" has a file behind it.
    ForceValidMaterial(*kappaWire);
    WriteItem(*kappaWire);
  } catch (...) {
    // Any failure discards the whole job, so CloseList will not commit a partial file.
    DiscardJob();
    throw;
  }
}

void TKappaExport::WriteItem(TKappaSinglewire& wire) {
  // Writes [ITEMnnn] first, then [MARKnnn] with texts and distances, then all Inv keys, then the
  // font keys.
  TWOIniFile& w = *writer_;
  w.Section(KappaSectionName("ITEM", wire.PositionNo));
  w.WriteString("Label", wire.Label());
  // The machine finds the material file by this name.
  w.WriteString("Wire", CachedMaterialFileName(wire.GetMaterialNumber()));
  w.WriteNumber("CutLength", wire.CutLength);
  w.WriteString("FrontStripType", KappaStripTypeCode(wire.FrontStripType));
  w.WriteFloat("FrontStrip", wire.GetFrontStrip(2));
  w.WriteFloat("FrontHalfStrip", wire.GetFrontPulloff(2));
  w.WriteFloat("FrontOuterStrip", wire.GetFrontStrip(3));
  w.WriteFloat("FrontPartialStrip", wire.FrontPartialStrip);
  w.WriteFloat("FrontPartialGap", wire.FrontPartialGap);
  w.WriteString("RearStripType", KappaStripTypeCode(wire.RearStripType));
  w.WriteFloat("RearStrip", wire.GetRearStrip(2));
  w.WriteFloat("RearHalfStrip", wire.GetRearPulloff(2));
  w.WriteFloat("RearOuterStrip", wire.GetRearStrip(3));
  w.WriteFloat("RearPartialStrip", wire.RearPartialStrip);
  w.WriteFloat("RearPartialGap", wire.RearPartialGap);
  w.WriteInteger("Actual", wire.ActualCount);
  w.WriteInteger("ActualBatch", wire.ActualBatch);
  w.WriteInteger("Multiplier", wire.Multiplier);
  w.WriteInteger("PreActive", wire.PreActive);
  w.WriteInteger("PreFeedback", wire.PreFeedback);
  w.WriteNumber("PreDistance", wire.PreDistance);
  w.WriteInteger("PrePulseTime", wire.PrePulseTime);
  w.WriteInteger("PreWaitTime", wire.PreWaitTime);
  w.WriteInteger("PreOutput2", wire.PreOutput2);
  w.WriteInteger("PostActive", wire.GetPostActive());
  w.WriteInteger("PostFeedback", wire.WireOperator.AnsLevel);
  w.WriteInteger("PostDelay", wire.WireOperator.DelayMS);
  w.WriteInteger("PostPulseTime", wire.WireOperator.PulseMS);
  w.WriteInteger("PostWaitTime", wire.WireOperator.WaitMS);
  w.WriteInteger("PostDistance", wire.WireOperator.Dist);

  // An empty text is always written at distance 0.
  for (int i = 0; i < wire.PrintEntryCount(); ++i) {
    TRecWirePrinting* entry = wire.PrintEntries().Items(i);
    if (entry && entry->Text.empty()) entry->Distance = 0;
  }
  constexpr size_t kMarks = std::size(kMarkKeys);
  const TRecWirePrinting* entries[kMarks];
  // Entries are looked up once; a missing entry is written as an empty text at distance 0 that is
  // not inverted.
  for (size_t i = 0; i < kMarks; ++i) entries[i] = wire.FindPrintEntry(kMarkKeys[i].entry);
  w.Section(KappaSectionName("MARK", wire.PositionNo));
  for (size_t i = 0; i < kMarks; ++i) {
    const TRecWirePrinting* entry = entries[i];
    w.WriteString(kMarkKeys[i].text, entry ? std::string_view(entry->Text) : std::string_view());
    w.WriteInteger(kMarkKeys[i].dist, entry ? entry->Distance : 0);
  }
  for (size_t i = 0; i < kMarks; ++i)
    w.WriteBool(kMarkKeys[i].inv, entries[i] && entries[i]->Inverted);
  // Font keys are written only for a wire bound to an exporter.
  if (wire.Exporter) {
    w.WriteString("Font", wire.Font());
    w.WriteString("Width", wire.Width());
    w.WriteString("Bold", wire.Bold ? "1" : "(");
    w.WriteString("Height", wire.Height());
    w.WriteInteger("Double", wire.Double);
  }
}

void TKappaExport::ForceValidMaterial(const TImportWire& wire) {
  // A name that is empty after trimming, or one whose file name cleans to nothing, only logs a
  // warning and writes no material file.
  const std::string name = Trim(wire.GetMaterialNumber());
  // "GRP\" names no material file either.
  if (name.empty() || CachedMaterialFileName(name).empty()) {
    LogLevel(llWarn, "TKappaExport.ForceValidMaterial", "Kappa-Materialname ist ungueltig (leer)");
    return;
  }
  // Each material is checked once per run; an existing file is never overwritten.
  if (knownMaterials_.count(name) != 0) return;
  const std::string path = MaterialFilePath(name);
  if (!FileIsPresent(path)) {
    runFiles_.PrepareFolder(ExtractFilePath(path));
    TKappaMaterial material;
    material.AssignFromWire(wire);
    material.SaveToFile(path, &runFiles_.Batch());
  }
  knownMaterials_.insert(name);
}

std::unique_ptr<TImportList> TKappaExport::CreateList() {
  // SetExporter runs again after SetDefaultWire so the default wire taken from the pattern is
  // bound to this exporter.
  auto job = std::make_unique<TKappaJob>(this);
  job->AssignProperties(*ListTemplate);
  job->SetListName(Name);
  job->SetDefaultWire(*defaultWire_);
  job->SetExporter(this);
  return job;
}

bool TKappaExport::ListExists(const std::string& listName) {
  // Checks the same path WriteListData would write the job to.
  return FileIsPresent(JobFilePath(listName));
}

void TKappaExport::CloseList(TImportList&) {
  // Nothing to do when no list was started or the job was discarded after an error.
  if (!writer_) return;
  // The writer leaves the member before Commit, so a Commit that throws leaves no open writer
  // behind.
  std::unique_ptr<TWOIniFile> writer = std::move(writer_);
  writer->Commit();
  runFiles_.Claim(writer->Path());
}

void TKappaExport::CancelList(TImportList&) { DiscardJob(); }

// A write error in the batch is shown as 165/4 with the path and the system's error number.
void TKappaExport::EndRun() {
  runFiles_.Clear();
  try {
    runFiles_.Finish();
  } catch (const EFileWriteError& e) {
    ErrorSystem().DisplayMessageFmtAbort(
        165, 4, {PathToText(e.Path()), static_cast<int64_t>(e.Error())}, this);
  }
}

void TKappaExport::DiscardJob() {
  // Logs only when a job was actually open.
  if (writer_) LogWarnObj(this, "Auftrag \"" + writerList_ + "\" abgebrochen, Datei verworfen");
  writer_.reset();  // the temporary file goes, an older job file stays
}

// ---------------------------------------------------------------------------
// The machine variants

std::string TKappa225::ClassDescription() { return Translate("KappaWin 225 - Files"); }
// The three machine variants share the Kappa rules and differ only in description and machine type
// 1, 2 or 3.
TExportCapabilities TKappa225::ClassCapabilities() { return KappaCapabilities(1); }

std::string TKappa235::ClassDescription() { return Translate("KappaWin 235 - Files"); }
TExportCapabilities TKappa235::ClassCapabilities() { return KappaCapabilities(2); }

std::string TKappa240::ClassDescription() { return Translate("KappaWin 240 - Files"); }
TExportCapabilities TKappa240::ClassCapabilities() { return KappaCapabilities(3); }

}  // namespace hnx
