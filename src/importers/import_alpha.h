// Article files of Komax machines as source files: Alpha article files
// ("Article.IDC") and WPCS article files (".dds"). Both are sectioned text
// files; the file is read whole into wires when it is opened, and the wires
// are offered as a table with one column per wire field and one row per wire.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

// One article of the file: a wire list named after its article key.
class TAlphaImportList : public TImportList {
 public:
  TAlphaImportList();
  // No name; the description "- Import Article.IDC -".
  void InitHeader() override;
};

// The reader of Alpha article files; TWPCSImport reads WPCS files with the
// same rules and other section names.
//
// Lines are trimmed; "[name]" opens a section, "key = value" is a key line,
// other lines are skipped. An article section starts an article, whose
// ARTICLEKEY and ARTICLEGROUP keys give its name; a lead-set section
// ("...LEADSETn") starts a wire numbered n of the article; marking-text and
// stripping sections continue the wire; other sections are logged and their
// lines count as lines of the section before. Keys are compared ignoring case.
//
// A file that starts with the UTF-8 byte-order mark is read as UTF-8, any
// other as Windows-1252. A lead-set header without a number raises
// EConvertError naming the line; an unreadable file std::runtime_error.
class TAlphaImport : public TImportPluginOf<TAlphaImport> {
 public:
  explicit TAlphaImport(const std::string& fileName);

  static std::string ClassFormat() { return "application/komax-alpha-article-idc"; }
  // The upper-cased head holds "[ARTICLEDATA]".
  static bool CanImport(std::string_view head, const std::string& fileName);
  static bool SupportsExtension(const std::string& extension);  // ".IDC", any case

  bool Open() override;
  void SetActiveTable(const std::string& name) override;
  // The columns are the wire fields whatever the row: nothing to do.
  void SetHeaderRow(int32_t) override {}
  // The current wire's value of the field the column names; "SOWEIT SAN MER
  // NET" for a field it has no readable value of.
  std::string GetValue(int column) override;
  void First() override;

  // From the settings file, section ALPHA_IDC_IMPORT, key FirstGroupIndex.
  int32_t FirstGroupIndex = 1;
  const std::vector<std::unique_ptr<TAlphaImportList>>& Articles() const { return articles_; }
  // The wire of the current row, nullptr outside the data.
  TImportWire* CurrentWire() const;

  // The group path of an ARTICLEGROUP value: its comma-separated parts in
  // reverse order from the given (0-based) index on, joined by "\".
  static std::string GroupPath(std::string_view value, int32_t firstIndex);

 protected:
  struct TSections {
    std::string article;      // the article section's name
    std::string wirePrefix;   // a lead-set section's name starts with it
    std::string markingText;  // the marking-text section
    std::string otherWire;    // a further section of the wire
  };
  TAlphaImport(const std::string& fileName, TSections sections, const std::string& className);

 private:
  enum class TState { None, ArticleOpened, ArticleKeys, WireOpened, WireKeys };

  void ParseLine(std::string_view line, int lineNumber);
  void Section(std::string_view name, int lineNumber);
  void ArticleKey(const std::string& key, const std::string& value);
  void WireKey(const std::string& key, const std::string& value);
  void CloseArticle();
  // NumberFromText; 0 (logged) for a text beyond its range.
  double Number(std::string_view text) const;

  TSections sections_;
  std::vector<std::unique_ptr<TAlphaImportList>> articles_;
  std::unique_ptr<TAlphaImportList> article_;  // the article being read
  TImportWire* wire_ = nullptr;                // the wire being read
  TState state_ = TState::None;
  int32_t wirePosition_ = -1;  // of the last lead-set header
  int lineNumber_ = 0;         // of the line being read
  bool opened_ = false;
  int unknownSections_ = 0;
  int keysOutside_ = 0;
  std::vector<TImportWire*> rows_;  // every wire in file order
  std::vector<TFieldId> columnFields_;
  bool emptyLogged_ = false;
};

// The reader of WPCS article files (Article.dds).
class TWPCSImport : public TImportPluginOf<TWPCSImport, TAlphaImport> {
 public:
  explicit TWPCSImport(const std::string& fileName);

  static std::string ClassFormat() { return "application/komax-wpcs-article-dds"; }
  // The upper-cased head holds "[NEWARTICLE]" or "[DELETEARTICLE]".
  static bool CanImport(std::string_view head, const std::string& fileName);
  static bool SupportsExtension(const std::string& extension);  // ".dds", any case
};

}  // namespace hnx
