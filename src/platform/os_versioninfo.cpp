/*
 * Turns a version-info item code into text built from the macros of hnx_version.h, and offers
 * shortcuts for the file version, the product version and the compiler text.
 */
#include "platform/os_versioninfo.h"

#include "hnx_version.h"

namespace hnx {

std::string GetVersionString(int item) {
  switch (item) {
    case viCompanyName:
      return HNX_COMPANY_NAME;
    case viFileDescription:
      // The product name and the suffix are adjacent string literals, so they are joined at
      // compile time.
      return HNX_PRODUCT_NAME " wire list converter";
    case viFileVersion:
      // File and product version share one macro, as do internal and original name, so each pair
      // always agrees.
      return HNX_VERSION_STRING;
    case viInternalName:
      return HNX_PROGRAM_NAME;
    case viLegalCopyright:
      return "Copyright (C) " HNX_COMPANY_NAME;
    case viOriginalFilename:
      return HNX_PROGRAM_NAME;
    case viProductName:
      return HNX_PRODUCT_NAME;
    case viProductVersion:
      return HNX_VERSION_STRING;
    default:
      return {};  // no comments item, and nothing outside 0..8
  }
}

std::string FileVersion() {
  return GetVersionString(viFileVersion);
}

std::string ProductVersion() {
  return GetVersionString(viProductVersion);
}

std::string CompilerText() {
  return HNX_COMPILER_TEXT;
}

}  // namespace hnx
