// Review of the conversion driver against its rules: what each stage asks,
// counts and hands on, in which order, and what a decision leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion/convert_control.h"
#include "conversion/converter_doubles.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/log_test_support.h"
#include "importers/register_importers.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::TCallbackLayout;
using test::TCallbackListFilter;
using test::TCallbackWireFilter;
using test::TRecordingExport;
using test::TSplitEvery;
using Strings = std::vector<std::string>;

// A CSV source "Art;Pos;Len" under header row 0 and the recording exporter
// for the target "job1"; every event the driver fires is written into seen_.
class DriverReview : public test::GlobalLogTest {
 protected:
  void SetUp() override {
    GlobalLogTest::SetUp();
    RegisterImportPlugins();
    if (!ExportPlugins().Find("TRecordingExport")) RegisterExportPlugin<TRecordingExport>();
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  void TearDown() override {
    ErrorSystem().OnDisplay = nullptr;
    GlobalLogTest::TearDown();
  }

  void Load(const Strings& rows) {
    conv_ = std::make_unique<TConverter>();
    seen_.clear();
    std::string text = "Art;Pos;Len\r\n";
    for (const std::string& row : rows) text += row + "\r\n";
    test::WriteFile(dir_ / "review.csv", text);
    conv_->SetSourceFile(dir_ / "review.csv");
    conv_->ImportPlugin()->SetHeaderRow(0);
    conv_->FieldMap().AddMapping("Art", "ARTICLENO");
    conv_->FieldMap().AddMapping("Pos", "POSITIONNO");
    conv_->FieldMap().AddMapping("Len", "CUTLENGTH");
    conv_->SetExportFormat("job1", "TRecordingExport", false);
  }
  TRecordingExport& Exporter() { return dynamic_cast<TRecordingExport&>(*conv_->ExportPlugin()); }

 public:
  // Used from the case tables, whose lambdas get the fixture as a parameter.
  // A wire event that notes "<name> <article>" and answers `code` for `article`.
  TWireEvent Note(const std::string& name, const std::string& article = "", uint8_t code = rcGoOn) {
    return [this, name, article, code](TConverter&, TImportWire& w) -> uint8_t {
      seen_.push_back(name + " " + w.ArticleNo());
      return w.ArticleNo() == article ? code : uint8_t{rcGoOn};
    };
  }
  std::unique_ptr<TCallbackWireFilter> NoteFilter(const std::string& name) {
    return std::make_unique<TCallbackWireFilter>(
        [this, name](TImportWire& w) { seen_.push_back(name + " " + w.ArticleNo()); });
  }
  std::unique_ptr<TCallbackListFilter> NoteListFilter(const std::string& name) {
    return std::make_unique<TCallbackListFilter>(
        [this, name](TImportList& l) { seen_.push_back(name + " " + std::to_string(l.Count())); });
  }


 protected:
  std::unique_ptr<TConverter> conv_;
  Strings seen_;
  Strings shown_;
};

const Strings kWires = {"W1;;100", "W2;;200", "W3;;300"};

// Reading: an empty row asks no handler; the read handler decides after the
// wire was counted as valid; a wire it refuses passes no wire filter and is
// not accepted; every wire keeps the row it came from.
TEST_F(DriverReview, ReadStageAsksCountsAndFiltersPerRow) {
  Load({"W1;;100", "", "W2;;200", "W3;;300"});
  conv_->OnWireRead = Note("read", "W2", rcSkip);
  conv_->SetColorFilter(NoteFilter("colour"));
  std::vector<int32_t> sourceRows;
  conv_->SetWireBeforeWriteFilter(std::make_unique<TCallbackWireFilter>(
      [&](TImportWire& w) { sourceRows.push_back(w.SourceRow); }));
  ASSERT_EQ(conv_->Run(), rcGoOn);

  EXPECT_EQ(seen_, (Strings{"read W1", "colour W1", "read W2", "read W3", "colour W3"}));
  const TConvertStatistics& s = conv_->Statistics();
  EXPECT_EQ(s.EmptyRows, 1);
  EXPECT_EQ(s.ValidWires, 3) << "counted before the read handler decides";
  EXPECT_EQ(s.AcceptedWires, 2);
  EXPECT_EQ(s.RowsRead, 4);
  EXPECT_EQ(sourceRows, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(Exporter().Written(), (Strings{"W1", "W3"}));
}

// Position numbers are given after the list filter "After reading": it sees
// the wires without numbers, and a number it gives prevents the numbering.
TEST_F(DriverReview, PositionsAreNumberedAfterTheListFilterAfterReading) {
  for (const bool filterGivesOne : {false, true}) {
    SCOPED_TRACE(filterGivesOne);
    Load(kWires);
    std::vector<int32_t> before;
    conv_->SetListAfterReadFilter(std::make_unique<TCallbackListFilter>([&](TImportList& l) {
      for (const auto& w : l) before.push_back(w->PositionNo);
      if (filterGivesOne) l.Items(1)->PositionNo = 7;
    }));
    conv_->Run();
    EXPECT_EQ(before, (std::vector<int32_t>{-1, -1, -1}));
    std::vector<int32_t> after;
    for (const std::string& call : Exporter().calls)
      if (call.rfind("wire ", 0) == 0) after.push_back(std::stoi(call.substr(8)));
    EXPECT_EQ(after, filterGivesOne ? (std::vector<int32_t>{-1, 7, -1})
                                    : (std::vector<int32_t>{1, 2, 3}));
  }
}

// A stage that ends with "stop" runs no list filter of its own and no later
// stage; "finish" keeps what was processed and runs the list filters on it.
TEST_F(DriverReview, ListFiltersAfterStopAndFinish) {
  const struct {
    const char* title;
    bool whileReading;
    uint8_t code;
    Strings listFilters;
    Strings written;
  } cases[] = {
      {"stop while reading", true, rcStop, {}, {}},
      {"finish while reading", true, rcFinish, {"after reading 1", "after default 1", "before writing 1"}, {"W1"}},
      {"stop while checking", false, rcStop, {"after reading 3"}, {}},
      {"finish while checking", false, rcFinish, {"after reading 3", "after default 1", "before writing 1"}, {"W1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Load(kWires);
    (c.whileReading ? conv_->OnWireRead : conv_->OnWireCheck) = [&c](TConverter&, TImportWire& w) {
      return w.ArticleNo() == "W2" ? c.code : uint8_t{rcGoOn};
    };
    conv_->SetListAfterReadFilter(NoteListFilter("after reading"));
    conv_->SetListAfterDefaultFilter(NoteListFilter("after default"));
    conv_->SetListBeforeWriteFilter(NoteListFilter("before writing"));
    EXPECT_EQ(conv_->Run(), c.code == rcStop ? rcStop : rcGoOn);
    EXPECT_EQ(seen_, c.listFilters);
    EXPECT_EQ(Exporter().Written(), c.written);
    EXPECT_EQ(conv_->Statistics().Phase, c.code == rcStop ? cpCancelled : cpFinished);
    EXPECT_EQ(conv_->LeftoverList()->Count(), 0) << "finished wires are freed, not sorted out";
  }
}

// Checking asks, per wire, the wire, contact and font-set checks, translates
// the print texts, asks about an invalid wire, then runs the layout and the
// wire filter "After default filters"; a wire sorted out gets none of the rest.
TEST_F(DriverReview, CheckStageOrderPerWire) {
  Load(kWires);
  conv_->SetWireAfterReadFilter(std::make_unique<TCallbackWireFilter>([](TImportWire& w) {
    if (w.ArticleNo() == "W3") w.CutLength = 0;  // invalid: no length
  }));
  conv_->OnWireCheck = Note("check", "W2", rcSkip);
  conv_->OnContactCheck = Note("contact");
  conv_->OnFontSetCheck = Note("font");
  int printTexts = 0;
  conv_->OnPrintText = [&](std::string&) { ++printTexts; };
  conv_->OnInvalidWire = Note("invalid", "W3", rcAcceptAnyway);
  conv_->SetTextLayout(std::make_unique<TCallbackLayout>(
      [this](TImportWire& w) { seen_.push_back("layout " + w.ArticleNo()); }));
  conv_->SetWireAfterDefaultFilter(NoteFilter("default"));
  ASSERT_EQ(conv_->Run(), rcGoOn);

  EXPECT_EQ(seen_, (Strings{"check W1", "contact W1", "font W1", "layout W1", "default W1",
                            "check W2",
                            "check W3", "contact W3", "font W3", "invalid W3", "layout W3", "default W3"}));
  EXPECT_EQ(printTexts, 6) << "three texts for each of the two wires kept";
  EXPECT_EQ(Exporter().Written(), (Strings{"W1", "W3"}));
  EXPECT_EQ(conv_->Statistics().SortedOut, 1);
}

// Decisions about whole lists, with one list per wire: a list refused when it
// is ready is not passed to the writer and takes no list number; a list that
// exists and is not overwritten was passed to the writer and counts its wires
// as handled; a wire that exists and is not overwritten is not previewed.
TEST_F(DriverReview, WriteStageListAndWireDecisions) {
  auto once = [](uint8_t code) {
    auto asked = std::make_shared<int>(0);
    return [asked, code](TConverter&, TImportList&) -> uint8_t {
      return ++*asked == 1 ? code : uint8_t{rcGoOn};
    };
  };
  const struct {
    const char* title;
    std::function<void(DriverReview&, TConverter&)> setup;
    Strings calls;
    int32_t wireLists;
    int32_t writeProgress;
    Strings seen;
  } cases[] = {
      {"list ready: the first is not written",
       [&](DriverReview&, TConverter& c) { c.OnListReady = once(rcSkip); },
       {"list JOB1 1 job1/0", "wire W2 2 200", "close JOB1", "list JOB1 1 job1/1", "wire W3 3 300",
        "close JOB1"},
       2, 2, {}},
      {"list exists: the first is not overwritten",
       [&](DriverReview&, TConverter& c) {
         dynamic_cast<TRecordingExport&>(*c.ExportPlugin()).existingLists = {"JOB1"};
         c.OnListExists = once(rcSkip);
       },
       {"list JOB1 1 job1/1", "wire W2 2 200", "close JOB1", "list JOB1 1 job1/2", "wire W3 3 300",
        "close JOB1"},
       2, 3, {}},  // the list not overwritten is no list written
      {"wire exists: not overwritten, not previewed",
       [&](DriverReview& t, TConverter& c) {
         dynamic_cast<TRecordingExport&>(*c.ExportPlugin()).existingWires = {"W2"};
         c.OnWireExists = [](TConverter&, TImportWire&) -> uint8_t { return rcSkip; };
         c.OnBeforeWriteWire = t.Note("preview");
       },
       {"list JOB1 1 job1/0", "wire W1 1 100", "close JOB1", "list JOB1 1 job1/1", "close JOB1",
        "list JOB1 1 job1/2", "wire W3 3 300", "close JOB1"},
       3, 3, {"preview W1", "preview W3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Load(kWires);
    conv_->SetSplitFilter(std::make_unique<TSplitEvery>(1));
    c.setup(*this, *conv_);
    EXPECT_EQ(conv_->Run(), rcGoOn);
    EXPECT_EQ(Exporter().calls, c.calls);
    EXPECT_EQ(conv_->Statistics().WireLists, c.wireLists);
    EXPECT_EQ(conv_->Statistics().WriteProgress, c.writeProgress);
    EXPECT_EQ(conv_->Statistics().WrittenWires, 2);
    EXPECT_EQ(seen_, c.seen);
  }
}

// A list reaches the machine as complete only when every wire was handled:
// "stop" answered for its last wire leaves that wire out, so the list is
// cancelled; a stop request after the last wire was written closes it. The
// statistics count only the wires and lists of closed lists.
TEST_F(DriverReview, StopAtTheLastWireOfAList) {
  const struct {
    const char* title;
    std::function<void(DriverReview&, TConverter&)> setup;
    Strings written;
    const char* end;
    int32_t writtenWires, wireLists;
  } cases[] = {
      {"cancel in the preview of the last wire",
       [](DriverReview& t, TConverter& c) { c.OnBeforeWriteWire = t.Note("preview", "W3", rcStop); },
       {"W1", "W2"}, "cancel JOB1", 0, 0},
      {"stop asked for the last wire that exists",
       [](DriverReview& t, TConverter& c) {
         dynamic_cast<TRecordingExport&>(*c.ExportPlugin()).existingWires = {"W3"};
         c.OnWireExists = t.Note("exists", "W3", rcStop);
       },
       {"W1", "W2"}, "cancel JOB1", 0, 0},
      {"stop requested after the last wire was written",
       [](DriverReview&, TConverter& c) {
         c.OnProgress = [](TConverter& self, const TConvertStatistics& s) {
           if (s.Phase == cpWriting && s.WriteProgress == 3) self.Stop();
         };
       },
       {"W1", "W2", "W3"}, "close JOB1", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Load(kWires);
    c.setup(*this, *conv_);
    EXPECT_EQ(conv_->Run(), rcStop);
    EXPECT_EQ(Exporter().Written(), c.written);
    EXPECT_EQ(Exporter().calls.back(), c.end);
    EXPECT_EQ(conv_->Statistics().Phase, cpCancelled);
    EXPECT_EQ(conv_->Statistics().WrittenWires, c.writtenWires);
    EXPECT_EQ(conv_->Statistics().WireLists, c.wireLists);
  }
}

// An exception while a wire is written ends the run in phase 6 and leaves no
// list open at the exporter: the list is cancelled before the error goes on,
// and its wires do not count as written.
TEST_F(DriverReview, ExceptionWhileWritingAWireCancelsTheList) {
  Load(kWires);
  Exporter().failWireData = "W2";
  EXPECT_THROW(conv_->Run(), std::runtime_error);
  EXPECT_EQ(Exporter().calls, (Strings{"list JOB1 3 job1/0", "wire W1 1 100", "cancel JOB1"}));
  EXPECT_EQ(conv_->Statistics().Phase, cpCancelled);
  EXPECT_EQ(conv_->Statistics().WrittenWires, 0);
  EXPECT_EQ(conv_->Statistics().WireLists, 0);
}

// Wires without length dropped while the lists are built never reach the
// wire filter "Before writing list"; the list filter sees the list without them.
TEST_F(DriverReview, DroppedZeroLengthWiresPassNoWriteFilter) {
  Load({"W1;;100", "W2;;0", "W3;;300"});
  conv_->DropZeroLength = true;
  conv_->SetWireBeforeWriteFilter(NoteFilter("wire"));
  conv_->SetListBeforeWriteFilter(NoteListFilter("list"));
  ASSERT_EQ(conv_->Run(), rcGoOn);
  EXPECT_EQ(seen_, (Strings{"wire W1", "wire W3", "list 2"}));
  EXPECT_EQ(conv_->WorkList()->Count(), 0);
}

// Every list cut from the work list carries the work list's header.
TEST_F(DriverReview, SplitListsCarryTheWorkListHeader) {
  Load(kWires);
  conv_->SetListAfterDefaultFilter(std::make_unique<TCallbackListFilter>([](TImportList& l) {
    l.SetDesc("Serie 7");
    l.Total = 40;
  }));
  conv_->SetSplitFilter(std::make_unique<TSplitEvery>(2));
  Strings headers;
  conv_->OnListReady = [&](TConverter&, TImportList& l) -> uint8_t {
    headers.push_back(l.Desc() + "/" + std::to_string(l.Total) + "/" + std::to_string(l.Count()));
    return rcGoOn;
  };
  ASSERT_EQ(conv_->Run(), rcGoOn);
  EXPECT_EQ(headers, (Strings{"Serie 7/40/2", "Serie 7/40/1"}));
}

}  // namespace
}  // namespace hnx
