// Wire lists for the CSV import of a Metzner AM1000 cutting and stripping
// machine with inkjet marking: one semicolon-separated file per list, one
// product line of 130 columns per wire. Only identity, length, quantities,
// strip lengths and marking texts are filled; the machine's own parameters
// (knives, depths, speeds) stay empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "exporters/export_paths.h"
#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

// Columns of a product line.
constexpr int kMetznerColumnCount = 130;
// The column names, in order.
extern const char* const kMetznerColumns[kMetznerColumnCount];

// A length for the machine: rounded to tenths (halves to even), at most six
// significant digits, "." as decimal separator, and never below "1".
std::string MetznerNumber(double value);

// A wire of a Metzner list: the base wire with the font values the Metzner
// layout sets. They are 0 for a new wire and neither cleared nor copied.
class TMetznerAM1000Wire : public TImportWire {
 public:
  using TImportWire::TImportWire;

  int32_t CharWidth = 0;  // hundredths of a millimetre
  int32_t PrintQualityValue = 0;  // kept in the wire, not written
  int32_t WhiteInk = 0;   // 1: white ink
  int32_t BoldValue = 0;
  int32_t NegativeValue = 0;
};

class TMetznerAM1000Wirelist : public TImportList {
 public:
  std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers) override;
};

class TExportMetznerAM1000 : public TExportPluginOf<TExportMetznerAM1000> {
 public:
  TExportMetznerAM1000(const std::string& name, bool append);
  ~TExportMetznerAM1000() override;

  static std::string ClassFormat() { return "application/metzner-ascii"; }
  static std::string ClassDescription();  // "Metzner AM1000 files for CSV import", translated
  static TExportCapabilities ClassCapabilities();

  // Stored, never read.
  void SetDefaultArticle(const std::string& article) override { defaultArticle_ = article; }
  void WriteListData(TImportList& list) override;
  // Appends the wire's product line. A ";", CR, LF or NUL inside a value
  // would shift the machine's columns or lines: it becomes a blank, logged.
  void WriteWireData(TImportWire& wire) override;
  std::unique_ptr<TImportList> CreateList() override;
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
  // Writes the list's file (the two head lines and the product lines) in
  // place of an older one; raises EFileWriteError when it cannot be written,
  // the older file then stays.
  void CloseList(TImportList& list) override;
  // Drops the collected product lines; an older file of the list stays.
  void CancelList(TImportList& list) override;
  // A new conversion: no file of it written yet.
  void StartRun() override;
  // The run is over: its file names no longer keep later lists apart.
  void EndRun() override { runFiles_.Clear(); }

  // <target>/<list name>.csv after the file-name rule without subfolders
  // (backslash, points and commas become "_"); a list without a name is
  // named after the exporter. A file that an earlier list of this run wrote
  // is not named again: the name then gets "_2", "_3", ...
  std::string FilePath(std::string_view listName) const;
  const std::string& DefaultArticle() const { return defaultArticle_; }
  // The product lines collected for the current list.
  const std::string& Lines() const { return lines_; }

 private:
  std::string lines_;
  std::string defaultArticle_;
  TRunFiles runFiles_;
};

}  // namespace hnx
