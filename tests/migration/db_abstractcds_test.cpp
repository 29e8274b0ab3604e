/*
 * Tests the modules that map old client-dataset files onto SQLite tables. A fixture opens a
 * migration connection on a temporary directory and creates hnx.sqb there. The tests check the
 * table and column names of four modules and that each layout agrees with the shared table
 * definitions. They also check the SQL column types built from fields, how packet texts are parsed
 * into values and written back as packet text or SQL literals, and that a file lacking a layout
 * field is refused.
 */
#include "migration/db_abstractcds.h"

#include <gtest/gtest.h>

#include "migration/migration_connection.h"
#include "migration/migration_modules.h"
#include "migration_test_util.h"
#include "settings/db_tabledefs.h"

namespace hnx::migration {
namespace {

using test::MigrationDir;

class CDSModuleTest : public ::testing::Test {
 protected:
  // SetConnected(true) comes last, after the directory, database name and create flag it connects
  // with.
  void SetUp() override {
    connection_ = std::make_unique<TMigrationConnection>();
    connection_->SetDirectory(dir_.Dir());
    connection_->SetDatabaseName("hnx.sqb");
    connection_->SetCreateIfMissing(true);
    connection_->SetConnected(true);
  }
  MigrationDir dir_;
  std::unique_ptr<TMigrationConnection> connection_;
};

TEST_F(CDSModuleTest, NamesOfTablesAndColumns) {
  TDBMachines machines(*connection_);
  TDBConvertSchemes schemes(*connection_);
  TDBFontSettings fonts(*connection_);
  Tcontactsmodule contacts(*connection_);
  EXPECT_EQ(TableNameOf(machines), "machines");
  EXPECT_EQ(TableNameOf(schemes), "convertschemes");
  EXPECT_EQ(TableNameOf(fonts), "fontsettings");
  EXPECT_EQ(TableNameOf(contacts), "crimpcontacts");
  // Layout entries 27 and 28 of the convert schemes name tables of their own.
  EXPECT_EQ(TableNameOf(schemes.Layout()[27]), "columnmappings");
  EXPECT_EQ(TableNameOf(schemes.Layout()[28]), "prtoptions");
  // A column name and a FieldName can differ: entry 6 of machines is the column DefaultFilemask,
  // but its FieldName is DefaultExtension.
  EXPECT_EQ(ColumnNameOf(machines.Layout()[6]), "DefaultFilemask");
  EXPECT_EQ(machines.Layout()[6].FieldName, "DefaultExtension");
  EXPECT_EQ(ColumnNameOf(contacts.Layout()[1]), "StripLength");

  // Every layout gives exactly the columns of the shared table definitions.
  for (TDBAbstractCDS* module :
       std::initializer_list<TDBAbstractCDS*>{&machines, &schemes, &fonts, &contacts})
    EXPECT_NO_THROW(CheckLayout(module->Layout(), *FindTableDef(TableNameOf(*module))))
        << TableNameOf(*module);
  // A copy of the font layout first with one size changed, then with its last entry removed; both
  // must break the agreement with the table definition.
  std::vector<TCDSField> changed = TDBFontSettings::FileLayout();
  changed[5].Size = 30;
  EXPECT_THROW(CheckLayout(changed, *FindTableDef("fontsettings")), std::logic_error);
  changed.pop_back();
  EXPECT_THROW(CheckLayout(changed, *FindTableDef("fontsettings")), std::logic_error);
}

TEST(SQLTypeOf, TypesAndDefaults) {
  const struct {
    TCDSField field;
    const char* type;
  } cases[] = {
      {{"dstA", "A", cfString, 50, "'*.xls'"}, "varchar (50) default '*.xls'"},
      {{"dstB", "B", cfSmallint}, "int"},
      {{"dstC", "C", cfInteger, 0, "50"}, "int default 50"},
      {{"dstD", "D", cfBoolean}, "int"},
      {{"dstE", "E", cfCurrency, 0, "125"}, "int default 125"},
      {{"dstF", "F", cfFloat}, "float"},
  };
  for (const auto& c : cases) EXPECT_EQ(SQLTypeOf(c.field), c.type) << c.field.FieldName;
  try {
    // Nested fields have no column type and throw with exactly this message.
    SQLTypeOf(TCDSField{"dstRows", "Rows", cfNested});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Data-Type not supported in CreateSQLTable");
  }
}

TEST(PacketValues, ReadAsTheirFieldAndWrittenBack) {
  // Floats accept either a point or a comma as separator. Booleans TRUE and false map to 1 and 0
  // in either case, an empty text gives the null value, and strings keep their spaces.
  EXPECT_EQ(ParsePacketValue("4.5", cfFloat), TFieldValue(4.5));
  EXPECT_EQ(ParsePacketValue("4,5", cfFloat), TFieldValue(4.5));
  EXPECT_EQ(ParsePacketValue("1.5E-3", cfFloat), TFieldValue(0.0015));
  EXPECT_EQ(ParsePacketValue("0.1", cfCurrency), TFieldValue(0.1));
  EXPECT_EQ(ParsePacketValue("-12", cfInteger), TFieldValue(int64_t{-12}));
  EXPECT_EQ(ParsePacketValue("TRUE", cfBoolean), TFieldValue(int64_t{1}));
  EXPECT_EQ(ParsePacketValue("false", cfBoolean), TFieldValue(int64_t{0}));
  EXPECT_EQ(ParsePacketValue("", cfInteger), TFieldValue());
  EXPECT_EQ(ParsePacketValue(" a ", cfString), TFieldValue(std::string(" a ")));
  // Refused: a fraction for an integer, a non-number, infinity, ja for a boolean, more than one
  // comma, and 1e300 as currency.
  for (const auto& [text, kind] :
       std::vector<std::pair<std::string, TCDSFieldKind>>{{"4.5", cfInteger},
                                                          {"x", cfFloat},
                                                          {"inf", cfFloat},
                                                          {"ja", cfBoolean},
                                                          {"1,2,3", cfFloat},
                                                          {"1e300", cfCurrency}})
    EXPECT_THROW(ParsePacketValue(text, kind), EDataPacketError) << text;
  // Written back, 0.1 keeps its short form and a true boolean becomes TRUE. SQL literals double
  // single quotes, keep .0 on whole floats and give NULL for the null value.
  EXPECT_EQ(PacketText(TFieldValue(0.1), cfFloat), "0.1");
  EXPECT_EQ(PacketText(TFieldValue(int64_t{1}), cfBoolean), "TRUE");
  EXPECT_EQ(SqlLiteral(TFieldValue(std::string("O'Neil"))), "'O''Neil'");
  EXPECT_EQ(SqlLiteral(TFieldValue(20.0)), "20.0");
  EXPECT_EQ(SqlLiteral(TFieldValue()), "NULL");
}

TEST_F(CDSModuleTest, FileWithoutAFieldOfTheLayoutIsRefused) {
  // The file declares only FontId, so loading must name the missing field Font in the German
  // message.
  test::WriteFile(
      dir_.Path("fontsettings.xml"),
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"FontId\" fieldtype=\"string\" WIDTH=\"20\"/>"
      "</FIELDS></METADATA><ROWDATA/></DATAPACKET>");
  TDBFontSettings fonts(*connection_);
  try {
    fonts.LoadFromXmlFile(dir_.Path("fontsettings.xml"));
    FAIL();
  } catch (const EDataPacketError& e) {
    EXPECT_NE(std::string(e.what()).find("Feld \"Font\" nicht gefunden"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace hnx::migration
