/*
 * Implements the shared behaviour of the plug-in framework. Import plug-ins open lazily through
 * EnsureOpen, which caches the result, and look up table and column names. Export plug-ins get
 * logging defaults and target-path handling. The filter registry keeps an index per kind. The
 * plug-in control picks an import class by extension and file head, and creates export plug-ins
 * and filters by class name from the process-wide registries. A static initializer registers the
 * framework's messages when this file's statics are initialised.
 */
#include "model/importplugin.h"

#include <stdexcept>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// The value only makes the lambda run during static initialisation; the third message is tied to a
// named class reference with no class.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(166, 1, ClassRef<TPluginControl>(),
                                "The file does not exist:\r\n%s", mlError);
  ErrorSystem().RegisterMessage(168, 1, ClassRef<TExportPlugin>(), "Cannot create directory %s",
                                mlError);
  ErrorSystem().RegisterMessage(168, 2, TClassRef{"TExportPluginList", nullptr},
                                "Cannot create export plugin \"%s\"", mlError);
  return true;
}();

// The first bytes of a file; others may read and write it meanwhile.
std::string ReadHead(const std::string& fileName) { return ReadFileBytes(fileName, kImportHeadSize); }

}  // namespace

// ---------------------------------------------------------------------------
// TImportPlugin

void TImportPlugin::SetHeaderRow(int32_t row) {
  // For a new row: HeaderRow 0, DataRowCount 10 and row 2 give DataRowCount 8, so GetRowCount
  // stays 11.
  if (row == HeaderRow) return;
  // The table keeps its rows: the data rows grow or shrink by the difference.
  DataRowCount -= row - HeaderRow;
  HeaderRow = row;
}

std::string TImportPlugin::NameAt(const std::vector<std::string>& names, int index) {
  // Opens first so Open can fill the name lists; an index outside the list, or a failed open,
  // gives empty text.
  if (!EnsureOpen() || index < 0 || index >= static_cast<int>(names.size())) return {};
  return names[static_cast<size_t>(index)];
}

int TImportPlugin::NameCount(const std::vector<std::string>& names) {
  // Only an empty list triggers the open; a list filled earlier is counted as it is.
  if (names.empty()) EnsureOpen();
  return static_cast<int>(names.size());
}

std::string TImportPlugin::GetTableName(int index) { return NameAt(TableNames, index); }
int TImportPlugin::GetTableCount() { return NameCount(TableNames); }
std::string TImportPlugin::GetColumnName(int index) { return NameAt(ColumnNames, index); }
int TImportPlugin::GetColumnCount() { return NameCount(ColumnNames); }

// Compares ignoring case and answers -1 when ActiveTable names no listed table; it does not open
// the file.
int TImportPlugin::GetActiveTableIndex() const {
  for (size_t i = 0; i < TableNames.size(); ++i)
    if (SameText(TableNames[i], ActiveTable)) return static_cast<int>(i);
  return -1;
}

// Exact, case-sensitive caption match, unlike the table lookup; the value comes from CurrentRow
// through GetValue.
std::string TImportPlugin::FieldValueByName(const std::string& caption) {
  for (size_t i = 0; i < ColumnNames.size(); ++i)
    if (ColumnNames[i] == caption) return GetValue(static_cast<int>(i));
  LogAssert("TImportPlugin.FieldValueByName", "Feld \"" + caption + "\" nicht gefunden!");
  return {};
}

bool TImportPlugin::EnsureOpen() {
  if (openState_ == 0) {
    openState_ = 2;  // a throwing Open counts as failed: it is not tried again
    openState_ = Open() ? 1 : 2;
  }
  return openState_ == 1;
}

void TImportPlugin::GetRowValues(std::vector<std::string>& values) {
  values.clear();
  // GetColumnCount may open the file; that many slots are reserved before each column is read.
  const int count = GetColumnCount();
  values.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) values.push_back(GetValue(i));
}

// ---------------------------------------------------------------------------
// TExportPlugin

TExportPlugin::TExportPlugin(const std::string& name, bool append)
    : Name(name), Append(append), ListTemplate(std::make_unique<TImportList>()) {}

TExportPlugin::~TExportPlugin() = default;

std::string TExportPlugin::ClassDescription() { return Translate("nothing"); }

void TExportPlugin::SetDefaultArticle(const std::string& article) {
  throw std::runtime_error("TExportPlugin..SetDefaultArticle:Noch nicht implementiert");
}

void TExportPlugin::SetTargetPath(const std::string& path) {
  // The directory part only: "out/lists/a.txt" gives "out/lists/"; an empty result or a failed
  // ForceDirectories shows message 16801 with the directory.
  const std::string directory = IncludeTrailingPathDelimiter(ExtractFilePath(path));
  if (directory.empty() || !ForceDirectories(directory))
    ErrorSystem().DisplayMessageFmtAbortN(kMsgCannotCreateDirectory, {PathToText(directory)}, this);
  TargetPath = directory;
}

void TExportPlugin::WriteListData(TImportList& list) {
  // The line is built only when detail logging is wanted, so runs without it pay for no string
  // building.
  if (LogWanted(llDetail))
    LogDetail("TExportPlugin.WriteListData", "Schreibe Liste \"" + list.ListName() + "\" mit " +
                                                 std::to_string(list.Count()) + " Kabeln");
}

void TExportPlugin::WriteWireData(TImportWire& wire) {
  if (!LogWanted(llDetail)) return;
  // A line per wire: built in a text kept from wire to wire.
  static thread_local std::string text;
  // assign resets the text but keeps its storage from the previous wire; thread_local keeps
  // threads from sharing it.
  text.assign("Schreibe Kabel \"");
  text += wire.ArticleNo();
  text += "\", L\xE4nge: ";
  text += FloatToStr(wire.CutLength);
  LogDetail("TExportPlugin.WriteWireData", text);
}

// ---------------------------------------------------------------------------
// Filters

std::string TImportFilter::GetDescription() { return Translate("nothing"); }

void TDetectSplitFilter::StartSplit(TImportList* workList) {
  // A null work list gives an empty next name.
  SetNextListName(workList ? workList->ListName() : std::string());
}

void TFilterList::Add(TFilterClass entry) {
  TClassRegistry<TFilterClass>::Add(std::move(entry));
  // Each change to the entries rebuilds the per-kind index, since it stores positions that an
  // insertion or removal shifts.
  Reindex();
}

bool TFilterList::Remove(std::string_view name) {
  const bool removed = TClassRegistry<TFilterClass>::Remove(name);
  Reindex();
  return removed;
}

void TFilterList::Clear() {
  TClassRegistry<TFilterClass>::Clear();
  Reindex();
}

// Per kind, the indices into entries_ in registration order: entries Wire, WireList, Wire give
// Wire {0, 2} and WireList {1}.
void TFilterList::Reindex() {
  for (auto& kind : byKind_) kind.clear();
  for (size_t i = 0; i < entries_.size(); ++i)
    byKind_[static_cast<size_t>(entries_[i].Kind)].push_back(static_cast<int>(i));
}

int TFilterList::KindCount(TFilterKind kind) const {
  return static_cast<int>(byKind_[static_cast<size_t>(kind)].size());
}

const TFilterClass& TFilterList::KindItem(TFilterKind kind, int index) const {
  // at() raises std::out_of_range for an index outside the kind's list.
  return entries_[static_cast<size_t>(byKind_[static_cast<size_t>(kind)].at(static_cast<size_t>(index)))];
}

std::unique_ptr<TImportFilter> TFilterList::CreateFilter(std::string_view name) const {
  const TFilterClass* filterClass = Find(name);
  if (!filterClass)
    throw std::runtime_error("Filter \"" + std::string(name) + "\" kann nicht erzeugt werden!");
  return filterClass->Create();
}

TImportPluginList& ImportPlugins() {
  // Created on first call, so registration does not depend on the order in which files are
  // initialised.
  static TImportPluginList registry;
  return registry;
}

TExportPluginList& ExportPlugins() {
  static TExportPluginList registry;
  return registry;
}

TFilterList& Filters() {
  static TFilterList registry;
  return registry;
}

// ---------------------------------------------------------------------------
// TPluginControl

std::unique_ptr<TImportPlugin> TPluginControl::SelectImportPlugin(const std::string& fileName) {
  // Checked before ReadHead so a missing file shows its message instead of failing while being
  // read.
  if (!FileIsPresent(fileName))
    ErrorSystem().DisplayMessageFmtAbortN(kMsgFileDoesNotExist, {fileName}, this);
  const std::string extension = ExtractFileExt(fileName);
  // The head is read once and given to every candidate's CanImport.
  const std::string head = ReadHead(fileName);
  const TImportPluginList& registry = ImportPlugins();
  for (const TImportPluginClass& c : registry)
    if (c.SupportsExtension(extension) && c.CanImport(head, fileName)) return c.Create(fileName);
  // Second pass: the first class in registration order that accepts the head wins, even one that
  // does not claim the extension.
  for (const TImportPluginClass& c : registry)
    if (c.CanImport(head, fileName)) return c.Create(fileName);
  return nullptr;
}

std::unique_ptr<TImportPlugin> TPluginControl::CreateImportPlugin(const std::string& className,
                                                                  const std::string& fileName) {
  const TImportPluginClass* c = ImportPlugins().Find(className);
  return c ? c->Create(fileName) : nullptr;
}

std::unique_ptr<TExportPlugin> TPluginControl::CreateExportPlugin(const std::string& className,
                                                                  const std::string& targetName,
                                                                  bool append) {
  const TExportPluginClass* c = ExportPlugins().Find(className);
  // The message belongs to the registry, which is no object: look it up without context.
  if (!c) ErrorSystem().DisplayMessageFmtAbortN(kMsgCannotCreateExportPlugin, {className});
  // Reached only with a found class: for an unknown name the message call above ends in the silent
  // abort.
  return c->Create(targetName, append);
}

TPluginControl& PluginControl() {
  static TPluginControl control;
  return control;
}

}  // namespace hnx
