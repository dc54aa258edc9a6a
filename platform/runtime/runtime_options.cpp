// The options "--help" and "--version" of every program.

#include "runtime_options.h"

#include <cstdio>

#ifndef SUITE_VERSION
#define SUITE_VERSION "unknown"
#endif

namespace runtime_options {

std::string_view suite_version() { return SUITE_VERSION; }

std::string version_line(const char* argv0) {
  std::string_view program = argv0 != nullptr ? argv0 : "";
  // For "/opt/bin/tool" the last slash is at 8, so 9 characters go and "tool" stays.
  if (const std::size_t slash = program.find_last_of('/'); slash != std::string_view::npos)
    program.remove_prefix(slash + 1);
  // Reached with a null or empty argv[0], or one that ends in "/".
  if (program.empty()) program = "quarvel";
  return std::string(program) + " (Quarvel suite) " + std::string(suite_version());
}

bool answered(int argc, const char* const* argv, const std::function<void()>& write_usage) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return false;
  const std::string_view first = argv[1];
  if (first == "--version") {
    std::puts(version_line(argv[0]).c_str());
  } else if (first == "--help" || first == "-h") {
    write_usage();
  } else {
    // Any other first argument is left to the caller, with nothing written.
    return false;
  }
  std::fflush(stdout);
  return true;
}

bool answered(int argc, const char* const* argv, std::string_view usage) {
  // The lambda runs before this call returns, so the captured view needs to live no longer than
  // that.
  return answered(argc, argv, [usage] {
    // Written by length, as a string_view need not end in a null character.
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    if (!usage.empty() && usage.back() != '\n') std::fputc('\n', stdout);
  });
}

}  // namespace runtime_options
