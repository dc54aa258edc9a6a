#include "runtime_system.h"

#include <fcntl.h>
#include <spawn.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace runtime_system {

namespace {

std::vector<std::string> command_line;

// The value right-justified in width decimal digits with leading zeros.
std::string digits(int value, int width) {
  std::string text(width, '0');
  for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) text[i] = char('0' + value % 10);
  return text;
}

// The argument vector of a child: program name, arguments, terminating null.
std::vector<char*> child_argv(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// Starts the program directly (no shell); true when it was started.
bool spawn(const char* program, char* const* argv, pid_t& pid,
           const posix_spawn_file_actions_t* actions = nullptr) {
  return posix_spawnp(&pid, program, actions, nullptr, argv, environ) == 0;
}

// Waits for that one child to end; false when it cannot be waited for.
bool wait_for(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return true;
}

// The exit code of an ended child, 128 + the signal when a signal ended it.
int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts the program from an intermediate child that ends at once, so the
// program is adopted by the system and reaped there; only that intermediate,
// known by its own id, is waited for here.
bool spawn_detached(const char* program, char* const* argv) {
  pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    pid_t pid;
    _exit(spawn(program, argv, pid) ? 0 : 127);
  }
  int status;
  return wait_for(middle, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The result of stat on the normalised path, or false when there is none.
bool stat_path(std::string_view path, struct stat& st) { return ::stat(native_path(path).c_str(), &st) == 0; }

// True when the path names a file, not a directory, that may be run.
bool executable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The folder's path with one trailing "/".
std::string with_separator(const std::filesystem::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace

void set_command_line(int argc, const char* const* argv) { command_line.assign(argv, argv + argc); }

int command_argument_count() { return command_line.empty() ? 0 : int(command_line.size()) - 1; }

std::string get_command_argument(int i) {
  if (i < 0 || i >= int(command_line.size())) return {};
  return command_line[i];
}

std::string get_command() {
  std::string line;
  for (const std::string& word : command_line) line += (line.empty() ? "" : " ") + word;
  return line;
}

bool help_requested(int argc, const char* const* argv) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return false;
  const std::string_view first = argv[1];
  return first == "--help" || first == "-h";
}

std::optional<std::string> get_environment_variable(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

date_time date_and_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tzset();
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const int offset = int(local.tm_gmtoff / 60);
  const int millisecond = int(now.tv_nsec / 1000000);
  date_time dt;
  dt.values = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, offset,
               local.tm_hour,        local.tm_min,     local.tm_sec,  millisecond};
  dt.date = digits(dt.values[0], 4) + digits(dt.values[1], 2) + digits(dt.values[2], 2);
  dt.time = digits(local.tm_hour, 2) + digits(local.tm_min, 2) + digits(local.tm_sec, 2) + "." +
            digits(millisecond, 3);
  dt.zone = (offset < 0 ? "-" : "+") + digits(std::abs(offset) / 60, 2) + digits(std::abs(offset) % 60, 2);
  return dt;
}

double cpu_time() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return double(used.tv_sec) + 1.0e-9 * double(used.tv_nsec);
}

double elapsed_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + 1.0e-9 * double(now.tv_nsec);
}

std::string suite_bin_directory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return {};
  return with_separator(program.parent_path());
}

std::string suite_data_directory() {
  const std::string bin = suite_bin_directory();
  if (bin.empty()) return {};
  const std::filesystem::path installed = (std::filesystem::path(bin) / SUITE_DATA_FROM_BIN).lexically_normal();
  if (directory_exists(installed.string())) return with_separator(installed);
  std::filesystem::path folder = std::filesystem::path(bin).parent_path();
  for (;;) {
    const std::filesystem::path candidate = folder / "share" / "quarvel";
    if (directory_exists(candidate.string())) return with_separator(candidate);
    if (folder == folder.root_path() || !folder.has_parent_path()) return {};
    folder = folder.parent_path();
  }
}

std::string suite_program(std::string_view name) {
  const std::string native = native_path(name);
  if (native.empty() || native.find('/') != std::string::npos) return native;
  const std::string bin = suite_bin_directory();
  if (!bin.empty() && executable_file(bin + native)) return bin + native;
  return native;
}

std::string find_program(std::string_view name) {
  const std::string program = suite_program(name);
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) return executable_file(program) ? program : std::string();
  const std::string path = get_environment_variable("PATH").value_or("");
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t end = std::min(path.find(':', from), path.size());
    // An empty entry of PATH is the working folder.
    const std::string folder = end > from ? path.substr(from, end - from) : std::string(".");
    if (executable_file(folder + "/" + program)) return folder + "/" + program;
    from = end + 1;
  }
  return {};
}

bool execute_program(const std::string& program, const std::vector<std::string>& args, bool wait,
                     int* exit_status) {
  std::vector<std::string> words{suite_program(program)};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = child_argv(words);
  // What was written so far reaches the terminal and the files before the child runs.
  std::fflush(nullptr);
  if (!wait) return spawn_detached(argv[0], argv.data());
  pid_t pid;
  if (!spawn(argv[0], argv.data(), pid)) return false;
  int status;
  const int code = wait_for(pid, status) ? exit_code(status) : -1;
  if (exit_status != nullptr) *exit_status = code;
  return true;
}

bool execute_program_to_file(const std::string& program, const std::vector<std::string>& args,
                             std::string_view output_file, int* exit_status) {
  std::vector<std::string> words{suite_program(program)};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = child_argv(words);
  const std::string output = native_path(output_file);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  bool started = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC, 0644) == 0;
  std::fflush(nullptr);
  pid_t pid;
  started = started && spawn(argv[0], argv.data(), pid, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status;
  const int code = wait_for(pid, status) ? exit_code(status) : -1;
  if (exit_status != nullptr) *exit_status = code;
  return true;
}

bool open_document(std::string_view path) {
  if (!file_exists(path)) return false;
  int status = -1;
  return execute_program("xdg-open", {file_argument(path)}, true, &status) && status == 0;
}

std::string file_argument(std::string_view path) {
  const std::string native = native_path(path);
  if (native.starts_with('/') || native.starts_with("./") || native.starts_with("../")) return native;
  return "./" + native;
}

namespace {

// The folder a path stands in: "." for a bare name.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : name.substr(0, slash);
}

// The path with each "\\" turned into "/" where the text before it names a
// folder that is there (or none, the root), or where "." or ".." stands
// before or after it: a name of a folder that is there with a backslash in
// the name of its file.
std::string separated_where_folders_are(std::string native) {
  struct stat st;
  const auto dots = [](std::string_view part) { return part == "." || part == ".."; };
  for (std::size_t p = native.find('\\'); p != std::string::npos; p = native.find('\\', p + 1)) {
    const std::string folder = native.substr(0, p);
    const std::size_t start = folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/') + 1;
    const std::size_t end = std::min(native.find_first_of("/\\", p + 1), native.size());
    if (folder.empty() || dots(std::string_view(folder).substr(start)) ||
        dots(std::string_view(native).substr(p + 1, end - p - 1)) ||
        (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
      native[p] = '/';
  }
  return native;
}

// The folder of the path holds a name that begins as the path's own name
// does up to its last backslash (a\\b_c.cif beside a\\b_c_report.txt).
bool beside_a_name_of_backslashes(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t last = base.find_last_of('\\');
  if (last == std::string::npos) return false;
  const std::string stem = base.substr(0, last + 1);
  DIR* folder = ::opendir(folder_of(path).c_str());
  if (!folder) return false;
  bool found = false;
  for (const dirent* e = ::readdir(folder); e && !found; e = ::readdir(folder))
    found = std::string_view(e->d_name).starts_with(stem);
  ::closedir(folder);
  return found;
}

}  // namespace

std::string native_path(std::string_view path) {
  std::string native(path);
  if (native.find('\\') == std::string::npos) return native;
  // A name that is there as it is given names that file, its backslashes
  // characters of the name; so does one whose backslashes separate the
  // folders that are there.
  struct stat st;
  if (::lstat(native.c_str(), &st) == 0) return native;
  const std::string partly = separated_where_folders_are(native);
  if (partly != native && ::lstat(partly.c_str(), &st) == 0) return partly;
  // Elsewhere a backslash separates folders, as users of both kinds of
  // system write them, but for a name beside one of the first kind (its
  // report, its copy) in a folder where the others are not there.
  std::string separated = native;
  for (char& c : separated)
    if (c == '\\') c = '/';
  if (::stat(folder_of(separated).c_str(), &st) == 0) return separated;
  return beside_a_name_of_backslashes(partly) ? partly : separated;
}

bool file_exists(std::string_view path) {
  struct stat st;
  return stat_path(path, st) && !S_ISDIR(st.st_mode);
}

bool directory_exists(std::string_view path) {
  struct stat st;
  return stat_path(path, st) && S_ISDIR(st.st_mode);
}

std::string current_directory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(2 * buffer.size());
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool change_directory(std::string_view path) { return chdir(native_path(path).c_str()) == 0; }

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

std::vector<bool> pages_in_use(const void* start, std::size_t bytes) {
  // The kernel's page map of the process: one 64-bit entry a page, bit 63
  // present, bit 62 swapped out.
  static const int map = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (map < 0 || bytes == 0) return {};
  const std::size_t page = page_size();
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t pages = (first + bytes - 1) / page - first / page + 1;
  std::vector<std::uint64_t> entries(pages);
  const off_t at = static_cast<off_t>(first / page * sizeof(std::uint64_t));
  const std::size_t length = pages * sizeof(std::uint64_t);
  if (::pread(map, entries.data(), length, at) != static_cast<ssize_t>(length)) return {};
  constexpr std::uint64_t present = std::uint64_t{1} << 63, swapped = std::uint64_t{1} << 62;
  std::vector<bool> in_use(pages);
  for (std::size_t i = 0; i < pages; ++i) in_use[i] = (entries[i] & (present | swapped)) != 0;
  return in_use;
}

}  // namespace runtime_system
