// The options that every program of the suite answers before it does anything
// else: "--help" (or "-h") writes its usage and "--version" one line with the
// suite's version, both on standard output, and the program then ends with
// status 0, having read no file, written none and opened no window.
#ifndef RUNTIME_OPTIONS_H
#define RUNTIME_OPTIONS_H

#include <functional>
#include <string>
#include <string_view>

namespace runtime_options {

// The suite's version, as "--version" gives it.
std::string_view suite_version();
// The line that "--version" writes: "<program> (Quarvel suite) <version>",
// the program named by the last component of argv[0].
std::string version_line(const char* argv0);
// True when the first argument was "--help", "-h" or "--version" and is
// answered: the usage text (or what write_usage writes) or the version line.
// The caller then returns 0 from main.
bool answered(int argc, const char* const* argv, std::string_view usage);
bool answered(int argc, const char* const* argv, const std::function<void()>& write_usage);

}  // namespace runtime_options

#endif  // RUNTIME_OPTIONS_H
