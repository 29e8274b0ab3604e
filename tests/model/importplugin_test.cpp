/*
 * Tests the plug-in registries: how an import plug-in is chosen for a file, registry upkeep, the
 * table navigation of the import plug-in base, class-level answers and target folders of export
 * plug-ins, and filter registration by kind. Each double supplies static class answers such as
 * ClassFormat, SupportsExtension and CanImport, which the registry asks without making an
 * instance. RegistryTest saves and clears the process-wide import, export and filter registries
 * and restores them after each test. Each test therefore registers only its own doubles, in an
 * order it chooses, and can check which messages were displayed.
 */
#include "model/importplugin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/log_test_support.h"
#include "model/model_test_support.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::TTableDouble;

// Substring test, used by the content checks of the doubles and by the log assertions.
bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Doubles of the registered importers with the head tests of their classes.
bool AllPrintable(std::string_view head) {
  // An empty head passes, because all_of over no bytes is true, which is why empty.csv still goes
  // to the CSV double. Tab, LF and CR are the only control bytes allowed, so "A;B\x01;C" fails.
  return std::all_of(head.begin(), head.end(), [](char c) {
    // The cast makes bytes 128 to 255 compare as large values, so they pass the >= 32 test instead
    // of being negative chars that would fail it.
    const auto b = static_cast<unsigned char>(c);
    return b == 9 || b == 10 || b == 13 || b >= 32;
  });
}

// Claims .csv in any letter case by extension and accepts any head that AllPrintable allows, so it
// is also the fallback for unclaimed plain text.
class TCsvDouble : public TImportPluginOf<TCsvDouble, TTableDouble> {
 public:
  using TImportPluginOf::TImportPluginOf;
  static std::string ClassFormat() { return "application/excel-csv"; }
  static bool SupportsExtension(const std::string& ext) { return SameText(ext, ".CSV"); }
  // The file name is ignored; only the head decides.
  static bool CanImport(std::string_view head, const std::string&) { return AllPrintable(head); }
};

class TExcelDouble : public TImportPluginOf<TExcelDouble, TTableDouble> {
 public:
  using TImportPluginOf::TImportPluginOf;
  static std::string ClassFormat() { return "application/excel"; }
  static bool SupportsExtension(const std::string& ext) {
    return SameText(ext, ".XLS") || SameText(ext, ".XLSX") || SameText(ext, ".XLSM");
  }
  // .xlsx and .xlsm are accepted on the name alone, so "book.XLSM" holding "anything" still
  // selects this double.
  static bool CanImport(std::string_view head, const std::string& fileName) {
    const std::string ext = ExtractFileExt(fileName);
    if (SameText(ext, ".XLSX") || SameText(ext, ".XLSM")) return true;
    // substr(0, 4) on a shorter head returns what there is, so a head under four bytes just fails
    // the comparison and does not throw.
    return head.substr(0, 4) == "\xD0\xCF\x11\xE0";  // the workbook container
  }
};

class TAlphaDouble : public TImportPluginOf<TAlphaDouble, TTableDouble> {
 public:
  using TImportPluginOf::TImportPluginOf;
  static std::string ClassFormat() { return "application/komax-alpha-article-idc"; }
  static bool SupportsExtension(const std::string& ext) { return SameText(ext, ".IDC"); }
  static bool CanImport(std::string_view head, const std::string&) {
    // The head is upper-cased first, so "[articledata]" matches as well.
    return Contains(UpperCase(head), "[ARTICLEDATA]");
  }
};

class TKappaDouble : public TImportPluginOf<TKappaDouble, TTableDouble> {
 public:
  using TImportPluginOf::TImportPluginOf;
  static std::string ClassFormat() { return "application/kappawin"; }
  static bool SupportsExtension(const std::string& ext) { return SameText(ext, ".job"); }
  static bool CanImport(std::string_view head, const std::string&) {
    const std::string upper = UpperCase(head);
    // Both markers are needed; "[Job]" with "Name=x" fails here, and the file falls through to the
    // content pass, where the CSV double takes it.
    return Contains(upper, "[JOB]") && Contains(upper, "VERSION=");
  }
};

// Derived from the Alpha double as the WPCS importer derives from the Alpha one.
class TWpcsDouble : public TImportPluginOf<TWpcsDouble, TAlphaDouble> {
 public:
  using TImportPluginOf::TImportPluginOf;
  static std::string ClassFormat() { return "application/komax-wpcs-article-dds"; }
  static bool SupportsExtension(const std::string& ext) { return SameText(ext, ".dds"); }
  // Either marker is enough, so a head containing only a delete section is accepted.
  static bool CanImport(std::string_view head, const std::string&) {
    const std::string upper = UpperCase(head);
    return Contains(upper, "[NEWARTICLE]") || Contains(upper, "[DELETEARTICLE]");
  }
};

class TCwlDouble : public TImportPluginOf<TCwlDouble, TTableDouble> {
 public:
  using TImportPluginOf::TImportPluginOf;
  static std::string ClassFormat() { return "application/cayman-com"; }
  static bool SupportsExtension(const std::string& ext) { return SameText(ext, ".cwl"); }
  // Accepts on the extension alone, so a binary head in a .cwl file is taken, while in the content
  // pass it never accepts a file with another extension.
  static bool CanImport(std::string_view, const std::string& fileName) {
    return SameText(ExtractFileExt(fileName), ".cwl");
  }
};

// Replaces the process-wide registries for a test and restores them after.
class RegistryTest : public ::testing::Test {
 protected:
  // The registries are saved before they are cleared, so TearDown can put back whatever other
  // tests or the program had registered.
  void SetUp() override {
    savedImports_ = ImportPlugins();
    savedExports_ = ExportPlugins();
    savedFilters_ = Filters();
    // Clearing leaves only the doubles each test registers, so indexes and the order of
    // registration are fully under the test's control.
    ImportPlugins().Clear();
    ExportPlugins().Clear();
    Filters().Clear();
    // Each displayed text is recorded so tests can assert exactly which messages appeared, and
    // mrOk is returned as the answer to the display.
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  void TearDown() override {
    // Reset first, because the handler captures this and would point into a destroyed fixture
    // after the test.
    ErrorSystem().OnDisplay = nullptr;
    ImportPlugins() = savedImports_;
    ExportPlugins() = savedExports_;
    Filters() = savedFilters_;
  }

  // CSV comes first, so it wins every content-only tie; Excel sits at index 1, which
  // CreateImportPluginByName checks.
  void RegisterImportTable() {
    RegisterImportPlugin<TCsvDouble>();
    RegisterImportPlugin<TExcelDouble>();
    RegisterImportPlugin<TAlphaDouble>();
    RegisterImportPlugin<TKappaDouble>();
    RegisterImportPlugin<TWpcsDouble>();
    RegisterImportPlugin<TCwlDouble>();
  }

  std::vector<std::string> shown_;
  test::TempDir dir_;

 private:
  TImportPluginList savedImports_;
  TExportPluginList savedExports_;
  TFilterList savedFilters_;
};

// ---------------------------------------------------------------------------
// Import plug-in selection

TEST_F(RegistryTest, SelectImportPluginByExtensionThenContent) {
  RegisterImportTable();
  struct Case {
    const char* file;
    std::string content;
    const char* expected;  // class name, or nullptr for none
  };
  // 300 printable bytes and then two control bytes at offsets 300 and 301; the case comment says
  // only the first 255 bytes are read, so the control bytes are never seen and the CSV double
  // accepts.
  const std::string binaryTail = std::string(300, 'a') + std::string("\x01\x02", 2);
  // Extension claims are tried first and content second. "notes.csv" goes to CSV even though Alpha
  // would accept its content. "fake.xls" is claimed by Excel's extension but fails its head test,
  // so the content pass picks CSV. "noext" would be accepted by Kappa, but CSV is registered
  // earlier. For "data.bin", nothing claims .bin and CSV rejects the control bytes, so the result
  // is nullptr.
  const Case cases[] = {
      {"list.csv", "A;B;C\r\n1;2;3\r\n", "TCsvDouble"},
      {"list.CSV", std::string("A;B\x01;C\r\n", 8), nullptr},  // control byte, nobody else
      {"tab.csv", "A\tB\r\n", "TCsvDouble"},
      {"notes.csv", "[ArticleData]\r\nX=1\r\n", "TCsvDouble"},  // printable CSV wins by extension
      {"book.xlsx", std::string("PK\x03\x04\x00\x01", 6), "TExcelDouble"},
      {"book.XLSM", "anything", "TExcelDouble"},
      {"book.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1", 6), "TExcelDouble"},
      {"fake.xls", "A;B\r\n", "TCsvDouble"},  // not a workbook: plain text goes to CSV
      {"art.idc", "[ArticleData]\r\nName=1\r\n", "TAlphaDouble"},
      {"art.IDC", "[articledata]", "TAlphaDouble"},
      {"job.job", "[Job]\r\nVersion=3\r\n", "TKappaDouble"},
      {"job.JOB", "[JOB]\r\nversion=3\r\n", "TKappaDouble"},
      {"job.job", "[Job]\r\nName=x\r\n", "TCsvDouble"},  // no VERSION=: plain text
      {"art.dds", "[NewArticle]\r\nKey=1\r\n", "TWpcsDouble"},
      {"art.dds", "[DeleteArticle]\r\n", "TWpcsDouble"},
      {"list.cwl", std::string("\x00\x01\x02", 3), "TCwlDouble"},
      {"list.CWL", "printable", "TCwlDouble"},
      {"data.txt", "a,b,c\n", "TCsvDouble"},  // nobody claims .txt
      {"data.bin", std::string("\x00\x01", 2), nullptr},
      {"empty.csv", "", "TCsvDouble"},
      {"long.csv", binaryTail, "TCsvDouble"},  // only the first 255 bytes count
      {"noext", "[Job]\r\nVersion=1\r\n", "TCsvDouble"},  // second pass: first accepting class
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_ / c.file;
    test::WriteFile(path, c.content);
    auto plugin = PluginControl().SelectImportPlugin(path);
    if (!c.expected) {
      EXPECT_EQ(plugin, nullptr);
      continue;
    }
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->ClassName(), c.expected);
    EXPECT_EQ(plugin->FileName, path);
    // The instance's format must equal the format of the registered class found by name.
    EXPECT_EQ(plugin->GetFormat(), ImportPlugins().Find(c.expected)->GetFormat());
  }
  // Both a selection and a nullptr result are expected to display no message.
  EXPECT_TRUE(shown_.empty());
}

// TGreedy is registered before the table and accepts every head. It still loses a.csv, because the
// extension pass picks the CSV double first. For a.txt no class claims the extension, so the
// earliest accepting class, TGreedy, wins.
TEST_F(RegistryTest, RegistrationOrderDecidesTies) {
  // A class that accepts everything, registered before the CSV double.
  struct TGreedy : TImportPluginOf<TGreedy, TTableDouble> {
    using TImportPluginOf::TImportPluginOf;
    static std::string ClassFormat() { return "greedy"; }
    // TGreedy declares no SupportsExtension, and the test expects it not to claim a.csv in the
    // extension pass.
    static bool CanImport(std::string_view, const std::string&) { return true; }
  };
  RegisterImportPlugin<TGreedy>();
  RegisterImportTable();
  const std::string csv = dir_ / "a.csv";
  const std::string txt = dir_ / "a.txt";
  test::WriteFile(csv, "x");
  test::WriteFile(txt, "x");
  EXPECT_EQ(PluginControl().SelectImportPlugin(csv)->ClassName(), "TCsvDouble");  // first pass
  EXPECT_EQ(PluginControl().SelectImportPlugin(txt)->ClassName(), "TGreedy");    // second pass
}

TEST_F(RegistryTest, SelectImportPluginForAMissingFileShows16601AndAborts) {
  RegisterImportTable();
  const std::string path = dir_ / "missing.csv";
  // A missing file displays one message and then throws SilentAbort, unlike an unclaimed file,
  // which gives nullptr.
  EXPECT_THROW(PluginControl().SelectImportPlugin(path), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  // The expected text puts CR LF between the message and the path.
  EXPECT_TRUE(Contains(shown_[0], "The file does not exist:\r\n" + path)) << shown_[0];
  // A folder is not a file either.
  EXPECT_THROW(PluginControl().SelectImportPlugin(dir_.str()), SilentAbort);
}

TEST_F(RegistryTest, SelectImportPluginForAnUnreadableFileRaises) {
  // Root ignores permission bits, so the file would still be readable and the test could not fail
  // the read.
  if (test::RunningAsRoot()) GTEST_SKIP() << "root reads every file";
  RegisterImportTable();
  const std::string path = dir_ / "locked.csv";
  test::WriteFile(path, "a;b");
  // Mode 0 removes every permission, so the file exists but reading its head fails.
  chmod(path.c_str(), 0);
  // An existing but unreadable file raises std::runtime_error, not SilentAbort.
  EXPECT_THROW(PluginControl().SelectImportPlugin(path), std::runtime_error);
}

TEST_F(RegistryTest, CreateImportPluginByName) {
  RegisterImportTable();
  // Class names are looked up case-insensitively ("twpcsdouble" finds TWpcsDouble).
  auto plugin = PluginControl().CreateImportPlugin("twpcsdouble", "x.dds");
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->ClassName(), "TWpcsDouble");
  EXPECT_EQ(plugin->GetFormat(), "application/komax-wpcs-article-dds");
  // An unknown name gives nullptr rather than throwing or displaying a message.
  EXPECT_EQ(PluginControl().CreateImportPlugin("TNothing", "x"), nullptr);

  // Registry operations.
  EXPECT_EQ(ImportPlugins().Count(), 6);
  EXPECT_EQ(ImportPlugins().Item(1).Name, "TExcelDouble");
  // The second CSV entry is appended at index 6.
  RegisterImportPlugin<TCsvDouble>();  // duplicates are not prevented
  EXPECT_EQ(ImportPlugins().Count(), 7);
  // The test expects the earliest CSV entry to be removed: Excel moves to index 0 and the
  // duplicate ends up at index 5, leaving six entries.
  UnregisterImportPlugin<TCsvDouble>();
  EXPECT_EQ(ImportPlugins().Item(0).Name, "TExcelDouble");
  EXPECT_EQ(ImportPlugins().Item(5).Name, "TCsvDouble");
  EXPECT_THROW(ImportPlugins().Item(6), std::out_of_range);
}

// ---------------------------------------------------------------------------
// Import plug-in base

TEST(TImportPlugin, BaseOperations) {
  // The double holds one sheet of four rows. The tests show it reports two tables and names index
  // 1 "Sheet2", while indexes outside 0..1 give "".
  TTableDouble plugin("table");
  plugin.rows = {{"title"}, {"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}};
  EXPECT_EQ(plugin.GetTableCount(), 2);
  EXPECT_EQ(plugin.GetTableName(1), "Sheet2");
  EXPECT_EQ(plugin.GetTableName(2), "");
  EXPECT_EQ(plugin.GetTableName(-1), "");
  // Several table queries have run, but Open has been called once, so opening is lazy and happens
  // only once.
  EXPECT_EQ(plugin.openCalls, 1);
  EXPECT_EQ(plugin.GetRowCount(), 4);
  // Four rows with the default header give three data rows, so one row counts as the header.
  EXPECT_EQ(plugin.DataRowCount, 3);

  // With row 1 as the header, rows 2 and 3 are data, so DataRowCount is 2, and the columns are
  // captioned A, B and C from row 1.
  plugin.SetHeaderRow(1);  // the rows of the table stay
  EXPECT_EQ(plugin.DataRowCount, 2);
  EXPECT_EQ(plugin.GetRowCount(), 4);
  EXPECT_EQ(plugin.GetColumnCount(), 3);
  EXPECT_EQ(plugin.GetColumnName(2), "C");
  EXPECT_EQ(plugin.GetColumnName(3), "");

  plugin.First();
  // First moves to the row after the header.
  EXPECT_EQ(plugin.CurrentRow, 2);
  EXPECT_FALSE(plugin.BeforeData());
  EXPECT_EQ(plugin.FieldValueByName("B"), "2");
  std::vector<std::string> values;
  plugin.GetRowValues(values);
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
  plugin.Next();
  EXPECT_FALSE(plugin.Eof());
  // With two data rows, the second Next reaches Eof.
  plugin.Next();
  EXPECT_TRUE(plugin.Eof());

  // A header row of -1 means no header, so all four rows are data and First starts at row 0.
  plugin.SetHeaderRow(-1);
  EXPECT_EQ(plugin.DataRowCount, 4);
  plugin.First();
  EXPECT_EQ(plugin.CurrentRow, 0);

  // ActiveTable is matched case-insensitively, and an unknown sheet gives index -1.
  plugin.ActiveTable = "sheet2";
  EXPECT_EQ(plugin.GetActiveTableIndex(), 1);
  plugin.ActiveTable = "Sheet3";
  EXPECT_EQ(plugin.GetActiveTableIndex(), -1);
}

TEST(TImportPlugin, OpenIsTriedOnce) {
  // With no rows, Open fails; every later query and EnsureOpen leave openCalls at 1, so a failed
  // open is not retried.
  TTableDouble plugin("empty");  // no rows: Open fails
  EXPECT_EQ(plugin.GetTableCount(), 0);
  EXPECT_EQ(plugin.GetTableName(0), "");
  EXPECT_EQ(plugin.GetColumnName(0), "");
  EXPECT_FALSE(plugin.EnsureOpen());
  EXPECT_EQ(plugin.openCalls, 1);
}

// The log fixture collects logged message bodies through Bodies().
class PluginLogTest : public test::GlobalLogTest {};

TEST_F(PluginLogTest, FieldValueByNameWithAnUnknownCaption) {
  TTableDouble plugin("table");
  plugin.rows = {{"A"}, {"1"}};
  plugin.EnsureOpen();
  plugin.First();
  // The caption "a" does not match "A". The lookup returns an empty value and logs a message that
  // names the method.
  EXPECT_EQ(plugin.FieldValueByName("a"), "");  // exact comparison
  bool logged = false;
  for (const std::string& body : Bodies())
    logged |= Contains(body, "TImportPlugin.FieldValueByName") &&
              Contains(body, "Feld \"a\" nicht gefunden!");
  EXPECT_TRUE(logged);
}

// ---------------------------------------------------------------------------
// Export plug-ins

class TExportDouble : public TExportPluginOf<TExportDouble> {
 public:
  using TExportPluginOf::TExportPluginOf;
  static std::string ClassFormat() { return "application/test"; }
  static std::string ClassDescription() { return "Test files"; }
  // Fields the double does not set keep their defaults, so IsWpcsFormat reads false through the
  // class.
  static TExportCapabilities ClassCapabilities() {
    TExportCapabilities c;
    c.MachineType = 3;
    c.UsesWirePattern = true;
    c.SupportsSlitHead = true;
    return c;
  }
  std::unique_ptr<TImportList> CreateList() override {
    auto list = std::make_unique<TImportList>();
    list->AssignProperties(*ListTemplate);
    list->ExportPlugin = this;
    return list;
  }
  bool ListExists(const std::string&) override { return false; }
  bool WireExists(const std::string&) override { return false; }
};

// A plug-in that keeps every base answer.
class TPlainExport : public TExportPlugin {
 public:
  using TExportPlugin::TExportPlugin;
  // No ClassDescription or ClassCapabilities here, so the class answers are the base defaults:
  // description "nothing" and MachineType 0.
  static std::string ClassFormat() { return "application/plain"; }
  std::string GetFormat() const override { return ClassFormat(); }
  std::unique_ptr<TImportList> CreateList() override { return std::make_unique<TImportList>(); }
  bool ListExists(const std::string&) override { return true; }
  bool WireExists(const std::string&) override { return true; }
};

TEST_F(RegistryTest, ExportPluginsByNameWithClassLevelAnswers) {
  RegisterExportPlugin<TExportDouble>();
  RegisterExportPlugin<TPlainExport>();
  // Export classes are also found case-insensitively.
  const TExportPluginClass* c = ExportPlugins().Find("TEXPORTDOUBLE");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetDescription(), "Test files");
  EXPECT_EQ(c->Capabilities().MachineType, 3);
  EXPECT_TRUE(c->Capabilities().SupportsSlitHead);
  EXPECT_FALSE(c->Capabilities().IsWpcsFormat);
  const TExportPluginClass* plain = ExportPlugins().Find("TPlainExport");
  EXPECT_EQ(plain->GetDescription(), "nothing");
  EXPECT_EQ(plain->Capabilities().MachineType, 0);

  // The plug-in takes the given Name and Append flag, and ListTemplate is already present after
  // creation.
  auto plugin = PluginControl().CreateExportPlugin("texportdouble", "JOB", false);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->Name, "JOB");
  EXPECT_FALSE(plugin->Append);
  EXPECT_EQ(plugin->GetFormat(), "application/test");
  EXPECT_EQ(plugin->GetDescription(), "Test files");
  EXPECT_EQ(plugin->MachineType(), 3);
  EXPECT_TRUE(plugin->UsesWirePattern());
  EXPECT_FALSE(plugin->AllowsFileNameOptions());
  ASSERT_NE(plugin->ListTemplate, nullptr);

  plugin->ListTemplate->Total = 7;
  auto list = plugin->CreateList();
  EXPECT_EQ(list->Total, 7);
  EXPECT_EQ(list->ExportPlugin, plugin.get());

  TImportWire wire;
  // A default wire fails validation and a CutLength of 1 passes, so a zero length is what makes it
  // invalid.
  EXPECT_FALSE(plugin->IsWireValid(wire));
  wire.CutLength = 1;
  EXPECT_TRUE(plugin->IsWireValid(wire));
  try {
    // The base SetDefaultArticle is expected to throw std::runtime_error with a fixed message.
    plugin->SetDefaultArticle("x");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "TExportPlugin..SetDefaultArticle:Noch nicht implementiert");
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(RegistryTest, CreateExportPluginForAnUnknownClassShows16802) {
  RegisterExportPlugin<TExportDouble>();
  // An unknown export class displays a message and throws SilentAbort, whereas an unknown import
  // class gives nullptr.
  EXPECT_THROW(PluginControl().CreateExportPlugin("TKappa999", "JOB", false), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0], "Cannot create export plugin \"TKappa999\"")) << shown_[0];
}

TEST_F(RegistryTest, SetTargetPathCreatesTheFolders) {
  TExportDouble plugin("JOB", false);
  const std::string folder = dir_ / "a/b/c";
  // The target becomes the folder part of the path with a trailing slash, and the missing folders
  // a, b and c are created.
  plugin.SetTargetPath(folder + "/JOB.job");
  EXPECT_EQ(plugin.TargetPath, folder + "/");
  EXPECT_TRUE(DirectoryExists(folder));
  // A path that already ends in "/" is kept whole as the folder.
  plugin.SetTargetPath(dir_ / "d/");
  EXPECT_EQ(plugin.TargetPath, dir_ / "d/");
  EXPECT_TRUE(shown_.empty());
}

TEST_F(RegistryTest, SetTargetPathThatCannotBeCreatedShows16801) {
  TExportDouble plugin("JOB", false);
  const std::string blocker = dir_ / "blocker";
  // A file sits where a folder must be created, so creating the folders fails.
  test::WriteFile(blocker, "a file where a folder should be");
  EXPECT_THROW(plugin.SetTargetPath(blocker + "/sub/x.job"), SilentAbort);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Contains(shown_[0], "Cannot create directory " + blocker + "/sub/")) << shown_[0];
  // After the failure TargetPath stays empty.
  EXPECT_EQ(plugin.TargetPath, "");
  // An empty path has no folder part and also aborts, displaying a second message.
  EXPECT_THROW(plugin.SetTargetPath(""), SilentAbort);  // no folder at all
  EXPECT_EQ(shown_.size(), 2u);
}

class ExportLogTest : public test::GlobalLogTest {};

TEST_F(ExportLogTest, BaseWritersLogDetailLines) {
  TPlainExport plugin("JOB", false);
  TImportList list;
  // The list gets a name and one wire, so the list log line can report "L1" and a wire count of 1.
  list.SetListName("L1");
  list.AddWire(std::make_unique<TImportWire>());
  TImportWire wire;
  wire.SetArticleNo("A1");
  wire.CutLength = 12.5;
  plugin.WriteListData(list);
  plugin.WriteWireData(wire);
  bool listLine = false, wireLine = false;
  for (const std::string& body : Bodies()) {
    listLine |= Contains(body, "TExportPlugin.WriteListData") &&
                Contains(body, "Schreibe Liste \"L1\" mit 1 Kabeln");
    wireLine |= Contains(body, "TExportPlugin.WriteWireData") &&
                Contains(body, "Schreibe Kabel \"A1\", L\xC3\xA4nge: 12");
  }
  EXPECT_TRUE(listLine);
  EXPECT_TRUE(wireLine);
}

// ---------------------------------------------------------------------------
// Filters

class TListDouble : public TWirelistFilter {
 public:
  // Each double derives from a different filter base, and that base decides the kind under which
  // RegisterFilter files it.
  bool Execute(TImportList&) override { return true; }
  void Reset() override {}
  static std::string GetDescription() { return "list double"; }
};
class TWireDouble : public TWireFilter {
 public:
  bool Execute(TImportWire&) override { return true; }
  static bool HasSettings() { return true; }
};
class TSplitDouble : public TDetectSplitFilter {
 public:
  int Execute(TImportWire&, TImportList&) override { return 0; }
};
class TLayoutDouble : public TTextLayoutFilter {
 public:
  bool Execute(TImportWire&) override { return true; }
  // True only for plug-ins of format "application/test", and false for nullptr.
  static bool SupportsExport(const TExportPlugin* plugin) {
    return plugin && plugin->GetFormat() == "application/test";
  }
};
class TValueDouble : public TValueFilter {
 public:
  // Appends "!" so the test can see that the created instance really ran.
  bool Execute(std::string& value) override {
    value += "!";
    return true;
  }
};
// Derived from TWireDouble, so it is counted as a wire filter too.
class TWireDouble2 : public TWireDouble {};

TEST_F(RegistryTest, FilterRegistryKeepsTheKindsInStep) {
  RegisterFilter<TWireDouble>();
  RegisterFilter<TListDouble>();
  RegisterFilter<TSplitDouble>();
  RegisterFilter<TLayoutDouble>();
  RegisterFilter<TWireDouble2>();
  RegisterFilter<TValueDouble>();
  TFilterList& filters = Filters();
  EXPECT_EQ(filters.Count(), 6);
  // Within a kind, filters keep their registration order, so TWireDouble2 is wire filter 1.
  EXPECT_EQ(filters.WireFilterCount(), 2);
  EXPECT_EQ(filters.WireFilter(1).Name, "TWireDouble2");
  EXPECT_EQ(filters.WirelistFilterCount(), 1);
  EXPECT_EQ(filters.SplitFilterCount(), 1);
  EXPECT_EQ(filters.TextLayoutFilterCount(), 1);
  EXPECT_EQ(filters.KindCount(TFilterKind::Value), 1);

  // Unregistering shifts the later wire filters down: TWireDouble2 becomes index 0 and index 1 is
  // out of range.
  UnregisterFilter<TWireDouble>();
  EXPECT_EQ(filters.WireFilterCount(), 1);
  EXPECT_EQ(filters.WireFilter(0).Name, "TWireDouble2");
  EXPECT_EQ(filters.Count(), 5);
  EXPECT_THROW(filters.WireFilter(1), std::out_of_range);

  // Class-level answers without an instance.
  const TFilterClass* list = filters.FindFilterClass("tlistdouble");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetDescription(), "list double");
  // TListDouble does not declare HasSettings, so the class answer is false.
  EXPECT_FALSE(list->HasSettings());
  EXPECT_TRUE(filters.FindFilterClass("TWireDouble2")->HasSettings());
  EXPECT_EQ(filters.FindFilterClass("TSplitDouble")->GetDescription(), "nothing");
  TExportDouble testExport("x", false);
  TPlainExport plainExport("x", false);
  EXPECT_TRUE(filters.TextLayoutFilter(0).SupportsExport(&testExport));
  EXPECT_FALSE(filters.TextLayoutFilter(0).SupportsExport(&plainExport));
  // A class without SupportsExport answers false even for the test format.
  EXPECT_FALSE(list->SupportsExport(&testExport));

  // PluginControl also finds the filter case-insensitively and returns it through its base type,
  // so the dynamic_cast checks its kind.
  auto value = PluginControl().CreateFilter("TVALUEDOUBLE");
  auto* valueFilter = dynamic_cast<TValueFilter*>(value.get());
  ASSERT_NE(valueFilter, nullptr);
  std::string text = "a";
  valueFilter->Execute(text);
  EXPECT_EQ(text, "a!");
  try {
    // An unknown filter throws std::runtime_error directly and displays no message.
    filters.CreateFilter("TNoFilter");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Filter \"TNoFilter\" kann nicht erzeugt werden!");
  }
}

TEST(TDetectSplitFilter, StartSplitRemembersTheWorkListName) {
  TSplitDouble split;
  TImportList work;
  work.SetListName("job");
  split.StartSplit(&work);
  // The remembered name comes back upper-case because SetListName stores "job" as "JOB".
  EXPECT_EQ(split.NextListName(), "JOB");
  // A null work list resets the remembered name to empty.
  split.StartSplit(nullptr);
  EXPECT_EQ(split.NextListName(), "");
}

}  // namespace
}  // namespace hnx
