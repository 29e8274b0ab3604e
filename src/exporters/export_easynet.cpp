/*
 * Writes wire lists as element texts for a wire-processing machine. Each list gets an article
 * document with one WIRELISTITEM per wire, repeated for each batch, and an optional order
 * document; several collection files (wires, print layouts, terminals, seals) are built from sets
 * gathered across wires. THnxStringlistXML is the text builder: it keeps a stack of open elements
 * and a line count, and it escapes texts through a per-byte table. TExportEasyXmlDoc adds a line
 * holding one NUL character after each outermost element. The calls run in this order:
 * WriteListData opens the Article element and writes the order, WriteWireData adds the items, and
 * CloseList rewrites the collection files, closes the article and appends the article and order
 * documents through AppendFileBlock. A failure or CancelList drops both documents.
 */
#include "exporters/export_easynet.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "exporters/export_blockappend.h"
#include "exporters/export_paths.h"
#include "foundation/hnx_colors.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/rec_wireprinting.h"

namespace hnx {

namespace {

// Source names for the log lines of EasyNetKey and of the text builder.
constexpr std::string_view kKeySource = "TExportEasyNet";
constexpr std::string_view kWriterSource = "THnxStringlistXML";

// What a Windows-1252 byte becomes in an escaped text.
enum TCharKind : uint8_t { ckPlain, ckMarkup, ckBlank, ckHigh };

// For each byte value, how it is escaped and the code point used in a numeric reference.
struct TCharTable {
  std::array<TCharKind, 256> kind{};
  std::array<char32_t, 256> codePoint{};
};

const TCharTable& CharTable() {
  // Built on first use only; in C++11 and later, the initialisation of a function-local static is
  // thread-safe.
  static const TCharTable table = [] {
    TCharTable t;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      // The code point comes from converting the single byte to UTF-8 and decoding the first code
      // point of the result.
      const std::string utf8 = Cp1252ToUtf8(std::string_view(&c, 1));
      size_t pos = 0;
      char32_t cp = 0;
      NextUtf8CodePoint(utf8, pos, cp);
      t.codePoint[b] = cp;
      switch (b) {
        // The five markup characters become entities.
        case '&': case '<': case '>': case '"': case '\'':
          t.kind[b] = ckMarkup;
          break;
        // Not characters of the code page.
        case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D:
          t.kind[b] = ckBlank;
          break;
        default:
          // Tab is the only control character kept; DEL also becomes a blank, plain bytes are
          // those below 0x80 and all others are high bytes.
          if ((b < 0x20 && b != '\t') || b == 0x7F)
            t.kind[b] = ckBlank;  // XML forbids them; CR and LF would split the line
          else
            t.kind[b] = b < 0x80 ? ckPlain : ckHigh;
      }
    }
    return t;
  }();
  return table;
}

// Fixed point with two decimals and "." whatever the number settings say.
std::string LengthText(double value) { return FloatToStrF(value, ffFixed, 15, 2, '.'); }

// Tenths of a millimetre, rounded to the nearest (halves to even).
int64_t Tenths(double millimetres) {
  // Example: 12.34 mm gives 123.4, which rounds to 123; 0.25 mm gives 2.5, which rounds to 2 under
  // the default rounding mode.
  const double tenths = std::nearbyint(millimetres * 10);
  // Written as a negated comparison so that NaN, which compares false, also gives 0, as does any
  // value at or below the smallest int64_t.
  if (!(tenths > static_cast<double>(std::numeric_limits<int64_t>::min()))) return 0;
  // Too large for int64_t: clamped instead of converted, since the conversion would be undefined.
  if (tenths >= static_cast<double>(std::numeric_limits<int64_t>::max()))
    return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(tenths);
}

const char* EasyNetColorCode(TColor color) {
  switch (color) {
    case clBlack: return "12";
    case clBrown: return "1";
    case clRed: return "2";
    case clOrange: return "3";
    case clYellow: return "4";
    case clGreen: return "5";
    case clBlue: return "6";
    case clViolet: return "7";
    case clGrey: return "8";
    case clWhite: return "9";
    case clPink: return "10";
    case clTurquoise: return "11";
    // A null result means the colour is left out of the wire's Color list.
    default: return nullptr;  // unset, or a colour EasyNet has no code for
  }
}

// A wire without that print entry counts as not inverted.
bool Inverted(const TImportWire& wire, int index) {
  const TRecWirePrinting* entry = wire.FindPrintEntry(index);
  return entry && entry->Inverted;
}

// One create element per entry of a collection.
void AddCreateElement(TExportEasyXmlDoc& doc, const char* element, const std::string& id) {
  // Each collection element holds only its ID.
  doc.OpenElement(element, "Action", "Create");
  doc.ValueLine("ID", id);
  doc.CloseElement();
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

std::string EasyNetKey(std::string_view text, bool keepEnd) {
  // An empty key becomes "X", so no key line is ever empty.
  if (text.empty()) {
    if (LogWanted(llInfo))
      LogInfo(kKeySource, "Schl\xFCsselfeld ist leer, ge\xE4ndert zu \"X\"");
    return "X";
  }
  std::string key(text);
  // Starts at index 1: the first character is kept as it is, and only later characters outside 32
  // to 126 become "_".
  for (size_t i = 1; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c < 32 || c > 126) key[i] = '_';
  }
  // With keepEnd, the first character and the last kEasyNetKeyLength - 1 characters remain;
  // otherwise the first kEasyNetKeyLength characters remain.
  if (key.size() > kEasyNetKeyLength) {
    if (keepEnd)
      key.erase(1, key.size() - kEasyNetKeyLength);
    else
      key.resize(kEasyNetKeyLength);
  }
  // Logged only when the key differs from the input.
  if (key != text && LogWanted(llInfo))
    LogInfo(kKeySource, "Schl\xFCssel \"" + std::string(text) + "\" wurde ge\xE4ndert zu \"" +
                            key + "\"");
  return key;
}

// ---------------------------------------------------------------------------
// THnxStringlistXML

std::string THnxStringlistXML::Escaped(std::string_view text, int& replaced) const {
  // Each byte is handled on its own, so the input is read as code-page bytes and not as UTF-8.
  const TCharTable& table = CharTable();
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    switch (table.kind[b]) {
      case ckPlain:
        out += c;
        break;
      case ckBlank:
        out += ' ';
        ++replaced;
        break;
      case ckMarkup:
        switch (c) {
          case '&': out += "&amp;"; break;
          case '<': out += "&lt;"; break;
          case '>': out += "&gt;"; break;
          case '"': out += "&quot;"; break;
          // The only markup character left for the default case is the apostrophe.
          default: out += "&apos;"; break;
        }
        break;
      case ckHigh:
        // A high byte is either converted to UTF-8 or written as a decimal reference: byte 0xE9
        // becomes "&#233;".
        if (Encoding == TXmlTextEncoding::Utf8) {
          out += Cp1252ToUtf8(std::string_view(&c, 1));
        } else {
          out += "&#";
          AppendInteger(out, table.codePoint[b]);
          out += ';';
        }
        break;
    }
  }
  return out;
}

// Every line ends in CR LF, and the line count used by Mark and RepeatSince grows with it.
void THnxStringlistXML::AddLine(std::string_view line) {
  text_.append(line);
  text_ += "\r\n";
  ++lineCount_;
}

void THnxStringlistXML::AppendText(std::string_view name, std::string_view text) {
  // With escaping off, the text is copied raw, control characters and markup included.
  if (!EscapeTexts) {
    text_.append(text);
    return;
  }
  // Most texts need no escaping: copy them as they are.
  const TCharTable& table = CharTable();
  // A scan that stops at the first byte needing escaping; plain texts are appended without
  // building a copy.
  bool plain = true;
  for (const char c : text)
    if (table.kind[static_cast<unsigned char>(c)] != ckPlain) {
      plain = false;
      break;
    }
  if (plain) {
    text_.append(text);
    return;
  }
  int replaced = 0;
  text_ += Escaped(text, replaced);
  // Only the blanked control characters are counted and logged; replaced markup is not.
  if (replaced > 0 && LogWanted(llWarn))
    LogWarn(kWriterSource, "\"" + std::string(name) + "\": " + std::to_string(replaced) +
                               " Steuerzeichen durch Leerzeichen ersetzt");
}

// The name is pushed so that CloseElement writes the matching closing tag; elementCount_ counts
// opened elements and is not lowered on close.
void THnxStringlistXML::OpenElement(std::string_view name) {
  text_ += '<';
  text_.append(name);
  text_ += ">\r\n";
  ++lineCount_;
  open_.emplace_back(name);
  ++elementCount_;
}

void THnxStringlistXML::OpenElement(std::string_view name, std::string_view attribute,
                                    std::string_view value) {
  text_ += '<';
  text_.append(name);
  text_ += ' ';
  text_.append(attribute);
  text_ += '=';
  // The attribute value goes through the same escaping as value lines, and is logged under the
  // attribute's name.
  if (QuoteAttributes) text_ += AttributeQuote;
  AppendText(attribute, value);
  if (QuoteAttributes) text_ += AttributeQuote;
  text_ += ">\r\n";
  ++lineCount_;
  open_.emplace_back(name);
  ++elementCount_;
}

void THnxStringlistXML::ValueLine(std::string_view name, std::string_view text) {
  text_.append(name);
  text_ += '=';
  if (QuoteValues) text_ += ValueQuote;
  AppendText(name, text);
  if (QuoteValues) text_ += ValueQuote;
  text_ += "\r\n";
  ++lineCount_;
}

// Integers need no escaping and are never quoted, even with QuoteValues set.
void THnxStringlistXML::ValueLine(std::string_view name, int64_t value) {
  text_.append(name);
  text_ += '=';
  AppendInteger(text_, value);
  text_ += "\r\n";
  ++lineCount_;
}

void THnxStringlistXML::CloseElement() {
  // Closing with nothing open writes nothing and only logs the assertion.
  if (open_.empty()) {
    LogAssert(kWriterSource, "CloseElement: kein Knoten offen");
    return;
  }
  text_ += "</";
  text_ += open_.back();
  text_ += ">\r\n";
  ++lineCount_;
  open_.pop_back();
}

void THnxStringlistXML::EndDocument() {
  // Closes every element still open, innermost first.
  if (open_.empty()) return;
  LogInfo(kWriterSource, "EndDocument: Einige Knoten werden zwangsweise geschlossen");
  while (!open_.empty()) CloseElement();
}

void THnxStringlistXML::Clear() {
  text_.clear();
  open_.clear();
  lineCount_ = 0;
  elementCount_ = 0;
}

// Records the text length, the line count and the depth of open elements, which RepeatSince
// compares against.
THnxStringlistXML::TMark THnxStringlistXML::Mark() const {
  return {text_.size(), lineCount_, OpenCount()};
}

void THnxStringlistXML::RepeatSince(const TMark& mark, int64_t times) {
  // The text since the mark must have closed every element it opened; otherwise its copies would
  // nest inside each other.
  if (mark.open != OpenCount() || mark.offset > text_.size())
    throw std::logic_error("THnxStringlistXML::RepeatSince: lines not balanced");
  // Zero or fewer copies leaves the text unchanged, so a repeat of 1 in WriteWireData writes the
  // item once.
  if (times <= 0) return;
  const size_t size = text_.size() - mark.offset;
  const int lines = lineCount_ - mark.lines;
  // Reserves room for all copies at once. Example: an item of 12 lines repeated 3 more times adds
  // 36 lines.
  text_.reserve(text_.size() + size * static_cast<size_t>(times));
  for (int64_t n = 0; n < times; ++n) text_.append(text_, mark.offset, size);
  lineCount_ += lines * static_cast<int>(times);
}

// ---------------------------------------------------------------------------
// TExportEasyXmlDoc

TExportEasyXmlDoc::TExportEasyXmlDoc() { Encoding = TXmlTextEncoding::AsciiReferences; }

void TExportEasyXmlDoc::CloseElement() {
  // Tested before the base call, which removes the element from the stack.
  const bool outermost = OpenCount() == 1;
  THnxStringlistXML::CloseElement();
  // The NUL line follows each outermost element, such as every Order, Article, Wire or Crimp
  // element.
  if (outermost) AddLine(std::string_view("\0", 1));
}

// ---------------------------------------------------------------------------
// TEasyNetWire

TEasyNetWire::TEasyNetWire(bool allowZeroLength, bool allowEmptyNumbers)
    : TImportWire(allowZeroLength, allowEmptyNumbers) {}

void TEasyNetWire::SetPrintLayoutId(std::string_view id) { printLayoutId_ = ShortText(id); }

bool TEasyNetWire::PrepareForExport() {
  const bool valid = TImportWire::PrepareForExport();
  // Strip types are decided only for ends without a contact; the base result is returned
  // unchanged.
  if (ContactRight().empty()) DecideFrontStripType();
  if (ContactLeft().empty()) DecideRearStripType();
  return valid;
}

void TEasyNetWire::AssignWire(const TImportWire& source) {
  // Assigning a wire to itself does nothing.
  if (&source == this) return;
  TImportWire::AssignWire(source);
  if (const auto* easyNet = dynamic_cast<const TEasyNetWire*>(&source))
    printLayoutId_ = easyNet->printLayoutId_;
}

// ---------------------------------------------------------------------------
// TEasyNetWirelist

void TEasyNetWirelist::SetTitle(std::string_view title) { title_ = ShortText(title); }

std::unique_ptr<TImportWire> TEasyNetWirelist::NewWire(bool allowZeroLength,
                                                       bool allowEmptyNumbers) {
  return std::make_unique<TEasyNetWire>(allowZeroLength, allowEmptyNumbers);
}

void TEasyNetWirelist::AssignProperties(const TImportList& source) {
  TImportList::AssignProperties(source);
  if (const auto* easyNet = dynamic_cast<const TEasyNetWirelist*>(&source))
    title_ = easyNet->title_;
}

bool TEasyNetWirelist::SetupChanged(const TImportWire& a, const TImportWire& b) const {
  const auto differ = [](const std::string& x, const std::string& y) {
    // A field that is empty on either side never counts as a change: contact "A" against "" is no
    // change, while "A" against "B" is one.
    return !x.empty() && !y.empty() && x != y;
  };
  return MaterialDiffers(a, b) || differ(a.ContactRight(), b.ContactRight()) ||
         differ(a.ContactLeft(), b.ContactLeft());
}

// ---------------------------------------------------------------------------
// TExportEasyNet

TExportEasyNet::TExportEasyNet(const std::string& name, bool append)
    : TExportPluginOf(name, append) {}

TExportEasyNet::~TExportEasyNet() = default;

std::string TExportEasyNet::ClassDescription() { return Translate("Easy-Net XML files"); }

TExportCapabilities TExportEasyNet::ClassCapabilities() {
  TExportCapabilities capabilities;
  // The same machine type is used by TExportEasyNetCC36, which derives its capabilities from this
  // exporter's settings.
  capabilities.MachineType = 7;
  return capabilities;
}

void TExportEasyNet::StartRun() {
  // Drops any documents a failed earlier run left behind and restarts the record of this run's
  // files.
  DropDocuments();
  runFiles_.Clear();
}

// Clears only the per-list state; DropDocuments and StartRun do not clear the material, seal,
// print-layout and terminal sets.
void TExportEasyNet::DropDocuments() {
  orderDoc_.Clear();
  articleDoc_.Clear();
  list_ = nullptr;
  listKey_.clear();
}

std::string TExportEasyNet::ListFilePath(std::string_view listName, std::string_view ext) const {
  // When files are not named after lists, or the name cleans to nothing, the name is the extension
  // without its leading point, such as "articles.xml"; otherwise it is the cleaned list name
  // followed by the extension.
  const std::string cleaned = FilesNamedAfterList ? ExportFileName(listName, false, false) : "";
  if (cleaned.empty()) return ConfinedPath(TargetPath, ext.substr(1));
  return ConfinedPath(TargetPath, cleaned, ext);
}

std::string TExportEasyNet::ArticleFilePath(std::string_view listName) const {
  return ListFilePath(listName, ".articles.xml");
}

std::string TExportEasyNet::OrderFilePath(std::string_view listName) const {
  return ListFilePath(listName, ".orders.xml");
}

void TExportEasyNet::WriteListData(TImportList& list) {
  TExportPlugin::WriteListData(list);
  // Dropped first, so text left from a list that was begun and never closed is discarded here.
  DropDocuments();  // an unfinished list never reaches the files
  list_ = &list;
  listKey_ = Key(list.ListName());

  // Positions are renumbered 1, 2, 3, ... in list order, which overwrites any earlier PositionNo;
  // WriteItem uses them for "Pos. <n>" names.
  int32_t position = 1;
  for (const auto& wire : list) wire->PositionNo = position++;

  if (WriteOrders) {
    const auto* easyNet = dynamic_cast<const TEasyNetWirelist*>(&list);
    const std::string& title = easyNet ? easyNet->Title() : std::string();
    TExportEasyXmlDoc& d = orderDoc_;
    d.OpenElement("Order", "Action", "Create");
    d.ValueLine("ID", Key(list.BaseName()));
    d.ValueLine("ArticleID", listKey_);
    d.ValueLine("Name", title.empty() ? list.ListName() : title);
    // Computed in 64 bits: Total 50 with 4 wires gives 200.
    d.ValueLine("ProductionSize", static_cast<int64_t>(list.Total) * list.Count());
    d.ValueLine("BatchSize", list.BatchSize);
    // Sequence 1 writes "0"; any other sequence writes "1".
    d.ValueLine("WireListToBatch", list.Sequence == 1 ? "0" : "1");
    d.ValueLine("INFO", list.Desc());
    d.CloseElement();
  }
  // Left open: the items are added inside it, and EndDocument closes it at CloseList.
  articleDoc_.OpenElement("Article", "Action", "Create");
}

void TExportEasyNet::WriteWireData(TImportWire& wire) {
  TExportPlugin::WriteWireData(wire);
  auto* easyNet = dynamic_cast<TEasyNetWire*>(&wire);
  // The item needs the print layout id that only TEasyNetWire holds.
  if (!easyNet) throw EHnxError(this, "TExportEasyNet.AddFont: Falsche Kabelklasse", 0);
  // Without an open Article element, WriteListData has not run for this list, or its documents
  // were dropped.
  if (articleDoc_.OpenCount() == 0)
    throw EHnxError(this, "TExportEasyNet: Kabel ohne begonnene Liste", 0);

  materials_.AddFromWire(wire);
  for (const std::string* seal : {&wire.SealLeft(), &wire.SealRight()})
    if (!seal->empty()) seals_.insert(*seal);
  // Inserted even when the id is empty, so the print-layout file also holds an entry for it.
  printLayouts_.insert(easyNet->PrintLayoutId());
  terminals_.AddFromWire(wire);

  const TImportList& list = wire.Owner ? *wire.Owner : *list_;
  int64_t repeat = 1;
  // Repeats only when the batch size divides the total: Total 100 with BatchSize 25 gives 4 items,
  // while Total 100 with BatchSize 30 gives 1.
  if (list.BatchSize > 1 && list.BatchSize < list.Total && list.Total % list.BatchSize == 0)
    repeat = list.Total / list.BatchSize;

  const THnxStringlistXML::TMark mark = articleDoc_.Mark();
  WriteItem(*easyNet, list);
  // The item just written is copied repeat - 1 more times.
  articleDoc_.RepeatSince(mark, repeat - 1);
}

void TExportEasyNet::WriteItem(TEasyNetWire& wire, const TImportList& list) {
  TExportEasyXmlDoc& d = articleDoc_;
  d.OpenElement("WIRELISTITEM");
  // Uses the key cached in WriteListData when the wire belongs to the current list.
  d.ValueLine("ID", &list == list_ ? listKey_ : Key(list.ListName()));
  // The generated article number is stored on the wire itself, not only in the output.
  if (wire.ArticleNo().empty())
    wire.SetArticleNo(!wire.Label().empty() ? wire.Label()
                                            : "Pos. " + std::to_string(wire.PositionNo));
  d.ValueLine("Name", Key(wire.ArticleNo()));
  d.ValueLine("WireID", Key(wire.GetMaterialNumber()));
  d.ValueLine("WireLength", Tenths(wire.CutLength));

  const bool frontContact = !wire.ContactRight().empty();
  const bool rearContact = !wire.ContactLeft().empty();
  // With OmitStripWithContact, an end with a contact gets an empty value: a front strip of 5
  // without a contact and a rear end with a contact give "5.00,".
  const auto stripValue = [this](bool contact, double length) {
    return OmitStripWithContact && contact ? std::string() : LengthText(length);
  };
  const double frontStrip = wire.GetFrontStrip(2);
  const double rearStrip = wire.GetRearStrip(2);
  d.ValueLine("StrippingLength",
              stripValue(frontContact, frontStrip) + "," + stripValue(rearContact, rearStrip));
  // Without a strip, a pull-off is written as 0.
  const double frontPulloff = frontStrip == 0 ? 0 : wire.GetFrontPulloff(2);
  const double rearPulloff = rearStrip == 0 ? 0 : wire.GetRearPulloff(2);
  d.ValueLine("PullOffLength",
              stripValue(frontContact, frontPulloff) + "," + stripValue(rearContact, rearPulloff));
  // Layer 3 values are only logged, never written.
  if (wire.GetFrontStrip(3) != 0 || wire.GetRearStrip(3) != 0)
    LogInfoObj(this, "Aeussere Abisolierung wird nicht unterst\xFCtzt");

  if (SealTerminalLines) {
    if (!wire.SealRight().empty() || !wire.SealLeft().empty())
      d.ValueLine("SealID", wire.SealRight() + "," + wire.SealLeft());
    if (frontContact || rearContact) {
      // The names are only logged when too long; they are written in full.
      const std::string right = frontContact ? wire.ContactRight() + "-R" : std::string();
      const std::string left = rearContact ? wire.ContactLeft() + "-L" : std::string();
      for (const std::string* terminal : {&right, &left})
        if (terminal->size() > kEasyNetKeyLength)
          LogInfoObj(this, "Name des Kontakts ist zu lang: \"" + *terminal + "\"");
      d.ValueLine("TerminalID", right + "," + left);
    }
  }
  d.ValueLine("PrinterLayoutID", wire.PrintLayoutId());

  const bool side2AndContinuous = Inverted(wire, piSide2) && Inverted(wire, piContinuous);
  // 2 when side 2, continuous and side 1 are all inverted; 1 when only side 2 and continuous are;
  // 0 in every other case.
  d.ValueLine("WireText_Layout", side2AndContinuous && Inverted(wire, piSide1) ? 2
                                 : side2AndContinuous                        ? 1
                                                                             : 0);
  // Begin is print entry side 1 and End is side 2, the reverse of their order in the layout test
  // above.
  const struct {
    int index;
    const char* text;
    const char* distance;
  } texts[] = {{piSide1, "WireText_Begin_Text", "WireText_Begin_Distance"},
               {piContinuous, "WireText_Endless_Text", "WireText_Endless_Distance"},
               {piSide2, "WireText_End_Text", "WireText_End_Distance"}};
  for (const auto& t : texts) {
    const TRecWirePrinting* entry = wire.FindPrintEntry(t.index);
    // An entry without text writes neither its text nor its distance.
    if (!entry || entry->Text.empty()) continue;
    d.ValueLine(t.text, entry->Text);
    d.ValueLine(t.distance, entry->Distance);
  }
  d.CloseElement();
}

std::unique_ptr<TImportList> TExportEasyNet::CreateList() {
  auto list = std::make_unique<TEasyNetWirelist>();
  list->AssignProperties(*ListTemplate);
  list->SetListName(Name);
  list->ExportPlugin = this;
  return list;
}

void TExportEasyNet::WriteWireFile() const {
  TExportEasyXmlDoc doc;
  for (int m = 0; m < materials_.Count(); ++m) {
    const TRecWireMaterial& material = *materials_.Items(m);
    doc.OpenElement("Wire", "Action", "Create");
    doc.ValueLine("ID", Key(material.Name()));
    if (MaterialColors) {
      std::string codes;
      // The codes of the material's colours, joined by commas; colours without a code are skipped,
      // and the line is left out when none remain.
      for (int i = 0; i < TRecWireMaterial::ColorCount(); ++i) {
        const char* code = EasyNetColorCode(material.GetColor(i));
        if (!code) continue;
        if (!codes.empty()) codes += ',';
        codes += code;
      }
      if (!codes.empty()) doc.ValueLine("Color", codes);
    }
    doc.CloseElement();
  }
  // The whole file is rewritten from everything gathered so far, not appended to.
  WriteFileAtomic(TargetPath + "wires.xml", doc.Text());
}

void TExportEasyNet::WritePrintLayoutFile() const {
  TExportEasyXmlDoc doc;
  for (const std::string& id : printLayouts_) AddCreateElement(doc, "PrinterLayout", Key(id));
  WriteFileAtomic(TargetPath + "printlayouts.xml", doc.Text());
}

void TExportEasyNet::WriteTerminalAndSealFiles() const {
  TExportEasyXmlDoc terminals;
  for (int t = 0; t < terminals_.Count(); ++t)
    AddCreateElement(terminals, "Crimp", terminals_.Items(t)->Key());
  WriteFileAtomic(TargetPath + "terminals.xml", terminals.Text());
  TExportEasyXmlDoc seals;
  for (const std::string& seal : seals_) AddCreateElement(seals, "Seal", seal);
  WriteFileAtomic(TargetPath + "seals.xml", seals.Text());
}

void TExportEasyNet::CloseList(TImportList& list) {
  // An empty article document means no list was begun or its documents were already dropped:
  // nothing is written.
  if (articleDoc_.LineCount() == 0) return;  // no list begun
  // Drops the documents after the writes, and also when one of them throws, so the next list
  // starts empty.
  struct TDrop {
    TExportEasyNet& exporter;
    ~TDrop() { exporter.DropDocuments(); }
  } drop{*this};

  runFiles_.PrepareFolder(TargetPath);
  // The collection files are rewritten before this list's blocks are appended.
  if (WriteWireFiles) {
    WriteWireFile();
    WritePrintLayoutFile();
  }
  if (TerminalSealFiles) WriteTerminalAndSealFiles();
  // Closes the Article element and anything else still open before the text is appended.
  articleDoc_.EndDocument();
  // Appended as one block, so earlier lists already in the file stay and other runs cannot
  // interleave with this one.
  AppendFileBlock(ArticleFilePath(list.ListName()), articleDoc_.Text());
  if (WriteOrders && orderDoc_.LineCount() > 0)
    AppendFileBlock(OrderFilePath(list.ListName()), orderDoc_.Text());
}

void TExportEasyNet::CancelList(TImportList& list) {
  if (articleDoc_.LineCount() > 0)
    LogWarnObj(this, "Liste \"" + list.ListName() + "\" abgebrochen, nichts geschrieben");
  DropDocuments();
}

// ---------------------------------------------------------------------------
// TExportEasyNetCC36

TExportEasyNetCC36::TExportEasyNetCC36(const std::string& name, bool append)
    : TExportPluginOf(name, append) {
  // This variant writes colour codes and seal and terminal lines, but no terminal or seal files.
  MaterialColors = true;
  SealTerminalLines = true;
  TerminalSealFiles = false;
}

std::string TExportEasyNetCC36::ClassDescription() {
  return Translate("Easy-Net files for CrimpCenter36");
}

}  // namespace hnx
