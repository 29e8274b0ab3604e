/*
 * Keeps the arguments in a function-local static vector, built on first call. SetCommandLine fills
 * it; CommandLineArgs and GetParamValue read it.
 */
#include "foundation/hnx_cmdline.h"

#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

std::vector<std::string>& Args() {
  static std::vector<std::string> args;
  return args;
}

const bool kInitialised = [] {
  LogUnitInit("hnx_cmdline");
  return true;
}();

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to drop the program path; a null entry becomes an empty string.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  SetCommandLine(args);
}

void SetCommandLine(const std::vector<std::string>& args) {
  Args() = args;
}

const std::vector<std::string>& CommandLineArgs() {
  return Args();
}

std::optional<std::string> GetParamValue(const std::string& name) {
  const std::string target = name + "=";
  for (const std::string& arg : Args()) {
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    const std::string_view rest = std::string_view(arg).substr(1);
    // Only the name ignores case: values such as file paths keep their letters and length.
    if (rest.size() >= target.size() && SameText(rest.substr(0, target.size()), target)) {
      // Example: name "out" with "-Out=C:\A" gives "C:\A". The first matching argument wins, and
      // "-out" without "=" never matches.
      return std::string(rest.substr(target.size()));
    }
  }
  return std::nullopt;
}

}  // namespace hnx
