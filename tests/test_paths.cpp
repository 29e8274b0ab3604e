/*
 * Returns the test data and build folders from the macros HNX_TEST_DATA_DIR and HNX_BINARY_DIR.
 */
#include "test_support.h"

namespace hnx::test {

std::string TestDataDir() { return HNX_TEST_DATA_DIR; }
std::string BinaryDir() { return HNX_BINARY_DIR; }

}  // namespace hnx::test
