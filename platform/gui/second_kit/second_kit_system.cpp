// The second kit's start-up, program start and file services.

#include "second_kit.h"
#include "second_kit_internal.h"

#include "gui_kit.h"
#include "runtime_system.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <filesystem>

namespace second_kit {
namespace {

// Splits command lines and starts programs from them, copies, deletes and lists files, and offers
// small text and colour helpers. File names first go through PathOf, which drops trailing blanks
// and hands the rest to runtime_system::native_path. delete_file and get_directory_list share
// Matching for their wildcard patterns, and spawn takes its words from Words. No state is kept
// between calls; failures come back as return values, except that spawn shows a message box when
// its caller gives no error pointer.
QString PathOf(const std::string& text) {
  return QString::fromStdString(runtime_system::native_path(text.substr(0, text.find_last_not_of(' ') + 1)));
}

// The words of a command line: separated by blanks, a double-quoted stretch belongs to one word
// and loses its quotes; backslashes stay as they are.
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool in_word = false;
  for (const char c : command) {
    if (c == '"') {
      quoted = !quoted;
      // A quote begins a word even when nothing follows it, so a pair of quotes with nothing
      // between gives an empty argument. It does not end a word either: a"b c"d is the one word ab
      // cd.
      in_word = true;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// The names of a folder's files that match a pattern, in name order, without regard to case.
QStringList Matching(const QDir& folder, const QString& pattern) {
  // Qt's wildcards would want a literal dot at the end of the name, so a pattern such as "*." is
  // handled apart, by keeping the names without a dot. A pattern with a further dot goes to Qt as
  // it stands.
  if (pattern.endsWith('.') && !pattern.chopped(1).contains('.')) {
    QStringList bare;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
      if (!name.contains('.')) bare << name;
    return bare;
  }
  return folder.entryList({pattern}, QDir::Files, QDir::Name);
}

}  // namespace

void initialize_realwin(int argc, char** argv) { gui::WKitStart(argc, argv); }

int spawn(const std::string& command, bool wait, int* error, int* status) {
  const std::vector<std::string> words = Words(command);
  // The test for an empty list comes first because front() and begin() + 1 need at least one word;
  // a blank command thus counts as not started.
  const bool started = !words.empty() && runtime_system::execute_program(
                                             words.front(), {words.begin() + 1, words.end()}, wait, status);
  if (error) *error = started ? 0 : 1;
  if (!started && !error)
    message_box("Unable to spawn process: " + command.substr(0, command.find_last_not_of(' ') + 1), "Error",
                BoxOk + BoxIconStop);
  return started ? 1 : 0;
}

bool copy_file(const std::string& source, const std::string& target) {
  std::error_code failed;
  // The overload with an error code reports a failure through failed instead of throwing a
  // filesystem_error.
  std::filesystem::copy_file(PathOf(source).toStdString(), PathOf(target).toStdString(),
                             std::filesystem::copy_options::overwrite_existing, failed);
  return !failed;
}

int delete_file(const std::string& pattern) {
  const QFileInfo where(PathOf(pattern));
  const QDir folder = PathOf(pattern).contains('/') ? where.dir() : QDir::current();
  int deleted = 0;
  // The list of names is complete before the first removal, and a file that cannot be removed is
  // left out of the count.
  for (const QString& name : Matching(folder, where.fileName()))
    if (QFile::remove(folder.filePath(name))) ++deleted;
  return deleted;
}

std::vector<std::string> get_directory_list(const std::string& pattern) {
  std::vector<std::string> names;
  for (const QString& name : Matching(QDir::current(), PathOf(pattern).trimmed())) names.push_back(name.toStdString());
  return names;
}

bool get_file_time(const std::string& file, FileTime& time) {
  const QFileInfo info(PathOf(file));
  if (!info.exists()) return false;
  const QDateTime written = info.lastModified();
  const QDate date = written.date();
  const QTime clock = written.time();
  time.date = date.toString("yyyyMMdd").toStdString();
  time.time = clock.toString("HHmmss").toStdString();
  time.values = {date.year(), date.month(), date.day(), 0, clock.hour(), clock.minute(), clock.second(), clock.msec()};
  return true;
}

std::string lower_case(const std::string& text) {
  std::string lower = text;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 may have.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string upper_case(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The parts are not clamped, so each must lie in 0 to 255 or it spills into the next: rgb(255,
// 128, 0) is 255 + 32768 = 33023.
int rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

int add_bit_3(int a, int b, int c) { return a | b | c; }

void show_help(const std::string& file) { gui::WHelpFile(file); }

// ---------------------------------------------------------------- waiting

void wait(double seconds) { gui::WMessageIdle(seconds); }

}  // namespace second_kit
