/*
 * Implements the error queue. AddError builds an event from unit and local number, drops the
 * oldest event when full, counts the level, logs it and calls the change callback. All of this
 * runs under one recursive mutex. Texts and levels are looked up in ErrorSystem each time they are
 * read. The static initialiser registers this unit's "Invalid error id" message and one textless
 * entry per level.
 */
#include "foundation/hnx_errorqueue.h"

#include <algorithm>
#include <limits>

#include "foundation/hnx_resourcestrings.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

constexpr int32_t kUnitErrorEvent = 188;
constexpr int32_t kInvalidErrorId = kUnitErrorEvent * 100;
// This cap applies even when maxCount_ is 0, which otherwise means no limit.
constexpr size_t kMaxEvents = 1073741823;
// Level counters stop at the int32 maximum instead of wrapping.
constexpr uint32_t kMaxCounter = std::numeric_limits<int32_t>::max();

}  // namespace

std::string THnxErrorEvent::EventText() const {
  // An override wins outright. A registered number gets its details appended; any other number
  // gets the kInvalidErrorId text without details, or an empty string if that is unregistered too.
  if (!TextOverride.empty()) return TextOverride;
  const THnxErrorSystem& es = ErrorSystem();
  if (const THnxErrorMessage* entry = es.FindMessage(Number))
    return Translate(entry->text) + "\r\n\r\nDetails : " + Details;
  const THnxErrorMessage* invalid = es.FindMessage(kInvalidErrorId);
  return invalid ? Translate(invalid->text) : std::string();
}

THnxMessageLevel THnxErrorEvent::EventLevel() const {
  const THnxErrorMessage* entry = ErrorSystem().FindMessage(Number);
  return entry ? entry->level : mlInvalid;
}

int THnxErrorList::AddError(int32_t unit, int32_t local, const std::string& details,
                            const TObject* source) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  THnxErrorEvent event;
  event.Number = MessageNumber(unit, local);
  event.Details = details;
  // Example: with maxCount_ 3 and three events, a fourth drops the oldest and returns index 2.
  // Returned indices are valid only until the next drop.
  if ((maxCount_ > 0 && events_.size() >= static_cast<size_t>(maxCount_)) ||
      events_.size() >= kMaxEvents)
    events_.pop_front();
  events_.push_back(std::move(event));
  const THnxErrorEvent& added = events_.back();

  const THnxMessageLevel level = ErrorSystem().LevelOf(added.Number);
  // A level outside the seven slots is not counted.
  if (level < levelCounts_.size() && levelCounts_[level] < kMaxCounter) ++levelCounts_[level];

  const uint32_t logLevel = LogLevelOfMessageLevel(level);
  if (LogWanted(logLevel))
    LogLevelObj(logLevel, this,
                ObjectTag(source) + " " + std::to_string(added.Number) + " - " + added.EventText());
  // The callback runs with the lock held; the recursive mutex lets it read this list from the same
  // thread.
  if (onChange_) onChange_(*this);
  return static_cast<int>(events_.size()) - 1;
}

int THnxErrorList::MaxCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return maxCount_;
}

void THnxErrorList::SetMaxCount(int n) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (n == maxCount_) return;
  // A negative value is stored as 0 (no limit). Lowering the limit drops the oldest events at
  // once.
  maxCount_ = std::max(n, 0);
  if (n > 0)
    while (events_.size() > static_cast<size_t>(n)) events_.pop_front();
}

void THnxErrorList::ClearCounts() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Only the counters reset; the events stay.
  levelCounts_.fill(0);
}

std::array<uint32_t, 7> THnxErrorList::LevelCounts() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return levelCounts_;
}

int THnxErrorList::Count() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int>(events_.size());
}

THnxErrorEvent THnxErrorList::Event(int index) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // An invalid index throws std::out_of_range.
  return events_.at(static_cast<size_t>(index));
}

void THnxErrorList::SetOnChange(TChangeCallback cb) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  onChange_ = std::move(cb);
}

THnxErrorList& ErrorList() {
  static THnxErrorList instance;
  return instance;
}

namespace {

const bool kRegistered = [] {
  LogUnitInit("hnx_errorqueue");
  THnxErrorSystem& es = ErrorSystem();
  es.RegisterMessage(kUnitErrorEvent, 0, ClassRef<THnxErrorEvent>(), HNX_TEXT("Invalid error id"),
                     mlWarning);
  // Each level from mlWarning to mlInvalid gets the number -(level + 1), with no text.
  for (int level = mlWarning; level <= mlInvalid; ++level)
    es.RegisterMessage(-(level + 1), ClassRef<TObject>(), std::string(),
                       static_cast<THnxMessageLevel>(level));
  return true;
}();

}  // namespace

}  // namespace hnx
