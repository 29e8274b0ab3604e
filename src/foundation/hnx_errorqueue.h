// A thread-safe bounded queue of error events, counted by level.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_object.h"

namespace hnx {

class THnxErrorEvent : public TObject {
 public:
  TDateTime Timestamp = std::chrono::system_clock::now();
  int32_t Number = -1;
  std::string Details;
  std::string TextOverride;

  std::string EventText() const;
  THnxMessageLevel EventLevel() const;
};

class THnxErrorList : public TObject {
 public:
  using TChangeCallback = std::function<void(THnxErrorList&)>;

  // Returns the index of the new event.
  int AddError(int32_t unit, int32_t local, const std::string& details, const TObject* source);
  int MaxCount() const;
  void SetMaxCount(int n);
  void ClearCounts();
  std::array<uint32_t, 7> LevelCounts() const;
  int Count() const;
  // Copy of the event at index (0 = oldest).
  THnxErrorEvent Event(int index) const;
  void SetOnChange(TChangeCallback cb);

 private:
  mutable std::recursive_mutex lock_;
  TChangeCallback onChange_;
  int maxCount_ = 0;
  std::deque<THnxErrorEvent> events_;
  std::array<uint32_t, 7> levelCounts_{};
};

THnxErrorList& ErrorList();

}  // namespace hnx
