#include "runtime_units.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "runtime_system.h"

namespace runtime_units {

using namespace runtime_iostat;

namespace {

enum class transfer { none, read, write };
enum class kind { lines, records, bytes };

// One entry of the table.
struct unit_state {
  bool connected = false;
  bool standard = false;  // a standard stream: never closed, truncated or renamed
  std::FILE* fp = nullptr;
  std::string name;  // as opened, separators normalised
  std::string path;  // absolute: the file the unit stands for
  bool formatted = true;
  bool stream = false;
  bool can_read = true;
  bool can_write = true;
  bool scratch = false;
  bool copy_on_write = false;  // fp reads the original; the first write turns to temp_path
  std::string temp_path;       // the temporary sibling that close renames over path
  bool unnamed = false;        // the temporary has no name until close links it beside path
  bool created = false;        // the file did not exist: the unit made it and writes it directly
  bool in_place = false;       // the file itself is written, record by record (open_options::in_place)
  bool fresh = false;          // the file is new and empty, and nothing was done on it yet
  std::string write_error;     // the system's reason for the first write that failed; empty: none
  transfer last = transfer::none;
  bool at_end = false;  // the last read met the end of the file
  std::unique_ptr<char[]> buffer;  // the stream's buffer when the unit writes a file (write_buffer)
};

// The options of an open, checked.
struct connection {
  std::string status;
  bool formatted = true;
  bool stream = false;
  bool append = false;
  bool can_read = true;
  bool can_write = true;
  bool in_place = false;
};

// The table of units: an entry is made when its unit is first named, so
// that a run touches the entries of the units it uses alone. Iterating visits
// the entries made, in the order of their units.
class unit_table {
 public:
  unit_state& operator[](int unit) {
    unit_state*& entry = entries_[std::size_t(unit)];
    if (entry == nullptr) entry = new unit_state();
    return *entry;
  }
  // The entry of a unit, or nullptr when none was made.
  unit_state* find(int unit) const { return entries_[std::size_t(unit)]; }

  class iterator {
   public:
    using value_type = unit_state;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(unit_state* const* at, unit_state* const* end) : at_(at), end_(end) { skip(); }
    unit_state& operator*() const { return **at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void skip() {
      while (at_ != end_ && *at_ == nullptr) ++at_;
    }
    unit_state* const* at_ = nullptr;
    unit_state* const* end_ = nullptr;
  };
  iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
  iterator end() const { return {entries_.data() + entries_.size(), entries_.data() + entries_.size()}; }

 private:
  std::array<unit_state*, max_unit + 1> entries_{};
};

// The files whose writing failed and that no caller has taken yet.
std::vector<write_failure>& pending_failures() {
  static auto* const list = new std::vector<write_failure>();
  return *list;
}

// Says on standard error which files could not be written, and forgets them;
// true when there were any.
bool report_write_failures() {
  const std::vector<write_failure> failures = take_write_failures();
  for (const write_failure& f : failures)
    std::fprintf(stderr, " => Error writing file: %s (%s)\n", f.name.c_str(), f.reason.c_str());
  std::fflush(stderr);
  return !failures.empty();
}

// The exit handler: the units still open are closed (kept), and the files
// that could not be written are named.
void close_at_exit() {
  close_all_units();
  report_write_failures();
}

// Connects a table entry to a standard stream.
void connect_standard(unit_state& u, std::FILE* fp, bool input) {
  u.connected = true;
  u.standard = true;
  u.fp = fp;
  u.can_read = input;
  u.can_write = !input;
}

// The table with its preconnected units; made once, never destroyed, so that
// the exit handler and late writers always find it.
unit_table* make_table() {
  auto* table = new unit_table();
  connect_standard((*table)[0], stderr, false);
  connect_standard((*table)[5], stdin, true);
  connect_standard((*table)[6], stdout, false);
  std::atexit(close_at_exit);
  return table;
}

// The table of units.
unit_table& units() {
  static unit_table* const table = make_table();
  return *table;
}

// True for a unit number inside the table.
bool valid_unit(int unit) { return unit >= min_unit && unit <= max_unit; }

// Stores the message (when asked for) and returns the code.
int fail(int code, std::string* iomsg, const std::string& text) {
  if (iomsg != nullptr) *iomsg = text;
  return code;
}

// "unit N", as messages name a unit.
std::string unit_text(int unit) { return "unit " + std::to_string(unit); }

// The system's reason for the last refused call.
std::string system_text() { return std::strerror(errno); }

// The file of a unit as messages name it.
std::string file_label(const unit_state& u) {
  if (!u.standard) return "\"" + u.name + "\"";
  return u.fp == stdin ? "standard input" : u.fp == stdout ? "standard output" : "standard error";
}

// The error of a refused system call on the unit's file, with the system's reason.
int refused(int code, std::string* iomsg, std::string_view what, const unit_state& u) {
  const std::string reason = system_text();
  return fail(code, iomsg, std::string(what) + " " + file_label(u) + ": " + reason);
}

// A refused write: the unit remembers its first failure, so that close never
// commits what it wrote.
int write_refused(std::string* iomsg, std::string_view what, unit_state& u) {
  const std::string reason = system_text();
  if (u.write_error.empty()) u.write_error = reason;
  return fail(iostat_io_error, iomsg, std::string(what) + " " + file_label(u) + ": " + reason);
}

// The error of a unit number outside the table.
int outside(int unit, std::string* iomsg) {
  return fail(iostat_bad_unit, iomsg, unit_text(unit) + " is outside 0.." + std::to_string(max_unit));
}

// An option text lower-cased without its trailing blanks.
std::string keyword(std::string_view text) {
  std::string word(text.substr(0, text.find_last_not_of(' ') + 1));
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return word;
}

// A user's file name with normalised separators and no trailing blanks.
std::string file_name(std::string_view file) {
  return runtime_system::native_path(file.substr(0, file.find_last_not_of(' ') + 1));
}

// The absolute, lexically normal form of a file name, for comparisons.
std::string absolute_name(const std::string& name) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(name, ec);
  return (ec ? std::filesystem::path(name) : full).lexically_normal().string();
}

// The unit on which the file is open, -1 when none.
int unit_of(const std::string& path) {
  const unit_table& table = units();
  for (int unit = min_unit; unit <= max_unit; ++unit) {
    const unit_state* u = table.find(unit);
    if (u != nullptr && u->connected && !u->standard && u->path == path) return unit;
  }
  return -1;
}

// Checks the option texts and fills the connection.
int parse_options(const open_options& options, connection& c, std::string* iomsg) {
  c.status = keyword(options.status);
  const std::string form = keyword(options.form), access = keyword(options.access);
  const std::string position = keyword(options.position), action = keyword(options.action);
  if (c.status != "old" && c.status != "new" && c.status != "unknown" && c.status != "replace" &&
      c.status != "scratch")
    return fail(iostat_bad_specifier, iomsg, "status \"" + options.status + "\" is not known");
  if (access != "sequential" && access != "stream")
    return fail(iostat_bad_specifier, iomsg, "access \"" + options.access + "\" is not known");
  c.stream = access == "stream";
  if (form != "" && form != "formatted" && form != "unformatted")
    return fail(iostat_bad_specifier, iomsg, "form \"" + options.form + "\" is not known");
  c.formatted = form.empty() ? !c.stream : form == "formatted";
  if (position != "asis" && position != "rewind" && position != "append")
    return fail(iostat_bad_specifier, iomsg, "position \"" + options.position + "\" is not known");
  c.append = position == "append";
  if (action != "read" && action != "write" && action != "readwrite")
    return fail(iostat_bad_specifier, iomsg, "action \"" + options.action + "\" is not known");
  c.can_read = action != "write";
  c.can_write = action != "read";
  c.in_place = options.in_place && c.can_write && c.status != "scratch";
  return iostat_ok;
}

// The files a unit writes go through a buffer of 32 KiB instead of the
// stream's own of one block: a long file takes one write call per 32 KiB, and
// the buffer's pages are touched only as far as the file reaches. The unit
// owns the buffer, which outlives the stream (the entry is reset after the
// stream is closed).
constexpr std::size_t write_buffer_size = 32768;
void write_buffer(unit_state& u, std::FILE* fp) {
  if (fp == nullptr) return;
  u.buffer = std::make_unique_for_overwrite<char[]>(write_buffer_size);
  // A file written in place takes each line as it ends.
  std::setvbuf(fp, u.buffer.get(), u.in_place ? _IOLBF : _IOFBF, write_buffer_size);
}

// Creates a file from a mkstemp template with the given permission bits.
// The file stays locked while it is open, which tells a sibling's cleaner
// that its writer is alive.
std::FILE* create_temporary(std::string& path, mode_t mode) {
  const int fd = mkstemp(path.data());
  if (fd < 0) return nullptr;
  fchmod(fd, mode);
  flock(fd, LOCK_EX | LOCK_NB);
  std::FILE* fp = fdopen(fd, "w+b");
  if (fp == nullptr) {
    ::close(fd);
    unlink(path.c_str());
  }
  return fp;
}

// The start of the names of a file's temporary siblings: ".<name>.", which
// the writer's process number and a unique suffix follow.
std::string sibling_prefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

// The writer's process number of a sibling's name after its prefix
// ("<pid>.XXXXXX"); 0 when the rest is not of that form.
long writer_of(std::string_view rest) {
  const std::size_t dot = rest.find('.');
  if (dot == 0 || dot > 9 || dot == std::string_view::npos || rest.size() - dot - 1 != 6) return 0;
  const std::string_view digits = rest.substr(0, dot);
  if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return 0;
  return std::stol(std::string(digits));
}

// True when a process of that number is running.
bool process_alive(long pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// True when the file is the temporary of a unit of this process.
bool own_temporary(const std::string& path) {
  return std::ranges::any_of(units(), [&](const unit_state& u) { return u.connected && u.temp_path == path; });
}

// The hidden names of the folders in which files were replaced while units
// are open: a folder is listed at the first replacement in it, and its list
// (less the temporaries removed) serves the replacements after it until no
// unit is open. A job thus lists each of its folders once; a temporary left by
// a writer killed after the listing is removed by a later job.
struct folder_names {
  std::string dir;
  std::vector<std::string> names;
};
std::vector<folder_names>& listed_folders() {
  static auto* const folders = new std::vector<folder_names>();
  return *folders;
}

// The number of units connected to files (the standard streams not counted).
int connected_files = 0;

// The hidden names of a folder, listed at the first call while units are open.
std::vector<std::string>& hidden_names(const std::string& dir) {
  std::vector<folder_names>& folders = listed_folders();
  for (folder_names& f : folders)
    if (f.dir == dir) return f.names;
  folder_names& f = folders.emplace_back(folder_names{dir, {}});
  struct dir_closer {
    void operator()(DIR* d) const { closedir(d); }
  };
  const std::unique_ptr<DIR, dir_closer> d(opendir(dir.c_str()));
  if (d) {
    while (const dirent* e = readdir(d.get()))
      if (e->d_name[0] == '.') f.names.emplace_back(e->d_name);
  }
  return f.names;
}

// A unit has let go of its file: with the last one, the folders' lists are dropped.
void file_released() {
  if (connected_files > 0) --connected_files;
  if (connected_files == 0) listed_folders().clear();
}

// Removes the temporary siblings of a file that a writer killed before its
// close left behind: those whose process is gone (or is this one, without a
// unit on them) and that no process holds locked. The temporaries of a live
// writer, and files of any other name, stay. self: this process's number.
void remove_stale_siblings(const std::filesystem::path& target, long self) {
  const std::string dir = target.parent_path().string(), prefix = sibling_prefix(target);
  std::erase_if(hidden_names(dir), [&](const std::string& name) {
    if (!name.starts_with(prefix)) return false;
    const long pid = writer_of(std::string_view(name).substr(prefix.size()));
    const std::string path = dir + "/" + name;
    if (pid <= 0 || (pid == self ? own_temporary(path) : process_alive(pid))) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    bool removed = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      removed = unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
  });
}

// True when this process can name its open files by /proc/self/fd, through
// which an unnamed file is linked into its folder.
bool fd_names_available() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

// Creates an unnamed file in the folder with the permission bits, locked as a
// named temporary is; nullptr where the file system has no unnamed files.
std::FILE* create_unnamed(const std::filesystem::path& dir, mode_t mode) {
  if (!fd_names_available()) return nullptr;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  fchmod(fd, mode);
  flock(fd, LOCK_EX | LOCK_NB);
  std::FILE* fp = fdopen(fd, "w+b");
  if (fp == nullptr) ::close(fd);
  return fp;
}

// Creates the temporary of an existing file, with its permissions, after
// removing the stale siblings of earlier writers: an unnamed file in the
// file's folder, which a writer that dies leaves nowhere, or where the file
// system has none a hidden sibling.
std::FILE* create_sibling(unit_state& u, const struct stat& original) {
  const std::filesystem::path target(u.path);
  const long self = long(getpid());
  remove_stale_siblings(target, self);
  if (std::FILE* fp = create_unnamed(target.parent_path(), original.st_mode & 07777)) {
    u.unnamed = true;
    return fp;
  }
  u.temp_path = (target.parent_path() / (sibling_prefix(target) + std::to_string(self) + ".XXXXXX")).string();
  std::FILE* fp = create_temporary(u.temp_path, original.st_mode & 07777);
  if (fp == nullptr) u.temp_path.clear();
  return fp;
}

// Gives the unit's unnamed temporary, written out, a hidden name beside its
// file (a sibling's name, which close then renames over the file); false with
// errno set when the system refuses.
bool name_temporary(unit_state& u) {
  const std::filesystem::path target(u.path);
  const std::string fd_name = "/proc/self/fd/" + std::to_string(fileno(u.fp));
  const std::string stem = (target.parent_path() / (sibling_prefix(target) + std::to_string(getpid()) + ".")).string();
  static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long draw = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull;
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string name = stem;
    draw = draw * 6364136223846793005ull + 1442695040888963407ull;
    for (int k = 0; k < 6; ++k) name += letters[(draw >> (16 + 7 * k)) % letters.size()];
    if (linkat(AT_FDCWD, fd_name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      u.temp_path = std::move(name);
      u.unnamed = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Creates a scratch file in the temporary directory.
int open_scratch(unit_state& u, std::string* iomsg) {
  const std::string dir = runtime_system::get_environment_variable("TMPDIR").value_or("/tmp");
  u.path = (dir.empty() ? std::string("/tmp") : dir) + "/runtime_scratch_XXXXXX";
  u.fp = create_temporary(u.path, 0600);
  if (u.fp == nullptr)
    return fail(iostat_open_failed, iomsg, "cannot create a scratch file: " + system_text());
  write_buffer(u, u.fp);
  u.name = u.path;
  u.scratch = true;
  u.fresh = true;
  return iostat_ok;
}

// Opens an existing file: the original for reading, or at once an empty
// temporary for "replace".
int open_existing(unit_state& u, const connection& c, const struct stat& st, std::string* iomsg) {
  if (c.in_place) {
    u.fp = std::fopen(u.path.c_str(), c.status == "replace" ? "wb+" : "rb+");
    if (u.fp == nullptr) return refused(iostat_open_failed, iomsg, "cannot open", u);
    write_buffer(u, u.fp);
    u.fresh = c.status == "replace";
    return iostat_ok;
  }
  if (c.status == "replace") {
    u.fp = create_sibling(u, st);
    if (u.fp == nullptr) return refused(iostat_open_failed, iomsg, "cannot create a temporary beside", u);
    write_buffer(u, u.fp);
    u.fresh = true;
    return iostat_ok;
  }
  if (c.can_write && ::access(u.path.c_str(), W_OK) != 0)
    return refused(iostat_open_failed, iomsg, "cannot write to", u);
  u.fp = std::fopen(u.path.c_str(), "rb");
  if (u.fp == nullptr) return refused(iostat_open_failed, iomsg, "cannot open", u);
  u.copy_on_write = c.can_write;
  return iostat_ok;
}

// Why no file is created at a path where a symbolic link stands that leads to
// no file (a new file is never created through a link, which the system
// reports as a file that exists): the folder of the file the links lead to
// does not exist or is no folder, or that file does not; empty when the path
// holds no such link.
std::string dangling_link_text(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = path;
  for (int links = 0; fs::is_symlink(fs::symlink_status(target, ec)); ++links) {
    if (links == 40) return "it is a symbolic link in a loop of links";
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return {};
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (target == fs::path(path)) return {};
  const std::string link = "it is a symbolic link to \"" + target.lexically_normal().string() + "\"";
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const fs::file_status status = fs::status(folder, ec);
  if (!fs::exists(status)) return link + ", whose folder \"" + folder.string() + "\" does not exist";
  if (!fs::is_directory(status)) return link + ", whose folder \"" + folder.string() + "\" is not a folder";
  return link + ", which does not exist, and no file is created through a link";
}

// Opens the named file of an entry as the status asks.
int open_named(unit_state& u, const connection& c, std::string* iomsg) {
  struct stat st;
  const bool exists = ::stat(u.path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    return fail(iostat_open_failed, iomsg, file_label(u) + " is a directory");
  if (c.status == "old" && !exists)
    return fail(iostat_open_failed, iomsg, "file " + file_label(u) + " does not exist");
  if (c.status == "new" && exists)
    return fail(iostat_open_failed, iomsg, "file " + file_label(u) + " already exists");
  if (exists) return open_existing(u, c, st, iomsg);
  if (c.status == "unknown" && !c.can_write)
    return fail(iostat_open_failed, iomsg, "file " + file_label(u) + " does not exist");
  u.fp = std::fopen(u.path.c_str(), "wb+x");
  if (u.fp == nullptr) {
    if (const std::string link = errno == EEXIST ? dangling_link_text(u.path) : ""; !link.empty())
      return fail(iostat_open_failed, iomsg, "cannot create " + file_label(u) + ": " + link);
    return refused(iostat_open_failed, iomsg, "cannot create", u);
  }
  write_buffer(u, u.fp);
  u.created = true;
  u.fresh = true;
  return iostat_ok;
}

// Connects an entry that is not open to the file of that name, whose absolute
// name is path (empty for a scratch file).
int connect(unit_state& u, const std::string& name, const std::string& path, const connection& c,
            std::string* iomsg) {
  u = unit_state{};
  u.formatted = c.formatted;
  u.stream = c.stream;
  u.can_read = c.can_read;
  u.can_write = c.can_write;
  u.in_place = c.in_place;
  u.name = name;
  u.path = path;
  const int status = c.status == "scratch" ? open_scratch(u, iomsg) : open_named(u, c, iomsg);
  if (status != iostat_ok) {
    u = unit_state{};
    if (connected_files == 0) listed_folders().clear();
    return status;
  }
  if (c.append) fseeko(u.fp, 0, SEEK_END);
  u.connected = true;
  ++connected_files;
  return iostat_ok;
}

// Disconnects an entry: renames the temporary into place or removes the
// files. A unit whose writing ever failed is not committed: its temporary is
// removed, so that the file keeps its old contents (a file it created is
// removed), and the failure is reported and kept for take_write_failures.
int disconnect(unit_state& u, bool remove, std::string* iomsg) {
  int status = iostat_ok;
  if (u.standard) {
    std::fflush(u.fp);
  } else {
    if (u.write_error.empty() && u.can_write && std::ferror(u.fp)) u.write_error = "a write failed";
    if (u.unnamed && !remove && u.write_error.empty()) {
      // The temporary, written out, takes a name only now, to be renamed over the file.
      if (std::fflush(u.fp) != 0) {
        u.write_error = system_text();
      } else if (!name_temporary(u)) {
        const std::string reason = system_text();
        status = fail(iostat_io_error, iomsg, "cannot replace " + file_label(u) + ": " + reason);
        pending_failures().push_back({u.name, reason});
      }
    }
    if (std::fclose(u.fp) != 0 && u.write_error.empty()) u.write_error = system_text();
    if (!u.write_error.empty() && !remove && status == iostat_ok) {
      status = fail(iostat_io_error, iomsg, "cannot write " + file_label(u) + ": " + u.write_error);
      pending_failures().push_back({u.name, u.write_error});
    }
    const bool commit = !u.temp_path.empty() && !remove && status == iostat_ok;
    if (commit && std::rename(u.temp_path.c_str(), u.path.c_str()) != 0) {
      const std::string reason = system_text();
      status = fail(iostat_io_error, iomsg, "cannot replace " + file_label(u) + ": " + reason);
      pending_failures().push_back({u.name, reason});
    }
    if (!u.temp_path.empty() && (!commit || status != iostat_ok)) unlink(u.temp_path.c_str());
    if (remove || (u.created && !u.in_place && !u.write_error.empty())) unlink(u.path.c_str());
    u = unit_state{};
    file_released();
    return status;
  }
  u = unit_state{};
  return status;
}

// Disconnects an entry without committing anything: a temporary is removed,
// so that the file keeps its old contents.
void abandon(unit_state& u) {
  if (u.standard) {
    std::fflush(u.fp);
    return;
  }
  std::fclose(u.fp);
  if (!u.temp_path.empty()) unlink(u.temp_path.c_str());
  if (u.scratch) unlink(u.path.c_str());
  u = unit_state{};
  file_released();
}

// The connected entry of a unit, or the error for one outside the table or not open.
int lookup(int unit, unit_state*& u, std::string* iomsg) {
  if (!valid_unit(unit)) return outside(unit, iomsg);
  u = units().find(unit);
  if (u == nullptr || !u->connected) return fail(iostat_bad_unit, iomsg, unit_text(unit) + " is not open");
  return iostat_ok;
}

// Moves the unit's file to an offset.
int seek(unit_state& u, off_t offset, int whence, std::string* iomsg) {
  if (fseeko(u.fp, offset, whence) != 0) return refused(iostat_io_error, iomsg, "cannot position", u);
  return iostat_ok;
}

// Copies the first n bytes of one file to another.
bool copy_prefix(std::FILE* from, std::FILE* to, off_t n) {
  std::array<char, 65536> buffer;
  if (fseeko(from, 0, SEEK_SET) != 0) return false;
  while (n > 0) {
    const std::size_t want = std::size_t(std::min<off_t>(n, off_t(buffer.size())));
    const std::size_t got = std::fread(buffer.data(), 1, want, from);
    if (got == 0 || std::fwrite(buffer.data(), 1, got, to) != got) return false;
    n -= off_t(got);
  }
  return true;
}

// The first write on an existing file: continue on a temporary that holds what
// the unit keeps of the original.
int turn_to_temporary(unit_state& u, std::string* iomsg) {
  struct stat st;
  const off_t pos = ftello(u.fp);
  if (pos < 0 || fstat(fileno(u.fp), &st) != 0) return refused(iostat_io_error, iomsg, "cannot position", u);
  std::FILE* temp = create_sibling(u, st);
  if (temp == nullptr) return write_refused(iomsg, "cannot create a temporary beside", u);
  write_buffer(u, temp);
  const off_t kept = u.stream ? st.st_size : pos;
  if (!copy_prefix(u.fp, temp, kept) || fseeko(temp, pos, SEEK_SET) != 0) {
    u.write_error = system_text();
    const std::string text = "cannot copy " + file_label(u) + " to its temporary: " + u.write_error;
    std::fclose(temp);
    if (!u.temp_path.empty()) unlink(u.temp_path.c_str());
    u.temp_path.clear();
    u.unnamed = false;
    fseeko(u.fp, pos, SEEK_SET);
    return fail(iostat_io_error, iomsg, text);
  }
  std::fclose(u.fp);
  u.fp = temp;
  u.copy_on_write = false;
  return iostat_ok;
}

// Readies a unit for reading after whatever it did last.
int begin_read(unit_state& u, std::string* iomsg) {
  u.fresh = false;
  if (u.last == transfer::write && !u.standard) {
    if (int status = seek(u, 0, SEEK_CUR, iomsg)) return status;
  }
  u.last = transfer::read;
  return iostat_ok;
}

// Readies a unit for writing: moves an original to its temporary, and on a
// sequential file ends the file at the position where writing starts (a new
// empty file, on which nothing was done yet, is already so).
int begin_write(unit_state& u, std::string* iomsg) {
  u.at_end = false;
  if (u.last == transfer::write || u.standard || u.fresh) {
    u.last = transfer::write;
    u.fresh = false;
    return iostat_ok;
  }
  if (u.copy_on_write) {
    if (int status = turn_to_temporary(u, iomsg)) return status;
  }
  if (int status = seek(u, 0, SEEK_CUR, iomsg)) return status;
  if (!u.stream && ftruncate(fileno(u.fp), ftello(u.fp)) != 0) return write_refused(iomsg, "cannot write", u);
  u.last = transfer::write;
  return iostat_ok;
}

// The connected unit, checked for a transfer of that kind and direction, made ready.
int prepare(int unit, kind k, bool writing, unit_state*& u, std::string* iomsg) {
  if (int status = lookup(unit, u, iomsg)) return status;
  if (k == kind::lines && !u->formatted)
    return fail(iostat_wrong_mode, iomsg, unit_text(unit) + " is open for unformatted transfers");
  if (k == kind::records && (u->formatted || u->stream))
    return fail(iostat_wrong_mode, iomsg,
                unit_text(unit) + " is not open for unformatted sequential records");
  if (k == kind::bytes && !u->stream)
    return fail(iostat_wrong_mode, iomsg, unit_text(unit) + " is not open for stream access");
  if (writing ? !u->can_write : !u->can_read)
    return fail(iostat_wrong_action, iomsg,
                unit_text(unit) + (writing ? " is open for reading only" : " is open for writing only"));
  return writing ? begin_write(*u, iomsg) : begin_read(*u, iomsg);
}

// Writes all the bytes to the unit's file.
int put(unit_state& u, const void* data, std::size_t n, std::string* iomsg) {
  if (n > 0 && std::fwrite(data, 1, n, u.fp) != n) return write_refused(iomsg, "cannot write", u);
  return iostat_ok;
}

// Reads exactly n bytes; iostat_end when the file ends first.
int get(unit_state& u, void* data, std::size_t n, std::string* iomsg) {
  if (n == 0 || std::fread(data, 1, n, u.fp) == n) return iostat_ok;
  const bool error = std::ferror(u.fp);
  std::clearerr(u.fp);
  if (error) return refused(iostat_io_error, iomsg, "cannot read", u);
  return iostat_end;
}

// The count held by a little-endian record marker.
std::uint32_t marker_value(const std::array<unsigned char, 4>& m) {
  return std::uint32_t(m[0]) | std::uint32_t(m[1]) << 8 | std::uint32_t(m[2]) << 16 |
         std::uint32_t(m[3]) << 24;
}

// The little-endian record marker of a count.
std::array<unsigned char, 4> marker_bytes(std::uint32_t n) {
  return {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
          static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
}

// Reads a record's leading length marker; iostat_end when no record follows.
int read_marker(unit_state& u, std::uint32_t& n, std::string* iomsg) {
  std::array<unsigned char, 4> m;
  const off_t start = ftello(u.fp);
  const int status = get(u, m.data(), m.size(), iomsg);
  if (status == iostat_end && ftello(u.fp) != start)
    return fail(iostat_bad_record, iomsg, file_label(u) + " ends inside a record marker");
  if (status != iostat_ok) return status;
  n = marker_value(m);
  if (n > 0x7fffffffu)
    return fail(iostat_bad_record, iomsg, file_label(u) + " holds a record of sub-records");
  return iostat_ok;
}

// The offset where the line that ends before pos starts.
int line_start(unit_state& u, off_t pos, off_t& start, std::string* iomsg) {
  std::array<char, 512> block;
  off_t end = pos;
  while (end > 0) {
    const off_t from = std::max<off_t>(0, end - off_t(block.size()));
    const std::size_t n = std::size_t(end - from);
    if (int status = seek(u, from, SEEK_SET, iomsg)) return status;
    if (std::fread(block.data(), 1, n, u.fp) != n) return refused(iostat_io_error, iomsg, "cannot read", u);
    for (std::size_t i = n; i-- > 0;) {
      if (block[i] == '\n' && from + off_t(i) != pos - 1) {
        start = from + off_t(i) + 1;
        return iostat_ok;
      }
    }
    end = from;
  }
  start = 0;
  return iostat_ok;
}

// The offset where the unformatted record that ends at pos starts.
int record_start(unit_state& u, off_t pos, off_t& start, std::string* iomsg) {
  std::array<unsigned char, 4> m;
  if (pos < 8 || fseeko(u.fp, pos - 4, SEEK_SET) != 0 || std::fread(m.data(), 1, 4, u.fp) != 4)
    return fail(iostat_bad_record, iomsg, "no record to step back over in " + file_label(u));
  start = pos - 8 - off_t(marker_value(m));
  if (start < 0) return fail(iostat_bad_record, iomsg, "damaged record marker in " + file_label(u));
  return iostat_ok;
}

// Makes an entry ready for positioning: no pending transfer direction.
void end_transfer(unit_state& u) {
  u.fresh = false;
  u.last = transfer::none;
  u.at_end = false;
  std::clearerr(u.fp);
}

}  // namespace

// ---------------------------------------------------------------- connection

int open(int unit, std::string_view file, const open_options& options, std::string* iomsg) {
  if (!valid_unit(unit)) return outside(unit, iomsg);
  connection c;
  if (int status = parse_options(options, c, iomsg)) return status;
  const std::string name = file_name(file);
  if (c.status == "scratch" && !name.empty())
    return fail(iostat_open_failed, iomsg, "a scratch file takes no name");
  if (c.status != "scratch" && name.empty())
    return fail(iostat_open_failed, iomsg, "no file name for " + unit_text(unit));
  unit_state& u = units()[unit];
  const std::string path = c.status == "scratch" ? std::string() : absolute_name(name);
  if (c.status != "scratch") {
    if (u.connected && !u.standard && u.path == path) return iostat_ok;
    const int other = unit_of(path);
    if (other >= 0)
      return fail(iostat_open_failed, iomsg, "file \"" + name + "\" is already open on " + unit_text(other));
  }
  if (u.connected) {
    if (int status = disconnect(u, u.scratch, iomsg)) return status;
  }
  return connect(u, name, path, c, iomsg);
}

int close(int unit, std::string_view status, std::string* iomsg) {
  if (!valid_unit(unit)) return outside(unit, iomsg);
  const std::string disposition = keyword(status);
  if (disposition != "keep" && disposition != "delete")
    return fail(iostat_bad_specifier, iomsg, "close status \"" + std::string(status) + "\" is not known");
  unit_state* u = units().find(unit);
  if (u == nullptr || !u->connected) return iostat_ok;
  return disconnect(*u, u->scratch || disposition == "delete", iomsg);
}

void close_all_units() {
  for (unit_state& u : units()) {
    if (u.standard)
      std::fflush(u.fp);
    else if (u.connected)
      disconnect(u, u.scratch, nullptr);
  }
}

void abandon_unit(int unit) {
  if (!valid_unit(unit)) return;
  unit_state* u = units().find(unit);
  if (u == nullptr || !u->connected || u->standard) return;
  const bool created = u->created && !u->in_place;
  const std::string path = u->path;
  abandon(*u);
  if (created) unlink(path.c_str());
}

void abandon_all_units() {
  for (unit_state& u : units())
    if (u.connected) abandon(u);
}

std::vector<write_failure> take_write_failures() {
  std::vector<write_failure> taken;
  taken.swap(pending_failures());
  return taken;
}

int exit_status(int status) {
  close_all_units();
  return report_write_failures() && status == 0 ? 1 : status;
}

int write_whole_file(std::string_view file, std::string_view text, std::string* iomsg) {
  int unit = max_unit;
  while (unit > min_unit && unit_opened(unit)) --unit;
  if (unit_opened(unit)) return fail(iostat_bad_unit, iomsg, "no unit is free to write \"" + std::string(file) + "\"");
  if (int status = open(unit, file, {.status = "replace", .access = "stream"}, iomsg)) return status;
  // A unit whose write failed commits nothing at its close.
  const int written = write_bytes(unit, std::span<const char>(text.data(), text.size()), iomsg);
  const int closed = close(unit, "keep", written == iostat_ok ? iomsg : nullptr);
  return written != iostat_ok ? written : closed;
}

bool unit_opened(int unit) {
  if (!valid_unit(unit)) return false;
  const unit_state* u = units().find(unit);
  return u != nullptr && u->connected;
}

unit_inquiry inquire_unit(int unit) {
  if (!unit_opened(unit)) return {};
  const unit_state& u = *units().find(unit);
  return {true, u.name, u.formatted ? "formatted" : "unformatted", u.stream ? "stream" : "sequential",
          u.can_read && u.can_write ? "readwrite"
          : u.can_read              ? "read"
                                    : "write"};
}

file_inquiry inquire_file(std::string_view file) {
  const std::string name = file_name(file);
  if (name.empty()) return {};
  file_inquiry info;
  struct stat st;
  info.exists = ::stat(name.c_str(), &st) == 0;
  info.unit = unit_of(absolute_name(name));
  info.opened = info.unit >= 0;
  return info;
}

// ---------------------------------------------------------------- formatted records

int read_line(int unit, std::string& line, std::string* iomsg) {
  line.clear();
  unit_state* u;
  if (int status = prepare(unit, kind::lines, false, u, iomsg)) return status;
  // One buffer for the lines of the thread, grown by getline as it needs.
  struct line_buffer {
    char* data = nullptr;
    std::size_t capacity = 0;
    ~line_buffer() { std::free(data); }
  };
  thread_local line_buffer buffer;
  const ssize_t n = ::getline(&buffer.data, &buffer.capacity, u->fp);
  if (n < 0) {
    const bool error = std::ferror(u->fp);
    std::clearerr(u->fp);
    if (error) return refused(iostat_io_error, iomsg, "cannot read", *u);
    u->at_end = true;
    return iostat_end;
  }
  line.assign(buffer.data, std::size_t(n));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return iostat_ok;
}

int write_line(int unit, std::string_view text, std::string* iomsg) {
  // A formatted unit that was last written to, as a unit mostly is from one
  // line to the next, is ready as it stands; any other goes through the checks.
  unit_state* u = valid_unit(unit) ? units().find(unit) : nullptr;
  if (u != nullptr && u->connected && u->formatted && u->can_write && u->last == transfer::write) {
    u->at_end = false;
    u->fresh = false;
  } else if (int status = prepare(unit, kind::lines, true, u, iomsg)) {
    return status;
  }
  // The text and its end of line under one lock of the stream.
  flockfile(u->fp);
  const bool written = (text.empty() || fwrite_unlocked(text.data(), 1, text.size(), u->fp) == text.size()) &&
                       putc_unlocked('\n', u->fp) != EOF;
  funlockfile(u->fp);
  if (!written) return write_refused(iomsg, "cannot write", *u);
  return iostat_ok;
}

int write_no_advance(int unit, std::string_view text, std::string* iomsg) {
  unit_state* u;
  if (int status = prepare(unit, kind::lines, true, u, iomsg)) return status;
  if (int status = put(*u, text.data(), text.size(), iomsg)) return status;
  return flush(unit, iomsg);
}

// ---------------------------------------------------------------- unformatted records

int write_record(int unit, std::span<const char> bytes, std::string* iomsg) {
  unit_state* u;
  if (int status = prepare(unit, kind::records, true, u, iomsg)) return status;
  if (bytes.size() > 0x7fffffffu)
    return fail(iostat_bad_record, iomsg,
                "a record of " + std::to_string(bytes.size()) + " bytes is too long");
  const auto marker = marker_bytes(std::uint32_t(bytes.size()));
  if (int status = put(*u, marker.data(), marker.size(), iomsg)) return status;
  if (int status = put(*u, bytes.data(), bytes.size(), iomsg)) return status;
  return put(*u, marker.data(), marker.size(), iomsg);
}

int read_record(int unit, std::vector<char>& bytes, std::string* iomsg) {
  bytes.clear();
  unit_state* u;
  if (int status = prepare(unit, kind::records, false, u, iomsg)) return status;
  std::uint32_t n = 0;
  const int status = read_marker(*u, n, iomsg);
  if (status == iostat_end) u->at_end = true;
  if (status != iostat_ok) return status;
  bytes.resize(n);
  std::array<unsigned char, 4> tail;
  if (get(*u, bytes.data(), n, iomsg) != iostat_ok || get(*u, tail.data(), tail.size(), iomsg) != iostat_ok ||
      marker_value(tail) != n)
    return fail(iostat_bad_record, iomsg, "damaged record in " + file_label(*u));
  return iostat_ok;
}

// ---------------------------------------------------------------- stream access

int write_bytes(int unit, std::span<const char> bytes, std::string* iomsg) {
  unit_state* u;
  if (int status = prepare(unit, kind::bytes, true, u, iomsg)) return status;
  return put(*u, bytes.data(), bytes.size(), iomsg);
}

int read_bytes(int unit, std::span<char> bytes, std::string* iomsg) {
  unit_state* u;
  if (int status = prepare(unit, kind::bytes, false, u, iomsg)) return status;
  return get(*u, bytes.data(), bytes.size(), iomsg);
}

int inquire_position(int unit, std::int64_t& pos, std::string* iomsg) {
  unit_state* u;
  if (int status = lookup(unit, u, iomsg)) return status;
  if (!u->stream) return fail(iostat_wrong_mode, iomsg, unit_text(unit) + " is not open for stream access");
  const off_t offset = ftello(u->fp);
  if (offset < 0) return refused(iostat_io_error, iomsg, "cannot position", *u);
  pos = std::int64_t(offset) + 1;
  return iostat_ok;
}

int set_position(int unit, std::int64_t pos, std::string* iomsg) {
  unit_state* u;
  if (int status = lookup(unit, u, iomsg)) return status;
  if (!u->stream) return fail(iostat_wrong_mode, iomsg, unit_text(unit) + " is not open for stream access");
  if (pos < 1)
    return fail(iostat_bad_specifier, iomsg, "position " + std::to_string(pos) + " is before the file");
  end_transfer(*u);
  return seek(*u, off_t(pos - 1), SEEK_SET, iomsg);
}

int inquire_bytes_left(int unit, std::int64_t& left, std::string* iomsg) {
  unit_state* u;
  if (int status = lookup(unit, u, iomsg)) return status;
  if (u->standard) return fail(iostat_wrong_mode, iomsg, unit_text(unit) + " is a standard stream");
  if (u->last == transfer::write && std::fflush(u->fp) != 0) return refused(iostat_io_error, iomsg, "cannot write", *u);
  struct stat info {};
  const off_t offset = ftello(u->fp);
  if (offset < 0 || fstat(fileno(u->fp), &info) != 0)
    return refused(iostat_io_error, iomsg, "cannot inquire the size of", *u);
  left = std::max<std::int64_t>(0, std::int64_t(info.st_size) - std::int64_t(offset));
  return iostat_ok;
}

// ---------------------------------------------------------------- positioning

int rewind(int unit, std::string* iomsg) {
  unit_state* u;
  if (int status = lookup(unit, u, iomsg)) return status;
  end_transfer(*u);
  return seek(*u, 0, SEEK_SET, iomsg);
}

int backspace(int unit, std::string* iomsg) {
  unit_state* u;
  if (int status = lookup(unit, u, iomsg)) return status;
  if (u->stream) return fail(iostat_wrong_mode, iomsg, unit_text(unit) + " is open for stream access");
  if (u->standard) return fail(iostat_io_error, iomsg, "cannot step back on " + file_label(*u));
  const bool after_end = u->at_end;
  end_transfer(*u);
  const off_t pos = ftello(u->fp);
  if (pos < 0) return refused(iostat_io_error, iomsg, "cannot position", *u);
  if (after_end || pos == 0) return iostat_ok;
  off_t start = 0;
  const int status = u->formatted ? line_start(*u, pos, start, iomsg) : record_start(*u, pos, start, iomsg);
  if (status != iostat_ok) {
    seek(*u, pos, SEEK_SET, nullptr);
    return status;
  }
  return seek(*u, start, SEEK_SET, iomsg);
}

int flush(int unit, std::string* iomsg) {
  unit_state* u;
  if (int status = lookup(unit, u, iomsg)) return status;
  if (std::fflush(u->fp) != 0) return write_refused(iomsg, "cannot write", *u);
  return iostat_ok;
}

// ---------------------------------------------------------------- transfers of items

namespace detail {

int write_transfer(int unit, std::span<const char> bytes) {
  return inquire_unit(unit).access == "stream" ? write_bytes(unit, bytes) : write_record(unit, bytes);
}

int read_transfer(int unit, std::size_t size, std::vector<char>& bytes) {
  if (inquire_unit(unit).access == "stream") {
    bytes.resize(size);
    return read_bytes(unit, bytes);
  }
  const int status = read_record(unit, bytes);
  if (status == iostat_ok && bytes.size() < size) return iostat_short_record;
  return status;
}

}  // namespace detail

}  // namespace runtime_units
