// Split filters: while the conversion cuts the work list into wire lists, they
// decide before each wire whether a new list begins, and what it is called.
//
// The driver calls StartSplit with the complete work list, then, for each
// output list, names it NextListName() and offers the wires in order through
// Execute. Execute answers 1 only for a list that already holds wires: a
// decision to begin a new list while the current one is still empty renames
// the empty list instead, so a split never yields an empty list.
//
// Names stay unique within one split: a name that an earlier list of the same
// split already carries (compared as lists store names, upper-cased and cut at
// 255) gets "_2", "_3", ... appended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "model/basetype.h"
#include "model/importplugin.h"

namespace hnx {

// A new list after every Maximum wires (0: no limit). Not registered: the
// application creates it for a scheme that names no split filter.
class TSplitOnListMaximum : public TDetectSplitFilter {
 public:
  // Calls SetList.
  void StartSplit(TImportList* workList) override;
  // Prepares for the given complete list (nullptr: a list without name).
  virtual void SetList(const TImportList* list);
  int Execute(TImportWire& wire, TImportList& list) override;

  int32_t Maximum() const { return maximum_; }
  void SetMaximum(int32_t maximum) { maximum_ = maximum; }
  const std::string& BaseName() const { return baseName_; }
  int32_t Counter() const { return counter_; }
  const std::string& Separator() const { return separator_; }

  static bool SupportsExport(const TExportPlugin* plugin) { return true; }
  static std::string GetDescription();

 protected:
  // Next list name := base name + counter with at least three digits; counter + 1.
  virtual void MakeNextName(const TImportWire& wire);
  // The maximum rule: a new list when the list holds Maximum wires.
  int MaximumRule(const TImportWire& wire, TImportList& list);
  // Begins the list named NextListName() (made unique): 1 when the current
  // list holds wires; an empty current list takes the name itself and 0.
  int BeginNextList(TImportList& list);
  // The name, or the name with the first free "_<n>" when an earlier list of
  // this split carries it.
  std::string UniqueName(std::string_view name) const;

  void SetBaseName(std::string_view name) { baseName_ = ShortText(name); }
  void SetCounter(int32_t counter) { counter_ = counter; }
  void SetSeparator(std::string_view separator) { separator_ = ShortText(separator); }

 private:
  int32_t maximum_ = 0;
  std::string baseName_;
  int32_t counter_ = 1;
  std::string separator_;
  // Names of the lists closed in this split, in the stored form.
  std::unordered_set<std::string, TKeyHash, std::equal_to<>> closedNames_;
};

// A new list named after the article number when ARTICLENO changes, in the
// folder of the list the split began with (its name up to the last "\"); the
// maximum rule within one article.
class TSplitOnArticleChange : public TSplitOnListMaximum {
 public:
  // As the base; the last article is the list's name.
  void SetList(const TImportList* list) override;
  int Execute(TImportWire& wire, TImportList& list) override;

  const std::string& LastArticle() const { return lastArticle_; }
  static std::string GetDescription();

 protected:
  void SetLastArticle(std::string_view article) { lastArticle_ = ShortText(article); }

 private:
  std::string lastArticle_;
  std::string folder_;  // of the list's name at SetList
};

// At an article change the finished list is renamed to its article number and
// the next one starts with the new article number; a list without a change
// keeps the empty name (the export plug-in's default).
class TSplitOnArticleChangeSetListname : public TSplitOnListMaximum {
 public:
  void SetList(const TImportList* list) override;
  int Execute(TImportWire& wire, TImportList& list) override;

  const std::string& LastArticle() const { return lastArticle_; }
  // False for the WPCS export plug-ins.
  static bool SupportsExport(const TExportPlugin* plugin);
  static std::string GetDescription();

 private:
  std::string lastArticle_;
};

// A new list, numbered, when MATERIALARTIKELNO changes between two wires that
// both have one; a wire without material number hides a change across it.
class TSplitOnMaterialChange : public TSplitOnListMaximum {
 public:
  void SetList(const TImportList* list) override;
  int Execute(TImportWire& wire, TImportList& list) override;

  const std::string& LastMaterial() const { return lastMaterial_; }
  static std::string GetDescription();

 protected:
  void SetLastMaterial(std::string_view material) { lastMaterial_ = ShortText(material); }

 private:
  std::string lastMaterial_;
};

// As TSplitOnMaterialChange; lists are named base name + "_" + material number,
// the first one included.
class TSplitOnMaterialChangeAddName : public TSplitOnMaterialChange {
 public:
  void SetList(const TImportList* list) override;
  static std::string GetDescription();

 protected:
  void MakeNextName(const TImportWire& wire) override;
};

// As TSplitOnMaterialChangeAddName; lists are named base name + "_" + WIRETYPE
// + "_" + cross section (two decimals, the program's decimal separator) + "_" + COLOR.
class TSplitOnMaterialChangeAddProperties : public TSplitOnMaterialChangeAddName {
 public:
  static std::string GetDescription();

 protected:
  void MakeNextName(const TImportWire& wire) override;
};

}  // namespace hnx
