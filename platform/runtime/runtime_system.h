// System services of the run time: the command line, environment variables,
// the local date and time, the CPU time of the process, the suite's folders of
// programs and data, starting programs, the few file-system queries the run
// time needs, and which pages of the process's memory were ever written.
//
// Paths given by users may use "/" or "\\" as separators; the routines that take
// a path normalise it with native_path first, which keeps a backslash of a
// name that is there as given. Programs are started directly,
// never through a command shell, so arguments reach them exactly as given.
// No routine throws.
#ifndef RUNTIME_SYSTEM_H
#define RUNTIME_SYSTEM_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime_system {

// The local date and time as one reading of the clock.
struct date_time {
  std::array<int, 8> values{};  // year, month, day, UTC offset in minutes, hour, minute, second, millisecond
  std::string date;             // "CCYYMMDD"
  std::string time;             // "hhmmss.sss"
  std::string zone;             // "+hhmm" or "-hhmm", the offset from UTC
};

// ---------------------------------------------------------------- command line

// Records the program's command line; every main() calls it first.
void set_command_line(int argc, const char* const* argv);
// The number of arguments after the program name.
int command_argument_count();
// Argument i (0 is the program name); empty past the end or before set_command_line.
std::string get_command_argument(int i);
// The whole command line: program name and arguments joined by one blank.
std::string get_command();
// Whether the first argument asks for the program's usage: "--help" or "-h".
bool help_requested(int argc, const char* const* argv);

// ---------------------------------------------------------------- environment

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> get_environment_variable(std::string_view name);

// ---------------------------------------------------------------- clocks

// The current local date and time.
date_time date_and_time();
// The CPU time used by the process so far, in seconds.
double cpu_time();
// Seconds from an arbitrary origin on a clock that never goes back: the
// difference of two readings is the time that elapsed between them, whatever
// happens to the time of day.
double elapsed_seconds();

// ---------------------------------------------------------------- the suite's folders

// The folder of the running program, where the install puts the suite's
// programs side by side; with a trailing "/". Empty when the system cannot tell.
std::string suite_bin_directory();
// The suite's data folder, with a trailing "/": the one the install put beside
// the programs' folder (<prefix>/share/quarvel), else the share/quarvel of the
// nearest folder above the running program (a build tree's copy). Empty when
// there is none.
std::string suite_data_directory();
// The program that starting name runs: a name without "/" is the suite's
// program of that name in suite_bin_directory() when it is there, else the name
// as given (looked for on PATH as it starts); a name with "/" is itself.
std::string suite_program(std::string_view name);
// The file that starting name would run: suite_program's file when it is an
// executable, else the first executable of that name on PATH; empty when none.
std::string find_program(std::string_view name);

// ---------------------------------------------------------------- programs

// Starts a program (resolved by suite_program, so a bare name is the suite's
// program beside the running one, else found on PATH) with the given
// arguments, without a shell. With wait, waits for it to end and stores its exit
// code in exit_status (128 + the signal number when a signal ended it). Without
// wait, the program runs on detached and is never left as a zombie. Returns
// whether the program was started.
bool execute_program(const std::string& program, const std::vector<std::string>& args, bool wait,
                     int* exit_status = nullptr);
// Starts a program as execute_program does, with its standard output written
// to output_file (created, or emptied when it exists), and waits for it to end;
// exit_status as for execute_program. Returns whether the program was started
// (false also when the output file cannot be opened).
bool execute_program_to_file(const std::string& program, const std::vector<std::string>& args,
                             std::string_view output_file, int* exit_status = nullptr);

// A file path handed to another program as one of its arguments, so that it
// reads as a file whatever its first characters ("-" of an option, "name:" of
// a format prefix): native, and with "./" in front of a relative path.
std::string file_argument(std::string_view path);

// Opens a document with the viewer that the desktop associates with its kind
// (the desktop's opener, xdg-open, started without a shell with the path as
// its one argument) and waits for the opener to end. False when the file does
// not exist, when there is no opener, or when the opener found no viewer.
bool open_document(std::string_view path);

// ---------------------------------------------------------------- files and directories

// The path with every "\\" turned into "/", but as given when it names
// something that is there, or when the folder it names that way is missing
// and the folder it stands in holds a name that begins as it does up to its
// last backslash (a report beside a\\b_c.cif): there a backslash is a
// character of the name.
std::string native_path(std::string_view path);
// True when the path names an existing file that is not a directory.
bool file_exists(std::string_view path);
// True when the path names an existing directory.
bool directory_exists(std::string_view path);
// The current working directory (empty when it cannot be read).
std::string current_directory();
// Makes the path the current working directory; false when that fails.
bool change_directory(std::string_view path);


// ---------------------------------------------------------------- memory

// The size of a page of memory, in bytes.
std::size_t page_size();
// For each page that the bytes from start on reach, from the page holding
// start, whether the process has it in memory or swapped out: a page of
// private memory that is neither was never written since it was mapped, and
// reads as zero. Empty when the system cannot tell.
std::vector<bool> pages_in_use(const void* start, std::size_t bytes);

}  // namespace runtime_system

#endif
