/*
 * Writes one tab-separated text file per wire list. As wires are added, TCSWinWirelist::AddWire
 * switches on the optional columns each one needs. WriteListData turns that column set into the
 * header line, and WriteWireData writes one line per wire through TLine, testing the same columns
 * in the same order so that each cell sits under its caption. The header therefore covers only
 * wires added before WriteListData runs. CloseList puts fixed head lines in front, writes the file
 * atomically under a name that runFiles_ keeps unique within the run, and resets the column set
 * whether or not the write succeeds.
 */
#include "exporters/export_cswin.h"

#include <cmath>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "importers/cayman_com.h"
#include "model/rec_wireprinting.h"

namespace hnx {

namespace {

// One row per marker in kMarkers order, with the three captions of that marker's position,
// attributes and text cells.
const char* const kMarkerCaptions[3][3] = {
    {"Marker left position", "Marker left attributes", "Marker left text"},
    {"Marker continuous position", "Marker continuous attributes", "Marker continuous text"},
    {"Marker right position", "Marker right attributes", "Marker right text"},
};

// The markers in file order with their print entries: left is side 2.
struct TMarker {
  TCSWinColumn column;
  int entry;
};
// Left is print entry piSide2 and right is piSide1, the same pairing AddWire uses when it switches
// on the marker columns.
constexpr TMarker kMarkers[3] = {
    {cswMarkerLeft, piSide2}, {cswMarkerContinuous, piContinuous}, {cswMarkerRight, piSide1}};

// One wire line under construction.
class TLine {
 public:
  // Holds references only: the buffer and the wire must outlive the line object.
  TLine(TTextBuffer& out, const TObject* exporter, const TImportWire& wire)
      : out_(out), exporter_(exporter), wire_(wire) {}

  // A text that must stay one cell of one line.
  void Text(std::string_view value) {
    Separate();
    int replaced = 0;
    for (const char c : value) {
      // Any of these would start a new cell or line in the file. For example "A\tB" is written as
      // "A B" and one replacement is logged.
      if (c == '\t' || c == '\r' || c == '\n' || c == '\0') {
        out_.Add(' ');
        ++replaced;
      } else {
        out_.Add(c);
      }
    }
    // cells_ was already advanced by Separate, so the logged column number counts from 1: a
    // replacement in the first cell is logged as column 1.
    if (replaced > 0 && LogWanted(llWarn))
      LogWarnObj(exporter_, "Spalte " + std::to_string(cells_) + " von \"" + wire_.ArticleNo() +
                                "\": " + std::to_string(replaced) +
                                " Tabulatoren oder Zeilenumbr\xFC" "che durch Leerzeichen ersetzt");
  }
  void Literal(std::string_view value) {
    Separate();
    out_.Add(value);
  }
  void Integer(int64_t value) {
    Separate();
    out_.AddInteger(value);
  }
  // Strip and pull-off values: two decimals, ".".
  void Fixed(double value) {
    Separate();
    out_.AddFixed(value, 2, '.');
  }
  // Writes only the separator, which keeps every later cell in its column.
  void Empty() { Separate(); }

 private:
  void Separate() {
    // Post-increment: the first cell gets no tab, and every later cell gets one tab in front.
    if (cells_++ > 0) out_.Add('\t');
  }

  TTextBuffer& out_;
  const TObject* exporter_;
  const TImportWire& wire_;
  int cells_ = 0;
};

}  // namespace

// Rows are the rear end (left) and columns the front end (right).
std::string CSWinStrippingType(const TImportWire& wire) {
  // [left][right]: 0 no strip, 1 strip without pull-off, 2 strip and pull-off.
  static const char* const kTypes[3][3] = {
      {"1", "2a", "3"}, {"4", "6a", "7"}, {"5", "8a", "9"}};
  // A pull-off counts only when there is a strip: strip 0 with pull-off 2 gives 0, strip 5 with
  // pull-off 0 gives 1, and strip 5 with pull-off 2 gives 2.
  const auto state = [](double strip, double pullOff) { return strip <= 0 ? 0 : pullOff > 0 ? 2 : 1; };
  // Example: rear strip 5 without pull-off gives row 1, and front strip 5 with pull-off 2 gives
  // column 2, so the result is "7".
  return kTypes[state(wire.GetRearStrip(2), wire.GetRearPulloff(2))]
               [state(wire.GetFrontStrip(2), wire.GetFrontPulloff(2))];
}

// ---------------------------------------------------------------------------
// TCSWinWire

void TCSWinWire::Clear() {
  TImportWire::Clear();
  // Back to the same values as the member initialisers.
  FontNumber = 7;
  StyleText.clear();
  InkColour = "sw";
}

void TCSWinWire::AssignWire(const TImportWire& source) {
  TImportWire::AssignWire(source);
  // Only a source of the same class supplies font values; any other wire leaves this wire's values
  // unchanged.
  if (const auto* cswin = dynamic_cast<const TCSWinWire*>(&source)) {
    FontNumber = cswin->FontNumber;
    StyleText = cswin->StyleText;
    InkColour = cswin->InkColour;
  }
}

// ---------------------------------------------------------------------------
// TCSWinWirelist

void TCSWinWirelist::InitHeader() {
  TImportList::InitHeader();
  ResetColumns();
}

void TCSWinWirelist::ResetColumns() {
  Columns.reset();
  // Bits 0 to 5 include cswLeftStrip (4) and cswRightStrip (5), so both strip columns are on from
  // the start.
  for (int i = 0; i <= 5; ++i) Columns.set(i);
  FontSize = 7;
  Area.clear();
}

std::unique_ptr<TImportWire> TCSWinWirelist::NewWire(bool allowZeroLength, bool allowEmptyNumbers) {
  return std::make_unique<TCSWinWire>(allowZeroLength, allowEmptyNumbers);
}

int TCSWinWirelist::AddWire(std::unique_ptr<TImportWire> wire) {
  // The reference is taken before the pointer is moved into the base list.
  TImportWire& added = *wire;
  const int index = TImportList::AddWire(std::move(wire));
  if (const auto* cswin = dynamic_cast<const TCSWinWire*>(&added)) {
    // The last wire added decides the list's font size and area; an ink colour other than "sw" or
    // "ws" leaves the area as it was.
    FontSize = cswin->FontNumber;
    if (cswin->InkColour == "sw")
      Area = "I";
    else if (cswin->InkColour == "ws")
      Area = "I2";
  }
  Columns.set(cswLeftStrip);
  Columns.set(cswRightStrip);
  // Columns are only switched on here, never off, until ResetColumns: one wire with Multiplier 3
  // adds the quantity column, and every other wire then writes its own multiplier there.
  if (added.Multiplier > 1) Columns.set(cswQuantity);
  if (added.LeadBatch > 0) Columns.set(cswBatchQuantity);
  if (added.GetRearPulloff(2) > 0) Columns.set(cswLeftPartialStrip);
  if (added.GetFrontPulloff(2) > 0) Columns.set(cswRightPartialStrip);
  // A marker column needs an entry with non-empty text; wires without one write three empty cells
  // for it.
  const auto hasText = [&added](int index) {
    const TRecWirePrinting* entry = added.FindPrintEntry(index);
    return entry && !entry->Text.empty();
  };
  if (hasText(piSide2)) Columns.set(cswMarkerLeft);
  if (hasText(piContinuous)) Columns.set(cswMarkerContinuous);
  if (hasText(piSide1)) Columns.set(cswMarkerRight);
  return index;
}

// ---------------------------------------------------------------------------
// TExportCSWin

TExportCSWin::TExportCSWin(const std::string& name, bool append) : TExportPluginOf(name, append) {}

TExportCSWin::~TExportCSWin() = default;

std::string TExportCSWin::ClassDescription() {
  return Translate("Cayman CSWin files for ASCII import");
}

TExportCapabilities TExportCSWin::ClassCapabilities() {
  TExportCapabilities capabilities;
  capabilities.MachineType = 8;
  capabilities.AllowsFileNameOptions = true;
  return capabilities;
}

void TExportCSWin::StartRun() {
  // Both are cleared, so the "_2" numbering and the collected lines start fresh with each run.
  lines_.Clear();
  runFiles_.Clear();
}

void TExportCSWin::EndRun() {
  runFiles_.Clear();
  runFiles_.Finish();
}

std::string TExportCSWin::FileName(std::string_view listName) const {
  // A list without a name, or one whose name leaves no file name ("K1\"
  // without subfolders), is named after the exporter.
  for (const std::string_view name : {listName, std::string_view(Name)}) {
    // Without AllowSubdirs, only the last path element of a name is used.
    const std::string element = AllowSubdirs ? std::string(name) : LastPathElement(name);
    std::string cleaned = ExportFileName(element, AllowSubdirs, false);
    // A result that is empty or made only of backslashes names no file, so the next candidate is
    // tried.
    if (cleaned.find_first_not_of('\\') != std::string::npos) return cleaned;
  }
  return "_";
}

std::string TExportCSWin::FilePath(std::string_view listName) const {
  // runFiles_ adds "_2", "_3", ... when an earlier list of this run already claimed the same path.
  return runFiles_.PathFor(TargetPath, FileName(listName), ".txt");
}

bool TExportCSWin::ListExists(const std::string& listName) {
  return FileIsPresent(FilePath(listName));
}

void TExportCSWin::WriteListData(TImportList& list) {
  // Cleared here so that lines of an earlier list never reach this list's file.
  lines_.Clear();
  auto* cswin = dynamic_cast<TCSWinWirelist*>(&list);
  // For a list of another class no header is built; CloseList then writes an empty header line.
  if (!cswin) return;
  std::string header = "Name\tPart\tLength\tStyle";
  static const char* const kCaptions[] = {"Left strip", "Right strip", "Quantity", "Batch quantity"};
  // Relies on cswLeftStrip through cswBatchQuantity being consecutive (4 to 7): the caption index
  // is the column minus 4.
  for (int column = cswLeftStrip; column <= cswBatchQuantity; ++column)
    if (cswin->Columns.test(column)) header += std::string("\t") + kCaptions[column - cswLeftStrip];
  header += "\tStripping type";
  // The percentage column is present whenever either partial column is; WriteWireData writes the
  // literal "0" into it.
  if (cswin->Has(cswLeftPartialStrip) || cswin->Has(cswRightPartialStrip)) {
    header += "\tPartial strip %";
    // Right comes before left, the same order that WriteWireData uses.
    if (cswin->Has(cswRightPartialStrip)) header += "\tRight partial strip";
    if (cswin->Has(cswLeftPartialStrip)) header += "\tLeft partial strip";
  }
  for (int m = 0; m < 3; ++m)
    if (cswin->Has(kMarkers[m].column))
      for (const char* caption : kMarkerCaptions[m]) header += std::string("\t") + caption;
  if (cswin->Has(cswAutoRotation)) header += "\tAuto rotation";
  // Stored on the list, where CloseList reads it.
  cswin->HeaderLine = std::move(header);
}

void TExportCSWin::WriteWireData(TImportWire& wire) {
  TExportPlugin::WriteWireData(wire);
  const auto* list = dynamic_cast<const TCSWinWirelist*>(wire.Owner);
  if (!wire.Owner) throw EIAppError(this, "ImportWire.Parent not assigned", 0);
  const auto* cswin = dynamic_cast<const TCSWinWire*>(&wire);
  // When the owner is not a TCSWinWirelist, every optional column counts as off and only the fixed
  // cells are written.
  const auto has = [list](TCSWinColumn column) { return list && list->Has(column); };

  TLine line(lines_, this, wire);
  // The name cell takes the article number, or else the label, with the position in the Part cell;
  // without either, the name is "Pos. <n>" and the Part cell stays empty.
  if (!wire.ArticleNo().empty() || !wire.Label().empty()) {
    line.Text(!wire.ArticleNo().empty() ? wire.ArticleNo() : wire.Label());
    line.Integer(wire.PositionNo);
  } else {
    line.Text("Pos. " + std::to_string(wire.PositionNo));
    line.Empty();
  }
  // Rounded to whole units; under the default rounding mode, 12.5 gives 12 and 13.5 gives 14.
  line.Integer(static_cast<int64_t>(std::nearbyint(wire.CutLength)));
  line.Text(TRecCaymanUtility::CaymanMaterialName(wire));
  if (has(cswLeftStrip)) line.Fixed(wire.GetRearStrip(2));
  if (has(cswRightStrip)) line.Fixed(wire.GetFrontStrip(2));
  if (has(cswQuantity)) line.Integer(wire.Multiplier);
  if (has(cswBatchQuantity)) line.Integer(wire.LeadBatch);
  // Always written, matching the header's unconditional "Stripping type".
  line.Literal(CSWinStrippingType(wire));
  if (has(cswLeftPartialStrip) || has(cswRightPartialStrip)) {
    line.Literal("0");
    if (has(cswRightPartialStrip)) line.Fixed(wire.GetFrontPulloff(2));
    if (has(cswLeftPartialStrip)) line.Fixed(wire.GetRearPulloff(2));
  }
  for (const TMarker& marker : kMarkers) {
    if (!has(marker.column)) continue;
    const TRecWirePrinting* entry = wire.FindPrintEntry(marker.entry);
    if (entry && !entry->Text.empty()) {
      line.Integer(entry->Distance);
      // The attributes cell is the wire's style text plus "HV" when the entry is inverted: for
      // example "TB" becomes "TBHV".
      line.Text((cswin ? cswin->StyleText : std::string()) + (entry->Inverted ? "HV" : ""));
      line.Text(entry->Text);
    } else {
      line.Empty();
      line.Empty();
      line.Empty();
    }
  }
  lines_.EndLine();
}

std::unique_ptr<TImportList> TExportCSWin::CreateList() {
  auto list = std::make_unique<TCSWinWirelist>();
  list->AssignProperties(*ListTemplate);
  list->SetListName(Name);
  // Set after the template is copied, so each new list starts at font size 7.
  list->FontSize = 7;
  list->ExportPlugin = this;
  return list;
}

void TExportCSWin::CloseList(TImportList& list) {
  const auto* cswin = dynamic_cast<const TCSWinWirelist*>(&list);
  TTextBuffer head;
  head.Add("Import\tASCII");
  head.EndLine();
  head.Add("Units\tmm");
  head.EndLine();
  // The Area and Font size lines are written only when at least one marker column is on.
  if (cswin && (cswin->Has(cswMarkerLeft) || cswin->Has(cswMarkerContinuous) ||
                cswin->Has(cswMarkerRight))) {
    head.Add("Area\t" + cswin->Area);
    head.EndLine();
    head.Add("Font size\t");
    head.AddInteger(cswin->FontSize);
    head.EndLine();
  }
  if (cswin) head.Add(cswin->HeaderLine);
  head.EndLine();

  // Whatever happens below, the list is done: its lines and columns go.
  struct TDone {
    TTextBuffer& lines;
    TImportList& list;
    // Runs on the normal return and when the write throws, so the next list never inherits this
    // list's lines or columns.
    ~TDone() {
      lines.Clear();
      if (auto* done = dynamic_cast<TCSWinWirelist*>(&list)) done->ResetColumns();
    }
  } done{lines_, list};
  const std::string path = FilePath(list.ListName());
  // The target folder (or a subfolder of the list's name) may not exist yet;
  // a folder that cannot be made shows in the writer's error.
  ForceDirectories(ExtractFilePath(path));
  runFiles_.PrepareFolder(ExtractFilePath(path));
  // The file only replaces the older one at Commit; a throw before that leaves the older file as
  // it was.
  TAtomicFile file(path, runFiles_.Batch());
  head.FlushTo(file);
  lines_.FlushTo(file);
  file.Commit();
  // Claimed only after a successful commit, so a later list with the same name gets a suffix, and
  // a failed write claims nothing.
  runFiles_.Claim(path);
}

void TExportCSWin::CancelList(TImportList& list) {
  if (!lines_.Empty())
    LogWarnObj(this, "Liste \"" + list.ListName() + "\" abgebrochen, Datei nicht geschrieben");
  lines_.Clear();
  // Reset just as in CloseList, because the driver fills the same list object again for the next
  // list.
  if (auto* done = dynamic_cast<TCSWinWirelist*>(&list)) done->ResetColumns();
}

}  // namespace hnx
