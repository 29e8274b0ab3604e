// The plug-in framework: import plug-ins read a source file as a table,
// export plug-ins write wire lists for a machine, filters change wires and
// lists during a conversion. Each family has a registry of classes (a factory
// plus the class-level answers, available without an instance), filled by
// explicit registration functions at start-up in a fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/hnx_object.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

// Message numbers of the plug-in framework.
constexpr int32_t kMsgFileDoesNotExist = 16601;
constexpr int32_t kMsgCannotCreateDirectory = 16801;
constexpr int32_t kMsgCannotCreateExportPlugin = 16802;

// Bytes of a file's head given to CanImport.
constexpr size_t kImportHeadSize = 255;

// ============================================================================
// Import plug-ins
// ============================================================================

// One opened source file, read as a table. Rows are numbered from 0 over the
// whole table; the data rows are HeaderRow + 1 ... HeaderRow + DataRowCount.
//
// A concrete class provides, besides the abstract operations, the class-level
// answers as static functions (read by RegisterImportPlugin<T>):
//   static std::string ClassFormat();
//   static bool CanImport(std::string_view head, const std::string& fileName);
//   static bool SupportsExtension(const std::string& extension);  // optional, base false
// and derives through TImportPluginOf<T> so that GetFormat answers ClassFormat.
class TImportPlugin : public TObject {
 public:
  explicit TImportPlugin(const std::string& fileName) : FileName(fileName) {}
  ~TImportPlugin() override = default;
  TImportPlugin(const TImportPlugin&) = delete;
  TImportPlugin& operator=(const TImportPlugin&) = delete;

  std::string FileName;
  std::string ActiveTable;               // selected table or sheet
  std::vector<std::string> TableNames;   // filled by Open
  std::vector<std::string> ColumnNames;  // captions of the active table
  int32_t DataRowCount = 0;
  int32_t CurrentRow = 0;
  int32_t HeaderRow = 0;  // -1: no header row

  virtual int32_t GetHeaderRow() const { return HeaderRow; }
  // Base: keeps the number of rows (HeaderRow + DataRowCount + 1) and stores the row.
  virtual void SetHeaderRow(int32_t row);
  // Empty text when the index is out of range or the file could not be opened.
  virtual std::string GetTableName(int index);
  virtual int GetTableCount();
  virtual std::string GetColumnName(int index);
  virtual int GetColumnCount();
  // Value of a column in CurrentRow.
  virtual std::string GetValue(int column) = 0;
  virtual void SetActiveTable(const std::string& name) = 0;
  // Reads the file's structure; called at most once, through EnsureOpen.
  virtual bool Open() = 0;
  virtual bool Eof() const { return CurrentRow >= HeaderRow + DataRowCount + 1; }
  virtual bool BeforeData() const { return CurrentRow <= HeaderRow || DataRowCount == 0; }
  virtual int GetActiveTableIndex() const;
  virtual int32_t GetRowCount() const { return HeaderRow + DataRowCount + 1; }
  virtual void Next() { ++CurrentRow; }
  // A header row taken from a stored scheme may be the largest row number:
  // then there is no first row, and CurrentRow must not wrap to the smallest.
  virtual void First() { CurrentRow = HeaderRow < INT32_MAX ? HeaderRow + 1 : HeaderRow; }
  // Value of the first column with exactly this caption; empty text and a log
  // line when there is none.
  virtual std::string FieldValueByName(const std::string& caption);
  virtual std::string GetFormat() const = 0;

  // Base class-level answer.
  static bool SupportsExtension(const std::string& extension) { return false; }

  // Opens once and remembers the result.
  bool EnsureOpen();
  // GetValue of every column of the current row, in column order.
  void GetRowValues(std::vector<std::string>& values);

 private:
  // An entry of TableNames or ColumnNames after opening, or empty text.
  std::string NameAt(const std::vector<std::string>& names, int index);
  int NameCount(const std::vector<std::string>& names);

  uint8_t openState_ = 0;  // 0 not tried, 1 opened, 2 failed
};

// Gives a concrete import plug-in the instance form of its class-level format.
template <class Derived, class Base = TImportPlugin>
class TImportPluginOf : public Base {
 public:
  using Base::Base;
  std::string GetFormat() const override { return Derived::ClassFormat(); }
};

// A registered import plug-in class.
struct TImportPluginClass {
  std::string Name;
  std::function<std::unique_ptr<TImportPlugin>(const std::string& fileName)> Create;
  std::function<std::string()> GetFormat;
  std::function<bool(std::string_view head, const std::string& fileName)> CanImport;
  std::function<bool(const std::string& extension)> SupportsExtension;
};

// ============================================================================
// Export plug-ins
// ============================================================================

// Class-level answers of an export plug-in for the machine settings.
struct TExportCapabilities {
  uint8_t MachineType = 0;
  bool UsesWirePattern = false;
  bool AllowsFileNameOptions = false;
  bool SupportsSlitHead = false;
  bool SupportsListOverwrite = false;
  bool SupportsWireOverwrite = false;
  bool IsWpcsFormat = false;
  bool SupportsUtf8 = false;
};

// Writes wire lists in one machine's format; one instance per conversion.
//
// A concrete class provides the class-level answers as static functions
// (read by RegisterExportPlugin<T>):
//   static std::string ClassFormat();
//   static std::string ClassDescription();            // base: translated "nothing"
//   static TExportCapabilities ClassCapabilities();   // base: all false, type 0
// and derives through TExportPluginOf<T, Base> so that the instance answers match.
class TExportPlugin : public TObject {
 public:
  TExportPlugin(const std::string& name, bool append);
  ~TExportPlugin() override;
  TExportPlugin(const TExportPlugin&) = delete;
  TExportPlugin& operator=(const TExportPlugin&) = delete;

  std::string TargetPath;  // ends with "/" once set
  std::string Name;        // the target name (base name of the lists)
  bool Append = false;
  // Header template of every list this plug-in creates.
  std::unique_ptr<TImportList> ListTemplate;

  // Base raises: every registered plug-in overrides it.
  virtual void SetDefaultArticle(const std::string& article);
  // Directory part of the path, with "/", created with its parents; message
  // 16801 and the silent abort when that fails.
  virtual void SetTargetPath(const std::string& path);
  // A conversion begins: whatever the plug-in remembered of an earlier run
  // (files checked or written) is forgotten. The driver calls it at the start
  // of every run. Base: nothing.
  virtual void StartRun() {}
  // The run is over (finished, cancelled or failed): names the run kept apart
  // no longer apply, so a later look at a list asks for its plain file.
  virtual void EndRun() {}
  virtual void WriteListData(TImportList& list);
  virtual void WriteWireData(TImportWire& wire);
  virtual bool IsWireValid(const TImportWire& wire) const { return wire.CutLength > 0; }
  // A new empty list of the plug-in's list class, header from ListTemplate,
  // ExportPlugin = this.
  virtual std::unique_ptr<TImportList> CreateList() = 0;
  virtual bool ListExists(const std::string& listName) = 0;
  virtual bool WireExists(const std::string& articleNo) = 0;
  virtual void CloseList(TImportList& list) {}
  // The list's writing ended early (a stop, or WriteListData failed). The base
  // closes it as usual; a plug-in whose files would be incomplete discards them.
  virtual void CancelList(TImportList& list) { CloseList(list); }
  virtual std::string GetDescription() const { return ClassDescription(); }
  virtual std::string GetFormat() const = 0;
  virtual TExportCapabilities Capabilities() const { return ClassCapabilities(); }

  uint8_t MachineType() const { return Capabilities().MachineType; }
  bool UsesWirePattern() const { return Capabilities().UsesWirePattern; }
  bool AllowsFileNameOptions() const { return Capabilities().AllowsFileNameOptions; }
  bool SupportsSlitHead() const { return Capabilities().SupportsSlitHead; }
  bool SupportsListOverwrite() const { return Capabilities().SupportsListOverwrite; }
  bool SupportsWireOverwrite() const { return Capabilities().SupportsWireOverwrite; }
  bool IsWpcsFormat() const { return Capabilities().IsWpcsFormat; }
  bool SupportsUtf8() const { return Capabilities().SupportsUtf8; }

  // Base class-level answers.
  static std::string ClassDescription();
  static TExportCapabilities ClassCapabilities() { return {}; }
};

// Gives a concrete export plug-in the instance forms of its class-level answers.
template <class Derived, class Base = TExportPlugin>
class TExportPluginOf : public Base {
 public:
  using Base::Base;
  std::string GetFormat() const override { return Derived::ClassFormat(); }
  std::string GetDescription() const override { return Derived::ClassDescription(); }
  TExportCapabilities Capabilities() const override { return Derived::ClassCapabilities(); }
};

// A registered export plug-in class.
struct TExportPluginClass {
  std::string Name;
  std::function<std::unique_ptr<TExportPlugin>(const std::string& name, bool append)> Create;
  std::function<std::string()> GetFormat;
  std::function<std::string()> GetDescription;
  std::function<TExportCapabilities()> Capabilities;
};

// ============================================================================
// Filters
// ============================================================================

// Base of the five filter kinds. A concrete class may hide the class-level
// answers below with its own static functions (read by RegisterFilter<T>).
class TImportFilter : public TObject {
 public:
  TImportFilter() = default;
  ~TImportFilter() override = default;
  TImportFilter(const TImportFilter&) = delete;
  TImportFilter& operator=(const TImportFilter&) = delete;

  // Parameter text from the conversion scheme; base ignores it.
  virtual void SetParameters(const std::string& text) {}
  // The parameter text that SetParameters reads back to the same settings;
  // base: empty.
  virtual std::string GetParameters() const { return {}; }

  // Class-level answers.
  static bool SupportsExport(const TExportPlugin* plugin) { return false; }
  static bool HasSettings() { return false; }
  static std::string GetDescription();  // translated "nothing"
};

// Changes a whole list (list stages).
class TWirelistFilter : public TImportFilter {
 public:
  virtual bool Execute(TImportList& list) = 0;
  virtual void Reset() = 0;
};

// Changes one wire (wire stages).
class TWireFilter : public TImportFilter {
 public:
  virtual bool Execute(TImportWire& wire) = 0;
};

// Decides where a new wire list begins while the work list is cut into lists.
class TDetectSplitFilter : public TImportFilter {
 public:
  // 1 when a new list must begin before this wire (only for a non-empty list).
  virtual int Execute(TImportWire& wire, TImportList& list) = 0;
  // Base: remembers the work list's name (empty without a list) as the next
  // list name.
  virtual void StartSplit(TImportList* workList);

  const std::string& NextListName() const { return nextListName_; }
  void SetNextListName(std::string_view name) { nextListName_ = ShortText(name); }

 private:
  std::string nextListName_;
};

// Lays out the print texts of one wire.
class TTextLayoutFilter : public TImportFilter {
 public:
  virtual bool Execute(TImportWire& wire) = 0;
};

// Substitutes one source value in place (column-value substitution).
class TValueFilter : public TImportFilter {
 public:
  virtual bool Execute(std::string& value) = 0;
};

enum class TFilterKind : uint8_t { WireList = 0, Wire, DetectSplit, TextLayout, Value };
constexpr int kFilterKindCount = 5;

// A registered filter class.
struct TFilterClass {
  std::string Name;
  TFilterKind Kind = TFilterKind::Wire;
  std::function<std::unique_ptr<TImportFilter>()> Create;
  std::function<bool(const TExportPlugin* plugin)> SupportsExport;
  std::function<bool()> HasSettings;
  std::function<std::string()> GetDescription;
};

template <class T>
constexpr TFilterKind FilterKindOf() {
  if constexpr (std::is_base_of_v<TWirelistFilter, T>) return TFilterKind::WireList;
  else if constexpr (std::is_base_of_v<TWireFilter, T>) return TFilterKind::Wire;
  else if constexpr (std::is_base_of_v<TDetectSplitFilter, T>) return TFilterKind::DetectSplit;
  else if constexpr (std::is_base_of_v<TTextLayoutFilter, T>) return TFilterKind::TextLayout;
  else {
    static_assert(std::is_base_of_v<TValueFilter, T>, "a filter derives from one of the kinds");
    return TFilterKind::Value;
  }
}

// ============================================================================
// Registries
// ============================================================================

// An ordered list of classes keyed by class name (ASCII case ignored).
// Duplicates are allowed; lookups answer the first. References to entries stay
// valid until the next Add or Remove.
template <class TEntry>
class TClassRegistry {
 public:
  void Add(TEntry entry) { entries_.push_back(std::move(entry)); }
  // Removes the first entry of that name; false when there is none.
  bool Remove(std::string_view name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (SameText(it->Name, name)) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  const TEntry& Item(int index) const { return entries_.at(static_cast<size_t>(index)); }
  const TEntry* Find(std::string_view name) const {
    for (const TEntry& e : entries_)
      if (SameText(e.Name, name)) return &e;
    return nullptr;
  }
  typename std::vector<TEntry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<TEntry>::const_iterator end() const { return entries_.end(); }

 protected:
  std::vector<TEntry> entries_;
};

using TImportPluginList = TClassRegistry<TImportPluginClass>;
using TExportPluginList = TClassRegistry<TExportPluginClass>;

// All filter classes in registration order, and per kind.
class TFilterList : public TClassRegistry<TFilterClass> {
 public:
  void Add(TFilterClass entry);
  bool Remove(std::string_view name);
  void Clear();

  int KindCount(TFilterKind kind) const;
  const TFilterClass& KindItem(TFilterKind kind, int index) const;
  int WirelistFilterCount() const { return KindCount(TFilterKind::WireList); }
  const TFilterClass& WirelistFilter(int i) const { return KindItem(TFilterKind::WireList, i); }
  int WireFilterCount() const { return KindCount(TFilterKind::Wire); }
  const TFilterClass& WireFilter(int i) const { return KindItem(TFilterKind::Wire, i); }
  int SplitFilterCount() const { return KindCount(TFilterKind::DetectSplit); }
  const TFilterClass& SplitFilter(int i) const { return KindItem(TFilterKind::DetectSplit, i); }
  int TextLayoutFilterCount() const { return KindCount(TFilterKind::TextLayout); }
  const TFilterClass& TextLayoutFilter(int i) const {
    return KindItem(TFilterKind::TextLayout, i);
  }

  const TFilterClass* FindFilterClass(std::string_view name) const { return Find(name); }
  // Raises std::runtime_error("Filter \"<name>\" kann nicht erzeugt werden!") for an unknown name.
  std::unique_ptr<TImportFilter> CreateFilter(std::string_view name) const;

 private:
  void Reindex();
  std::array<std::vector<int>, kFilterKindCount> byKind_;
};

// The process-wide registries, created on first use.
TImportPluginList& ImportPlugins();
TExportPluginList& ExportPlugins();
TFilterList& Filters();

// Entries built from a class's static answers; the name is the class name.
template <class T>
TImportPluginClass ImportPluginClassOf() {
  return {ClassNameOf(typeid(T)),
          [](const std::string& fileName) -> std::unique_ptr<TImportPlugin> {
            return std::make_unique<T>(fileName);
          },
          [] { return T::ClassFormat(); },
          [](std::string_view head, const std::string& fileName) {
            return T::CanImport(head, fileName);
          },
          [](const std::string& extension) { return T::SupportsExtension(extension); }};
}

template <class T>
TExportPluginClass ExportPluginClassOf() {
  return {ClassNameOf(typeid(T)),
          [](const std::string& name, bool append) -> std::unique_ptr<TExportPlugin> {
            return std::make_unique<T>(name, append);
          },
          [] { return T::ClassFormat(); }, [] { return T::ClassDescription(); },
          [] { return T::ClassCapabilities(); }};
}

template <class T>
TFilterClass FilterClassOf() {
  return {ClassNameOf(typeid(T)), FilterKindOf<T>(),
          []() -> std::unique_ptr<TImportFilter> { return std::make_unique<T>(); },
          [](const TExportPlugin* plugin) { return T::SupportsExport(plugin); },
          [] { return T::HasSettings(); }, [] { return T::GetDescription(); }};
}

// Registration functions, called by each plug-in family's registration
// function at start-up (and the unregister forms at its end).
template <class T>
void RegisterImportPlugin() { ImportPlugins().Add(ImportPluginClassOf<T>()); }
template <class T>
void UnregisterImportPlugin() { ImportPlugins().Remove(ClassNameOf(typeid(T))); }
template <class T>
void RegisterExportPlugin() { ExportPlugins().Add(ExportPluginClassOf<T>()); }
template <class T>
void UnregisterExportPlugin() { ExportPlugins().Remove(ClassNameOf(typeid(T))); }
template <class T>
void RegisterFilter() { Filters().Add(FilterClassOf<T>()); }
template <class T>
void UnregisterFilter() { Filters().Remove(ClassNameOf(typeid(T))); }

// ============================================================================
// Plug-in control
// ============================================================================

class TPluginControl : public TObject {
 public:
  // The import plug-in for a file: first a class that claims the extension and
  // accepts the head, then any class that accepts the head; nullptr for none.
  // A missing file shows message 16601 and raises the silent abort; a file that
  // cannot be read raises std::runtime_error.
  std::unique_ptr<TImportPlugin> SelectImportPlugin(const std::string& fileName);
  // The first class of that name (case ignored), or nullptr.
  std::unique_ptr<TImportPlugin> CreateImportPlugin(const std::string& className,
                                                    const std::string& fileName);
  // Message 16802 and the silent abort for an unknown class name.
  std::unique_ptr<TExportPlugin> CreateExportPlugin(const std::string& className,
                                                    const std::string& targetName, bool append);
  std::unique_ptr<TImportFilter> CreateFilter(const std::string& className) {
    return Filters().CreateFilter(className);
  }
};

TPluginControl& PluginControl();

}  // namespace hnx
