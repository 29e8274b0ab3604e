// Review of the CSV import: the quote character changes values and header
// captions, never how a line is cut into cells; repeated selections change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importers/import_csv.h"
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

}  // namespace
}  // namespace hnx
