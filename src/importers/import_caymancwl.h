// Cayman wire lists (".cwl") read back through the Cayman server
// (cayman_com.h): Cayman opens the file, and its wires are read one at a time,
// as rows are visited, into a table of 18 columns. Without a server the file
// cannot be opened: Open answers false after saying why.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "importers/cayman_com.h"
#include "model/importplugin.h"

namespace hnx {

constexpr int kCaymanCwlColumns = 18;

class TImportCaymanCWL : public TImportPluginOf<TImportCaymanCWL> {
 public:
  explicit TImportCaymanCWL(const std::string& fileName);
  ~TImportCaymanCWL() override;

  static std::string ClassFormat() { return "application/cayman-com"; }
  static bool CanImport(std::string_view head, const std::string& fileName);
  static bool SupportsExtension(const std::string& extension);  // ".cwl", any case

  // Row 0 holds the captions; row r the values of wire r - 1.
  std::string GetValue(int column) override;
  void SetActiveTable(const std::string& name) override;
  // Anything below -1 becomes -1; the data row count stays.
  void SetHeaderRow(int32_t row) override;
  // Cayman opens the file (the connection is made on first use; a failure
  // shows message 21001 and the file is not opened).
  bool Open() override;

  int32_t LastErrorNumber() const { return errorNumber_; }
  const std::string& LastErrorText() const { return errorText_; }

 private:
  void ReadWire(int16_t index);

  std::unique_ptr<TRecCaymanImport> cayman_;
  int32_t errorNumber_ = 0;
  std::string errorText_;
  std::array<std::string, kCaymanCwlColumns> values_;
  int32_t cachedWire_ = -1;
};

}  // namespace hnx
