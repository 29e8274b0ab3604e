// The zip archive of the data directory ("Copy convert schemes to desktop").
#pragma once

#include <string>

#include "foundation/hnx_format.h"

namespace hnx {

// "hnx_schemas_" + yyyy_mm_dd_hh_nn_ss + ".zip".
std::string ArchiveFileName(TDateTime when);

// Packs every file below the folder, recursively, under its path relative to
// the folder ("cabledata/job/A.job"). The archive is written to a temporary
// file and renamed into place, so a failure leaves no partial archive; it
// raises std::runtime_error naming the file and the reason. Symbolic links to
// folders are not followed; the archive itself is never packed. Answers the
// number of files packed.
int ArchiveDirectory(const std::string& folder, const std::string& zipFile);

}  // namespace hnx
