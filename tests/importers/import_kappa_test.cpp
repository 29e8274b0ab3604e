/*
 * Checks the job-file reader TKappaImport against files written by hand and by the TKappa240
 * export. The fixture fixes the decimal separator at '.' for each test and restores the global
 * format settings afterwards. Read writes the given text to a temporary job file, opens its only
 * table with the chosen header row and moves to the first data row. Column finds a column's index
 * by field name. Together they cover a full export-and-read round trip, how ITEM and MARK sections
 * become rows, item counts the file cannot hold, and format detection.
 */
#include "importers/import_kappa.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exporters/export_kappa.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_format.h"
#include "test_support.h"

namespace hnx {
namespace {

class KappaImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change so that TearDown can put the shared global settings back for later
    // tests.
    saved_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
  }
  void TearDown() override { FormatSettings() = saved_; }

  // A table count other than one is recorded as a non-fatal failure, and the reader is still
  // returned positioned on its first data row.
  std::unique_ptr<TKappaImport> Read(const std::string& text, int32_t headerRow = 0) {
    test::WriteFile(dir_ / "in.job", text);
    auto kappa = std::make_unique<TKappaImport>(dir_ / "in.job");
    EXPECT_EQ(kappa->GetTableCount(), 1);
    kappa->SetActiveTable(kappa->GetTableName(0));
    kappa->SetHeaderRow(headerRow);
    kappa->First();
    return kappa;
  }
  // Linear search over Columns(); when nothing matches it records a non-fatal failure and returns
  // -1 so the test carries on.
  static int Column(const TKappaImport& kappa, const std::string& field) {
    for (size_t i = 0; i < kappa.Columns().size(); ++i)
      if (kappa.Columns()[i].Field == field) return static_cast<int>(i);
    ADD_FAILURE() << "no column for " << field;
    return -1;
  }

  test::TempDir dir_;
  TFormatSettings saved_;
};

// A job written by the Kappa export and read back: every item field that a
// wire field takes comes back into a Kappa wire unchanged.
TEST_F(KappaImportTest, JobOfTheKappaExportComesBack) {
  // Every message the export would show is answered with mrOk; the handler is cleared again once
  // the export is done.
  ErrorSystem().OnDisplay = [](const std::string&, THnxMessageLevel) { return mrOk; };
  // The job name "RUND" is used again below to find the written job file through JobFilePath.
  TKappa240 exporter("RUND", false);
  exporter.SetTargetPath(dir_.str() + "/");
  exporter.StartRun();
  std::unique_ptr<TImportList> job = exporter.CreateList();
  // Kept in the same order as entries below; each text gets the row number appended, so row 0 has
  // "T1S10" and row 1 has "T1S11".
  const char* const texts[7] = {"T1S1", "T2S1", "T3S1", "T3S2", "T2S2", "T1S2", "CONT"};
  for (int n = 0; n < 2; ++n) {
    std::unique_ptr<TImportWire> made = job->NewWire(false, true);
    auto& w = dynamic_cast<TKappaSinglewire&>(*made);
    w.SetLabel("Label " + std::to_string(n));
    w.SetMaterialNumber("MAT-" + std::to_string(n));
    w.SetColor("rt");
    w.CutLength = 1250.5 + n;
    w.SetFrontStrip(2, 6);
    w.SetFrontPulloff(2, 2.5);
    w.SetFrontStrip(3, 20);
    w.SetRearStrip(2, 60);  // a partial strip at the rear
    w.SetRearStrip(3, 22);
    w.ActualCount = 3;
    w.ActualBatch = 4;
    w.Multiplier = 5 + n;
    w.PreActive = 1;
    w.PreFeedback = 2;
    w.PreDistance = 12.5;
    w.PrePulseTime = 30;
    w.PreWaitTime = 40;
    w.PreOutput2 = 1;
    w.SetPostActive(1);
    w.WireOperator.AnsLevel = 1;
    w.WireOperator.DelayMS = 7;
    w.WireOperator.PulseMS = 8;
    w.WireOperator.WaitMS = 9;
    const int entries[7] = {TKappaSinglewire::kText1Side1, TKappaSinglewire::kText2Side1,
                            TKappaSinglewire::kText3Side1, TKappaSinglewire::kText3Side2,
                            TKappaSinglewire::kText2Side2, TKappaSinglewire::kText1Side2,
                            TKappaSinglewire::kTextContinous};
    for (int i = 0; i < 7; ++i) {
      w.SetText(entries[i], std::string(texts[i]) + std::to_string(n));
      // Distances differ for every entry and row, for example i = 3, n = 1 gives 51, so a value
      // read into the wrong column or row shows up.
      w.SetTextDistance(entries[i], 20 + 10 * i + n);
      // Alternates per row: row 0 inverts entries 0, 2, 4 and 6, and row 1 inverts entries 1, 3
      // and 5.
      w.SetTextInverted(entries[i], (i + n) % 2 == 0);
    }
    // Font and width come back as one FONT value, "3 - M5x7_13", checked at the end.
    w.SetFont("3 - M5x7");
    w.SetWidth("13");
    w.SetHeight("2");
    w.Bold = n == 1;
    w.Double = 1;
    job->AddWire(std::move(made));
  }
  // Each wire must accept preparation before anything is written; ASSERT ends the test at the
  // first refusal.
  for (const auto& wire : *job) ASSERT_TRUE(wire->PrepareForExport());
  // Writing order: list data, then each wire, then CloseList, then EndRun.
  exporter.WriteListData(*job);
  for (const auto& wire : *job) exporter.WriteWireData(*wire);
  exporter.CloseList(*job);
  exporter.EndRun();  // the job's plain name again
  ErrorSystem().OnDisplay = nullptr;

  TKappaImport kappa(exporter.JobFilePath("RUND"));
  ASSERT_EQ(kappa.GetTableCount(), 1);
  kappa.SetActiveTable(kappa.GetTableName(0));
  kappa.SetHeaderRow(0);
  kappa.First();
  // Fields whose value cannot be read back from a wire, checked by hand below;
  // the colour lives in the material file, not in the job.
  const std::set<std::string> special = {"FRONTSTRIPTYPE", "REARSTRIPTYPE", "PREACTIVE",
                                         "POSTACTIVE", "FONT", "COLOR"};
  int row = 0;
  // row counts the reader's data rows and also indexes the job's wires in the same order.
  for (; !kappa.Eof(); kappa.Next(), ++row) {
    ASSERT_LT(row, job->Count());
    const auto& original = dynamic_cast<const TKappaSinglewire&>(*job->Items(row));
    // Filled only from the file's columns; Exporter is set to the exporter that wrote them.
    TKappaSinglewire back;
    back.Exporter = &exporter;
    for (int c = 0; c < kappa.GetColumnCount(); ++c) {
      const TKappaImport::TColumn& column = kappa.Columns()[static_cast<size_t>(c)];
      // Every column of the file must map to a field the wire accepts as a string.
      ASSERT_TRUE(back.SetAsString(back.FieldIdOf(column.Field), kappa.GetValue(c))) << column.Field;
    }
    for (const TKappaImport::TColumn& column : kappa.Columns()) {
      if (special.count(column.Field)) continue;
      std::string was, is;
      ASSERT_TRUE(original.GetAsString(column.Field, was)) << column.Field;
      ASSERT_TRUE(back.GetAsString(column.Field, is)) << column.Field;
      // The job names the material by its file name (made file-name safe).
      if (column.Field == "MATERIALARTIKELNO") was = exporter.MaterialFileName(was);
      EXPECT_EQ(is, was) << "row " << row << " " << column.Field;
    }
    EXPECT_EQ(back.PreActive, original.PreActive);
    EXPECT_EQ(back.Color(), "");
    EXPECT_EQ(back.GetPostActive(), original.GetPostActive());
    EXPECT_EQ(kappa.GetValue(Column(kappa, "FRONTSTRIPTYPE")), KappaStripTypeCode(original.FrontStripType));
    // The rear strip was set as a partial strip, and its type code is expected to be "PS".
    EXPECT_EQ(kappa.GetValue(Column(kappa, "REARSTRIPTYPE")), "PS");
    // The font column gives the font with its width.
    EXPECT_EQ(kappa.GetValue(Column(kappa, "FONT")), "3 - M5x7_13");
  }
  // Two wires were written, so Eof must come after exactly two rows.
  EXPECT_EQ(row, 2);
}

TEST_F(KappaImportTest, RowsAreTheItems) {
  // Three items; only the first two have a MARK section, and the third keeps its font in the ITEM
  // section.
  const std::string job =
      "\r\n[JOB]\r\nVersion=0.0\r\nNumberItems=3\r\n"
      "\r\n[ITEM001]\r\nLabel=one\r\n\r\n[MARK001]\r\nText1Side1=a\r\nInv3Side2=1\r\nInv1Side2=0\r\n"
      "\r\n[ITEM002]\r\nLabel=two\r\n\r\n[MARK002]\r\nText1Side1=only in mark\r\nFont=Arial\r\nWidth=12\r\n"
      "\r\n[ITEM003]\r\nLabel=three\r\nFont=1 - M5x5\r\n";
  // Each header-row setting must still yield all three labels in file order.
  struct TCase {
    int32_t headerRow;
    std::vector<std::string> labels;
  } cases[] = {
      {0, {"one", "two", "three"}},
      // Without a header row there is no caption row, and the last item is read too.
      {-1, {"one", "two", "three"}},
      {2, {"one", "two", "three"}},
  };
  for (const TCase& c : cases) {
    auto kappa = Read(job, c.headerRow);
    const int label = Column(*kappa, "LABEL");
    std::vector<std::string> labels;
    for (; !kappa->Eof(); kappa->Next()) labels.push_back(kappa->GetValue(label));
    EXPECT_EQ(labels, c.labels) << c.headerRow;
  }

  auto kappa = Read(job);
  // Row 0 is the header row, whose cells are captions, for example "Length" for CUTLENGTH.
  kappa->CurrentRow = 0;  // the header row: captions
  EXPECT_EQ(kappa->GetValue(Column(*kappa, "CUTLENGTH")), "Length");
  kappa->First();
  EXPECT_EQ(kappa->GetValue(Column(*kappa, "TEXTSIDE1")), "a");
  // The flag of side 2 is the one beside its text.
  EXPECT_EQ(kappa->GetValue(Column(*kappa, "INVSIDE2")), "1");
  EXPECT_EQ(kappa->FieldValueByName("LABEL"), "one");
  // The first item has no font key in either section, so the value is empty.
  EXPECT_EQ(kappa->FieldValueByName("FONT"), "");
  kappa->Next();
  EXPECT_EQ(kappa->GetValue(Column(*kappa, "TEXTSIDE1")), "only in mark");
  // Font "Arial" and Width "12" from the MARK section are joined with "_".
  EXPECT_EQ(kappa->GetValue(Column(*kappa, "FONT")), "Arial_12");
  // Lookup by field name ignores case.
  EXPECT_EQ(kappa->FieldValueByName("font"), "Arial_12");
  kappa->Next();
  // A font with no width gets no "_" suffix.
  EXPECT_EQ(kappa->GetValue(Column(*kappa, "FONT")), "1 - M5x5");
}

TEST_F(KappaImportTest, ItemCountBeyondTheFile) {
  // NumberItems is far beyond what the file holds; the expected 7 rows match the highest section
  // number in the file, MARK0007.
  auto kappa = Read("[JOB]\r\nVersion=1\r\nNumberItems=2000000000\r\n[ITEM001]\r\nLabel=a\r\n"
                    "[MARK0007]\r\nText1Side1=b\r\n");
  EXPECT_EQ(kappa->DataRowCount, 7);
  // A negative item count gives no rows, and the reader is at Eof right after First.
  auto none = Read("[JOB]\r\nVersion=1\r\nNumberItems=-5\r\n");
  EXPECT_EQ(none->DataRowCount, 0);
  EXPECT_TRUE(none->Eof());
}

TEST_F(KappaImportTest, Detection) {
  // The section name and the version key are matched without regard to case; a [JOB] section
  // without a version key is refused.
  EXPECT_TRUE(TKappaImport::CanImport("\r\n[job]\r\nDesc=x\r\nversion=0.0\r\n", "x.job"));
  EXPECT_FALSE(TKappaImport::CanImport("\r\n[JOB]\r\nDesc=x\r\n", "x.job"));
  EXPECT_TRUE(TKappaImport::SupportsExtension(".JOB"));
  // The extension must match ".job" exactly, apart from case.
  EXPECT_FALSE(TKappaImport::SupportsExtension(".jobs"));
  TKappaImport kappa("x.job");
  EXPECT_EQ(kappa.GetFormat(), "application/kappawin");
  // One column per field, none twice.
  std::set<std::string> fields;
  for (const TKappaImport::TColumn& column : kappa.Columns())
    EXPECT_TRUE(fields.insert(column.Field).second) << column.Field;
  // LABEL comes first in the column list.
  EXPECT_EQ(kappa.Columns().front().Field, "LABEL");
}

}  // namespace
}  // namespace hnx
