// Damaged and hostile article and job files: the readers refuse them with
// their own error or read what is there, and never crash, hang or throw
// anything else. FuzzOneAlphaIdc, FuzzOneWpcsDds and FuzzOneKappaJob are the
// entry points a coverage-guided fuzzer can drive; the tests drive them with
// truncated and byte-flipped copies of the fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/syslog.h"
#include "importers/import_alpha.h"
#include "importers/import_kappa.h"
#include "test_support.h"

namespace hnx {

namespace {

// Reads a whole file through the plug-in: every row, every column. A
// conversion error (a lead set without number) and std::runtime_error (a file
// that cannot be read) are the readers' answers to bad input; anything else
// escapes.
template <class T>
int FuzzOne(const uint8_t* data, size_t size, const char* name) {
  static test::TempDir dir;
  const std::string file = dir / name;
  test::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  try {
    T plugin(file);
    if (plugin.GetTableCount() != 1) return 0;
    plugin.SetActiveTable(plugin.GetTableName(0));
    plugin.SetHeaderRow(0);
    int rows = 0;
    for (plugin.First(); !plugin.Eof() && rows < 2000; plugin.Next(), ++rows)
      for (int column = 0; column < plugin.GetColumnCount(); ++column) plugin.GetValue(column);
  } catch (const EConvertError&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}

}  // namespace

int FuzzOneAlphaIdc(const uint8_t* data, size_t size) {
  return FuzzOne<TAlphaImport>(data, size, "input.idc");
}
int FuzzOneWpcsDds(const uint8_t* data, size_t size) {
  return FuzzOne<TWPCSImport>(data, size, "input.dds");
}
int FuzzOneKappaJob(const uint8_t* data, size_t size) {
  return FuzzOne<TKappaImport>(data, size, "input.job");
}

namespace {

using TFuzzEntry = int (*)(const uint8_t*, size_t);

class KomaxFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thousands of unknown sections would fill the log of the test run.
    level_ = LogFile() ? LogFile()->Mask() : 0;
    if (LogFile()) LogFile()->SetLevel(0);
  }
  void TearDown() override {
    if (LogFile()) LogFile()->SetLevel(level_);
  }
  static void Run(TFuzzEntry entry, const std::string& bytes) {
    EXPECT_NO_THROW(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  uint32_t level_ = 0;
};

TEST_F(KomaxFuzz, DamagedCopiesOfTheFixturesAreRefusedOrRead) {
  std::mt19937 random(23);
  const struct {
    const char* fixture;
    TFuzzEntry entry;
  } fixtures[] = {
      {"alpha/Article.IDC", FuzzOneAlphaIdc},
      {"wpcs/alpha/Article.dds", FuzzOneWpcsDds},
      {"wpcs/kappa/Article.dds", FuzzOneWpcsDds},
      {"conversion/golden/KABELLISTE.job", FuzzOneKappaJob},
  };
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.fixture);
    const std::string original = test::ReadFile(test::DataPath(f.fixture));
    for (size_t cut = 0; cut < original.size(); cut += original.size() / 40 + 1)
      Run(f.entry, original.substr(0, cut));
    for (int i = 0; i < 150; ++i) {
      std::string bytes = original;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int n = 0; n < flips; ++n) bytes[random() % bytes.size()] = static_cast<char>(random());
      Run(f.entry, bytes);
    }
  }
}

// "~" stands for a NUL byte.
std::string WithNul(std::string text) {
  for (char& c : text)
    if (c == '~') c = '\0';
  return text;
}

// Hostile files, each read by both readers: what they hold is read, the rest
// is left out.
TEST_F(KomaxFuzz, HostileFiles) {
  const std::string megabyte(1 << 20, 'x');
  std::string manySections = "[ARTICLEDATA]\r\nArticleKey=A\r\n";
  for (int i = 0; i < 100000; ++i) manySections += "[S" + std::to_string(i) + "]\r\nKey=v\r\n";
  for (int i = 1; i <= 100000; ++i)
    manySections += "[LEADSETDATA" + std::to_string(i) + "]\r\nWireLength=5\r\n";
  std::string manyItems = "[JOB]\r\nVersion=0\r\nNumberItems=100000\r\n";
  for (int i = 1; i <= 100000; ++i)
    manyItems += "[ITEM" + std::to_string(i) + "]\r\nLabel=L" + std::to_string(i) + "\r\n";

  struct TCase {
    const char* name;
    std::string alpha;  // for the article reader
    std::string job;    // for the job reader
    int32_t alphaRows;
    int32_t jobRows;
    std::function<void(TAlphaImport&, TKappaImport&)> check;
  } cases[] = {
      {"keys without a section header", "WireKey=M\r\nArticleKey=K\r\n", "Label=x\r\nNumberItems=3\r\n",
       0, 0, nullptr},
      {"a key without =",
       "[ARTICLEDATA]\r\nArticleKey=A\r\nGroup\r\n[LEADSETDATA1]\r\nWireLength\r\nWireKey=M\r\n",
       "[JOB]\r\nVersion=0\r\nNumberItems=1\r\n[ITEM001]\r\nLabel\r\nCutLength=5\r\n", 1, 1,
       [](TAlphaImport& alpha, TKappaImport& kappa) {
         EXPECT_EQ(alpha.CurrentWire()->GetMaterialNumber(), "M");
         EXPECT_EQ(kappa.FieldValueByName("CUTLENGTH"), "5");
         EXPECT_EQ(kappa.FieldValueByName("LABEL"), "");
       }},
      {"a value of 1 MB",
       "[ARTICLEDATA]\r\nArticleKey=" + megabyte + "\r\n[LEADSETDATA1]\r\nWireKey=" + megabyte +
           "\r\nStrippingLength=" + megabyte + ",1" + megabyte + "\r\nMarkingTextBegin=1," + megabyte +
           "\r\n",
       "[JOB]\r\nVersion=0\r\nNumberItems=1\r\n[ITEM001]\r\nLabel=" + megabyte + "\r\n", 1, 1,
       [&megabyte](TAlphaImport& alpha, TKappaImport& kappa) {
         // A wire's texts are short texts; the table hands the whole value on.
         const TImportWire& wire = *alpha.CurrentWire();
         EXPECT_EQ(wire.GetMaterialNumber().size(), 255u);
         EXPECT_EQ(wire.ArticleNo().size(), 255u);
         EXPECT_EQ(wire.GetFrontStrip(2), 0);
         EXPECT_EQ(wire.GetRearStrip(2), 1);
         EXPECT_EQ(kappa.FieldValueByName("LABEL"), megabyte);
       }},
      {"100,000 sections", manySections, manyItems, 100000, 100000, nullptr},
      {"NUL bytes", WithNul("[ARTICLEDATA]\r\nArticleKey=A~B\r\n[LEADSETDATA1]\r\nWire~Key=M\r\nWireLength=7~\r\n"),
       WithNul("[JOB]\r\nVersion=0\r\nNumberItems=1\r\n[ITEM001]\r\nLa~bel=x\r\nCutLength=~7\r\n"), 1, 1,
       [](TAlphaImport& alpha, TKappaImport& kappa) {
         EXPECT_EQ(alpha.CurrentWire()->CutLength, 7);
         EXPECT_EQ(alpha.Articles().at(0)->ListName(), WithNul("A~B"));
         EXPECT_EQ(kappa.FieldValueByName("CUTLENGTH"), WithNul("~7"));
       }},
      {"the file ends inside a section", "[ARTICLEDATA]\r\nArticleKey=A\r\n[LEADSETDATA1]\r\nWireLength=",
       "[JOB]\r\nVersion=0\r\nNumberItems=2\r\n[ITEM001]\r\nLabel=a\r\n[ITEM002", 1, 2,
       [](TAlphaImport& alpha, TKappaImport& kappa) {
         EXPECT_EQ(alpha.CurrentWire()->CutLength, 1);
         EXPECT_EQ(kappa.FieldValueByName("LABEL"), "a");
       }},
  };
  test::TempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir / "h.idc", c.alpha);
    test::WriteFile(dir / "h.job", c.job);
    TAlphaImport alpha(dir / "h.idc");
    TKappaImport kappa(dir / "h.job");
    for (TImportPlugin* plugin : {static_cast<TImportPlugin*>(&alpha), static_cast<TImportPlugin*>(&kappa)}) {
      ASSERT_NO_THROW(plugin->GetTableCount());
      plugin->SetActiveTable(plugin->GetTableName(0));
      plugin->SetHeaderRow(0);
      plugin->First();
    }
    EXPECT_EQ(alpha.DataRowCount, c.alphaRows);
    EXPECT_EQ(kappa.DataRowCount, c.jobRows);
    if (c.check) c.check(alpha, kappa);
  }
}

}  // namespace
}  // namespace hnx
