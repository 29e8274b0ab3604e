/*
 * Registers the process starter's messages at startup, turns result codes of the document opener
 * into translated explanations, and passes help viewer requests to a bound handler. OpenDocument
 * treats code 0 from OpenDocumentCode as success and shows any other code through the error system
 * with ShellErrorText's text. The help viewer's display methods end in Fire.
 */
#include "foundation/hnx_helpsys.h"

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "platform/os_process.h"

namespace hnx {

namespace {

constexpr int32_t kUnitProcessStarter = 265;

// Evaluated once during this file's static initialisation, registering messages 1 to 4 of unit 265
// with TObject as their owner.
const bool kRegistered = [] {
  THnxErrorSystem& es = ErrorSystem();
  const TClassRef owner = ClassRef<TObject>();
  es.RegisterMessage(kUnitProcessStarter, 1, owner, HNX_TEXT("Error %d opening %s\r\n\r\n%s"), mlError);
  es.RegisterMessage(kUnitProcessStarter, 2, owner, HNX_TEXT("Process \"%s\" cancelled"), mlError);
  es.RegisterMessage(kUnitProcessStarter, 3, owner,
                     HNX_TEXT("Process %s was not terminated in time, Cancel?"), mlConfirmation);
  es.RegisterMessage(kUnitProcessStarter, 4, owner, HNX_TEXT("Error starting process %s\r\n\r\n%s"),
                     mlError);
  return true;
}();

// A prefixed entry gets a leading line about calling a Windows process before its own text.
struct TShellError {
  int code;
  bool prefixed;
  const char* text;
};

constexpr TShellError kShellErrors[] = {
    {0, false, HNX_TEXT("Not enough memory or resources to complete operation")},
    {2, false, HNX_TEXT("The requested file or its associated viewer could not be found!")},
    {3, false, HNX_TEXT("Path to file could not be found.")},
    {5, true, HNX_TEXT("No accessrights on file!")},
    {8, true, HNX_TEXT("Not enough memory to complete operation")},
    {11, true, HNX_TEXT("Viewer could not be started!")},
    {26, false, HNX_TEXT("Locking/Sharing problem. Maybe the file is already in use.")},
    {27, true, HNX_TEXT("Incomplete filename")},
    {28, true, HNX_TEXT("The DDE transaction could not be completed")},
    {29, true, HNX_TEXT("DDE transaction failed")},
    {30, true, HNX_TEXT("Error while accessing DDE")},
    {31, true, HNX_TEXT("File extension not associated with an application")},
};

}  // namespace

// Code 5 gives the prefix line, CR LF and the access-rights text, while an unlisted code such as
// 99 gives the numbered fallback. ShortText then cuts the result.
std::string ShellErrorText(int code) {
  std::string text;
  bool known = false;
  for (const TShellError& entry : kShellErrors) {
    if (entry.code != code) continue;
    known = true;
    if (entry.prefixed) text = Translate("Error while calling a Windows-process:") + "\r\n";
    text += Translate(entry.text);
    break;
  }
  if (!known) text = Format(Translate("Error no. %d while calling a Windows-process"), {int64_t{code}});
  return ShortText(text);
}

bool OpenDocument(const std::string& file, const std::string& extra) {
  const int code = OpenDocumentCode(file);
  if (code == 0) return true;
  ErrorSystem().DisplayMessageFmtAbortN(kMsgOpenDocumentError,
                                        {int64_t{code}, file, ShellErrorText(code)});
}

void THnxHelpSystem::Fire(uint16_t command, int32_t data) {
  // Without a handler the request is dropped; callHelp starts out true.
  if (!OnHelpRequest) return;
  bool callHelp = true;
  OnHelpRequest(command, data, callHelp);
}

}  // namespace hnx
