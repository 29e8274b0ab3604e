// Wire lists for machines managed by EasyNet (the CrimpCenter 36 among them).
//
// Per wire list an order document and an article document are appended to
// the list's order and article files; at the end of every list the wire file
// and the print-layout file are written anew with every material and layout
// met so far, all in the machine's base folder.
//
// The files are sequences of small XML documents, each ended by a line that
// holds only the character 0. Element tags stand on lines of their own around
// value lines ("Name=value"), lines end with CR LF. Every document is
// well-formed XML whatever the wire list holds: markup characters are
// escaped, characters beyond ASCII are written as character references (so
// the bytes read the same in any code page), and characters XML does not
// allow, as well as line breaks inside a value, become blanks (logged).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exporters/export_paths.h"
#include "model/importplugin.h"
#include "model/importwrapper.h"
#include "model/rec_wirematerial.h"
#include "model/rec_wireterminal.h"

namespace hnx {

// The EasyNet key rule: from the second character on, every character below
// 32 or above 126 becomes "_"; a key longer than 40 characters is shortened
// to 40, keeping the first and the last 39 (keepEnd) or the first 40. A
// changed key is logged; an empty key becomes "X".
std::string EasyNetKey(std::string_view text, bool keepEnd);

// Longest EasyNet key.
constexpr size_t kEasyNetKeyLength = 40;

// How escaped texts reach the output.
enum class TXmlTextEncoding : uint8_t {
  Utf8,             // Windows-1252 converted to UTF-8
  AsciiReferences,  // characters beyond ASCII as "&#nnn;"
};

// A line writer for tag-and-value documents. Lines collect in one buffer,
// each ended with CR LF.
class THnxStringlistXML {
 public:
  THnxStringlistXML() = default;
  virtual ~THnxStringlistXML() = default;

  char AttributeQuote = '"';
  bool QuoteAttributes = true;
  char ValueQuote = '"';
  bool QuoteValues = false;
  // Escaping replaces & < > " ' by their entities and any character XML does
  // not allow (the control characters but tab, the five bytes Windows-1252
  // leaves undefined) and a line break by a blank, so that a value stays on
  // its line.
  bool EscapeTexts = true;
  TXmlTextEncoding Encoding = TXmlTextEncoding::Utf8;

  // "<name>" or "<name attribute="value">".
  void OpenElement(std::string_view name);
  void OpenElement(std::string_view name, std::string_view attribute, std::string_view value);
  // "name=text".
  void ValueLine(std::string_view name, std::string_view text);
  // "name=" + the decimal integer.
  void ValueLine(std::string_view name, int64_t value);
  // "</name>" of the innermost open element. With none open nothing is
  // written (an empty end tag would break the document), and that is logged.
  virtual void CloseElement();
  // Closes what is still open; doing so is logged.
  void EndDocument();
  // Drops the lines and the open elements.
  void Clear();

  // The lines written, each with its CR LF.
  const std::string& Text() const { return text_; }
  int LineCount() const { return lineCount_; }
  int OpenCount() const { return static_cast<int>(open_.size()); }
  // Elements opened since the last Clear.
  int ElementCount() const { return elementCount_; }

  // The text as it is written with the settings above; adds to `replaced`
  // the characters that became blanks.
  std::string Escaped(std::string_view text, int& replaced) const;

  // A place in the lines, to write what follows it once more.
  struct TMark {
    size_t offset;
    int lines;
    int open;
  };
  TMark Mark() const;
  // Appends the lines written since the mark `times` more times; they must
  // close every element they open (std::logic_error otherwise).
  void RepeatSince(const TMark& mark, int64_t times = 1);

 protected:
  void AddLine(std::string_view line);

 private:
  // Appends the text, escaped when escaping is on; logs replacements under `name`.
  void AppendText(std::string_view name, std::string_view text);

  std::string text_;
  std::vector<std::string> open_;
  int lineCount_ = 0;
  int elementCount_ = 0;
};

// The writer of the EasyNet documents: closing the outermost element ends the
// document with a line holding only the character 0. Texts are escaped with
// character references.
class TExportEasyXmlDoc : public THnxStringlistXML {
 public:
  TExportEasyXmlDoc();
  void CloseElement() override;
};

// A wire of an EasyNet list: the base wire with a print-layout identifier.
class TEasyNetWire : public TImportWire {
 public:
  static constexpr const char* kDefaultPrintLayout = "Matrix 5x5";

  TEasyNetWire() : TEasyNetWire(false, true) {}
  TEasyNetWire(bool allowZeroLength, bool allowEmptyNumbers);

  const std::string& PrintLayoutId() const { return printLayoutId_; }
  void SetPrintLayoutId(std::string_view id);  // cut at 255

  // The base check; then the strip type of each end without a crimp contact
  // is derived again.
  bool PrepareForExport() override;
  // Copies the print-layout identifier too when the source is an EasyNet wire.
  void AssignWire(const TImportWire& source) override;

 private:
  std::string printLayoutId_ = kDefaultPrintLayout;
};

// An EasyNet wire list: its new wires are EasyNet wires; it has a title of
// its own, taken over only from another EasyNet list.
class TEasyNetWirelist : public TImportList {
 public:
  const std::string& Title() const { return title_; }
  void SetTitle(std::string_view title);  // cut at 255

  std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers) override;
  void AssignProperties(const TImportList& source) override;
  // The material, or the side-1 contacts of both wires are set and differ, or
  // their side-2 contacts are.
  bool SetupChanged(const TImportWire& a, const TImportWire& b) const override;

 private:
  std::string title_;
};

// The EasyNet export. The base class serves EasyNet in general and is not
// offered as a machine format; TExportEasyNetCC36 is.
class TExportEasyNet : public TExportPluginOf<TExportEasyNet> {
 public:
  TExportEasyNet(const std::string& name, bool append);
  ~TExportEasyNet() override;

  static std::string ClassFormat() { return "application/xml_edk"; }
  static std::string ClassDescription();  // "Easy-Net XML files", translated
  static TExportCapabilities ClassCapabilities();

  // The variants differ in these settings.
  bool WriteOrders = true;
  bool FilesNamedAfterList = true;  // article and order files; else "articles.xml", "orders.xml"
  bool WriteWireFiles = true;       // "wires.xml" and "printlayouts.xml"
  bool MaterialColors = false;      // "Color" lines in the wire file
  bool SealTerminalLines = false;   // "SealID" and "TerminalID" per wire
  bool TerminalSealFiles = true;    // "terminals.xml" and "seals.xml"
  bool OmitStripWithContact = true; // an end with a crimp contact has no strip values
  bool KeyKeepsEnd = true;          // long keys keep their end

  void SetDefaultArticle(const std::string&) override {}
  // Numbers the wires 1, 2, 3 ..., writes the list's order and opens its article.
  void WriteListData(TImportList& list) override;
  // Adds the wire's material, seals and print layout, and writes its item
  // (Total / BatchSize times when the batch size divides the total). A wire
  // that is no EasyNet wire raises EHnxError.
  void WriteWireData(TImportWire& wire) override;
  std::unique_ptr<TImportList> CreateList() override;
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
  // Writes the wire and print-layout files (and terminals and seals), then
  // appends the article and the order to their files. Raises EFileWriteError
  // naming the file when one cannot be written; the documents are dropped
  // either way.
  void CloseList(TImportList& list) override;
  // Drops the unfinished documents: nothing of the list reaches the files.
  void CancelList(TImportList& list) override;
  // Drops documents an earlier run left unfinished. Materials, terminals,
  // seals and print layouts stay: the files keep listing everything the
  // orders written by this exporter refer to.
  void StartRun() override;
  // The run is over: a later run clears the folder of leftovers anew.
  void EndRun() override { runFiles_.Clear(); }

  // <target>/<list name>.articles.xml after the file-name rule without
  // subfolders (commas and points become "_"); "articles.xml" for a list
  // without a name or with FilesNamedAfterList off.
  std::string ArticleFilePath(std::string_view listName) const;
  std::string OrderFilePath(std::string_view listName) const;

  const TRecWireMaterialList& Materials() const { return materials_; }
  const TRecWireTerminalList& Terminals() const { return terminals_; }
  const std::set<std::string>& Seals() const { return seals_; }
  const std::set<std::string>& PrintLayouts() const { return printLayouts_; }
  // The documents of the list being written.
  const TExportEasyXmlDoc& OrderDocument() const { return orderDoc_; }
  const TExportEasyXmlDoc& ArticleDocument() const { return articleDoc_; }

 private:
  std::string Key(std::string_view text) const { return EasyNetKey(text, KeyKeepsEnd); }
  std::string ListFilePath(std::string_view listName, std::string_view ext) const;
  // The wire item's lines, once.
  void WriteItem(TEasyNetWire& wire, const TImportList& list);
  void WriteWireFile() const;
  void WritePrintLayoutFile() const;
  void WriteTerminalAndSealFiles() const;
  void DropDocuments();

  TExportEasyXmlDoc orderDoc_;
  TExportEasyXmlDoc articleDoc_;
  TImportList* list_ = nullptr;  // the list being written; not owned
  std::string listKey_;          // key of its name
  TRecWireMaterialList materials_;
  TRecWireTerminalList terminals_;
  std::set<std::string> seals_;
  std::set<std::string> printLayouts_;
  TRunFiles runFiles_;  // clears the folder of temporaries killed runs left
};

// EasyNet for the CrimpCenter 36: material colours and the seal and terminal
// lines of each wire, no terminal and seal files.
class TExportEasyNetCC36 : public TExportPluginOf<TExportEasyNetCC36, TExportEasyNet> {
 public:
  TExportEasyNetCC36(const std::string& name, bool append);
  static std::string ClassDescription();  // "Easy-Net files for CrimpCenter36", translated
};

}  // namespace hnx
