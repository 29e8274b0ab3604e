/*
 * Writes each wire list as a semicolon-separated Metzner AM1000 file. WriteWireData turns every
 * wire into one product line through TLine and appends it to lines_, which all calls for the
 * current list share. CloseList writes the two head lines and the collected lines to the path that
 * FilePath picks, and CancelList drops them instead. StartRun clears lines_ and the run's claimed
 * names, which later lists of the same name avoid with "_2", "_3".
 */
#include "exporters/export_metzner.h"

#include <charconv>
#include <cmath>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/rec_wireprinting.h"

namespace hnx {

// Cells are positional, so WriteWireData fills them in exactly this order; for example, cell 23
// (product_print_text_start) takes the side-1 text.
const char* const kMetznerColumns[kMetznerColumnCount] = {
    "cable_name",
    "product_name",
    "product_length",
    "part_current_quantity",
    "part_target_quantity",
    "product_target_quantity",
    "part_batch_size",
    "product_already_produced",
    "product_end_detection",
    "product_cut_enabled_left_s1",
    "product_cut_enabled_left_s2",
    "product_cut_enabled_left_s3",
    "product_cut_enabled_right_s1",
    "product_cut_enabled_right_s2",
    "product_cut_enabled_right_s3",
    "product_cut_slice_left_s1",
    "product_cut_slice_right_s1",
    "product_cut_position_left_s1",
    "product_cut_position_right_s1",
    "product_pull_length_left_s1",
    "product_pull_length_right_s1",
    "product_multicut_slice_left",
    "product_print_text_start",
    "product_print_distance_start",
    "product_print_repeat_start",
    "product_print_spacing_start",
    "product_print_reverse_start",
    "product_print_reverse_strip_start",
    "product_print_text_mid",
    "product_print_spacing_mid",
    "product_print_reverse_mid",
    "product_print_mode_mid",
    "product_print_reverse_strip_end",
    "product_print_text_end",
    "product_print_distance_end",
    "product_print_repeat_end",
    "product_print_spacing_end",
    "product_print_reverse_end",
    "product_print_font",
    "product_print_draft_mode",
    "product_print_bold",
    "product_print_negative",
    "product_print_printer",
    "product_print_font_height",
    "product_print_character_width",
    "product_print_font_size",
    "product_print_flighttime",
    // One column: the machine's own name runs two words together.
    "product_encoder_activatecable_description",
    "cable_belt_open",
    "cable_belt_closed",
    "cable_number_slices",
    "cable_color_s1",
    "cable_color_s2",
    "cable_color_s3",
    "cable_diameter",
    "cable_diameter_s1",
    "cable_diameter_s2",
    "cable_diameter_s3",
    "cable_cutdepth_s1",
    "cable_cutdepth_s2",
    "cable_cutdepth_s3",
    "cable_pulldepth_s1",
    "cable_pulldepth_s2",
    "cable_pulldepth_s3",
    "cable_cuttime_s1",
    "cable_cuttime_s2",
    "cable_cuttime_s3",
    "cable_knife_default",
    "cable_knife_rotative",
    "cable_knife_extra",
    "cable_outlet_default",
    "cable_outlet_rotative",
    "cable_knifelength_extra",
    "cable_cutspeed_default",
    "cable_knifespeed_default",
    "cable_knifespeed_rotative",
    "cable_rotspeed_rotative",
    "cable_kniferadius_default",
    "cable_kniferadius_extra",
    "cable_extended_parameters",
    "cable_cutdepth_s1_default_left",
    "cable_cutdepth_s2_default_left",
    "cable_cutdepth_s3_default_left",
    "cable_cutdepth_s1_default_right",
    "cable_cutdepth_s2_default_right",
    "cable_cutdepth_s3_default_right",
    "cable_pulldepth_s1_default_left",
    "cable_pulldepth_s2_default_left",
    "cable_pulldepth_s3_default_left",
    "cable_pulldepth_s1_default_right",
    "cable_pulldepth_s2_default_right",
    "cable_pulldepth_s3_default_right",
    "cable_cuttime_s1_default_left",
    "cable_cuttime_s2_default_left",
    "cable_cuttime_s3_default_left",
    "cable_cuttime_s1_default_right",
    "cable_cuttime_s2_default_right",
    "cable_cuttime_s3_default_right",
    "cable_cutdepth_s1_extra_left",
    "cable_cutdepth_s2_extra_left",
    "cable_cutdepth_s3_extra_left",
    "cable_cutdepth_s1_extra_right",
    "cable_cutdepth_s2_extra_right",
    "cable_cutdepth_s3_extra_right",
    "cable_pulldepth_s1_extra_left",
    "cable_pulldepth_s2_extra_left",
    "cable_pulldepth_s3_extra_left",
    "cable_pulldepth_s1_extra_right",
    "cable_pulldepth_s2_extra_right",
    "cable_pulldepth_s3_extra_right",
    "cable_cuttime_s1_extra_left",
    "cable_cuttime_s2_extra_left",
    "cable_cuttime_s3_extra_left",
    "cable_cuttime_s1_extra_right",
    "cable_cuttime_s2_extra_right",
    "cable_cuttime_s3_extra_right",
    "cable_cutdepth_s1_rotative_left",
    "cable_cutdepth_s2_rotative_left",
    "cable_cutdepth_s3_rotative_left",
    "cable_cutdepth_s1_rotative_right",
    "cable_cutdepth_s2_rotative_right",
    "cable_cutdepth_s3_rotative_right",
    "cable_cuttime_s1_rotative_left",
    "cable_cuttime_s2_rotative_left",
    "cable_cuttime_s3_rotative_left",
    "cable_cuttime_s1_rotative_right",
    "cable_cuttime_s2_rotative_right",
    "cable_cuttime_s3_rotative_right",
    "cable_extended_cutting",
    "cable_pressure",
};

namespace {

// Cells of the first head line.
constexpr int kEmptyHeadCells = 49;

struct TFont {
  const char* code;
  const char* size;
};

// Font code and size of a font text; "3"/"7" for any text not listed.
TFont FontOf(std::string_view fontText) {
  // Only these exact texts match: "5x5" gives code "1" and size "5", while "5X5" or "7" get the
  // default.
  if (fontText == "5" || fontText == "5x5") return {"1", "5"};
  if (fontText == "15" || fontText == "15x10") return {"4", "15"};
  return {"3", "7"};
}

// Built once on first use, as a function-local static. The first line has 49 empty quoted cells
// without a trailing ";". The second line has each column name followed by ";". Both lines end in
// CRLF.
const std::string& HeadLines() {
  static const std::string head = [] {
    std::string text;
    for (int i = 0; i < kEmptyHeadCells; ++i) text += i == 0 ? "\"\"" : ";\"\"";
    text += "\r\n";
    for (const char* column : kMetznerColumns) {
      text += column;
      text += ';';
    }
    text += "\r\n";
    return text;
  }();
  return head;
}

// One product line under construction.
class TLine {
 public:
  // Only references are kept, so out, exporter and wire must outlive the line.
  TLine(std::string& out, const TObject* exporter, const TImportWire& wire)
      : out_(out), exporter_(exporter), wire_(wire) {}

  // A value that must stay one cell of one line.
  void Text(std::string_view value) {
    // Only the bytes just appended are scanned. For example, "A;B\r\n" becomes "A B  " and logs 3
    // replacements.
    const size_t start = out_.size();
    out_.append(value);
    int replaced = 0;
    for (size_t i = start; i < out_.size(); ++i) {
      char& c = out_[i];
      if (c == ';' || c == '\r' || c == '\n' || c == '\0') {
        c = ' ';
        ++replaced;
      }
    }
    // column_ is not yet advanced here, so column_ + 1 is this cell's 1-based number, as in
    // WriteWireData's numbered comments.
    if (replaced > 0 && LogWanted(llWarn))
      LogWarnObj(exporter_, "Spalte " + std::to_string(column_ + 1) + " von \"" +
                                wire_.ArticleNo() + "\": " + std::to_string(replaced) +
                                " Trennzeichen oder Zeilenumbr\xFC" "che durch Leerzeichen ersetzt");
    End();
  }
  // A name: the characters file names cannot hold become "_".
  void Name(std::string_view value) { Text(ReplaceChars(":*?<>|\\/", value, '_')); }
  void Literal(std::string_view value) {
    out_.append(value);
    End();
  }
  void Integer(int64_t value) {
    // 24 bytes hold any int64_t (at most 20 characters with the sign), so to_chars cannot fail.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    End();
  }
  void Number(double value) { Literal(MetznerNumber(value)); }
  void Flag(bool value) { Literal(value ? "True" : "False"); }
  void Empty() { End(); }
  int Column() const { return column_; }

 private:
  // Every cell ends with ";", including the last one, which matches the trailing ";" of the
  // column-name line.
  void End() {
    out_ += ';';
    ++column_;
  }

  std::string& out_;
  const TObject* exporter_;
  const TImportWire& wire_;
  int column_ = 0;
};

}  // namespace

std::string MetznerNumber(double value) {
  const double rounded = std::nearbyint(value * 10) / 10;
  if (!(rounded >= 1)) return "1";  // NaN too
  std::string text = FloatToStrF(rounded, ffGeneral, 6, 0, '.');
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

// ---------------------------------------------------------------------------
// TMetznerAM1000Wirelist

std::unique_ptr<TImportWire> TMetznerAM1000Wirelist::NewWire(bool allowZeroLength,
                                                             bool allowEmptyNumbers) {
  return std::make_unique<TMetznerAM1000Wire>(allowZeroLength, allowEmptyNumbers);
}

// ---------------------------------------------------------------------------
// TExportMetznerAM1000

TExportMetznerAM1000::TExportMetznerAM1000(const std::string& name, bool append)
    : TExportPluginOf(name, append) {}

TExportMetznerAM1000::~TExportMetznerAM1000() = default;

std::string TExportMetznerAM1000::ClassDescription() {
  return Translate("Metzner AM1000 files for CSV import");
}

TExportCapabilities TExportMetznerAM1000::ClassCapabilities() {
  TExportCapabilities capabilities;
  capabilities.MachineType = 9;
  return capabilities;
}

void TExportMetznerAM1000::StartRun() {
  lines_.clear();
  runFiles_.Clear();
}

std::string TExportMetznerAM1000::FilePath(std::string_view listName) const {
  // Subfolders and commas are never allowed. An empty cleaned name falls back to the exporter's
  // name and then to "_".
  std::string cleaned = ExportFileName(listName, false, false);
  if (cleaned.empty()) cleaned = ExportFileName(Name, false, false);
  if (cleaned.empty()) cleaned = "_";
  return runFiles_.PathFor(TargetPath, cleaned, ".csv");
}

// The head lines go out later, together with the product lines, in CloseList.
void TExportMetznerAM1000::WriteListData(TImportList&) {}

void TExportMetznerAM1000::WriteWireData(TImportWire& wire) {
  // The cast is null for a wire of another class, and every Metzner font value then writes 0.
  TExportPlugin::WriteWireData(wire);
  const auto* metzner = dynamic_cast<const TMetznerAM1000Wire*>(&wire);
  const auto entry = [&wire](int index) { return wire.FindPrintEntry(index); };
  const auto text = [&entry](int index) {
    const TRecWirePrinting* e = entry(index);
    return e ? std::string_view(e->Text) : std::string_view();
  };
  const auto inverted = [&entry](int index) {
    const TRecWirePrinting* e = entry(index);
    return e && e->Inverted;
  };
  const TRecWirePrinting* side1 = entry(piSide1);
  // With no side-1 entry, or one without font text, "7" is used, which FontOf turns into code "3"
  // and size "7".
  const TFont font = FontOf(side1 && !side1->FontText.empty() ? side1->FontText : "7");

  TLine line(lines_, this, wire);
  // The distance of an entry, empty without a text.
  const auto distance = [&](int index) {
    if (text(index).empty())
      line.Empty();
    else
      line.Number(entry(index)->Distance);
  };

  const std::string material = wire.GetMaterialNumber();
  // Cell 1 gets "DEFAULT" when the wire has no material number.
  line.Name(material.empty() ? "DEFAULT" : material);  // 1
  line.Name(wire.ArticleNo());
  line.Number(wire.CutLength);
  line.Literal("0");
  line.Literal("1");  // 5
  line.Integer(wire.Multiplier);
  line.Integer(wire.LeadBatch);
  line.Integer(wire.ActualCount);
  line.Empty();
  // The left cells (10, 18, 20) take the rear end's values and the right cells (13, 19, 21) take
  // the front end's.
  line.Flag(wire.GetRearStrip(2) > 0);  // 10
  line.Literal("false");
  line.Literal("false");
  line.Flag(wire.GetFrontStrip(2) > 0);
  line.Literal("false");
  line.Literal("false");  // 15
  line.Literal("1");
  line.Literal("1");
  line.Number(wire.GetRearStrip(2));
  line.Number(wire.GetFrontStrip(2));
  line.Number(wire.GetRearPulloff(2));  // 20
  line.Number(wire.GetFrontPulloff(2));
  line.Empty();
  // Cells 23 to 27 hold the start text (side 1), 29 to 32 the continuous text, and 34 to 38 the
  // end text (side 2).
  line.Text(text(piSide1));
  distance(piSide1);
  line.Empty();  // 25
  line.Empty();
  line.Flag(inverted(piSide1));
  line.Empty();
  line.Text(text(piContinuous));
  distance(piContinuous);  // 30
  line.Flag(inverted(piContinuous));
  line.Literal("2");
  line.Empty();
  line.Text(text(piSide2));
  distance(piSide2);  // 35
  line.Empty();
  line.Empty();
  line.Flag(inverted(piSide2));
  line.Literal(font.code);
  line.Literal("6");  // 40
  line.Integer(metzner ? metzner->BoldValue : 0);
  line.Integer(metzner ? metzner->NegativeValue : 0);
  line.Integer(metzner ? metzner->WhiteInk : 0);
  line.Literal("15");
  // CharWidth is in hundredths of a millimetre, so 250 is written as "2.5".
  line.Number((metzner ? metzner->CharWidth : 0) / 100.0);  // 45
  line.Literal(font.size);
  line.Empty();
  line.Literal("1");
  line.Empty();
  line.Empty();  // 50
  line.Empty();
  line.Literal("#FF7cc3");
  while (line.Column() < kMetznerColumnCount) line.Empty();  // 53 to 130
  lines_ += "\r\n";
}

std::unique_ptr<TImportList> TExportMetznerAM1000::CreateList() {
  auto list = std::make_unique<TMetznerAM1000Wirelist>();
  list->AssignProperties(*ListTemplate);
  list->SetListName(Name);
  list->ExportPlugin = this;
  return list;
}

void TExportMetznerAM1000::CloseList(TImportList& list) {
  // Taking the lines out first leaves lines_ empty even if the write below throws. clear() is
  // needed because a moved-from string's content is unspecified.
  std::string lines = std::move(lines_);
  lines_.clear();
  const std::string path = FilePath(list.ListName());
  // The target folder may have gone since the conversion began; a folder
  // that cannot be made shows in the writer's error.
  ForceDirectories(ExtractFilePath(path));
  // Stale temporary files are removed only the first time a folder is used in a run.
  runFiles_.PrepareFolder(ExtractFilePath(path));
  TAtomicFile file(path);
  file.Write(HeadLines());
  file.Write(lines);
  file.Commit();
  // The path is claimed only after a successful Commit, so a failed list does not push later lists
  // of that name to a suffix.
  runFiles_.Claim(path);
}

void TExportMetznerAM1000::CancelList(TImportList& list) {
  // Warns only when product lines were collected; a list with no wires is dropped silently.
  if (!lines_.empty())
    LogWarnObj(this, "Liste \"" + list.ListName() + "\" abgebrochen, Datei nicht geschrieben");
  lines_.clear();
}

}  // namespace hnx
