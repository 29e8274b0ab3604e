// Starting programs and opening documents (posix_spawn, xdg-open).
#pragma once

#include <string>
#include <vector>

namespace hnx {

// Starts a program without waiting; true when it could be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& params,
                  const std::string& workingDir);
// Opens a document with the desktop's handler (xdg-open) and waits up to
// waitMs for the handler's exit status. Returns 0 when the handler succeeded
// (or still runs after waitMs: it then shows the document itself), else an
// error code in the manner of ShellErrorText: 2 file not found, 31 no
// handler, 11 the handler failed, 5 access denied, 8 out of resources.
int OpenDocumentCode(const std::string& file, int waitMs = 5000);
// Splits a command into words: blanks separate, double or single quotes keep
// blanks inside a word, a backslash outside single quotes takes the next
// character literally. Empty for a blank command.
std::vector<std::string> SplitCommandLine(const std::string& command);

}  // namespace hnx
