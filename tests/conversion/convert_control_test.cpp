/*
 * Tests TConverter, the driver that reads a source table through an import plug-in, maps its
 * columns to wire fields, checks each wire and writes lists through an export plug-in.
 * ConverterTest gives each case a fresh converter, writes a CSV source and binds TRecordingExport,
 * whose `calls` log holds every list, wire, close and cancel call as text. Progress snapshots go
 * to events_ and displayed messages to shown_. Most tests are case tables: each row sets handlers
 * or exporter flags, runs, then compares written articles, exporter calls, final phase, statistics
 * and the message number shown. A case must call Fresh, then Source, then its setup, then Run,
 * because Source binds the exporter that setups reach through Recorder.
 */
#include "conversion/convert_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "conversion/converter_doubles.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/log_test_support.h"
#include "importers/import_csv.h"
#include "importers/register_importers.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::TCallbackLayout;
using test::TCallbackListFilter;
using test::TCallbackWireFilter;
using test::TRecordingExport;
using test::TSplitEvery;
using test::TTableImport;
using test::TTableSpec;
using Strings = std::vector<std::string>;

// Substring test shared by Shown and Logged; an empty needle always matches, which lets
// Shown(number, "") check the message number alone.
bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Rows under the caption "Art;Pos;Len;Text" with every Pos empty, so the driver numbers positions
// in read order; W2, for example, reaches the exporter as "wire W2 2 200".
const Strings kThreeWires = {"W1;;100;a", "W2;;200;b", "W3;;300;c"};

// Answers `code` for the wire W2 and 0 for the others.
TWireEvent AtW2(uint8_t code) {
  // The code is captured by value, so the returned event stays usable after AtW2 returns and can
  // be stored in any wire handler slot.
  return [code](TConverter&, TImportWire& wire) -> uint8_t {
    return wire.ArticleNo() == "W2" ? code : uint8_t{rcGoOn};
  };
}

TRecordingExport& Recorder(TConverter& converter) {
  // A reference dynamic_cast throws std::bad_cast if another exporter is bound; callers must have
  // set the "TRecordingExport" target first, since the plug-in pointer is dereferenced.
  return dynamic_cast<TRecordingExport&>(*converter.ExportPlugin());
}

// Fixture for the tests that share one converter per case; StartConditions and the import-format
// tests build local converters instead.
class ConverterTest : public test::GlobalLogTest {
 protected:
  void SetUp() override {
    GlobalLogTest::SetUp();
    RegisterImportPlugins();
    // TTableImport serves the in-memory tables "empty" and "two" used when the import format is
    // chosen by class name.
    RegisterImportPlugin<TTableImport>();
    // The plug-in registry outlives one test, so the recording exporter is registered only when it
    // is not found yet.
    if (!ExportPlugins().Find("TRecordingExport")) RegisterExportPlugin<TRecordingExport>();
    // Every message is answered with mrOk and its text recorded; tests look for message numbers in
    // shown_ through Shown.
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
    // Called here so each test starts with a converter that already reports progress into events_.
    Fresh();
  }
  // A new driver that records its progress events.
  void Fresh() {
    // A new driver drops the handlers, filters and plug-ins of the case before.
    conv_ = std::make_unique<TConverter>();
    // Each statistics snapshot is copied by value, so events_ keeps the whole history of a run,
    // not only its final state.
    conv_->OnProgress = [this](TConverter&, const TConvertStatistics& s) { events_.push_back(s); };
    events_.clear();
    // Clearing both lists keeps an event or message of an earlier case from satisfying the checks
    // of the next one.
    shown_.clear();
  }
  void TearDown() override {
    // ErrorSystem is global and the handler captures this fixture, so it is removed before the
    // fixture goes away.
    ErrorSystem().OnDisplay = nullptr;
    GlobalLogTest::TearDown();
  }

  // A CSV source with the caption line and the rows, header row 0, its four
  // captions mapped to wire fields, and the recording exporter for "job1".
  void Source(const Strings& rows, bool map = true) {
    // The caption line becomes row 0 and is marked as header below; data rows follow it, each
    // ended by "\r\n".
    std::string text = "Art;Pos;Len;Text\r\n";
    for (const std::string& row : rows) text += row + "\r\n";
    const std::string file = dir_ / "list.csv";
    test::WriteFile(file, text);
    // Choosing the source also chooses the import plug-in and clears the field map, so the mapping
    // has to follow this call.
    conv_->SetSourceFile(file);
    conv_->ImportPlugin()->SetHeaderRow(0);
    if (map) MapColumns(conv_->FieldMap());
    // Binding "job1" names the work list "JOB1"; the third argument false is the non-appending
    // mode, so an existing list is asked about.
    conv_->SetExportFormat("job1", "TRecordingExport", false);
  }
  // Static so that a local converter in StartConditions, and the map passed to OnCheckStart, can
  // get the same four mappings.
  static void MapColumns(TFieldMap& map) {
    map.AddMapping("Art", "ARTICLENO");
    map.AddMapping("Pos", "POSITIONNO");
    map.AddMapping("Len", "CUTLENGTH");
    map.AddMapping("Text", "TEXTSIDE1");
  }

  TRecordingExport& Export() { return Recorder(*conv_); }

  // The last progress event of a phase.
  TConvertStatistics Last(uint8_t phase) const {
    // Searches from the end to get the latest snapshot of the phase; if none exists a failure is
    // recorded and empty statistics returned so the test can go on.
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
      if (it->Phase == phase) return *it;
    ADD_FAILURE() << "no event of phase " << int(phase);
    return {};
  }
  // The phases in the order they were reported, repeats folded.
  std::vector<int> Phases() const {
    // Only adjacent repeats are folded: reset, reading four times, checking three times, writing,
    // finished gives {reset, reading, checking, writing, finished}.
    std::vector<int> phases;
    for (const auto& s : events_)
      if (phases.empty() || phases.back() != s.Phase) phases.push_back(s.Phase);
    return phases;
  }
  bool Shown(int32_t number, std::string_view text) const {
    // Number and text must occur in the same displayed message; the number is matched as decimal
    // text anywhere in it.
    for (const std::string& s : shown_)
      if (Contains(s, std::to_string(number)) && Contains(s, text)) return true;
    return false;
  }
  bool Logged(std::string_view mark, std::string_view text) const {
    // Searches the log bodies collected by GlobalLogTest for a level mark such as "[Error ]"
    // together with the text.
    for (const std::string& body : Bodies())
      if (Contains(body, mark) && Contains(body, text)) return true;
    return false;
  }

  std::unique_ptr<TConverter> conv_;
  std::vector<TConvertStatistics> events_;
  Strings shown_;
};

// ---------------------------------------------------------------------------
// Set-up

TEST(TConverterMessages, RegisteredWithTheirTexts) {
  // Each expected number with its exact registered English text; %s, %d and %0:s are placeholders
  // filled when the message is shown.
  const struct {
    int32_t number;
    const char* text;
  } messages[] = {
      {17101, "Plugin for this type of file could not be found!"},
      {17102, "There is no table or sheet in file \r\n%s"},
      {17103, "No \"handler\" for table select specified and number of tables > 1!"},
      {17104, "You have to choose a table!"},
      {17105,
       "Conversion cannot be started!\r\n--> Source and target file given?\r\n--> Field "
       "assignment available?"},
      {17106, "The following wire list already exists and is NOT overwritten:\r\n%0:s"},
      {17107, "The following wire does exist and will not be overwritten:\r\n%s"},
      {17108, "The following wire is invalid and will not be adopted (article/position)\r\n%s/%d"},
      {17109, "Invalid data at conversion time (fieldname/row):\r\n%s/%d"},
  };
  for (const auto& m : messages) {
    SCOPED_TRACE(m.number);
    // ASSERT_NE leaves the whole test on a missing entry, so a null entry is never dereferenced.
    const THnxErrorMessage* entry = ErrorSystem().FindMessage(m.number);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, m.text);
    // Every one of these messages must belong to the TConverter owner class.
    EXPECT_EQ(entry->ownerClass.name, "TConverter");
  }
}

TEST_F(ConverterTest, SetExportFormatMakesListsNamedAfterTheTarget) {
  // The class name is given in lower case and still resolves, so the exporter lookup ignores case;
  // the plug-in takes the target as its Name.
  conv_->SetExportFormat("job1", "trecordingexport", false);
  ASSERT_NE(conv_->ExportPlugin(), nullptr);
  EXPECT_EQ(conv_->ExportPlugin()->Name, "job1");
  EXPECT_EQ(conv_->TargetName(), "job1");
  // The work list is named after the target in upper case and keeps the target as base name; it
  // points back to the bound exporter.
  EXPECT_EQ(conv_->WorkList()->ListName(), "JOB1");
  EXPECT_EQ(conv_->WorkList()->BaseName(), "job1");
  EXPECT_EQ(conv_->WorkList()->ExportPlugin, conv_->ExportPlugin());
  ASSERT_NE(conv_->LeftoverList(), nullptr);

  // An unknown exporter class shows message 16802 naming the class, throws SilentAbort and leaves
  // both the exporter and the work list null.
  EXPECT_THROW(conv_->SetExportFormat("job2", "TNoSuchExport", false), SilentAbort);
  EXPECT_TRUE(Shown(16802, "TNoSuchExport"));
  EXPECT_EQ(conv_->ExportPlugin(), nullptr);
  EXPECT_EQ(conv_->WorkList(), nullptr);
}

TEST_F(ConverterTest, SetImportFormatChoosesThePluginAndItsFirstTable) {
  test::WriteFile(dir_ / "list.csv", "Art;Len\r\nW1;5\r\n");
  // Added before the source is set, so the check below proves that SetSourceFile clears it.
  conv_->FieldMap().AddMapping("Art", "ARTICLENO");
  conv_->SetSourceFile(dir_ / "list.csv");
  ASSERT_NE(conv_->ImportPlugin(), nullptr);
  EXPECT_EQ(conv_->ImportPlugin()->ClassName(), "TCSVImport");
  EXPECT_EQ(conv_->ImportPlugin()->ActiveTable, "CSV");
  EXPECT_EQ(conv_->SourceFile(), dir_ / "list.csv");
  EXPECT_TRUE(conv_->FieldMap().Empty()) << "a new source clears the field map";
  EXPECT_TRUE(Logged("[Detail]", "Format: application/excel-csv"));

  // An empty name changes nothing.
  TImportPlugin* plugin = conv_->ImportPlugin();
  // An empty name returns early: the plug-in already chosen is still the same object.
  conv_->SetSourceFile("");
  EXPECT_EQ(conv_->ImportPlugin(), plugin);
}

TEST_F(ConverterTest, SetImportFormatFailuresDropThePlugin) {
  // The explicit length 11 keeps the two control bytes after "Art;Len\r\n" (nine characters) in
  // the string.
  test::WriteFile(dir_ / "binary.csv", std::string("Art;Len\r\n\x01\x02", 11));
  test::WriteFile(dir_ / "binary.dat", std::string("Art;Len\r\n\x01\x02", 11));
  // The case titles read "empty" as a source without a table and "two" as one holding two tables.
  test::MemoryTables()["empty"] = TTableSpec{0, {}};
  test::MemoryTables()["two"] = TTableSpec{2, {}};

  const struct {
    const char* title;
    std::string file;
    std::string className;
    bool installHandler;
    bool handlerAnswer;
    int32_t message;  // 0: none, the plug-in stays
    const char* text;
  } cases[] = {
      {"no plug-in takes the file", dir_ / "binary.dat", "", false, false, 17101,
       "Plugin for this type of file could not be found!"},
      {"binary data under the name of a text format", dir_ / "binary.csv", "", false, false, 17110,
       "The file holds binary data and can not be read as a \".csv\" file:\r\n"},
      {"a file without a table", "empty", "TTableImport", false, false, 17102,
       "There is no table or sheet in file \r\nempty"},
      {"the handler chose no table", "two", "TTableImport", true, false, 17104,
       "You have to choose a table!"},
      {"the handler chose a table", "two", "TTableImport", true, true, 0, ""},
      {"two tables and no handler keep the first", "two", "TTableImport", false, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // A local converter per case, so each SetImportFormat starts without a plug-in from an earlier
    // case.
    TConverter conv;
    int asked = 0;
    // The table handler is installed only where the case says so; `asked` then proves it is
    // consulted exactly once, and never when absent.
    if (c.installHandler)
      conv.OnTableSelect = [&](TConverter& self, TImportPlugin& plugin, TFieldMap&) {
        ++asked;
        // By the time the handler runs, the plug-in is already set on the converter.
        EXPECT_EQ(self.ImportPlugin(), &plugin);
        return c.handlerAnswer;
      };
    shown_.clear();
    // Failure path: SilentAbort, no plug-in left and exactly one displayed message carrying the
    // case's number.
    if (c.message != 0) {
      EXPECT_THROW(conv.SetImportFormat(c.file, c.className), SilentAbort);
      EXPECT_EQ(conv.ImportPlugin(), nullptr);
      EXPECT_EQ(shown_.size(), 1u);
      EXPECT_TRUE(Shown(c.message, ""));
    } else {
      conv.SetImportFormat(c.file, c.className);
      ASSERT_NE(conv.ImportPlugin(), nullptr);
      // Both success cases open "two", and the table taken is "Sheet1" whether the handler chose
      // or no handler was there.
      EXPECT_EQ(conv.ImportPlugin()->ActiveTable, "Sheet1");
      EXPECT_TRUE(shown_.empty());
    }
    // The source name is kept even when its format fails.
    EXPECT_EQ(conv.SourceFile(), c.file);
    EXPECT_EQ(asked, c.installHandler ? 1 : 0);
  }
  // This error log line comes from the case with two tables and no handler, which still keeps the
  // first table.
  EXPECT_TRUE(
      Logged("[Error ]",
             "Kein OnTableSelecthandler & mehr als eine Tabelle --> Entscheidungsprobleme..."));

  // After a failed source, a run cannot start.
  TConverter conv;
  // A failed source leaves no import plug-in, so the run refuses to start with message 17105 even
  // with a map and a target.
  EXPECT_THROW(conv.SetSourceFile(dir_ / "binary.csv"), SilentAbort);
  conv.FieldMap().AddMapping("Art", "ARTICLENO");
  conv.SetExportFormat("job1", "TRecordingExport", false);
  shown_.clear();
  EXPECT_THROW(conv.Run(), SilentAbort);
  EXPECT_TRUE(Shown(17105, "Conversion cannot be started!"));
}

// ---------------------------------------------------------------------------
// Run: start, statistics, positions

TEST_F(ConverterTest, PlainRunCountsEveryStageAndWritesOneList) {
  // The third row holds only separators and counts as an empty row, not as a wire.
  Source({"W1;;100;a", "W2;;200;b", ";;;", "W3;;300;c"});
  EXPECT_EQ(conv_->Run(), rcGoOn);

  EXPECT_EQ(Phases(), (std::vector<int>{cpReset, cpReading, cpChecking, cpWriting, cpFinished}));
  // The first snapshot is the reset: the row totals are already known (4) before any row is read.
  const TConvertStatistics reset = events_.front();
  EXPECT_EQ(reset.TotalRecords, 4);
  EXPECT_EQ(reset.RowCount, 4);
  EXPECT_EQ(reset.RowsRead, 0);

  const TConvertStatistics read = Last(cpReading);
  // RowsRead includes the empty row, while ValidWires counts only the three wires.
  EXPECT_EQ(read.RowsRead, 4);
  EXPECT_EQ(read.RowCount, 4);
  EXPECT_EQ(read.EmptyRows, 1);
  EXPECT_EQ(read.ValidWires, 3);
  EXPECT_EQ(read.AcceptedWires, 3);
  EXPECT_EQ(read.Errors, 0);

  const TConvertStatistics check = Last(cpChecking);
  EXPECT_EQ(check.CheckPos, 3);
  EXPECT_EQ(check.CheckCount, 3);
  EXPECT_EQ(check.SortedOut, 0);

  const TConvertStatistics write = Last(cpWriting);
  EXPECT_EQ(write.WriteProgress, 3);
  EXPECT_EQ(write.WriteMax, 3);
  EXPECT_EQ(write.WrittenWires, 3);

  const TConvertStatistics& done = conv_->Statistics();
  EXPECT_EQ(done.Phase, cpFinished);
  EXPECT_EQ(done.WireLists, 1);
  EXPECT_EQ(done.WrittenWires, 3);
  // A list call carries name, wire count and base name with list index; each wire call carries
  // article, position and length.
  EXPECT_EQ(Export().calls, (Strings{"list JOB1 3 job1/0", "wire W1 1 100", "wire W2 2 200",
                                     "wire W3 3 300", "close JOB1"}));

  // A second run starts from fresh statistics and lists.
  events_.clear();
  Export().calls.clear();
  EXPECT_EQ(conv_->Run(), rcGoOn);
  EXPECT_EQ(conv_->Statistics().WrittenWires, 3);
  EXPECT_EQ(conv_->Statistics().EmptyRows, 1);
  EXPECT_EQ(Export().calls.size(), 5u);
}

TEST_F(ConverterTest, RunsWithoutAnyHandler) {
  Source(kThreeWires);
  // Removes the fixture's progress handler so the run has no handler at all.
  conv_->OnProgress = nullptr;
  EXPECT_EQ(conv_->Run(), rcGoOn);
  EXPECT_EQ(Export().Written(), (Strings{"W1", "W2", "W3"}));
  EXPECT_EQ(conv_->Statistics().Phase, cpFinished);
}

TEST_F(ConverterTest, AllRowsEmptyWritesNothing) {
  // Three forms of an empty row: only separators, an empty line, and one separator.
  Source({";;;", "", ";"});
  EXPECT_EQ(conv_->Run(), rcGoOn);
  EXPECT_EQ(conv_->Statistics().EmptyRows, 3);
  EXPECT_EQ(conv_->WorkList()->Count(), 0);
  // With nothing in the work list no list is opened at the exporter, yet the run still ends as
  // finished.
  EXPECT_TRUE(Export().calls.empty());
  EXPECT_EQ(conv_->Statistics().Phase, cpFinished);
}

TEST_F(ConverterTest, StartConditions) {
  const struct {
    const char* title;
    bool source;
    bool target;
    bool map;
    // -1 installs no OnCheckStart; any other value is the answer the handler returns.
    int handler;  // -1: none; else OnCheckStart's answer
    bool handlerMaps;
    bool starts;     // false: message 17105
    bool cancelled;  // the handler ended the run silently
    int asked;
  } cases[] = {
      {"no source file", false, true, true, 0, true, false, false, 0},
      {"no target", true, false, true, 0, true, false, false, 0},
      {"empty map, no handler", true, true, false, -1, false, false, false, 0},
      {"empty map, the handler cancels", true, true, false, rcStop, true, false, true, 1},
      {"empty map, the handler loads a scheme", true, true, false, rcGoOn, true, true, false, 1},
      {"empty map, the handler loads nothing", true, true, false, rcGoOn, false, false, false, 1},
      {"a map is there: no question", true, true, true, rcGoOn, false, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TConverter conv;
    std::string file = dir_ / "list.csv";
    test::WriteFile(file, "Art;Pos;Len;Text\r\nW1;;100;a\r\n");
    if (c.source) {
      conv.SetSourceFile(file);
      conv.ImportPlugin()->SetHeaderRow(0);
    }
    if (c.target) conv.SetExportFormat("job1", "TRecordingExport", false);
    if (c.map) MapColumns(conv.FieldMap());
    int asked = 0;
    // The handler is installed even where source or target is missing; the cases there expect it
    // not to be asked.
    if (c.handler >= 0)
      conv.OnCheckStart = [&](TConverter&, TImportPlugin* plugin, TFieldMap& map,
                              TExportPlugin* exporter) -> uint8_t {
        ++asked;
        EXPECT_EQ(plugin, conv.ImportPlugin());
        EXPECT_EQ(exporter, conv.ExportPlugin());
        // The handler may fill the map it gets by reference; a run starts only if the map is then
        // non-empty, so rcGoOn with nothing loaded still ends in 17105.
        if (c.handlerMaps) MapColumns(map);
        return static_cast<uint8_t>(c.handler);
      };
    int events = 0;
    // Counting events shows that a refused or cancelled start reports no progress, not even the
    // reset.
    conv.OnProgress = [&](TConverter&, const TConvertStatistics&) { ++events; };
    shown_.clear();
    if (c.starts) {
      EXPECT_EQ(conv.Run(), rcGoOn);
      EXPECT_EQ(Recorder(conv).Written(), Strings{"W1"});
    } else if (c.cancelled) {
      // rcStop from the start handler ends the run without any message and without any progress
      // event.
      EXPECT_EQ(conv.Run(), rcStop);
      EXPECT_TRUE(shown_.empty());
      EXPECT_EQ(events, 0);
    } else {
      EXPECT_THROW(conv.Run(), SilentAbort);
      EXPECT_TRUE(Shown(17105, "Field assignment available?"));
      EXPECT_EQ(events, 0);
    }
    // The handler is asked only when source and target exist and the map is empty.
    EXPECT_EQ(asked, c.asked);
  }
}

// If no row has a position, positions are numbered 1..n in read order; one given position stops
// all numbering and the empty ones reach the exporter as -1.
TEST_F(ConverterTest, PositionNumbering) {
  const struct {
    const char* title;
    Strings rows;
    Strings calls;
  } cases[] = {
      {"no positions: numbered in read order",
       {"W1;;100;", "W2;;100;", "W3;;100;"},
       {"wire W1 1 100", "wire W2 2 100", "wire W3 3 100"}},
      {"one position: nothing renumbered",
       {"W1;;100;", "W2;7;100;", "W3;;100;"},
       {"wire W1 -1 100", "wire W2 7 100", "wire W3 -1 100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Both cases reuse the fixture converter; Source rewrites the file and binds source, map and
    // target again before each run.
    Source(c.rows);
    conv_->Run();
    Strings wires;
    for (const std::string& call : Export().calls)
      if (call.rfind("wire", 0) == 0) wires.push_back(call);
    EXPECT_EQ(wires, c.calls);
  }
}

TEST_F(ConverterTest, DropZeroLengthAcceptsWhileReadingAndDropsWhenListsAreBuilt) {
  // With DropZeroLength, W2 (length 0) is read as valid and raises no error; it is dropped only
  // when the lists are built.
  Source({"W1;;100;", "W2;;0;", "W3;;300;"});
  conv_->DropZeroLength = true;
  EXPECT_EQ(conv_->Run(), rcGoOn);
  const TConvertStatistics& s = conv_->Statistics();
  EXPECT_EQ(s.Errors, 0);
  EXPECT_EQ(s.ValidWires, 3);
  EXPECT_EQ(s.AcceptedWires, 2);
  // WriteMax still counts the three wires of the work list, while the list header below carries
  // only 2.
  EXPECT_EQ(s.WriteMax, 3);
  EXPECT_EQ(Export().calls.front(), "list JOB1 2 job1/0");
  EXPECT_EQ(Export().Written(), (Strings{"W1", "W3"}));
  EXPECT_TRUE(shown_.empty());
}

TEST_F(ConverterTest, AcceptEmptyStripDecidesAboutEmptyStripTexts) {
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    Source({"W1;;100;"});
    // FRONTSTRIP is mapped to the empty Text column; unless AcceptEmptyStrip is set, that empty
    // value is a conversion error, and the rcSkip answer drops the only row.
    conv_->FieldMap().AddMapping("Text", "FRONTSTRIP");  // empty in every row
    conv_->AcceptEmptyStrip = accept;
    uint8_t errors = 0;
    conv_->OnConvertError = [&](TConverter&, TImportPlugin&, const std::string&, int,
                                std::string&) -> uint8_t {
      ++errors;
      return rcSkip;
    };
    conv_->Run();
    EXPECT_EQ(errors, accept ? 0 : 1);
    EXPECT_EQ(Export().Written().size(), accept ? 1u : 0u);
  }
}

// ---------------------------------------------------------------------------
// Decision points

struct CodeCase {
  const char* title;
  Strings rows;  // empty: kThreeWires
  std::function<void(TConverter&)> setup;
  Strings written;
  uint8_t phase;
  // Wires sorted out during checking; compared with both the leftover list's count and the
  // SortedOut statistic.
  int leftover = 0;
  int32_t message = 0;  // shown, and the run ends with the silent abort
  // Expected Statistics().Errors: one per conversion error reported, so a value retried twice
  // counts 2.
  int errors = 0;
  const char* call = nullptr;  // a call the exporter must have seen
};

// Sets W2's length to 0 after reading, so W2 is invalid at check time and goes to OnInvalidWire,
// or to message 17108 without it.
void ZeroLengthOfW2(TConverter& c) {
  c.SetWireAfterReadFilter(std::make_unique<TCallbackWireFilter>([](TImportWire& w) {
    if (w.ArticleNo() == "W2") w.CutLength = 0;
  }));
}

TEST_F(ConverterTest, ResultCodesAtEveryDecisionPoint) {
  // W2 has no length, so converting its "Len" value fails and raises a conversion error.
  const Strings emptyLengthW2 = {"W1;;100;a", "W2;;;b", "W3;;300;c"};
  const Strings all = {"W1", "W2", "W3"};
  const Strings w1w3 = {"W1", "W3"};
  const Strings w1 = {"W1"};
  // Answers for a conversion error in turn; the last one repeats.
  auto convertAnswers = [](std::vector<std::pair<uint8_t, std::string>> answers) {
    return [answers](TConverter& c) {
      // The counter is shared through a shared_ptr by the copied handler and made anew for each
      // case's setup call.
      auto next = std::make_shared<size_t>(0);
      c.OnConvertError = [answers, next](TConverter&, TImportPlugin&, const std::string& source,
                                         int, std::string& value) -> uint8_t {
        EXPECT_EQ(source, "Len");
        // std::min makes the last answer repeat; the list of answers must not be empty.
        const auto& answer = answers[std::min(*next, answers.size() - 1)];
        ++*next;
        // The value handed back replaces the source value for the retry: "x" fails again, then
        // "250" converts, giving "wire W2 2 250" and Errors 2.
        value = answer.second;
        return answer.first;
      };
    };
  };

  const CodeCase cases[] = {
      {"wire read: skip", {}, [](TConverter& c) { c.OnWireRead = AtW2(rcSkip); }, w1w3, cpFinished},
      {"wire read: accept anyway",
       {},
       [](TConverter& c) { c.OnWireRead = AtW2(rcAcceptAnyway); },
       all,
       cpFinished},
      {"wire read: stop", {}, [](TConverter& c) { c.OnWireRead = AtW2(rcStop); }, {}, cpCancelled},
      {"wire read: finish keeps what was read",
       {},
       [](TConverter& c) { c.OnWireRead = AtW2(rcFinish); },
       w1,
       cpFinished},

      {"conversion error: no handler", emptyLengthW2, nullptr, {}, cpCancelled, 0, 17109, 1},
      {"conversion error: retry with a corrected value", emptyLengthW2,
       convertAnswers({{rcRetry, "x"}, {rcRetry, "250"}}), all, cpFinished, 0, 0, 2,
       "wire W2 2 250"},
      {"conversion error: skip the row", emptyLengthW2, convertAnswers({{rcSkip, ""}}), w1w3,
       cpFinished, 0, 0, 1},
      {"conversion error: stop",
       emptyLengthW2,
       convertAnswers({{rcStop, ""}}),
       {},
       cpCancelled,
       0,
       0,
       1},
      {"conversion error: so far and no further", emptyLengthW2, convertAnswers({{rcFinish, ""}}),
       w1, cpFinished, 0, 0, 1},

      {"wire check: skip sorts the wire out",
       {},
       [](TConverter& c) { c.OnWireCheck = AtW2(rcSkip); },
       w1w3,
       cpFinished,
       1},
      {"wire check: retry asks again",
       {},
       [](TConverter& c) {
         // Counts how often W2 is asked, so it fails once with rcRetry and passes on the second
         // ask; nothing is sorted out.
         auto asked = std::make_shared<int>(0);
         c.OnWireCheck = [asked](TConverter&, TImportWire& w) -> uint8_t {
           return w.ArticleNo() == "W2" && ++*asked == 1 ? uint8_t{rcRetry} : uint8_t{rcGoOn};
         };
       },
       all,
       cpFinished},
      {"contact check: stop writes nothing",
       {},
       [](TConverter& c) { c.OnContactCheck = AtW2(rcStop); },
       {},
       cpCancelled},
      {"font-set check: finish drops the rest",
       {},
       [](TConverter& c) { c.OnFontSetCheck = AtW2(rcFinish); },
       w1,
       cpFinished},
      {"a skip in the wire check asks no further check",
       {},
       [](TConverter& c) {
         c.OnWireCheck = AtW2(rcSkip);
         // After a skip in the wire check, the contact check must never see W2.
         c.OnContactCheck = [](TConverter&, TImportWire& w) -> uint8_t {
           EXPECT_NE(w.ArticleNo(), "W2");
           return rcGoOn;
         };
       },
       w1w3,
       cpFinished,
       1},

      {"invalid wire: no handler", {}, ZeroLengthOfW2, {}, cpCancelled, 0, 17108},
      {"invalid wire: don't apply sorts it out",
       {},
       [](TConverter& c) {
         ZeroLengthOfW2(c);
         c.OnInvalidWire = AtW2(rcSkip);
       },
       w1w3,
       cpFinished,
       1},
      {"invalid wire: accept anyway",
       {},
       [](TConverter& c) {
         ZeroLengthOfW2(c);
         c.OnInvalidWire = AtW2(rcAcceptAnyway);
       },
       all,
       cpFinished},
      {"invalid wire: retry after a repair",
       {},
       [](TConverter& c) {
         ZeroLengthOfW2(c);
         // Only the invalid W2 reaches this handler: it repairs the length to 250 and answers
         // rcRetry, so the wire is checked again and kept.
         c.OnInvalidWire = [](TConverter&, TImportWire& w) -> uint8_t {
           w.CutLength = 250;
           return rcRetry;
         };
       },
       all,
       cpFinished},
      {"invalid wire: stop",
       {},
       [](TConverter& c) {
         ZeroLengthOfW2(c);
         c.OnInvalidWire = AtW2(rcStop);
       },
       {},
       cpCancelled},

      {"list ready: skip",
       {},
       [](TConverter& c) {
         // Refusing the only list writes nothing, yet the run ends finished rather than cancelled.
         c.OnListReady = [](TConverter&, TImportList&) -> uint8_t { return rcSkip; };
       },
       {},
       cpFinished},
      {"list ready: stop",
       {},
       [](TConverter& c) {
         c.OnListReady = [](TConverter&, TImportList&) -> uint8_t { return rcStop; };
       },
       {},
       cpCancelled},

      {"list exists: no handler",
       {},
       [](TConverter& c) { Recorder(c).existingLists = {"JOB1"}; },
       {},
       cpCancelled,
       0,
       17106},
      {"list exists: overwrite",
       {},
       [](TConverter& c) {
         // The recorder reports JOB1 as existing, so the overwrite question is raised for the
         // list.
         Recorder(c).existingLists = {"JOB1"};
         c.OnListExists = [](TConverter&, TImportList& l) -> uint8_t {
           EXPECT_EQ(l.ListName(), "JOB1");
           return rcGoOn;
         };
       },
       all,
       cpFinished},
      {"list exists: don't overwrite",
       {},
       [](TConverter& c) {
         Recorder(c).existingLists = {"JOB1"};
         c.OnListExists = [](TConverter&, TImportList&) -> uint8_t { return rcSkip; };
       },
       {},
       cpFinished},
      {"list exists: stop",
       {},
       [](TConverter& c) {
         Recorder(c).existingLists = {"JOB1"};
         c.OnListExists = [](TConverter&, TImportList&) -> uint8_t { return rcStop; };
       },
       {},
       cpCancelled},
      {"list exists: a plug-in that appends is not asked",
       {},
       [](TConverter& c) {
         // Rebinding with true makes the plug-in append, so an existing list is not asked about
         // and all wires are written.
         c.SetExportFormat("job1", "TRecordingExport", true);
         Recorder(c).existingLists = {"JOB1"};
       },
       all,
       cpFinished},

      {"wire exists: no handler",
       {},
       [](TConverter& c) { Recorder(c).existingWires = {"W2"}; },
       w1,
       cpCancelled,
       0,
       17107},
      {"wire exists: overwrite",
       {},
       [](TConverter& c) {
         Recorder(c).existingWires = {"W2"};
         c.OnWireExists = AtW2(rcGoOn);
       },
       all,
       cpFinished},
      {"wire exists: don't overwrite",
       {},
       [](TConverter& c) {
         Recorder(c).existingWires = {"W2"};
         c.OnWireExists = AtW2(rcSkip);
       },
       w1w3,
       cpFinished},
      {"wire exists: stop",
       {},
       [](TConverter& c) {
         // W1 is already written when stop comes at W2, so the list is expected to end with a
         // cancel.
         Recorder(c).existingWires = {"W2"};
         c.OnWireExists = AtW2(rcStop);
       },
       w1,
       cpCancelled},

      {"before writing: don't apply",
       {},
       [](TConverter& c) { c.OnBeforeWriteWire = AtW2(rcSkip); },
       w1w3,
       cpFinished},
      {"before writing: cancel",
       {},
       [](TConverter& c) { c.OnBeforeWriteWire = AtW2(rcStop); },
       w1,
       cpCancelled},
  };

  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.title);
    Fresh();
    // A case with no rows runs on the three standard wires.
    Source(c.rows.empty() ? kThreeWires : c.rows);
    // A null setup runs the source as it is, as in the conversion error without a handler.
    if (c.setup) c.setup(*conv_);
    if (c.message != 0) {
      // Message cases end in SilentAbort after showing their number; other cases must show nothing
      // and return rcStop exactly when cancelled.
      EXPECT_THROW(conv_->Run(), SilentAbort);
      EXPECT_TRUE(Shown(c.message, ""));
    } else {
      EXPECT_EQ(conv_->Run(), c.phase == cpCancelled ? rcStop : rcGoOn);
      EXPECT_TRUE(shown_.empty());
    }
    const TRecordingExport& exporter = Recorder(*conv_);
    EXPECT_EQ(exporter.Written(), c.written);
    if (c.call) {
      // std::find checks that the exporter saw the case's call anywhere in its log.
      EXPECT_NE(std::find(exporter.calls.begin(), exporter.calls.end(), c.call),
                exporter.calls.end());
    }
    // A list that was begun is closed; one whose writing stopped before its
    // last wire is cancelled, so no exporter leaves it as if complete.
    if (c.message == 0 && !c.written.empty()) {
      EXPECT_EQ(exporter.calls.back(), c.phase == cpCancelled ? "cancel JOB1" : "close JOB1");
    }
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back().Phase, c.phase);
    EXPECT_EQ(conv_->Statistics().Phase, c.phase);
    // Only a skip in checking fills the leftover list, so its count and SortedOut must agree.
    EXPECT_EQ(conv_->LeftoverList()->Count(), c.leftover);
    EXPECT_EQ(conv_->Statistics().SortedOut, c.leftover);
    EXPECT_EQ(conv_->Statistics().Errors, c.errors);
    // No stop request may outlast a run, whatever the case.
    EXPECT_FALSE(conv_->StopRequested());
  }
}

TEST_F(ConverterTest, StopDuringEachStage) {
  const struct {
    const char* title;
    // Decides from a progress snapshot when the handler calls Stop.
    std::function<bool(const TConvertStatistics&)> when;
    Strings written;
    Strings calls;
  } cases[] = {
      {"reading",
       [](const TConvertStatistics& s) { return s.Phase == cpReading && s.RowsRead == 1; },
       {},
       {}},
      {"checking",
       [](const TConvertStatistics& s) { return s.Phase == cpChecking && s.CheckPos == 1; },
       {},
       {}},
      {"writing",
       [](const TConvertStatistics& s) { return s.Phase == cpWriting && s.WriteProgress == 1; },
       {"W1"},
       {"list JOB1 3 job1/0", "wire W1 1 100", "cancel JOB1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Fresh();
    Source(kThreeWires);
    // Records the event first, so the snapshot that triggered the stop is still in events_.
    conv_->OnProgress = [this, &c](TConverter& self, const TConvertStatistics& s) {
      events_.push_back(s);
      if (c.when(s)) self.Stop();
    };
    EXPECT_EQ(conv_->Run(), rcStop);
    EXPECT_EQ(Recorder(*conv_).Written(), c.written);
    EXPECT_EQ(Recorder(*conv_).calls, c.calls);
    EXPECT_EQ(conv_->Statistics().Phase, cpCancelled);
    EXPECT_FALSE(conv_->StopRequested()) << "cleared at the end of the run";
  }
  // Reading ended at the row where the stop came.
  Fresh();
  Source(kThreeWires);
  // Stops at the very first reading event, which must then be the last reading event, with one row
  // read.
  conv_->OnProgress = [this](TConverter& self, const TConvertStatistics& s) {
    events_.push_back(s);
    if (s.Phase == cpReading) self.Stop();
  };
  conv_->Run();
  EXPECT_EQ(Last(cpReading).RowsRead, 1);
  EXPECT_EQ(Phases(), (std::vector<int>{cpReset, cpReading, cpCancelled}));
}

TEST_F(ConverterTest, FailedListWriteEndsTheRunCancelled) {
  Source(kThreeWires);
  // The recorder fails when the list header is written: the list is cancelled, Run returns rcStop
  // instead of throwing and the failure is logged as an error.
  Export().failListData = true;
  EXPECT_EQ(conv_->Run(), rcStop);
  EXPECT_EQ(Export().calls, (Strings{"list JOB1 3 job1/0", "cancel JOB1"}));
  EXPECT_EQ(conv_->Statistics().Phase, cpCancelled);
  EXPECT_EQ(conv_->Statistics().WrittenWires, 0);
  EXPECT_TRUE(Logged("[Error ]", "disk full"));
}

TEST_F(ConverterTest, ExceptionLeavingAStageEndsInPhaseSix) {
  // Throws at the second wire, so the first wire passes through the stage before the exception.
  auto throwAtW2 = [](TImportWire& w) {
    if (w.ArticleNo() == "W2") throw std::runtime_error("filter broke");
  };
  const struct {
    const char* title;
    std::function<void(TConverter&)> setup;
    const char* what;
    uint8_t phaseBefore;
  } cases[] = {
      {"a wire filter while reading",
       [&](TConverter& c) {
         c.SetWireAfterReadFilter(std::make_unique<TCallbackWireFilter>(throwAtW2));
       },
       "filter broke", cpReading},
      {"a wire filter while checking",
       [&](TConverter& c) {
         c.SetWireAfterDefaultFilter(std::make_unique<TCallbackWireFilter>(throwAtW2));
       },
       "filter broke", cpChecking},
      {"a list filter after reading",
       [](TConverter& c) {
         c.SetListAfterReadFilter(std::make_unique<TCallbackListFilter>(
             [](TImportList&) { throw std::runtime_error("list filter broke"); }));
       },
       "list filter broke", cpReading},
      {"the exporter writing a wire", [](TConverter& c) { Recorder(c).failWireData = "W2"; },
       "wire write failed", cpWriting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Fresh();
    Source(kThreeWires);
    c.setup(*conv_);
    try {
      // The exception must leave Run unchanged; its text is compared below.
      conv_->Run();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.what);
    }
    ASSERT_GE(events_.size(), 2u);
    // The last event is the cancelled one, and the one before it belongs to the stage where the
    // exception was thrown; a list filter after reading still counts as reading.
    EXPECT_EQ(events_[events_.size() - 2].Phase, c.phaseBefore);
    EXPECT_EQ(events_.back().Phase, cpCancelled);
    EXPECT_EQ(conv_->Statistics().Phase, cpCancelled);
    EXPECT_TRUE(Logged("[Error ]", c.what));
  }
}

TEST_F(ConverterTest, MessagesFollowTheLanguage) {
  const struct {
    const char* language;
    std::function<void(TConverter&)> setup;
    const char* text;
  } cases[] = {
      {"de_DE", [](TConverter& c) { Recorder(c).existingLists = {"JOB1"}; },
       "Die folgende Kabelliste existiert bereits und wird NICHT \xFC"
       "berschrieben:\r\nJOB1"},
      {"fr_FR", ZeroLengthOfW2,
       "Le fil suivant n'est pas valide et ne sera pas repris (article/position)\r\nW2/2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Fresh();
    Source(kThreeWires);
    c.setup(*conv_);
    // Switched just before Run and set back to "en_EN" before the assertions, so a failed ASSERT
    // cannot leave the language changed for later tests.
    SelectLanguage(c.language);
    EXPECT_THROW(conv_->Run(), SilentAbort);
    SelectLanguage("en_EN");
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(Contains(shown_[0], c.text)) << shown_[0];
  }
}

// ---------------------------------------------------------------------------
// Filters and lists

TEST_F(ConverterTest, FiltersRunInStageOrder) {
  // Two wires make the per-wire and per-list order visible: reading runs colour, material and wire
  // filters per wire, then the list filter once with both wires, and so on for the later stages.
  Source({"W1;;100;a", "W2;;200;b"});
  Strings seen;
  auto wireFilter = [&seen](const char* name) {
    return std::make_unique<TCallbackWireFilter>(
        [&seen, name](TImportWire& w) { seen.push_back(std::string(name) + " " + w.ArticleNo()); });
  };
  auto listFilter = [&seen](const char* name) {
    return std::make_unique<TCallbackListFilter>([&seen, name](TImportList& l) {
      seen.push_back(std::string(name) + " " + std::to_string(l.Count()));
    });
  };
  conv_->SetColorFilter(wireFilter("colour"));
  conv_->SetMaterialFilter(wireFilter("material"));
  conv_->SetWireAfterReadFilter(wireFilter("wire-read"));
  conv_->SetListAfterReadFilter(listFilter("list-read"));
  conv_->SetTextLayout(std::make_unique<TCallbackLayout>(
      [&seen](TImportWire& w) { seen.push_back("layout " + w.ArticleNo()); }));
  conv_->SetWireAfterDefaultFilter(wireFilter("wire-default"));
  conv_->SetListAfterDefaultFilter(listFilter("list-default"));
  conv_->SetWireBeforeWriteFilter(wireFilter("wire-write"));
  conv_->SetListBeforeWriteFilter(listFilter("list-write"));

  EXPECT_EQ(conv_->Run(), rcGoOn);
  EXPECT_EQ(seen, (Strings{"colour W1", "material W1", "wire-read W1", "colour W2", "material W2",
                           "wire-read W2", "list-read 2", "layout W1", "wire-default W1",
                           "layout W2", "wire-default W2", "list-default 2", "wire-write W1",
                           "wire-write W2", "list-write 2"}));

  // A setter frees the filter it replaces; nothing runs any more.
  conv_->SetColorFilter(nullptr);
  // After the setter takes nullptr, the converter holds no colour filter.
  EXPECT_EQ(conv_->ColorFilter(), nullptr);
}

TEST_F(ConverterTest, SortedOutWiresLeaveTheListInOrder) {
  // Nine wires W1..W9; single digits keep the parity test below on the last character correct.
  Strings rows;
  for (int i = 1; i <= 9; ++i) rows.push_back("W" + std::to_string(i) + ";;100;");
  Source(rows);
  // Every wire with an even number is sorted out.
  conv_->OnWireCheck = [](TConverter&, TImportWire& w) -> uint8_t {
    // Even final digit sorts out: W2, W4, W6 and W8 go to the leftover list.
    return (w.ArticleNo().back() - '0') % 2 == 0 ? uint8_t{rcSkip} : uint8_t{rcGoOn};
  };
  conv_->Run();
  EXPECT_EQ(Recorder(*conv_).Written(), (Strings{"W1", "W3", "W5", "W7", "W9"}));
  Strings leftover;
  for (const auto& w : *conv_->LeftoverList()) {
    leftover.push_back(w->ArticleNo());
    // Each sorted-out wire is moved with its owner set to the leftover list, and keeps its read
    // order.
    EXPECT_EQ(w->Owner, conv_->LeftoverList());
  }
  EXPECT_EQ(leftover, (Strings{"W2", "W4", "W6", "W8"}));
  // The last checking snapshot reports 5 for count and position, the wires kept, not the nine
  // checked.
  EXPECT_EQ(Last(cpChecking).CheckCount, 5);
  EXPECT_EQ(Last(cpChecking).CheckPos, 5);
}

TEST_F(ConverterTest, SplitFilterCutsListsFromTheFront) {
  const struct {
    const char* title;
    int size;
    int rows;
    Strings lists;
  } cases[] = {
      {"every two wires", 2, 5, {"list JOB1 2 job1/0", "list JOB1 2 job1/1", "list JOB1 1 job1/2"}},
      {"a filter that always answers 1 still moves on",
       0,
       3,
       {"list JOB1 1 job1/0", "list JOB1 1 job1/1", "list JOB1 1 job1/2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Fresh();
    Strings rows;
    for (int i = 1; i <= c.rows; ++i) rows.push_back("W" + std::to_string(i) + ";;100;");
    Source(rows);
    // Each case builds a new split filter; the size-0 case expects one wire per list and still
    // reaches every wire.
    conv_->SetSplitFilter(std::make_unique<TSplitEvery>(c.size));
    EXPECT_EQ(conv_->Run(), rcGoOn);
    Strings lists;
    for (const std::string& call : Recorder(*conv_).calls)
      if (call.rfind("list", 0) == 0) lists.push_back(call);
    EXPECT_EQ(lists, c.lists);
    EXPECT_EQ(conv_->Statistics().WireLists, static_cast<int>(c.lists.size()));
    EXPECT_EQ(Recorder(*conv_).Written().size(), static_cast<size_t>(c.rows));
    // Lists are cut from the front of the work list, which is empty once all are written.
    EXPECT_EQ(conv_->WorkList()->Count(), 0);
  }
}

TEST_F(ConverterTest, CharacterMapsTranslateSourceValuesAndPrintTexts) {
  Source({"w1;;100;abc", "W2;;200;"});
  TAsciiMap importMap;
  // Only lower-case 'w' is mapped, so "w1" becomes "V1" while "W2" stays as it is.
  importMap.SetEntry('w', 'V');
  TAsciiMap inkjetMap;
  inkjetMap.SetEntry('a', 'A');
  // OnSourceValue changes each source value before conversion; OnPrintText changes each print text
  // after it, turning "abc" into "Abc".
  conv_->OnSourceValue = [&](std::string& value) { importMap.ApplyToString(value); };
  conv_->OnPrintText = [&](std::string& text) { inkjetMap.ApplyToShortString(text); };
  EXPECT_EQ(conv_->Run(), rcGoOn);
  EXPECT_EQ(Export().Written(), (Strings{"V1", "W2"}));
  EXPECT_EQ(Export().side1Texts, (Strings{"Abc", ""}));
  EXPECT_EQ(Export().side2Entries, 0) << "no print entry is made for a text that is not there";
}

}  // namespace
}  // namespace hnx
