// Job files for the Kappa wire-processing machines, in the layout of their
// KappaWin program: one job file per wire list under <base>/job/, and one
// material file per material under <base>/wire/ unless it exists already.
// The Kappa job import reads the same files with TKappaIniFile and
// TKappaSinglewire::LoadWireFromJob.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "exporters/export_paths.h"
#include "exporters/kappa_inifile.h"
#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

class TKappaExport;

// Message numbers of the Kappa export (unit 165; 16504 is the writer's).
constexpr int32_t kMsgKappaAppend = 16501;
constexpr int32_t kMsgKappaNoOutputFile = 16502;
constexpr int32_t kMsgKappaNotKappaWire = 16503;
constexpr int32_t kMsgKappaNoPatternFile = 16505;

// Strip-type codes beyond the base record's (index into the two-letter codes).
enum TKappaStripType : uint8_t {
  kstNO = 0,  // no stripping
  kstHS = 1,  // half strip (pull-off)
  kstFS = 2,  // full strip
  kstPS = 3,  // partial strip
  kstIM = 4,
  kstST = 5,  // slit
  kstOH = 6,
  kstOF = 7,
};
// "NO", "HS", ... for an index 0 to 7; "NO" for any other.
std::string_view KappaStripTypeCode(uint8_t type);

// "ITEM" / "MARK" + item number with at least three digits.
std::string KappaSectionName(std::string_view prefix, int32_t item);

// The partial-strip ("PS mode") options of a machine. Every value is clamped
// to 0..1000 when set.
class TKappaPSOptions {
 public:
  int32_t MinUsageLimit() const { return minUsageLimit_; }  // strips above use partial stripping
  int32_t PartialStrip() const { return partialStrip_; }
  int32_t PartialGap() const { return partialGap_; }
  int32_t HalfStrip() const { return halfStrip_; }
  void SetMinUsageLimit(int32_t value) { minUsageLimit_ = Clamp(value); }
  void SetPartialStrip(int32_t value) { partialStrip_ = Clamp(value); }
  void SetPartialGap(int32_t value) { partialGap_ = Clamp(value); }
  void SetHalfStrip(int32_t value) { halfStrip_ = Clamp(value); }

  // Filter parameters: INI text, section "psopts", keys "DefPartialStrip",
  // "DefPartialGap", "DefHalfStrip", "DefMinUsageLimit". A missing or
  // non-numeric key keeps the current value.
  void LoadFromText(std::string_view iniText);
  std::string SaveToText() const;

 private:
  static int32_t Clamp(int32_t value) { return value < 0 ? 0 : value > 1000 ? 1000 : value; }

  int32_t minUsageLimit_ = 50;
  int32_t partialStrip_ = 40;
  int32_t partialGap_ = 1;
  int32_t halfStrip_ = 15;
};

// Field identifiers of the Kappa wire beyond the base record's.
namespace kappafield {
constexpr TFieldId Id(int offset) {
  return static_cast<TFieldId>(static_cast<int>(TFieldId::FirstDerived) + offset);
}
constexpr TFieldId PREFEEDBACK = Id(0);
constexpr TFieldId PREPULSETIME = Id(1);
constexpr TFieldId PREWAITTIME = Id(2);
constexpr TFieldId PREOUTPUT2 = Id(3);
constexpr TFieldId POSTFEEDBACK = Id(4);
constexpr TFieldId POSTDELAY = Id(5);
constexpr TFieldId POSTPULSETIME = Id(6);
constexpr TFieldId POSTWAITTIME = Id(7);
constexpr TFieldId PREDISTANCE = Id(8);
constexpr TFieldId FONT = Id(9);
constexpr TFieldId WIDTH = Id(10);
constexpr TFieldId HEIGHT = Id(11);
constexpr TFieldId BOLD = Id(12);
constexpr TFieldId DOUBLE = Id(13);
constexpr int Count = 14;
}  // namespace kappafield

// The Kappa wire: the wire record with the Kappa-only fields and the Kappa
// rules for strip types and text distances.
//
// The seven marking texts of a job file are the wire's print entries; side 2
// is counted from the far end, so its first text is number 3:
//   Text1Side1 piSide1, Text2Side1 piText2Side1, Text3Side1 piText3Side1,
//   Text3Side2 piSide2, Text2Side2 piText2Side2, Text1Side2 piText3Side2,
//   TextContinous piContinuous.
class TKappaSinglewire : public TImportWire {
 public:
  static constexpr int kText1Side1 = piSide1;
  static constexpr int kText2Side1 = piText2Side1;
  static constexpr int kText3Side1 = piText3Side1;
  static constexpr int kText3Side2 = piSide2;
  static constexpr int kText2Side2 = piText2Side2;
  static constexpr int kText1Side2 = piText3Side2;
  static constexpr int kTextContinous = piContinuous;

  TKappaSinglewire() : TKappaSinglewire(false, true) {}
  TKappaSinglewire(bool allowZeroLength, bool allowEmptyNumbers);

  // The exporter whose options (PS mode, slit, position check) apply; not owned.
  TKappaExport* Exporter = nullptr;
  bool Bold = false;
  uint8_t PreFeedback = 0;  // answer-pulse kind of the pre-processing device
  double PreDistance = 0;
  int32_t PrePulseTime = 0;
  int32_t PreWaitTime = 0;
  uint8_t PreOutput2 = 0;
  uint8_t Double = 0;
  const std::string& Font() const { return font_; }
  void SetFont(std::string_view value);  // cut at 255
  const std::string& Width() const { return width_; }
  void SetWidth(std::string_view value);
  const std::string& Height() const { return height_; }
  void SetHeight(std::string_view value);

  TFieldId FieldIdOf(std::string_view name) const override;
  // Upper-case name of a Kappa field identifier, empty for others.
  static std::string_view KappaFieldName(TFieldId field);
  bool SetAsString(TFieldId field, std::string_view value) override;
  // As the base; an unknown name is logged ("Feld \"NAME\" unbekannt!").
  bool SetAsString(std::string_view name, std::string_view value);
  bool GetAsString(TFieldId field, std::string& value) const override;
  using TImportWire::GetAsString;

  // The base clear, the Kappa fields, the four Kappa-only texts, and a post
  // pulse time of 0.
  void Clear() override;
  // Strip types in job files are derived again when the wire is prepared.
  uint8_t StrToStripType(std::string_view) const override { return kstNO; }
  // Base check first; then PreActive follows the texts, the end texts keep
  // clear of the strip and the strip types are derived again.
  bool PrepareForExport() override;
  // Ignores the given type: HS with a pull-off, FS with a strip, else NO; a
  // long FS strip becomes PS (the exporter's options, or 40/1/15 above 50), a
  // short one HS with half the strip as pull-off; HS with pull-off = strip is FS.
  uint8_t DecideStripType(uint8_t type, double& strip, double& pullOff, double& partialStrip,
                          double& partialGap) override;
  // With the exporter's AllowSlit, PS and IM become ST; the rear end of a
  // slit-on-rear machine becomes ST for every type but NO.
  void DecideFrontStripType() override;
  void DecideRearStripType() override;
  // Copies the Kappa fields too when the source is a Kappa wire.
  void AssignWire(const TImportWire& source) override;
  // WIRETYPE, else the cross-section text, else COLOR, else "standard".
  std::string GetMaterialName() const override;

  // The distance to write for an end text: unchanged when the exporter does
  // not check positions; otherwise a non-empty text gets at least the minimum
  // (rounded) and at least 20.
  int32_t AdjustTextDistance(std::string_view text, int32_t distance, double minimum) const;

  // Reads [ITEMnnn] and [MARKnnn] of the item; keys missing from the file
  // leave their values.
  void LoadWireFromJob(const TKappaIniFile& ini, int32_t item);

 private:
  void ApplySlitRule(uint8_t& type, bool rearEnd) const;

  std::string font_;
  std::string width_;
  std::string height_ = "0";
};

// The Kappa wire list: its wires are Kappa wires made from the default wire
// and bound to the list's exporter.
class TKappaJob : public TImportList {
 public:
  explicit TKappaJob(TKappaExport* exporter = nullptr);

  TKappaExport* Exporter() const { return exporter_; }
  // Binds the list and its default wire to an exporter (not owned).
  void SetExporter(TKappaExport* exporter);
  int32_t StartingItem() const { return startingItem_; }
  void SetStartingItem(int32_t value) { startingItem_ = value < 1 ? 1 : value; }

  void InitHeader() override;
  std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers) override;
  TKappaSinglewire& KappaDefaultWire() { return static_cast<TKappaSinglewire&>(*FDefaultWire); }

 protected:
  // The base catalogue and "FONT".
  void BuildFieldDefs(std::vector<TMyFieldDef>& defs) const override;

 private:
  TKappaExport* exporter_ = nullptr;
  int32_t startingItem_ = 1;
};

// One material file of the machine: section [ALL] with Color, Size, Gauge, Desc.
class TKappaMaterial {
 public:
  std::string Color = "red";
  std::string Size = "1.0";
  std::string Gauge = "17";
  std::string Desc;

  // Colour: the unified colour, else COLOR, else "red"; size: the cross
  // section's text; description: WIRETYPE.
  void AssignFromWire(const TImportWire& wire);
  // Replaces the file as a whole (TWOIniFile).
  void SaveToFile(const std::string& path) const;
};

// The export plug-in common to the Kappa machines. The booleans and the PS
// options are set from the machine and the scheme before each conversion.
class TKappaExport : public TExportPluginOf<TKappaExport> {
 public:
  // Append is not supported: message 16501 and the silent abort.
  TKappaExport(const std::string& name, bool append);
  ~TKappaExport() override;

  static std::string ClassFormat() { return "application/kappawin"; }
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();

  bool AllowSubdirs = false;      // "\" in a list name makes subfolders
  bool AllowSlit = false;
  bool AllowCommaFNames = false;  // commas stay in file names
  bool CheckPositions = false;    // end texts keep clear of the strip
  int32_t Version = 0;
  TKappaPSOptions PSOptions;
  // The rear end is slit whenever it is stripped (Kappa 235).
  virtual bool SlitOnRear() const { return false; }

  // Loads the pattern job of the article (its last path element without
  // extension) into the default wire; an empty article resets the default
  // wire. A missing pattern shows message 16505 and raises the silent abort;
  // the previous pattern then stays in use.
  void SetDefaultArticle(const std::string& article) override;
  // Renumbers the wires 1, 2, 3 ..., opens the job file of the list's name
  // and writes [JOB]. A writer left open by an unfinished list is discarded.
  void WriteListData(TImportList& list) override;
  // Makes the wire's material file and writes [ITEMnnn] and [MARKnnn]. Any
  // failure discards the unfinished job file.
  void WriteWireData(TImportWire& wire) override;
  std::unique_ptr<TImportList> CreateList() override;
  bool ListExists(const std::string& listName) override;
  bool WireExists(const std::string&) override { return false; }
  // Puts the finished job file in place of any earlier one.
  void CloseList(TImportList& list) override;
  void CancelList(TImportList& list) override;

  // A new conversion: no file of it written yet, no material looked at.
  void StartRun() override;
  void EndRun() override { runFiles_.Clear(); }

  const std::string& CurrentArticle() const { return currentArticle_; }
  TKappaSinglewire& DefaultWire() { return *defaultWire_; }
  // <base>/job/<list name>.job after the file-name rule, inside the job folder
  // (UTF-8, fitted to the file-name limit); a list without a name is named
  // after the exporter. A job file that an earlier list of this run wrote is
  // not named again: the name then gets "_2", "_3", ...
  std::string JobFilePath(std::string_view listName) const;
  // The material's name in the job (key Wire) and of its material file, one
  // name for both so that the machine finds the file: the material name's
  // last path element after the file-name rule without subfolders, fitted to
  // the file-name limit with the extension.
  std::string MaterialFileName(std::string_view materialName) const;
  // <base>/wire/<MaterialFileName>.wre.
  std::string MaterialFilePath(std::string_view materialName) const;
  // The material file of the wire unless it exists; each file is looked at
  // once per exporter.
  void ForceValidMaterial(const TImportWire& wire);

 private:
  void WriteItem(TKappaSinglewire& wire);
  std::unique_ptr<TKappaSinglewire> NewDefaultWire();

  // The job name after the file-name rule (a text; "\" separates folders).
  std::string JobFileName(std::string_view listName) const;

  std::unique_ptr<TWOIniFile> writer_;
  std::string writerList_;  // the list whose job file writer_ holds
  TRunFiles runFiles_;
  void DiscardJob();
  std::unique_ptr<TKappaSinglewire> defaultWire_;
  std::string currentArticle_;
  // Material names whose file was looked at in this run (present or written).
  std::unordered_set<std::string> knownMaterials_;
};

class TKappa225 : public TExportPluginOf<TKappa225, TKappaExport> {
 public:
  using TExportPluginOf::TExportPluginOf;
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();
};

class TKappa235 : public TExportPluginOf<TKappa235, TKappaExport> {
 public:
  using TExportPluginOf::TExportPluginOf;
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();
  bool SlitOnRear() const override { return true; }
};

class TKappa240 : public TExportPluginOf<TKappa240, TKappaExport> {
 public:
  using TExportPluginOf::TExportPluginOf;
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();
};

}  // namespace hnx
