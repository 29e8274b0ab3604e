/*
 * Checks the version texts. The eight items looped over are never empty, while viComments and the
 * numbers -1 and 9 give empty text. Both version getters equal the build's version string, and the
 * compiler text names GNU C++.
 */
#include "platform/os_versioninfo.h"

#include <gtest/gtest.h>

#include "hnx_version.h"

namespace hnx {
namespace {

TEST(GetVersionString, NineItemsByNumber) {
  for (int item : {viCompanyName, viFileDescription, viFileVersion, viInternalName,
                   viLegalCopyright, viOriginalFilename, viProductName, viProductVersion}) {
    EXPECT_FALSE(GetVersionString(item).empty()) << item;
  }
  EXPECT_EQ(GetVersionString(viComments), "");
  EXPECT_EQ(GetVersionString(-1), "");
  EXPECT_EQ(GetVersionString(9), "");
  EXPECT_EQ(FileVersion(), HNX_VERSION_STRING);
  EXPECT_EQ(ProductVersion(), HNX_VERSION_STRING);
  EXPECT_EQ(GetVersionString(viProductName), HNX_PRODUCT_NAME);  // names the manual file
  EXPECT_NE(CompilerText().find("GNU C++"), std::string::npos);
}

}  // namespace
}  // namespace hnx
