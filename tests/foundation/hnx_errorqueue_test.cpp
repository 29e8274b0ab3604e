/*
 * Exercises THnxErrorList, a list of error events that can be bounded and that counts its events
 * per message level. Each event takes its text from the message registry, and every event is
 * logged. The list must also hold up under concurrent writers. Events are added with AddError and
 * read back by index, and SetOnChange installs a callback that runs once for each add.
 */
#include "foundation/hnx_errorqueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "log_test_support.h"

using ::testing::ElementsAre;

// A component with a Name, used as an event source; the log shows its class and name.
struct TEqSource : hnx::TComponent {};

namespace hnx {
namespace {

std::vector<std::string> DetailsOf(const THnxErrorList& list) {
  std::vector<std::string> details;
  for (int i = 0; i < list.Count(); ++i) details.push_back(list.Event(i).Details);
  return details;
}

// With a bound of three, "1" is dropped when "4" arrives, and lowering the bound trims the list at
// once to its newest events. A negative bound clamps to 0, which means unbounded, so the list
// grows again until SetMaxCount(2) trims it.
TEST(ErrorList, MaxCountDropsTheOldestEvents) {
  THnxErrorList list;
  EXPECT_EQ(list.MaxCount(), 0);
  list.SetMaxCount(3);
  for (const char* d : {"1", "2", "3", "4"}) {
    const int index = list.AddError(188, 0, d, nullptr);
    EXPECT_EQ(index, list.Count() - 1);
  }
  EXPECT_THAT(DetailsOf(list), ElementsAre("2", "3", "4"));
  list.SetMaxCount(1);
  EXPECT_THAT(DetailsOf(list), ElementsAre("4"));
  list.SetMaxCount(-5);
  EXPECT_EQ(list.MaxCount(), 0);
  for (const char* d : {"5", "6"}) list.AddError(188, 0, d, nullptr);
  EXPECT_THAT(DetailsOf(list), ElementsAre("4", "5", "6"));
  list.SetMaxCount(2);
  EXPECT_THAT(DetailsOf(list), ElementsAre("5", "6"));
}

// Level 0 gets -1, the registered warning 18800 and the unregistered local 98, which gives 3.
// Level 1 gets -2 and the unregistered local 45, which gives 2. ClearCounts resets only the
// counts, so all ten events stay.
TEST(ErrorList, CountsEventsByTheLevelOfTheirMessage) {
  THnxErrorList list;
  // The generic entries -1 ... -7 carry the levels 0 ... 6.
  for (int local = -1; local >= -7; --local) list.AddError(0, local, "", nullptr);
  list.AddError(188, 0, "", nullptr);    // registered warning
  list.AddError(123, 45, "", nullptr);   // unregistered: error
  list.AddError(123, 98, "", nullptr);   // unregistered internal warning
  EXPECT_THAT(list.LevelCounts(), ElementsAre(3, 2, 1, 1, 1, 1, 1));
  list.ClearCounts();
  EXPECT_THAT(list.LevelCounts(), ElementsAre(0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(list.Count(), 10);
}

// A registered number gives its text, a blank line, then "Details : " and the details. An
// unregistered number gives "Invalid error id" alone, at mlInvalid. A non-empty override replaces
// the whole text but not the level.
TEST(ErrorEvent, TextAndLevelComeFromTheRegisteredMessage) {
  struct Case {
    int32_t number;
    const char* override;
    const char* text;
    THnxMessageLevel level;
  } cases[] = {
      {18800, "", "Invalid error id\r\n\r\nDetails : d1", mlWarning},
      {-5, "", "\r\n\r\nDetails : d1", mlFatal},
      {12345, "", "Invalid error id", mlInvalid},
      {18800, "own text", "own text", mlWarning},
  };
  for (const Case& c : cases) {
    THnxErrorEvent event;
    event.Number = c.number;
    event.Details = "d1";
    event.TextOverride = c.override;
    EXPECT_EQ(event.EventText(), c.text) << c.number;
    EXPECT_EQ(event.EventLevel(), c.level) << c.number;
  }
  EXPECT_EQ(THnxErrorEvent().Number, -1);
}

// The counts cover every added event, including those the bound dropped: each thread's 2500 events
// land on its own level although only 100 events remain.
TEST(ErrorList, ConcurrentWritersKeepTheBoundAndEveryCount) {
  THnxErrorList list;
  list.SetMaxCount(100);
  std::atomic<int> changes{0};
  std::atomic<int> badIndex{0};
  list.SetOnChange([&](THnxErrorList& l) {
    ++changes;
    if (l.Count() > 100) ++badIndex;  // the lock is re-entrant for the callback
  });
  constexpr int kThreads = 4, kEvents = 2500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&list, &badIndex, t] {
      for (int i = 0; i < kEvents; ++i) {
        // Thread t adds events of level t: the generic entry -(t+1).
        const int index = list.AddError(0, -(t + 1), std::to_string(i), nullptr);
        if (index < 0 || index >= 100) ++badIndex;
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(list.Count(), 100);
  EXPECT_EQ(changes.load(), kThreads * kEvents);
  EXPECT_EQ(badIndex.load(), 0);
  EXPECT_THAT(list.LevelCounts(), ElementsAre(kEvents, kEvents, kEvents, kEvents, 0, 0, 0));
}

using ErrorListLogTest = test::GlobalLogTest;

// Each line carries the level's mark, the list's class, the source as class and name or as NIL,
// the number, and the text with CR and LF spelled out.
TEST_F(ErrorListLogTest, EachEventIsLoggedWithItsSource) {
  THnxErrorList list;
  TEqSource source;
  source.Name = "reader";
  const size_t before = Bodies().size();
  list.AddError(188, 0, "d", &source);
  list.AddError(0, -2, "e", nullptr);
  list.AddError(0, -3, "i", nullptr);
  EXPECT_THAT(BodiesAfter(before),
              ElementsAre("[Warn  ]  [THnxErrorList] [TEqSource:reader] 18800 - Invalid error "
                          "id<CR><LF><CR><LF>Details : d",
                          "[Error ]  [THnxErrorList] [NIL] -2 - <CR><LF><CR><LF>Details : e",
                          "[Detail]  [THnxErrorList] [NIL] -3 - <CR><LF><CR><LF>Details : i"));
}

}  // namespace
}  // namespace hnx
