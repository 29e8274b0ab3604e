// What the overview of conversion schemes does to a scheme, without a window:
// rename it, copy it with its column mappings and print options under a new
// name, delete it with them. Each is one transaction: on a failure the
// database and the module are left as they were and the exception passes on.
#pragma once

#include <cstdint>
#include <string>

#include "settings/editor_rules.h"

namespace hnx {

class TDBConvertSchemes;

// A name for the current scheme (rename) or for a new one (copy): required,
// at most the column's 50 characters, and no other scheme may have it
// (compared trimmed, ignoring case). exceptCurrent: the current scheme's own
// name is allowed (a rename that changes only the letter case).
TEditorCheck CheckSchemeName(TDBConvertSchemes& schemes, const std::string& name,
                             bool exceptCurrent);
// Renames the current scheme (name trimmed). Raises EIAppError for a name
// that CheckSchemeName refuses.
void RenameScheme(TDBConvertSchemes& schemes, const std::string& newName);
// Stores a copy of the current scheme, its column mappings and print options
// under the new name; the copy becomes current. Answers its MainID.
int64_t CopyScheme(TDBConvertSchemes& schemes, const std::string& newName);
// Deletes the current scheme with its column mappings and print options.
void DeleteScheme(TDBConvertSchemes& schemes);

}  // namespace hnx
