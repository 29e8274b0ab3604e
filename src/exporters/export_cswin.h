// Wire lists for the ASCII import of CSWin, the Cayman wire-processing
// software: one tab-separated text file per list. The optional columns
// (quantities, pull-offs, markers) are present only when a wire of the list
// needs them, so the columns of a file depend on its wires.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "exporters/export_paths.h"
#include "exporters/export_textbuffer.h"
#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

// Optional columns of a CSWin file (members of TCSWinWirelist's column set).
enum TCSWinColumn : int {
  cswLeftStrip = 4,
  cswRightStrip = 5,
  cswQuantity = 6,
  cswBatchQuantity = 7,
  cswLeftPartialStrip = 8,
  cswRightPartialStrip = 9,
  cswMarkerLeft = 10,
  cswMarkerContinuous = 11,
  cswMarkerRight = 12,
  cswAutoRotation = 13,
};

// The stripping type of a wire from its layer-2 values (left is the rear end,
// right the front end): "1" ... "9".
std::string CSWinStrippingType(const TImportWire& wire);

// A wire of a CSWin list: the font values the CSWin layout sets.
class TCSWinWire : public TImportWire {
 public:
  using TImportWire::TImportWire;

  int32_t FontNumber = 7;
  std::string StyleText;          // "T", "B", "TB" or empty
  std::string InkColour = "sw";   // "sw" or "ws"

  void Clear() override;
  void AssignWire(const TImportWire& source) override;
};

class TCSWinWirelist : public TImportList {
 public:
  TCSWinWirelist() { InitHeader(); }

  std::bitset<16> Columns;
  std::string HeaderLine;  // built by the exporter at list start
  int32_t FontSize = 7;
  std::string Area;

  // Also resets the columns (ResetColumns).
  void InitHeader() override;
  // The column set becomes {0 ... 5}, the font size 7, the area empty. The
  // driver empties a list and fills it again for the next list of a split,
  // so the exporter calls this when a list is done.
  void ResetColumns();
  std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers) override;
  // The base add; then a CSWin wire sets the font size and the area, and the
  // wire switches on the optional columns it needs.
  int AddWire(std::unique_ptr<TImportWire> wire) override;
  bool Has(TCSWinColumn column) const { return Columns.test(column); }
};

class TExportCSWin : public TExportPluginOf<TExportCSWin> {
 public:
  TExportCSWin(const std::string& name, bool append);
  ~TExportCSWin() override;

  static std::string ClassFormat() { return "application/cswin-ascii"; }
  static std::string ClassDescription();  // "Cayman CSWin files for ASCII import", translated
  static TExportCapabilities ClassCapabilities();

  bool AllowSubdirs = false;  // "\" in a list name makes subfolders

  // Stored, never read.
  void SetDefaultArticle(const std::string& article) override { defaultArticle_ = article; }
  // Builds the list's header line from its column set.
  void WriteListData(TImportList& list) override;
  // Appends the wire's line. A tab, CR, LF or NUL inside a text would shift
  // the columns or lines: it becomes a blank, logged. Raises EIAppError
  // "ImportWire.Parent not assigned" for a wire without an owner list.
  void WriteWireData(TImportWire& wire) override;
  std::unique_ptr<TImportList> CreateList() override;
  bool ListExists(const std::string& listName) override;
  bool WireExists(const std::string&) override { return false; }
  // Writes the list's file in place of an older one, bound to the run's
  // deferred sync; raises EFileWriteError when it cannot be written, the
  // older file then stays.
  void CloseList(TImportList& list) override;
  // Drops the collected lines; an older file of the list stays.
  void CancelList(TImportList& list) override;
  void StartRun() override;
  // Makes the run's files durable; raises EFileWriteError, which the driver
  // reports as the run's failure.
  void EndRun() override;

  // <target>/<list name>.txt after the file-name rule (points and commas
  // become "_", "\" makes subfolders only with AllowSubdirs); a list without
  // a name is named after the exporter; a file that an earlier list of this
  // run wrote gets "_2", "_3", ...
  std::string FilePath(std::string_view listName) const;
  const std::string& DefaultArticle() const { return defaultArticle_; }
  // The wire lines collected for the current list.
  std::string_view Lines() const { return lines_.Bytes(); }

 private:
  std::string FileName(std::string_view listName) const;

  TTextBuffer lines_;
  std::string defaultArticle_;
  TRunFiles runFiles_;
};

}  // namespace hnx
