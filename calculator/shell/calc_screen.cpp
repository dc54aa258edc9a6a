// Screen, log and keyboard routines, the text, answer and file utilities, the
// start-up defaults with the keyword-name table, and the stand-in for the
// handlers that later subsystems provide.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include <signal.h>
#include <unistd.h>

#include "calc_shell.h"

#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_shell {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;

// ------------------------------------------------ screen, log and keyboard

void write_screen_and_log(std::string_view text) {
  const std::string line = lsu::is_blank(text) ? std::string(" ") : std::string(text);
  std::cout << "  " << line << '\n';
  if (ru::unit_opened(cs::log_unit) && ru::write_line(cs::log_unit, "  " + line) != 0) {
    std::cout << " Unable to write in tabulon.log file. Please check permissions in the current folder !\n"
              << " Program will be stopped !\n";
    stop_program(1);
  }
}

// ------------------------------------------------------- the run's outputs

namespace {

// The outputs held back in this run, in the order they were begun: the name
// asked for and the hidden name beside it that is written meanwhile.
struct Held_Output {
  std::string name, held;
};
bool holding_outputs = false;
std::vector<Held_Output> held_outputs;

std::vector<Held_Output>::iterator held_entry(const std::string& name) {
  return std::find_if(held_outputs.begin(), held_outputs.end(), [&](const Held_Output& h) { return h.name == name; });
}

// Puts one held output in its place; false, and said, when it cannot be.
bool put_in_place(const Held_Output& h) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(h.held, ec)) return true;
  // Its place as the held file was named beside it: a "\\" of the name that
  // separates folders there does so here.
  fs::rename(h.held, runtime_system::native_path(h.name), ec);
  if (!ec) return true;
  std::cout << "  > The file " << h.name << " can not be created: " << ec.message() << "\n";
  fs::remove(h.held, ec);
  return false;
}

}  // namespace

void hold_run_outputs() { holding_outputs = true; }

std::string output_path(const std::string& name) {
  if (!holding_outputs || lsu::is_blank(name)) return name;
  const std::string key = lsu::trim(name);
  if (const auto h = held_entry(key); h != held_outputs.end()) return h->held;
  namespace fs = std::filesystem;
  const fs::path path(runtime_system::native_path(key));
  // A place that no file can take (a folder of that name) is left to the
  // writer, which says it cannot write there.
  std::error_code ec;
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) return name;
  // The held name is the run's own: no backslash of the output's name in it,
  // which a writer could take for a separator.
  std::string base = path.filename().string();
  std::replace(base.begin(), base.end(), '\\', '_');
  const std::string stem = "." + base + ".held-";
  const fs::path held = path.parent_path() / (stem + std::to_string(getpid()));
  // A held output that a killed run left is removed (its process is gone).
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with(stem)) continue;
    const long pid = std::strtol(file.c_str() + stem.size(), nullptr, 10);
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
  }
  // An output that a writer continues starts from what the file held.
  if (fs::is_regular_file(path, ec)) fs::copy_file(path, held, fs::copy_options::overwrite_existing, ec);
  held_outputs.push_back({key, held.string()});
  return held.string();
}

void deliver_output(const std::string& name) {
  const auto h = held_entry(lsu::trim(name));
  if (h == held_outputs.end()) return;
  put_in_place(*h);
  held_outputs.erase(h);
}

std::string written_output_path(const std::string& name) {
  const auto h = held_entry(lsu::trim(name));
  return h == held_outputs.end() ? name : h->held;
}

namespace {

// Drops a held output whose writing failed: the file in its place keeps
// what it held.
void drop_output(const std::string& name) {
  const auto h = held_entry(lsu::trim(name));
  if (h == held_outputs.end()) return;
  std::error_code ec;
  std::filesystem::remove(h->held, ec);
  held_outputs.erase(h);
}

}  // namespace

void abandon_unfinished_outputs() {
  for (const Held_Output& h : held_outputs)
    if (const ru::file_inquiry f = ru::inquire_file(h.held); f.opened) ru::abandon_unit(f.unit);
}

bool release_run_outputs() {
  bool all = true;
  for (const Held_Output& h : held_outputs) all = put_in_place(h) && all;
  held_outputs.clear();
  holding_outputs = false;
  return all;
}

bool commit_output(const std::string& name, const std::ostringstream& text) {
  std::string why;
  if (ru::write_whole_file(output_path(name), text.view(), &why) == 0) {
    deliver_output(name);
    return true;
  }
  drop_output(name);
  report_unwritable_output(name, why);
  return false;
}

void report_unwritable_output(std::string_view name, std::string_view why) {
  write_screen_and_log("");
  write_screen_and_log("  > The file " + lsu::trim(name) + " can not be created !");
  if (!lsu::is_blank(why)) write_screen_and_log("    " + lsu::trim(why));
  write_screen_and_log("");
  calc_shell::count_refused_request();
}

void refuse_request(std::string_view message) {
  write_screen_and_log("");
  write_screen_and_log(message);
  write_screen_and_log("");
  count_refused_request();
}

void count_refused_request() { ++cs::input_errors; }

bool open_output(int unit, const std::string& name, const runtime_units::open_options& options) {
  std::string why;
  if (ru::open(unit, output_path(name), options, &why) == 0) return true;
  report_unwritable_output(name, why);
  return false;
}

bool close_output(int unit, std::string_view name) {
  std::string why;
  if (ru::close(unit, "keep", &why) == 0) {
    deliver_output(std::string(name));
    return true;
  }
  drop_output(std::string(name));
  report_unwritable_output(name, why);
  return false;
}

namespace {

// The next line typed that is not blank, in 256 characters; false at the end of the input.
bool next_typed_line(std::string& text) {
  std::istream& in = cs::keyboard ? *cs::keyboard : std::cin;
  std::string line;
  do {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
  } while (lsu::is_blank(line));
  text = lsu::fit_width(line, 256);
  return true;
}

}  // namespace

int read_keyboard_line(std::string& text) {
  // A prompt needs its answer: input that ends there ends the run in failure.
  // A session ends well by its own stop (EXIT, QUIT, 0) only.
  if (!read_answer_line(text)) stop_program(1);
  return lsu::len_trim(text);
}

void wait_for_enter() {
  std::istream& in = cs::keyboard ? *cs::keyboard : std::cin;
  // One line, whatever it holds, Enter alone too; at the end of the input there is nothing to wait for.
  std::string discarded;
  std::getline(in, discarded);
}

bool read_typed_line(std::string& text) { return next_typed_line(text); }

bool read_answer_line(std::string& text) {
  if (next_typed_line(text)) return true;
  say_input_ended();
  return false;
}

void say_input_ended() {
  write_screen_and_log("");
  write_screen_and_log("  !! The input has ended before an answer was given: the run stops !!");
  write_screen_and_log("");
  count_refused_request();
}

void count_fields(std::string_view text, int& count) {
  if (lsu::is_blank(text)) {
    count = 0;
    return;
  }
  std::string work = lsu::adjustl(text);
  count = 1;
  std::size_t start = 0;
  if (const std::size_t q = work.find('"'); q != std::string::npos) {
    work = work.substr(q + 1);
    const std::size_t next = work.find('"');
    start = next == std::string::npos ? 0 : next + 1;
  }
  const int last = lsu::len_trim(work);
  for (int i = static_cast<int>(start); i < last; ++i)
    if (work[static_cast<std::size_t>(i)] != ' ' && i > 0 && work[static_cast<std::size_t>(i - 1)] == ' ') ++count;
}

void write_alloc_error(std::string_view name) {
  write_screen_and_log("! Problem to allocate memory for " + lsu::trim(name) + " array. Program will be stopped!");
  stop_program(1);
}

void write_end_messages_and_stop() {
  write_screen_and_log(" ");
  write_screen_and_log(" ");
  // Each file is named as it is written.
  write_screen_and_log("   All TABULON results are stored in tabulon.log file. ");
  write_screen_and_log(" ");
  // The results CIF is completed first: a file that could not be written is
  // not announced.
  run_if_registered("close_results_CIF");
  if (flag("CREATE_CIF") && !cs::results_CIF_refused && (!cs::archive_mode || cs::archive_written)) {
    const bool with_hkl = cs::Include_HKL_File && cs::Include_HKL_File();
    write_screen_and_log(" ");
    write_screen_and_log(" ");
    write_screen_and_log(!cs::archive_mode ? "   Results in CIF format are stored in tabulon.cif file. "
                         : with_hkl        ? "   Results in CIF format are stored in archive_tabulon_hkl.cif file. "
                                           : "   Results in CIF format are stored in archive_tabulon.cif file. ");
    write_screen_and_log(" ");
  }
  // A run from the command line that could not do all it was asked fails.
  if (normal_stop_status() != 0) {
    write_screen_and_log(" ");
    write_screen_and_log("   A request of the run could not be carried out, as said above: the run ends in failure.");
    write_screen_and_log(" ");
  }
  stop_program(normal_stop_status());
}

int normal_stop_status() { return !cs::menu_session && cs::input_errors + cs::unavailable_calls > 0 ? 1 : 0; }

bool pattern_run_silent() { return flag("CREATE_PAT_PRF") && !flag("CREATE_PAT_PRF_OUT"); }

void stop_program(int status) {
  // The CIF results file, open since ACTA, is completed before the units close.
  static bool stopping = false;
  if (!stopping) {
    stopping = true;
    run_if_registered("close_results_CIF");
  }
  // An output still being written when the run stops in failure is not
  // complete: the file it replaces keeps its contents. The outputs of the
  // requests that ran are put in place, whether or not another request of
  // the run was refused.
  if (status != 0) abandon_unfinished_outputs();
  int code = ru::exit_status(status);
  if (!release_run_outputs()) code = 1;
  std::cout.flush();
  std::exit(code);
}

void open_log(bool append) {
  ru::close(cs::log_unit);
  // The log is the record of the run as it goes: each line is in the file
  // once it is said, the log of an earlier run gone from the start.
  ru::open_options options;
  options.status = append ? "unknown" : "replace";
  options.in_place = true;
  if (append) options.position = "append";
  std::string why;
  if (ru::open(cs::log_unit, "tabulon.log", options, &why) != 0) stop_on_log_open_error("tabulon.log", why);
}

// ------------------------------------------------------------- utilities

std::string remove_substring(std::string_view text, std::string_view sub) {
  std::string result(text);
  const std::size_t L = std::max<std::size_t>(1, static_cast<std::size_t>(lsu::len_trim(sub)));
  if (sub.empty()) return result;
  for (;;) {
    const std::size_t p = result.find(sub);
    const int last = lsu::len_trim(result);
    if (p == std::string::npos || static_cast<int>(p) >= last) return result;
    result = result.substr(0, p) + result.substr(std::min(result.size(), p + L));
  }
}

std::string clear_if_contains(std::string_view text, std::string_view sub) {
  return text.find(sub) != std::string_view::npos ? std::string(text.size(), ' ') : std::string(text);
}

std::string replace_string(std::string_view text, std::string_view old_text, std::string_view new_text) {
  std::string result(text);
  const std::size_t L = static_cast<std::size_t>(lsu::len_trim(old_text));
  if (L == 0 || new_text.find(old_text.substr(0, L)) != std::string_view::npos) return result;
  for (;;) {
    const std::size_t p = result.find(old_text);
    if (p == std::string::npos || static_cast<int>(p) >= lsu::len_trim(result)) return result;
    result = (result.substr(0, p) + std::string(new_text) + result.substr(p + L)).substr(0, text.size());
  }
}

namespace {

std::string replace_plain(std::string result, std::string_view search, std::string_view replacement,
                          std::size_t width) {
  const std::size_t E = std::max<std::size_t>(1, static_cast<std::size_t>(lsu::len_trim(search)));
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = result.find(search, from);
    if (p == std::string::npos || static_cast<int>(p) >= lsu::len_trim(result)) return result;
    result = (result.substr(0, p) + std::string(replacement) + result.substr(std::min(result.size(), p + E)))
                 .substr(0, width);
    from = p + replacement.size();
  }
}

// A replacement that would find its own output again goes through a marker:
// the first character of the search text becomes the marker, then each marker
// the replacement.
std::string replace_through_marker(std::string_view text, std::string_view search, std::string_view replacement,
                                   char marker) {
  const std::string trimmed = lsu::trim(replacement);
  bool overlap = false;
  for (char c : trimmed) overlap = overlap || search.find(c) != std::string_view::npos;
  if (!overlap) return replace_plain(std::string(text), search, replacement, text.size());
  std::string marked = replace_plain(std::string(text), search.substr(0, 1), std::string(1, marker), text.size());
  return replace_plain(marked, std::string(1, marker), replacement, text.size());
}

}  // namespace

std::string replace_char_by_string(std::string_view text, std::string_view search, std::string_view replacement) {
  // The marker is a character the text does not hold; with both "/" and "!" in
  // the text, the character of code 0.
  const char marker = text.find('/') == std::string_view::npos   ? '/'
                      : text.find('!') == std::string_view::npos ? '!'
                                                                 : '\0';
  return replace_through_marker(text, search, replacement, marker);
}

std::string replace_char_by_string_marker(std::string_view text, std::string_view search,
                                          std::string_view replacement) {
  return replace_through_marker(text, search, replacement, '\0');
}

void set_group_of_symbol(std::string_view symbol, latx_crystallographic_symmetry::Space_Group_Type& group) {
  const latx_crystallographic_symmetry::Space_Group_Type& held = cs::current_space_group;
  if (held.SG_Num == 0 && held.Multiplicity > 0 && lsu::trim(symbol) == lsu::trim(held.HM_Symb)) {
    if (&group != &held) group = held;
    return;
  }
  latx_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
}

std::string listed_group_name() {
  const std::string symbol = lsu::trim(cs::current_space_group_symbol);
  if (!symbol.empty() || cs::given_hall_symbol.empty()) return symbol;
  const latx_crystallographic_symmetry::Space_Group_Type& g = cs::current_space_group;
  if (g.Multiplicity != static_cast<int>(cs::given_hall_operators.size())) return symbol;
  for (int k = 1; k <= g.Multiplicity; ++k)
    if (lsu::trim(g.SymopSymb(k)) != cs::given_hall_operators[std::size_t(k - 1)]) return symbol;
  return cs::given_hall_symbol;
}

std::string fixed_field(double value, int w, int d) {
  std::string text;
  for (int width = w; width <= w + 64; ++width) {
    text = runtime_format::format_line("(F" + std::to_string(width) + "." + std::to_string(d) + ")", value);
    // A widened field keeps a blank before the value, as the others have.
    if (text.find('*') == std::string::npos) return width == w ? text : " " + text;
  }
  return text;
}

std::vector<std::string> held_labels(const std::vector<std::string>& labels) {
  std::vector<std::string> held = latx_structure_files::Labels_Apart(labels, 8);
  for (std::size_t i = 0; i < held.size(); ++i) {
    const std::string label = lsu::trim(labels[i]);
    if (held[i] != label && label.size() > 8)
      write_screen_and_log("   > Atom " + label + " is " + held[i] + ": a label keeps 8 characters");
    else if (held[i] != label)
      write_screen_and_log("   > Atom " + label + " (atom " + std::to_string(i + 1) + ") is " + held[i] +
                           ": an atom before it is labelled " + label + " too");
    held[i] = lsu::fit_width(held[i], 8);
  }
  return held;
}

std::string held_label(std::string_view label, int atom) {
  std::vector<std::string> labels;
  for (int i = 1; i < atom; ++i) labels.push_back(cs::current_atoms(i).label);
  labels.emplace_back(label);
  return held_labels(labels).back();
}

bool atom_goes_by(const cs::Atom_Entry& atom, std::string_view name) {
  const std::string wanted = lsu::u_case(lsu::trim(name));
  return lsu::u_case(lsu::trim(atom.label)) == wanted ||
         (!atom.given_label.empty() && lsu::u_case(atom.given_label) == wanted);
}

std::string cif_column(std::string_view value, std::size_t width) {
  std::string v = lsu::trim(lsu::adjustl(value));
  if (v.empty()) v = "?";
  const std::string lower = lsu::l_case(v);
  bool reserved = false;
  for (const char* word : {"data_", "loop_", "save_", "global_", "stop_"}) reserved = reserved || lower.starts_with(word);
  const bool plain = !reserved && v.find_first_of(" \t") == std::string::npos && v.find_first_of("'\"_#$;[]") != 0;
  if (!plain) v = (v.find('\'') == std::string::npos ? "'" : "\"") + v + (v.find('\'') == std::string::npos ? "'" : "\"");
  return v.size() < width ? lsu::fit_width(v, width) : v + " ";
}

std::string remove_quotes(std::string_view text) {
  std::string t(text);
  for (const char* c : {"'", "\"", "(", ")"}) t = remove_substring(t, c);
  return lsu::fit_width("(" + lsu::trim(lsu::adjustl(t)) + ")", 32);
}

bool is_yes_answer(std::string_view text) { return !text.empty() && (text[0] == '1' || text[0] == 'y' || text[0] == 'Y'); }
bool is_no_answer(std::string_view text) { return !text.empty() && (text[0] == '0' || text[0] == 'n' || text[0] == 'N'); }
bool is_multiple(int n, int m) { return n % m == 0; }
float sign_of(float x) { return x < 0.0f ? -1.0f : 1.0f; }
float sign_of_integer(int n) { return n < 0 ? -1.0f : 1.0f; }

std::size_t name_dot(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  return path.find('.', start);
}

std::string file_kind(std::string_view path) {
  const std::size_t first = name_dot(path);
  return first == std::string_view::npos ? std::string() : lsu::l_case(std::string(path.substr(path.rfind('.') + 1)));
}

std::string pymol_CIF_name(std::string_view structure_file, bool read_as_cif) {
  const std::string file = lsu::trim(structure_file);
  const std::size_t first = name_dot(file);
  if (first == std::string::npos) return file + "_pml.CIF";
  const std::size_t dot = file.rfind('.');
  const std::string stem = file.substr(0, dot), extension = file.substr(dot + 1);
  if (read_as_cif && lsu::l_case(extension) == "cif") return stem + "_pml." + extension;
  return stem + "_" + extension + "_pml.CIF";
}

void get_current_folder(std::string& folder) {
  // Asked of the file system itself rather than of a directory listing.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  folder = error || here.empty() ? "?" : here.string();
}

void get_WinGX_structure_name(std::string& name, std::string& folder) {
  name = folder = "?";
  const std::string dir = lsu::trim(runtime_system::get_environment_variable("WINGXDIR").value_or(""));
  if (dir.empty()) {
    write_screen_and_log("");
    write_screen_and_log("  !! WinGX not installed !!");
    write_screen_and_log("");
    return;
  }
  const std::string file = (dir.back() == '\\' || dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir) + "/wingx.ini";
  std::ifstream in(file);
  if (!in) {
    write_screen_and_log("");
    write_screen_and_log("Error opening the " + file + " WinGX setting file !!");
    write_screen_and_log("");
    return;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = lsu::adjustl(line);
    if (line.find("StructureDirectory=") != std::string::npos) {
      folder = lsu::trim(line.substr(line.find('=') + 1));
    } else if (line.find("StructureName=") != std::string::npos) {
      name = lsu::trim(line.substr(line.find('=') + 1)).substr(0, 32);
      break;
    }
  }
}

void init_alphabet_tables(char c, bool& alpha, bool& numeric) {
  alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || std::string_view(",!?#;_()/\\").find(c) != std::string_view::npos;
  numeric = !alpha && std::string_view(".-0123456789").find(c) != std::string_view::npos;
}

void check_file_exist(std::string& name, bool& exists, std::string_view mode) {
  namespace fs = std::filesystem;
  const std::string trimmed = lsu::trim(name);
  std::error_code ec;
  const fs::path path(runtime_system::native_path(trimmed));
  exists = !trimmed.empty() && fs::is_regular_file(path, ec);
  if (!exists && !trimmed.empty()) {
    // Keyword arguments reach the parser in upper case: accept the file in any case.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.is_regular_file(ec) &&
          lsu::u_case(entry.path().filename().string()) == lsu::u_case(path.filename().string())) {
        name = (path.has_parent_path() ? (folder / entry.path().filename()) : entry.path().filename()).string();
        exists = true;
        break;
      }
    }
  }
  if (!exists && lsu::trim(mode) == "out") {
    report_missing_file(trimmed);
    calc_shell::count_refused_request();
  }
}

void report_missing_file(std::string_view name) {
  // A name that is there but no file is said for what it is.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(runtime_system::native_path(lsu::trim(name)), ec);
  const std::string what = fs::is_directory(status) ? " is a directory, not a file !"
                           : fs::exists(status)     ? " is not a regular file !"
                                                    : " does not exist !";
  write_screen_and_log("");
  write_screen_and_log(" >>> " + lsu::trim(name) + what);
  write_screen_and_log("");
}

void get_job_from_folder_name(std::string_view path, std::string& job) {
  job = "job";
  // Folders are separated by "\\" or, on this system, "/".
  const std::size_t s = path.find_last_of("/\\");
  if (s == std::string_view::npos) return;
  const std::size_t u = path.find('_', s + 1);
  if (u == std::string_view::npos) return;
  job = std::string(path.substr(s + 1, u - s - 1));
}

void split_folder_path(std::string_view path, std::string& folder_a, std::string& folder_b) {
  folder_a = folder_b = "?";
  std::string w = lsu::trim(path);
  for (int step = 1; step <= 3; ++step) {
    const std::size_t s = w.rfind('\\');
    if (s == std::string::npos) {
      folder_a = folder_b = "?";
      return;
    }
    w = w.substr(0, s);
    const std::size_t t = w.rfind('\\');
    if (t != std::string::npos) {
      if (step == 2) folder_a = w.substr(t + 1);
      if (step == 3) folder_b = w.substr(t + 1);
    }
  }
}

void write_read_error_line(std::string_view text, std::string_view field, std::string_view value,
                           std::string_view why) {
  // The lines as they are, without the margin of the screen and log lines.
  const bool typed = cs::reading_line == 0 && lsu::is_blank(cs::reading_file);
  std::vector<std::string> lines = {" ", std::string(typed ? "   >> Error reading the typed line: "
                                                           : "   >> Error reading file at line: ") +
                                             lsu::trim(text) + " !"};
  // A field with no value is said to be missing, with why it is wanted.
  const std::string reason =
      value.empty() ? std::string(why)
                    : "\"" + lsu::trim(value) + "\" " +
                          (why.empty() ? std::string("is not a decimal number in the range of a real") : std::string(why));
  if (cs::reading_line > 0) {
    std::string place = "   >> " + lsu::trim(cs::reading_file) + ", line " + std::to_string(cs::reading_line);
    if (!field.empty()) place += ", field " + std::string(field);
    if (!reason.empty()) place += ": " + reason;
    lines.push_back(place);
  } else if (!reason.empty()) {
    // A typed line is not named by a file and line: what is wrong with it is
    // said alone, with the field of a value that is missing.
    lines.push_back("   >> " + (value.empty() && !field.empty() ? "field " + std::string(field) + ": " : std::string()) +
                    reason);
  }
  lines.push_back(" ");
  for (const std::string& line : lines) std::cout << line << '\n';
  if (ru::unit_opened(cs::log_unit))
    for (const std::string& line : lines) ru::write_line(cs::log_unit, line);
  calc_shell::count_refused_request();
}

void stop_on_log_open_error(std::string_view file, std::string_view why) {
  // The log itself may be what cannot be opened: the lines go to the screen.
  const std::string name = lsu::trim(file);
  std::cout << "  \n";
  if (name == "tabulon.log")
    std::cout << "  !! Problem opening tabulon.log file. Please exit other instances of TABULON. !!\n";
  else
    std::cout << "  !! Problem opening " << name << " file !!\n";
  if (!lsu::is_blank(why)) std::cout << "  !! " << lsu::trim(why) << " !!\n";
  std::cout << "  !! Program will be stopped. !!\n  \n";
  stop_program(1);
}

// ------------------------------------------ start-up defaults (settings part)

namespace {

const char* const Keyword_Names[cs::keyword_count] = {
    "ABSENT_HKL", "ABSORPTION", "ACTA", "ACTA_OFF", "ANG", "APPLY_OP", "ATOM", "ATOM_LIST", "BARY", "BEAM", "CELL",
    "CHEM", "CONN", "CONT", "CREATE_ACE", "CREATE_CEL", "CREATE_CFL", "CREATE_TDW", "CREATE_INS", "CREATE_PCR",
    "CREATE_REPORT", "CREATE_SOLVE", "CREATE_TIDY", "D_HKL", "D_STAR", "DATA_ATOMIC_DENSITY", "DATA_ATOMIC_RADIUS",
    "DATA_ATOMIC_WEIGHT", "DATA_NEUTRONS", "DATA_XRAYS", "DIAG_MAT", "DIFF", "DIR", "DIR_ANG", "DIST", "DIST_DHA",
    "EDIT", "EQUIV_HKL", "EXIT", "EXPERT_MODE", "FCF_FILE", "FILE", "FIND_HKL", "FIND_HKL_LIST", "FRIEDEL",
    "GEN_HKL", "GEN_SAT", "GENR", "HEADER", "HEX_RHOMB", "HKL", "HKL_DIFF", "HKL_NEG", "HKL_POS", "INSIDE",
    "LIST_EXTI", "LST_EXTI", "LIST_KEYS", "LST_KEYS", "LIST_LAUE", "LST_LAUE", "LIST_MATR", "LST_MATR", "LIST_SG",
    "LST_SG", "MAG", "MAN", "MAN_HTML", "MATMUL", "MATR", "OBV_REV", "MENDEL", "MERGE", "MONOCLINIC", "NEWS",
    "NIGGLI", "P4P", "PAUSE", "PERMUT", "PLANE", "Q_HKL", "QVEC", "READ_CEL", "READ_CIF", "READ_FACES", "READ_INS",
    "READ_NREPORT", "READ_PCR", "READ_TIDY_OUT", "REC_ANG", "REF_ABS_CRYSALIS", "REF_D8V_CU", "REF_D8V_MO",
    "REF_APEX", "REF_DENZO", "REF_EVAL", "REF_KCCD", "REF_SADABS", "REF_SUPERNOVA", "REF_X2S", "REF_XCALIBUR",
    "RESET", "RINT", "RHOMB_HEX", "SEARCH_EXTI", "SEARCH_MONO", "SEARCH_SPGR", "SEARCH_TETRA", "SET", "SETTING",
    "SFAC", "SF_HKL", "SG", "SG_ALL", "SG_EXTI", "SG_INFO", "SG_SUB", "SHANNON", "SHELL", "SHIFT_2TH", "SIR",
    "SITE_INFO", "SIZE", "SORT", "STAR_K", "STL", "STRUCT", "SUPERCELL", "SYMM", "SYST", "THERM", "THERM_SHELX",
    "THETA", "TITL", "TRANSLATION", "TRANSMISSION", "UB_MATRIX", "UPDATE", "USER_MAT", "USER_MODE", "TRICLINIC",
    "TWIN_HEXA", "TWIN_PSEUDO_HEXA", "TWO_THETA", "UNIT", "VER", "WAVE", "WEB", "WRITE_ADP", "WRITE_BEAM",
    "WRITE_CELL", "WRITE_CHEM", "WRITE_DEVICE", "WRITE_QVEC", "WRITE_SUPERCELL", "WRITE_SYM_OP", "WRITE_WAVE",
    "WRITE_ZUNIT", "X_WAVE", "ZUNIT", "WRITE_SG"};

}  // namespace

void init_global_defaults() {
  // Every record of the state back to its start value.
  cs::keyword.clear();
  cs::expert_mode = false;
  cs::keyboard_input = false;
  cs::debug_state = {};
  cs::results_output = true;
  cs::results_CIF_refused = false;
  cs::skip_start_menu = true;
  cs::current_cell = {};
  cs::cell_esd_known = cs::ub_matrix_known = false;
  cs::current_crystal_size = {};
  cs::current_wavelength = 0.0f;
  cs::wavelength_as_given = cs::wavelength_after_given = -1.0f;
  cs::switch_files_after_run = false;
  cs::anode_known = false;
  cs::current_beam = {};
  cs::anode_table = {{{"Ag", true, 0.55942f, 0.5638f, 0.4971f},
                      {"Mo", true, 0.70932f, 0.71361f, 0.6323f},
                      {"Cu", true, 1.5406f, 1.5444f, 1.3922f},
                      {"Ni", true, 1.65794f, 1.66178f, 1.50016f},
                      {"Co", true, 1.789f, 1.79289f, 1.62082f},
                      {"Fe", true, 1.93608f, 1.94002f, 1.75664f},
                      {"Cr", true, 2.28975f, 2.29365f, 2.08491f}}};
  cs::LOCK_wave_value = 0.02f;
  cs::device_wavelength = 0.0f;
  cs::device_wave_given = false;
  cs::device_radiation_anode.clear();
  cs::data_diffractometer.clear();
  cs::data_package.clear();
  cs::data_correction.clear();
  cs::current_space_group_symbol = "ZZZ";
  cs::current_space_group = {};
  cs::current_z_unit = 1.0f;
  cs::z_unit_integer = 1;
  cs::z_unit_assumed = false;
  cs::current_formula = {};
  cs::nb_atoms = 0;
  cs::current_atoms.fill({});
  cs::nb_hkl = cs::nb_sf_hkl = cs::nb_sf_hkl_listed = 0;
  cs::current_qvec = {};
  cs::supercell_multipliers = {1, 1, 1};
  cs::supercell_pcr = false;
  cs::nb_symm_op = cs::nb_group_symm_op = 0;
  cs::symm_op_as_text = cs::symm_op_as_matrix = cs::symm_op_generators = false;
  cs::current_title.clear();
  cs::current_matrix = {};
  cs::matrix_number = 0;
  cs::user_matrix_count = 0;
  cs::update_parameters = true;
  cs::hkl_file = {};
  cs::list_every_n_on = false;
  cs::list_every_n = 1;
  cs::i_sig = 3.0f;
  cs::threshold = 0.03f;
  cs::exti_i_sig = cs::spgr_i_sig = cs::hkl_list_i_sig = cs::hkl_pos_i_sig = cs::hkl_neg_i_sig = cs::absent_i_sig = {};
  cs::CONN_dmin_default = 0.5f, cs::CONN_dmax_default = 3.0f;
  cs::crystal_system_text = "?";
  cs::rint_crystal_system.clear();
  cs::data_SG_symbol = "?";
  cs::SG_search_get = cs::SG_search_centred_only = false;
  cs::SG_search_all = cs::SG_search_non_P = true;
  cs::shell_count = cs::sort_count = 0;
  cs::hkl_generation = {};
  cs::distance_requests.count = cs::difference_requests.count = 0;
  cs::angle_count = cs::plane_count = cs::centroid_count = 0;
  cs::direct_angle_requests.count = cs::reciprocal_angle_requests.count = 0;
  cs::hkl_value_lists.clear();
  cs::system_commands.clear();
  cs::mendel_count = 0;
  cs::mendel_elements.clear();
  for (std::string* name : {&cs::CIF_file_name, &cs::INS_file_name, &cs::PCR_file_name, &cs::CEL_file_name,
                            &cs::faces_file_name, &cs::TIDY_out_file_name, &cs::P4P_file_name, &cs::edit_file_name,
                            &cs::web_address, &cs::structure_source_name, &cs::structure_source_kind,
                            &cs::PCR_file_name_before})
    name->clear();
  cs::CIF_PYMOL_asked = cs::create_CIF_PYMOL = false;
  cs::PYMOL_CIF_file_name.clear();
  cs::cell_source = {};
  cs::cell_source_file = {};
  cs::viewer_file_options = {};
  cs::atom_list_options = {};
  cs::adp_details = cs::HKL_POS_ALL = cs::HKL_NEG_ALL = false;
  cs::user_matrix_request = "?";
  cs::external_applications = {};
  cs::report_cif_name = "archive.cif";
  cs::report_options = {};
  cs::write_symm_op_shelx = cs::write_symm_op_one_line = false;
  cs::site_info_request.pcr = cs::site_info_request.mag = false;
  cs::site_info_request.all_atoms = true;
  cs::site_info_request.count = 0;
  cs::adp_input_type = {};
  cs::therm_shelx_order = false;
  cs::html_browse = cs::nreport_browse = cs::q_peaks = false;
  cs::news_selection = "all ";
  cs::monoclinic_out = true;
  cs::twin_law = 1;
  cs::shannon_element = cs::magnetic_element = std::string(4, ' ');
  cs::write_cell_cartesian = false;
  cs::P4P_lattice_letter = "?";
  cs::archive_mode = cs::archive_written = false;
  // The keyword-name table, the listing flags and the whole help list.
  for (int i = 0; i < cs::keyword_count; ++i) {
    cs::keyword_names[static_cast<std::size_t>(i)] = lsu::fit_width(Keyword_Names[i], 19);
    cs::help_topics[static_cast<std::size_t>(i)] = cs::keyword_names[static_cast<std::size_t>(i)];
  }
  cs::help_topics_count = cs::keyword_count;
  cs::keyword_selected.fill(true);
  // The built-in matrix list is the transformation subsystem's; until it is
  // there, entry 1 is the identity, entry 2 the inversion, the user entries the identity.
  calc_state::mat3<float> identity{};
  identity(1, 1) = identity(2, 2) = identity(3, 3) = 1.0f;
  cs::matrix_list.fill(identity);
  for (int i = 1; i <= 3; ++i) cs::matrix_list(2)(i, i) = -1.0f;
  // The settings module gives the start values of the settings it owns.
  run_if_registered("init_settings_defaults");
  // The modules of the calculations refill their lists and clear their filled tables.
  for (const char* h : {"set_transformation_matrices_list", "reset_atomic_data_flags", "clear_generated_atoms"})
    run_if_registered(h);
}

void write_program_header() {
  if (run_if_registered("write_program_header")) return;
  write_screen_and_log("");
  write_screen_and_log("  TABULON : a crystallographic calculator");
  write_screen_and_log("");
}

void open_debug_file() {
  ru::close(cs::debug_unit);
  std::string why;
  if (ru::open(cs::debug_unit, "tabulon_debug.txt", {.status = "replace"}, &why) != 0) {
    // The run goes on without its trace, and ends in failure.
    write_screen_and_log("");
    write_screen_and_log("  !! Problem opening tabulon_debug.txt file !!");
    write_screen_and_log("  !! " + lsu::trim(why) + " !!");
    write_screen_and_log("");
    calc_shell::count_refused_request();
    cs::debug_state = {};
    ru::close(cs::debug_unit);
    return;
  }
  const std::string stars = " " + std::string(75, '*');
  ru::write_line(cs::debug_unit, " ");
  ru::write_line(cs::debug_unit, stars);
  ru::write_line(cs::debug_unit, "      TABULON_debug.txt file (TABULON version : May 2016)");
  const cs::Debug_State& d = cs::debug_state;
  if (d.level_3 || d.level_2 || d.level_1)
    ru::write_line(cs::debug_unit, std::string("           . debug level : ") + (d.level_3 ? "3" : d.level_2 ? "2" : "1"));
  ru::write_line(cs::debug_unit, stars);
  ru::write_line(cs::debug_unit, " ");
}

void write_debug_trace(int level, std::string_view text) {
  if (lsu::is_blank(text) || !ru::unit_opened(cs::debug_unit)) return;
  if (level == 2) ru::write_line(cs::debug_unit, " . debug_level 2 :  routine = " + lsu::trim(lsu::u_case(text)));
  if (level == 3) ru::write_line(cs::debug_unit, "         level 3 :  ..." + lsu::trim(lsu::l_case(text)));
}

void not_available(std::string_view routine) {
  write_screen_and_log("");
  write_screen_and_log("  !! " + std::string(routine) + ": this calculation is not available yet !!");
  write_screen_and_log("");
  ++cs::unavailable_calls;
}

namespace {
std::map<std::string, Calc_Handler, std::less<>>& handler_table() {
  static std::map<std::string, Calc_Handler, std::less<>> table;
  return table;
}
}  // namespace

void register_handler(std::string_view name, Calc_Handler handler) {
  if (handler) handler_table()[std::string(name)] = handler;
}

bool handler_registered(std::string_view name) { return handler_table().find(name) != handler_table().end(); }

std::vector<std::string> registered_handler_names() {
  std::vector<std::string> names;
  for (const auto& entry : handler_table()) names.push_back(entry.first);
  return names;
}

Calc_Handler registered_handler(std::string_view name) {
  const auto it = handler_table().find(name);
  return it == handler_table().end() ? nullptr : it->second;
}

bool run_if_registered(std::string_view name) {
  const auto it = handler_table().find(name);
  if (it == handler_table().end()) return false;
  it->second();
  return true;
}

void run_handler(std::string_view name) {
  const auto it = handler_table().find(name);
  if (it == handler_table().end()) return not_available(name);
  it->second();
}

}  // namespace calc_shell
