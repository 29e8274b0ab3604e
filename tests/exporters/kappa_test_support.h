// Shared set-up of the Kappa export tests: a target folder, the messages the
// error system shows, a fixed number format, and the conversion's call order.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exporters/export_kappa.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_format.h"
#include "foundation/log_test_support.h"
#include "test_support.h"

namespace hnx::test {

class KappaTest : public GlobalLogTest {
 protected:
  void SetUp() override {
    GlobalLogTest::SetUp();
    savedFormat_ = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel) {
      shown_.push_back(text);
      return mrOk;
    };
  }
  void TearDown() override {
    ErrorSystem().OnDisplay = nullptr;
    FormatSettings() = savedFormat_;
    GlobalLogTest::TearDown();
  }

  // The target (base) folder with its trailing "/".
  std::string Base() const { return target_.str() + "/"; }

  template <class T>
  std::unique_ptr<T> MakeExporter(const std::string& name) {
    auto exporter = std::make_unique<T>(name, false);
    exporter->SetTargetPath(Base());
    return exporter;
  }

  static TKappaSinglewire& AddWire(TImportList& list) {
    std::unique_ptr<TImportWire> wire = list.NewWire(false, true);
    auto& kappa = dynamic_cast<TKappaSinglewire&>(*wire);
    list.AddWire(std::move(wire));
    return kappa;
  }

  // The conversion's order: check every wire, then write the list.
  static void Convert(TKappaExport& exporter, TImportList& list) {
    for (const auto& wire : list) ASSERT_TRUE(wire->PrepareForExport());
    exporter.WriteListData(list);
    for (const auto& wire : list) exporter.WriteWireData(*wire);
    exporter.CloseList(list);
  }

  // Every regular file below a folder, by relative path, with its bytes.
  static std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), folder).string()] =
            ReadFile(entry.path().string());
    }
    return files;
  }

  bool Shown(const std::string& part) const {
    for (const std::string& text : shown_)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  bool Logged(const std::string& source, const std::string& text) const {
    for (const std::string& body : Bodies())
      if (body.find(source) != std::string::npos && body.find(text) != std::string::npos)
        return true;
    return false;
  }

  TempDir target_;
  std::vector<std::string> shown_;
  TFormatSettings savedFormat_;
};

}  // namespace hnx::test
