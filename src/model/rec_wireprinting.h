// Print entries: the marking texts of a wire, one entry per text position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/hnx_object.h"
#include "model/wire_pool.h"

namespace hnx {

// Places of the print entries of a wire (index into its print-entry list).
// Wire classes of exporters may use further indexes.
enum TPrintIndex : int {
  piSide1 = 0,
  piSide2 = 1,
  piContinuous = 2,
  piText2Side1 = 3,
  piText2Side2 = 4,
  piText3Side1 = 5,
  piText3Side2 = 6,
};
constexpr int kBasePrintEntryCount = 7;

class TRecWirePrinting {
 public:
  TRecWirePrinting() { SetDefaults(); }
  HNX_WIRE_POOL_ALLOCATED

  // Printed RepeatCount times at its place. RepeatCount 0 with a Distance is an
  // endless text repeated along the wire; 0 with Distance 0 is a cleared entry.
  int32_t RepeatCount = 1;
  bool Inverted = false;
  bool Bold = false;
  bool MiddleText = false;  // the endless middle text of the WPCS exporter
  std::string FontText;     // font name, code or decimal font number
  int32_t PrintCount = 1;   // the "P" option
  // mm; positive from the side-1 end, negative from the side-2 end.
  int32_t Distance = 0;
  int32_t RepeatDistance = 0;
  std::string Text;
  double TextWidth = 0;  // mm, recorded by a layout

  void SetDefaults();
  // Defaults with RepeatCount 0: the entry is not printed.
  void Clear();
  // Copies every value of the source; nothing happens without one.
  void AssignValues(const TRecWirePrinting* source);

  // Options "T" (inverted), "F<font>", "P<count>", comma-separated. Parsing only
  // sets what a token names; it never resets a value.
  void ParseOptions(std::string_view text);
  std::string FormatOptions() const;

  void SetFontNumber(int number) { FontText = std::to_string(number); }
  bool HasText() const { return !Text.empty(); }
  bool IsBeginText() const { return RepeatCount > 0 && Distance > 0; }
  bool IsEndText() const { return RepeatCount > 0 && Distance < 0; }
  bool IsEndlessText() const { return RepeatCount == 0 && Distance != 0; }
};

// Owning list of print entries whose slots may be empty (an entry is created
// when its slot is first accessed through the wire). Operations that visit
// entries skip empty slots.
class TRecWirePrintingList : public TObject {
 public:
  TRecWirePrintingList() = default;
  TRecWirePrintingList(const TRecWirePrintingList&) = delete;
  TRecWirePrintingList& operator=(const TRecWirePrintingList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Appends a slot holding the entry (or nothing); returns its index.
  int Add(std::unique_ptr<TRecWirePrinting> entry);
  // The entry of a slot or nullptr; throws std::out_of_range outside the list.
  TRecWirePrinting* Items(int index);
  const TRecWirePrinting* Items(int index) const;
  // Replaces the slot's content; the previous entry is freed.
  void Put(int index, std::unique_ptr<TRecWirePrinting> entry);
  // Grows the list with empty slots up to count slots.
  void Pad(int count);
  void Clear() { items_.clear(); }

  // Empties this list and appends, for every source slot, a new entry with the
  // source's values (a default entry for an empty slot).
  void AssignFrom(const TRecWirePrintingList& source);
  void SetAllBold(bool flag);
  void SetAllFontText(const std::string& text);
  void SetAllFontNumber(int number);

 private:
  std::vector<std::unique_ptr<TRecWirePrinting>> items_;
};

}  // namespace hnx
