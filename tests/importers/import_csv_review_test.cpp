// Review of the CSV import: the quote character changes values and header
// captions, never how a line is cut into cells; repeated selections change
// nothing; header rows and files from outside cannot make it invent rows or hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "importers/import_csv.h"
#include "importers/register_importers.h"
#include "model/importplugin.h"
#include "test_support.h"

namespace hnx {
namespace {

using Strings = std::vector<std::string>;

TEST(CsvReview, QuoteCharacterUnquotesCaptionsButNeverJoinsCells) {
  test::TempDir dir;
  test::WriteFile(dir / "q.csv", "\"Art\";\" Len \";Text\r\n\"a;b\";\"\"\"x\"\"\";c\r\n");
  for (const char quote : {'\0', '"'}) {
    SCOPED_TRACE(quote ? "with quote character" : "without");
    TCSVImport csv(dir / "q.csv");
    csv.SetActiveTable("CSV");
    csv.SetQuoteChar(quote);
    csv.SetHeaderRow(0);
    EXPECT_EQ(csv.ColumnNames, quote ? (Strings{"Art", "Len", "Text", "D"})
                                     : (Strings{"\"Art\"", "\" Len \"", "Text", "D"}));
    csv.First();
    ASSERT_EQ(csv.CurrentRow, 1);
    // The separator inside quotes splits: the halves keep their quote characters.
    EXPECT_EQ(csv.GetValue(0), "\"a");
    EXPECT_EQ(csv.GetValue(1), "b\"");
    EXPECT_EQ(csv.GetValue(2), quote ? "\"x\"" : "\"\"\"x\"\"\"");
    EXPECT_EQ(csv.GetValue(3), "c");

    // The same header row or table again changes nothing, not even after
    // the quote character changed.
    csv.SetQuoteChar(quote ? '\0' : '"');
    csv.SetHeaderRow(0);
    csv.SetActiveTable("CSV");
    EXPECT_EQ(csv.GetHeaderRow(), 0);
    EXPECT_EQ(csv.ColumnNames[0], quote ? "Art" : "\"Art\"");
  }
}

// A header row from a damaged scheme must not invent rows or wrap the row
// numbers around: the rows read are the file's lines after a real header row.
TEST(CsvReview, StoredHeaderRowOutsideTheFile) {
  test::TempDir dir;
  test::WriteFile(dir / "h.csv", "a;b\r\nc;d\r\n");
  const struct {
    int32_t row;
    int32_t headerRow;
    std::vector<Strings> rows;
  } cases[] = {
      {-2, -1, {{"a", "b"}, {"c", "d"}}},
      {INT32_MIN, -1, {{"a", "b"}, {"c", "d"}}},
      {INT32_MAX, INT32_MAX, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    TCSVImport csv(dir / "h.csv");
    csv.SetActiveTable("CSV");
    csv.SetHeaderRow(c.row);
    EXPECT_EQ(csv.GetHeaderRow(), c.headerRow);
    std::vector<Strings> rows;
    // Bounded, so that rows counted from a wrapped number end the test.
    for (csv.First(); !csv.Eof() && rows.size() < 5; csv.Next()) {
      Strings row{csv.GetValue(0), csv.GetValue(1)};
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows);
  }
}

// A named pipe would block the import until some writer appears, a device may
// never end: neither is read, and the importer stays without table or columns.
TEST(CsvReview, FilesThatAreNotRegularAreRefused) {
  RegisterImportPlugins();
  test::TempDir dir;
  const std::string fifo = dir / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& file : {std::string("/dev/null"), fifo}) {
    SCOPED_TRACE(file);
    EXPECT_THROW(PluginControl().SelectImportPlugin(file), std::runtime_error);

    TCSVImport csv(file);
    EXPECT_THROW(csv.SetActiveTable("CSV"), std::runtime_error);
    // Later calls do not pretend the file has columns or rows.
    csv.SetActiveTable("other");
    csv.SetHeaderRow(0);
    EXPECT_EQ(csv.GetTableCount(), 0);
    EXPECT_EQ(csv.GetColumnCount(), 0);
    EXPECT_EQ(csv.DataRowCount, 0);
  }
}

}  // namespace
}  // namespace hnx
