// Starting programs and opening documents (posix_spawn, xdg-open).
#pragma once

#include <string>
#include <vector>

namespace hnx {

// Starts a program without waiting; true when it could be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& params,
                  const std::string& workingDir);
// Opens a document with its associated program (xdg-open). Returns 0 on
// success or an error code in the manner of ShellErrorText.
int OpenDocumentCode(const std::string& file);

}  // namespace hnx
