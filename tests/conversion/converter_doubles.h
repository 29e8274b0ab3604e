// Doubles for the conversion driver's tests: an exporter that records every
// call, an in-memory table importer, and filters that record or fail.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx::test {

// Records what the driver asks of an export plug-in, one text per call:
// "list <name> <wires> <base>/<index>", "wire <article> <position> <length>",
// "close <name>".
class TRecordingExport : public TExportPluginOf<TRecordingExport> {
 public:
  using TExportPluginOf::TExportPluginOf;
  static std::string ClassFormat() { return "test/recording"; }

  std::vector<std::string> calls;
  std::set<std::string> existingLists;
  std::set<std::string> existingWires;
  bool failListData = false;
  std::string failWireData;  // article whose WriteWireData throws
  // Print text of side 1 of every written wire, and whether side 2 had an entry.
  std::vector<std::string> side1Texts;
  int side2Entries = 0;

  std::unique_ptr<TImportList> CreateList() override {
    auto list = std::make_unique<TImportList>();
    list->AssignProperties(*ListTemplate);
    list->ExportPlugin = this;
    return list;
  }
  bool ListExists(const std::string& name) override { return existingLists.count(name) > 0; }
  bool WireExists(const std::string& article) override { return existingWires.count(article) > 0; }
  void WriteListData(TImportList& list) override {
    calls.push_back("list " + list.ListName() + " " + std::to_string(list.Count()) + " " +
                    list.BaseName() + "/" + std::to_string(list.ListIndex));
    if (failListData) throw std::runtime_error("disk full");
  }
  void WriteWireData(TImportWire& wire) override {
    if (wire.ArticleNo() == failWireData) throw std::runtime_error("wire write failed");
    calls.push_back("wire " + wire.ArticleNo() + " " + std::to_string(wire.PositionNo) + " " +
                    std::to_string(static_cast<int>(wire.CutLength)));
    const TRecWirePrinting* side1 = wire.FindPrintEntry(piSide1);
    side1Texts.push_back(side1 ? side1->Text : "<none>");
    if (wire.FindPrintEntry(piSide2)) ++side2Entries;
  }
  void CloseList(TImportList& list) override { calls.push_back("close " + list.ListName()); }
  void CancelList(TImportList& list) override { calls.push_back("cancel " + list.ListName()); }

  // The articles written, in order.
  std::vector<std::string> Written() const {
    std::vector<std::string> articles;
    for (const std::string& call : calls)
      if (call.rfind("wire ", 0) == 0) articles.push_back(call.substr(5, call.find(' ', 5) - 5));
    return articles;
  }
};

// An importer over tables held in memory, keyed by file name.
struct TTableSpec {
  int tables = 1;
  std::vector<std::vector<std::string>> rows;
};

inline std::map<std::string, TTableSpec>& MemoryTables() {
  static std::map<std::string, TTableSpec> tables;
  return tables;
}

class TTableImport : public TImportPluginOf<TTableImport> {
 public:
  using TImportPluginOf::TImportPluginOf;
  static std::string ClassFormat() { return "test/table"; }
  static bool CanImport(std::string_view, const std::string&) { return false; }

  bool Open() override {
    const TTableSpec& spec = MemoryTables()[FileName];
    for (int i = 0; i < spec.tables; ++i) TableNames.push_back("Sheet" + std::to_string(i + 1));
    HeaderRow = -1;
    DataRowCount = static_cast<int32_t>(spec.rows.size());
    ColumnNames = {"A", "B", "C"};
    return true;
  }
  void SetActiveTable(const std::string& name) override { ActiveTable = name; }
  std::string GetValue(int column) override {
    const auto& rows = MemoryTables()[FileName].rows;
    if (CurrentRow < 0 || CurrentRow >= static_cast<int>(rows.size())) return {};
    const auto& row = rows[static_cast<size_t>(CurrentRow)];
    return column >= 0 && column < static_cast<int>(row.size()) ? row[static_cast<size_t>(column)]
                                                                : std::string();
  }
};

// Filters that call back, so a test sees their order and can change wires.
template <class Base>
class TCallbackFilter : public Base {
 public:
  explicit TCallbackFilter(std::function<void(TImportWire&)> action) : action_(std::move(action)) {}
  bool Execute(TImportWire& wire) override {
    action_(wire);
    return true;
  }

 private:
  std::function<void(TImportWire&)> action_;
};
using TCallbackWireFilter = TCallbackFilter<TWireFilter>;
using TCallbackLayout = TCallbackFilter<TTextLayoutFilter>;

class TCallbackListFilter : public TWirelistFilter {
 public:
  explicit TCallbackListFilter(std::function<void(TImportList&)> action)
      : action_(std::move(action)) {}
  bool Execute(TImportList& list) override {
    action_(list);
    return true;
  }
  void Reset() override {}

 private:
  std::function<void(TImportList&)> action_;
};

// Begins a new list when the one being filled holds `size` wires.
class TSplitEvery : public TDetectSplitFilter {
 public:
  explicit TSplitEvery(int size) : size_(size) {}
  int Execute(TImportWire&, TImportList& list) override { return list.Count() >= size_ ? 1 : 0; }

 private:
  int size_;
};

}  // namespace hnx::test
