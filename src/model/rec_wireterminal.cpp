/*
 * Collects the crimp terminals an export meets, in order of first appearance, with a hash index
 * for lookup by key; each wire gives at most two, one per non-empty contact.
 */
#include "model/rec_wireterminal.h"

#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

TRecWireTerminal::TRecWireTerminal(std::string_view key) : key_(ShortText(key)) {}

int TRecWireTerminalList::Add(std::unique_ptr<TRecWireTerminal> terminal) {
  TRecWireTerminal* added = terminal.get();
  items_.push_back(std::move(terminal));
  index_.emplace(added->Key(), added);  // keeps the first terminal of a key
  return Count() - 1;
}

TRecWireTerminal* TRecWireTerminalList::Find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : it->second;
}

void TRecWireTerminalList::AddFromWire(const TImportWire& wire) {
  auto addKey = [this](const std::string& contact, const char* suffix) {
    if (contact.empty()) return;
    const std::string key = contact + suffix;
    // Checking Find first keeps items_ free of repeats that the index would ignore; contact "X1"
    // on both ends gives "X1-R" and "X1-L".
    if (!Find(key)) Add(std::make_unique<TRecWireTerminal>(key));
  };
  addKey(wire.ContactRight(), "-R");
  addKey(wire.ContactLeft(), "-L");
}

}  // namespace hnx
