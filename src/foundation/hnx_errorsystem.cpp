/*
 * Keeps a registry of message entries sorted by number; several owner classes may share one
 * number. Lookups binary-search the first entry of a number. FindMessage prefers an owner matching
 * the context, else the last of the group; StrictLookup returns null when no owner matches.
 * Unknown numbers get a fallback entry owned by the system and overwritten on each use, so callers
 * copy it before another message can run. The Display functions build header and text, log them at
 * the mapped level and pass them to Show; the Abort forms then throw SilentAbort.
 */
#include "foundation/hnx_errorsystem.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// Entries are heap-allocated through unique_ptr, so returned entry pointers stay valid when
// inserts move the vector.
constexpr int kRegistryCapacity = 5000;
constexpr int32_t kUnitErrorSystem = 238;

// The main program's texts and the migration program's older German ones.
constexpr const char* kNoText = HNX_TEXT("*** no message text available ***");
constexpr const char* kNoTextMigration = "*** Kein Meldungstext hinterlegt ***";
constexpr const char* kHeader = HNX_TEXT("Message no. %d");
constexpr const char* kHeaderMigration = "Meldung Nr. %d";
constexpr const char* kClassHeader = HNX_TEXT("Message no. %d (%s)");
constexpr const char* kClassHeaderMigration = "Meldung Nr. %d (%s)";
constexpr const char* kInternalWarning = HNX_TEXT("Internal warning in Unit");
constexpr const char* kInternalError = HNX_TEXT("Internal error in Unit");

constexpr const char* kCrLf = "\r\n";

// Example: 18899 gives 99; a negative number gives a negative part, e.g. -3 gives -3.
int32_t LocalPart(int32_t number) { return number % 100; }

}  // namespace

uint32_t LogLevelOfMessageLevel(THnxMessageLevel level) {
  switch (level) {
    case mlWarning: return llWarn;
    case mlInformation:
    case mlConfirmation: return llDetail;
    // mlError, mlFatal, mlInvalid and any other level map to llError.
    default: return llError;
  }
}

THnxErrorSystem::THnxErrorSystem() {
  registry_.reserve(kRegistryCapacity);
  fallback_.ownerClass = ClassRef<TObject>();
  fallback_.number = -1;
  fallback_.level = mlError;
  fallback_.text = kNoText;
}

void THnxErrorSystem::RegisterMessage(int32_t unit, int32_t local, const TClassRef& owner,
                                      const std::string& text, THnxMessageLevel level) {
  RegisterMessage(MessageNumber(unit, local), owner, text, level);
}

void THnxErrorSystem::RegisterMessage(int32_t number, const std::string& text,
                                      THnxMessageLevel level) {
  RegisterMessage(number, ClassRef<TObject>(), text, level);
}

void THnxErrorSystem::RegisterMessage(int32_t number, const TClassRef& owner,
                                      const std::string& text, THnxMessageLevel level) {
  const int32_t local = LocalPart(number);
  // GetMessage gives locals 98 and 99 the internal warning and error texts. Registering one only
  // logs a warning; the entry is still added.
  if (!MigrationVariant && (local == 98 || local == 99)) {
    LogWarn(ObjectTag(this), "Unit \"" + std::to_string(number / 100) +
                                 "\" should not use internal error number 99");
  }
  const size_t first = FirstIndexOf(number);
  // In the migration variant a duplicate is logged. In both variants it is still inserted, before
  // the existing entries of its number.
  if (MigrationVariant && first < registry_.size()) {
    LogError(ObjectTag(this), "RegisterMessage: Meldung " + std::to_string(number) +
                                  " soll registriert werden fuer " + owner.name +
                                  " ist aber bereits registriert f\xFCr " +
                                  registry_[first]->ownerClass.name);
  }
  auto entry = std::make_unique<THnxErrorMessage>();
  entry->ownerClass = owner;
  entry->number = number;
  entry->level = level;
  entry->text = text;
  // Inserting at the lower_bound position keeps the registry sorted, which FirstIndexOf needs. It
  // also puts the newest registration of a number first.
  registry_.insert(registry_.begin() + static_cast<std::ptrdiff_t>(first), std::move(entry));
}

int THnxErrorSystem::MessageCount() const { return static_cast<int>(registry_.size()); }

const THnxErrorMessage& THnxErrorSystem::Message(int index) const {
  return *registry_.at(static_cast<size_t>(index));
}

size_t THnxErrorSystem::FirstIndexOf(int32_t number) const {
  auto it = std::lower_bound(
      registry_.begin(), registry_.end(), number,
      [](const std::unique_ptr<THnxErrorMessage>& e, int32_t n) { return e->number < n; });
  return static_cast<size_t>(it - registry_.begin());
}

bool THnxErrorSystem::IsRegistered(int32_t number) const {
  const size_t first = FirstIndexOf(number);
  return first < registry_.size() && registry_[first]->number == number;
}

const THnxErrorMessage* THnxErrorSystem::FindMessage(int32_t number,
                                                     const TObject* context) const {
  size_t i = FirstIndexOf(number);
  if (i >= registry_.size() || registry_[i]->number != number) return nullptr;
  // Without a context, the newest registration of the number is returned.
  if (!context) return registry_[i].get();
  const THnxErrorMessage* last = nullptr;
  // Example: for the group [owner A, owner B] and a context of unrelated class C, no owner matches
  // and B's entry, the last, is returned.
  for (; i < registry_.size() && registry_[i]->number == number; ++i) {
    if (registry_[i]->ownerClass.IsInstance(context)) return registry_[i].get();
    last = registry_[i].get();
  }
  return last;
}

const THnxErrorMessage* THnxErrorSystem::StrictLookup(int32_t number,
                                                      const TObject* context) const {
  for (size_t i = FirstIndexOf(number); i < registry_.size() && registry_[i]->number == number;
       ++i) {
    // A null context accepts the first entry; otherwise the first with a matching owner class.
    if (!context || registry_[i]->ownerClass.IsInstance(context)) return registry_[i].get();
  }
  return nullptr;
}

std::string THnxErrorSystem::NoTextMessage() const {
  return MigrationVariant ? kNoTextMigration : Translate(kNoText);
}

std::string THnxErrorSystem::NumberHeader(int32_t number) const {
  return Format(MigrationVariant ? kHeaderMigration : Translate(kHeader), {int64_t{number}});
}

std::string THnxErrorSystem::NumberClassHeader(int32_t number, const std::string& className) const {
  return Format(MigrationVariant ? kClassHeaderMigration : Translate(kClassHeader),
                {int64_t{number}, className});
}

const THnxErrorMessage& THnxErrorSystem::PrepareFallback(int32_t number,
                                                         const std::string& text,
                                                         THnxMessageLevel level) {
  // The returned reference is always fallback_, so the next call changes what earlier callers see.
  fallback_.number = number;
  fallback_.level = level;
  fallback_.text = text;
  return fallback_;
}

THnxMessageLevel THnxErrorSystem::LevelOf(int32_t number, const TObject* context) const {
  if (const THnxErrorMessage* found = FindMessage(number, context)) return found->level;
  // An unregistered local 98 counts as a warning outside the migration variant; everything else
  // unregistered counts as an error.
  return LocalPart(number) == 98 && !MigrationVariant ? mlWarning : mlError;
}

const THnxErrorMessage& THnxErrorSystem::GetMessage(int32_t number, const TObject* context) {
  if (const THnxErrorMessage* found = FindMessage(number, context)) return *found;
  const int32_t local = LocalPart(number);
  std::string firstLine;
  if (local == 98 && !MigrationVariant)
    firstLine = Translate(kInternalWarning);
  else if (local == 99 && !MigrationVariant)
    firstLine = Translate(kInternalError);
  else
    firstLine = NoTextMessage();
  // Example: unregistered 18898 gives "Internal warning in Unit", a line break and "Message no.
  // 18898", at warning level.
  return PrepareFallback(number, firstLine + kCrLf + NumberHeader(number),
                         LevelOf(number, context));
}

const THnxErrorMessage& THnxErrorSystem::GetMessage(int32_t unit, int32_t local) {
  return GetMessage(MessageNumber(unit, local), nullptr);
}

std::string THnxErrorSystem::MessageText(int32_t number, const TObject* context,
                                         const TFormatArgs& args) {
  const THnxErrorMessage* entry = StrictLookup(number, context);
  // Without a strict match the text is the no-text line plus the number header; the fallback entry
  // is not touched.
  if (!entry) return NoTextMessage() + kCrLf + NumberHeader(number);
  const std::string pattern = Translate(entry->text);
  try {
    return Format(pattern, args) + SystemReasons(number, args);
  } catch (const EFormatError&) {
    LogError("MessageText", "Formatierungszeichen passen nicht zu Parametern bei Meldung Nr. " +
                                std::to_string(number));
    // On a mismatch between the pattern and its arguments, the translated pattern is returned
    // unformatted.
    return pattern;
  }
}

void THnxErrorSystem::MarkSystemErrorArgument(int32_t number, size_t index) {
  systemErrorArgs_.emplace_back(number, index);
}

std::string THnxErrorSystem::SystemReasons(int32_t number, const TFormatArgs& args) const {
  std::string reasons;
  for (const auto& [marked, index] : systemErrorArgs_) {
    if (marked != number || index >= args.size()) continue;
    // Only int64 arguments are read as error codes; others at a marked index are skipped.
    const auto* code = std::get_if<int64_t>(&args[index]);
    if (!code) continue;
    const std::string reason = std::generic_category().message(static_cast<int>(*code));
    // A reason that is valid UTF-8 is converted to CP1252 before it is appended after ": ".
    reasons += ": " + (IsValidUtf8(reason) ? Utf8ToCp1252(reason) : reason);
  }
  return reasons;
}

std::string THnxErrorSystem::MessageText(int32_t unit, int32_t local, const TObject* context,
                                         const TFormatArgs& args) {
  return MessageText(MessageNumber(unit, local), context, args);
}

int THnxErrorSystem::Show(const std::string& text, THnxMessageLevel level) {
  // Without OnDisplay, a confirmation is answered mrNo and every other level mrOk.
  if (OnDisplay) return OnDisplay(text, level);
  // No window toolkit in the core: the caller has logged the text already.
  return level == mlConfirmation ? mrNo : mrOk;
}

int THnxErrorSystem::DisplayMessage(int32_t unit, int32_t local, const std::string& extra,
                                    const TObject* context) {
  return DisplayMessageN(MessageNumber(unit, local), extra, context);
}

int THnxErrorSystem::DisplayMessageN(int32_t number, const std::string& extra,
                                     const TObject* context) {
  LogEnter("THnxErrorSystem.DisplayMessage");
  // Copied: a nested message shown from the callback reuses the fallback entry.
  const THnxErrorMessage entry = GetMessage(number, context);
  // The class name shown is the entry's owner class. DisplayMessageFmtN instead shows the
  // context's class.
  std::string text = ShowClassNames ? NumberClassHeader(entry.number, entry.ownerClass.name)
                                    : NumberHeader(entry.number);
  text += kCrLf;
  text += kCrLf;
  text += Translate(entry.text);
  if (!extra.empty()) text += std::string(kCrLf) + kCrLf + extra;
  // The text is logged before Show, so it is logged even if Show throws.
  LogLevel(LogLevelOfMessageLevel(entry.level), ClassName(), text);
  int result = mrNo;
  try {
    result = Show(text, entry.level);
  } catch (...) {
    // The leave entry is logged on the exception path as well; the exception is then rethrown
    // unchanged.
    LogLeave("THnxErrorSystem.DisplayMessage : Result = " + std::to_string(mrNo));
    throw;
  }
  LogLeave("THnxErrorSystem.DisplayMessage : Result = " + std::to_string(result));
  return result;
}

int THnxErrorSystem::DisplayMessageFmt(int32_t unit, int32_t local, const TFormatArgs& args,
                                       const TObject* context) {
  return DisplayMessageFmtN(MessageNumber(unit, local), args, context);
}

int THnxErrorSystem::DisplayMessageFmtN(int32_t number, const TFormatArgs& args,
                                        const TObject* context) {
  const THnxErrorMessage* found = StrictLookup(number, context);
  THnxErrorMessage entry;
  std::string body;
  if (!found) {
    // An unmatched number shows the no-text line at error level, with no arguments used.
    entry = PrepareFallback(number, NoTextMessage(), mlError);
    body = entry.text;
  } else {
    entry = *found;
    body = Translate(entry.text);
    try {
      body = Format(body, args) + SystemReasons(number, args);
    } catch (const EFormatError&) {
      LogError("DisplayMessageFmt",
               "Formatierungszeichen passen nicht zu Parametern bei Meldung Nr. " +
                   std::to_string(number));
    }
  }
  const std::string header = context && ShowClassNames
                                 ? NumberClassHeader(number, context->ClassName())
                                 : NumberHeader(number);
  // Here the message is shown first and logged afterwards.
  const int result = Show(header + kCrLf + kCrLf + body, entry.level);
  switch (entry.level) {
    case mlWarning: LogWarn(entry.ownerClass.name, body); break;
    case mlInformation:
    case mlConfirmation: LogDetail(entry.ownerClass.name, body); break;
    case mlError:
    case mlFatal: LogError(entry.ownerClass.name, body); break;
    // mlInvalid and unknown levels are shown but not logged.
    default: break;
  }
  return result;
}

void THnxErrorSystem::DisplayMessageAbort(int32_t unit, int32_t local, const std::string& extra,
                                          const TObject* context) {
  DisplayMessageAbortN(MessageNumber(unit, local), extra, context);
}

void THnxErrorSystem::DisplayMessageAbortN(int32_t number, const std::string& extra,
                                           const TObject* context) {
  std::string text = NumberHeader(number) + kCrLf + kCrLf + Translate(GetMessage(number, context).text);
  if (!extra.empty()) text += std::string(kCrLf) + kCrLf + extra;
  LogErrorObj(context, text);
  Show(text, mlError);
  // SilentAbort is thrown whatever Show returned.
  throw SilentAbort();
}

void THnxErrorSystem::DisplayMessageFmtAbort(int32_t unit, int32_t local, const TFormatArgs& args,
                                             const TObject* context) {
  DisplayMessageFmtAbortN(MessageNumber(unit, local), args, context);
}

void THnxErrorSystem::DisplayMessageFmtAbortN(int32_t number, const TFormatArgs& args,
                                              const TObject* context) {
  DisplayMessageFmtN(number, args, context);
  throw SilentAbort();
}

void THnxErrorSystem::ListMessages(std::vector<std::string>& list) const {
  for (const auto& entry : registry_) {
    std::string text = entry->text;
    // CR and LF become "_", so each entry stays on one line: "a\r\nb" becomes "a__b".
    std::replace(text.begin(), text.end(), '\r', '_');
    std::replace(text.begin(), text.end(), '\n', '_');
    list.push_back(std::to_string(entry->number) + ";" + std::to_string(entry->level) + ";" +
                   entry->ownerClass.name + ";" + text);
  }
}

THnxErrorSystem& ErrorSystem() {
  // The function-local static is created on first call, so other units' static initialisers can
  // register safely.
  static THnxErrorSystem instance;
  return instance;
}

namespace {

const bool kRegistered = [] {
  LogUnitInit("hnx_errorsystem");
  ErrorSystem().RegisterMessage(kUnitErrorSystem, 77, ClassRef<THnxErrorSystem>(), kNoText,
                                mlInformation);
  return true;
}();

}  // namespace

}  // namespace hnx
