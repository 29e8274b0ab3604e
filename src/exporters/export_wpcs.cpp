/*
 * Writes wire lists as WPCS text files. For each list, WriteListData opens an article section in
 * articleLines_ and, when WriteJobFile is set, a job section in jobLines_. WriteWireData then
 * appends one lead set per wire and records its material and fonts. CloseList appends these lines,
 * together with the wire and font sections gathered over the run, to the files below TargetPath
 * under one lock. TWPCSWirelist and TWPCSWire add the extra wire fields (texts and distances 4 to
 * 7 per side, hint, welding lengths) and map them onto print entries, which the exporter reads
 * back when it writes. Keys are cleaned once per distinct text and cached until StartRun, which
 * also resets materials and fonts.
 */
#include "exporters/export_wpcs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "exporters/export_append.h"
#include "foundation/hnx_colors.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// Runs during static initialisation, so message 162 is registered before CloseList can display it.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(162, 1, ClassRef<TExportWPCS>(),
                                "WPCS: The file %s could not be written: %s", mlError);
  return true;
}();

// Written at the start of a new UTF-8 file; CloseList also compares an existing file's first bytes
// with it to decide that file's encoding.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Limit in bytes for every key made by Key; terminal keys longer than this are only logged.
constexpr size_t kMaxKeyLength = 25;

// Entries of the base record's places (TPrintIndex order): side 1, side 2,
// continuous, second text side 1, second side 2, third side 1, third side 2.
constexpr int kPlaceEntry[kBasePrintEntryCount] = {0, 14, 7, 1, 13, 2, 12};

// Index i names the field wpcsfield::Id(i), and Offset maps back to i. KindOf and EntryOf rely on
// this layout: offsets 0..7 are texts and 8..15 are distances, in groups of four per side (side 1
// first, then side 2), followed by HINT and the two welding fields.
constexpr std::string_view kWpcsFieldNames[wpcsfield::Count] = {
    "TEXT4SIDE1", "TEXT5SIDE1", "TEXT6SIDE1", "TEXT7SIDE1", "TEXT4SIDE2",  "TEXT5SIDE2",
    "TEXT6SIDE2", "TEXT7SIDE2", "DIST4SIDE1", "DIST5SIDE1", "DIST6SIDE1",  "DIST7SIDE1",
    "DIST4SIDE2", "DIST5SIDE2", "DIST6SIDE2", "DIST7SIDE2", "HINT",        "WELDINGSIDE1",
    "WELDINGSIDE2"};

int Offset(TFieldId field) {
  // Example: the third derived field gives offset 2 and is accepted. A base field lies below
  // FirstDerived, and a field past the table lies at or above Count; both give -1.
  const int offset = static_cast<int>(field) - static_cast<int>(TFieldId::FirstDerived);
  return offset >= 0 && offset < wpcsfield::Count ? offset : -1;
}

int Index(TFieldId field) { return static_cast<int>(field); }

bool InRange(TFieldId field, TFieldId first, TFieldId last) {
  return Index(field) >= Index(first) && Index(field) <= Index(last);
}

// Fields of one kind of the base record (text, distance, invert flag or
// options of a print entry) and of the WPCS wire.
enum class TEntryField { None, Text, Distance, Inverted, Options };

TEntryField KindOf(TFieldId field) {
  // The base ranges are checked first. Only fields outside them fall through to the derived
  // offsets, where 0..7 are texts and 8..15 are distances; HINT and the welding fields get None.
  if (InRange(field, TFieldId::TEXTSIDE1, TFieldId::TEXT3SIDE2)) return TEntryField::Text;
  if (InRange(field, TFieldId::DISTSIDE1, TFieldId::DIST3SIDE2)) return TEntryField::Distance;
  if (InRange(field, TFieldId::INVSIDE1, TFieldId::INVCONTINOUS)) return TEntryField::Inverted;
  if (InRange(field, TFieldId::TEXTOPT1, TFieldId::TEXT3OPT2)) return TEntryField::Options;
  const int offset = Offset(field);
  if (offset >= 0 && offset < 8) return TEntryField::Text;
  if (offset >= 8 && offset < 16) return TEntryField::Distance;
  return TEntryField::None;
}

// A text in a log line: control characters shown as "?".
std::string Shown(std::string_view text) {
  // Used only in log text; unlike LineSafe it also replaces TAB and does not log.
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return shown;
}

// Control characters other than TAB inside a value would break the line
// structure of the file (CR, LF) or are nothing a machine expects in a line.
std::string LineSafe(std::string text) {
  // TAB is kept because it is a legal character inside a value line. The warning shows the value
  // after replacement.
  bool changed = false;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 && c != '\t') {
      c = ' ';
      changed = true;
    }
  }
  if (changed)
    LogWarn("TExportWPCS", "Steuerzeichen im Wert \"" + text + "\" durch Leerzeichen ersetzt");
  return text;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // scanned again: a"b becomes a""b in one pass instead of looping.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The lead set's Name, Label and Hint: in quotes, inner quotes doubled.
std::string QuotedValue(std::string_view text) {
  std::string quoted(text);
  // Lead set values double their quotes, while NameText, HintText and MarkingText escape them with
  // a backslash. Each field keeps its own convention.
  ReplaceAll(quoted, "\"", "\"\"");
  return LineSafe("\"" + quoted + "\"");
}

// A job or article name: its first 50 characters, CR and LF as blanks.
std::string NameText(std::string_view text) {
  // Windows-1252 uses one byte per character, so 50 bytes are 50 characters.
  std::string name(text.substr(0, 50));
  for (char& c : name)
    if (c == '\r' || c == '\n') c = ' ';
  ReplaceAll(name, "\"", "\\\"");
  return LineSafe("\"" + name + "\"");
}

// The hint of a list: line breaks as the characters \r\n.
std::string HintText(std::string_view text) {
  std::string hint(text);
  // Only CR LF pairs become the two-character escapes. A lone CR or LF is later turned into a
  // blank by LineSafe.
  ReplaceAll(hint, "\r\n", "\\r\\n");
  ReplaceAll(hint, "\"", "\\\"");
  return LineSafe("\"" + hint + "\"");
}

std::string ColourCode(TColor color) {
  // A colour without a code yields an empty string, and WireFileText skips it in the colour list.
  switch (color) {
    case clBlack: return "BK";
    case clBrown: return "BN";
    case clRed: return "RD";
    case clOrange: return "OR";
    case clYellow: return "YE";
    case clGreen: return "GN";
    case clBlue: return "BU";
    case clViolet: return "VT";
    case clGrey: return "GY";
    case clWhite: return "WH";
    case clPink: return "PK";
    case clTurquoise: return "TQ";
    default: return {};
  }
}

int32_t ToInt32(double value) {
  // The negated comparisons also catch NaN, which maps to the minimum. For example, 3.9 gives 3,
  // -3.9 gives -3, and 3e10 gives the maximum.
  if (!(value > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(value < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);  // truncates
}

int32_t Negated(int32_t value) {
  // The minimum has no positive counterpart in int32_t, so it maps to the maximum instead of
  // overflowing.
  return value == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -value;
}

// The tolerant number of a field value; a value it cannot read is a
// conversion error of the field.
double TolerantNumber(std::string_view value) {
  try {
    // Any std::exception from the parser is rethrown as a conversion error of the field, with the
    // value shortened by ShortText.
    return HnxStrToFloat(value);
  } catch (const std::exception&) {
    throw EFieldConvertError("Not a number: \"" + ShortText(value) + "\"");
  }
}

TExportCapabilities WpcsCapabilities(uint8_t machineType, bool utf8) {
  // Only the machine type, the WPCS flag and UTF-8 support are set; every other capability keeps
  // its default.
  TExportCapabilities caps;
  caps.MachineType = machineType;
  caps.IsWpcsFormat = true;
  caps.SupportsUtf8 = utf8;
  return caps;
}

std::string Decimal(long long value) { return std::to_string(value); }

}  // namespace

// ---------------------------------------------------------------------------
// TWPCSWire

TWPCSWire::TWPCSWire(bool allowZeroLength, bool allowEmptyNumbers)
    : TImportWire(allowZeroLength, allowEmptyNumbers) {}

void TWPCSWire::SetHint(std::string_view value) { hint_ = ShortText(value); }

int TWPCSWire::PrintIndex(TPrintIndex place) const {
  // Places inside the base range are translated through kPlaceEntry. Any other value is already an
  // entry number and passes through unchanged.
  return place >= 0 && place < kBasePrintEntryCount ? kPlaceEntry[place] : place;
}

int TWPCSWire::EntryOf(TFieldId field) {
  // For a base field, the distance from the first field of its range selects the kPlaceEntry slot.
  // For example, DISTSIDE2 is one past DISTSIDE1, so it takes slot 1.
  auto place = [&](TFieldId first) { return kPlaceEntry[Index(field) - Index(first)]; };
  if (InRange(field, TFieldId::TEXTSIDE1, TFieldId::TEXT3SIDE2)) return place(TFieldId::TEXTSIDE1);
  if (InRange(field, TFieldId::DISTSIDE1, TFieldId::DIST3SIDE2)) return place(TFieldId::DISTSIDE1);
  if (InRange(field, TFieldId::INVSIDE1, TFieldId::INVCONTINOUS)) return place(TFieldId::INVSIDE1);
  if (InRange(field, TFieldId::TEXTOPT1, TFieldId::TEXT3OPT2)) return place(TFieldId::TEXTOPT1);
  const int offset = Offset(field);
  if (offset < 0 || offset >= 16) return -1;
  // Worked examples: TEXT4SIDE1 has offset 0, so n is 4, side 1, and the entry is 3. TEXT5SIDE2
  // has offset 5, so n is 5, group 1 (odd), and the entry is 15 - 5 = 10. DIST7SIDE2 has offset
  // 15, so n is 7, group 3, and the entry is 8.
  const int n = 4 + offset % 4;                        // text or distance number 4 to 7
  return (offset / 4) % 2 == 0 ? n - 1 : 15 - n;       // side 1: 3..6; side 2: 11..8
}

TFieldId TWPCSWire::FieldIdOf(std::string_view name) const {
  for (int i = 0; i < wpcsfield::Count; ++i)
    if (SameText(name, kWpcsFieldNames[i])) return wpcsfield::Id(i);
  return TImportWire::FieldIdOf(name);
}

std::string_view TWPCSWire::WpcsFieldName(TFieldId field) {
  const int offset = Offset(field);
  return offset >= 0 ? kWpcsFieldNames[offset] : std::string_view();
}

bool TWPCSWire::SetAsString(TFieldId field, std::string_view value) {
  const int entry = EntryOf(field);
  // A field that maps to no entry is treated as None. It then falls through to the hint, welding
  // and base-field handling below.
  switch (entry < 0 ? TEntryField::None : KindOf(field)) {
    case TEntryField::Text:
      SetText(entry, value);
      if (entry == kMiddle) GetPrintEntry(entry).RepeatCount = 0;  // endless
      return true;
    case TEntryField::Distance: {
      const int32_t distance = ToInt32(TolerantNumber(value));
      // The main distances stay as they were when the value is zero, so an empty or zero column
      // does not overwrite a distance that is already set. The derived distances take zero as
      // given.
      const bool keepsOnZero = field == TFieldId::DISTSIDE1 || field == TFieldId::DISTSIDE2 ||
                               field == TFieldId::DISTCONTINOUS;
      if (distance == 0 && keepsOnZero) return true;
      // Entries numbered above kMiddle keep their distance negated. For example, "12.7" becomes 12
      // and is stored as -12; WriteMarkingBlock writes the absolute value.
      GetPrintEntry(entry).Distance = entry > kMiddle ? Negated(distance) : distance;
      return true;
    }
    case TEntryField::Inverted: GetPrintEntry(entry).Inverted = StrToBool(value); return true;
    case TEntryField::Options: GetPrintEntry(entry).ParseOptions(ShortText(value)); return true;
    case TEntryField::None: break;
  }
  if (field == wpcsfield::HINT) {
    SetHint(value);
    return true;
  }
  if (field == wpcsfield::WELDINGSIDE1 || field == wpcsfield::WELDINGSIDE2) {
    (field == wpcsfield::WELDINGSIDE1 ? WeldingSide1 : WeldingSide2) = TolerantNumber(value);
    return true;
  }
  // A derived field that is neither an entry, the hint nor a welding length is refused here rather
  // than passed to the base class.
  if (Offset(field) >= 0) return false;
  return TImportWire::SetAsString(field, value);
}

bool TWPCSWire::GetAsString(TFieldId field, std::string& value) const {
  // Cleared first, so a refused field returns false with an empty value.
  value.clear();
  const int entry = EntryOf(field);
  if (entry >= 0) {
    const TRecWirePrinting* e = FindPrintEntry(entry);
    switch (KindOf(field)) {
      // A missing entry still counts as a known field and reads as "", "0", "False" or ""
      // depending on the kind.
      case TEntryField::Text: value = e ? ShortText(e->Text) : std::string(); break;
      case TEntryField::Distance: value = std::to_string(e ? e->Distance : 0); break;
      case TEntryField::Inverted: value = e && e->Inverted ? "True" : "False"; break;
      case TEntryField::Options: value = e ? e->FormatOptions() : std::string(); break;
      case TEntryField::None: break;
    }
    return true;
  }
  if (field == wpcsfield::HINT) {
    value = hint_;
    return true;
  }
  if (field == wpcsfield::WELDINGSIDE1 || field == wpcsfield::WELDINGSIDE2) {
    value = FloatToStr(field == wpcsfield::WELDINGSIDE1 ? WeldingSide1 : WeldingSide2);
    return true;
  }
  if (Offset(field) >= 0) return false;
  return TImportWire::GetAsString(field, value);
}

void TWPCSWire::Clear() {
  TImportWire::Clear();
  hint_.clear();
  WeldingSide1 = 0;
  WeldingSide2 = 0;
}

void TWPCSWire::AssignWire(const TImportWire& source) {
  // Self-assignment is skipped. The WPCS-only fields are copied only from another TWPCSWire; a
  // plain wire source leaves them unchanged.
  if (&source == this) return;
  TImportWire::AssignWire(source);
  const auto* wpcs = dynamic_cast<const TWPCSWire*>(&source);
  if (!wpcs) return;
  Exporter = wpcs->Exporter;
  hint_ = wpcs->hint_;
  WeldingSide1 = wpcs->WeldingSide1;
  WeldingSide2 = wpcs->WeldingSide2;
}

void TWPCSWire::SetRearStripping(int32_t distance, double strip, double pullOff) {
  // Layer 2 holds the conductor stripping; the distance goes onto the end-B entry, negated like
  // the other entries past the middle.
  SetRearStrip(2, strip);
  SetRearPulloff(2, pullOff);
  GetPrintEntry(kEndB).Distance = Negated(distance);
}

void TWPCSWire::SetFrontStripping(int32_t distance, double strip, double pullOff) {
  SetFrontStrip(2, strip);
  SetFrontPulloff(2, pullOff);
  GetPrintEntry(kEndA).Distance = distance;
}

uint8_t TWPCSWire::DecideStripType(uint8_t type, double& strip, double& pullOff,
                                   double& partialStrip, double& partialGap) {
  // The Cdp variant uses the base rule. The rule below needs the Exporter link that NewWire sets,
  // and without it the variant counts as not Cdp.
  if (Exporter && Exporter->Variant() == TExportWPCS::TVariant::Cdp)
    return TImportWire::DecideStripType(type, strip, pullOff, partialStrip, partialGap);
  // An end with no type is derived from its values. For example, with strip 4 and pull-off 0,
  // pull-off becomes 2 and the type becomes half; with any pull-off set, the type becomes half.
  if (type == stNone) {
    if (pullOff != 0) {
      type = stHalf;
    } else if (strip != 0) {
      pullOff = strip / 2;
      type = stHalf;
    }
  }
  // A half strip that pulls the full length counts as full: strip 4 with pull-off 4 gives stFull.
  if (type == stHalf && pullOff == strip) type = stFull;
  return type;
}

bool TWPCSWire::PrepareForExport() {
  if (!TImportWire::PrepareForExport()) return false;
  // Every end is derived again, crimped or not: the variants that write no
  // terminal key would otherwise send a crimped end without its stripping.
  DecideFrontStripType();
  DecideRearStripType();
  auto outer = [](uint8_t& type, double strip, double pullOff) {
    if (type != stNone) return;
    if (strip != 0) type = 7;    // outer full
    if (pullOff != 0) type = 6;  // outer half
  };
  // Layer 3 gives a type only to an end that is still stNone after the deciding steps above. A
  // pull-off on that layer wins over its strip.
  outer(FrontStripType, GetFrontStrip(3), GetFrontPulloff(3));
  outer(RearStripType, GetRearStrip(3), GetRearPulloff(3));
  return true;
}

// ---------------------------------------------------------------------------
// TWPCSWirelist

TWPCSWirelist::TWPCSWirelist(TExportWPCS* exporter) {
  // A new list starts with sequence 1. WriteLeadSet reads it as the production kind, and for Kappa
  // WriteListData writes it.
  Sequence = 1;
  SetExporter(exporter);
}

void TWPCSWirelist::SetExporter(TExportWPCS* exporter) {
  exporter_ = exporter;
  ExportPlugin = exporter;
}

void TWPCSWirelist::InitHeader() {
  TImportList::InitHeader();
  // InitHeader resets the base header, which may change Sequence, so 1 is set again afterwards.
  Sequence = 1;
}

std::vector<std::string> TWPCSWirelist::SplitCommaText(std::string_view text) {
  std::vector<std::string> elements;
  // Elements are separated by commas and trimmed. A leading quote starts a quoted part in which ""
  // stands for one quote and commas do not separate. An empty text gives one empty element, and a
  // trailing comma gives an empty last element.
  size_t pos = 0;
  const auto blank = [&](size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); };
  while (true) {
    while (blank(pos)) ++pos;
    std::string element;
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      while (pos < text.size()) {
        if (text[pos] == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            element += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        element += text[pos++];
      }
      // Anything between the closing quote and the comma belongs to the element.
      const size_t comma = text.find(',', pos);
      // Example: the text "x""y" z,b gives x"yz and b, because the part after the closing quote is
      // trimmed and appended.
      element += Trim(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos
                                                                        : comma - pos));
      pos = comma;
    } else {
      const size_t comma = text.find(',', pos);
      element = Trim(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos
                                                                       : comma - pos));
      pos = comma;
    }
    elements.push_back(std::move(element));
    // pos is npos only when no further comma was found, so the last element has been pushed.
    if (pos == std::string_view::npos) break;
    ++pos;  // behind the comma
  }
  return elements;
}

std::string TWPCSWirelist::LastElement(std::string_view text) const {
  // Splitting applies only when SplitNames is set. For example, the text Job, Area, W1 yields W1,
  // and a quoted element such as "A,B" stays whole.
  if (!SplitNames || text.find(',') == std::string_view::npos) return std::string(text);
  const std::vector<std::string> elements = SplitCommaText(text);
  return elements.empty() ? std::string() : elements.back();
}

void TWPCSWirelist::SetListName(std::string_view name) {
  TImportList::SetListName(LastElement(name));
}

void TWPCSWirelist::SetJobName(std::string_view name) { jobName_ = ShortText(LastElement(name)); }

void TWPCSWirelist::SetArticleGroup(std::string_view text) {
  // The group is every element but the last, joined with commas after trimming: Job, Area, W1
  // gives Job,Area. A text without a comma is kept whole.
  if (!SplitNames || text.find(',') == std::string_view::npos) {
    articleGroup_ = ShortText(text);
    return;
  }
  const std::vector<std::string> elements = SplitCommaText(text);
  std::string group;
  for (size_t i = 0; i + 1 < elements.size(); ++i) {
    if (i > 0) group += ',';
    group += elements[i];
  }
  articleGroup_ = ShortText(group);
}

std::unique_ptr<TImportWire> TWPCSWirelist::NewWire(bool allowZeroLength, bool allowEmptyNumbers) {
  auto wire = std::make_unique<TWPCSWire>(allowZeroLength, allowEmptyNumbers);
  // Links the wire to the exporter so that DecideStripType can read the variant.
  wire->Exporter = exporter_;
  return wire;
}

void TWPCSWirelist::AssignProperties(const TImportList& source) {
  TImportList::AssignProperties(source);
  // The WPCS properties are copied only from another TWPCSWirelist; the exporter link is not
  // copied.
  if (const auto* wpcs = dynamic_cast<const TWPCSWirelist*>(&source)) {
    jobName_ = wpcs->jobName_;
    articleGroup_ = wpcs->articleGroup_;
    priority_ = wpcs->priority_;
    SplitNames = wpcs->SplitNames;
  }
}

bool TWPCSWirelist::SetupChanged(const TImportWire& a, const TImportWire& b) const {
  // A contact that is empty on either wire never counts as a change; only two different non-empty
  // contacts at the same end do.
  if (MaterialDiffers(a, b)) return true;
  auto differ = [](const std::string& x, const std::string& y) {
    return !x.empty() && !y.empty() && x != y;
  };
  return differ(a.ContactRight(), b.ContactRight()) || differ(a.ContactLeft(), b.ContactLeft());
}

void TWPCSWirelist::BuildFieldDefs(std::vector<TMyFieldDef>& defs) const {
  TImportList::BuildFieldDefs(defs);
  const TExportWPCS::TVariant variant =
      exporter_ ? exporter_->Variant() : TExportWPCS::TVariant::Base;
  // Cdp lists get only the hint field, not the texts and distances 4 to 7.
  if (variant == TExportWPCS::TVariant::Cdp) {
    defs.push_back(TMyFieldDef{"HINT", Translate("Hint 1"), 0});
    return;
  }
  static const char* const kCaptions[4][2][2] = {
      {{"Text 4 side 1", "Dist 4 side 1"}, {"Text 4 side 2", "Dist 4 side 2"}},
      {{"Text 5 side 1", "Dist 5 side 1"}, {"Text 5 side 2", "Dist 5 side 2"}},
      {{"Text 6 side 1", "Dist 6 side 1"}, {"Text 6 side 2", "Dist 6 side 2"}},
      {{"Text 7 side 1", "Dist 7 side 1"}, {"Text 7 side 2", "Dist 7 side 2"}}};
  // Field names are built so they match kWpcsFieldNames, which FieldIdOf looks up. The text and
  // distance for each side come in pairs.
  for (int n = 4; n <= 7; ++n) {
    for (int side = 1; side <= 2; ++side) {
      const std::string suffix = std::to_string(n) + "SIDE" + std::to_string(side);
      defs.push_back(TMyFieldDef{"TEXT" + suffix, Translate(kCaptions[n - 4][side - 1][0]), 0});
      defs.push_back(TMyFieldDef{"DIST" + suffix, Translate(kCaptions[n - 4][side - 1][1]), 0});
    }
  }
  // Only Alpha offers the welding lengths, which WriteLeadSet writes when either of them is
  // non-zero.
  if (variant == TExportWPCS::TVariant::Alpha) {
    defs.push_back(TMyFieldDef{"WELDINGSIDE1", Translate("Welding length side 1"), 0});
    defs.push_back(TMyFieldDef{"WELDINGSIDE2", Translate("Welding length side 2"), 0});
  }
}

// ---------------------------------------------------------------------------
// TExportWPCS

TExportWPCS::TExportWPCS(const std::string& name, bool append)
    : TExportWPCS(name, append, TVariant::Base) {}

// The wire material list exists from construction, so WriteWireData works even before the first
// StartRun.
TExportWPCS::TExportWPCS(const std::string& name, bool append, TVariant variant)
    : TExportPluginOf(name, append),
      variant_(variant),
      materials_(std::make_unique<TRecWireMaterialList>()) {}

TExportWPCS::~TExportWPCS() {
  // Lines still here belong to a list that was never closed: a machine must
  // not get a job that lacks wires.
  if (!articleLines_.empty() || !jobLines_.empty()) {
    // The log call is wrapped so that no exception can leave the destructor.
    try {
      LogWarnObj(this, "Ungeschriebene WPCS-Zeilen einer nicht abgeschlossenen Liste verworfen");
    } catch (...) {
    }
  }
}

std::string TExportWPCS::ClassDescription() { return Translate("Komax WPCS files for TopWin"); }
TExportCapabilities TExportWPCS::ClassCapabilities() { return WpcsCapabilities(4, false); }

void TExportWPCS::SetTopWinFromMachine(int32_t topWinBeyond14x) {
  // Any other value leaves TopWinVersion unchanged.
  switch (topWinBeyond14x) {
    case 0: TopWinVersion = 11; break;
    case 1: TopWinVersion = 17; break;
    case 2: TopWinVersion = 14; break;
    default: break;
  }
}

void TExportWPCS::StartRun() {
  // Everything gathered in an earlier run is dropped, including the key cache, so key warnings are
  // logged again once per run.
  materials_ = std::make_unique<TRecWireMaterialList>();
  fontKeys_.clear();
  keys_.clear();
  lastFontText_.clear();
  DiscardLines();
}

void TExportWPCS::DiscardLines() {
  articleLines_.clear();
  jobLines_.clear();
}

// Every line ends with CR LF, regardless of any line-end setting.
void TExportWPCS::Line(std::string& buffer, std::string_view text) const {
  buffer += text;
  buffer += "\r\n";
}

std::string TExportWPCS::Key(std::string_view text) {
  const std::string input(text);
  // The same input always gets the same key within a run, and it is cleaned and warned about only
  // once.
  if (const auto known = keys_.find(input); known != keys_.end()) return known->second;

  std::string key = input;
  // Commas become dots, and quotes, semicolons and equals signs become underscores, since these
  // characters structure the lines.
  for (char& c : key) {
    if (c == ',')
      c = '.';
    else if (c == '"' || c == ';' || c == '=')
      c = '_';
  }
  // Leading characters that are no letter or digit go; control characters
  // too, which a key must never start with. Bytes beyond ASCII stay.
  size_t start = 0;
  // Stops at the first ASCII letter or digit, or at any byte of 128 or above. For example, "
  // -ab;c" becomes "ab_c".
  while (start < key.size()) {
    const auto c = static_cast<unsigned char>(key[start]);
    if (c >= 128 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      break;
    ++start;
  }
  key.erase(0, start);
  // Starts at 1, so a byte of 128 or above kept as the first character survives, while the same
  // bytes later in the key become "_".
  for (size_t i = 1; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c < 32 || c > 126) key[i] = '_';
  }
  // For a 30-character key, KeyDeleteStart keeps character 0 and the last 24 characters (6..29).
  // Otherwise the first 25 characters are kept.
  if (key.size() > kMaxKeyLength)
    key = KeyDeleteStart ? key.substr(0, 1) + key.substr(key.size() - (kMaxKeyLength - 1))
                         : key.substr(0, kMaxKeyLength);
  // An input that is empty or has no letter or digit becomes "X". Its warning replaces the generic
  // changed-key warning.
  if (key.empty()) {
    key = "X";
    LogWarn("TExportWPCS.Key",
            "Wirekey ist leer, entspricht nicht Komax Konventionen. Ge\xE4ndert zu \"" + key + "\"");
  } else if (key != input) {
    LogWarn("TExportWPCS.Key", "Schl\xFCssel \"" + Shown(input) +
                                   "\" entsprach nicht Komax Konventionen. Ge\xE4ndert zu \"" +
                                   key + "\"");
  }
  keys_.emplace(input, key);
  return key;
}

std::string TExportWPCS::LengthValue(double value) {
  // Fixed point with two decimals and a dot, independent of the locale: 7.5 becomes "7.50".
  return FloatToStrF(value, ffFixed, 15, 2, '.');
}

std::string TExportWPCS::MarkingText(std::string_view text) const {
  std::string marking;
  marking.reserve(text.size() + 4);
  // Umlauts are spelled out only for Windows-1252 output. With Utf8 set, the bytes are kept for
  // conversion in CloseList.
  const bool spellUmlauts = UmlautHandling && !Utf8;
  for (const char c : text) {
    if (spellUmlauts) {
      switch (static_cast<unsigned char>(c)) {
        case 0xE4: marking += "ae"; continue;
        case 0xF6: marking += "oe"; continue;
        case 0xFC: marking += "ue"; continue;
        case 0xC4: marking += "Ae"; continue;
        case 0xD6: marking += "Oe"; continue;
        case 0xDC: marking += "Ue"; continue;
        case 0xDF: marking += "ss"; continue;
        default: break;
      }
    }
    marking += c;
  }
  // A backslash before the closing quote would escape it.
  if (!marking.empty() && marking.back() == '\\') marking += ' ';
  // Quotes are escaped after the trailing-backslash check, so an escaped quote keeps its own
  // backslash.
  ReplaceAll(marking, "\"", "\\\"");
  return LineSafe("\"" + marking + "\"");
}

std::string TExportWPCS::StripValue(uint8_t type, bool crimped, double value) const {
  // An empty string leaves that end's field empty in a comma pair: for example, "5.00," when the
  // rear end is crimped and OmitStripForContacts is set.
  if (type == stNone || (crimped && OmitStripForContacts)) return {};
  return LengthValue(value);
}

void TExportWPCS::WriteListData(TImportList& list) {
  TExportPlugin::WriteListData(list);
  auto* wpcs = dynamic_cast<TWPCSWirelist*>(&list);
  // Positions are assigned here, before any lead set is written, because WriteLeadSet names each
  // section by its wire's PositionNo.
  int32_t position = 1;
  for (const auto& wire : list) wire->PositionNo = position++;

  std::string& a = articleLines_;
  // The article is deleted before it is added again, so a re-export replaces it; the job refers to
  // it by the same key.
  const std::string articleKey = Key(list.ListName());
  Line(a, "");
  Line(a, "[DeleteArticle]");
  Line(a, "ArticleKey       = " + articleKey);
  Line(a, "");
  Line(a, "[NewArticle]");
  Line(a, "ArticleKey       = " + articleKey);
  Line(a, "NumberOfLeadSets = " + Decimal(list.Count()));
  if (wpcs && !wpcs->ArticleGroup().empty())
    Line(a, "ArticleGroup     = " + Key(wpcs->ArticleGroup()));
  Line(a, "Name = " + NameText(list.ListName()));
  Line(a, "Hint = " + HintText(list.Desc()));
  // Sequence 1 is written as 0 and 2 as 1; any other sequence writes no production kind.
  if (variant_ == TVariant::Kappa && TopWinVersion > 16) {
    if (list.Sequence == 1) Line(a, "ProductionKind = 0");
    if (list.Sequence == 2) Line(a, "ProductionKind = 1");
  }
  if (variant_ == TVariant::Alpha) {
    Line(a, "SpliceInfo   = 0");
    Line(a, "BundlingInfo = 0");
  }

  // The article lines are complete here; without a job file nothing else is built.
  if (!WriteJobFile) return;
  std::string& j = jobLines_;
  const std::string jobName = wpcs && !wpcs->JobName().empty() ? wpcs->JobName() : list.ListName();
  Line(j, "[NewJob]");
  // The job key is followed by the list's zero-based ListIndex plus one.
  Line(j, "Job         = " + Key(jobName) + "," + Decimal(static_cast<long long>(list.ListIndex) + 1));
  Line(j, "ArticleKey  = " + articleKey);
  Line(j, "Name        = " + NameText(list.ListName()));
  if (wpcs && !wpcs->Priority().empty()) Line(j, "Priority    = " + Key(wpcs->Priority()));
  // A list of one wire of several pieces is a job of that many pieces each.
  if (variant_ != TVariant::Cdp && list.Count() == 1 && list.Items(0)->Multiplier > 0) {
    const TImportWire& wire = *list.Items(0);
    auto clamped = [](long long value) {
      return static_cast<int32_t>(std::min<long long>(value, std::numeric_limits<int32_t>::max()));
    };
    // This changes the list's own Total and BatchSize, capped at the int32 maximum. For example,
    // Total 10 with Multiplier 3 becomes 30, and BatchSize is multiplied by LeadBatch, or by
    // Multiplier when LeadBatch is 0 or less.
    list.Total = clamped(static_cast<long long>(list.Total) * wire.Multiplier);
    list.BatchSize = clamped(static_cast<long long>(list.BatchSize) *
                             (wire.LeadBatch > 0 ? wire.LeadBatch : wire.Multiplier));
  }
  Line(j, "TotalPieces= " + Decimal(list.Total));
  Line(j, "BatchSize  = " + Decimal(list.BatchSize));
  Line(j, "Hint        = " + HintText(list.Desc()));
}

void TExportWPCS::WriteWireData(TImportWire& wire) {
  TExportPlugin::WriteWireData(wire);
  auto* wpcs = dynamic_cast<TWPCSWire*>(&wire);
  // Only TWPCSWire carries the extra fields the lead set needs, so any other wire class is refused
  // before anything is written.
  if (!wpcs) throw std::runtime_error("TExportWPCS.AddFont: Falsche Kabelklasse");
  materials_->AddFromWire(*wpcs);
  AddFonts(*wpcs);
  // The material and fonts are recorded first; the lead set appends to the current list's article
  // lines.
  WriteLeadSet(*wpcs, dynamic_cast<const TWPCSWirelist*>(wpcs->Owner));
}

void TExportWPCS::AddFonts(const TWPCSWire& wire) {
  for (int i = 0; i < wire.PrintEntryCount(); ++i) {
    const TRecWirePrinting* entry = wire.PrintEntries().Items(i);
    // Only a text that differs from the last font seen, across wires too, is passed to Key.
    if (!entry || entry->FontText.empty()) continue;
    // Every entry of a laid-out wire names the same font.
    if (entry->FontText == lastFontText_) continue;
    lastFontText_ = entry->FontText;
    fontKeys_.insert(Key(entry->FontText));
  }
}

void TExportWPCS::WriteLeadSet(TWPCSWire& wire, const TWPCSWirelist* list) {
  std::string& a = articleLines_;
  const int32_t position = wire.PositionNo;
  // The lead set header is indented with a tab; its sub-blocks use two tabs.
  Line(a, "\t[NewLeadSet" + Decimal(position) + "]");

  const int32_t productionKind = list ? list->Sequence : 1;
  if (variant_ == TVariant::Alpha) {
    // Alpha omits the pieces lines for a plain single-piece wire in production kind 1 when
    // LeadBatch is negative. When they are written, a non-positive multiplier counts as 1 and a
    // negative batch as 1.
    if (productionKind == 0 || productionKind == 2 || wire.Multiplier > 1 || wire.LeadBatch >= 0) {
      Line(a, "\tPieces     = " + Decimal(wire.Multiplier > 0 ? wire.Multiplier : 1));
      Line(a, "\tBatchSize  = " + Decimal(wire.LeadBatch < 0 ? 1 : wire.LeadBatch));
    }
  } else {
    Line(a, "\tPieces     = " + Decimal(wire.Multiplier));
    // A negative LeadBatch means one batch of all pieces.
    Line(a, "\tBatchSize  = " + Decimal(wire.LeadBatch < 0 ? wire.Multiplier : wire.LeadBatch));
  }

  // Fills in the wire's own article number when it is empty: its label, otherwise "Pos. " and the
  // position, for example "Pos. 3".
  if (wire.ArticleNo().empty())
    wire.SetArticleNo(!wire.Label().empty() ? wire.Label() : "Pos. " + Decimal(position));
  Line(a, "\tName       = " + QuotedValue(wire.ArticleNo()));
  if (variant_ == TVariant::Cdp) {
    if (!wire.Label().empty()) Line(a, "\tLabel      = " + QuotedValue(wire.Label()));
    if (!wire.Hint().empty()) Line(a, "\tHint       = " + QuotedValue(wire.Hint()));
  }
  Line(a, "\tWireKey    = " + Key(wire.GetMaterialNumber()));
  const TRecWirePrinting* first = wire.FindPrintEntry(TWPCSWire::kEndA);
  // A wire without print entries gets font key "X". With entries but no end-A entry, an empty text
  // reaches Key, which also turns it into "X" with a warning.
  Line(a, "\tFontKey    = " +
              Key(wire.PrintEntryCount() == 0 ? std::string("X")
                                              : first ? first->FontText : std::string()));
  // Rounded to the nearest integer in the current rounding mode; in the default mode 12.5 becomes
  // 12.
  Line(a, "\tWireLength = " + Decimal(static_cast<long long>(std::nearbyint(wire.CutLength))));

  WriteStripping(wire, list);
  if (wire.WeldingSide1 != 0 || wire.WeldingSide2 != 0)
    Line(a, "\tWeldingLength = " + LengthValue(wire.WeldingSide1) + "," +
                LengthValue(wire.WeldingSide2));
  WriteSlitBlock(wire, list);

  if (SealTerminalKeys) {
    if (!wire.SealRight().empty() || !wire.SealLeft().empty())
      Line(a, "\tSealKey    = " + LineSafe(wire.SealRight() + "," + wire.SealLeft()));
    // The terminal key is written even when both contacts are empty, as a lone comma. Too-long
    // names are logged but written unchanged.
    const std::string right = wire.ContactRight().empty() ? "" : wire.ContactRight() + "-R";
    const std::string left = wire.ContactLeft().empty() ? "" : wire.ContactLeft() + "-L";
    for (const std::string& terminal : {right, left})
      if (terminal.size() > kMaxKeyLength)
        LogWarn("TExportWPCS.WriteWireData", "Name des Kontakts ist zu lang");
    Line(a, "\tTerminalKey= " + LineSafe(right + "," + left));
  }
  WriteMarkingBlock(wire);
}

namespace {

// A multi-layer wire needs the layer block where the TopWin version has one.
bool IsMultiLayer(const TImportWire& wire) {
  // A slit end or any strip on layers above 3 needs layers, as does layer 3 when it has both a
  // strip and a pull-off on some end.
  if (wire.FrontStripType == stSlit || wire.RearStripType == stSlit) return true;
  for (int layer = 4; layer <= kLastLayer; ++layer)
    if (wire.GetFrontStrip(layer) != 0 || wire.GetRearStrip(layer) != 0) return true;
  return (wire.GetFrontStrip(3) != 0 || wire.GetRearStrip(3) != 0) &&
         (wire.GetFrontPulloff(3) != 0 || wire.GetRearPulloff(3) != 0);
}

}  // namespace

void TExportWPCS::WriteStripping(TWPCSWire& wire, const TImportList* list) {
  // Only versions 14 and 17 get the layer block; any other version receives the flat lines below
  // even for multi-layer wires.
  if ((TopWinVersion == 14 || TopWinVersion == 17) && IsMultiLayer(wire)) {
    WriteLayerBlock(wire, list);
    return;
  }
  std::string& a = articleLines_;
  // A contact on an end marks it as crimped, which lets StripValue leave its value empty.
  const bool frontCrimped = !wire.ContactRight().empty();
  const bool rearCrimped = !wire.ContactLeft().empty();
  const double frontStrip = wire.GetFrontStrip(2);
  const double rearStrip = wire.GetRearStrip(2);
  if (frontStrip != 0 || rearStrip != 0)
    Line(a, "\tStrippingLength= " + StripValue(wire.FrontStripType, frontCrimped, frontStrip) +
                "," + StripValue(wire.RearStripType, rearCrimped, rearStrip));
  // A pull-off without a strip counts as none.
  const double frontPullOff = frontStrip == 0 ? 0 : wire.GetFrontPulloff(2);
  const double rearPullOff = rearStrip == 0 ? 0 : wire.GetRearPulloff(2);
  if (frontPullOff != 0 || rearPullOff != 0)
    Line(a, "\tPullOffLength  = " + StripValue(wire.FrontStripType, frontCrimped, frontPullOff) +
                "," + StripValue(wire.RearStripType, rearCrimped, rearPullOff));
  // The sheath lines pass crimped as false, so OmitStripForContacts never hides them.
  const double frontOuter = wire.GetFrontStrip(3);
  const double rearOuter = wire.GetRearStrip(3);
  if (frontOuter != 0 || rearOuter != 0)
    Line(a, "\tSheathStrippingLength = " + StripValue(wire.FrontStripType, false, frontOuter) +
                "," + StripValue(wire.RearStripType, false, rearOuter));
}

void TExportWPCS::WriteLayerBlock(TWPCSWire& wire, const TImportList* list) {
  std::string& a = articleLines_;
  // With OuterStripAndSlit set on the list, the first line of each end is flagged as slit even
  // without a slit type.
  const bool slitWithStrip = list && list->OuterStripAndSlit;
  Line(a, "\t\t[NewStrippingWire1-2]");
  auto end = [&](const char* keyword, bool front) {
    const uint8_t type = front ? wire.FrontStripType : wire.RearStripType;
    const bool crimped = !(front ? wire.ContactRight() : wire.ContactLeft()).empty();
    auto strip = [&](int layer) { return front ? wire.GetFrontStrip(layer) : wire.GetRearStrip(layer); };
    auto pullOff = [&](int layer) {
      return front ? wire.GetFrontPulloff(layer) : wire.GetRearPulloff(layer);
    };
    bool firstLine = true;
    auto slitFlag = [&] {
      // firstLine belongs to each call of end, so the flag can be set once for the begin end and
      // once for the end end.
      const bool slit = firstLine && (type == stSlit || slitWithStrip);
      firstLine = false;
      return slit ? "1" : "0";
    };
    const std::string head = std::string("\t\t") + keyword + " = ";
    // Layers are written from the outermost inward, and a layer without a strip is skipped even
    // when it has a pull-off.
    for (int layer = kLastLayer; layer >= 3; --layer) {
      if (strip(layer) == 0) continue;
      const std::string values = LengthValue(strip(layer)) + "," + LengthValue(pullOff(layer));
      Line(a, head + Decimal(layer) + "," + values + "," + slitFlag());
    }
    // Layer 2 goes through StripValue, so its values may be empty for an unstripped or crimped
    // end; the outer layers always have two numbers.
    if (strip(2) != 0 || pullOff(2) != 0) {
      const std::string values =
          StripValue(type, crimped, strip(2)) + "," + StripValue(type, crimped, pullOff(2));
      Line(a, head + "2," + values + "," + slitFlag());
    }
  };
  end("StrippingBegin", true);
  end("StrippingEnd", false);
}

void TExportWPCS::WriteSlitBlock(const TWPCSWire& wire, const TImportList* list) {
  auto slit = [&](bool front, int n) {
    const double distance = wire.GetSlitValue(front ? svFrontDistance : svRearDistance, n);
    const double length = wire.GetSlitValue(front ? svFrontLength : svRearLength, n);
    return std::make_pair(distance, length);
  };
  // A slit counts only when both its distance and its length are non-zero; the search stops at the
  // first one found.
  bool any = false;
  for (int n = kFirstSlit; n <= kLastSlit && !any; ++n)
    for (const bool front : {true, false})
      if (slit(front, n).first != 0 && slit(front, n).second != 0) any = true;
  if (!any) return;
  std::string& a = articleLines_;
  // The slit layer is one past the insulation count: 2 insulations give layer 3. A missing list,
  // or a count of 0 or less, gives layer 2.
  const int32_t insulations = list ? list->NumInsulations : 1;
  const std::string layer = Decimal(insulations > 0 ? static_cast<long long>(insulations) + 1 : 2);
  Line(a, "\t\t[NewSlittingWire1-2]");
  // All begin slits come before all end slits, each end in slit order.
  for (const bool front : {true, false}) {
    for (int n = kFirstSlit; n <= kLastSlit; ++n) {
      const auto [distance, length] = slit(front, n);
      if (distance == 0 || length == 0) continue;
      Line(a, std::string(front ? "\t\tSlittingBegin = " : "\t\tSlittingEnd = ") + layer + "," +
                  LengthValue(distance) + "," + LengthValue(length) + ",1,1");
    }
  }
}

void TExportWPCS::WriteMarkingBlock(const TWPCSWire& wire) {
  if (wire.PrintEntryCount() == 0) return;
  std::string& a = articleLines_;
  Line(a, "\t\t[NewMarkingTextWire1-2]");
  for (int i = 0; i < wire.PrintEntryCount(); ++i) {
    const TRecWirePrinting* entry = wire.PrintEntries().Items(i);
    // Entries without text are skipped, even though the section header is already written.
    if (!entry || entry->Text.empty()) continue;
    enum { kBegin, kEnd, kEndless } kind;
    // The endless check comes before the end check, so an entry that passes both is written as
    // endless.
    if (entry->IsBeginText()) {
      kind = kBegin;
    } else if (entry->IsEndlessText()) {
      kind = kEndless;
    } else if (entry->IsEndText()) {
      kind = kEnd;
    } else {
      kind = kBegin;
      LogWarn("TExportWPCS.WriteWireData",
              "Drucktextausgabe - Unbekannter Bezugspunkt / Druckposition 0! Setze auf: "
              "MarkingTextBegin");
    }
    static constexpr const char* kKinds[] = {"MarkingTextBegin  = ", "MarkingTextEnd    = ",
                                             "MarkingTextEndless= "};
    // Entries past the middle hold negated distances; the file always takes the absolute value.
    const long long distance = std::llabs(static_cast<long long>(entry->Distance));
    std::string line = std::string("\t\t") + kKinds[kind] + Decimal(distance) + "," +
                       MarkingText(entry->Text) + "," + (entry->Inverted ? "1" : "0");
    // Only endless lines carry the middle-text flag. Repeats are written only for begin and end
    // texts with more than one repeat, and their direction follows the invert flag.
    if (kind == kEndless) line += entry->MiddleText ? ",1" : ",0";
    line += entry->Bold ? ",BOLD" : ",NORMAL";
    if (kind != kEndless && entry->RepeatCount > 1)
      line += std::string(entry->Inverted ? ",BACKWARDS," : ",FORWARDS,") +
              Decimal(entry->RepeatCount) + "," + Decimal(entry->RepeatDistance);
    Line(a, line);
  }
}

std::string TExportWPCS::WireFileText() {
  std::string text;
  // One section for each material collected from the wires of this run, so a later list's file
  // repeats the earlier materials.
  for (int i = 0; i < materials_->Count(); ++i) {
    const TRecWireMaterial& material = *materials_->Items(i);
    Line(text, "[NewWire]");
    Line(text, "WireKey    = " + Key(material.Name()));
    std::string colours;
    for (int c = 0; c < TRecWireMaterial::ColorCount(); ++c) {
      const std::string code = ColourCode(material.GetColor(c));
      if (code.empty()) continue;
      if (!colours.empty()) colours += ',';
      colours += code;
    }
    // The Color line is written even when empty if size and diameter are wanted. Otherwise it is
    // written only when MaterialColours is set and some colour has a code.
    if (ColourSizeDiameter) {
      Line(text, "Color      = " + colours);
      Line(text, "ElectricalSizeMM2= " + LengthValue(material.CrossSection));
      Line(text, "Diameter         = " + LengthValue(material.Diameter));
    } else if (MaterialColours && !colours.empty()) {
      Line(text, "Color      = " + colours);
    }
  }
  return text;
}

std::string TExportWPCS::FontFileText() const {
  std::string text;
  for (const std::string& key : fontKeys_) {
    Line(text, "[NewFont]");
    // A key containing "-sw-" gets black, and otherwise one containing "-ws-" gets white; other
    // keys get no colour line.
    Line(text, "FontKey             = " + key);
    if (key.find("-sw-") != std::string::npos)
      Line(text, "Color               = BK");
    else if (key.find("-ws-") != std::string::npos)
      Line(text, "Color               = WH");
  }
  return text;
}

std::unique_ptr<TImportList> TExportWPCS::CreateList() {
  auto list = std::make_unique<TWPCSWirelist>(this);
  // The template's properties are copied first. The name and the exporter link are then set on
  // top, so both pointers refer to this exporter.
  list->AssignProperties(*ListTemplate);
  list->SetListName(Name);
  list->SetExporter(this);
  return list;
}

void TExportWPCS::CloseList(TImportList& list) {
  // A list that produced no lines writes no files at all, not even the wire and font sections.
  if (articleLines_.empty() && jobLines_.empty()) return;
  struct TPart {
    const char* file;
    std::string text;
  };
  std::vector<TPart> parts;
  // The wire and font texts cover the whole run so far, not just this list.
  if (WriteWireAndFont) {
    parts.push_back({kWpcsWireFile, WireFileText()});
    parts.push_back({kWpcsFontFile, FontFileText()});
  }
  parts.push_back({kWpcsArticleFile, std::move(articleLines_)});
  if (WriteJobFile) parts.push_back({kWpcsJobFile, std::move(jobLines_)});
  // Moved-from strings have unspecified contents, so they are cleared explicitly. The lines are
  // gone before writing, so a failed write does not carry them into the next list.
  DiscardLines();

  try {
    // All parts are appended under one lock file and committed together.
    TLockedAppend group(TargetPath + kWpcsLockFile);
    for (const TPart& part : parts) {
      // An empty part, such as a font file when no wire has a font, is not opened.
      if (part.text.empty()) continue;
      const std::string path = TargetPath + part.file;
      const TLockedAppend::TFileHead head = group.Open(path, kUtf8Mark.size());
      // A new file follows WritesUtf8. An existing file keeps its own encoding, decided by whether
      // it starts with the UTF-8 mark, so lines are never mixed within one file.
      const bool utf8 = head.Empty ? WritesUtf8() : head.Head == kUtf8Mark;
      if (!head.Empty && !utf8 && WritesUtf8())
        LogWarnObj(this, "\"" + PathToText(path) +
                             "\" ist keine UTF-8-Datei, Zeilen in Windows-1252 angeh\xE4ngt");
      std::string bytes;
      // The mark is written only at the start of a new file.
      if (utf8 && head.Empty) bytes = kUtf8Mark;
      bytes += utf8 ? Cp1252ToUtf8(part.text) : part.text;
      group.Append(bytes);
    }
    // Commit runs only when every part has been appended.
    group.Commit();
  } catch (const EFileWriteError& error) {
    // The write error is logged with the list name and then displayed with the path and the system
    // error text.
    LogErrorObj(this, "Liste \"" + list.ListName() + "\" nicht geschrieben: " + error.what());
    ErrorSystem().DisplayMessageFmtAbort(
        162, 1, {PathToText(error.Path()), std::generic_category().message(error.Error())}, this);
  }
}

void TExportWPCS::CancelList(TImportList& list) {
  // A cancelled list writes nothing, and only the buffered lines are dropped; materials and fonts
  // gathered so far stay for the run.
  if (!articleLines_.empty() || !jobLines_.empty())
    LogWarnObj(this, "Liste \"" + list.ListName() + "\" abgebrochen, WPCS-Zeilen verworfen");
  DiscardLines();
}

// ---------------------------------------------------------------------------
// The variants

TExportWPCSAlpha::TExportWPCSAlpha(const std::string& name, bool append)
    : TExportPluginOf(name, append, TVariant::Alpha) {
  // Alpha writes Windows-1252 with spelled-out umlauts, colours, seal and terminal keys, and no
  // stripping values for crimped ends.
  MaterialColours = true;
  UmlautHandling = true;
  Utf8 = false;
  SealTerminalKeys = true;
  OmitStripForContacts = true;
}

std::string TExportWPCSAlpha::ClassDescription() {
  return Translate("Komax WPCS files for Alpha with TopWin");
}
TExportCapabilities TExportWPCSAlpha::ClassCapabilities() { return WpcsCapabilities(4, true); }

TExportWPCSKappa::TExportWPCSKappa(const std::string& name, bool append)
    : TExportPluginOf(name, append, TVariant::Kappa) {
  // Version 14 lets multi-layer wires use the layer block in WriteStripping.
  TopWinVersion = 14;
  UmlautHandling = true;
  MinFreeLength = 16;
}

std::string TExportWPCSKappa::ClassDescription() {
  return Translate("Komax WPCS files for Kappa with TopWin");
}
TExportCapabilities TExportWPCSKappa::ClassCapabilities() { return WpcsCapabilities(4, true); }

TExportWPCSCdp::TExportWPCSCdp(const std::string& name, bool append)
    : TExportPluginOf(name, append, TVariant::Cdp) {
  // Cdp writes no job file, and its wire sections carry colour, cross-section and diameter.
  WriteJobFile = false;
  MaterialColours = true;
  ColourSizeDiameter = true;
  Utf8 = false;
  MinFreeLength = 16;
}

std::string TExportWPCSCdp::ClassDescription() {
  return Translate("Komax WPCS files for CDP-Import");
}
TExportCapabilities TExportWPCSCdp::ClassCapabilities() { return WpcsCapabilities(0, false); }

}  // namespace hnx
