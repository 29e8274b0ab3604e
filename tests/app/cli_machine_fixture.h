// The end-to-end fixture of the machine formats: a user with the example
// settings, a two-wire list in the columns of the example scheme "Beispiel",
// and the example machine turned into one of another format.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/cli_run_support.h"
#include "conversion/example_db.h"
#include "test_support.h"

namespace hnx::test {

// Windows-1252, with the characters that markup and separators care about.
inline const std::string kMachineRunWireList =
    "Artikel;Pos;Bezeichnung;Material;Leitungstyp;Querschnitt;Farbe;L\xE4nge;Abisolierung "
    "rechts;Abisolierung links;Kontakt rechts;Kontakt links;Text rechts;Text links;St\xFC"
    "ckzahl\r\n"
    "K&100;10;T\xFCr & Tor;FLRY-0,35-SW;FLRY-B;0,35;sw;1250,5;6;8;;;X1:3;Gr\xFCn <2>;2\r\n"
    ";20;Masse;FLRY-0,5-RT;FLRY-B;0,5;rt;845;0;5;;;;;1\r\n";

class TMachineRunFixture : public ::testing::Test {
 protected:
  TempDir root;
  std::string data, out, common, list;
  std::vector<std::string> env;

  void SetUp() override {
    data = root / "data";
    out = root.str() + "/out/";
    common = root / "common";
    list = root / "liste.csv";
    env = CliEnvironment(root, data, common);
    WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\n");
    WriteFile(list, kMachineRunWireList);
    // The first start creates the settings database; the example settings follow.
    ASSERT_EQ(Run({"-nogui"}).exitStatus, 2);
    ApplyExampleSettings(data + "/hnx.sqb", out);
  }

  TCliRun Run(const std::vector<std::string>& args) { return RunHnx(args, env, root); }

  // The example machine becomes one of the given class, named "M".
  void UseMachine(const std::string& exportClass, int machineType) {
    ExecSqlFile(data + "/hnx.sqb", "update machines set MachineName = 'M', ExportClass = '" +
                                       exportClass + "', MachineType = " +
                                       std::to_string(machineType) +
                                       " where MachineName = 'Kappa 240'");
  }

  TCliRun Convert() {
    return Run({"-nogui", "-machine=M", "-import=" + list, "-schema=Beispiel", "-numtotal=20",
                "-numbatch=10"});
  }

  std::string Log() const {
    const std::string file = common + "/hnx/hnx.log";
    return std::filesystem::exists(file) ? ReadFile(file) : std::string();
  }

  // The machine files, the append lock aside.
  std::map<std::string, std::string> OutFiles() const {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(out)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(out))
      if (entry.path().filename() != ".hnx-append.lock")
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
  }
};

}  // namespace hnx::test
