// The machines table: one row per target machine with its export plug-in,
// folders and the options the conversion and the exporters read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/db_abstract.h"

namespace hnx {

// Every value of one machine row, as the conversion reads them. Integer
// columns that hold flags are bools here; a null column reads as 0 / "".
struct TMachineSettings {
  int64_t MainID = 0;
  int MachineID = 0;
  std::string MachineName;
  std::string BaseDir;  // a path: the file system's bytes (UTF-8)
  std::string DefaultArticle;
  std::string ExportClass;
  std::string ImportDir;  // a path, as BaseDir
  std::string DefaultFilemask;
  bool AutoOverwriteList = false;
  bool AutoOverwriteWire = false;
  bool AutoDelWirelen0 = false;
  bool AcceptEmptyStrip = false;
  int MachineType = 0;
  bool AllowSubdirs = false;
  bool AllowMachineSpecificFields = false;
  bool AllowSlit = false;
  int EncoderCircum = 0;
  int EncoderPulses = 0;
  int EncoderPhasen = 0;
  int PartialStrip = 0;
  int PartialGap = 0;
  int HalfStrip = 0;
  int MinUsageLimit = 0;
  std::string PreDevName;
  int PreDevType = 0;
  bool PreNeedStop = false;
  int PreDevDist = 0;
  int PreWaitTime = 0;
  int PreRestTime = 0;
  int PreDelay = 0;
  int PrePulseLen = 0;
  int PreSignalPulse = 0;
  int PreAnswerPulse = 0;
  std::string FontSetting;
  bool NoJobFile = false;
  bool JobkeyDeleteStart = false;
  bool ArtNoIsPos = false;
  bool WpcsUtf8 = false;
  bool DirectFontAssign = false;
  bool AllowCommaFNames = false;
  int TopWinBeyond14x = 0;  // WPCS version: 0 "11.1", 2 "14.3", 1 ">= 17.3"
};

class TDBMachines : public TDBAbstractSimple {
 public:
  // Where the values of a new machine come from that the program setup and
  // the export registry know; unset ones leave the column empty.
  struct TNewMachineContext {
    std::string DataDir;          // BaseDir := DataDir + "cabledata/"
    std::string ProgramDir;       // ImportDir := ProgramDir + "Examples/" or ProgramDir
    std::string DefaultFileMask;  // empty: the column's default '*.xls'
    std::function<std::string()> FirstExportClass;
  };

  explicit TDBMachines(TDBSQLiteConnection& connection);

  TNewMachineContext NewMachineContext;
  // Texts of the code fields, translated at creation: device types 0-3, answer signals 0-2.
  std::vector<std::string> DeviceTypeTexts;
  std::vector<std::string> AnswerSignalTexts;

  std::string GetBaseTable4ID() const override { return "machines"; }
  std::string GetFieldName4ID() const override { return "MainID"; }
  bool IsTableCurrent(TDBSQLiteConnection& connection) const override;
  void CreateSQLTable(TDBSQLiteConnection& connection) override;

  void dstAfterOpen(TRecordSet& dataset) override;
  void dstAfterInsert(TRecordSet& dataset);

  // Locates the machine by its trimmed name, ignoring case.
  bool FindMachine(const std::string& name);
  // 10000 * EncoderCircum / (EncoderPulses * EncoderPhasen), the phase code
  // taken as stored, rounded half to even; 0.01 when the divisor is 0.
  double EncoderStep() const;
  // The Kappa partial-strip options: PartialStrip, PartialGap, HalfStrip,
  // MinUsageLimit, in this order, into the options' members of those names.
  template <class TPSOptions>
  void CopyPSOptions(TPSOptions& options) const {
    const TRecordSet& set = RecordSet();
    options.PartialStrip = static_cast<int>(set.FieldByName("PartialStrip").AsInteger());
    options.PartialGap = static_cast<int>(set.FieldByName("PartialGap").AsInteger());
    options.HalfStrip = static_cast<int>(set.FieldByName("HalfStrip").AsInteger());
    options.MinUsageLimit = static_cast<int>(set.FieldByName("MinUsageLimit").AsInteger());
  }
  // All values of the current machine.
  TMachineSettings CurrentMachine() const;

  // Display texts of the code fields: the code's text, or the number + " - ???".
  std::string DeviceTypeText(int64_t code) const;
  std::string AnswerSignalText(int64_t code) const;

  // The field list of the module (names, types, sizes).
  static std::vector<TFieldDef> FieldList();

 protected:
  // Inside the save's transaction, before a row is written: a changed or
  // deleted row must still be in the database as it was loaded (another
  // program may have saved it meanwhile), and a new or renamed machine must
  // not take a name that another row has, ignoring case. Either refusal
  // fails the save (error 1000) and rolls it back.
  void dpBeforeUpdateRecord(TRecordSetProvider::TDeltaRow& row, TUpdateKind kind) override;
};

}  // namespace hnx
