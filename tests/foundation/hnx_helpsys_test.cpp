/*
 * Checks the texts for process start errors, the registered process messages, OpenDocument on a
 * missing file, and how THnxHelpSystem forwards events. OpenDocument reports through the shared
 * ErrorSystem(); the test swaps its OnDisplay handler for a capturing lambda and then puts the old
 * one back. Every help request reaches the one OnHelpRequest callback.
 */
#include "foundation/hnx_helpsys.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "platform/env_guard.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::TempDir;

TEST(ShellErrorText, TableOfExplanations) {
  // Only codes 5 and 31 get this prefix. Codes outside the table, negative ones too, get a text
  // that names the number.
  const std::string prefix = "Error while calling a Windows-process:\r\n";
  struct Case {
    int code;
    std::string text;
  } cases[] = {
      {0, "Not enough memory or resources to complete operation"},
      {2, "The requested file or its associated viewer could not be found!"},
      {3, "Path to file could not be found."},
      {5, prefix + "No accessrights on file!"},
      {26, "Locking/Sharing problem. Maybe the file is already in use."},
      {31, prefix + "File extension not associated with an application"},
      {4, "Error no. 4 while calling a Windows-process"},
      {-7, "Error no. -7 while calling a Windows-process"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellErrorText(c.code), c.text) << c.code;
}

TEST(ProcessStarterMessages, RegisteredWithTheirLevels) {
  THnxErrorSystem& es = ErrorSystem();
  // 26501 is the pattern of the message that OpenDocument shows below.
  EXPECT_EQ(es.GetMessage(26501).text, "Error %d opening %s\r\n\r\n%s");
  EXPECT_EQ(es.GetMessage(26502).text, "Process \"%s\" cancelled");
  EXPECT_EQ(es.GetMessage(26503).text, "Process %s was not terminated in time, Cancel?");
  EXPECT_EQ(es.GetMessage(26503).level, mlConfirmation);
  EXPECT_EQ(es.GetMessage(26504).text, "Error starting process %s\r\n\r\n%s");
  EXPECT_EQ(es.GetMessage(26504).level, mlError);
}

TEST(OpenDocument, MissingFileShowsMessageAndAbortsSilently) {
  TempDir dir;
  std::vector<std::string> shown;
  // The handler captures a local, so the old one is restored before the ASSERT below, which may
  // return early.
  auto saved = ErrorSystem().OnDisplay;
  ErrorSystem().OnDisplay = [&](const std::string& text, THnxMessageLevel) {
    shown.push_back(text);
    return mrOk;
  };
  // The file is never created, so opening it fails with code 2.
  const std::string file = dir / "manual.pdf";
  EXPECT_THROW(OpenDocument(file), SilentAbort);
  ErrorSystem().OnDisplay = saved;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Error 2 opening " + file + "\r\n\r\n"
                          "The requested file or its associated viewer could not be found!"),
            std::string::npos)
      << shown[0];
}

TEST(HelpSystem, EveryRequestIsOneHelpEvent) {
  THnxHelpSystem help;
  help.ShowHelp("x");  // no handler: nothing happens
  std::vector<std::pair<int, int>> events;
  help.OnHelpRequest = [&](uint16_t command, int32_t data, bool& callHelp) {
    events.emplace_back(command, data);
    return true;
  };
  help.ShowTableOfContents();
  help.ShowHelp("keyword");
  help.DisplayTopic("topic");
  help.DisplayHelpByContext(1, "file");
  // All four requests send command 3; only DisplayHelpByContext passes its context, 1, as data.
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{3, 0}, {3, 0}, {3, 0}, {3, 1}}));
  EXPECT_EQ(help.GetHelpStrings("any"), std::vector<std::string>{"WauWau"});
  EXPECT_EQ(help.GetViewerName(), "");
  // NotifyID stores the value that ViewerId returns.
  help.NotifyID(2);
  EXPECT_EQ(help.ViewerId(), 2);
}

}  // namespace
}  // namespace hnx
