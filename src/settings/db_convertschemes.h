// The conversion schemes: the stored recipe for reading one kind of customer
// wire list (column mappings, header row and hash, the eight filter stages,
// job options, print options). The module owns its two child modules and
// keeps them on the rows of the current scheme; a scheme is saved and
// deleted together with its children in one transaction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/mappings.h"
#include "settings/db_schemechild.h"

namespace hnx {

class TDBColumnmapping;
class TDBPrintOptions;
class TImportList;
class TTextLayoutOptions;

class TDBConvertSchemes : public TDBJoinedModule, public TSchemeStore {
 public:
  explicit TDBConvertSchemes(TDBSQLiteConnection& connection);
  ~TDBConvertSchemes() override;

  std::string GetBaseTable4ID() const override { return "convertschemes"; }
  std::string GetFieldName4ID() const override { return "MainID"; }
  bool IsTableCurrent(TDBSQLiteConnection& connection) const override;
  void CreateSQLTable(TDBSQLiteConnection& connection) override;

  TDBColumnmapping& ColumnMappings() { return *mappings_; }
  TDBPrintOptions& PrintOptions() { return *printOptions_; }

  // The names of all schemes in record order (the list is cleared first).
  void GetAllSchemeNames(std::vector<std::string>& target);

  // --- TSchemeStore --------------------------------------------------------
  int DetectHeaderByHash(int32_t hashA, uint16_t hashB, std::string& firstName,
                         const std::string& fileType) override;
  // Makes the scheme current. Without it: production kind 1 in jobOptions,
  // an error line in the log, false.
  bool LoadScheme(const std::string& name, TFieldMap& map, TImportList* jobOptions,
                  int32_t& maxSequence, TTextLayoutOptions* layoutOptions) override;
  // Stores the map as the scheme of that name (trimmed, case ignored; a new
  // scheme when there is none), its mappings replaced, and saves the whole in
  // one transaction. Null job or layout options leave those values as they
  // are. On any failure the database is left as it was, the module's pending
  // changes are dropped, and the exception propagates.
  void SaveColumnMapAs(const std::string& name, int32_t columnCount, const std::string& exportType,
                       const std::string& fileType, int32_t maxSequence,
                       const TImportList* jobOptions, const TTextLayoutOptions* layoutOptions,
                       const TFieldMap& map) override;

  // --- the current scheme ----------------------------------------------------
  // Production kind, sequence stop, multiplier kind, insulations, strip-and-slit.
  void ReadJobOptions(TImportList& jobOptions) const;
  int32_t MaxSequence() const;
  bool CheckPositions();
  bool UseStandardLayout();

  // --- module slots ----------------------------------------------------------
  void SetDefaults(TRecordSet& dataset) override;
  void dstAfterOpen(TRecordSet& dataset) override;
  void dstAfterScroll(TRecordSet& dataset);
  void dstBeforeDelete(TRecordSet& dataset) override;
  void dstAfterPost(TRecordSet& dataset) override;
  // Writes the scheme's children and the scheme row in one transaction
  // (children first). More than one changed scheme raises "Zu viele
  // geänderte Druckschemata" before anything is written; a name another
  // scheme has shows message 172/1 and aborts silently; a refused row raises
  // EIAppError 1000 with everything rolled back and left pending.
  bool SaveChanges(bool force) override;

  static std::vector<TFieldDef> FieldList();
  // The name and parameter columns of the eight filter stages, in stage order.
  static const char* const kFilterNameColumns[8];
  static const char* const kFilterParamColumns[8];

 protected:
  void ReserveJoinedIDs() override;
  void BeforeApplyHook() override;
  // Inserted rows keep the ID they were given when inserted.
  void dpBeforeUpdateRecord(TRecordSetProvider::TDeltaRow&, TUpdateKind) override {}

 private:
  // Locates the scheme by name (trimmed, case ignored, cut to the column's size).
  bool LocateScheme(const std::string& name);
  int64_t CurrentID() const;
  // Opens the children on the current scheme (closes them without one).
  void OpenChildren();
  void CheckInsertedIDs();
  void CheckNameUnique();
  void CancelAll();

  std::unique_ptr<TDBColumnmapping> mappings_;
  std::unique_ptr<TDBPrintOptions> printOptions_;
  bool saving_ = false;
};

}  // namespace hnx
