// WPCS files: the Komax data management imports text files in its "DDS"
// key/value format. For each wire list an article with one lead set per wire
// goes to Article.dds and a job to Job.dds; the materials and inkjet fonts met
// go to Wire.dds and Font.dds. All four lie in the machine's base folder and
// are appended to, never rewritten (TLockedAppend).
//
// Three machine variants are registered: TExportWPCSAlpha (Alpha machines with
// TopWin), TExportWPCSKappa (Kappa machines with TopWin) and TExportWPCSCdp
// (CDP import); TExportWPCS is their common base.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/importplugin.h"
#include "model/importwrapper.h"
#include "model/rec_wirematerial.h"

namespace hnx {

class TExportWPCS;

// A DDS file that could not be written (unit 162): the file and the reason.
constexpr int32_t kMsgWpcsWriteError = 16201;

// File names in the base folder.
inline constexpr const char* kWpcsArticleFile = "Article.dds";
inline constexpr const char* kWpcsJobFile = "Job.dds";
inline constexpr const char* kWpcsWireFile = "Wire.dds";
inline constexpr const char* kWpcsFontFile = "Font.dds";
// The lock that conversions appending to the same folder take in turn.
inline constexpr const char* kWpcsLockFile = ".hnx-dds.lock";

// Field identifiers of the WPCS wire beyond the base record's.
namespace wpcsfield {
constexpr TFieldId Id(int offset) {
  return static_cast<TFieldId>(static_cast<int>(TFieldId::FirstDerived) + offset);
}
// TEXT4SIDE1 ... TEXT7SIDE1, then side 2, then the distances the same way.
constexpr TFieldId FirstText1 = Id(0);
constexpr TFieldId FirstText2 = Id(4);
constexpr TFieldId FirstDist1 = Id(8);
constexpr TFieldId FirstDist2 = Id(12);
constexpr TFieldId HINT = Id(16);
constexpr TFieldId WELDINGSIDE1 = Id(17);
constexpr TFieldId WELDINGSIDE2 = Id(18);
constexpr int Count = 19;
}  // namespace wpcsfield

// The WPCS wire: fifteen print entries, a hint and two welding lengths.
//
// Entries 0 to 6 are the texts at end A (0 nearest the end, distances
// positive), 7 the endless middle text, 14 down to 8 the texts at end B (14
// nearest the end, distances stored negative). The base record's side 1, side
// 2 and continuous text are entries 0, 14 and 7; its second and third texts of
// a side the entries behind them (1, 2 and 13, 12).
class TWPCSWire : public TImportWire {
 public:
  static constexpr int kEntryCount = 15;
  static constexpr int kEndA = 0;
  static constexpr int kMiddle = 7;
  static constexpr int kEndB = 14;

  TWPCSWire() : TWPCSWire(false, true) {}
  TWPCSWire(bool allowZeroLength, bool allowEmptyNumbers);

  // The exporter whose rules apply (CDP keeps the base strip rule); not owned.
  TExportWPCS* Exporter = nullptr;
  double WeldingSide1 = 0;
  double WeldingSide2 = 0;
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string_view value);  // cut at 255

  int PrintIndex(TPrintIndex place) const override;
  TFieldId FieldIdOf(std::string_view name) const override;
  // Upper-case name of a WPCS field identifier, empty for others.
  static std::string_view WpcsFieldName(TFieldId field);
  // The print fields go to the fifteen entries: distances are whole numbers
  // (tolerant reading, truncated); DISTSIDE1, DISTSIDE2 and DISTCONTINOUS keep
  // their value when the text gives 0; end-B distances are stored negated;
  // TEXTCONTINOUS makes the middle text endless.
  bool SetAsString(TFieldId field, std::string_view value) override;
  bool GetAsString(TFieldId field, std::string& value) const override;
  using TImportWire::GetAsString;
  using TImportWire::SetAsString;

  void Clear() override;
  void AssignWire(const TImportWire& source) override;
  // The contact's stripping and text distance on entry 14 (negated).
  void SetRearStripping(int32_t distance, double strip, double pullOff) override;
  void SetFrontStripping(int32_t distance, double strip, double pullOff) override;
  // All variants but CDP (base rule): a given type stays, except a half strip
  // equal to the strip, which is full; type 0 is half strip when there is a
  // pull-off, else half strip with half the strip as pull-off, else 0.
  uint8_t DecideStripType(uint8_t type, double& strip, double& pullOff, double& partialStrip,
                          double& partialGap) override;
  // The base check; then each end's type is derived again, and an end still
  // without a type gets 7 (outer full) for an outer strip, 6 (outer half) for
  // an outer pull-off.
  bool PrepareForExport() override;

 private:
  // The entry a print field addresses, -1 for other fields.
  static int EntryOf(TFieldId field);
  std::string hint_;
};

// The WPCS wire list.
//
// With SplitNames on, a list name, job name or article group that holds commas
// is split at them (a comma-separated list: double quotes may enclose an
// element with commas, blanks around elements are dropped): list and job name
// keep the last element, the article group all elements but the last, joined
// by ",". A text without commas is taken whole.
class TWPCSWirelist : public TImportList {
 public:
  explicit TWPCSWirelist(TExportWPCS* exporter = nullptr);

  TExportWPCS* Exporter() const { return exporter_; }
  void SetExporter(TExportWPCS* exporter);
  bool SplitNames = true;

  void SetListName(std::string_view name) override;
  const std::string& JobName() const { return jobName_; }
  void SetJobName(std::string_view name);
  const std::string& ArticleGroup() const { return articleGroup_; }
  void SetArticleGroup(std::string_view text);
  const std::string& Priority() const { return priority_; }
  void SetPriority(std::string_view text) { priority_ = ShortText(text); }

  // Production kind 1 (harness production).
  void InitHeader() override;
  std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers) override;
  // Also copies job name, article group and priority from a WPCS list.
  void AssignProperties(const TImportList& source) override;
  // Also true when both side-1 contacts or both side-2 contacts are given and differ.
  bool SetupChanged(const TImportWire& a, const TImportWire& b) const override;

  // The elements of a comma-separated text (quotes and blanks as above).
  static std::vector<std::string> SplitCommaText(std::string_view text);

 protected:
  // CDP: the base catalogue and HINT; the others also the texts and distances
  // 4 to 7 of each end, and Alpha the two welding lengths.
  void BuildFieldDefs(std::vector<TMyFieldDef>& defs) const override;

 private:
  std::string LastElement(std::string_view text) const;

  TExportWPCS* exporter_ = nullptr;
  std::string jobName_;
  std::string articleGroup_;
  std::string priority_;
};

// The common base of the WPCS variants; not registered itself.
//
// Per list: WriteListData numbers the wires 1, 2, 3 ... and puts the article
// head and the job into the line buffers, WriteWireData adds the wire's lead
// set and collects its material and fonts, CloseList appends the buffers to
// the files: Wire.dds and Font.dds (every material and font of the run so
// far), Article.dds, Job.dds. The four appends of a list are one group under
// the folder's lock: all of them or none (TLockedAppend). A group that cannot
// be appended shows message 16201 and raises the silent abort, so the run
// ends cancelled.
//
// Encoding: a file that starts with the UTF-8 byte-order mark holds UTF-8 and
// gets UTF-8; any other existing file Windows-1252 bytes. A new file starts
// with the mark and holds UTF-8 when UTF-8 is on and the variant handles
// umlauts.
class TExportWPCS : public TExportPluginOf<TExportWPCS> {
 public:
  enum class TVariant : uint8_t { Base, Alpha, Kappa, Cdp };

  TExportWPCS(const std::string& name, bool append);
  ~TExportWPCS() override;

  static std::string ClassFormat() { return "application/wpcs"; }
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();

  // --- settings (machine values are set before each conversion) ---------------
  int32_t TopWinVersion = 11;         // 11, 14 or 17
  bool WriteJobFile = true;           // not the machine's NoJobFile
  bool WriteWireAndFont = true;
  bool MaterialColours = false;       // Color in Wire.dds
  bool ColourSizeDiameter = false;    // Color, ElectricalSizeMM2, Diameter in Wire.dds
  bool UmlautHandling = false;        // UTF-8 files or umlauts spelled out in marking texts
  bool Utf8 = true;                   // the machine's WpcsUtf8
  bool SealTerminalKeys = false;
  bool OmitStripForContacts = false;  // strip values left empty at a crimped end
  bool KeyDeleteStart = true;         // the machine's JobkeyDeleteStart
  bool DirectFontAssign = false;      // the wire's font key is the font text
  int32_t MinFreeLength = 20;         // for the print-text layout

  TVariant Variant() const { return variant_; }
  // UTF-8 is written (and umlauts kept) only where the variant handles umlauts.
  bool WritesUtf8() const { return Utf8 && UmlautHandling; }
  // Maps the machine's TopWinBeyond14x: 0 -> 11, 1 -> 17, 2 -> 14; other
  // values keep the version.
  void SetTopWinFromMachine(int32_t topWinBeyond14x);

  // --- plug-in operations -------------------------------------------------------
  void SetDefaultArticle(const std::string&) override {}
  void WriteListData(TImportList& list) override;
  // Raises std::runtime_error("TExportWPCS.AddFont: Falsche Kabelklasse") for
  // a wire that is no TWPCSWire.
  void WriteWireData(TImportWire& wire) override;
  std::unique_ptr<TImportList> CreateList() override;
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
  void CloseList(TImportList& list) override;
  // The unfinished list's lines are dropped; nothing reaches the files.
  void CancelList(TImportList& list) override;
  // A new conversion: no material, font or corrected key met yet.
  void StartRun() override;

  // --- the format's rules (public for the layout and the tests) -----------------
  // The key rule: "," -> "."; '"', ";" and "=" -> "_"; leading characters that
  // are no letter or digit (nor a byte beyond ASCII) dropped; from the second
  // character on everything outside 32..126 -> "_"; shortened to 25 characters
  // (first character and the last 24 with KeyDeleteStart, else the first 25);
  // an empty key is "X". A changed key is logged, once per text and run.
  std::string Key(std::string_view text);
  // Fixed point, two decimals, ".".
  static std::string LengthValue(double value);
  // A marking text in quotes (umlauts spelled out when the variant handles
  // umlauts and UTF-8 is off).
  std::string MarkingText(std::string_view text) const;
  // The texts collected so far, for the tests.
  const TRecWireMaterialList& Materials() const { return *materials_; }
  const std::set<std::string>& FontKeys() const { return fontKeys_; }
  const std::string& ArticleLines() const { return articleLines_; }
  const std::string& JobLines() const { return jobLines_; }

 protected:
  TExportWPCS(const std::string& name, bool append, TVariant variant);

 private:
  void WriteLeadSet(TWPCSWire& wire, const TWPCSWirelist* list);
  void WriteStripping(TWPCSWire& wire, const TImportList* list);
  void WriteLayerBlock(TWPCSWire& wire, const TImportList* list);
  void WriteSlitBlock(const TWPCSWire& wire, const TImportList* list);
  void WriteMarkingBlock(const TWPCSWire& wire);
  void AddFonts(const TWPCSWire& wire);
  std::string WireFileText();
  std::string FontFileText() const;
  // "" when the end's type is 0 or its strip is left to the contact; else the length.
  std::string StripValue(uint8_t type, bool crimped, double value) const;
  void Line(std::string& buffer, std::string_view text) const;
  void DiscardLines();

  TVariant variant_;
  std::string articleLines_;
  std::string jobLines_;
  std::unique_ptr<TRecWireMaterialList> materials_;
  std::set<std::string> fontKeys_;  // after the key rule, sorted
  std::string lastFontText_;        // the font text added last
  std::unordered_map<std::string, std::string> keys_;  // text -> key, this run
};

class TExportWPCSAlpha : public TExportPluginOf<TExportWPCSAlpha, TExportWPCS> {
 public:
  TExportWPCSAlpha(const std::string& name, bool append);
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();
};

class TExportWPCSKappa : public TExportPluginOf<TExportWPCSKappa, TExportWPCS> {
 public:
  TExportWPCSKappa(const std::string& name, bool append);
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();
};

class TExportWPCSCdp : public TExportPluginOf<TExportWPCSCdp, TExportWPCS> {
 public:
  TExportWPCSCdp(const std::string& name, bool append);
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities();
};

}  // namespace hnx
