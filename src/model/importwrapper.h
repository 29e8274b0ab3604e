// The wire record and the wire list: what the program knows about one
// production item and one machine job. Importers fill wires, the field map
// addresses their values by field identifiers, filters reorder and change them,
// exporters derive their own wire and list classes and write them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_object.h"
#include "model/basetype.h"
#include "model/rec_wireprinting.h"
#include "model/wire_pool.h"

namespace hnx {

class TImportList;
class TExportPlugin;

// A text that cannot become the value of a wire field. Raised by SetAsString;
// the field mapping catches it per field and lets the conversion decide.
class EFieldConvertError : public EConvertError {
 public:
  // messageNumber: the registered message whose text this is (17001, 17002), or 0.
  explicit EFieldConvertError(const std::string& message, int32_t messageNumber = 0)
      : EConvertError(message), messageNumber_(messageNumber) {}
  int32_t MessageNumber() const { return messageNumber_; }

 private:
  int32_t messageNumber_;
};

// Message numbers of the wire (unit 170).
constexpr int32_t kMsgMissingWireLength = 17001;
constexpr int32_t kMsgMissingStripLength = 17002;

// The field identifiers, resolved. Names are matched ignoring case through
// TImportWire::FieldIdOf; wire classes of exporters number their own fields
// from FirstDerived on.
enum class TFieldId : int16_t {
  Unknown = -1,
  JOBNAME = 0,
  LABEL,
  MATERIALARTIKELNO,
  WIRETYPE,
  CROSSSECTION,
  DIAMETER,
  COLOR,
  ARTICLENO,
  POSITIONNO,
  CUTLENGTH,
  CONTACTRIGHT,
  CONTACTLEFT,
  SEALRIGHT,
  SEALLEFT,
  VCONRIGHT,
  VCONLEFT,
  // Layer 2.
  FRONTSTRIP,
  FRONTHALFSTRIP,
  REARSTRIP,
  REARHALFSTRIP,
  // Layers 3 to 6, four each in the order of TLayerBase.
  FirstOuterLayer,
  LastOuterLayer = FirstOuterLayer + 15,
  // Slits 1 to 5, four each in the order of TSlitValue.
  FirstSlit,
  LastSlit = FirstSlit + 19,
  FRONTSTRIPTYPE,
  REARSTRIPTYPE,
  FRONTSTRIPSLIT,
  REARSTRIPSLIT,
  FRONTPARTIALSTRIP,
  FRONTPARTIALGAP,
  REARPARTIALSTRIP,
  REARPARTIALGAP,
  MULTIPLIER,
  LEADBATCH,
  ACTUALCOUNT,
  ACTUALBATCH,
  PREACTIVE,
  POSTACTIVE,
  BUENDELNR,
  // Print entries 0 to 6 (TPrintIndex order).
  TEXTSIDE1,
  TEXTSIDE2,
  TEXTCONTINOUS,
  TEXT2SIDE1,
  TEXT2SIDE2,
  TEXT3SIDE1,
  TEXT3SIDE2,
  DISTSIDE1,
  DISTSIDE2,
  DISTCONTINOUS,
  DIST2SIDE1,
  DIST2SIDE2,
  DIST3SIDE1,
  DIST3SIDE2,
  INVSIDE1,
  INVSIDE2,
  INVCONTINOUS,
  TEXTOPT1,
  TEXTOPT2,
  TEXTOPTC,
  TEXT2OPT1,
  TEXT2OPT2,
  TEXT3OPT1,
  TEXT3OPT2,
  PRTFONTSETS,
  COMBINE00,
  COMBINE01,
  COMBINE02,
  COMBINE03,
  COMBINE04,
  Count,
  FirstDerived = 1000,
};

// The four values of an outer layer, in the order of their field identifiers.
enum TLayerBase : int { lbFrontStrip = 0, lbFrontPulloff = 1, lbRearStrip = 2, lbRearPulloff = 3 };
// The four slit arrays, in the order of their field identifiers.
enum TSlitValue : int {
  svFrontDistance = 0,
  svFrontLength = 1,
  svRearDistance = 2,
  svRearLength = 3
};

// Strip-type codes of one wire end (exporters know further codes).
enum TStripType : uint8_t {
  stNone = 0,
  stHalf = 1,     // pull-off shorter than the strip
  stFull = 2,     // pull-off equal to the strip
  stPartial = 3,  // partial strip
  stSlit = 5,     // strip with slit
};

constexpr int kFirstLayer = 2;
constexpr int kLastLayer = 6;
constexpr int kFirstSlit = 1;
constexpr int kLastSlit = 5;

// Settings of the post-processing device for one wire.
class TWOperator {
 public:
  virtual ~TWOperator() = default;

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);  // cut at 255
  uint8_t Type = 0;  // the POSTACTIVE value
  bool DoStop = true;
  int32_t Dist = 0;
  uint16_t WaitMS = 0;
  uint16_t RestMS = 0;
  uint16_t DelayMS = 0;
  uint16_t PulseMS = 10;
  uint8_t SigLevel = 1;
  uint8_t AnsLevel = 0;

  virtual void Assign(const TWOperator& source);

 private:
  std::string name_ = "generic";
};

// One entry of a list's field catalogue.
struct TMyFieldDef {
  std::string Name;         // a field identifier
  std::string DisplayName;  // translated caption
  int32_t Highlight = 0;    // non-zero: drawn highlighted in the column assignment
};

// One wire. Owned by at most one TImportList; moved between lists as a
// unique_ptr, copied only through Assign/AssignWire (which shares nothing).
//
// Short texts are cut at 255 bytes by their setters. Lengths are millimetres.
// Print entries are created when first accessed through GetPrintEntry or the
// text accessors; readers (GetAsString, HasPrintTexts) never create them.
class TImportWire : public TObject {
 public:
  TImportWire() : TImportWire(false, true) {}
  TImportWire(bool allowZeroLength, bool allowEmptyNumbers);
  ~TImportWire() override;
  TImportWire(const TImportWire&) = delete;
  TImportWire& operator=(const TImportWire&) = delete;
  HNX_WIRE_POOL_ALLOCATED

  // --- Values without text accessors -----------------------------------
  TImportList* Owner = nullptr;  // not owned; set by TImportList::AddWire
  int32_t SourceRow = -1;        // row of the import plug-in the wire came from
  bool AllowZeroLength = false;
  bool AllowEmptyNumbers = true;

  T100thMM CrossSection;  // mm²
  T100thMM Diameter;      // mm
  int32_t PositionNo = -1;
  double CutLength = 0;
  uint8_t FrontStripType = stNone;
  uint8_t RearStripType = stNone;
  double FrontPartialStrip = 0;
  double FrontPartialGap = 0;
  double RearPartialStrip = 0;
  double RearPartialGap = 0;
  int32_t Multiplier = 1;
  int32_t LeadBatch = -1;
  int32_t ActualCount = 0;
  int32_t ActualBatch = 0;
  uint8_t PreActive = 0;
  int32_t BuendelNr = 0;
  TWOperator WireOperator;

  // --- Texts -----------------------------------------------------------
  const std::string& JobName() const { return Rare(&TRareTexts::jobName); }
  void SetJobName(std::string_view value);  // a text: not cut
  const std::string& Label() const { return label_; }
  void SetLabel(std::string_view value);
  const std::string& WireType() const { return wireType_; }
  void SetWireType(std::string_view value);
  const std::string& Color() const { return color_; }
  void SetColor(std::string_view value);
  const std::string& ArticleNo() const { return articleNo_; }
  void SetArticleNo(std::string_view value);
  const std::string& ContactRight() const { return contactRight_; }
  void SetContactRight(std::string_view value);
  const std::string& ContactLeft() const { return contactLeft_; }
  void SetContactLeft(std::string_view value);
  const std::string& SealRight() const { return Rare(&TRareTexts::sealRight); }
  void SetSealRight(std::string_view value);
  const std::string& SealLeft() const { return Rare(&TRareTexts::sealLeft); }
  void SetSealLeft(std::string_view value);
  const std::string& VconRight() const { return Rare(&TRareTexts::vconRight); }
  void SetVconRight(std::string_view value);
  const std::string& VconLeft() const { return Rare(&TRareTexts::vconLeft); }
  void SetVconLeft(std::string_view value);
  const std::string& PrtFontSets() const { return Rare(&TRareTexts::prtFontSets); }
  void SetPrtFontSets(std::string_view value);
  // COMBINE00 ... COMBINE04 (index 0 to 4).
  const std::string& Combine(int index) const;
  void SetCombine(int index, std::string_view value);
  // Filled by the connector-name filters, no field identifier.
  const std::string& ConnectorName() const { return Rare(&TRareTexts::connectorName); }
  void SetConnectorName(std::string_view value);
  const std::string& ConnectorPin() const { return Rare(&TRareTexts::connectorPin); }
  void SetConnectorPin(std::string_view value);
  // Set by the colour unification, read by the Kappa export; no field identifier.
  const std::string& UnifiedColor() const { return unifiedColor_; }
  void SetUnifiedColor(std::string_view value);

  // --- Field identifiers -----------------------------------------------
  // Identifier of a field name (any letter case), TFieldId::Unknown when the
  // name is not a field of this wire class. Derived classes answer their own
  // names first and then ask the base.
  virtual TFieldId FieldIdOf(std::string_view name) const;
  // Upper-case name of a base field identifier, empty for others.
  static std::string_view FieldName(TFieldId field);

  // Sets a field from text; false for an unknown identifier. Raises
  // EFieldConvertError when the text does not give a valid value.
  virtual bool SetAsString(TFieldId field, std::string_view value);
  bool SetAsString(std::string_view name, std::string_view value) {
    return SetAsString(FieldIdOf(name), value);
  }
  // The value as text; false and empty text for unknown and write-only fields.
  virtual bool GetAsString(TFieldId field, std::string& value) const;
  bool GetAsString(std::string_view name, std::string& value) const {
    return GetAsString(FieldIdOf(name), value);
  }
  // Like GetAsString; a failure is logged as "Feldname unbekannt: <name>".
  std::string AsString(std::string_view name) const;

  // --- Operations --------------------------------------------------------
  virtual void Clear();
  // Decimal value of the text, 0 when it is not a number from 0 to 255.
  virtual uint8_t StrToStripType(std::string_view text) const;
  virtual bool HasPrintTexts() const;
  // Base: AllowZeroLength or CutLength > 0. False makes the wire invalid.
  virtual bool PrepareForExport();
  // Derives the strip type from the lengths when type is 0; may change them.
  virtual uint8_t DecideStripType(uint8_t type, double& strip, double& pullOff,
                                  double& partialStrip, double& partialGap);
  // Deep copy of the values listed for a wire copy; see the .cpp for what stays.
  virtual void AssignWire(const TImportWire& source);
  void Assign(const TImportWire& source) { AssignWire(source); }
  // WIRETYPE_crosssection[_COLOR]; the cross section is always present.
  virtual std::string GetMaterialName() const;
  virtual std::string GetMaterialNumber() const { return materialNumber_; }
  virtual uint8_t GetPostActive() const { return WireOperator.Type; }
  virtual void SetMaterialNumber(std::string_view value);
  virtual void SetPostActive(uint8_t value) { WireOperator.Type = value; }
  virtual void DecideFrontStripType();
  virtual void DecideRearStripType();
  virtual void ClearContactRight() { contactRight_.clear(); }
  virtual void ClearContactLeft() { contactLeft_.clear(); }
  // Rear (side 2) layer-2 strip and pull-off, and the distance of print entry side 2.
  virtual void SetRearStripping(int32_t distance, double strip, double pullOff);
  // Front (side 1) values and the distance of print entry side 1.
  virtual void SetFrontStripping(int32_t distance, double strip, double pullOff);

  // The entry index of a place of the base record (TPrintIndex): the base
  // record's own index; wire classes with more entries put the places elsewhere.
  virtual int PrintIndex(TPrintIndex place) const { return place; }
  // Print texts by entry index (TPrintIndex); each creates its entry.
  virtual int32_t GetTextDistance(int index);
  virtual bool GetTextInverted(int index);
  virtual std::string GetText(int index);
  virtual void SetTextDistance(int index, int32_t distance);
  virtual void SetTextInverted(int index, bool inverted);
  virtual void SetText(int index, std::string_view text);  // cut at 255

  // --- Layers and slits ----------------------------------------------------
  // Layers 2 to 6; another layer throws std::out_of_range.
  double GetFrontStrip(int layer) const { return LayerValue(lbFrontStrip, layer); }
  void SetFrontStrip(int layer, double value) { SetLayerValue(lbFrontStrip, layer, value); }
  double GetFrontPulloff(int layer) const { return LayerValue(lbFrontPulloff, layer); }
  void SetFrontPulloff(int layer, double value) { SetLayerValue(lbFrontPulloff, layer, value); }
  double GetRearStrip(int layer) const { return LayerValue(lbRearStrip, layer); }
  void SetRearStrip(int layer, double value) { SetLayerValue(lbRearStrip, layer, value); }
  double GetRearPulloff(int layer) const { return LayerValue(lbRearPulloff, layer); }
  void SetRearPulloff(int layer, double value) { SetLayerValue(lbRearPulloff, layer, value); }
  double LayerValue(TLayerBase base, int layer) const;
  void SetLayerValue(TLayerBase base, int layer, double value);
  // Slits 1 to 5; another slit throws std::out_of_range.
  double GetSlitValue(TSlitValue kind, int slit) const;
  void SetSlitValue(TSlitValue kind, int slit, double value);
  // Highest layer with a strip or pull-off value; 2 when only slits are set; else 0.
  int UsedLayerCount() const;

  // Base name for layers below 4, base name + layer number otherwise.
  static std::string LayerFieldName(std::string_view baseName, int layer);
  // TRUE, WAHR, YES, JA, Y, J or 1 in any letter case.
  static bool StrToBool(std::string_view text);

  // --- Print entries -------------------------------------------------------
  // Creates the entry (and empty slots before it) on first access.
  TRecWirePrinting& GetPrintEntry(int index);
  // The entry or nullptr, without creating it.
  const TRecWirePrinting* FindPrintEntry(int index) const;
  int PrintEntryCount() const { return printEntries_.Count(); }
  TRecWirePrintingList& PrintEntries() { return printEntries_; }
  const TRecWirePrintingList& PrintEntries() const { return printEntries_; }

 protected:
  // Conversion rules shared with derived wire classes.
  // Optional sign directly followed by digits, then digits; fallback otherwise.
  static int32_t IntegerRule(std::string_view text, int32_t fallback);
  // Empty text: 0, or 17002 when AllowEmptyNumbers is off; else NumberFromText.
  double StripRule(std::string_view text) const;
  // Raises EFieldConvertError with the translated text of a registered message.
  [[noreturn]] void RaiseConvertError(int32_t messageNumber) const;

 private:
  // Layers 3 to 6 and the slits; most wires have none, so they live apart.
  struct TOuterValues {
    std::array<std::array<double, 4>, 4> layers{};  // [layer - 3][TLayerBase]
    std::array<std::array<double, 4>, 5> slits{};   // [slit - 1][TSlitValue]
  };
  // Texts that most wires leave empty, likewise created when one is set.
  struct TRareTexts {
    std::string jobName;
    std::string sealRight;
    std::string sealLeft;
    std::string vconRight;
    std::string vconLeft;
    std::string prtFontSets;
    std::string connectorName;
    std::string connectorPin;
    std::array<std::string, 5> combine;
  };
  const std::string& Rare(std::string TRareTexts::*member) const;
  void SetRare(std::string TRareTexts::*member, std::string_view value);  // cut at 255

  std::array<double, 4> layer2_{};  // TLayerBase order
  std::unique_ptr<TOuterValues> outer_;
  std::string label_;
  std::string materialNumber_;
  std::string wireType_;
  std::string color_;
  std::string articleNo_;
  std::string contactRight_;
  std::string contactLeft_;
  std::string unifiedColor_;
  std::unique_ptr<TRareTexts> rare_;
  TRecWirePrintingList printEntries_;
};

// Wire comparers for sorting: -1, 0 or 1; an absent second wire sorts first (1).
// By WIRETYPE (bytes), cross section (number), COLOR (bytes).
int CompareMaterial(const TImportWire* a, const TImportWire* b);
// By material number (bytes); equal numbers: CompareMaterial when they are empty, else 0.
int CompareMaterialNumber(const TImportWire* a, const TImportWire* b);

// A wire list: one machine job with its header. Owns its wires.
class TImportList : public TObject {
 public:
  using TWires = std::vector<std::unique_ptr<TImportWire>>;

  TImportList();
  ~TImportList() override;
  TImportList(const TImportList&) = delete;
  TImportList& operator=(const TImportList&) = delete;

  // --- Header ----------------------------------------------------------------
  TExportPlugin* ExportPlugin = nullptr;  // not owned; the plug-in that made the list
  int32_t ListIndex = 0;                  // number among the lists of one split
  int32_t NumInsulations = 1;
  bool OuterStripAndSlit = false;
  int32_t Sequence = 0;
  int32_t Total = 1;
  int32_t BatchSize = 1;
  uint8_t Units = 0;
  uint8_t Multiplier = 1;
  int32_t GlobalMultiplier = 0;
  int32_t SequentialStop = 0;

  const std::string& ListName() const { return listName_; }
  // Stores the name cut at 255 with its letters upper-cased (Windows-1252,
  // accented letters too: the name becomes a file name).
  virtual void SetListName(std::string_view name);
  const std::string& BaseName() const { return baseName_; }
  void SetBaseName(std::string_view name);
  const std::string& Desc() const { return desc_; }
  void SetDesc(std::string_view text);
  const std::string& Version() const { return version_; }
  void SetVersion(std::string_view text);

  // --- Wires ------------------------------------------------------------------
  int Count() const { return static_cast<int>(wires_.size()); }
  bool Empty() const { return wires_.empty(); }
  // Throws std::out_of_range outside the list.
  TImportWire* Items(int index) const;
  TImportWire* operator[](int index) const { return Items(index); }
  TWires::const_iterator begin() const { return wires_.begin(); }
  TWires::const_iterator end() const { return wires_.end(); }
  int IndexOf(const TImportWire* wire) const;

  // Appends the wire and makes this list its owner; returns the index.
  virtual int AddWire(std::unique_ptr<TImportWire> wire);
  void InsertWire(int index, std::unique_ptr<TImportWire> wire);
  // Removes the wire without freeing it; its Owner becomes nullptr.
  std::unique_ptr<TImportWire> Extract(int index);
  // Removes every wire without freeing them, in list order.
  TWires ExtractAll();
  void Delete(int index);
  // Frees count wires from index on (one move of the rest).
  void DeleteRange(int index, int count);
  void Clear() { wires_.clear(); }
  void Exchange(int i, int j);
  // Stable sort by a comparer answering -1, 0 or 1.
  void Sort(const std::function<int(const TImportWire*, const TImportWire*)>& compare);

  // --- Virtual operations ------------------------------------------------------
  // Job header defaults (Desc gets today's date in the short date format).
  virtual void InitHeader();
  // A new wire of this list's wire class; machine lists copy their default wire into it.
  virtual std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers);
  // The template wire; raises when the list class has none.
  virtual TImportWire& GetDefaultWire();
  virtual void SetDefaultWire(const TImportWire& wire);
  // Copies the header, list name, BaseName, ListIndex and ExportPlugin; no wires.
  virtual void AssignProperties(const TImportList& source);
  virtual bool MaterialChanged(const TImportWire& a, const TImportWire& b) const {
    return MaterialDiffers(a, b);
  }
  virtual bool SetupChanged(const TImportWire& a, const TImportWire& b) const {
    return MaterialDiffers(a, b);
  }
  // Cross section, COLOR or WIRETYPE differ.
  virtual bool MaterialDiffers(const TImportWire& a, const TImportWire& b) const;

  // --- Field catalogue -----------------------------------------------------------
  int FieldDefCount() const;
  // Throws std::out_of_range("Field index for kappaFiles out of range").
  const TMyFieldDef& FieldDef(int index) const;
  // Index of the entry whose Name equals the identifier ignoring case; -1 (logged) when absent.
  int FindFieldByTargetName(std::string_view identifier) const;

 protected:
  // Fills the catalogue when it is first used. Machine lists call the base and
  // append their own fields.
  virtual void BuildFieldDefs(std::vector<TMyFieldDef>& defs) const;

  std::unique_ptr<TImportWire> FDefaultWire;  // nullptr in the base class

 private:
  TWires wires_;
  std::string listName_;
  std::string baseName_;
  std::string desc_;
  std::string version_;
  mutable std::vector<TMyFieldDef> fieldDefs_;
  mutable bool fieldDefsBuilt_ = false;
};

}  // namespace hnx
