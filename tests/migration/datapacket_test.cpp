/*
 * Checks the reader and writer of XML data packets: ReadDataPacket turns packet bytes and a file
 * name into fields and rows, and WriteDataPacket turns them back into bytes. One helper builds
 * packets with three fields, one of them a nested table, around the given rows, params and XML
 * declaration. Another joins the row names so a result can be compared in one string. The tests
 * cover entity decoding, nested rows, change logs, text encodings, refused input that names the
 * file, hostile nesting and logs, and a write and read round trip.
 */
#include "migration/datapacket.h"

#include <gtest/gtest.h>

#include <string>

namespace hnx::migration {
namespace {

// Only the rows, params and declaration vary. The metadata is fixed to ID (i4), Name (string,
// width 20) and Items, a nested table with one Text field of width 10 whose rows are written as
// ROWItems elements.
std::string Packet(const std::string& rows, const std::string& params = "<PARAMS/>",
                   const std::string& declaration = "<?xml version=\"1.0\" standalone=\"yes\"?>") {
  return declaration +
         "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Name\" fieldtype=\"string\" "
         "WIDTH=\"20\"/>"
         "<FIELD attrname=\"Items\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"Text\" "
         "fieldtype=\"string\" "
         "WIDTH=\"10\"/></FIELDS><PARAMS/></FIELD>"
         "</FIELDS>" +
         params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// Appends each row's Name and a semicolon, using - for a row without Name, so a row named a
// followed by a row without a name gives "a;-;".
std::string Names(const TDataPacket& packet) {
  std::string names;
  for (const TPacketRow& row : packet.Rows)
    names += (row.Find("Name") ? *row.Find("Name") : "-") + ";";
  return names;
}

TEST(DataPacket, FieldsRowsAndNestedRows) {
  const TDataPacket p =
      ReadDataPacket(Packet("<ROW ID=\"1\" Name=\"a &amp; &lt;b&gt; &#228;\"><Items><ROWItems "
                            "Text=\"x\"/><ROWItems/></Items></ROW>"
                            "<ROW ID=\"2\"/>"),
                     "f.xml");
  ASSERT_EQ(p.Fields.size(), 3u);
  EXPECT_EQ(p.Fields[1].Width, 20);
  ASSERT_EQ(p.Fields[2].Nested.size(), 1u);
  EXPECT_EQ(p.Fields[2].Nested[0].Name, "Text");
  ASSERT_EQ(p.Rows.size(), 2u);
  EXPECT_EQ(*p.Rows[0].Find("Name"), "a & <b> \xE4");
  ASSERT_NE(p.Rows[0].FindNested("Items"), nullptr);
  EXPECT_EQ(p.Rows[0].FindNested("Items")->size(), 2u);
  EXPECT_EQ(p.Rows[1].Find("Name"), nullptr);  // absent: null
  // The lookup ignores case, so "name" finds the field declared as Name.
  EXPECT_EQ(p.FindField("name"), &p.Fields[1]);
}

TEST(DataPacket, SavedChangeLogGivesTheRowsAsShown) {
  const std::string rows =
      "<ROW ID=\"1\" Name=\"a\"/>"
      "<ROW RowState=\"1\" ID=\"2\" Name=\"b\"/>"
      "<ROW RowState=\"8\" Name=\"b2\"/>"
      "<ROW RowState=\"2\" ID=\"3\" Name=\"deleted\"/>"
      "<ROW RowState=\"4\" ID=\"5\" Name=\"new\"/>";
  // The log is read in threes: a row, the row it changes (0 for none) and a state. So 3 2 8 lays
  // row 3 over row 2, row 4 with state 2 is dropped, and row 5 with state 4 stays. The merged row
  // keeps ID 2 because row 3 carries no ID.
  const TDataPacket withLog =
      ReadDataPacket(Packet(rows, "<PARAMS CHANGE_LOG=\"3 2 8 4 0 2 5 0 4\"/>"), "f.xml");
  EXPECT_EQ(Names(withLog), "a;b2;new;");
  EXPECT_EQ(*withLog.Rows[1].Find("ID"), "2");
  // Without the log a modification is laid over the row before it.
  EXPECT_EQ(Names(ReadDataPacket(Packet(rows), "f.xml")), "a;b2;new;");
}

TEST(DataPacket, TextsInEitherEncoding) {
  // The same name arrives three ways: as a single byte without an encoding declaration, as a
  // single byte under a windows-1252 declaration, and as UTF-8 after a byte order mark. Each must
  // read back as the single byte FC.
  const std::string row = "<ROW ID=\"1\" Name=\"M\xFCller\"/>";
  for (const std::string& bytes :
       {Packet(row), Packet(row, "<PARAMS/>", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"),
        Packet("<ROW ID=\"1\" Name=\"M\xC3\xBCller\"/>", "<PARAMS/>",
               "\xEF\xBB\xBF<?xml version=\"1.0\"?>")}) {
    const TDataPacket p = ReadDataPacket(bytes, "f.xml");
    ASSERT_EQ(p.Rows.size(), 1u);
    EXPECT_EQ(*p.Rows[0].Find("Name"), "M\xFCller");
  }
}

TEST(DataPacket, WhatIsNoPacketIsAnError) {
  // A DATAPACKET without METADATA, an unclosed element, empty input and a foreign root element.
  for (const char* bytes :
       {"<DATAPACKET><ROWDATA/></DATAPACKET>", "<a>", "", "<?xml version=\"1.0\"?><other/>"}) {
    try {
      ReadDataPacket(bytes, "old.xml");
      FAIL() << bytes;
    } catch (const EDataPacketError& e) {
      // rfind at position 0 tests that the message starts with the file name and a colon.
      EXPECT_EQ(std::string(e.what()).rfind("old.xml: ", 0), 0u) << e.what();
    }
  }
}

// Hostile packets: each is refused with the file's name or gives the rows
// shown, never a crash or lost rows.
TEST(DataPacket, HostilePackets) {
  // 5000 levels of nested FIELD elements, which this case expects to be refused with an error.
  std::string deep = "<DATAPACKET><METADATA><FIELDS>";
  for (int i = 0; i < 5000; ++i) deep += "<FIELD attrname=\"a\" fieldtype=\"nested\"><FIELDS>";
  for (int i = 0; i < 5000; ++i) deep += "</FIELDS></FIELD>";
  deep += "</FIELDS></METADATA><ROWDATA/></DATAPACKET>";
  const std::string twoRows = "<ROW ID=\"1\" Name=\"a\"/><ROW RowState=\"8\" Name=\"b\"/>";
  // In the circular log, row 2 changes row 1 and row 1 changes row 2, yet only b is to remain.
  // When row 2 is logged twice, b and c must both still be there.
  const struct {
    const char* what;
    std::string bytes;
    const char* names;  // nullptr: refused
  } cases[] = {
      {"nested tables nested without end", deep, nullptr},
      {"circular change log", Packet(twoRows, "<PARAMS CHANGE_LOG=\"2 1 8 1 2 8\"/>"), "b;"},
      {"entry logged twice",
       Packet(twoRows + "<ROW Name=\"c\"/>", "<PARAMS CHANGE_LOG=\"2 1 8 2 3 8\"/>"), "b;c;"},
  };
  for (const auto& c : cases) {
    try {
      const TDataPacket p = ReadDataPacket(c.bytes, "old.xml");
      // A case meant to be refused fails here if it reads without error; an accepted case then has
      // its names compared.
      EXPECT_TRUE(c.names) << c.what << ": not refused";
      if (c.names) {
        EXPECT_EQ(Names(p), c.names) << c.what;
      }
    } catch (const EDataPacketError& e) {
      EXPECT_FALSE(c.names) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("old.xml: ", 0), 0u) << e.what();
    }
  }
}

TEST(DataPacket, WrittenPacketReadsBackTheSame) {
  TDataPacket p =
      ReadDataPacket(Packet("<ROW ID=\"7\" Name=\"&quot;x&quot; &amp; \xE4\"><Items><ROWItems "
                            "Text=\"t\"/></Items></ROW><ROW ID=\"8\"/>"),
                     "f.xml");
  // The written bytes are read under a second name. Widths, field types, values and nested rows
  // must match the first reading, including the quotes, ampersand and byte E4 in Name.
  const TDataPacket again = ReadDataPacket(WriteDataPacket(p), "again.xml");
  ASSERT_EQ(again.Fields.size(), 3u);
  EXPECT_EQ(again.Fields[1].Width, 20);
  EXPECT_EQ(again.Fields[2].FieldType, "nested");
  ASSERT_EQ(again.Rows.size(), 2u);
  EXPECT_EQ(again.Rows[0].Values, p.Rows[0].Values);
  ASSERT_NE(again.Rows[0].FindNested("Items"), nullptr);
  EXPECT_EQ(*(*again.Rows[0].FindNested("Items"))[0].Find("Text"), "t");
  EXPECT_EQ(again.Rows[1].Values, p.Rows[1].Values);
}

}  // namespace
}  // namespace hnx::migration
