/*
 * Handles print-text entries of a wire: defaults, copying, and a comma-separated option string
 * that ParseOptions reads and FormatOptions writes. The list owns its entries, and its slots may
 * be empty after Pad.
 */
#include "model/rec_wireprinting.h"

#include <stdexcept>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

namespace {

// Registers the error message during static initialisation of this file's objects.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(174, 1, ClassRef<TRecWirePrintingList>(),
                                "Not supported: more than one endless text", mlError);
  return true;
}();

}  // namespace

void TRecWirePrinting::SetDefaults() {
  RepeatCount = 1;
  Inverted = false;
  Bold = false;
  MiddleText = false;
  FontText.clear();
  PrintCount = 1;
  Distance = 0;
  RepeatDistance = 0;
  Text.clear();
  TextWidth = 0;
}

// Same as SetDefaults, except RepeatCount ends as 0 instead of 1.
void TRecWirePrinting::Clear() {
  SetDefaults();
  RepeatCount = 0;
}

void TRecWirePrinting::AssignValues(const TRecWirePrinting* source) {
  // A null source changes nothing, so copying an empty slot keeps the entry as it was constructed.
  if (!source) return;
  Bold = source->Bold;
  MiddleText = source->MiddleText;
  RepeatCount = source->RepeatCount;
  FontText = source->FontText;
  Inverted = source->Inverted;
  RepeatDistance = source->RepeatDistance;
  Distance = source->Distance;
  PrintCount = source->PrintCount;
  Text = source->Text;
  TextWidth = source->TextWidth;
}

// Only a token's first letter counts, in either case. Unknown letters are ignored, tokens are not
// trimmed, and fields absent from the text keep their values. "t,FArial,P3" sets Inverted,
// FontText "Arial" and PrintCount 3; "Px" sets PrintCount 1.
void TRecWirePrinting::ParseOptions(std::string_view text) {
  std::vector<std::string> tokens;
  HnxSplit(text, ',', tokens);
  for (const std::string& token : tokens) {
    if (token.empty()) continue;
    switch (token[0]) {
      case 'F':
      case 'f':
        FontText = token.substr(1);
        break;
      case 'P':
      case 'p':
        PrintCount = StrToIntDef(std::string_view(token).substr(1), 1);
        break;
      case 'T':
      case 't':
        Inverted = true;
        break;
      default:
        break;
    }
  }
}

std::string TRecWirePrinting::FormatOptions() const {
  std::string result;
  auto append = [&result](const std::string& option) {
    if (!result.empty()) result += ',';
    result += option;
  };
  if (Inverted) append("T");
  if (!FontText.empty()) append("F" + FontText);
  // A PrintCount of 1 or less is left out, so the example above formats back as "T,FArial,P3".
  if (PrintCount > 1) append("P" + std::to_string(PrintCount));
  return result;
}

int TRecWirePrintingList::Add(std::unique_ptr<TRecWirePrinting> entry) {
  items_.push_back(std::move(entry));
  return Count() - 1;
}

TRecWirePrinting* TRecWirePrintingList::Items(int index) {
  return items_.at(static_cast<size_t>(index)).get();
}

const TRecWirePrinting* TRecWirePrintingList::Items(int index) const {
  return items_.at(static_cast<size_t>(index)).get();
}

// The previous entry in that slot is freed; an index outside the list throws std::out_of_range.
void TRecWirePrintingList::Put(int index, std::unique_ptr<TRecWirePrinting> entry) {
  items_.at(static_cast<size_t>(index)) = std::move(entry);
}

// Only grows, adding empty slots; a smaller count changes nothing.
void TRecWirePrintingList::Pad(int count) {
  if (count > Count()) items_.resize(static_cast<size_t>(count));
}

void TRecWirePrintingList::AssignFrom(const TRecWirePrintingList& source) {
  if (&source == this) {
    // Only the empty slots change: they become default entries.
    for (auto& item : items_)
      if (!item) item = std::make_unique<TRecWirePrinting>();
    return;
  }
  // Null source slots become entries left as constructed, so the copy holds no empty slot.
  items_.clear();
  items_.reserve(source.items_.size());
  for (const auto& slot : source.items_) {
    auto entry = std::make_unique<TRecWirePrinting>();
    entry->AssignValues(slot.get());
    items_.push_back(std::move(entry));
  }
}

// Empty slots are skipped here, as in the other SetAll methods.
void TRecWirePrintingList::SetAllBold(bool flag) {
  for (auto& item : items_)
    if (item) item->Bold = flag;
}

void TRecWirePrintingList::SetAllFontText(const std::string& text) {
  for (auto& item : items_)
    if (item) item->FontText = text;
}

void TRecWirePrintingList::SetAllFontNumber(int number) {
  for (auto& item : items_)
    if (item) item->SetFontNumber(number);
}

}  // namespace hnx
