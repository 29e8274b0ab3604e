/*
 * Renames, copies and deletes conversion schemes, whose column mappings and print options are
 * child sets tied to a scheme through RefID. Each operation first demands a current scheme. Rename
 * and copy then check the new name against every row. A copy snapshots the scheme's field values
 * and both children's visible rows, appends the new scheme row and its child rows with AutoApply
 * off, and saves once. On any failure the open edit is cancelled and Restore drops pending changes
 * in all three sets before the exception is rethrown.
 */
#include "settings/scheme_overview.h"

#include <vector>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "settings/db_columnmapping.h"
#include "settings/db_convertschemes.h"
#include "settings/db_printoptions.h"

namespace hnx {

namespace {

constexpr const char* kName = "TABLENAME";

using TRows = std::vector<std::vector<TFieldValue>>;

// Reads through ValueAt so the cursor stays put and no event fires; an inactive set yields no
// rows, and a row being edited answers from its edit buffer.
TRows RowsOf(const TRecordSet& set) {
  TRows rows;
  if (!set.Active()) return rows;
  for (int pos = 0; pos < set.RecordCount(); ++pos) {
    std::vector<TFieldValue> row;
    for (int f = 0; f < set.FieldCount(); ++f) row.push_back(set.ValueAt(pos, f));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Appends the rows to a child opened on the new scheme: new IDs, RefID the new scheme.
void AppendChildRows(TDBSchemeChild& child, int64_t schemeId, const TRows& rows) {
  child.OpenForScheme(schemeId);
  TRecordSet& set = child.RecordSet();
  const std::string idField = child.GetFieldName4ID();
  for (const auto& row : rows) {
    set.Append();
    // Values are matched by field position, so the rows must come from a set with the same field
    // list. The RefID written after the loop replaces the copied one.
    for (int f = 0; f < set.FieldCount(); ++f) {
      TField& field = set.Field(f);
      if (SameText(field.FieldName(), idField) || field.ReadOnly()) continue;
      field.SetValue(row[static_cast<size_t>(f)]);
    }
    set.FieldByName("RefID").SetAsInteger(schemeId);
    set.Post();
  }
}

int64_t CurrentSchemeID(TDBConvertSchemes& schemes) {
  const TRecordSet& set = schemes.RecordSet();
  // Callers use this only as a guard and drop the returned ID.
  if (!set.Active() || set.IsEmpty()) throw EIAppError(&schemes, "No conversion scheme chosen", -1);
  return set.FieldByName("MainID").AsInteger();
}

// After a failure: nothing pending, the children back on the current scheme.
void Restore(TDBConvertSchemes& schemes) {
  schemes.CancelChanges();
  schemes.ColumnMappings().CancelChanges();
  schemes.PrintOptions().CancelChanges();
  const TRecordSet& set = schemes.RecordSet();
  if (set.Active() && !set.IsEmpty()) {
    const int64_t id = set.FieldByName("MainID").AsInteger();
    schemes.ColumnMappings().OpenForScheme(id);
    schemes.PrintOptions().OpenForScheme(id);
  }
}

}  // namespace

TEditorCheck CheckSchemeName(TDBConvertSchemes& schemes, const std::string& name,
                             bool exceptCurrent) {
  const std::string trimmed = Trim(name);
  const TRecordSet& set = schemes.RecordSet();
  const TField& nameField = set.FieldByName(kName);
  TEditorCheck check;
  check.Field = 0;
  if (trimmed.empty()) {
    check.Message = kMsgRequiredField;
    check.Args = {nameField.DisplayLabel()};
    return check;
  }
  // Compares the byte length of the trimmed name: with Size 40, a 41-byte name fails with the
  // arguments label, "1" and "40 characters".
  if (static_cast<int>(trimmed.size()) > nameField.Size()) {
    check.Message = kMsgOutOfRange;
    check.Args = {nameField.DisplayLabel(), "1",
                  std::to_string(nameField.Size()) + " " + Translate("characters")};
    return check;
  }
  // Folding makes the comparison ignore case, so "abc " clashes with a stored "ABC".
  const std::string folded = FoldTextCp1252(trimmed);
  // With no rows, current stays -1 and no position is skipped.
  const int current = set.IsEmpty() ? -1 : set.CurrentPos();
  for (int pos = 0; pos < set.RecordCount(); ++pos) {
    // Renaming skips the current row, so a scheme may keep its own name or only change its case.
    if (exceptCurrent && pos == current) continue;
    if (FoldTextCp1252(Trim(ValueToText(set.ValueAt(pos, nameField.Index())))) == folded) {
      check.Message = kMsgSchemeNameTaken;
      check.Args = {trimmed};
      return check;
    }
  }
  return check;
}

void RenameScheme(TDBConvertSchemes& schemes, const std::string& newName) {
  CurrentSchemeID(schemes);
  const TEditorCheck check = CheckSchemeName(schemes, newName, true);
  if (!check.Ok())
    throw EIAppError(&schemes, ErrorSystem().MessageText(check.Message, nullptr, check.Args), -1);
  TRecordSet& set = schemes.RecordSet();
  try {
    set.Edit();
    set.FieldByName(kName).SetAsString(Trim(newName));
    set.Post();  // AutoApply: saved at once
    if (schemes.ChangeCount() > 0) schemes.SaveChanges(true);
  } catch (...) {
    // A failed Post leaves the set in edit state. After a successful Post the set is browsing, so
    // nothing is cancelled.
    if (set.State() == dsEdit) set.Cancel();
    Restore(schemes);
    throw;
  }
}

int64_t CopyScheme(TDBConvertSchemes& schemes, const std::string& newName) {
  CurrentSchemeID(schemes);
  const TEditorCheck check = CheckSchemeName(schemes, newName, false);
  if (!check.Ok())
    throw EIAppError(&schemes, ErrorSystem().MessageText(check.Message, nullptr, check.Args), -1);
  TRecordSet& set = schemes.RecordSet();
  std::vector<TFieldValue> scheme;
  for (int f = 0; f < set.FieldCount(); ++f) scheme.push_back(set.Field(f).Value());
  // Read before the new row moves the children to it.
  const TRows mappings = RowsOf(schemes.ColumnMappings().RecordSet());
  const TRows printOptions = RowsOf(schemes.PrintOptions().RecordSet());
  int64_t id = -1;
  try {
    // One save at the end writes the copy with its children.
    TFlagGuard noAutoApply(schemes.AutoApply, false);
    set.Append();  // reserves the new MainID
    // If Append throws, id stays -1. That value is never used, because the error is rethrown.
    id = set.FieldByName("MainID").AsInteger();
    for (int f = 0; f < set.FieldCount(); ++f) {
      TField& field = set.Field(f);
      if (SameText(field.FieldName(), "MainID") || field.ReadOnly()) continue;
      field.SetValue(scheme[static_cast<size_t>(f)]);
    }
    // Set after the copy loop so it overrides the copied name.
    set.FieldByName(kName).SetAsString(Trim(newName));
    set.Post();
    AppendChildRows(schemes.ColumnMappings(), id, mappings);
    AppendChildRows(schemes.PrintOptions(), id, printOptions);
    schemes.SaveChanges(true);
  } catch (...) {
    // The failure may come during the scheme's insert or later in a child append, so either state
    // is cancelled.
    if (set.State() == dsInsert || set.State() == dsEdit) set.Cancel();
    Restore(schemes);
    throw;
  }
  // Reached only after the save; moves the cursor to the new scheme by its ID.
  schemes.LocateByID(id);
  return id;
}

void DeleteScheme(TDBConvertSchemes& schemes) {
  CurrentSchemeID(schemes);
  try {
    schemes.RecordSet().Delete();  // the children's deletes join the scheme's save
    if (schemes.ChangeCount() > 0) schemes.SaveChanges(true);
  } catch (...) {
    Restore(schemes);
    throw;
  }
}

}  // namespace hnx
