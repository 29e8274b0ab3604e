// Review tests of the number texts of the record set and the connection under
// a process locale with a decimal comma, as a window toolkit sets it from the
// environment: stored numbers must read and write exactly as in the C locale.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/hnx_exceptions.h"
#include "settings/db_crimpcontact.h"
#include "settings/recordset.h"
#include "settings_test_util.h"

namespace hnx {
namespace {

using test::QueryValue;
using test::TempDir;

// Switches LC_NUMERIC to a German locale compiled into a temporary folder
// (LOCPATH), so the test needs nothing installed; puts "C" back at the end.
class CommaLocale {
 public:
  CommaLocale() {
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + dir_.str() + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    setenv("LOCPATH", dir_.str().c_str(), 1);
    active_ = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() {
    setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool Active() const { return active_; }

 private:
  TempDir dir_;
  bool active_ = false;
};

class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!locale_.Active()) GTEST_SKIP() << "no de_DE locale can be built here";
    // The C library now reads "4.5" only up to the point.
    char* end = nullptr;
    ASSERT_EQ(std::strtod("4.5", &end), 4.0);
    ASSERT_STREQ(localeconv()->decimal_point, ",");
  }
  CommaLocale locale_;
};

TEST_F(CommaLocaleTest, FieldTextsReadWithPointOrComma) {
  TRecordSet set;
  TFieldDef length, count, text;
  length.Name = "Length";
  length.DataType = ftFloat;
  count.Name = "Count";
  count.DataType = ftInteger;
  text.Name = "Text";
  text.Size = 20;
  set.SetFieldDefs({length, count, text});
  set.CreateDataSet();
  set.Append();
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {{"4.5", 4.5},   {"4,5", 4.5},   {" -0.25 ", -0.25},
                        {"+1.5", 1.5},  {"1e3", 1000}, {"7", 7}};
  for (const Case& c : cases) {
    set.FieldByName("Length").SetAsString(c.text);
    EXPECT_DOUBLE_EQ(set.FieldByName("Length").AsFloat(), c.expected) << c.text;
  }
  for (const char* bad : {"4.5x", "+-1", "1.2.3", "inf"})
    EXPECT_THROW(set.FieldByName("Length").SetAsString(bad), EConvertError) << bad;
  set.FieldByName("Count").SetAsString("12.0");
  EXPECT_EQ(set.FieldByName("Count").AsInteger(), 12);
  // Beyond 64 bits an integer field refuses instead of storing a wrapped value.
  for (const char* bad : {"1e300", "-1e19", "9223372036854775808"})
    EXPECT_THROW(set.FieldByName("Count").SetAsString(bad), EConvertError) << bad;
  EXPECT_THROW(set.FieldByName("Count").SetAsFloat(1e300), EConvertError);
  EXPECT_EQ(set.FieldByName("Count").AsInteger(), 12);
  set.FieldByName("Text").SetAsString("2.75");
  EXPECT_DOUBLE_EQ(set.FieldByName("Text").AsFloat(), 2.75);
  set.FieldByName("Text").SetAsFloat(0.1);
  EXPECT_EQ(set.FieldByName("Text").AsString(), "0.1");
  EXPECT_EQ(ValueToText(4.5), "4.5");
  set.Cancel();
}

class CommaLocaleDatabaseTest : public CommaLocaleTest {
 protected:
  void SetUp() override {
    CommaLocaleTest::SetUp();
    if (IsSkipped()) return;
    db_ = test::CreateCurrentDatabase(dir_.str(), "hnx.sqb");
  }
  TempDir dir_;
  std::unique_ptr<TDBSQLiteConnection> db_;
};

// Older migrations wrote lengths as locale text ('4,5'); SQLite keeps such a
// text as it is in a float column.
TEST_F(CommaLocaleDatabaseTest, StoredNumberTextsAreRead) {
  db_->ExecSQL(
      "insert into crimpcontacts (MainID, ContactName, StripLength, TearLength, TextDistance) "
      "values (1001, 'A', '4,5', 2.25, '20.5')");
  TDBCrimpContact contacts(*db_);
  contacts.OpenModule(true);
  ASSERT_TRUE(contacts.FindContact("A"));
  EXPECT_DOUBLE_EQ(contacts.StripLength(), 4.5);
  EXPECT_DOUBLE_EQ(contacts.TearLength(), 2.25);
  EXPECT_DOUBLE_EQ(contacts.TextDistance(), 20.5);
}

TEST_F(CommaLocaleDatabaseTest, CopiedAndGeneratedTextsUseThePoint) {
  TDBCrimpContact contacts(*db_);
  contacts.OpenModule(true);
  contacts.Append();
  contacts.CopyFromStringlist(contacts.RecordSet(),
                              {"ContactName=B", "StripLength=3.75", "TearLength=1,5"}, true);
  EXPECT_EQ(std::get<double>(QueryValue(*db_, "select StripLength from crimpcontacts")), 3.75);
  EXPECT_EQ(std::get<double>(QueryValue(*db_, "select TearLength from crimpcontacts")), 1.5);
  std::vector<std::string> lines;
  TDBAbstract::RecordToStrings(contacts.RecordSet(), lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "StripLength=3.75"), lines.end());
  EXPECT_NE(db_->GenerateInsertSQL("crimpcontacts", contacts.RecordSet(), {"StripLength"})
                .find("values ('3.75');"),
            std::string::npos);
}

}  // namespace
}  // namespace hnx
