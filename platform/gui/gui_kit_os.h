#pragma once
// The kit's operating-system services: starting programs, the working
// directory, files and folders, environment variables, the command line and
// the clock. Programs are started through the run time's process start,
// never through a shell: a command line is split into the program and its
// arguments here, also when it asks for the command interpreter, so that no
// character of a file name or argument (";", "|", ">", "$", "*" ...) can
// change what is run. Failures set the kit's error (WKitLastError).

#include <array>
#include <string>
#include <vector>

namespace gui {

// ---------------------------------------------------------------- types

// Flags of IOsCommand (bits, combined by adding them).
enum CommandFlag : int {
  ProcSilent = 1,        // no window of its own (programs here never get one from the kit)
  ProcBlocked = 2,       // wait until the program ends; the windows are repainted meanwhile and take no input
  ProcInterpreter = 16,  // "through the command interpreter": the suite starts no shell, so the line is split
                         // by IOsSplitCommand's rules and its program is started directly, as without the flag
};

// Items of InfoOpSystem.
enum OpSystemItem : int {
  OsKind = 1,          // OsLinux here
  OsArgumentCount = 2, // arguments on the program's command line
  OsSeparator = 6,     // the character code of the path separator
};

// Values of InfoOpSystem(OsKind).
enum OpSystemKind : int {
  OsWindows = 6,
  OsLinux = 7,
};

// ---------------------------------------------------------------- programs

// Starts the program of a command line: words separated by blanks; a word in double quotes keeps
// its blanks, "" inside quotes and \" stand for a quote, and 2n backslashes before a quote for n.
// flags: CommandFlag bits. A program named without a folder is the suite's program beside the
// running one, else the one on the search path. A program that cannot be started sets ErrNoProgram.
void IOsCommand(const std::string& command, int flags = 0);

// Starts a program with its arguments as given.
void IOsCommand(const std::string& program, const std::vector<std::string>& args, int flags);

// The exit status of the last program waited for (-1 before any or when it could not be started).
int IOsExitStatus();

// The words of a command line as IOsCommand splits it.
std::vector<std::string> IOsSplitCommand(const std::string& command);

// ---------------------------------------------------------------- directories and files

// The current working directory.
void IOsDirName(std::string& directory);

// Makes a directory (trailing blanks dropped) the working directory; ErrNoFile when it cannot be.
void IOsDirChange(const std::string& directory);

// Makes a directory with the folders above it; ErrNoFile when it cannot be.
void IOsDirMake(const std::string& directory);

// The names (without folder) of the files of a directory (blank: the working one) that match a
// pattern of "*" and "?", sorted; count receives their number.
void IOsDirInfo(const std::string& directory, const std::string& pattern, std::vector<std::string>& names,
                int& count);

// Copies a file onto another name, replacing a file there (written under a temporary name first);
// ErrNoFile when it cannot be read or written.
void IOsCopyFile(const std::string& from, const std::string& to);

// Deletes a file; a missing file is no error, one that cannot be deleted sets ErrNoFile.
void IOsDeleteFile(const std::string& filename);

// The size in bytes of a file (-1 when there is none) and its last change: year, month, day, hour,
// minute, second in local time.
void IOsFileInfo(const std::string& filename, long long& size, std::array<int, 6>& changed);

// ---------------------------------------------------------------- environment

// The value of an environment variable; blank when it is not set.
void IOsVariable(const std::string& name, std::string& value);

// Argument n of the program's command line (0 the program); blank past the end.
void IOsArgument(int n, std::string& argument);

// An OpSystemItem; 0 for other items.
int InfoOpSystem(int item);

// The local date and time.
void IOsDate(int& year, int& month, int& day);
void IOsTime(int& hour, int& minute, int& second);

}  // namespace gui
