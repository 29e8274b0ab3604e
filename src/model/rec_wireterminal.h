// The crimp terminals an exporter meets while it writes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/basetype.h"

namespace hnx {

class TImportWire;

class TRecWireTerminal {
 public:
  explicit TRecWireTerminal(std::string_view key);
  // Contact part number + "-R" (right contact) or "-L" (left contact); at most 255.
  const std::string& Key() const { return key_; }

 private:
  std::string key_;
};

// Owning list in the order of adding, with a hash index on the key.
class TRecWireTerminalList {
 public:
  TRecWireTerminalList() = default;
  TRecWireTerminalList(const TRecWireTerminalList&) = delete;
  TRecWireTerminalList& operator=(const TRecWireTerminalList&) = delete;

  int Add(std::unique_ptr<TRecWireTerminal> terminal);
  // The first terminal with exactly this key (case-sensitive), or nullptr.
  TRecWireTerminal* Find(std::string_view key) const;
  TRecWireTerminal* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  int Count() const { return static_cast<int>(items_.size()); }

  // Adds the terminals of the wire's right ("-R") and left ("-L") contacts that
  // are not yet known; empty contacts give none.
  void AddFromWire(const TImportWire& wire);

 private:
  std::vector<std::unique_ptr<TRecWireTerminal>> items_;
  std::unordered_map<std::string, TRecWireTerminal*, TKeyHash, std::equal_to<>> index_;
};

}  // namespace hnx
