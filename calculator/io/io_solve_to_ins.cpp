// A first SHELXL refinement input from a structure solution: the atoms of the
// solution's .res file, the cell and its deviations of struct.cif, the other
// instructions of the .res file and a block of useful refinement instructions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace rf = runtime_format;
namespace st = calc_settings;
using calc_shell::write_screen_and_log;

namespace {

constexpr int cif_unit = 22, res_unit = 23, ins_unit = 24;
constexpr float eight_pi2 = 78.95684f;

// A console line, possibly empty. A question whose input has ended has no
// answer: said, and the run stops in failure, with no file written.
std::string console_answer(const std::string& prompt) {
  std::cout << prompt << std::flush;
  std::istream& in = cs::keyboard ? *cs::keyboard : std::cin;
  std::string line;
  if (!std::getline(in, line)) {
    std::cout << "\n";
    calc_shell::say_input_ended();
    calc_shell::stop_program(1);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return lsu::trim(lsu::adjustl(line));
}

// A prompt asked again until its answer reads, each answer that does not said
// with what the question takes.
template <typename Value>
Value asked_until_read(const std::string& prompt, const std::string& takes, std::optional<Value> (*read)(const std::string&)) {
  for (;;) {
    const std::string answer = console_answer(prompt);
    if (const std::optional<Value> value = read(answer)) return *value;
    std::cout << "\n  > \"" << answer << "\" is not " << takes << "\n\n";
  }
}

bool exists(std::string& name) {
  bool found = false;
  calc_shell::check_file_exist(name, found, "no_out");
  return found;
}

// The solution text and R1 of a SHELXT .res file ("?" when not given).
void solution_summary(const std::string& file, std::string& solution, std::string& r1) {
  solution = r1 = "?";
  if (ru::open(res_unit, file, {.status = "old", .action = "read"}) != 0) return;
  for (std::string line; ru::read_line(res_unit, line) == 0;) {
    if (line.rfind("REM SHELXT solution in", 0) == 0) solution = lsu::trim(line.substr(std::min<std::size_t>(23, line.size())));
    if (line.rfind("REM R1", 0) == 0) {
      const std::string rest = line.substr(6);
      r1 = lsu::trim(rest.substr(0, rest.find(',')));
      break;
    }
  }
  ru::close(res_unit);
}

// The .res file of the solution: import.res, else one of the folder's .res files.
std::string choose_res_file() {
  std::string import = "import.res";
  if (exists(import)) return import;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
    if (e.is_regular_file() && lsu::l_case(e.path().extension().string()) == ".res") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  if (names.size() > 26) names.resize(26);
  if (names.size() < 2) return names.empty() ? "import.res" : names.front();
  std::vector<std::string> choices;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string solution = "?", r1 = "?";
    if (i < 25) solution_summary(names[i], solution, r1);
    choices.push_back("     " + rf::format_line("(I2)", int(i + 1)) + ". " + names[i] + " [" + solution + " / R1 = " + r1 + "]");
  }
  // The list comes again with each prompt, after an answer out of its range too.
  for (;;) {
    std::cout << " \n";
    for (const std::string& choice : choices) std::cout << choice << "\n";
    std::cout << "\n";
    const std::string answer = console_answer("  > Select the .RES file to extract atomic positions: ");
    int n = 0;
    if (calc_shell::read_int(answer, n) && n >= 1 && n <= int(names.size())) return names[std::size_t(n - 1)];
    if (answer.empty() && !(cs::keyboard ? *cs::keyboard : std::cin)) calc_shell::stop_program(1);
  }
}

// The temperature answer in degrees Celsius: RT and ambient 20, LT and BT -173,
// a value in K converted, one below 0.1 in size 20; none for an answer that is
// neither a word of these nor a number.
std::optional<float> temperature_from_answer(const std::string& typed) {
  const std::string answer = lsu::u_case(typed);
  if (answer.empty() || answer.rfind("AMB", 0) == 0 || answer.rfind("RT", 0) == 0) return 20.0f;
  if (answer.rfind("LT", 0) == 0 || answer.rfind("BT", 0) == 0) return -173.0f;
  float t = 0.0f;
  const bool kelvin = answer.back() == 'K';
  if (!calc_shell::read_real(lsu::trim(kelvin ? answer.substr(0, answer.size() - 1) : answer), t)) return std::nullopt;
  if (kelvin) t -= 273.0f;
  return std::fabs(t) < 0.1f ? 20.0f : t;
}

// The skip level: 0.1 for a blank answer, else the number typed.
std::optional<float> skip_level_from_answer(const std::string& answer) {
  float v = 0.1f;
  if (answer.empty() || calc_shell::read_real(answer, v)) return v;
  return std::nullopt;
}

// Whether a line of the .res file is an atom of it: its first word is the
// label of an atom read (the reader keeps four characters of it) and its
// second the SFAC number.
bool atom_line(const std::string& line) {
  std::istringstream words(line);
  std::string label, sfac;
  int number = 0;
  if (!(words >> label >> sfac) || !calc_shell::read_int(sfac, number)) return false;
  label = lsu::u_case(label.substr(0, 4));
  for (int i = 1; i <= cs::nb_atoms; ++i)
    if (lsu::u_case(cs::current_atoms(i).given_label) == label) return true;
  return false;
}

// Whether the .res file gives its own FVAR line before its atoms.
bool has_fvar_line(const std::string& res) {
  std::ifstream in(res);
  for (std::string line; std::getline(in, line);) {
    const std::string t = lsu::u_case(lsu::adjustl(line));
    if (t.rfind("FVAR", 0) == 0) return true;
    if (t.rfind("MOLE", 0) == 0 || t.rfind("END", 0) == 0 || atom_line(lsu::adjustl(line))) return false;
  }
  return false;
}

}  // namespace

std::optional<float> solve_temperature(std::string_view answer) { return temperature_from_answer(std::string(answer)); }

void create_INS_file_from_solve() {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, "create_INS_file_from_solve");
  std::string output = "job.ins";
  if (st::create_ins.get_sample_id) {
    std::string folder = std::filesystem::current_path().string(), job;
    for (char& c : folder)
      if (c == '/') c = '\\';
    calc_shell::get_job_from_folder_name(folder, job);
    output = job.rfind("job", 0) == 0 ? "job.ins" : lsu::trim(job) + ".ins";
  }
  const std::string stars(65, '*');
  for (const char* line : {" ", "*", " ", "    . read STRUCT.CIF file and get cell parameters with esd's    ",
                           "    . read import.RES file created by SIRxx or SHELXS            ", "",
                           "    >> create .INS file for SHELXL with correct esd's            ",
                           "       and different useful SHELXL keywords (ACTA, BOND$H...)    ", " ", "*", " "})
    write_screen_and_log(std::string(line) == "*" ? stars : line);
  std::string cif = "struct.cif";
  bool found = false;
  calc_shell::check_file_exist(cif, found, "out");
  if (!found) return;
  write_screen_and_log("");
  write_screen_and_log("  . CIF file : " + cif);

  const std::string res = choose_res_file();
  write_screen_and_log("  . RES file : " + res);

  float& temperature = st::create_ins.temperature;
  if (temperature < -900.0f) {
    std::cout << "\n";
    temperature = asked_until_read<float>(" > Enter temperature (in Celsius) : ",
                                          "a temperature: a number in Celsius, a number followed by K, RT or LT",
                                          temperature_from_answer);
  }
  write_screen_and_log("");
  write_screen_and_log(rf::format_line("(A,F8.2)", "  . Temperature (C): ", temperature));

  float& threshold = st::create_ins.u_threshold;
  bool skipping = false;
  if (threshold < -900.0f) {
    std::cout << " \n";
    const std::string answer = lsu::u_case(console_answer(" > Skip atoms with large Uiso (y/n) ? "));
    if (!answer.empty() && answer[0] == 'Y') {
      skipping = true;
      threshold = asked_until_read<float>(" > Enter skip level (def.=0.1) : ", "a skip level: a number (Uiso, A2)",
                                          skip_level_from_answer);
    }
  } else {
    skipping = true;
  }
  if (skipping) {
    if (threshold < 0.0f) threshold = 0.1f;
    write_screen_and_log(rf::format_line("(A,F5.2)", "  . U_threshold: ", threshold));
  }

  if (!read_INS_input_file(res, "NO_OUT")) return;
  const int shelx_Z = cs::z_unit_integer;
  // The wavelength of the solution's CELL line: the one its data were measured
  // with, which SHELXL takes its dispersion and absorption from.
  const float lambda = cs::current_wavelength > 0.0f ? calc_cifout::data_wavelength() : 0.71073f;
  // One FVAR line: the file's own, or, for a file without one, FVAR 1.0.
  const bool own_fvar = has_fvar_line(res);
  READ_CIF_INPUT_FILE(cif, "NO_OUT", true);
  if (ru::open(res_unit, res, {.status = "old", .action = "read"}) != 0) return;
  if (!calc_shell::open_output(ins_unit, output, {.status = "replace"})) {
    ru::close(res_unit);
    return;
  }
  auto out = [](const std::string& text) { ru::write_line(ins_unit, text); };
  const auto& p = cs::current_cell.par;
  const auto& e = cs::current_cell.esd;
  bool blank_met = false, keep_cell = false, atoms = true;
  std::string line;
  while (ru::read_line(res_unit, line) == 0) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = lsu::adjustl(line);
    const std::string key = line.substr(0, std::min<std::size_t>(4, line.size()));
    if (lsu::is_blank(line)) {
      out(line);
      blank_met = true;
    } else if (key == "TITL") {
      out(line);
      keep_cell = lsu::adjustl(line.substr(4)).rfind("import_a.res", 0) == 0;
    } else if (key == "CELL" && !keep_cell) {
      out(rf::format_line_apart("(A,F8.5,6F10.4)", "CELL   ", lambda, p[0], p[1], p[2], p[3], p[4], p[5]));
    } else if (key == "ZERR" && !keep_cell) {
      out(rf::format_line("(A6,I8,6F10.4)", "ZERR  ", shelx_Z, e[0], e[1], e[2], e[3], e[4], e[5]));
    } else if (key == "OMIT") {
    } else if (key == "LIST") {
      out("LIST 4");
    } else if (key == "L.S.") {
      out("L.S. 4");
    } else if (key == "PLAN") {
      for (const char* l : {"REM  PLAN -20  : Fourier peak list", "PLAN -20", "REM  ACTA      : create .CIF file", "ACTA",
                            "REM  BOND $H   : include H in bond lengths / angles table", "BOND $H",
                            "REM  HTAB      : analyse all hydrogen bonds", "HTAB",
                            "REM  CONF      : all torsion angles except involving hydrogen", "CONF", "WPDB -2     !"})
        out(l);
      if (create_ins_anis) out("ANIS        !");
      out("REM  TEMP      : temperature in celcius");
      out(rf::format_line("(A6,F8.0,A)", "TEMP  ", temperature, "    ! temperature in celcius"));
      if (blank_met && !own_fvar) out("FVAR 1.0");
    } else if (key == "FVAR" || key == "MOLE") {
      out(lsu::trim(line));
      break;
    } else if (atom_line(line)) {
      // A file without FVAR, MOLE or END: its atoms are those written below.
      break;
    } else if (line.rfind("END ", 0) == 0 || lsu::trim(line) == "END") {
      out(lsu::trim(line));
      atoms = false;
      break;
    } else {
      out(lsu::trim(line));
    }
  }
  int skipped = 0;
  // SHELX tells atoms apart by names of four characters: the labels held
  // (repeats numbered) made SHELX names, one to each atom, each that is not
  // the .res file's own said.
  std::vector<std::string> held, given;
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    held.push_back(lsu::trim(cs::current_atoms(i).label));
    given.push_back(cs::current_atoms(i).given_label);
  }
  const std::vector<std::string> names = shelx_atom_names(held);
  if (atoms) {
    for (int i = 1; i <= cs::nb_atoms; ++i) {
      const cs::Atom_Entry& a = cs::current_atoms(i);
      const float ueq = a.biso / eight_pi2;
      if (skipping && (ueq > threshold || ueq < 0.00002f)) {
        ++skipped;
        continue;
      }
      int index = 1;
      get_sfac_index(a.type, index);
      out(rf::format_line("(A4,1X,I4,5F10.5)", lsu::fit_width(names[std::size_t(i - 1)], 4), index, a.x[0], a.x[1], a.x[2], a.atom_occ_file + 10.0f, ueq));
    }
    out(" ");
    out("HKLF    4");
    out("END");
  }
  ru::close(res_unit);
  if (!calc_shell::close_output(ins_unit, output)) return;
  if (atoms) list_renamed_atoms(names, "   > SHELX atom names hold at most four letters and digits, one name to each atom:", output, given);
  if (skipped > 0) write_screen_and_log(rf::format_line("(A,I3,A)", "   ", skipped, " atoms have been skipped (too large Uiso)."));
  else write_screen_and_log("  >> No skipped atoms due to large Uiso.");
  write_screen_and_log("");
  write_screen_and_log("");
  write_screen_and_log("   >>> " + output + " file for SHELXL has been created.");
  write_screen_and_log("");
}

void solve_to_ins_job() {
  for (std::size_t i = 1; i < cs::command_words.size(); ++i)
    if (lsu::u_case(cs::command_words[i]) == "ANIS") create_ins_anis = true;
  create_INS_file_from_solve();
}

}  // namespace calc_io
