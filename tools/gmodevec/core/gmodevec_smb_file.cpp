// Reading and writing of the .smb input file of Modevec.
#include "gmodevec_smb_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <string_view>

#include "gmodevec_main_window.h"
#include "gmodevec_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "pir_data.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "small_calc_shell.h"

namespace gmodevec_smb_file {

namespace {

using namespace gmodevec_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
using runtime_format::format_line;

std::string trim(std::string_view text) { return lsu::trim(text); }

// The name of an atom symbol for the SUBL groups: its part before the first "_", empty when it
// has none or begins with it.
std::string group_name(std::string_view symbol) {
  const std::size_t underscore = symbol.find('_');
  return underscore == std::string_view::npos ? std::string() : std::string(symbol.substr(0, underscore));
}

// The numbers of a text when it holds exactly three numbers and nothing else.
bool three_numbers(std::string_view text, std::array<float, 3>& x) {
  std::array<float, 4> reals{};
  std::array<int, 4> ints{};
  int count = 0;
  lsu::getnum(text, reals, ints, count);
  if (lsu::err_string || count != 3) return false;
  x = {reals[0], reals[1], reals[2]};
  return true;
}

// The lines of the ATOM lines or of the SUBL groups.
void atom_lines(std::vector<std::string>& lines) {
  if (form.subl == 0) {
    for (int i = 0; i < form.n_atoms; ++i) {
      const Form_Atom& a = form.atoms[i];
      lines.push_back(format_line("(a,a,3f9.5)", "ATOM ", lsu::fit_width(a.symbol, 4) + " " + lsu::fit_width(a.symbol, 4),
                                  a.x, a.y, a.z));
    }
    return;
  }
  for (int first = 0; first < form.n_atoms;) {
    const std::string name = group_name(trim(form.atoms[first].symbol));
    int last = first + 1;
    while (last < form.n_atoms && group_name(trim(form.atoms[last].symbol)) == name) ++last;
    lines.push_back(format_line("(a,a,i6)", "SUBL ", lsu::fit_width(name, 4), last - first));
    for (int i = first; i < last; ++i) {
      const Form_Atom& a = form.atoms[i];
      lines.push_back(format_line("(a,3f9.5)", "At   ", a.x, a.y, a.z));
    }
    first = last;
  }
}

// The lines are made before the file is opened: the irreps data may end the
// program on a value it cannot take, and the file must then stay as it was.
void write_to(const std::string& file) {
  const std::vector<std::string> lines = smb_lines();
  const int unit = small_calc_shell::open_for_writing(file);
  if (unit < 0) return;
  for (const std::string& line : lines) ru::write_line(unit, line);
  small_calc_shell::close_written(unit, file);
}

// A new atom of the record; false when the form has room for no more.
bool add_atom(const std::string& symbol, const std::array<float, 3>& x) {
  if (form.n_atoms >= max_atoms) return false;
  Form_Atom& atom = form.atoms[form.n_atoms++];
  lsu::assign_text(atom.symbol, symbol);
  atom.x = x[0];
  atom.y = x[1];
  atom.z = x[2];
  return true;
}

constexpr const char* no_room = "the form holds 10 atoms";

// True when a word of the columns before col (from 1) runs on into col: reading from col would
// take a cut word.
bool runs_into_column(std::string_view line, std::size_t col) {
  const auto filled = [&](std::size_t c) { return c >= 1 && c <= line.size() && line[c - 1] != ' '; };
  return filled(col - 1) && filled(col);
}

// x, y, z of a SUBL position line, read as Modevec reads them: from column 5 of the line as
// written (a TAB counts as a blank), whatever columns 1-4 hold; where a word runs into column 5
// there (an indented label, "  Mn1 0.5 0 0"), from column 5 of the line left-adjusted; what
// follows the three numbers is a note. Empty when the position is read, else why not: no part of
// a number is taken for x.
std::string read_position(std::string line, std::array<float, 3>& x) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  for (const std::string& form : {line, lsu::adjustl(line)}) {
    if (runs_into_column(form, 5)) continue;
    const std::string from_column_5 = lsu::trim(form.substr(std::min<std::size_t>(4, form.size())));
    return small_calc_shell::read_free_numbers(from_column_5, x) ? "" : "a position needs three numbers x, y, z";
  }
  return "a word runs into column 5, where x begins";
}

}  // namespace

std::vector<std::string> smb_lines() {
  std::vector<std::string> lines;
  lines.push_back("TITLE " + trim(form.title));
  const bool generators = form.space_group.find(',') != std::string::npos;
  lines.push_back((generators ? "GEN  " : "SPGR  ") + trim(form.space_group));
  if (form.full_irreps == 1) {
    // The block of the full irreps from the data file of the suite's folder; the warning line
    // in its place when there is none, or none for the group and k-vector of the form.
    // A data file whose loading stopped at a block it refused is said so when it is loaded.
    bool irreps_ok = false;
    if (!lsu::is_blank(form.suite_dir)) {
      const std::string datadir = trim(form.suite_dir) + form.dir_sep;
      const bool loading = !pir_loaded;
      for (std::string& line : pir_data::pir_data_irreps_block(datadir, form.space_group, form.kvec, pir_loaded, irreps_ok))
        lines.push_back(std::move(line));
      if (loading && pir_data::err_pir_data)
        latx_gui_messages::Warning_Message(pir_data::err_pir_data_mess + "\nNo block of full irreps is written from it.");
    }
    if (!irreps_ok) lines.push_back("! Warning! The writing of the Irreps from the database PIR_data failed! ");
  }
  lines.push_back(format_line("(a,3f8.4,a)", "KVEC ", form.kvec, " " + lsu::fit_width(form.zone_label, 2)));
  lines.push_back(std::string("BASIR") + (form.polar == 0 ? " AXIAL" : "") + (form.cel == 1 ? " CEL" : ""));
  atom_lines(lines);
  return lines;
}

void write_smb_file() { write_to(trim(form.codefil) + ".smb"); }

std::string kvec_fault(const std::array<float, 3>& k) {
  for (std::size_t c = 0; c < 3; ++c)
    if (!(std::fabs(k[c]) < 10.0f))
      return "the component " + std::to_string(c + 1) + " of the k-vector, " + trim(runtime_format::free_form(k[c])) +
             ", is not between -10 and 10, as Modevec takes it";
  return {};
}

void write_smb_file_as() {
  std::string name;
  gui::WSelectFile("Modevec Input File|*.smb|", gui::SelectSave + gui::SelectPrompt + gui::SelectChangeDir, name,
                   "Modevec Gui Interface");
  if (gui::WCommonDialogResult() != 1) return;
  lsu::set_text(form.full_code, small_calc_shell::code_of(name));
  form.codefil = form.full_code;
  write_smb_file();
}

void read_smb_file() {
  if (lsu::is_blank(form.full_code)) return;
  const std::string file = trim(form.full_code) + ".smb";
  int unit = -1;
  lsu::get_logunit(unit);
  if (!ru::inquire_file(file).exists || unit < 0 ||
      ru::open(unit, file, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok) {
    latx_gui_messages::Error_Message("File not exists");
    return;
  }
  form.n_atoms = 0;
  form.full_irreps = 0;
  unread = {.file = file, .lines = {}};
  const auto refuse = [](int number, const std::string& line, std::string why) {
    small_calc_shell::note_unread(unread, number, line, std::move(why));
  };
  int line_number = 0;
  std::string line;
  // Lines are read in 80 characters; a longer one is said to be cut. A tab
  // before the words of a line or between them is a blank, as Modevec takes it.
  const auto next_line = [&]() {
    if (ru::read_line(unit, line) != runtime_iostat::iostat_ok) return false;
    ++line_number;
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (lsu::trim(line).size() > 80) refuse(line_number, line, "only its first 80 characters are read");
    line = lsu::fit_width(line, 80);
    return true;
  };
  int recognised = 0;
  bool in_irreps_block = false;
  while (next_line()) {
    line = lsu::adjustl(line);
    const std::string key = lsu::u_case(line.substr(0, 4));
    std::string rest = line;
    // Blank lines and comments (the writer's warning line among them) hold nothing of the form.
    if (lsu::is_blank(line)) continue;
    if (line.starts_with('!') || line.starts_with('#')) {
      ++recognised;
      continue;
    }
    // The operators and matrices of an irreps block stand for the option alone: the writers
    // take the block again from the data file, which must then be there.
    const std::string head = lsu::u_case(line.substr(0, 7));
    if (in_irreps_block && (head == "SG_SYMM" || head.starts_with("IRREPR"))) {
      ++recognised;
      continue;
    }
    in_irreps_block = false;
    if (key == "TITL") {
      lsu::cutst(rest);
      lsu::assign_text(form.title, lsu::adjustl(rest));
    } else if (key == "SPGR" || key == "GEN ") {
      lsu::cutst(rest);
      lsu::assign_text(form.space_group, rest);
    } else if (key == "LITT" || key == "FULL") {
      form.full_irreps = 1;
      in_irreps_block = true;
      if (!gmodevec_main_window::irreps_data_installed())
        refuse(line_number, line, "the form writes the irreps block again only from PIR_data.txt, which is not installed");
    } else if (key == "KVEC") {
      lsu::cutst(rest);
      const std::string numbers = trim(rest);
      const std::size_t last_blank = numbers.rfind(' ');
      std::array<float, 3> k{};
      if (last_blank == std::string::npos || !three_numbers(numbers.substr(0, last_blank), k)) {
        refuse(line_number, line, "the k-vector needs three numbers and the zone label");
      } else if (const std::string fault = kvec_fault(k); !fault.empty()) {
        refuse(line_number, line, fault);
      } else {
        form.kvec = k;
        lsu::assign_text(form.zone_label, numbers.substr(last_blank + 1));
      }
    } else if (key == "BASI") {
      // Modevec takes the vectors as axial when the line holds "AXI" anywhere (BASIR AXI, AXIAL).
      form.polar = line.find("AXI") == std::string::npos ? 1 : 0;
      form.cel = line.find("CEL") == std::string::npos ? 0 : 1;
    } else if (key == "ATOM") {
      form.subl = 0;
      lsu::cutst(rest);
      std::string symbol, species;
      lsu::cutst(rest, nullptr, &symbol);
      lsu::cutst(rest, nullptr, &species);
      std::array<float, 3> x{};
      if (!three_numbers(rest, x)) refuse(line_number, line, "the atom needs three numbers x, y, z");
      else if (!add_atom(symbol, x)) refuse(line_number, line, no_room);
    } else if (key == "SUBL") {
      form.subl = 1;
      const std::string subl_line = line;
      const int subl_number = line_number;
      lsu::cutst(rest);
      std::string word;
      lsu::cutst(rest, nullptr, &word);
      const std::string name = lsu::trim(lsu::fit_width(word, 4));
      std::array<float, 8> reals{};
      std::array<int, 8> ints{};
      int count = 0;
      lsu::getnum(rest, reals, ints, count);
      const int m = count > 0 && !lsu::err_string ? ints[0] : 0;
      if (count == 0 || lsu::err_string) refuse(line_number, line, "the group needs its number of positions");
      // The writers take the group's name back from its symbols, the name, "_" and the position's
      // number in 4 characters: a longer name is lost.
      if (lsu::trim(word).size() > 3) refuse(line_number, line, "a group name of more than 3 characters is cut");
      for (int p = 1; p <= m; ++p) {
        if (!next_line()) {
          refuse(subl_number, subl_line, "the group ends with the file after " + std::to_string(p - 1) + " of its " +
                                             std::to_string(m) + " positions");
          break;
        }
        std::array<float, 3> x{};
        if (const std::string why = read_position(line, x); !why.empty()) {
          refuse(line_number, line, why);
          break;
        }
        if (!add_atom(name + "_" + format_line(p < 10 ? "(i1)" : "(i2)", p), x)) refuse(line_number, line, no_room);
      }
    } else {
      refuse(line_number, line, "no line of a Modevec input file begins so");
      continue;
    }
    ++recognised;
  }
  ru::close(unit);
  gmodevec_main_window::put_form_data();
  // A file of which no line is known is no input file of Modevec.
  if (recognised == 0) {
    latx_gui_messages::Error_Message("No line of the file " + file + " is a line of a Modevec input file");
    return;
  }
  small_calc_shell::show_unread_lines(unread);
}

}  // namespace gmodevec_smb_file
