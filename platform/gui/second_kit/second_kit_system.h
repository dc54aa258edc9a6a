#pragma once
// The second kit's start-up, program start, file services and small
// helpers of the two 32-bit programs.

#include <array>
#include <string>
#include <vector>

namespace second_kit {

// The last-write time of a file: date "CCYYMMDD", time "hhmmss", and year, month, day, 0,
// hour, minute, second, millisecond.
struct FileTime {
  std::string date = {};
  std::string time = {};
  std::array<int, 8> values = {};
};

// Starts the kit with the program's command line; later calls do nothing.
void initialize_realwin(int argc = 0, char** argv = nullptr);

// Starts the program of a command line (the program and its arguments, separated by blanks,
// each may be enclosed in double quotes), never through a shell; with wait, returns when it
// has ended. Returns 1 when it was started. A program that cannot be started is reported in a
// message box, or, when error is given, by error = 1 (else 0). With wait and status, status
// receives the program's exit code.
int spawn(const std::string& command, bool wait = false, int* error = nullptr, int* status = nullptr);

// Copies a file over target; false when it cannot.
bool copy_file(const std::string& source, const std::string& target);

// Deletes the files of the current directory (or of the pattern's folder) that match the
// pattern ("*" and "?" wildcards); returns how many.
int delete_file(const std::string& pattern);

// The names of the current directory's files that match the pattern, in name order; a pattern
// ending in "." matches the names without an extension.
std::vector<std::string> get_directory_list(const std::string& pattern);

// The last-write time of a file; false (and time unchanged) when it does not exist.
bool get_file_time(const std::string& file, FileTime& time);

// The text in lower or upper case (ASCII letters).
std::string lower_case(const std::string& text);
std::string upper_case(const std::string& text);

// A colour value red + 256 green + 65536 blue.
int rgb(int red, int green, int blue);

// The three flag values or-ed together.
int add_bit_3(int a, int b, int c);

// Accepts any arguments and does nothing: keeps the compiler quiet about unused ones.
template <class... Arguments>
void no_integer_warning(const Arguments&...) {}

// Waits the given seconds while the windows keep working: they are repainted and the buttons of
// modeless dialogs run their callbacks; the other input waits for the message loop.
void wait(double seconds);

// Shows a help file in the kit's help viewer.
void show_help(const std::string& file);

}  // namespace second_kit
