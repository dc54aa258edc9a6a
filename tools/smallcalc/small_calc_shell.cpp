// The shared pieces of the small graphical calculators.
#include "small_calc_shell.h"

#include <algorithm>
#include <utility>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace small_calc_shell {

// Cuts file names into codes, shows a file in a child window, opens and closes text units for
// writing, reads plain numbers out of a string, and keeps account of file lines that a form could
// not take in. The unit that open_for_writing returns goes to close_written once the text is out.
// Lines gathered by note_unread stay in the caller's Unread_Lines: show_unread_lines reports them
// without clearing them, so may_write_without can still ask about them before the form is written.
std::string code_of(std::string_view name) {
  const std::size_t folder_end = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (folder_end != std::string_view::npos && dot < folder_end)) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string file_part(std::string_view code, char separator) {
  const std::size_t sep = code.find_last_of(separator);
  return std::string(sep == std::string_view::npos ? code : code.substr(sep + 1));
}

void view_in_editor_window(const std::string& title, const std::string& file) {
  const int child = gui::WindowOpenChild(title, {}, gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar);
  gui::WindowSelect(child);
  gui::WEditFile(file, 0, gui::EditFontFixed);
  gui::MessageRecord message;
  // The body is empty because the wait itself takes the messages; all but a close request are
  // dropped, and the caller is held here until one comes.
  while (gui::WMessageWait(message) != gui::MsgCloseRequest) {
  }
  gui::WindowCloseChild(child);
  // Window 0 is selected again, so that later calls do not address the child just closed.
  gui::WindowSelect(0);
}

int open_for_writing(const std::string& file) {
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  std::string message;
  // A unit still negative after get_logunit skips the open and goes straight to the error box.
  if (unit < 0 ||
      runtime_units::open(unit, file, {.status = "replace", .action = "write"}, &message) != runtime_iostat::iostat_ok) {
    latx_gui_messages::Error_Message("The file " + file + " cannot be written: " + message);
    return -1;
  }
  return unit;
}

void close_written(int unit, const std::string& file) {
  std::string message;
  // The failure is only shown, not returned: a caller cannot tell from this call that the file is
  // incomplete.
  if (runtime_units::close(unit, "keep", &message) != runtime_iostat::iostat_ok)
    latx_gui_messages::Error_Message("The file " + file + " could not be written: " + message);
}

bool read_free_numbers(std::string_view text, std::span<float> values, bool rest_allowed) {
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  };
  for (std::size_t n = 0; n < values.size(); ++n) {
    skip_blanks();
    // A comma is taken only between numbers, and only one: ",1" and "1,,2" both leave an empty
    // field and are refused.
    if (n > 0 && at < text.size() && text[at] == ',') {
      ++at;
      skip_blanks();
    }
    // At the last field the search finds nothing, and min turns npos into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t,", at), text.size());
    const std::string_view field = text.substr(at, end - at);
    // These characters are refused before the list reader sees them, since it would accept "2*5"
    // as a repeat count and "/" as an end of input. Values read before a refused field have
    // already been overwritten.
    if (field.empty() || field.find_first_of(";/*'\"") != std::string_view::npos ||
        runtime_format::read_list(field, values[n]) != runtime_iostat::iostat_ok)
      return false;
    at = end;
  }
  if (rest_allowed) return true;
  skip_blanks();
  return at == text.size();
}

namespace {

// The lines listed in a message box; the others are counted.
constexpr std::size_t listed_lines = 10;

// A line of the file as a message shows it: trimmed, at most 80 characters, bytes that are not
// printable shown as "?".
std::string shown_text(std::string_view text) {
  // Trimmed first, then cut, so leading blanks do not use up the 80 characters.
  std::string shown = latx_string_utilities::trim(text).substr(0, 80);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return shown;
}

// The lines not taken, one to a line of the message; the file as a whole by its reason alone.
std::string listed(const Unread_Lines& unread, bool with_reasons) {
  std::string text;
  // With 12 unread lines the first 10 are listed, then "and 2 more".
  for (std::size_t i = 0; i < unread.lines.size() && i < listed_lines; ++i) {
    const Unread_Line& line = unread.lines[i];
    text += "\n";
    if (line.number > 0) text += "line " + std::to_string(line.number) + ": " + shown_text(line.text);
    // An entry numbered 0 has no line text to show, so its reason appears even when reasons are
    // not asked for.
    if (with_reasons || line.number == 0) text += (line.number > 0 ? " (" + line.why + ")" : line.why);
  }
  if (unread.lines.size() > listed_lines)
    text += "\nand " + std::to_string(unread.lines.size() - listed_lines) + " more";
  return text;
}

std::string lines_count(const Unread_Lines& unread) {
  return unread.lines.size() == 1 ? "a line" : std::to_string(unread.lines.size()) + " lines";
}

}  // namespace

void note_unread(Unread_Lines& unread, int number, std::string_view text, std::string why) {
  unread.lines.push_back({number, std::string(text), std::move(why)});
}

void show_unread_lines(const Unread_Lines& unread) {
  if (unread.lines.empty()) return;
  latx_gui_messages::Error_Message("The file " + unread.file + " holds " + lines_count(unread) +
                                   " that the form cannot read; the form leaves out:" + listed(unread, true));
}

bool may_write_without(Unread_Lines& unread) {
  if (unread.lines.empty()) return true;
  // Only a sole entry numbered 0 counts as the whole file, which changes the wording of the
  // question.
  const bool whole_file = unread.lines.size() == 1 && unread.lines[0].number == 0;
  const std::string left_out = unread.lines.size() == 1 ? "\nWriting the form leaves it out." : "\nWriting the form leaves them out.";
  const std::string what = whole_file ? "The file " + unread.file + " could not be read:" + listed(unread, false) +
                                            "\nWriting the form replaces what it holds."
                                      : "The file " + unread.file + " holds " + lines_count(unread) +
                                            " that the form could not read:" + listed(unread, false) + left_out;
  // Any answer but 1 keeps the record, so the next attempt to write asks again.
  if (latx_gui_messages::Question_Message(what + " Write it all the same?", "Lines not read") != 1) return false;
  unread.lines.clear();
  return true;
}

}  // namespace small_calc_shell
