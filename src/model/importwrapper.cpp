/*
 * Reads and writes wire records for an import as named text fields, and keeps them in an owning
 * list with header properties and a column catalogue. A name table built on first use maps
 * upper-case identifiers to TFieldId. FieldIdOf resolves a name, then SetAsString or GetAsString
 * converts text to or from the matching TImportWire member. Rarely used texts live in a TRareTexts
 * block, and outer layers and slits in a TOuterValues block; each block is only allocated when a
 * non-empty or non-zero value is written. Print entries sit in a sparse list that GetPrintEntry
 * fills on demand and FindPrintEntry only reads. TImportList owns its wires, sets each wire's
 * Owner to itself on add and clears it on extract, and builds its field catalogue lazily on first
 * query.
 */
#include "model/importwrapper.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// Runs once during static initialization and registers two error messages with the error system
// under group 170, numbers 1 and 2, both attached to TImportWire. The bool result exists only so
// that the lambda runs.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(170, 1, ClassRef<TImportWire>(),
                                "Missing value for field wire length", mlError);
  ErrorSystem().RegisterMessage(170, 2, ClassRef<TImportWire>(),
                                "Missing value for stripping or pulloff length", mlError);
  return true;
}();

// Indexed by TLayerBase value: SetAsString casts offset % 4 to TLayerBase, and BuildFieldDefs
// indexes this array with column.base. This order must therefore match the TLayerBase numbering,
// or names and stored values drift apart.
constexpr std::string_view kLayerBaseNames[4] = {"FRONTOUTERSTRIP", "FRONTOUTERPULLOFF",
                                                 "REAROUTERSTRIP", "REAROUTERPULLOFF"};
// Indexed by TSlitValue value, in the same way as kLayerBaseNames. SetAsString and GetAsString
// cast offset % 4 to TSlitValue, so this order must match that numbering.
constexpr std::string_view kSlitBaseNames[4] = {"FRONTSLITDISTANCE", "FRONTSLITLENGTH",
                                                "REARSLITDISTANCE", "REARSLITLENGTH"};

int Index(TFieldId id) { return static_cast<int>(id); }
TFieldId Id(int index) { return static_cast<TFieldId>(index); }

// Names of the base identifiers, indexed by TFieldId, and the reverse lookup.
struct TFieldNames {
  // One entry per TFieldId value, from 0 up to Count - 1. The constructor checks that no entry is
  // left empty.
  std::vector<std::string> names;
  // Reverse map from name to id. The transparent std::equal_to<> allows FieldIdOf to look up a
  // std::string_view without first building a std::string.
  std::unordered_map<std::string, TFieldId, TKeyHash, std::equal_to<>> ids;

  // Starts with Count empty names. Each set call below fills one slot, and the final loop rejects
  // any slot that is still empty.
  TFieldNames() : names(static_cast<size_t>(Index(TFieldId::Count))) {
    auto set = [this](TFieldId id, std::string name) { names[static_cast<size_t>(id)] = name; };
// The macro stringizes the enumerator, so each fixed field's text name is exactly its enumerator
// spelling, for example TFieldId::CUTLENGTH maps to "CUTLENGTH".
#define HNX_FIELD(name) set(TFieldId::name, #name)
    HNX_FIELD(JOBNAME);
    HNX_FIELD(LABEL);
    HNX_FIELD(MATERIALARTIKELNO);
    HNX_FIELD(WIRETYPE);
    HNX_FIELD(CROSSSECTION);
    HNX_FIELD(DIAMETER);
    HNX_FIELD(COLOR);
    HNX_FIELD(ARTICLENO);
    HNX_FIELD(POSITIONNO);
    HNX_FIELD(CUTLENGTH);
    HNX_FIELD(CONTACTRIGHT);
    HNX_FIELD(CONTACTLEFT);
    HNX_FIELD(SEALRIGHT);
    HNX_FIELD(SEALLEFT);
    HNX_FIELD(VCONRIGHT);
    HNX_FIELD(VCONLEFT);
    HNX_FIELD(FRONTSTRIP);
    HNX_FIELD(FRONTHALFSTRIP);
    HNX_FIELD(REARSTRIP);
    HNX_FIELD(REARHALFSTRIP);
    HNX_FIELD(FRONTSTRIPTYPE);
    HNX_FIELD(REARSTRIPTYPE);
    HNX_FIELD(FRONTSTRIPSLIT);
    HNX_FIELD(REARSTRIPSLIT);
    HNX_FIELD(FRONTPARTIALSTRIP);
    HNX_FIELD(FRONTPARTIALGAP);
    HNX_FIELD(REARPARTIALSTRIP);
    HNX_FIELD(REARPARTIALGAP);
    HNX_FIELD(MULTIPLIER);
    HNX_FIELD(LEADBATCH);
    HNX_FIELD(ACTUALCOUNT);
    HNX_FIELD(ACTUALBATCH);
    HNX_FIELD(PREACTIVE);
    HNX_FIELD(POSTACTIVE);
    HNX_FIELD(BUENDELNR);
    HNX_FIELD(TEXTSIDE1);
    HNX_FIELD(TEXTSIDE2);
    HNX_FIELD(TEXTCONTINOUS);
    HNX_FIELD(TEXT2SIDE1);
    HNX_FIELD(TEXT2SIDE2);
    HNX_FIELD(TEXT3SIDE1);
    HNX_FIELD(TEXT3SIDE2);
    HNX_FIELD(DISTSIDE1);
    HNX_FIELD(DISTSIDE2);
    HNX_FIELD(DISTCONTINOUS);
    HNX_FIELD(DIST2SIDE1);
    HNX_FIELD(DIST2SIDE2);
    HNX_FIELD(DIST3SIDE1);
    HNX_FIELD(DIST3SIDE2);
    HNX_FIELD(INVSIDE1);
    HNX_FIELD(INVSIDE2);
    HNX_FIELD(INVCONTINOUS);
    HNX_FIELD(TEXTOPT1);
    HNX_FIELD(TEXTOPT2);
    HNX_FIELD(TEXTOPTC);
    HNX_FIELD(TEXT2OPT1);
    HNX_FIELD(TEXT2OPT2);
    HNX_FIELD(TEXT3OPT1);
    HNX_FIELD(TEXT3OPT2);
    HNX_FIELD(PRTFONTSETS);
    HNX_FIELD(COMBINE00);
    HNX_FIELD(COMBINE01);
    HNX_FIELD(COMBINE02);
    HNX_FIELD(COMBINE03);
    HNX_FIELD(COMBINE04);
#undef HNX_FIELD
    // Outer layer ids are packed in blocks of four per layer, starting at FirstOuterLayer with
    // layer 3. For example, layer 4 with base 1 gives FirstOuterLayer + 5 and the name
    // "FRONTOUTERPULLOFF4". Layer 3 names carry no number, because LayerFieldName only appends one
    // from layer 4 upward.
    for (int layer = 3; layer <= kLastLayer; ++layer)
      for (int base = 0; base < 4; ++base)
        set(Id(Index(TFieldId::FirstOuterLayer) + (layer - 3) * 4 + base),
            TImportWire::LayerFieldName(kLayerBaseNames[base], layer));
    // Slit ids are packed in blocks of four per slit, starting at FirstSlit with slit 1. For
    // example, slit 2 with kind 3 gives FirstSlit + 7 and the name "REARSLITLENGTH2".
    for (int slit = kFirstSlit; slit <= kLastSlit; ++slit)
      for (int kind = 0; kind < 4; ++kind)
        set(Id(Index(TFieldId::FirstSlit) + (slit - 1) * 4 + kind),
            std::string(kSlitBaseNames[kind]) + std::to_string(slit));
    // A TFieldId added without a name makes the first FieldNames call throw logic_error. If a name
    // appeared twice, emplace would keep the first id, and the second id could never be found by
    // name.
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].empty()) throw std::logic_error("field identifier without a name");
      ids.emplace(names[i], Id(static_cast<int>(i)));
    }
  }
};

// The function-local static is built on the first call. If the constructor throws, the exception
// reaches the caller and the next call tries to build the table again.
const TFieldNames& FieldNames() {
  static const TFieldNames names;
  return names;
}

// Print-entry index of the field families (TEXT.., DIST.., INV.., TEXTOPT..).
int EntryIndex(TFieldId field, TFieldId first) { return Index(field) - Index(first); }

// Both bounds are inclusive. The family checks in SetAsString and GetAsString rely on each
// family's enumerators being contiguous, from first to last.
bool InRange(TFieldId field, TFieldId first, TFieldId last) {
  return Index(field) >= Index(first) && Index(field) <= Index(last);
}

// The number-from-text routine; its own failures (numbers beyond 32 bits,
// overlong texts) become conversion errors of the field.
double NumberOf(std::string_view text) {
  // EFieldConvertError is rethrown unchanged before the broader handlers can see it. EConvertError
  // and std::invalid_argument are rewrapped with their message text. Any other exception type
  // passes through untouched.
  try {
    return NumberFromText(text);
  } catch (const EFieldConvertError&) {
    throw;
  } catch (const EConvertError& e) {
    throw EFieldConvertError(e.what());
  } catch (const std::invalid_argument& e) {
    throw EFieldConvertError(e.what());
  }
}

// Produces the text GetAsString returns for the INV fields. StrToBool reads "True" back as true,
// because SameText compares without regard to case.
std::string BoolText(bool value) { return value ? "True" : "False"; }

// Guards LayerValue and SetLayerValue against layer numbers outside kFirstLayer..kLastLayer before
// any array index is computed.
void CheckLayer(int layer) {
  if (layer < kFirstLayer || layer > kLastLayer)
    throw std::out_of_range("Schichtnummerierung au\xDF" "erhalb des g\xFCltigen Bereichs: " +
                            std::to_string(layer) + "\r" + "Programmfehler!");
}

// Guards the slit accessors against numbers outside kFirstSlit..kLastSlit. Valid numbers map to
// slits[slit - 1].
void CheckSlit(int slit) {
  if (slit < kFirstSlit || slit > kLastSlit)
    throw std::out_of_range("Schlitznummerierung au\xDF" "erhalb des g\xFCltigen Bereichs: " +
                            std::to_string(slit) + "\r" + "Programmfehler!");
}

// Returned by reference from Rare and Combine when no rare block exists. It has static storage, so
// those references stay valid for the life of the program.
const std::string kEmpty;

}  // namespace

// ---------------------------------------------------------------------------
// TWOperator

void TWOperator::SetName(std::string_view name) { name_ = ShortText(name); }

// Copies every listed member one by one. Clear passes a default-constructed TWOperator here to
// reset WireOperator.
void TWOperator::Assign(const TWOperator& source) {
  name_ = source.name_;
  Type = source.Type;
  DoStop = source.DoStop;
  Dist = source.Dist;
  WaitMS = source.WaitMS;
  RestMS = source.RestMS;
  DelayMS = source.DelayMS;
  PulseMS = source.PulseMS;
  SigLevel = source.SigLevel;
  AnsLevel = source.AnsLevel;
}

// ---------------------------------------------------------------------------
// TImportWire: construction and texts

TImportWire::TImportWire(bool allowZeroLength, bool allowEmptyNumbers)
    : AllowZeroLength(allowZeroLength), AllowEmptyNumbers(allowEmptyNumbers) {
  // Clear sets every field to its default, so a new wire starts in the same state as a reused one
  // that has been cleared.
  Clear();
}

TImportWire::~TImportWire() = default;

// Reads a TRareTexts member through a pointer-to-member. If no rare block exists, it returns the
// shared empty string instead of allocating a block.
const std::string& TImportWire::Rare(std::string TRareTexts::*member) const {
  return rare_ ? (*rare_).*member : kEmpty;
}

// Writing an empty value while no block exists does nothing, so wires without rare texts never
// allocate one. Once a block exists, empty values are stored and the block stays allocated.
void TImportWire::SetRare(std::string TRareTexts::*member, std::string_view value) {
  if (!rare_) {
    if (value.empty()) return;
    rare_ = std::make_unique<TRareTexts>();
  }
  (*rare_).*member = ShortText(value);
}

// Unlike the other rare texts, the job name is stored as given and is not passed through
// ShortText.
void TImportWire::SetJobName(std::string_view value) {
  if (!rare_) {
    if (value.empty()) return;
    rare_ = std::make_unique<TRareTexts>();
  }
  rare_->jobName = value;
}

void TImportWire::SetLabel(std::string_view value) { label_ = ShortText(value); }
void TImportWire::SetWireType(std::string_view value) { wireType_ = ShortText(value); }
void TImportWire::SetColor(std::string_view value) { color_ = ShortText(value); }
void TImportWire::SetArticleNo(std::string_view value) { articleNo_ = ShortText(value); }
void TImportWire::SetContactRight(std::string_view value) { contactRight_ = ShortText(value); }
void TImportWire::SetContactLeft(std::string_view value) { contactLeft_ = ShortText(value); }
void TImportWire::SetSealRight(std::string_view value) { SetRare(&TRareTexts::sealRight, value); }
void TImportWire::SetSealLeft(std::string_view value) { SetRare(&TRareTexts::sealLeft, value); }
void TImportWire::SetVconRight(std::string_view value) { SetRare(&TRareTexts::vconRight, value); }
void TImportWire::SetVconLeft(std::string_view value) { SetRare(&TRareTexts::vconLeft, value); }
void TImportWire::SetPrtFontSets(std::string_view value) {
  SetRare(&TRareTexts::prtFontSets, value);
}
void TImportWire::SetConnectorName(std::string_view value) {
  SetRare(&TRareTexts::connectorName, value);
}
void TImportWire::SetConnectorPin(std::string_view value) {
  SetRare(&TRareTexts::connectorPin, value);
}
void TImportWire::SetUnifiedColor(std::string_view value) { unifiedColor_ = ShortText(value); }
void TImportWire::SetMaterialNumber(std::string_view value) { materialNumber_ = ShortText(value); }

// Only indices 0..4 are valid, matching COMBINE00..COMBINE04. Any other index throws out_of_range,
// even when no rare block exists.
const std::string& TImportWire::Combine(int index) const {
  if (index < 0 || index > 4) throw std::out_of_range("COMBINE index " + std::to_string(index));
  return rare_ ? rare_->combine[static_cast<size_t>(index)] : kEmpty;
}

// The index is checked before the block test, so a bad index throws even when the value is empty.
void TImportWire::SetCombine(int index, std::string_view value) {
  if (index < 0 || index > 4) throw std::out_of_range("COMBINE index " + std::to_string(index));
  if (!rare_) {
    if (value.empty()) return;
    rare_ = std::make_unique<TRareTexts>();
  }
  rare_->combine[static_cast<size_t>(index)] = ShortText(value);
}

// Resets the wire for reuse. The order matters only at the end, where the rare block is either
// freed or trimmed.
void TImportWire::Clear() {
  Owner = nullptr;
  LeadBatch = -1;
  // A default-constructed TWOperator supplies the reset values for every member that Assign
  // copies.
  WireOperator.Assign(TWOperator());
  articleNo_.clear();
  materialNumber_.clear();
  PositionNo = -1;
  label_.clear();
  wireType_.clear();
  CrossSection.SetValue(0);
  Diameter.SetValue(0);
  color_.clear();
  CutLength = 0;
  FrontStripType = stNone;
  RearStripType = stNone;
  FrontPartialStrip = 0;
  FrontPartialGap = 0;
  RearPartialStrip = 0;
  RearPartialGap = 0;
  ActualCount = 0;
  ActualBatch = 0;
  Multiplier = 1;
  BuendelNr = 0;
  unifiedColor_.clear();
  PreActive = 0;
  contactRight_.clear();
  contactLeft_.clear();
  layer2_.fill(0);
  // Frees every outer-layer and slit value at once. Readers then see 0 for all of them until a
  // non-zero value is written again.
  outer_.reset();
  // Seals, VCON values and print entries stay.
  if (rare_) {
    // If no seal or VCON text is set, the whole block is freed. Otherwise the block is kept and
    // only the job name, font sets, connector texts and COMBINE texts are cleared.
    if (rare_->sealRight.empty() && rare_->sealLeft.empty() && rare_->vconRight.empty() &&
        rare_->vconLeft.empty()) {
      rare_.reset();
    } else {
      rare_->jobName.clear();
      rare_->prtFontSets.clear();
      rare_->connectorName.clear();
      rare_->connectorPin.clear();
      for (std::string& c : rare_->combine) c.clear();
    }
  }
}

// ---------------------------------------------------------------------------
// Field identifiers

TFieldId TImportWire::FieldIdOf(std::string_view name) const {
  // Names longer than the 40-byte buffer return Unknown without a lookup. Only ASCII a–z is
  // upper-cased; all other bytes are copied unchanged. For example, "cutLength" becomes
  // "CUTLENGTH" and resolves to TFieldId::CUTLENGTH.
  char buffer[40];
  if (name.size() > sizeof(buffer)) return TFieldId::Unknown;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const auto& ids = FieldNames().ids;
  auto it = ids.find(std::string_view(buffer, name.size()));
  return it == ids.end() ? TFieldId::Unknown : it->second;
}

// Ids outside the table return an empty view. A returned view points into the static table, so it
// stays valid for the life of the program.
std::string_view TImportWire::FieldName(TFieldId field) {
  const auto& names = FieldNames().names;
  const int index = Index(field);
  if (index < 0 || index >= static_cast<int>(names.size())) return {};
  return names[static_cast<size_t>(index)];
}

// Accepts an optional sign followed by digits, and stops at the first non-digit, so "12ab" gives
// 12. Leading spaces, empty text, or a sign alone ("+") return fallback; callers trim first where
// needed.
int32_t TImportWire::IntegerRule(std::string_view text, int32_t fallback) {
  size_t pos = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    pos = 1;
  }
  if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return fallback;
  int64_t value = 0;
  for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
    value = value * 10 + (text[pos] - '0');
    // Checked after every digit, so the 64-bit accumulator cannot overflow. Exactly 2^31 is still
    // allowed, so "-2147483648" negates to INT32_MIN, while "2147483648" then fails the maximum
    // check below and returns fallback.
    if (value > int64_t{1} << 31) return fallback;  // beyond 32 bits: not a number for us
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return fallback;
  return static_cast<int32_t>(value);
}

// For empty text, AllowEmptyNumbers selects between 0 and an error. RaiseConvertError always
// throws, so control never falls through to NumberOf with empty text.
double TImportWire::StripRule(std::string_view text) const {
  if (text.empty()) {
    if (AllowEmptyNumbers) return 0;
    RaiseConvertError(kMsgMissingStripLength);
  }
  return NumberOf(text);
}

// Always throws. The message text comes from the error system with this wire as context, and the
// message number travels with the exception.
void TImportWire::RaiseConvertError(int32_t messageNumber) const {
  throw EFieldConvertError(ErrorSystem().MessageText(messageNumber, this, {}), messageNumber);
}

// Text that StrToIntDef cannot parse gives 0, and parsed values outside 0..255 also give 0.
uint8_t TImportWire::StrToStripType(std::string_view text) const {
  const int value = StrToIntDef(text, 0);
  return value >= 0 && value <= 255 ? static_cast<uint8_t>(value) : 0;
}

// Comparison is case-insensitive through SameText, with no trimming. Any text not in the list,
// including empty text or " yes", reads as false.
bool TImportWire::StrToBool(std::string_view text) {
  static constexpr std::string_view kTrue[] = {"TRUE", "WAHR", "YES", "JA", "Y", "J", "1"};
  for (std::string_view t : kTrue)
    if (SameText(text, t)) return true;
  return false;
}

// Layer 3 uses the plain base name; higher layers append their number. For example,
// ("FRONTOUTERSTRIP", 3) gives "FRONTOUTERSTRIP", and ("FRONTOUTERSTRIP", 4) gives
// "FRONTOUTERSTRIP4".
std::string TImportWire::LayerFieldName(std::string_view baseName, int layer) {
  std::string name(baseName);
  if (layer >= 4) name += std::to_string(layer);
  return name;
}

// Range-coded families are handled first, then single fields in the switch. Returns true when the
// field was handled and false for ids it does not know. Conversion failures propagate as
// EFieldConvertError, and in that case the target member keeps its old value.
bool TImportWire::SetAsString(TFieldId field, std::string_view value) {
  // A byte value from the integer rule; values outside 0..255 keep the fallback.
  auto byteRule = [](std::string_view text, uint8_t fallback) -> uint8_t {
    const int32_t v = IntegerRule(Trim(text), fallback);
    return v >= 0 && v <= 255 ? static_cast<uint8_t>(v) : fallback;
  };

  // Reverses the packing done by TFieldNames. For example, offset 5 gives base 1 on layer 3 + 1 =
  // 4.
  if (InRange(field, TFieldId::FirstOuterLayer, TFieldId::LastOuterLayer)) {
    const int offset = Index(field) - Index(TFieldId::FirstOuterLayer);
    SetLayerValue(static_cast<TLayerBase>(offset % 4), 3 + offset / 4, StripRule(value));
    return true;
  }
  // Offset 6, for example, gives kind 2 on slit 1 + 2 = 3.
  if (InRange(field, TFieldId::FirstSlit, TFieldId::LastSlit)) {
    const int offset = Index(field) - Index(TFieldId::FirstSlit);
    SetSlitValue(static_cast<TSlitValue>(offset % 4), 1 + offset / 4, StripRule(value));
    return true;
  }
  if (InRange(field, TFieldId::TEXTSIDE1, TFieldId::TEXT3SIDE2)) {
    SetText(EntryIndex(field, TFieldId::TEXTSIDE1), value);
    return true;
  }
  if (InRange(field, TFieldId::DISTSIDE1, TFieldId::DIST3SIDE2)) {
    // Text that is not a valid integer keeps the previous Distance. The print entry is still
    // created, because GetPrintEntry allocates missing slots.
    TRecWirePrinting& entry = GetPrintEntry(EntryIndex(field, TFieldId::DISTSIDE1));
    entry.Distance = IntegerRule(Trim(value), entry.Distance);
    return true;
  }
  if (InRange(field, TFieldId::INVSIDE1, TFieldId::INVCONTINOUS)) {
    GetPrintEntry(EntryIndex(field, TFieldId::INVSIDE1)).Inverted = StrToBool(value);
    return true;
  }
  if (InRange(field, TFieldId::TEXTOPT1, TFieldId::TEXT3OPT2)) {
    GetPrintEntry(EntryIndex(field, TFieldId::TEXTOPT1)).ParseOptions(ShortText(value));
    return true;
  }
  if (InRange(field, TFieldId::COMBINE00, TFieldId::COMBINE04)) {
    SetCombine(Index(field) - Index(TFieldId::COMBINE00), value);
    return true;
  }

  switch (field) {
    case TFieldId::JOBNAME: SetJobName(Trim(value)); return true;
    case TFieldId::LABEL: SetLabel(value); return true;
    case TFieldId::MATERIALARTIKELNO: SetMaterialNumber(value); return true;
    case TFieldId::WIRETYPE: SetWireType(Trim(value)); return true;
    // Empty text gives 0 here without an error, whatever AllowEmptyNumbers says. Only the strip
    // fields and the cut length consult that setting.
    case TFieldId::CROSSSECTION: CrossSection.SetAsNumber(value.empty() ? 0 : NumberOf(value)); return true;
    case TFieldId::DIAMETER: Diameter.SetAsNumber(value.empty() ? 0 : NumberOf(value)); return true;
    case TFieldId::COLOR: SetColor(Trim(value)); return true;
    // Article numbers are stored upper-cased, so GetAsString returns the upper-case form rather
    // than the text that was set.
    case TFieldId::ARTICLENO: SetArticleNo(UpperCase(value)); return true;
    // The text is not trimmed, so " 5" falls back to -1, unlike the trimmed integer fields below.
    case TFieldId::POSITIONNO: PositionNo = IntegerRule(value, -1); return true;
    // Empty text, "0" and any text that evaluates to zero all raise the missing-length error
    // unless AllowZeroLength is set. In that case CutLength keeps its previous value.
    case TFieldId::CUTLENGTH: {
      const double length = value.empty() ? 0 : NumberOf(value);
      if (length == 0 && !AllowZeroLength) RaiseConvertError(kMsgMissingWireLength);
      CutLength = length;
      return true;
    }
    case TFieldId::CONTACTRIGHT: SetContactRight(Trim(value)); return true;
    case TFieldId::CONTACTLEFT: SetContactLeft(Trim(value)); return true;
    case TFieldId::SEALRIGHT: SetSealRight(value); return true;
    case TFieldId::SEALLEFT: SetSealLeft(value); return true;
    case TFieldId::VCONRIGHT: SetVconRight(value); return true;
    case TFieldId::VCONLEFT: SetVconLeft(value); return true;
    // The plain strip and pull-off fields write the layer-2 values held in layer2_.
    case TFieldId::FRONTSTRIP: SetFrontStrip(2, StripRule(value)); return true;
    case TFieldId::FRONTHALFSTRIP: SetFrontPulloff(2, StripRule(value)); return true;
    case TFieldId::REARSTRIP: SetRearStrip(2, StripRule(value)); return true;
    case TFieldId::REARHALFSTRIP: SetRearPulloff(2, StripRule(value)); return true;
    case TFieldId::FRONTSTRIPTYPE: FrontStripType = StrToStripType(value); return true;
    case TFieldId::REARSTRIPTYPE: RearStripType = StrToStripType(value); return true;
    // Only a true value changes the strip type, setting it to stSlit. A false value leaves any
    // earlier type as it was.
    case TFieldId::FRONTSTRIPSLIT:
      if (StrToBool(value)) FrontStripType = stSlit;
      return true;
    case TFieldId::REARSTRIPSLIT:
      if (StrToBool(value)) RearStripType = stSlit;
      return true;
    case TFieldId::FRONTPARTIALSTRIP: FrontPartialStrip = StripRule(value); return true;
    case TFieldId::FRONTPARTIALGAP: FrontPartialGap = StripRule(value); return true;
    case TFieldId::REARPARTIALSTRIP: RearPartialStrip = StripRule(value); return true;
    case TFieldId::REARPARTIALGAP: RearPartialGap = StripRule(value); return true;
    // Text that does not parse keeps the current value, so a blank column cannot reset an earlier
    // setting.
    case TFieldId::MULTIPLIER: Multiplier = IntegerRule(Trim(value), Multiplier); return true;
    case TFieldId::LEADBATCH: LeadBatch = IntegerRule(Trim(value), LeadBatch); return true;
    case TFieldId::ACTUALCOUNT: ActualCount = IntegerRule(Trim(value), ActualCount); return true;
    case TFieldId::ACTUALBATCH: ActualBatch = IntegerRule(Trim(value), ActualBatch); return true;
    case TFieldId::PREACTIVE: PreActive = byteRule(value, PreActive); return true;
    case TFieldId::POSTACTIVE: SetPostActive(byteRule(value, GetPostActive())); return true;
    // StrToInt throws on text it cannot parse, so an empty or bad value is an error here, unlike
    // the fallback rule used by the other integer fields.
    case TFieldId::BUENDELNR:
      try {
        BuendelNr = StrToInt(value);
      } catch (const EConvertError& e) {
        throw EFieldConvertError(e.what());
      }
      return true;
    case TFieldId::PRTFONTSETS: SetPrtFontSets(value); return true;
    default: return false;
  }
}

// value is cleared first, so a false return always leaves it empty.
bool TImportWire::GetAsString(TFieldId field, std::string& value) const {
  value.clear();
  if (InRange(field, TFieldId::FirstOuterLayer, TFieldId::LastOuterLayer)) {
    const int offset = Index(field) - Index(TFieldId::FirstOuterLayer);
    value = FloatToStr(LayerValue(static_cast<TLayerBase>(offset % 4), 3 + offset / 4));
    return true;
  }
  if (InRange(field, TFieldId::FirstSlit, TFieldId::LastSlit)) {
    const int offset = Index(field) - Index(TFieldId::FirstSlit);
    value = FloatToStr(GetSlitValue(static_cast<TSlitValue>(offset % 4), 1 + offset / 4));
    return true;
  }
  if (InRange(field, TFieldId::TEXTSIDE1, TFieldId::TEXT3SIDE2)) {
    // This method is const, so print entries are only looked up, never created. A missing entry
    // gives empty text here, "0" for DIST and "False" for INV.
    if (auto* e = FindPrintEntry(EntryIndex(field, TFieldId::TEXTSIDE1))) value = ShortText(e->Text);
    return true;
  }
  if (InRange(field, TFieldId::DISTSIDE1, TFieldId::DIST3SIDE2)) {
    const auto* e = FindPrintEntry(EntryIndex(field, TFieldId::DISTSIDE1));
    value = std::to_string(e ? e->Distance : 0);
    return true;
  }
  if (InRange(field, TFieldId::INVSIDE1, TFieldId::INVCONTINOUS)) {
    const auto* e = FindPrintEntry(EntryIndex(field, TFieldId::INVSIDE1));
    value = BoolText(e && e->Inverted);
    return true;
  }
  if (InRange(field, TFieldId::TEXTOPT1, TFieldId::TEXT3OPT2)) {
    if (auto* e = FindPrintEntry(EntryIndex(field, TFieldId::TEXTOPT1))) value = e->FormatOptions();
    return true;
  }
  if (InRange(field, TFieldId::COMBINE00, TFieldId::COMBINE04)) {
    value = Combine(Index(field) - Index(TFieldId::COMBINE00));
    return true;
  }

  switch (field) {
    case TFieldId::JOBNAME: value = JobName(); return true;
    case TFieldId::LABEL: value = label_; return true;
    case TFieldId::MATERIALARTIKELNO: value = GetMaterialNumber(); return true;
    case TFieldId::WIRETYPE: value = wireType_; return true;
    case TFieldId::CROSSSECTION: value = CrossSection.AsString(); return true;
    case TFieldId::DIAMETER: value = Diameter.AsString(); return true;
    case TFieldId::COLOR: value = color_; return true;
    case TFieldId::ARTICLENO: value = articleNo_; return true;
    case TFieldId::POSITIONNO: value = std::to_string(PositionNo); return true;
    case TFieldId::CUTLENGTH: value = FloatToStr(CutLength); return true;
    case TFieldId::CONTACTRIGHT: value = contactRight_; return true;
    case TFieldId::CONTACTLEFT: value = contactLeft_; return true;
    case TFieldId::FRONTSTRIP: value = FloatToStr(GetFrontStrip(2)); return true;
    case TFieldId::FRONTHALFSTRIP: value = FloatToStr(GetFrontPulloff(2)); return true;
    case TFieldId::REARSTRIP: value = FloatToStr(GetRearStrip(2)); return true;
    case TFieldId::REARHALFSTRIP: value = FloatToStr(GetRearPulloff(2)); return true;
    case TFieldId::FRONTPARTIALSTRIP: value = FloatToStr(FrontPartialStrip); return true;
    case TFieldId::FRONTPARTIALGAP: value = FloatToStr(FrontPartialGap); return true;
    case TFieldId::REARPARTIALSTRIP: value = FloatToStr(RearPartialStrip); return true;
    case TFieldId::REARPARTIALGAP: value = FloatToStr(RearPartialGap); return true;
    case TFieldId::MULTIPLIER: value = std::to_string(Multiplier); return true;
    case TFieldId::LEADBATCH: value = std::to_string(LeadBatch); return true;
    case TFieldId::ACTUALCOUNT: value = std::to_string(ActualCount); return true;
    case TFieldId::ACTUALBATCH: value = std::to_string(ActualBatch); return true;
    case TFieldId::PRTFONTSETS: value = PrtFontSets(); return true;
    default:
      // Unknown, and the write-only FRONTSTRIPTYPE, FRONTSTRIPSLIT, REARSTRIPTYPE,
      // REARSTRIPSLIT, PREACTIVE, POSTACTIVE, BUENDELNR, seals and VCON values.
      return false;
  }
}

// Unknown names are logged as errors against this wire, and an empty string is returned.
std::string TImportWire::AsString(std::string_view name) const {
  std::string value;
  if (!GetAsString(name, value)) LogErrorObj(this, "Feldname unbekannt: " + std::string(name));
  return value;
}

// ---------------------------------------------------------------------------
// Operations

bool TImportWire::HasPrintTexts() const {
  // The print list may hold empty slots, so null items are skipped.
  for (int i = 0; i < printEntries_.Count(); ++i) {
    const TRecWirePrinting* entry = printEntries_.Items(i);
    if (entry && entry->HasText()) return true;
  }
  return false;
}

// Negative lengths are rejected unless AllowZeroLength is set.
bool TImportWire::PrepareForExport() { return AllowZeroLength || CutLength > 0; }

// Works on references, so changes land directly in the caller's strip, pull-off and partial
// fields. A type of stNone is derived from the values. For example, strip 60 with no pull-off
// becomes stPartial with partial strip 40, gap 1 and pull-off 15. Strip 30 becomes stHalf with
// pull-off 15. Strip 8 with pull-off 8 becomes stFull. All zeros stay stNone.
uint8_t TImportWire::DecideStripType(uint8_t type, double& strip, double& pullOff,
                                     double& partialStrip, double& partialGap) {
  if (type == stNone) {
    if (strip != 0) type = stFull;
    if (pullOff != 0) type = stHalf;
    if (type == stFull) {
      // A strip without pull-off: long strips become partial strips.
      if (strip > 50) {
        type = stPartial;
        partialStrip = 40;
        partialGap = 1;
        pullOff = 15;
      } else {
        pullOff = strip / 2;
        type = stHalf;
      }
    }
  }
  // Also applies to a type that was already set: stHalf with equal strip and pull-off becomes
  // stFull.
  if (type == stHalf && pullOff == strip) type = stFull;
  return type;
}

// Passes the layer-2 front values by reference, so DecideStripType can rewrite the stored pull-off
// and partial fields.
void TImportWire::DecideFrontStripType() {
  FrontStripType = DecideStripType(FrontStripType, layer2_[lbFrontStrip], layer2_[lbFrontPulloff],
                                   FrontPartialStrip, FrontPartialGap);
}

void TImportWire::DecideRearStripType() {
  RearStripType = DecideStripType(RearStripType, layer2_[lbRearStrip], layer2_[lbRearPulloff],
                                  RearPartialStrip, RearPartialGap);
}

// The self-assignment check keeps fields from being read after they were overwritten. Rare texts
// go through their setters, so empty source values do not allocate a block on the target. Owner is
// copied as well, so the target names the source's list.
void TImportWire::AssignWire(const TImportWire& source) {
  if (&source == this) return;
  Owner = source.Owner;
  SetJobName(source.JobName());
  LeadBatch = source.LeadBatch;
  label_ = source.label_;
  articleNo_ = source.articleNo_;
  SetMaterialNumber(source.GetMaterialNumber());
  PositionNo = source.PositionNo;
  wireType_ = source.wireType_;
  CrossSection = source.CrossSection;
  Diameter = source.Diameter;
  color_ = source.color_;
  CutLength = source.CutLength;
  FrontStripType = source.FrontStripType;
  RearStripType = source.RearStripType;
  FrontPartialStrip = source.FrontPartialStrip;
  FrontPartialGap = source.FrontPartialGap;
  RearPartialStrip = source.RearPartialStrip;
  RearPartialGap = source.RearPartialGap;
  ActualCount = source.ActualCount;
  ActualBatch = source.ActualBatch;
  Multiplier = source.Multiplier;
  PreActive = source.PreActive;
  SetPostActive(source.GetPostActive());
  contactRight_ = source.contactRight_;
  contactLeft_ = source.contactLeft_;
  SetSealRight(source.SealRight());
  SetSealLeft(source.SealLeft());
  SetVconRight(source.VconRight());
  SetVconLeft(source.VconLeft());
  SetConnectorName(source.ConnectorName());
  BuendelNr = source.BuendelNr;
  SetPrtFontSets(source.PrtFontSets());
  layer2_ = source.layer2_;
  // The outer block is deep-copied, or the target's block is dropped when the source has none.
  outer_ = source.outer_ ? std::make_unique<TOuterValues>(*source.outer_) : nullptr;
  printEntries_.AssignFrom(source.printEntries_);
}

// Joins wire type, cross-section text and colour with underscores, leaving out an empty wire type
// or colour. For example, wire type "A", cross-section text "1" and colour "B" give "A_1_B".
std::string TImportWire::GetMaterialName() const {
  std::string name = wireType_.empty() ? CrossSection.AsString()
                                       : wireType_ + "_" + CrossSection.AsString();
  if (!color_.empty()) name += "_" + color_;
  return ShortText(name);
}

void TImportWire::SetRearStripping(int32_t distance, double strip, double pullOff) {
  SetRearStrip(2, strip);
  SetRearPulloff(2, pullOff);
  // Creates the side-2 print entry if it does not exist yet.
  GetPrintEntry(piSide2).Distance = distance;
}

void TImportWire::SetFrontStripping(int32_t distance, double strip, double pullOff) {
  SetFrontStrip(2, strip);
  SetFrontPulloff(2, pullOff);
  GetPrintEntry(piSide1).Distance = distance;
}

// These accessors use GetPrintEntry, so even reading a distance, flag or text creates an empty
// entry at that index.
int32_t TImportWire::GetTextDistance(int index) { return GetPrintEntry(index).Distance; }
bool TImportWire::GetTextInverted(int index) { return GetPrintEntry(index).Inverted; }
std::string TImportWire::GetText(int index) { return ShortText(GetPrintEntry(index).Text); }
void TImportWire::SetTextDistance(int index, int32_t distance) {
  GetPrintEntry(index).Distance = distance;
}
void TImportWire::SetTextInverted(int index, bool inverted) {
  GetPrintEntry(index).Inverted = inverted;
}
void TImportWire::SetText(int index, std::string_view text) {
  GetPrintEntry(index).Text = ShortText(text);
}

// ---------------------------------------------------------------------------
// Layers, slits, print entries

double TImportWire::LayerValue(TLayerBase base, int layer) const {
  // Layer 2 lives in layer2_, and layers from 3 up live in outer_->layers[layer - 3]. A missing
  // outer block reads as 0.
  CheckLayer(layer);
  if (layer == 2) return layer2_[base];
  return outer_ ? outer_->layers[static_cast<size_t>(layer - 3)][base] : 0;
}

void TImportWire::SetLayerValue(TLayerBase base, int layer, double value) {
  CheckLayer(layer);
  if (layer == 2) {
    layer2_[base] = value;
    return;
  }
  if (!outer_) {
    // Writing 0 to a wire without an outer block changes nothing that could be read back, so no
    // block is allocated.
    if (value == 0) return;
    outer_ = std::make_unique<TOuterValues>();
  }
  outer_->layers[static_cast<size_t>(layer - 3)][base] = value;
}

double TImportWire::GetSlitValue(TSlitValue kind, int slit) const {
  CheckSlit(slit);
  // Slit numbers start at 1, so slit n is stored at slits[n - 1].
  return outer_ ? outer_->slits[static_cast<size_t>(slit - 1)][kind] : 0;
}

void TImportWire::SetSlitValue(TSlitValue kind, int slit, double value) {
  CheckSlit(slit);
  if (!outer_) {
    if (value == 0) return;
    outer_ = std::make_unique<TOuterValues>();
  }
  outer_->slits[static_cast<size_t>(slit - 1)][kind] = value;
}

// Returns the highest layer holding any non-zero value. Slits alone count as layer 2, and a wire
// with no values returns 0. For example, a wire with layer-2 strips and one value on layer 4
// returns 4.
int TImportWire::UsedLayerCount() const {
  auto anySet = [](const std::array<double, 4>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return v != 0; });
  };
  if (outer_) {
    for (int layer = kLastLayer; layer >= 3; --layer)
      if (anySet(outer_->layers[static_cast<size_t>(layer - 3)])) return layer;
  }
  if (anySet(layer2_)) return 2;
  if (outer_)
    for (const auto& slit : outer_->slits)
      if (anySet(slit)) return 2;
  return 0;
}

// Grows the list to index + 1 slots and fills an empty slot with a new entry. The returned
// reference is owned by printEntries_. A negative index throws out_of_range.
TRecWirePrinting& TImportWire::GetPrintEntry(int index) {
  if (index < 0) throw std::out_of_range("print entry index " + std::to_string(index));
  printEntries_.Pad(index + 1);
  TRecWirePrinting* entry = printEntries_.Items(index);
  if (!entry) {
    printEntries_.Put(index, std::make_unique<TRecWirePrinting>());
    entry = printEntries_.Items(index);
  }
  return *entry;
}

// Returns null for an index out of range or an empty slot, and never changes the list.
const TRecWirePrinting* TImportWire::FindPrintEntry(int index) const {
  if (index < 0 || index >= printEntries_.Count()) return nullptr;
  return printEntries_.Items(index);
}

// ---------------------------------------------------------------------------
// Comparers

namespace {
// Maps any compare result to -1, 0 or 1.
int Sign(int value) { return (value > 0) - (value < 0); }
}  // namespace

// Null wires sort before all others; two nulls compare as 1 because b is tested first. Wires are
// ordered by wire type, then by the numeric cross-section value, then by colour.
int CompareMaterial(const TImportWire* a, const TImportWire* b) {
  if (!b) return 1;
  if (!a) return -1;
  int result = Sign(a->WireType().compare(b->WireType()));
  if (result != 0) return result;
  const int32_t ca = a->CrossSection.Value();
  const int32_t cb = b->CrossSection.Value();
  if (ca != cb) return ca < cb ? -1 : 1;
  return Sign(a->Color().compare(b->Color()));
}

// Orders by material number. Only when both numbers are empty does it fall back to
// CompareMaterial; equal non-empty numbers compare as 0.
int CompareMaterialNumber(const TImportWire* a, const TImportWire* b) {
  if (!b) return 1;
  if (!a) return -1;
  const std::string na = a->GetMaterialNumber();
  const int result = Sign(na.compare(b->GetMaterialNumber()));
  if (result != 0) return result;
  return na.empty() ? CompareMaterial(a, b) : 0;
}

// ---------------------------------------------------------------------------
// TImportList

TImportList::TImportList() {
  // Goes through SetListName, so the translated default name is shortened and upper-cased like any
  // other name.
  SetListName(Translate("-Test-"));
  InitHeader();
}

TImportList::~TImportList() = default;

void TImportList::SetListName(std::string_view name) {
  listName_ = UpperCaseCp1252(ShortText(name));
}
void TImportList::SetBaseName(std::string_view name) { baseName_ = ShortText(name); }
void TImportList::SetDesc(std::string_view text) { desc_ = ShortText(text); }
void TImportList::SetVersion(std::string_view text) { version_ = ShortText(text); }

// at() throws out_of_range for a bad index; a negative index wraps to a huge size_t and throws
// too.
TImportWire* TImportList::Items(int index) const {
  return wires_.at(static_cast<size_t>(index)).get();
}

int TImportList::IndexOf(const TImportWire* wire) const {
  for (size_t i = 0; i < wires_.size(); ++i)
    if (wires_[i].get() == wire) return static_cast<int>(i);
  return -1;
}

// Takes ownership and sets Owner to this list. Returns the new wire's index, always the last one.
int TImportList::AddWire(std::unique_ptr<TImportWire> wire) {
  if (!wire) throw std::invalid_argument("TImportList.AddWire: no wire");
  wire->Owner = this;
  wires_.push_back(std::move(wire));
  return Count() - 1;
}

// An index equal to Count appends the wire.
void TImportList::InsertWire(int index, std::unique_ptr<TImportWire> wire) {
  if (!wire) throw std::invalid_argument("TImportList.InsertWire: no wire");
  if (index < 0 || index > Count()) throw std::out_of_range("wire index " + std::to_string(index));
  wire->Owner = this;
  wires_.insert(wires_.begin() + index, std::move(wire));
}

// at() throws before anything is erased. Ownership goes back to the caller with Owner cleared.
std::unique_ptr<TImportWire> TImportList::Extract(int index) {
  std::unique_ptr<TImportWire> wire = std::move(wires_.at(static_cast<size_t>(index)));
  wires_.erase(wires_.begin() + index);
  wire->Owner = nullptr;
  return wire;
}

TImportList::TWires TImportList::ExtractAll() {
  // A moved-from vector is valid but in no specified state, so the clear below makes the list
  // reliably empty.
  TWires wires = std::move(wires_);
  wires_.clear();
  for (auto& wire : wires) wire->Owner = nullptr;
  return wires;
}

// Erasing the unique_ptr destroys the wire.
void TImportList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("wire index " + std::to_string(index));
  wires_.erase(wires_.begin() + index);
}

// The range covers index to index + count - 1. For example, index 2 with count 3 on five wires
// removes wires 2 to 4; a count of 0 removes nothing.
void TImportList::DeleteRange(int index, int count) {
  if (index < 0 || count < 0 || index + count > Count())
    throw std::out_of_range("wire range " + std::to_string(index) + "+" + std::to_string(count));
  wires_.erase(wires_.begin() + index, wires_.begin() + index + count);
}

void TImportList::Exchange(int i, int j) {
  std::swap(wires_.at(static_cast<size_t>(i)), wires_.at(static_cast<size_t>(j)));
}

// compare(a, b) < 0 serves as a strict weak order. stable_sort keeps wires that compare as equal
// in their current order.
void TImportList::Sort(const std::function<int(const TImportWire*, const TImportWire*)>& compare) {
  std::stable_sort(wires_.begin(), wires_.end(),
                   [&compare](const std::unique_ptr<TImportWire>& a,
                              const std::unique_ptr<TImportWire>& b) {
                     return compare(a.get(), b.get()) < 0;
                   });
}

// Sets the header defaults; the description gets the current date in the short date format.
void TImportList::InitHeader() {
  NumInsulations = 1;
  OuterStripAndSlit = false;
  Sequence = 0;
  SetDesc(Translate("red-erazedeve: ") + FormatDateTime(FormatSettings().ShortDateFormat));
  SetVersion("0.0");
  Total = 1;
  BatchSize = 1;
  Units = 0;
  Multiplier = 1;
  GlobalMultiplier = 0;
  SequentialStop = 0;
}

std::unique_ptr<TImportWire> TImportList::NewWire(bool allowZeroLength, bool allowEmptyNumbers) {
  return std::make_unique<TImportWire>(allowZeroLength, allowEmptyNumbers);
}

// Throws runtime_error when no default wire is set.
TImportWire& TImportList::GetDefaultWire() {
  if (!FDefaultWire)
    throw std::runtime_error("FDefaultWire = NIL in TImportList.GetDefaultWire\r-->hnx anrufen");
  return *FDefaultWire;
}

void TImportList::SetDefaultWire(const TImportWire& wire) {
  if (!FDefaultWire)
    throw std::runtime_error("FDefaultWire = NIL in TImportList.SetDefaultWire:\r-->hnx anrufen");
  FDefaultWire->Assign(wire);
}

// Copies header properties only; the wires are left untouched. Names go through their setters, so
// the list name is upper-cased again.
void TImportList::AssignProperties(const TImportList& source) {
  SetDesc(source.Desc());
  SetVersion(source.Version());
  Total = source.Total;
  BatchSize = source.BatchSize;
  Units = source.Units;
  Sequence = source.Sequence;
  NumInsulations = source.NumInsulations;
  OuterStripAndSlit = source.OuterStripAndSlit;
  Multiplier = source.Multiplier;
  GlobalMultiplier = source.GlobalMultiplier;
  SequentialStop = source.SequentialStop;
  SetListName(source.ListName());
  SetBaseName(source.BaseName());
  ListIndex = source.ListIndex;
  ExportPlugin = source.ExportPlugin;
}

// Uses the same three keys as CompareMaterial, but only tests whether they are equal.
bool TImportList::MaterialDiffers(const TImportWire& a, const TImportWire& b) const {
  return a.CrossSection.Value() != b.CrossSection.Value() || a.Color() != b.Color() ||
         a.WireType() != b.WireType();
}

int TImportList::FieldDefCount() const {
  // The catalogue is built on the first call, and later calls reuse it.
  if (!fieldDefsBuilt_) {
    BuildFieldDefs(fieldDefs_);
    fieldDefsBuilt_ = true;
  }
  return static_cast<int>(fieldDefs_.size());
}

// The range check calls FieldDefCount, so the catalogue is built before it is indexed.
const TMyFieldDef& TImportList::FieldDef(int index) const {
  if (index < 0 || index >= FieldDefCount())
    throw std::out_of_range("Field index for kappaFiles out of range");
  return fieldDefs_[static_cast<size_t>(index)];
}

// Comparison is case-insensitive. A miss logs a warning and returns -1.
int TImportList::FindFieldByTargetName(std::string_view identifier) const {
  const int count = FieldDefCount();
  for (int i = 0; i < count; ++i)
    if (SameText(fieldDefs_[static_cast<size_t>(i)].Name, identifier)) return i;
  LogWarn("TImportList.FindFieldByTargetName",
          "Feldname fuer \"" + std::string(identifier) + "\" nicht gefunden");
  return -1;
}

// The order of add calls sets the column order. The optional third value defaults to 0. The names
// match the TFieldNames identifiers, so FieldIdOf resolves each one.
void TImportList::BuildFieldDefs(std::vector<TMyFieldDef>& defs) const {
  auto add = [&defs](std::string name, std::string caption, int32_t highlight = 0) {
    defs.push_back(TMyFieldDef{std::move(name), std::move(caption), highlight});
  };
  add("LABEL", Translate("Label"));
  add("MATERIALARTIKELNO", Translate("Material-Number"), 1);
  add("WIRETYPE", Translate("Wiretype"));
  add("CROSSSECTION", Translate("Cross section"));
  add("DIAMETER", Translate("Diameter"));
  add("COLOR", Translate("Colour"));
  add("ARTICLENO", Translate("Article number"));
  add("POSITIONNO", Translate("Position-No."));
  add("CUTLENGTH", Translate("Length"), 1);
  add("CONTACTRIGHT", Translate("Crimp connector right"));
  add("CONTACTLEFT", Translate("Crimp connector left"));
  add("FRONTSTRIP", Translate("Front strip-length"));
  add("FRONTHALFSTRIP", Translate("Front pulloff-length"));
  add("FRONTSTRIPSLIT", Translate("Front strip with slit"));
  add("REARSTRIP", Translate("Rear strip-length"));
  add("REARHALFSTRIP", Translate("Rear pulloff-length"));
  add("REARSTRIPSLIT", Translate("Rear strip with slit"));
  add("MULTIPLIER", Translate("Number of pieces"));
  add("LEADBATCH", Translate("Batch size"));
  add("TEXTSIDE1", Translate("Text side 1 (right)"), 1);
  add("TEXTSIDE2", Translate("Text side 2 (left)"), 2);
  add("TEXTCONTINOUS", Translate("Text continuous"));
  add("DISTSIDE1", Translate("Text distance side 1"));
  add("DISTSIDE2", Translate("Text distance side 2"));
  add("DISTCONTINOUS", Translate("Text distance continuous"));
  add("INVSIDE1", Translate("Invert text side 1"));
  add("INVSIDE2", Translate("Invert text side 2"));
  add("INVCONTINOUS", Translate("Invert text continuous"));
  add("PRTFONTSETS", Translate("font assignment"));

  // Outer layers in the catalogue's order: front strip, rear strip, front pull-off, rear pull-off.
  static constexpr struct {
    TLayerBase base;
    const char* caption;
  } kLayerColumns[] = {{lbFrontStrip, "Front strip-length"},
                       {lbRearStrip, "Rear strip-length"},
                       {lbFrontPulloff, "Front pulloff-length"},
                       {lbRearPulloff, "Rear pulloff-length"}};
  // For example, layer 4 with the first column adds the name "FRONTOUTERSTRIP4" and the caption
  // made of the translated "Layer", then "4", then the translated "Front strip-length".
  const std::string layerCaption = Translate("Layer");
  for (int layer = 3; layer <= kLastLayer; ++layer)
    for (const auto& column : kLayerColumns)
      add(TImportWire::LayerFieldName(kLayerBaseNames[column.base], layer),
          layerCaption + " " + std::to_string(layer) + " " + Translate(column.caption));

  static constexpr const char* kSlitCaptions[4] = {"Front slit distance", "Front slit length",
                                                   "Rear slit distance", "Rear slit length"};
  // For example, slit 2 with kind 0 adds "FRONTSLITDISTANCE2", matching the name TFieldNames
  // builds for that slit.
  for (int slit = kFirstSlit; slit <= kLastSlit; ++slit)
    for (int kind = 0; kind < 4; ++kind)
      add(std::string(kSlitBaseNames[kind]) + std::to_string(slit),
          Translate(kSlitCaptions[kind]) + " " + std::to_string(slit));

  // i runs from 0 to 4, giving "COMBINE00" to "COMBINE04", with captions numbered 1 to 5.
  const std::string clipboard = Translate("Clipboard");
  for (int i = 0; i < 5; ++i)
    add("COMBINE0" + std::to_string(i), clipboard + "-" + std::to_string(i + 1));
}

}  // namespace hnx
