// The registry of numbered messages and their display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/hnx_format.h"
#include "foundation/hnx_object.h"

namespace hnx {

enum THnxMessageLevel : uint8_t {
  mlWarning = 0,
  mlError = 1,
  mlInformation = 2,
  mlConfirmation = 3,
  mlFatal = 4,
  mlReserved = 5,
  mlInvalid = 6,
};

// Log level (llWarn, llError, llDetail) of a message level.
uint32_t LogLevelOfMessageLevel(THnxMessageLevel level);

// Modal results (a dialog closed by its close box answers mrCancel).
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

// unit * 100 + local, local taken mod 100 with truncating remainder.
constexpr int32_t MessageNumber(int32_t unit, int32_t local) { return local % 100 + unit * 100; }

struct THnxErrorMessage {
  TClassRef ownerClass;
  int32_t number = 0;
  THnxMessageLevel level = mlError;
  std::string text;
};

// Registration happens while the modules initialise and display on the main
// thread, so the registry has no lock; the const lookups may run on any thread
// once registration is over.
class THnxErrorSystem : public TObject {
 public:
  // Receives the composed text and the level, returns the modal result.
  using TDisplayCallback = std::function<int(const std::string& text, THnxMessageLevel level)>;

  THnxErrorSystem();
  THnxErrorSystem(const THnxErrorSystem&) = delete;
  THnxErrorSystem& operator=(const THnxErrorSystem&) = delete;

  void RegisterMessage(int32_t unit, int32_t local, const TClassRef& owner, const std::string& text,
                       THnxMessageLevel level);
  void RegisterMessage(int32_t number, const TClassRef& owner, const std::string& text,
                       THnxMessageLevel level);
  void RegisterMessage(int32_t number, const std::string& text, THnxMessageLevel level);

  int MessageCount() const;
  const THnxErrorMessage& Message(int index) const;

  // Lenient lookup; never fails (the fallback entry answers).
  const THnxErrorMessage& GetMessage(int32_t number, const TObject* context = nullptr);
  const THnxErrorMessage& GetMessage(int32_t unit, int32_t local);
  bool IsRegistered(int32_t number) const;
  // The lenient lookup without the fallback: nullptr for an unregistered number.
  // Leaves the shared fallback entry alone, so it may run on any thread.
  const THnxErrorMessage* FindMessage(int32_t number, const TObject* context = nullptr) const;
  // The level the lenient lookup answers with, without touching the fallback entry.
  THnxMessageLevel LevelOf(int32_t number, const TObject* context = nullptr) const;

  // A pattern that does not fit the arguments gives the unformatted text (and a
  // log line), never an exception.
  std::string MessageText(int32_t number, const TObject* context, const TFormatArgs& args);
  std::string MessageText(int32_t unit, int32_t local, const TObject* context,
                          const TFormatArgs& args);

  int DisplayMessage(int32_t unit, int32_t local, const std::string& extra = std::string(),
                     const TObject* context = nullptr);
  int DisplayMessageN(int32_t number, const std::string& extra = std::string(),
                      const TObject* context = nullptr);
  int DisplayMessageFmt(int32_t unit, int32_t local, const TFormatArgs& args,
                        const TObject* context = nullptr);
  int DisplayMessageFmtN(int32_t number, const TFormatArgs& args, const TObject* context = nullptr);
  [[noreturn]] void DisplayMessageAbort(int32_t unit, int32_t local,
                                        const std::string& extra = std::string(),
                                        const TObject* context = nullptr);
  [[noreturn]] void DisplayMessageAbortN(int32_t number, const std::string& extra = std::string(),
                                         const TObject* context = nullptr);
  [[noreturn]] void DisplayMessageFmtAbort(int32_t unit, int32_t local, const TFormatArgs& args,
                                           const TObject* context = nullptr);
  [[noreturn]] void DisplayMessageFmtAbortN(int32_t number, const TFormatArgs& args,
                                            const TObject* context = nullptr);

  // "number;level;class;text" per entry, CR and LF in the text as "_".
  void ListMessages(std::vector<std::string>& list) const;

  bool ShowClassNames = true;
  // Without a callback a message is only logged and answered with its default:
  // OK (1), or No (7) for a confirmation.
  TDisplayCallback OnDisplay;

  // The migration program's variant: German fallback texts, no reserved-number
  // warning, a logged error when a number is registered twice.
  bool MigrationVariant = false;

 private:
  int Show(const std::string& text, THnxMessageLevel level);
  const THnxErrorMessage* StrictLookup(int32_t number, const TObject* context) const;
  // Index of the first entry with the number, or the size when there is none.
  size_t FirstIndexOf(int32_t number) const;
  const THnxErrorMessage& PrepareFallback(int32_t number, const std::string& firstLine,
                                          THnxMessageLevel level);
  std::string NoTextMessage() const;
  std::string NumberHeader(int32_t number) const;
  std::string NumberClassHeader(int32_t number, const std::string& className) const;

  std::vector<std::unique_ptr<THnxErrorMessage>> registry_;
  THnxErrorMessage fallback_;
};

// The one error system, created on first use.
THnxErrorSystem& ErrorSystem();

}  // namespace hnx
