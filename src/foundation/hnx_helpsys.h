// The help viewer, the help process that opens the manual, and the process
// starter's explanations and messages (unit 265). The viewer turns every help
// request of the window framework into one help event; the windowed program
// binds that event and answers it by opening the manual.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/hnx_object.h"

namespace hnx {

// Messages of the process starter.
constexpr int32_t kMsgOpenDocumentError = 26501;
constexpr int32_t kMsgProcessCancelled = 26502;
constexpr int32_t kMsgProcessNotTerminated = 26503;
constexpr int32_t kMsgStartProcessError = 26504;

// The explanation of a result code of the open operation (cut to 255 characters).
std::string ShellErrorText(int code);

// Opens a document with the desktop's handler and waits for the handler's
// answer (up to a few seconds). On failure shows message 26501 (code, file,
// explanation) and raises the silent abort. The extra parameters are not
// passed on: the opener takes the document alone. May take seconds: the
// windowed program calls it off the window's thread.
bool OpenDocument(const std::string& file, const std::string& extra = std::string());

// The help viewer. Every request ends in one help event (command 3 and the
// context number); without a bound handler nothing happens.
class THnxHelpSystem : public TObject {
 public:
  // command, data, in/out call-help flag -> handled
  using THelpHandler = std::function<bool(uint16_t command, int32_t data, bool& callHelp)>;

  THelpHandler OnHelpRequest;

  std::string GetViewerName() const { return {}; }
  int UnderstandsKeyword(const std::string& keyword) const { return 1; }
  std::vector<std::string> GetHelpStrings(const std::string& keyword) const { return {"WauWau"}; }
  bool CanShowTableOfContents() const { return true; }
  void ShowTableOfContents() { Fire(3, 0); }
  void ShowHelp(const std::string& keyword) { Fire(3, 0); }
  void NotifyID(int identifier) { viewerId_ = identifier; }
  void SoftShutDown() {}
  void ShutDown() {}
  bool UnderstandsTopic(const std::string& topic) const { return true; }
  void DisplayTopic(const std::string& topic) { Fire(3, 0); }
  bool UnderstandsContext(int context, const std::string& file) const { return true; }
  void DisplayHelpByContext(int context, const std::string& file) { Fire(3, context); }

  int ViewerId() const { return viewerId_; }

 private:
  void Fire(uint16_t command, int32_t data);

  int viewerId_ = 0;
};

// Opens one help file with its associated program.
class THelpProcess : public TObject {
 public:
  explicit THelpProcess(std::string helpFile) : HelpFile(std::move(helpFile)) {}
  bool Open() { return OpenDocument(HelpFile); }

  std::string HelpFile;
};

}  // namespace hnx
