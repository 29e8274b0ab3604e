/*
 * Reads Cayman wire lists through the Cayman server. Open connects once per object, has the server
 * load the file and builds a single table, named after the file, with 18 translated captions.
 * GetValue serves row 0 as the captions and row r as wire r - 1. The first request for a row fills
 * values_ through ReadWire, so the other columns of that row need no server calls. The server's
 * error callback keeps the last error number and text, and the attach message shows that text.
 */
#include "importers/import_caymancwl.h"

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

constexpr int32_t kUnit = 210;

// Message 1 of this unit is the one Open shows when attaching fails; its %s receives the text the
// error callback stored.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(kUnit, 1, ClassRef<TImportCaymanCWL>(),
                                HNX_TEXT("Error Cayman-COM attach\r\n\r\nDetails: \"%s\"."), mlError);
  return true;
}();

// A number by the pattern "0.##": at most two decimals, none when they are zero.
std::string Number(double value) {
  const char separator = FormatSettings().DecimalSeparator;
  std::string text = FloatToStrF(value, ffFixed, 18, 2, separator);
  const size_t point = text.find(separator);
  if (point != std::string::npos) {
    size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    // Trailing zeros are dropped, and the separator goes too once no decimal is left: "12.50"
    // becomes "12.5" and "3.00" becomes "3".
    if (end == point + 1) end = point;
    text.resize(end);
  }
  // A small negative value such as -0.001 is fixed to "-0.00", trimmed to "-0" and shown as "0".
  if (text == "-0") text = "0";
  return text;
}

bool IsCwl(const std::string& name) {
  // Compares the last four characters ignoring case; names shorter than four characters never
  // match.
  return name.size() >= 4 && UpperCase(name.substr(name.size() - 4)) == ".CWL";
}

}  // namespace

TImportCaymanCWL::TImportCaymanCWL(const std::string& fileName) : TImportPluginOf(fileName) {}

TImportCaymanCWL::~TImportCaymanCWL() = default;

// Only the file name decides; the head is not looked at.
bool TImportCaymanCWL::CanImport(std::string_view, const std::string& fileName) { return IsCwl(fileName); }

bool TImportCaymanCWL::SupportsExtension(const std::string& extension) {
  return UpperCase(extension) == ".CWL";
}

void TImportCaymanCWL::SetActiveTable(const std::string& name) {
  ActiveTable = name;
  // A new table starts without a header row; the name itself is not checked.
  HeaderRow = -1;
}

void TImportCaymanCWL::SetHeaderRow(int32_t row) { HeaderRow = row < -1 ? -1 : row; }

bool TImportCaymanCWL::Open() {
  TableNames.clear();
  ColumnNames.clear();
  // Forgets the cached wire so that values of a previously loaded list are not served for the new
  // one.
  cachedWire_ = -1;
  if (!cayman_) {
    cayman_ = std::make_unique<TRecCaymanImport>();
    // Kept so that the attach message below and LastErrorNumber/LastErrorText can report what the
    // server said.
    cayman_->OnCaymanError = [this](TRecCaymanBase&, int32_t number, const std::string& text) {
      errorNumber_ = number;
      errorText_ = text;
    };
    if (!cayman_->AttachCaymanCOM())
      ErrorSystem().DisplayMessageFmtN(MessageNumber(kUnit, 1), {errorText_}, this);
  }
  int32_t count = 0;
  // count receives the number of wires, which becomes the data row count.
  if (!cayman_->LoadWirelist(FileName, count)) return false;

  TableNames.push_back(ChangeFileExt(ExtractFileName(FileName), ""));
  for (const char* caption :
       {"Name", "Length", "Raw material", "Text side 1 (right)", "Textpos. right",
        "Text side 2 (left)", "Textpos. left", "Text continuous", "Text distance continuous",
        "Fontsize"})
    ColumnNames.push_back(Translate(caption));
  // Ten plain captions plus two layers of four strip columns make the 18 columns ReadWire fills.
  // Columns 10 to 13 belong to " 2 " and 14 to 17 to " 3 ", each with right before left.
  for (const char* layer : {" 2 ", " 3 "})
    for (const auto& [operation, side] : {std::pair{"Stripping", "right"}, std::pair{"Pull off", "right"},
                                          std::pair{"Stripping", "left"}, std::pair{"Pull off", "left"}})
      ColumnNames.push_back(Translate(operation) + layer + Translate(side));
  DataRowCount = count;
  // Row 0 is the caption row, so reading starts at the first wire.
  CurrentRow = 1;
  return true;
}

std::string TImportCaymanCWL::GetValue(int column) {
  if (!EnsureOpen() || column < 0) return {};
  if (CurrentRow <= 0)
    return column < static_cast<int>(ColumnNames.size()) ? ColumnNames[column] : std::string();
  if (column >= kCaymanCwlColumns) return {};
  const int32_t wire = CurrentRow - 1;
  if (wire != cachedWire_) {
    for (std::string& value : values_) value.clear();
    cachedWire_ = wire;
    // A server that fails while a wire is read leaves the rest of its values
    // empty; the table goes on with the next row.
    try {
      // The server indexes wires with 16 bits; a wire beyond that range keeps empty values.
      if (wire <= INT16_MAX) ReadWire(static_cast<int16_t>(wire));
    } catch (const std::exception& e) {
      LogErrorObj(this, "Kabel " + std::to_string(wire + 1) + " nicht gelesen: " + e.what());
    }
  }
  return values_[column];
}

void TImportCaymanCWL::ReadWire(int16_t index) {
  ICaymanServer* server = &cayman_->GetCaymanInterface();
  std::string text;
  if (server->sWireIndGetName(index, text) == 0) values_[0] = text;
  double length = 0;
  // A length the server cannot give reads as "-1", while a missing name or raw material stays
  // empty.
  values_[1] = server->sWireIndGetLength(index, length, 0) == 0 ? Number(length) : "-1";
  text.clear();
  if (server->sWireIndGetRawMaterial(index, text) == 0) values_[2] = text;

  // Texts: up to three inkjet areas.
  int16_t count = 0;
  int16_t code = server->sWireIndGetOpQuant(index, count);
  int taken = 0;
  // Any failing server call ends the scan, because the loop condition checks the last code.
  // Operations of other types are skipped without being counted.
  for (int16_t op = 0; op < count && code == 0 && taken < 3; ++op) {
    int16_t type = 0;
    code = server->sWireIndGetOpType(index, op, type);
    if (code != 0 || type != 2) continue;
    ICaymanServer::TTextArea area;
    code = server->sWireIndGetIJTextArea(index, op, area);
    if (code != 0) continue;
    // Side 0 goes to columns 5 and 6, a single text to 3 and 4, and repeated text to 7 and 8,
    // whose second value is the step instead of the start. For example, Side 1, Count 4, Step 25.5
    // puts the text in column 7 and "25.5" in column 8.
    const int target = area.Side == 0 ? 5 : area.Count <= 1 ? 3 : 7;
    // The first area for each target wins; later ones are skipped and not counted, so three takes
    // mean all three targets are filled.
    if (values_[target].empty()) {
      values_[target] = area.Text;
      values_[target + 1] = Number(target == 7 ? area.Step : area.Start);
      ++taken;
    }
    // The font number comes from the first readable area, even one whose target was already taken.
    if (values_[9].empty()) values_[9] = std::to_string(area.FontNumber);
  }

  // Strips: up to four elements of layers 1 and 2.
  count = 0;
  code = server->sWireIndGetOpQuant(index, count);
  taken = 0;
  for (int16_t op = 0; op < count && code == 0 && taken < 4; ++op) {
    int16_t type = 0;
    code = server->sWireIndGetOpType(index, op, type);
    if (code != 0 || type != 0) continue;
    int16_t side = 0, layer = 0;
    double strip = 0, pullOff = 0;
    code = server->sWireIndGetOpElement(index, op, side, layer, strip, pullOff);
    if (code != 0 || (layer != 1 && layer != 2)) continue;
    // Side 1 fills columns 10/11 or 14/15 and any other side fills 12/13 or 16/17; layer 1 picks
    // the first pair and layer 2 the second.
    const int column = side == 1 ? (layer == 1 ? 10 : 14) : (layer == 1 ? 12 : 16);
    values_[column] = Number(strip);
    values_[column + 1] = Number(pullOff);
    // A later element of the same side and layer overwrites the earlier values but still counts
    // toward the four.
    ++taken;
  }
}

}  // namespace hnx
