/*
 * Tests option lookup on the stored command line. An option starts with "-" or "/", its name is
 * matched regardless of case, and the text after "=" is returned unchanged. The first matching
 * option wins; an option with another name or no "=" gives nullopt. The argc/argv form of
 * SetCommandLine drops the program path. Each test ends by setting an empty command line so no
 * options carry over.
 */
#include "foundation/hnx_cmdline.h"

#include <gtest/gtest.h>

namespace hnx {
namespace {

struct ParamCase {
  std::vector<std::string> args;
  const char* name;
  std::optional<std::string> expected;
};

TEST(GetParamValue, NameIgnoresCaseValueKeepsIt) {
  // A value over 300 characters must come back whole, not shortened.
  const std::string longValue = "/data/" + std::string(300, 'x') + ".csv";
  const ParamCase cases[] = {
      {{"-nogui", "/Machine=Line 1"}, "machine", "Line 1"},
      {{"machine=x"}, "machine", std::nullopt},  // no "-" or "/"
      {{"-machinex=1"}, "machine", std::nullopt},
      {{"-machine"}, "machine", std::nullopt},         // no "="
      {{"-MACHINE=a", "-machine=b"}, "Machine", "a"},  // the first match wins
      {{"-import=/home/User/Lists/Kabel.XLSX"}, "import", "/home/User/Lists/Kabel.XLSX"},
      {{"-import=" + longValue}, "import", longValue},
      {{"-numtotal="}, "numtotal", ""},
      {{"", "-", "/"}, "machine", std::nullopt},
  };
  for (const ParamCase& c : cases) {
    SetCommandLine(c.args);
    EXPECT_EQ(GetParamValue(c.name), c.expected) << c.name;
  }
  // Resetting to no arguments keeps these options from showing up in other tests.
  SetCommandLine(std::vector<std::string>{});
}

TEST(SetCommandLine, DropsTheProgramPath) {
  const char* argv[] = {"/opt/hnx/hnx", "-nogui", "-table=Sheet1"};
  SetCommandLine(3, argv);
  EXPECT_EQ(CommandLineArgs(), (std::vector<std::string>{"-nogui", "-table=Sheet1"}));
  EXPECT_EQ(GetParamValue("TABLE"), "Sheet1");
  SetCommandLine(std::vector<std::string>{});
}

}  // namespace
}  // namespace hnx
