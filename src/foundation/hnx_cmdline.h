#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hnx {

// The program's arguments without its own path; main() stores them.
// The argc/argv form takes main()'s parameters and drops argv[0].
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::vector<std::string>& args);
const std::vector<std::string>& CommandLineArgs();

// Value of "-name=value" or "/name=value"; the name matches ignoring case, the
// value keeps its letters and length.
std::optional<std::string> GetParamValue(const std::string& name);

}  // namespace hnx
