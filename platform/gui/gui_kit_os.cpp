// The kit's operating-system services, on the run time's system layer.

#include "gui_kit.h"
#include "gui_kit_internal.h"
#include "runtime_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

namespace gui {
namespace {

// Written only by RunBlocked, so a program started without ProcBlocked leaves the status of the
// last blocked run in place.
int last_exit_status = -1;

// Paths given by callers may carry trailing blanks; they are cut before the run time turns the
// name into a native path.
std::string Path(const std::string& name) { return runtime_system::native_path(detail::TrimRight(name)); }

// Drops what the user does (keys, mouse, wheel, shortcuts) while it lives.
class InputDropper : public QObject {
 public:
  // A filter on the application object sees the events of all its windows, so one dropper covers
  // the whole program. It needs an existing QCoreApplication, which RunBlocked checks first.
  InputDropper() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputDropper() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      // Returning true stops the event here. Close is in the list so that a window cannot be
      // closed while the caller is still waiting inside RunBlocked.
      case QEvent::Close: return true;
      default: return false;
    }
  }
};

// Runs a program to its end on a thread of its own while the windows are repainted.
bool RunBlocked(const std::string& program, const std::vector<std::string>& args) {
  std::atomic<bool> done = false;
  bool started = false;
  int status = -1;
  // The thread writes started and status before it sets done, and they are read only after join,
  // so they need no lock of their own.
  std::thread runner([&] {
    started = runtime_system::execute_program(program, args, true, &status);
    done = true;
  });
  // Without an application object there are no windows to serve, and the function simply waits in
  // join.
  if (QCoreApplication::instance()) {
    const InputDropper dropper;
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // processEvents returns at once when nothing is pending; the short sleep keeps the loop from
      // using a full processor while the program runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  runner.join();
  // A failed start stores -1, so the status of an earlier run cannot be mistaken for this one.
  last_exit_status = started ? status : -1;
  return started;
}

}  // namespace

// ---------------------------------------------------------------- programs

std::vector<std::string> IOsSplitCommand(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    // Backslashes are special only in front of a quote: in C:\dir\x they stay as they are. Three
    // of them and a quote give one backslash and a literal quote; two and a quote give one
    // backslash, and the quote then opens or closes.
    if (c == '\\') {
      std::size_t slashes = 0;
      while (i < command.size() && command[i] == '\\') ++slashes, ++i;
      if (i < command.size() && command[i] == '"') {
        word.append(slashes / 2, '\\');
        if (slashes % 2 == 1) word += '"';
        else --i;  // the quote opens or closes
      } else {
        word.append(slashes, '\\');
        // The inner loop has gone one past the last backslash; stepping back lets the for loop's
        // own increment land on the next character.
        --i;
      }
      in_word = true;
    } else if (c == '"') {
      // Only inside quotes does a doubled quote stand for one. Four quotes in a row therefore
      // open, add one quote character and close.
      if (quoted && i + 1 < command.size() && command[i + 1] == '"') {
        word += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      // Set for a quote too, so that "" yields an empty argument instead of vanishing.
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  // The last word has no blank after it. A quote left open also ends here, with the blanks it took
  // in.
  if (in_word) words.push_back(word);
  return words;
}

void IOsCommand(const std::string& command, int flags) {
  std::vector<std::string> words = IOsSplitCommand(command);
  if (words.empty()) return detail::SetError(ErrNoProgram);
  const std::string program = words.front();
  // The program name was copied before this, as the erase shifts the arguments into its place.
  words.erase(words.begin());
  IOsCommand(program, words, flags);
}

void IOsCommand(const std::string& program, const std::vector<std::string>& args, int flags) {
  // ProcBlocked is the only flag that changes anything here; the other bits are accepted and have
  // no effect.
  const bool started = (flags & ProcBlocked) ? RunBlocked(program, args)
                                             : runtime_system::execute_program(program, args, false);
  if (!started) detail::SetError(ErrNoProgram);
}

int IOsExitStatus() { return last_exit_status; }

// ---------------------------------------------------------------- directories and files

void IOsDirName(std::string& directory) { directory = runtime_system::current_directory(); }

void IOsDirChange(const std::string& directory) {
  if (!runtime_system::change_directory(Path(directory))) detail::SetError(ErrNoFile);
}

void IOsDirMake(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(Path(directory), error);
  // A directory that exists already is no error for create_directories, so making it twice
  // succeeds.
  if (error || !runtime_system::directory_exists(Path(directory))) detail::SetError(ErrNoFile);
}

void IOsDirInfo(const std::string& directory, const std::string& pattern, std::vector<std::string>& names,
                int& count) {
  const std::string folder = Path(directory);
  const QDir dir(QString::fromStdString(folder.empty() ? std::string(".") : folder));
  names.clear();
  // Files alone leaves out subfolders, and Hidden adds names that begin with a dot. Qt matches
  // name filters without regard to case unless told otherwise, so *.TXT also finds a.txt.
  for (const QString& name : dir.entryList({QString::fromStdString(detail::TrimRight(pattern))},
                                           QDir::Files | QDir::Hidden, QDir::Name))
    names.push_back(name.toStdString());
  count = static_cast<int>(names.size());
}

void IOsCopyFile(const std::string& from, const std::string& to) {
  const std::string target = Path(to);
  // The temporary file lies in the target's own folder, so the rename stays within one file system
  // and replaces the target in one step. A copy that fails halfway leaves the old target
  // untouched.
  const std::string temporary = target + ".kit-tmp";
  std::error_code error;
  std::filesystem::copy_file(Path(from), temporary, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::rename(temporary, target, error);
  if (!error) return;
  std::filesystem::remove(temporary, error);
  detail::SetError(ErrNoFile);
}

void IOsDeleteFile(const std::string& filename) {
  const std::string name = Path(filename);
  if (!runtime_system::file_exists(name)) return;
  std::error_code error;
  if (!std::filesystem::remove(name, error) || error) detail::SetError(ErrNoFile);
}

void IOsFileInfo(const std::string& filename, long long& size, std::array<int, 6>& changed) {
  struct stat st {};
  // Cleared first, so that a missing file or a folder reports six zeros beside the size -1.
  changed = {};
  if (::stat(Path(filename).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    size = -1;
    return;
  }
  size = static_cast<long long>(st.st_size);
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  // The C library counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  changed = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// ---------------------------------------------------------------- environment

void IOsVariable(const std::string& name, std::string& value) {
  value = runtime_system::get_environment_variable(detail::TrimRight(name)).value_or(std::string());
}

void IOsArgument(int n, std::string& argument) { argument = runtime_system::get_command_argument(n); }

int InfoOpSystem(int item) {
  switch (item) {
    case OsKind: return OsLinux;
    case OsArgumentCount: return runtime_system::command_argument_count();
    case OsSeparator: return '/';
    default: return 0;
  }
}

void IOsDate(int& year, int& month, int& day) {
  const runtime_system::date_time now = runtime_system::date_and_time();
  year = now.values[0];
  month = now.values[1];
  day = now.values[2];
}

void IOsTime(int& hour, int& minute, int& second) {
  const runtime_system::date_time now = runtime_system::date_and_time();
  // Hours start at index 4; index 3 is used by neither function. IOsDate and IOsTime each read the
  // clock anew, so their results are not one single reading.
  hour = now.values[4];
  minute = now.values[5];
  second = now.values[6];
}

}  // namespace gui
