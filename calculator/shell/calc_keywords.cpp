// The keyword parser of the commands (everything but the structure keywords):
// the loop over a keyword file, the splitting of a line, and the alias groups
// in their fixed test order, each recording its request in the current state.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_shell {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;

bool& flag(Keyword_Flag k) { return flag_named(k.name); }

bool& flag_named(std::string_view k) {
  if (!cs::is_keyword_flag(k)) {
    std::cerr << " !! Internal error: " << k << " is no keyword flag of the calculator !!\n";
    std::abort();
  }
  const auto it = cs::keyword.find(k);
  return it != cs::keyword.end() ? it->second : cs::keyword[std::string(k)];
}

namespace {

std::string arg(int i) { return lsu::trim(cs::arg_string(i)); }
// An argument that names a file, a folder or a command: in the case it was typed.
std::string typed_arg(int i) { return lsu::trim(cs::typed_arg_string(i)); }
bool begins(const std::string& word, std::string_view prefix) { return word.compare(0, prefix.size(), prefix) == 0; }

// Where the note of a command line begins: its first "!" outside quotes.
std::size_t note_start(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (quote != 0) {
      if (line[i] == quote) quote = 0;
    } else if (line[i] == '\'' || line[i] == '"') {
      quote = line[i];
    } else if (line[i] == '!') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The lattice letter of the current space group, '?' while none is known. The
// calculations rebuild the group record from its symbol only when they need it,
// so the letter is taken from a record built here from the symbol.
char current_group_lattice() {
  namespace lcs = latx_crystallographic_symmetry;
  if (!flag("SPGR")) return '?';
  const std::string symbol = lsu::trim(cs::current_space_group_symbol);
  std::string letter;
  if (symbol.empty()) {
    if (cs::current_space_group.SG_Num > 0) letter = lsu::trim(cs::current_space_group.Latt_Symb);
  } else if (symbol[0] != '?') {
    lcs::Space_Group_Type g;
    lcs::Set_SpaceGroup(symbol, g);
    if (!lcs::err_symm) letter = lsu::trim(g.Latt_Symb);
  }
  return letter.empty() ? '?' : letter[0];
}

// An expert keyword outside expert mode is unknown as any other word is: it
// runs nothing and fails the run; a keyword file read whole says so when its
// line has been read, as of every line it does not know.
void unknown_expert() {
  cs::expert_keyword_refused = true;
  if (cs::keyword_file_read_whole) return void(cs::unknown_keyword = true);
  calc_shell::count_refused_request();
  write_screen_and_log("");
  write_screen_and_log(" > Unknown " + lsu::trim(cs::current_keyword) + " keyword !");
  write_screen_and_log("");
}

// A file argument: the name with its default extension, tested; blank when missing.
bool file_argument(std::string& name, const std::string& word, const std::string& extension) {
  name = name_dot(word) != std::string::npos ? word : word + extension;
  bool exists = false;
  check_file_exist(name, exists, "out");
  if (!exists) name.clear();
  return exists;
}

// The n of an OUT_n word (the characters after OUT_), a whole number from 1
// on; a word of another n is refused, naming its field, and false returned.
bool out_n_value(const char* keyword, int field, std::string_view what, int& n) {
  double v = 0.0;
  if (read_real(arg(field).substr(4), v) && v == std::trunc(v) && v >= 1.0 && v <= 2147483647.0) {
    n = static_cast<int>(v);
    return true;
  }
  write_read_error_line(keyword, std::to_string(field), typed_arg(field),
                        "is no " + std::string(what) + ": OUT_ followed by a whole number from 1 to 2147483647");
  return false;
}

// Each OUT_n word of arguments first to last that the keyword takes (those
// before it taken by the options tested first left out) reads.
bool out_n_words_read(const char* keyword, int first, std::initializer_list<std::string_view> before,
                      std::string_view what) {
  for (int i = first; i <= cs::nb_arg; ++i) {
    const std::string w = arg(i);
    if (std::any_of(before.begin(), before.end(), [&](std::string_view b) { return begins(w, b); })) continue;
    int n = 0;
    if (begins(w, "OUT_") && !out_n_value(keyword, i, what, n)) return false;
  }
  return true;
}

constexpr std::string_view listing_step = "listing step, every n-th reflection listed";

// A crystal system as sgpick's files name it: its letter or its name.
bool names_crystal_system(const std::string& word) {
  static constexpr std::string_view systems[] = {"M",          "O",        "T",            "R",         "H",     "C",
                                                 "MONOCLINIC", "TRIGONAL", "ORTHORHOMBIC", "TETRAGONAL", "CUBIC",
                                                 "HEXAGONAL",  "RHOMBOHEDRAL"};
  return std::find(std::begin(systems), std::end(systems), word) != std::end(systems);
}

// The format text of a FILE line's FMT= word, as the reflection lines are read by it.
std::string reflection_format(const std::string& word) {
  std::string f = lsu::fit_width(word.substr(4), 32);
  make_format_text(f);
  return lsu::trim(f);
}

// Each FMT= word of a FILE line gives a format that reads reflection lines:
// one that does not parse, or holds no field of data or one of no width, is
// refused by its word as typed before any line is read, and false returned.
bool reflection_formats_read() {
  namespace rf = runtime_format;
  for (int i = 2; i <= cs::nb_arg; ++i) {
    const std::string w = arg(i);
    bool other_option = false;
    for (const char* o : {"PLOT", "NEG", "OUT_", "STAT", "NO_STAT", "FREE", "SHELX"}) other_option = other_option || begins(w, o);
    if (other_option || !begins(w, "FMT=")) continue;
    const std::string format = reflection_format(w);
    if (begins(format, "(FREE")) continue;
    const rf::parsed_format parsed = rf::parse_format(format);
    std::string why = parsed.message;
    if (parsed.iostat == runtime_iostat::iostat_ok) {
      bool data = false, zero_width = false;
      for (const rf::edit_descriptor& ed : parsed.edits) {
        const bool is_data = ed.kind <= rf::edit::A;
        data = data || is_data;
        zero_width = zero_width || (is_data && ed.w == 0);
      }
      if (!data) why = "it holds no field of data";
      else if (zero_width) why = "a field of width 0 reads nothing";
      else continue;
    }
    if (why.starts_with("Format error: ")) why.erase(0, 14);
    write_read_error_line("FILE", std::to_string(i), typed_arg(i), "is no format of the reflection lines: " + why);
    return false;
  }
  return true;
}

void reset_reflection_file(bool merge) {
  const bool free = cs::hkl_file.free_format, shelx = cs::hkl_file.shelx_format, stat = cs::hkl_file.statistics;
  const std::string format = cs::hkl_file.format_text;
  const bool merged = cs::hkl_file.merge_done;
  cs::hkl_file = {};
  cs::hkl_file.free_format = free;
  cs::hkl_file.shelx_format = shelx;
  cs::hkl_file.statistics = stat;
  cs::hkl_file.format_text = format;
  cs::hkl_file.merge_done = merge ? false : merged;
  cs::list_every_n_on = false;
  // A file taken at once leaves the shells and orders asked of the one
  // before; in a keyword file read whole they are asked of the one file it
  // reads, on whichever line.
  if (!cs::keyword_file_read_whole) cs::shell_count = cs::sort_count = 0;
}

void debug_level(int level) {
  if (level == 0) {
    cs::debug_state = {};
    ru::close(cs::debug_unit);
    return;
  }
  if (!cs::debug_state.on) {
    open_debug_file();
    if (!ru::unit_opened(cs::debug_unit)) return;
  }
  cs::debug_state.on = true;
  if (level == 1) cs::debug_state.level_1 = true, cs::debug_state.level_3 = false;
  if (level == 2) cs::debug_state.level_2 = true, cs::debug_state.level_3 = false;
  if (level == 3) cs::debug_state.level_2 = cs::debug_state.level_3 = true;
}

void file_keyword() {
  // A line refused, for an option or a file that is not there, changes
  // nothing of the file before it.
  if (!out_n_words_read("FILE", 2, {"PLOT", "NEG"}, listing_step) || !reflection_formats_read()) return;
  if (cs::nb_arg == 0) {
    if (!cs::keyword_file_read_whole) reset_reflection_file(true);
    return warn_keyword_arguments("0", "FILE");
  }
  std::string name = typed_arg(1);
  const bool extension = name_dot(name) != std::string::npos;
  if (!extension) name += ".hkl";
  bool exists = false;
  check_file_exist(name, exists, "out");
  if (!exists) return void(cs::structure_file_missing = true);
  reset_reflection_file(true);
  const std::string ext = lsu::u_case(name.size() >= 3 ? name.substr(name.size() - 3) : name);
  cs::hkl_file.hkl = ext == "HKL", cs::hkl_file.cif = ext == "CIF", cs::hkl_file.raw = ext == "RAW";
  cs::hkl_file.m91 = ext == "M91", cs::hkl_file.m95 = ext == "M95", cs::hkl_file.int_ = ext == "INT";
  cs::hkl_file.col = ext == "COL";
  cs::hkl_file.name = name;
  flag("FILE") = true;
  for (int i = 2; i <= cs::nb_arg; ++i) {
    const std::string w = arg(i);
    if (begins(w, "PLOT")) cs::hkl_file.plot = true;
    else if (begins(w, "NEG")) cs::hkl_file.keep_negative = false;
    else if (begins(w, "OUT_")) cs::list_every_n_on = out_n_value("FILE", i, listing_step, cs::list_every_n);
    else if (begins(w, "STAT")) cs::hkl_file.statistics = true;
    else if (begins(w, "NO_STAT")) cs::hkl_file.statistics = false;
    else if (begins(w, "FREE")) cs::hkl_file.free_format = true;
    else if (begins(w, "SHELX")) cs::hkl_file.shelx_format = true, cs::hkl_file.format_text = cs::hkl_file.shelx_format_text;
    else if (begins(w, "FMT=")) {
      cs::hkl_file.format_text = reflection_format(w);
      if (begins(cs::hkl_file.format_text, "(FREE")) cs::hkl_file.free_format = true;
    }
  }
}

void expert_file(const char* name, bool cif) {
  std::string file = name;
  bool exists = false;
  check_file_exist(file, exists, "out");
  if (!exists) return void(cs::structure_file_missing = true);
  reset_reflection_file(false);
  cs::hkl_file.cif = cif, cs::hkl_file.hkl = !cif;
  cs::hkl_file.name = file;
  flag("FILE") = true;
}

// A matrix that makes no cell (|det| below 1e-4, as the inversion has it)
// is refused: the matrix in use stays.
bool matrix_not_singular(const cs::mat3<float>& m) {
  CHECK_MATRICE(m);
  if (std::fabs(cs::matrix_determinant) >= 1.0e-4f) return true;
  write_screen_and_log("");
  write_screen_and_log("  > Matrix determinant: " + runtime_format::format_line("(F8.3)", cs::matrix_determinant) +
                       ": the matrix is singular and makes no cell; it is not used !");
  write_screen_and_log("");
  calc_shell::count_refused_request();
  return false;
}

void matrix_keyword() {
  // A refused line changes nothing: typed, it leaves no request, so that the
  // matrix of an earlier line is not applied again; in a keyword file read
  // whole the request of an earlier line stays.
  if (!cs::keyword_file_read_whole) flag("MAT") = false;
  // UPDATE and NO_UPDATE may follow any form of the matrix: the form is read
  // from the other words.
  std::vector<int> words;
  bool update = false, no_update = false;
  for (int i = 1; i <= cs::nb_arg; ++i) {
    const std::string w = arg(i);
    if (w.size() >= 9 && begins(w, "NO_UPDATE")) no_update = no_update || !update;
    else if (w.size() >= 6 && begins(w, "UPDATE")) update = update || !no_update;
    else words.push_back(i);
  }
  const int count = int(words.size());
  const auto word = [&](int k) { return arg(words[std::size_t(k - 1)]); };
  int n = 0;
  cs::mat3<float> m{};
  if (count == 1) {
    const std::string w = word(1);
    if (begins(w, "I") || begins(w, "+I")) n = 1;
    else if (begins(w, "-I")) n = 2;
    else if (begins(w, "#")) {
      if (!read_int(w.substr(1), n)) {
        write_screen_and_log("");
        write_screen_and_log(" ... Incorrect way to input the matric. Please enter \"MAN MAT\" keyword for more details.");
        write_screen_and_log("");
        calc_shell::count_refused_request();
        return;
      }
    } else {
      return warn_keyword_arguments("9", "MATRIX");
    }
  } else if (count == 2) {
    static const std::vector<std::pair<std::pair<std::string, std::string>, int>> pairs = {
        {{"P", "R"}, 8}, {{"R", "P"}, 9}, {{"P", "A"}, 12}, {{"A", "P"}, 13}, {{"P", "B"}, 14}, {{"B", "P"}, 15},
        {{"P", "C"}, 16}, {{"C", "P"}, 17}, {{"P", "F"}, 18}, {{"F", "P"}, 19}, {{"P", "I"}, 20}, {{"I", "P"}, 21}};
    const std::string a = word(1), b = word(2);
    if (a.substr(0, 5) == "R_REV" && b.substr(0, 5) == "R_OBV") n = 10;
    else if (a.substr(0, 5) == "R_OBV" && b.substr(0, 5) == "R_REV") n = 11;
    for (const auto& [p, entry] : pairs)
      if (n == 0 && a.substr(0, 1) == p.first && b.substr(0, 1) == p.second) n = entry;
    if (n == 0) {
      write_screen_and_log("  > Unknown matrix !! ");
      calc_shell::count_refused_request();
      return;
    }
  } else if (count == 3) {
    for (int i = 1; i <= 3; ++i)
      for (char letter : {'A', 'B', 'C'}) decode_abc_coefficient(word(i), i, letter, m);
  } else if (count >= 9) {
    // The matrix is taken whole or not at all: nine numbers, no more.
    if (count > 9)
      return write_read_error_line("MATRIX", std::to_string(words[9]), typed_arg(words[9]),
                                   "is a tenth number: a matrix has nine");
    std::string text;
    for (int k = 1; k <= count; ++k) text += word(k) + " ";
    if (text.find('/') != std::string::npos) {
      if (!read_matrix_text(text, m)) return;
    } else {
      for (int k = 0; k < 9; ++k)
        if (!read_real(word(k + 1), m(k / 3 + 1, k % 3 + 1)))
          return write_read_error_line("MATRIX", std::to_string(words[std::size_t(k)]), typed_arg(words[std::size_t(k)]));
    }
  } else {
    return warn_keyword_arguments("9", "MATRIX");
  }
  if (count <= 2) {
    if (n < 1 || n > 39) {
      write_screen_and_log("");
      write_screen_and_log(" ... Numor of matrix has to be in the 1-39 range...");
      write_screen_and_log("");
      calc_shell::count_refused_request();
      return;
    }
    m = cs::matrix_list(n);
  }
  if (!matrix_elements_usable(m) || !matrix_not_singular(m)) return;
  cs::matrix_number = n;
  cs::current_matrix = m;
  flag("MAT") = true;
  CHECK_MATRICE(cs::current_matrix);
  write_screen_and_log("  > Matrix determinant: " + runtime_format::format_line("(F8.3)", cs::matrix_determinant));
  write_screen_and_log("");
  if (update) cs::update_parameters = true;
  if (no_update) cs::update_parameters = false;
}

void framed_error(const std::string& text) {
  write_screen_and_log("");
  write_screen_and_log(text);
  write_screen_and_log("");
  calc_shell::count_refused_request();
}

// USER_MAT #n, $name or n: one of the user matrices of the settings file,
// entries 35 to 39 of the matrix list.
void user_matrix_keyword() {
  // A refused line changes nothing, as one of MATR.
  if (!cs::keyword_file_read_whole) flag("MAT") = false;
  if (cs::user_matrix_count == 0) return framed_error(" ... No matrix provided by user in the setting.ini file !");
  // Without an argument the matrices are listed, and none is applied.
  if (cs::nb_arg == 0) {
    flag("MAT") = false;
    run_handler("write_user_matrices");
    return;
  }
  int n = 0;
  std::string request = "?";
  const std::string w = arg(1);
  if (w[0] == '#') {
    if (!read_int(w.substr(1), n)) return warn_keyword_arguments("unknown", "USER_MAT");
  } else if (w[0] == '$') {
    // The typed line is upper case: names are compared ignoring case.
    request = lsu::adjustl(w.substr(1));
    const std::string wanted = lsu::l_case(lsu::trim(request));
    for (int k = 1; k <= cs::user_matrix_count && n == 0; ++k)
      if (lsu::l_case(lsu::trim(cs::user_matrix_names[std::size_t(k - 1)])) == wanted) n = k;
    if (n == 0) return framed_error(" ... Matrix not defined in the setting file !");
  } else if (!read_int(w, n)) {
    return warn_keyword_arguments("unknown", "USER_MAT");
  }
  if (n < 1 || n > cs::user_matrix_count) {
    const std::string count = runtime_format::format_line("(I2)", cs::user_matrix_count);
    return framed_error(" ... Numor of user matrix has to be in the 1-" + count + " range...");
  }
  const cs::mat3<float>& m = cs::matrix_list(n + 34);
  if (!matrix_not_singular(m) || !matrix_elements_usable(m)) return;
  cs::matrix_number = n + 34;
  cs::user_matrix_request = request;
  cs::current_matrix = m;
  flag("MAT") = true;
  CHECK_MATRICE(cs::current_matrix);
  write_screen_and_log("  > Matrix determinant: " + runtime_format::format_line("(F8.3)", cs::matrix_determinant));
  write_screen_and_log("");
}

void request_kind(cs::Shell_Request& r, const std::string& w, bool& ok) {
  ok = true;
  if (begins(w, "D")) r.kind = "d";
  else if (begins(w, "STL")) r.kind = "stl";
  else if (begins(w, "THETA")) r.kind = "theta";
  else if (begins(w, "INT")) r.kind = "int";
  else if (begins(w, "ISIG")) r.kind = "isig";
  else ok = false;
}

// A number of a request line: that request's I/sigma, and the one held for
// a later line that gives none.
bool read_i_sig(std::string_view word, cs::Request_I_sig& request) {
  float v = 0.0f;
  if (!read_real(word, v)) return false;
  cs::i_sig = v;
  request = {v, true};
  return true;
}

// HKL_POS, HKL_NEG and ABSENT_HKL: their OUT, WRITE and ALL options and a
// number for i_sig.
void class_list(const std::string& mode, bool& out, bool& write) {
  bool& all = mode == "ABSENT" ? cs::ABSENT_HKL_ALL : mode == "NEG" ? cs::HKL_NEG_ALL : cs::HKL_POS_ALL;
  cs::Request_I_sig& i_sig = mode == "ABSENT" ? cs::absent_i_sig : mode == "NEG" ? cs::hkl_neg_i_sig : cs::hkl_pos_i_sig;
  all = out = write = false;
  i_sig.given = false;
  for (int i = 1; i <= cs::nb_arg; ++i) {
    const std::string a = arg(i);
    if (begins(a, "ALL")) all = true;
    else if (begins(a, "OUT")) out = true;
    else if (begins(a, "WRITE")) write = true;
    // A number is the I/sigma criterion: it keeps every positive reflection
    // above it, and absent or negative ones only by the criterion.
    else if (read_i_sig(a, i_sig)) all = mode == "POS";
  }
  (mode == "POS" ? flag("HKL_POS") : mode == "NEG" ? flag("HKL_NEG") : flag("ABSENT_HKL")) = true;
}

void write_request(Keyword_Flag key, bool known, const char* message);

// What a request may need that a structure file gives.
using Need = bool (*)();
bool cell_known() { return flag("CELL"); }
bool group_known() { return flag("SPGR"); }
bool atoms_known() { return cs::nb_atoms > 0; }
bool wavelength_known() { return flag("WAVE"); }
bool z_known() { return flag("ZUNIT"); }
bool formula_known() { return !lsu::is_blank(cs::current_formula.formula_text); }
bool qvec_known() { return flag("QVEC"); }
bool supercell_known() { return flag("SUPERCELL"); }

// A request of a keyword file read whole that a structure file read before it runs may grant.
struct Deferred_Request {
  Keyword_Flag key;
  Need need;
  std::string message;
};
std::vector<Deferred_Request> deferred_requests;

// Whether the need of a request is met: now, or, in a keyword file read
// whole, whose lines may come in any order, by a line after it or the
// structure file of a READ_CIF or READ_INS line, which run_keywords reads
// before it runs the request and checks it then.
bool met_or_to_come(Keyword_Flag key, Need need, const char* message) {
  if (need()) return true;
  if (!cs::keyword_file_read_whole) return false;
  deferred_requests.push_back({key, need, message});
  return true;
}

bool needs(Keyword_Flag key, Need need, const char* message);

const char* const distance_cell_message = "  CELL keyword is mandatory for interatomic distance calculations";

// CONN: the options, the distance window, the excluded ligands and the atom,
// species or ALL.
void conn_keyword() {
  cs::CONN_ALL = cs::CONN_ALL_species = cs::CONN_SELF = cs::CONN_ANG = cs::CONN_CONDENSED = cs::CONN_NO_X = false;
  cs::CONN_BVS = cs::CONN_SHAPE = cs::CONN_VOL = false;
  if (!needs("CONN", cell_known, " CELL keyword is mandatory for connectivity calculations") ||
      !needs("CONN", group_known, " SPGR keyword is mandatory for connectivity calculations") ||
      !needs("CONN", atoms_known, " ATOM keyword is mandatory for connectivity calculations"))
    return;
  // The window of this line alone: the settings' bounds where it gives none,
  // whatever an earlier CONN line gave.
  cs::CONN_dmin = cs::CONN_dmin_default, cs::CONN_dmax = cs::CONN_dmax_default;
  std::vector<std::string> args;
  for (int i = 1; i <= cs::nb_arg; ++i) args.push_back(arg(i));
  auto take = [&](std::initializer_list<const char*> words, bool& option) {
    for (const char* w : words)
      for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == w || args[i].substr(0, args[i].find('_')) == w) {
          option = true;
          if (args[i] == "SHAPE_A") cs::choose_cartesian_frame('A');
          if (args[i] == "SHAPE_C") cs::choose_cartesian_frame('C');
          args.erase(args.begin() + std::ptrdiff_t(i));
          return;
        }
  };
  take({"BVS"}, cs::CONN_BVS), take({"SHAPE"}, cs::CONN_SHAPE), take({"VOL"}, cs::CONN_VOL), take({"ANG"}, cs::CONN_ANG);
  take({"CONDENSED", "SHORT"}, cs::CONN_CONDENSED), take({"SELF", "AUTO"}, cs::CONN_SELF);
  if (cs::CONN_SELF) cs::CONN_BVS = cs::CONN_SHAPE = cs::CONN_VOL = cs::CONN_ANG = cs::CONN_CONDENSED = false;
  auto limit = [&](const char* prefix, std::size_t min_size, float& value, float low, float high, float fallback) {
    for (std::size_t i = args.size(); i-- > 0;)
      if (args[i].size() >= min_size && begins(args[i], prefix)) {
        if (!read_real(args[i].substr(4), value) || value < low || value > high) value = fallback;
        args.erase(args.begin() + std::ptrdiff_t(i));
        return;
      }
  };
  limit("MIN=", 4, cs::CONN_dmin, 0.05f, 1.0e30f, cs::CONN_dmin_default);
  limit("MAX=", 5, cs::CONN_dmax, -1.0e30f, 25.0f, cs::CONN_dmax_default);
  for (const std::string& a : args)
    if (a.size() >= 4 && begins(a, "NO_")) cs::CONN_NO_X = true, cs::CONN_excluded = lsu::fit_width(a.substr(3), 8);
  if (args.empty()) {
    cs::CONN_ALL = true;
  } else if (args[0] == "ALL") {
    cs::CONN_ALL = true;
  } else if (args[0].size() >= 5 && begins(args[0], "ALL_")) {
    cs::CONN_ALL_species = true;
    cs::CONN_type = lsu::fit_width(args[0].substr(4), 8);
  } else {
    // The name whole: an atom is found by the label its input gave it too.
    cs::CONN_label = lsu::fit_width(args[0], std::max<std::size_t>(8, args[0].size()));
  }
  if (args.size() >= 2 && (!read_real(args.back(), cs::CONN_dmax) || cs::CONN_dmax < 0.1f || cs::CONN_dmax > 25.0f))
    cs::CONN_dmax = cs::CONN_dmax_default;
  // Two numbers after the atoms are the window, its minimum first, as MIN=
  // and MAX= give it (CONN FE1 0.5 2.5).
  if (float low = 0.0f; args.size() >= 3 && read_real(args[args.size() - 2], low))
    cs::CONN_dmin = low < 0.05f ? cs::CONN_dmin_default : low;
  if (cs::CONN_dmax < cs::CONN_dmin) cs::CONN_dmin = cs::CONN_dmin_default, cs::CONN_dmax = cs::CONN_dmax_default;
  flag("CONN") = true;
}

// The group whose equivalents MERGE merges for its argument: a Laue class (on
// hexagonal axes for the trigonal and hexagonal ones) gives its primitive
// centrosymmetric group, a crystal system its primitive group of rotations,
// which keeps Friedel pairs apart; null for any other word.
const char* merging_group(const std::string& w) {
  static constexpr std::pair<const char*, const char*> laue_classes[] = {
      {"-1", "P -1"},        {"2/M", "P 1 2/m 1"}, {"MMM", "P m m m"},   {"4/M", "P 4/m"},
      {"4/MMM", "P 4/m m m"}, {"-3", "P -3"},      {"-3M1", "P -3 m 1"}, {"-31M", "P -3 1 m"},
      {"6/M", "P 6/m"},      {"6/MMM", "P 6/m m m"}, {"M-3", "P m -3"},  {"M3", "P m -3"},
      {"M-3M", "P m -3 m"},  {"M3M", "P m -3 m"}};
  for (const auto& [laue, group] : laue_classes)
    if (w == laue) return group;
  return begins(w, "TRIC") ? "P 1" : begins(w, "MONO") ? "P 2" : begins(w, "ORTHO") ? "P 2 2 2"
       : begins(w, "TETRA") ? "P 4" : begins(w, "TRIG") ? "P 3" : begins(w, "HEXA") ? "P 6"
       : begins(w, "CUB") ? "P 2 3" : nullptr;
}

// A keyword file read whole holds a list of requests of each kind (SHELL,
// SORT, DIST, DIFF, DIR_ANG, REC_ANG, PLANE, BARY), which its run carries out
// together, however the file was opened; a line run on its own (typed, or a
// line of a .cfl file run line by line) holds its request alone, which that
// line carries out.
bool one_request_per_line() { return cs::keyboard_input || !cs::keyword_file_read_whole; }

void shell_keyword() {
  if (cs::nb_arg == 0) return warn_keyword_arguments("0", "SHELL");
  const bool alone = one_request_per_line();
  // Requests beyond the list are refused.
  if (!alone && cs::shell_count >= 100) return warn_keyword_arguments("unknown", "SHELL");
  // A request is added whole or not at all.
  const int n = alone ? 1 : cs::shell_count + 1;
  cs::Shell_Request r = cs::shell_requests(n);
  r.plot = r.out = r.limits_given = false;
  bool ok = false;
  request_kind(r, arg(1), ok);
  if (!ok) return warn_keyword_arguments("unknown", "SHELL");
  for (int i = 2; i <= 3 && cs::nb_arg >= 3; ++i)
    if (!read_real(arg(i), i == 2 ? r.x_min : r.x_max)) return write_read_error_line("SHELL", std::to_string(i), typed_arg(i));
  r.limits_given = cs::nb_arg >= 3;
  for (int i = 1; cs::nb_arg >= 2 && i <= cs::nb_arg; ++i) {
    if (begins(arg(i), "PLOT")) r.plot = true;
    if (begins(arg(i), "OUT")) r.out = true;
  }
  cs::shell_count = n;
  cs::shell_requests(n) = r;
}

void sort_keyword() {
  if (cs::nb_arg == 0) return warn_keyword_arguments("0", "SORT");
  const bool alone = one_request_per_line();
  if (!alone && cs::sort_count >= 100) return warn_keyword_arguments("unknown", "SORT");
  // A request is added whole or not at all.
  const int n = alone ? 1 : cs::sort_count + 1;
  cs::Shell_Request r = cs::sort_requests(n);
  bool ok = false;
  request_kind(r, arg(1), ok);
  if (!ok) return warn_keyword_arguments("unknown", "SORT");
  constexpr std::string_view count = "count of reflections to list";
  if (!out_n_words_read("SORT", 2, {"PLOT"}, count)) return;
  cs::sort_count = n;
  for (int k = 1; k <= 100; ++k) cs::sort_requests(k).plot = cs::sort_requests(k).out = false;
  r.plot = r.out = false;
  r.out_n = 1;
  for (int i = 2; i <= cs::nb_arg; ++i) {
    const std::string w = arg(i);
    if (begins(w, "PLOT")) r.plot = true;
    else if (begins(w, "OUT")) {
      r.out = true;
      if (begins(w, "OUT_")) out_n_value("SORT", i, count, r.out_n);
    }
  }
  cs::sort_requests(n) = r;
  // The listing and the plot follow the orders of d, sin(theta)/lambda and theta.
  if ((r.kind == "int" || r.kind == "isig") && (r.plot || r.out))
    write_screen_and_log("  > SORT " + lsu::u_case(r.kind) +
                         ": PLOT and OUT serve the orders of D, STL and THETA; this order is neither plotted nor listed");
}

void sg_list_filter() {
  cs::Space_Group_List_Options& o = cs::sg_list_options;
  o = {};
  flag("LIST_SG") = true;
  if (cs::nb_arg == 0) {
    o.system.fill(true);
    return;
  }
  auto one_of = [](const std::string& w, std::initializer_list<const char*> words) {
    for (const char* x : words)
      if (w == x) return true;
    return false;
  };
  // The system of each Laue class of the LST_LAUE table.
  constexpr int laue_system[14] = {0, 1, 2, 3, 3, 4, 4, 4, 4, 4, 5, 5, 6, 6};
  for (int i = 1; i <= cs::nb_arg; ++i) {
    const std::string w = lsu::l_case(lsu::trim(arg(i)));
    if (w == "all") o.system.fill(true);
    else if (one_of(w, {"tri", "tric", "tricl", "tricli", "triclini", "triclinic"})) o.system[0] = true;
    else if (one_of(w, {"mono", "monoc", "monocl", "monocli", "monoclini", "monoclinic"})) o.system[1] = true;
    else if (one_of(w, {"ortho", "orthor", "orthorh", "orthorho", "orthorhom", "orthorhomb", "orthorhombi",
                        "orthorhombic"}))
      o.system[2] = true;
    else if (one_of(w, {"tetra", "tetrag", "tetrago", "tetragon", "tetragona", "tetragonal", "quadra", "quadrat",
                        "quadrati", "quadratiq", "quadratiqu", "quadratique"}))
      o.system[3] = true;
    else if (one_of(w, {"trig", "trigo", "trigon", "trigona", "trigonal"})) o.system[4] = true;
    else if (one_of(w, {"hex", "hexa", "hexag", "hexago", "hexagon", "hexagona", "hexagonal"})) o.system[5] = true;
    else if (one_of(w, {"cub", "cubi", "cubic"})) o.system[6] = true;
    else if (one_of(w, {"centric", "centro"})) o.centric = true, o.acentric = false;
    else if (one_of(w, {"acentric", "non-centro"})) o.acentric = true, o.centric = false;
    else if (one_of(w, {"enantio", "enantiomorphic"})) o.enantiomorphic = true;
    else if (w == "chiral") o.chiral = true;
    else if (w == "polar") o.polar = true;
    else if (one_of(w, {"mult", "multip", "multipl", "multiplicity"})) o.multiplicity = true;
    else if (w.size() == 1 && std::string("pabcifr").find(w[0]) != std::string::npos) {
      o.lattice.fill(false);
      o.lattice[std::string("pabcifr").find(w[0])] = true;
    } else if (w.rfind("laue_", 0) == 0) {
      int k = 0;
      if (read_int(w.substr(5), k) && k >= 1 && k <= 14) {
        o.laue.fill(false);
        o.laue[std::size_t(k - 1)] = true;
        o.system[std::size_t(laue_system[k - 1])] = true;
      }
      continue;
    }
  }
  // Filters without a crystal system (LST_SG i, LST_SG chiral polar) filter every system.
  if (std::none_of(o.system.begin(), o.system.end(), [](bool on) { return on; })) o.system.fill(true);
}

void gen_hkl_keyword() {
  const std::string line = cs::input_line;
  if (line.find('=') == std::string::npos) return warn_keyword_arguments("0", "GEN_HKL");
  // The request is taken whole or not at all: a refused line changes none of it.
  cs::Hkl_Generation g = cs::hkl_generation;
  const std::string a1 = arg(1);
  // The range of this line alone: a quantity of an earlier line gives way.
  using R = cs::Hkl_Range;
  g.range = begins(a1, "2TH") ? R::two_theta : begins(a1, "TH") ? R::theta : begins(a1, "STL") ? R::stl
          : begins(a1, "D")   ? R::d         : begins(a1, "Q")  ? R::q     : R::none;
  std::string after = line.substr(line.find('=') + 1);
  if (!read_real(after.substr(0, after.find(' ')), g.x_min))
    return write_read_error_line("GEN_HKL", "MIN=", after.substr(0, after.find(' ')));
  // A range without its upper limit generates nothing: the line is refused,
  // and the request of an earlier line stays as it was.
  const std::size_t m = line.rfind("MAX=");
  if (m == std::string::npos)
    return write_read_error_line("GEN_HKL", "MAX=", "",
                                 "the range has no upper limit (a word such as STL_MAX=0.5): no reflection is generated");
  std::istringstream rest(line.substr(m + 4));
  std::vector<std::string> words;
  for (std::string w; rest >> w;) words.push_back(w);
  g.out = g.pattern = g.pm2k = g.size_given = false;
  if (words.empty() || !read_real(words[0], g.x_max))
    return write_read_error_line("GEN_HKL", "MAX=", words.empty() ? std::string() : words[0]);
  float size = 0.0f;
  bool size_read = false, size_after_pattern = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (begins(w, "OUT")) g.out = true;
    else if (begins(w, "PAT") || begins(w, "PROF") || begins(w, "PRF")) g.pattern = true;
    else if (begins(w, "PM2K")) g.pm2k = true;
    else if (begins(w, "SIZE=")) {
      // The size follows the sign, in the same word or the next one.
      const std::string value = w.size() > 5 ? w.substr(5) : i + 1 < words.size() ? words[++i] : "";
      const bool number = read_real(value, size);
      size_read = number && size > 0.0f;
      if (!size_read) return write_read_error_line("GEN_HKL", "SIZE=", value, number ? "is no particle size (above 0)" : "");
      size_after_pattern = g.pattern;
    }
  }
  // The particle size broadens the simulated pattern only, when it follows the pattern option.
  g.size_given = size_read && size_after_pattern;
  if (size_read) g.particle_size = size;
  cs::hkl_generation = g;
  flag("CREATE_PAT_PRF") = flag("CREATE_PAT_PRF_OUT") = false;
  flag("GEN_HKL") = true;
  write_screen_and_log("");
  write_screen_and_log("  > GEN_HKL ");
  write_screen_and_log("");
}

// PDP: the X-ray pattern over the 2theta range of the settings, whatever
// range an earlier GEN_HKL line gave.
void pattern_request() {
  cs::Hkl_Generation& g = cs::hkl_generation;
  g.range = cs::Hkl_Range::two_theta;
  g.x_min = 0.0f, g.x_max = 120.0f;
  if (cs::X_Pattern_Range) cs::X_Pattern_Range(g.x_min, g.x_max);
  g.pattern = g.out = true;
  flag("GEN_HKL") = true;
}

// The labels of every atom held, as a centroid request names its atoms.
std::vector<std::string> all_atom_labels() {
  std::vector<std::string> labels;
  for (int j = 1; j <= cs::nb_atoms; ++j) labels.push_back(lsu::fit_width(cs::current_atoms(j).label, 8));
  return labels;
}

// The centroid requests of BARY ALL lines of a keyword file read whole, by
// their place in the list: their atoms are those that the whole file gives.
std::vector<int> centroids_of_all_atoms;

// A request of two atoms, with the atom it places on their line; false when
// the list is full.
bool pair_request(cs::Label_Pair_List& list, const std::string& label_1, const std::string& label_2,
                  cs::New_Atom new_atom = cs::New_Atom::none, float value = 0.0f) {
  // Requests beyond the list are refused.
  const int slot = one_request_per_line() ? 1 : list.count + 1;
  if (slot > 500) {
    warn_keyword_arguments("unknown", cs::current_keyword);
    return false;
  }
  list.count = slot;
  list.label_1(slot) = label_1;
  list.label_2(slot) = label_2;
  list.new_atom(slot) = new_atom;
  list.value(slot) = value;
  return true;
}

void vector_angle(cs::Vector_Pair_List& list, Keyword_Flag name) {
  // The two vectors are taken whole or not at all: a line short of its six
  // components, or one that does not read, asks for no angle (one run on its
  // own leaves none of an earlier line to compute again).
  const bool alone = one_request_per_line();
  const auto refused = [&](const char* count) {
    if (alone) list.count = 0, flag(name) = false;
    warn_keyword_arguments(count, name.name);
  };
  if (cs::nb_arg < 6) return refused("6");
  for (int i = 1; i <= 6; ++i)
    if (!read_real(arg(i), cs::arg_real(i))) return refused("uncorrect");
  // Requests beyond the list are refused.
  const int slot = alone ? 1 : list.count + 1;
  if (slot > 50) return warn_keyword_arguments("unknown", name.name);
  list.count = slot;
  list.u(slot) = {cs::arg_real(1), cs::arg_real(2), cs::arg_real(3)};
  list.v(slot) = {cs::arg_real(4), cs::arg_real(5), cs::arg_real(6)};
  flag(name) = true;
}

void value_list(Keyword_Flag key, const char* warn_name) {
  // A line run on its own converts its own values: a refused one leaves no
  // list, nothing of an earlier line to convert again. A keyword file read
  // whole converts the values of all its lines, a refused line adding none.
  cs::Value_List& list = cs::hkl_value_lists[std::string(key.name)];
  if (one_request_per_line()) list.count = 0, flag(key) = false;
  if (cs::nb_arg == 0) return warn_keyword_arguments("0", warn_name);
  if (list.count + cs::nb_arg > list.values.extent(1)) return warn_keyword_arguments("unknown", warn_name);
  std::vector<float> values(std::size_t(cs::nb_arg), 0.0f);
  for (int i = 1; i <= cs::nb_arg; ++i)
    if (!read_real(arg(i), values[std::size_t(i - 1)]))
      return write_read_error_line(key.name, std::to_string(i), typed_arg(i));
  for (float v : values) list.values(++list.count) = v;
  flag(key) = true;
}

void help_selection(bool keys) {
  if (keys) flag("KEY") = true; else flag("HELP") = true;
  const std::string a1 = arg(1);
  const std::size_t star = a1.find('*');
  if (cs::nb_arg == 0) {
    if (keys) cs::keyword_selected.fill(true); else cs::help_topics_count = cs::keyword_count;
    return;
  }
  if (star == std::string::npos) {
    if (keys) {
      for (int k = 0; k < cs::keyword_count; ++k) {
        bool hit = false;
        for (int i = 1; i <= cs::nb_arg; ++i) hit = hit || lsu::trim(cs::keyword_names[std::size_t(k)]) == arg(i);
        cs::keyword_selected[std::size_t(k)] = hit;
      }
    } else {
      std::vector<std::string> words;
      for (int i = 1; i <= cs::nb_arg; ++i) words.push_back(arg(i));
      words = help_names(words);
      cs::help_topics_count = int(words.size());
      for (std::size_t i = 0; i < words.size(); ++i) cs::help_topics[i] = words[i];
    }
    return;
  }
  const std::string search = star == 0 ? a1.substr(1) : a1.substr(0, star);
  if (!keys) cs::help_topics_count = 0;
  for (int k = 0; k < cs::keyword_count; ++k) {
    const std::string head = cs::keyword_names[std::size_t(k)].substr(0, 12);
    const bool hit = head.find(search) != std::string::npos;
    // The topic is the whole name: a name cut to 12 characters is no keyword.
    if (keys) cs::keyword_selected[std::size_t(k)] = hit;
    else if (hit) cs::help_topics[std::size_t(cs::help_topics_count++)] = lsu::fit_width(cs::keyword_names[std::size_t(k)], 19);
  }
  // A text that no keyword holds is asked for as it is: the help says it names none.
  if (!keys && cs::help_topics_count == 0) cs::help_topics[cs::help_topics_count++] = lsu::fit_width(a1, 19);
}

void write_request(Keyword_Flag key, bool known, const char* message) {
  if (!known) {
    flag(key) = false;
    write_screen_and_log("");
    write_screen_and_log(message);
    write_screen_and_log("");
    calc_shell::count_refused_request();
    return;
  }
  flag(key) = true;
}

// Whether the need of a request is met or to come; the request refused with the message when not.
bool needs(Keyword_Flag key, Need need, const char* message) {
  if (met_or_to_come(key, need, message)) return true;
  write_request(key, false, message);
  return false;
}

// A request granted when its need is met or to come.
void requested(Keyword_Flag key, Need need, const char* message) {
  if (needs(key, need, message)) flag(key) = true;
}

}  // namespace

void not_read_whole(const std::string& what) {
  write_screen_and_log("");
  write_screen_and_log(what);
  write_screen_and_log("   (a keyword file run line by line, .cfl, runs its line)");
  write_screen_and_log("");
  calc_shell::count_refused_request();
}

namespace {

// The requests that the fixed order of a keyword file read whole has no step
// for, by the first alias of their keyword, which names their flag: typed,
// or in a keyword file run line by line, each runs at once.
constexpr const char* Not_In_Fixed_Order[] = {
    "CREATE_ACE",  "CREATE_CEL", "CREATE_CFL",   "CREATE_TDW",   "CREATE_INS",  "CREATE_PCR",      "CREATE_SOLVE",
    "CREATE_TIDY", "SIR",        "HKL_DIFF",     "FCF_FILE",     "P4P",         "SEARCH_MONO",     "SEARCH_TETRA",
    "EQUIV",       "MERGE",      "FRIEDEL",      "LIST_EXTI",    "MATMUL",      "DIAG",            "DIFF",
    "PLANE",       "STAR_K",       "NEWS",         "LST_LAUE",    "SHAN",            "MAG",
    "READ_NREPORT", "READ_FACES", "READ_TIDY_OUT", "VER",         "RESET",       "EDIT",            "WEB",
    "UPDATE",      "WRITE_SUPERCELL", "MAN_EXPERT"};

// Whether the line of a request, in a keyword file read whole, is one of
// those that the fixed order has no step for: its request is not run, and its
// line changes nothing of what the steps run (the group of a MERGE, the
// reflection of an EQUIV, the matrix of a DIAG). The conversions that a SHELX
// file named on the command line runs after it is read take its CREATE_
// lines; an expert keyword outside expert mode is unknown there as anywhere.
bool not_in_fixed_order(const std::string& first_alias) {
  if (!cs::keyword_file_read_whole) return false;
  static const std::set<std::string, std::less<>> shelx_conversions = {"CREATE_CFL", "CREATE_TDW", "CREATE_CEL",
                                                                      "CREATE_ACE", "CREATE_PCR"};
  if (!cs::keyword_file_in_fixed_order && shelx_conversions.contains(first_alias)) return false;
  if (first_alias == "MAN_EXPERT" && !cs::expert_mode) return false;
  // The "&" form of an expert keyword is that keyword.
  const std::string_view name = first_alias.starts_with('&') ? std::string_view(first_alias).substr(1) : first_alias;
  return std::any_of(std::begin(Not_In_Fixed_Order), std::end(Not_In_Fixed_Order),
                     [&](const char* k) { return name == k; });
}

// The requests of which the fixed order of a keyword file read whole runs
// one, by the first alias of their group, and the flag that holds the
// request (MAT and USER_MAT give one matrix, GEN_HKL and PDP one list of
// reflections): its step runs the request of the last line that asked for
// it, and an earlier line of another request is said not to be run.
constexpr std::pair<const char*, const char*> One_Request_In_Fixed_Order[] = {
    {"WRITE_SYM_OP", "WRITE_SYM_OP"}, {"LST_ATOMS", "LST_ATOMS"},     {"WRITE_ADP", "WRITE_ADP"},
    {"WRITE_CELL", "WRITE_CELL"},     {"WC", "WRITE_CELL"},           {"&WC", "WRITE_CELL"},
    {"THERM", "THERM"},               {"GEN_HKL", "GEN_HKL"},         {"PDP", "GEN_HKL"},
    {"&PDP", "GEN_HKL"},              {"TRANSLATION", "TRANSLATION"}, {"MAT", "MAT"},
    {"USER_MAT", "MAT"},              {"UB_MAT", "UB_MAT"},           {"FIND_HKL", "FIND_HKL"},
    {"FIND_HKL_LIST", "FIND_HKL_LIST"}, {"SEARCH_EXTI", "SEARCH_EXTI"}, {"SEARCH_SPGR", "SEARCH_SPGR"},
    {"GSG", "SEARCH_SPGR"},           {"&GSG", "SEARCH_SPGR"},        {"HKL_POS", "HKL_POS"},
    {"HKL_NEG", "HKL_NEG"},           {"ABSENT_HKL", "ABSENT_HKL"},   {"MENDEL", "MENDEL"},
    {"CONN", "CONN"},                 {"TRANSMISSION", "TRANSMISSION"}, {"LIST_SG", "LIST_SG"},
    {"KEY", "KEY"},                   {"HELP", "HELP"},               {"XRAYS_WAVELENGTH", "XRAYS_WAVELENGTH"},
    {"OBV_REV", "OBV_REV"},           {"SITE_INFO", "SITE_INFO"},     {"DATA_NEUTRONS", "DATA_NEUTRONS"},
    {"DATA_XRAYS", "DATA_XRAYS"},     {"DATA_DENSITY", "DATA_DENSITY"}, {"DATA_RADIUS", "DATA_RADIUS"},
    {"DATA_WEIGHT", "DATA_WEIGHT"},   {"MONOCLINIC", "MONOCLINIC"},   {"REPORT", "REPORT"},
    {"MAN_HTML", "MAN_HTML"},         {"RINT", "RINT"},               {"FILE", "FILE"}};

// The line of each such request in the keyword file being read whole, as
// typed, by the flag of the request, with the line as the parser took it.
struct Request_Line {
  std::string typed, taken;
};
std::map<std::string, Request_Line, std::less<>> read_whole_requests;

// Says of the earlier line of a request that its step runs once that the
// line just taken replaces it.
void say_when_request_replaced(const std::string& first_alias) {
  if (!cs::keyword_file_read_whole) return;
  for (const auto& [alias, key] : One_Request_In_Fixed_Order) {
    if (first_alias != alias) continue;
    if (!flag_named(key)) return;
    const std::string k = lsu::trim(cs::current_keyword);
    const Request_Line now{lsu::trim(cs::typed_line.substr(0, note_start(cs::typed_line))), k + " " + cs::arg_line};
    Request_Line& before = read_whole_requests[key];
    if (!before.taken.empty() && before.taken != now.taken)
      not_read_whole(" > " + before.typed + " is not run in a keyword file read whole: its one " + key +
                     " step runs the request of the last line, " + now.typed);
    before = now;
    return;
  }
}

// The file of the READ_CIF and READ_INS lines of the keyword file being read
// whole, by keyword: its one step of each reads the file of the last line.
std::map<std::string, std::string, std::less<>> read_whole_structure_files;

void read_file_keyword(Keyword_Flag key, std::string& name, const char* extension, const char* warn_name) {
  if (cs::nb_arg == 0) return warn_keyword_arguments("0", warn_name);
  const std::string k(key.name);
  const bool ins = k == "READ_INS";
  // The CIF for PyMOL beside the structure file: X.CEL gives X_CEL_pml.CIF,
  // X.CIF gives X_pml.CIF.
  auto pymol_name = [&](const std::string& file) { return pymol_CIF_name(file, k == "READ_CIF"); };
  // A file that is not there changes nothing: the structure file named
  // before, and what was read of it, stay as they were.
  std::string file;
  if (!file_argument(file, typed_arg(1), extension)) {
    cs::structure_file_missing = true;
    return;
  }
  if (cs::keyword_file_read_whole && (k == "READ_CIF" || ins)) {
    std::string& before = read_whole_structure_files[k];
    if (!before.empty() && before != file)
      not_read_whole(" > " + k + " " + before + " is not run in a keyword file read whole: its one " + k +
                     " step reads the file of the last " + k + " line, " + file);
    before = file;
  }
  name = file;
  if (ins) {
    cs::create_CIF_PYMOL = cs::CIF_PYMOL_asked;
    cs::q_peaks = false;
    for (int i = 2; i <= cs::nb_arg; ++i) {
      if (arg(i) == "PYMOL") cs::create_CIF_PYMOL = true;
      if (arg(i) == "Q_PEAKS") cs::q_peaks = true;
    }
    if (cs::nb_arg >= 2) cs::PYMOL_CIF_file_name = pymol_name(name);
    flag(key) = true;
    flag("CELL") = true;
    return;
  }
  flag(key) = true;
  cs::create_CIF_PYMOL = cs::CIF_PYMOL_asked;
  if (cs::nb_arg >= 2) {
    for (int i = 2; i <= cs::nb_arg; ++i) cs::create_CIF_PYMOL = cs::create_CIF_PYMOL || begins(arg(i), "PYMOL");
    cs::PYMOL_CIF_file_name = pymol_name(name);
  }
}

// One alias group: its aliases (the first names the flag) and its branch.
struct Group {
  std::vector<std::string> aliases;
  std::function<void()> branch;
};

std::function<void()> set_flag(Keyword_Flag k) {
  return [k] { flag(k) = true; };
}
// A REF keyword of a data-reduction package or an absorption correction: the
// one of its kind of the run, in place of any given before it.
std::function<void()> reference_flag(Keyword_Flag k, std::string& kind) {
  return [k, &kind] {
    flag(k) = true;
    kind = k.name;
  };
}
// A REF keyword of a diffractometer: the diffractometer of the run, which
// takes the place of the one the settings name, its anode with it. While the
// wavelength is none or the one the settings' [DEVICE] section set, it
// becomes what that section would give naming this diffractometer: the
// diffractometer's anode (D8 VENTURE Cu or Mo), else the anode of the
// section's radiation, else none; a wavelength given in the run stands.
std::function<void()> diffractometer_flag(Keyword_Flag k, std::string anode) {
  return [k, anode] {
    flag(k) = true;
    cs::data_diffractometer = k.name;
    const bool settings_wavelength = !flag("WAVE") || (cs::wavelength_as_given < 0.0f && cs::device_wavelength > 0.0f &&
                                                       cs::current_wavelength == cs::device_wavelength);
    if (!settings_wavelength || cs::device_wave_given || lsu::trim(cs::current_beam.beam_type) != "x-rays") return;
    const std::string code = anode.empty() ? cs::device_radiation_anode : anode;
    if (!code.empty()) {
      set_anode_wavelength(code);
      cs::device_wavelength = cs::current_wavelength;
    } else if (flag("WAVE")) {
      set_anode_wavelength("");
      cs::current_wavelength = cs::device_wavelength = 0.0f;
    }
  };
}
// An element-data listing: its plot is asked for when the first argument is PLOT.
std::function<void()> data_keyword(Keyword_Flag k) {
  return [k] {
    flag(k) = true;
    flag_named(std::string(k.name) + "_PLOT") = cs::nb_arg > 0 && arg(1) == "PLOT";
  };
}
void search_best_group() {
  cs::SG_search_get = true;
  flag("SEARCH_SPGR") = true;
}

std::function<void()> expert_flag(Keyword_Flag k, std::function<void()> then = {}) {
  return [k, then] {
    if (!cs::expert_mode && cs::current_keyword[0] != '&') return unknown_expert();
    if (then) then(); else flag(k) = true;
  };
}

const std::vector<Group>& groups() {
  static const std::vector<Group> table = {
      // Modes, debug and output files.
      {{"EXPERT_MODE", "EXPERT", "EXPERT_ON"}, [] { cs::expert_mode = true; }},
      {{"USER_MODE", "USER", "EXPERT_OFF"}, [] { cs::expert_mode = false; }},
      {{"DEBUG", "DEBUG_ON", "DEBUG ON"}, [] { if (cs::expert_mode) debug_level(1); }},
      {{"&DEBUG", "&DEBUG_ON", "&DEBUG ON"}, [] { debug_level(1); }},
      {{"DEBUG_2", "DEBUG_2_ON", "DEBUG_2 ON", "DEBUG 2 ON"}, [] { if (cs::expert_mode) debug_level(2); }},
      {{"&DEBUG_2", "&DEBUG_2_ON", "&DEBUG_2 ON", "&DEBUG 2 ON"}, [] { debug_level(2); }},
      {{"DEBUG_3", "DEBUG_3_ON", "DEBUG_3 ON", "DEBUG 3 ON"}, [] { if (cs::expert_mode) debug_level(3); }},
      {{"&DEBUG_3", "&DEBUG_3_ON", "&DEBUG_3 ON", "&DEBUG 3 ON"}, [] { debug_level(3); }},
      {{"DEBUG_OFF", "DEBUG OFF"}, [] { if (cs::expert_mode) debug_level(0); }},
      {{"&DEBUG_OFF", "&DEBUG OFF"}, [] { debug_level(0); }},
      {{"ACTA", "CIF", "CREATE_CIF"}, [] { flag("CREATE_CIF") = true; }},
      {{"ACTA_OFF", "CIF_OFF"}, [] { flag("CREATE_CIF") = false; }},
      {{"CREATE_ACE"}, set_flag("CREATE_ACE")},
      {{"CREATE_CEL"}, set_flag("CREATE_CEL")},
      {{"CREATE_CFL"}, set_flag("CREATE_CFL")},
      {{"CREATE_TDW"}, [] {
         cs::viewer_file_options = {};
         flag("CREATE_TDW") = true;
         for (int i = 1; i <= cs::nb_arg; ++i) {
           const std::string w = arg(i);
           if (w == "POLY") cs::viewer_file_options.poly = true;
           else if (w == "MOLE") cs::viewer_file_options.mole = true;
           else if (w == "NO_H") cs::viewer_file_options.no_h = true;
           else if (w == "RUN") cs::viewer_file_options.run = true;
         }
       }},
      {{"CREATE_INS"}, set_flag("CREATE_INS")},
      {{"CREATE_PCR"}, set_flag("CREATE_PCR")},
      {{"CREATE_SOLVE", "CREATE_TO_SOLVE", "CREATE_FILES_TO_SOLVE", "SOLVE"}, set_flag("CREATE_SOLVE")},
      {{"CREATE_TIDY", "CREATE_TIDY_FILE", "CREATE_TIDY_INPUT_FILE"}, set_flag("CREATE_TIDY")},
      {{"LST_ATOMS", "ATOM_LST", "ATOM_LIST", "LIST_ATOM_LIST", "LIST_ATOMS", "WRITE_ATOMS", "WRITE_ATMS"},
       [] {
         flag("LST_ATOMS") = true;
         cs::atom_list_options.cartesian = false;
         for (int i = 1; i <= cs::nb_arg; ++i) {
           const std::string w = arg(i);
           if (begins(w, "CART")) {
             cs::atom_list_options.cartesian = true;
             if (w.size() >= 6 && w[4] == '_' && w[5] == 'A') cs::choose_cartesian_frame('A');
             if (w.size() >= 6 && w[4] == '_' && w[5] == 'C') cs::choose_cartesian_frame('C');
           } else if (begins(w, "IN_A")) {
             cs::atom_list_options.in_angstrom = true;
           }
         }
       }},
      {{"WRITE_ADP", "WRITE_UIJ"}, [] {
         flag("WRITE_ADP") = true;
         cs::adp_details = cs::nb_arg > 0 && begins(arg(1), "DETAILS");
       }},
      {{"EDIT"}, [] {
         if (cs::nb_arg == 0) return warn_keyword_arguments("0", "EDIT");
         std::string name = typed_arg(1);
         bool exists = false;
         check_file_exist(name, exists, "out");
         cs::edit_file_name = exists ? name : "";
         if (exists) flag("EDIT") = true;
       }},
      // Reflection files.
      {{"FILE", "READ_HKL"}, file_keyword},
      {{"FCF_FILE", "FILE_FCF", "READ_FCF"}, [] {
         if (!out_n_words_read("FILE_FCF", 2, {"PLOT"}, listing_step)) return;
         cs::fcf_file_name.clear();
         cs::fcf_plot = cs::fcf_plot_stl = false;
         flag("FCF_FILE") = false;
         if (cs::nb_arg == 0) return warn_keyword_arguments("0", "FILE_FCF");
         if (!file_argument(cs::fcf_file_name, typed_arg(1), ".fcf")) return;
         flag("FCF_FILE") = true;
         for (int i = 2; i <= cs::nb_arg; ++i) {
           const std::string w = arg(i);
           if (w.size() >= 4 && begins(w, "PLOT")) cs::fcf_plot = true, cs::fcf_plot_stl = cs::fcf_plot_stl || w == "PLOT_STL";
           else if (begins(w, "OUT_")) cs::list_every_n_on = out_n_value("FILE_FCF", i, listing_step, cs::list_every_n);
         }
       }},
      {{"HKL_DIFF", "DIFF_HKL"}, [] {
         // A refused line asks for no comparison, whatever an earlier one asked.
         flag("HKL_DIFF") = false;
         if (cs::nb_arg != 2) return warn_keyword_arguments("0", "HKL_DIFF");
         for (int i = 0; i < 2; ++i) {
           cs::hkl_diff_files[std::size_t(i)] = typed_arg(i + 1);
           bool exists = false;
           check_file_exist(cs::hkl_diff_files[std::size_t(i)], exists, "out");
           if (!exists) return;
         }
         flag("HKL_DIFF") = true;
       }},
      {{"FIC"}, expert_flag("FILE", [] { expert_file("import.cif", true); })},
      {{"&FIC"}, [] { expert_file("import.cif", true); }},
      {{"FST"}, expert_flag("FILE", [] { expert_file("import_shell_theta.hkl", false); })},
      {{"&FST"}, [] { expert_file("import_shell_theta.hkl", false); }},
      {{"FSD"}, expert_flag("FILE", [] { expert_file("import_shell_d.hkl", false); })},
      {{"&FSD"}, [] { expert_file("import_shell_d.hkl", false); }},
      {{"FIT"}, expert_flag("FILE", [] { expert_file("import_trans.hkl", false); })},
      {{"&FIT"}, [] { expert_file("import_trans.hkl", false); }},
      {{"P4P", "READ_P4P"}, [] {
         flag("P4P") = true;
         const std::string name = typed_arg(1);
         cs::P4P_file_name = cs::nb_arg == 0 ? "" : name_dot(name) != std::string::npos ? name : name + ".P4P";
       }},
      // Reflection searches and statistics.
      {{"SEARCH_EXTI", "FIND_EXTI"}, [] {
         cs::exti_threshold = 0.03f;
         cs::exti_all = cs::exti_i_sig.given = false;
         for (int i = 1; i <= cs::nb_arg; ++i) cs::exti_all = cs::exti_all || begins(arg(i), "ALL");
         if (!cs::exti_all && cs::nb_arg > 0) read_i_sig(arg(1), cs::exti_i_sig);
         if (!cs::exti_all && cs::nb_arg >= 2) read_real(arg(2), cs::exti_threshold);
         flag("SEARCH_EXTI") = true;
       }},
      {{"SEARCH_SPGR", "SEARCH_SPACE_GROUP", "SEARCH_GROUP", "CHECK_SPGR", "CHECK_SPACE_GROUP", "SGPICK"}, [] {
         // The lattice of the current group says whether centred groups alone are searched.
         const char lattice = current_group_lattice();
         cs::SG_search_all = cs::SG_search_non_P = true;
         if (lattice == '?') cs::SG_search_centred_only = false;
         else if (lattice != 'P') cs::SG_search_centred_only = true;
         cs::SG_search_get = cs::spgr_i_sig.given = false;
         if (cs::nb_arg == 0) {
           flag("SEARCH_SPGR") = true;
           return;
         }
         // The GET, crystal-system and lattice words, each the first of its kind (0: none).
         int get_word = 0, system_word = 0, lattice_word = 0;
         for (int i = 1; i <= cs::nb_arg && get_word == 0; ++i)
           if (arg(i).size() >= 3 && begins(arg(i), "GET")) get_word = i;
         if (get_word > 0) cs::SG_search_get = true;
         for (int i = 1; i <= cs::nb_arg && system_word == 0; ++i) {
           const std::string w = arg(i);
           const char* s = begins(w, "TRIC") ? "TRIC" : (begins(w, "MONO") || w == "M") ? "MONO"
                         : (begins(w, "ORTHO") || w == "O") ? "ORTHO" : (begins(w, "TETRA") || w == "T") ? "TETRA"
                         : (begins(w, "TRIG") || begins(w, "RHOMB") || w == "R") ? "TRIG"
                         : (begins(w, "HEXA") || w == "H") ? "HEXA" : (begins(w, "CUB") || w == "C") ? "CUB" : nullptr;
           if (s) cs::crystal_system_text = lsu::fit_width(s, 16), system_word = i;
         }
         for (int i = 1; i <= cs::nb_arg && lattice_word == 0; ++i) {
           const std::string w = arg(i);
           if (w == "ALL") cs::SG_search_all = true, cs::SG_search_centred_only = false;
           else if (w == "P") cs::SG_search_non_P = false, cs::SG_search_centred_only = false;
           else if (w == "CENTERED" || w == "NOT_P" || w == "NO_P") cs::SG_search_centred_only = true, cs::SG_search_all = false;
           else continue;
           lattice_word = i;
         }
         // The numbers: I/sigma, then the threshold. The GET word is no number either, so
         // that "GET 3 0.05" gives i_sig 3 rather than a threshold of 3.
         if (get_word == 0 && system_word == 0 && lattice_word == 0) {
           read_i_sig(arg(1), cs::spgr_i_sig);
           if (cs::nb_arg >= 2) read_real(arg(2), cs::threshold);
         } else if (cs::nb_arg >= 2) {
           const auto option_word = [&](int i) { return i == get_word || i == system_word || i == lattice_word; };
           for (int i = 1; i <= cs::nb_arg; ++i)
             if (!option_word(i) && read_i_sig(arg(i), cs::spgr_i_sig)) break;
           if (cs::nb_arg >= 3) {
             int read = 0;
             for (int i = 1; i <= cs::nb_arg && read < 2; ++i) {
               if (option_word(i)) continue;
               if (read == 0 ? !read_i_sig(arg(i), cs::spgr_i_sig) : !read_real(arg(i), cs::threshold)) break;
               ++read;
             }
           }
         }
         flag("SEARCH_SPGR") = true;
       }},
      // The search that makes the most probable group current; its other options are kept.
      {{"GSG", "SSG", "SGG"}, expert_flag("SEARCH_SPGR", search_best_group)},
      {{"&GSG", "&SSG", "&SGG"}, search_best_group},
      {{"SEARCH_MONO", "SEARCH_MONOCLINIC", "SEARCH_MONO_ANGLE", "SEARCH_MONOCLINIC_ANGLE", "GET_MONO",
        "GET_MONOCLINIC", "GET_MONO_ANGLE", "GET_MONOCLINIC_ANGLE"}, [] {
         if (cs::nb_arg >= 1) read_real(arg(1), cs::mono_delta_max);
         if (cs::nb_arg >= 2) read_real(arg(2), cs::mono_ratio_Rint);
         flag("SEARCH_MONO") = true;
       }},
      {{"SEARCH_TETRA", "SEARCH_TETRAGONAL", "GET_TETRA", "GET_TETRAGONAL"}, [] {
         if (cs::nb_arg >= 1) read_real(arg(1), cs::tetra_delta_max_parameters);
         if (cs::nb_arg >= 2) read_real(arg(2), cs::tetra_delta_max_angles);
         if (cs::nb_arg >= 3 && read_real(arg(3), cs::tetra_ratio_Rint) && cs::tetra_ratio_Rint > 1.0f)
           cs::tetra_ratio_Rint /= 100.0f;
         flag("SEARCH_TETRA") = true;
       }},
      {{"FIND_HKL", "FINDHKL", "SEARCH_HKL"}, [] {
         // The indices are taken together or not at all: a refused line run
         // at once leaves no request, and one of a keyword file read whole
         // the request of the line before it.
         const auto refused = [] {
           if (!cs::keyword_file_read_whole) flag("FIND_HKL") = false;
           warn_keyword_arguments("3", "FIND_HKL");
         };
         if (cs::nb_arg < 3) return refused();
         const bool letters = begins(arg(1), "H") || begins(arg(2), "K") || begins(arg(3), "L");
         cs::vec3<int> target = cs::hkl_search_target;
         for (int i = 1; !letters && i <= 3; ++i)
           if (!read_int(arg(i), target[std::size_t(i - 1)])) return refused();
         for (int i = 1; i <= 3; ++i) cs::hkl_search_text[std::size_t(i - 1)] = lsu::fit_width(arg(i).substr(0, 4), 4);
         cs::hkl_search_pattern = letters;
         cs::hkl_search_target = target;
         cs::hkl_search_EQUIV = cs::hkl_search_FRIEDEL = false;
         for (int i = 4; i <= cs::nb_arg; ++i) {
           if (begins(arg(i), "EQUIV")) cs::hkl_search_EQUIV = true;
           if (begins(arg(i), "FRIEDEL")) cs::hkl_search_FRIEDEL = true;
         }
         flag("FIND_HKL") = true;
       }},
      {{"EQUIV", "EQUIV_HKL", "SEARCH_EQUIV", "SEARCH_EQUIV_HKL", "FIND_EQUIV", "FIND_EQUIV_HKL"}, [] {
         flag("EQUIV") = false;
         if (cs::nb_arg < 3) return warn_keyword_arguments("3", "EQUIV");
         // The indices are taken together or not at all.
         cs::vec3<int> target{};
         for (int i = 1; i <= 3; ++i)
           if (!read_int(arg(i), target[std::size_t(i - 1)])) return warn_keyword_arguments("3", "EQUIV");
         cs::hkl_search_target = target;
         cs::hkl_search_FRIEDEL = false;
         for (int i = 4; i <= cs::nb_arg; ++i)
           if (begins(arg(i), "FRIEDEL")) cs::hkl_search_FRIEDEL = true;
         flag("EQUIV") = true;
       }},
      {{"ABSENT_HKL", "HKL_ABSENT"}, [] { class_list("ABSENT", cs::ABSENT_HKL_OUT, cs::ABSENT_HKL_WRITE); }},
      {{"HKL_NEG", "HKL_NEGATIVE", "NEG_HKL", "NEGATIVE_HKL"}, [] { class_list("NEG", cs::HKL_NEG_OUT, cs::HKL_NEG_WRITE); }},
      {{"HKL_POS", "HKL_POSITIVE", "POS_HKL", "POSITIVE_HKL"}, [] { class_list("POS", cs::HKL_POS_OUT, cs::HKL_POS_WRITE); }},
      {{"STRUCT", "STRUCTURE_FACTOR", "FSTR"}, [] {
         flag("STRUCT") = true;
         if (cs::nb_arg == 0) warn_keyword_arguments("0", "STRUCTURE_FACTOR");
       }},
      {{"RINT", "R_INT"}, [] {
         flag("RINT") = true;
         // In a keyword file read whole the group of the run is its SPGR line's,
         // on whichever line; the system named here is the Rint calculation's own.
         cs::rint_crystal_system = cs::keyword_file_read_whole && cs::nb_arg > 0 ? arg(1) : "";
         if (cs::nb_arg > 0 && !cs::keyword_file_read_whole) set_crystal_system(arg(1));
       }},
      {{"MERGE"}, [] {
         flag("MERGE") = true;
         if (cs::nb_arg == 0) return;
         const char* s = merging_group(arg(1));
         if (!s) {
           flag("MERGE") = false;
           write_screen_and_log("");
           write_screen_and_log("  > MERGE " + arg(1) +
                                ": the argument is neither a Laue class (-1, 2/M, MMM, 4/M, 4/MMM, -3, -3M1, -31M, 6/M,"
                                " 6/MMM, M-3, M-3M) nor a crystal system (TRICLINIC, MONOCLINIC, ORTHORHOMBIC, TETRAGONAL,"
                                " TRIGONAL, HEXAGONAL, CUBIC): nothing is merged");
           write_screen_and_log("");
           calc_shell::count_refused_request();
           return;
         }
         cs::current_space_group_symbol = s;
         latx_crystallographic_symmetry::Set_SpaceGroup(s, cs::current_space_group);
       }},
      {{"FRIEDEL", "FRIEDEL_PAIRS"}, [] {
         flag("FRIEDEL") = true;
         if (cs::nb_arg > 0) set_crystal_system(arg(1));
       }},
      {{"FIND_HKL_LIST", "FIND_HKL_LST", "EXTRACT_HKL_LIST", "EXTRACT_HKL_LST"}, [] {
         // A refused line run at once lists nothing, not the list of an earlier
         // line; one of a keyword file read whole leaves the line before it.
         const auto no_rule = [] {
           if (!cs::keyword_file_read_whole) cs::exti_rule = 0;
         };
         if (cs::nb_arg == 0) {
           no_rule();
           return warn_keyword_arguments("0", "FIND_HKL_LIST");
         }
         if (!out_n_words_read("FIND_HKL_LIST", 2, {}, listing_step)) return;
         const std::string w = arg(1);
         // The centred lattices by the numbers of their rules: F is 19, I is 20.
         const std::string lattices = "ABCFI";
         if (const std::size_t l = lattices.find(w[0]); l != std::string::npos) {
           cs::exti_rule = 16 + static_cast<int>(l);
         } else {
           float x = 0.0f;
           if (!read_real(w[0] == '#' ? w.substr(1) : w, x) || std::abs(x) < 1.0f || std::abs(x) > 33.0f) {
             no_rule();
             write_screen_and_log("... Wrong selection rule number ...");
             calc_shell::count_refused_request();
             return;
           }
           cs::exti_rule = static_cast<int>(x);
         }
         cs::hkl_list_OUT = cs::hkl_list_all = cs::hkl_list_WRITE = cs::hkl_list_SUPPRESS = false;
         cs::hkl_list_i_sig.given = false;
         for (int i = 2; i <= cs::nb_arg; ++i) {
           const std::string a = arg(i);
           if (begins(a, "OUT")) {
             cs::hkl_list_OUT = true;
             if (begins(a, "OUT_")) out_n_value("FIND_HKL_LIST", i, listing_step, cs::list_every_n);
           } else if (begins(a, "ALL")) cs::hkl_list_all = true;
           else if (begins(a, "WRITE")) cs::hkl_list_WRITE = true;
           else if (begins(a, "SUPPRESS") || begins(a, "REMOVE")) cs::hkl_list_SUPPRESS = true;
           else read_i_sig(a, cs::hkl_list_i_sig);
         }
         flag("FIND_HKL_LIST") = true;
       }},
      {{"LIST_EXTI", "LIST_EXTI_RULE", "LST_EXTI", "LST_EXTI_RULE"}, set_flag("LIST_EXTI")},
      // Transformation matrices.
      {{"MATMUL"}, set_flag("MATMUL")},
      {{"MAT", "MATR", "MATRIX"}, matrix_keyword},
      {{"USER_MAT", "USER_MATR", "USER_MATRIX"}, user_matrix_keyword},
      {{"UB_MAT", "UB_MATRIX"}, [] {
         if (!cs::keyword_file_read_whole) flag("UB_MAT") = false;
         if (cs::nb_arg < 9) return warn_keyword_arguments("9", "UB_MATRIX");
         const bool rows = cs::nb_arg == 10 && (arg(10) == "111213212223313233" || arg(10) == "P4P");
         if (cs::nb_arg > 10)
           return write_read_error_line("UB_MATRIX", "11", typed_arg(11),
                                        "is one word too many: nine numbers and an order code at most");
         if (cs::nb_arg == 10 && !rows && arg(10) != "112131122232132333")
           return write_read_error_line("UB_MATRIX", "10", typed_arg(10),
                                        "is no order code (112131122232132333, 111213212223313233 or P4P)");
         // The matrix is taken whole or not at all.
         auto ub = cs::ub_matrix;
         for (int k = 0; k < 9; ++k) {
           float& e = rows ? ub(k / 3 + 1, k % 3 + 1) : ub(k % 3 + 1, k / 3 + 1);
           if (!read_real(arg(k + 1), e)) return write_read_error_line("UB_MATRIX", std::to_string(k + 1), typed_arg(k + 1));
         }
         // A singular matrix (its determinant nought against the lengths of
         // its rows) gives no reciprocal cell: refused, the matrix held stays.
         double det = 0.0, rows_length = 1.0;
         for (int j = 1; j <= 3; ++j) {
           const int j2 = j % 3 + 1, j3 = (j + 1) % 3 + 1;
           det += double(ub(1, j)) * (double(ub(2, j2)) * ub(3, j3) - double(ub(2, j3)) * ub(3, j2));
           rows_length *= std::sqrt(double(ub(j, 1)) * ub(j, 1) + double(ub(j, 2)) * ub(j, 2) + double(ub(j, 3)) * ub(j, 3));
         }
         if (!(std::fabs(det) > 1.0e-6 * rows_length)) {
           write_screen_and_log("");
           write_screen_and_log("  > The UB matrix is singular (determinant " +
                                lsu::trim(lsu::adjustl(runtime_format::format_line("(ES12.4)", det))) +
                                "): it gives no cell and is not used !");
           write_screen_and_log("");
           calc_shell::count_refused_request();
           return;
         }
         cs::ub_matrix = ub;
         flag("UB_MAT") = true;
       }},
      {{"LST_MAT", "LST_MATR", "LST_MATRIX", "LIST_MAT", "LIST_MATR", "LIST_MATRIX", "LIST_TRANSFORMATION_MATRIX",
        "MAT_LST", "MAT_LIST", "MATR_LST", "MATR_LIST"}, set_flag("LST_MAT")},
      {{"DIAG", "DIAG_MAT", "DIAG_MATR", "DIAG_MATRIX"}, [] {
         flag("DIAG") = false;
         if (cs::nb_arg != 9) return warn_keyword_arguments("9", "DIAG_MATRIX");
         // The matrix is taken whole or not at all.
         cs::mat3<float> m{};
         if (cs::arg_line.find('/') != std::string::npos) {
           if (!read_matrix_text(cs::arg_line, m)) return;
         } else {
           for (int k = 0; k < 9; ++k)
             if (!read_real(arg(k + 1), m(k / 3 + 1, k % 3 + 1)))
               return write_read_error_line("DIAG", std::to_string(k + 1), typed_arg(k + 1));
         }
         if (!matrix_elements_usable(m)) return;
         cs::current_matrix = m;
         flag("DIAG") = true;
         CHECK_MATRICE(cs::current_matrix);
         write_screen_and_log("  > Matrix determinant: " + runtime_format::format_line("(F8.3)", cs::matrix_determinant));
         write_screen_and_log("");
       }},
      {{"TRANSLATION", "TRANS", "TRANSLATE", "MOVE"}, [] {
         // A line run at once is its own request: a refused one moves no atom
         // again; a keyword file read whole keeps the request of an earlier line.
         if (!cs::keyword_file_read_whole) flag("TRANSLATION") = false;
         if (cs::nb_arg < 3) return warn_keyword_arguments("3", "TRANSLATION");
         // The translation and its sign are taken together or not at all.
         cs::vec3<float> t{};
         for (int i = 0; i < 3; ++i)
           if (!read_real(arg(i + 1), t[std::size_t(i)]))
             return write_read_error_line("TRANSLATION", std::to_string(i + 1), typed_arg(i + 1));
         float s = 1.0f;
         if (cs::nb_arg >= 4 && !read_real(arg(4), s)) return write_read_error_line("TRANSLATION", "4", typed_arg(4));
         if (cs::nb_arg > 4)
           return write_read_error_line("TRANSLATION", "5", typed_arg(5),
                                        "is a fifth number: a translation and its sign are four");
         cs::translation_vector = t;
         cs::translation_sign = s > 0.0f ? 1.0f : -1.0f;
         flag("TRANSLATION") = true;
       }},
      // Settings, report, shell and sort.
      {{"SET"}, [] {
         if (cs::nb_arg != 2) return warn_keyword_arguments("2", "SET");
         std::string* path = begins(arg(1), "BROWSER")    ? &cs::external_applications.browser
                             : begins(arg(1), "EDITOR")   ? &cs::external_applications.editor
                             : begins(arg(1), "PDFLATEX") ? &cs::external_applications.pdflatex
                                                          : nullptr;
         if (!path) return warn_keyword_arguments("unknown", "SET");
         *path = typed_arg(2).substr(0, 64);
         flag("SET") = true;
         run_if_registered("keep_external_application");
       }},
      {{"REPORT", "CREATE_REPORT"}, [] {
         // Each line asks for one form: HTML unless it names TXT or LATEX.
         cs::Report_Options& o = cs::report_options;
         o.html = true, o.text = o.LaTeX = false;
         auto option = [&](const std::string& w) {
           if (!begins(w, "LONG") && !begins(w, "EXT") && !begins(w, "TXT") && !begins(w, "LATEX")) return false;
           o.long_ = true;
           if (begins(w, "TXT")) o.text = true, o.html = false;
           if (begins(w, "LATEX")) o.LaTeX = true, o.html = false;
           return true;
         };
         if (cs::nb_arg == 0) {
           o.long_ = false, cs::report_cif_name = "archive.cif";
         } else if (cs::nb_arg == 1) {
           if (option(arg(1))) cs::report_cif_name = "archive.cif";
           else o.long_ = false, cs::report_cif_name = typed_arg(1);
         } else if (cs::nb_arg == 2) {
           if (option(arg(1))) cs::report_cif_name = typed_arg(2);
           else if (option(arg(2))) cs::report_cif_name = typed_arg(1);
           else o.long_ = false;
         } else {
           o.long_ = false;
         }
         flag("REPORT") = true;
       }},
      {{"SETTING", "SETTINGS"}, set_flag("SETTING")},
      {{"SHELL"}, shell_keyword},
      {{"SD7"}, expert_flag("SHELL", [] { cs::shell_count = 1, cs::shell_requests(1).kind = "d", cs::shell_requests(1).x_min = 0.77f, cs::shell_requests(1).x_max = 7.0f, cs::shell_requests(1).limits_given = true; })},
      {{"&SD7"}, [] { cs::shell_count = 1, cs::shell_requests(1).kind = "d", cs::shell_requests(1).x_min = 0.77f, cs::shell_requests(1).x_max = 7.0f, cs::shell_requests(1).limits_given = true; }},
      {{"ST25"}, expert_flag("SHELL", [] { cs::shell_count = 1, cs::shell_requests(1).kind = "theta", cs::shell_requests(1).x_min = 0.25f, cs::shell_requests(1).x_max = 25.0f, cs::shell_requests(1).limits_given = true; })},
      {{"&ST25"}, [] { cs::shell_count = 1, cs::shell_requests(1).kind = "theta", cs::shell_requests(1).x_min = 0.25f, cs::shell_requests(1).x_max = 25.0f, cs::shell_requests(1).limits_given = true; }},
      {{"SORT"}, sort_keyword},
      // Reflection generation and atom geometry.
      {{"GEN_HKL", "GENERATE_HKL", "GENERATE_HKL_LIST"}, gen_hkl_keyword},
      {{"PDP", "PATTERN", "PAT", "PDP_CU"}, [] {
         // Outside expert mode nothing happens: no pattern of an earlier GEN_HKL
         // either. A PATTERN line of another program's file (difsim's range)
         // is passed over, saying so.
         if (!cs::expert_mode) {
           cs::expert_keyword_refused = true;
           pass_over_suite_keyword(lsu::trim(cs::current_keyword));
           return;
         }
         pattern_request();
       }},
      {{"&PDP", "&PATTERN", "&PAT", "&PDP_CU"}, pattern_request},
      {{"GEN_SAT"}, set_flag("GEN_SAT")},
      {{"INSIDE"}, set_flag("INSIDE")},
      {{"DIFF", "DIFFERENCE", "DIFF_CALC", "DIFFERENCE_CALCULATION"}, [] {
         if (cs::nb_arg < 2) {
           flag("DIFF") = false;
           return warn_keyword_arguments("2", "DIFF");
         }
         if (pair_request(cs::difference_requests, arg(1), arg(2))) flag("DIFF") = true;
       }},
      {{"DIST", "DISTANCE", "ATOMIC_DISTANCE"}, [] {
         // Alone on its line, the word is the distance switch of the
         // distance program's CFL files, not a request of two atoms.
         if (cs::nb_arg == 0 && pass_over_suite_keyword(lsu::trim(cs::current_keyword))) return;
         if (cs::nb_arg < 2) return warn_keyword_arguments("2", "DIST");
         if (!needs("DIST", cell_known, distance_cell_message)) return;
         pair_request(cs::distance_requests, arg(1), arg(2));
       }},
      {{"CONN", "CONNECT", "CONNECTIVITY"}, conn_keyword},
      {{"DIST_", "DIST_X", "DIST_MULT"}, [] {
         flag("DIST_") = false;
         if (cs::nb_arg < 3) return warn_keyword_arguments("3", "DIST_X");
         if (!needs("DIST_", cell_known, distance_cell_message)) return;
         float factor = 0.0f;
         bool ok = false;
         std::string label_1, label_2;
         read_labels_and_value(arg(1), arg(2), arg(3), factor, label_1, label_2, ok);
         // A factor that does not read asks for no atom (it placed one on the first atom).
         if (!ok) return write_read_error_line("DIST_X", "3 (factor)", typed_arg(3));
         flag("DIST_") = pair_request(cs::distance_requests, label_1, label_2, cs::New_Atom::factor, factor);
       }},
      {{"DIST_PLUS", "DIST_+"}, [] {
         flag("DIST_PLUS") = false;
         if (cs::nb_arg < 3) return warn_keyword_arguments("3", "DIST_+");
         if (!needs("DIST_PLUS", cell_known, distance_cell_message)) return;
         // A refused line leaves the distances asked for before it.
         float term = 0.0f;
         bool ok = false;
         std::string label_1, label_2;
         read_labels_and_value(arg(1), arg(2), arg(3), term, label_1, label_2, ok);
         if (!ok) return write_read_error_line("DIST_+", "3 (distance)", typed_arg(3));
         flag("DIST_PLUS") = pair_request(cs::distance_requests, label_1, label_2, cs::New_Atom::term, term);
       }},
      {{"DIST_DHA", "DHA", "POS_H", "CALC_POS_H"}, [] {
         flag("DIST_DHA") = false;
         if (cs::nb_arg < 2) return warn_keyword_arguments("2", "DHA");
         if (!needs("DIST_DHA", cell_known, distance_cell_message)) return;
         float d_h = 0.9f;
         if (cs::nb_arg >= 3 && !read_real(arg(3), d_h)) return write_read_error_line("DHA", "3 (D-H)", typed_arg(3));
         flag("DIST_DHA") = pair_request(cs::distance_requests, arg(1), arg(2), cs::New_Atom::hydrogen, d_h);
       }},
      {{"ANG", "ANGLE"}, [] {
         // A refused line run on its own leaves no angle to compute: an
         // earlier one is not run again; in a file read whole it leaves those
         // of the lines before it.
         const bool alone = one_request_per_line();
         if (cs::nb_arg < 3) {
           if (alone) cs::angle_count = 0;
           return warn_keyword_arguments("3 or 4", "ANG");
         }
         if (!needs("ANG", cell_known, "  CELL keyword is mandatory for interatomic angle calculation")) return;
         if (cs::nb_arg > 4) {
           if (alone) cs::angle_count = 0;
           return write_request("ANG", false, "    ... uncorrect list of atoms ...");
         }
         const int slot = alone ? 1 : cs::angle_count + 1;
         if (slot > 500) return warn_keyword_arguments("unknown", "ANG");
         cs::angle_count = slot;
         for (int i = 0; i < 4; ++i) cs::angle_labels(slot)[std::size_t(i)] = i < cs::nb_arg ? arg(i + 1) : "ZZZ";
       }},
      {{"DIR_ANG", "DIRANG", "DIRECT_ANGLE"}, [] { vector_angle(cs::direct_angle_requests, "DIR_ANG"); }},
      {{"REC_ANG", "RECANG", "RECIPROCAL_ANGLE"}, [] { vector_angle(cs::reciprocal_angle_requests, "REC_ANG"); }},
      {{"PLANE", "PLAN"}, [] {
         if (cs::nb_arg != 3) return warn_keyword_arguments("3", "PLANE");
         const int slot = one_request_per_line() ? 1 : cs::plane_count + 1;
         if (slot > 500) return warn_keyword_arguments("unknown", "PLANE");
         cs::plane_count = slot;
         for (int i = 1; i <= 3; ++i) cs::plane_labels(cs::plane_count)[std::size_t(i - 1)] = arg(i);
         flag("PLANE") = true;
       }},
      {{"BARY", "CENTROID"}, [] {
         flag("BARY") = false;
         const bool all = cs::nb_arg == 1 && arg(1) == "ALL";
         if (all) {
           // In a keyword file read whole the atoms are those of the whole file.
           if (cs::nb_atoms == 0 && !cs::keyword_file_read_whole) {
             calc_shell::count_refused_request();
             return write_screen_and_log("! No input atoms !");
           }
         } else if (cs::nb_arg < 2) {
           return warn_keyword_arguments("at least 2", "BARY");
         } else if (cs::nb_arg >= 3 && begins(arg(2), ">")) {
           int generated = 0;
           if (!expand_label_range(generated)) return;
         }
         const int slot = one_request_per_line() ? 1 : cs::centroid_count + 1;
         if (slot > 100) return warn_keyword_arguments("unknown", "BARY");
         std::vector<std::string> labels;
         if (all && cs::keyword_file_read_whole) {
           centroids_of_all_atoms.push_back(slot);
         } else if (all) {
           labels = all_atom_labels();
         } else if (cs::nb_arg >= 3 && begins(arg(2), ">")) {
           const std::string a1 = lsu::trim(arg(1)), a3 = lsu::trim(arg(3));
           const std::size_t p = a1.find_first_of("0123456789.-");
           int first = 0, last = 0;
           read_int(a1.substr(p), first);
           read_int(a3.substr(p), last);
           for (int n = first; n <= last; ++n) labels.push_back(lsu::fit_width(a1.substr(0, p) + std::to_string(n), 8));
           // The labels after the range follow the generated ones.
           for (int i = 4; i <= cs::nb_arg; ++i) labels.push_back(lsu::fit_width(arg(i), 8));
         } else {
           for (int i = 1; i <= cs::nb_arg; ++i) labels.push_back(lsu::fit_width(arg(i), 8));
         }
         cs::centroid_count = slot;
         cs::centroid_labels(slot) = labels;
         flag("BARY") = true;
       }},
      // Reflection values, commands, ADP and symmetry.
      {{"STL", "STL_HKL", "SINTHETA/WAVE", "SINTHETA/LAMBDA"}, [] { value_list("STL", "STL"); }},
      {{"D_HKL", "DHKL"}, [] { value_list("D_HKL", "D_HKL"); }},
      {{"D_STAR", "D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"}, [] { value_list("D_STAR", "D_STAR"); }},
      {{"Q_HKL", "QHKL"}, [] { value_list("Q_HKL", "Q_HKL"); }},
      {{"THETA", "TH", "TH_HKL", "THETAHKL", "THETA_HKL"}, [] { value_list("THETA", "THETA_HKL"); }},
      {{"2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA", "TWO_THETA_HKL"}, [] { value_list("2THETA", "2THETA_HKL"); }},
      {{"RESET", "RAZ", "INITIALIZE", "INITIALIZATION", "INIT"}, set_flag("RESET")},
      {{"SYST", "CMD", "COMMAND", "DOS", "DOS_COMMAND"}, [] {
         // A line run on its own runs its own command, none when it gives none;
         // a keyword file read whole runs the command of each of its lines.
         if (one_request_per_line()) cs::system_commands.clear();
         flag("SYST") = !cs::system_commands.empty();
         if (cs::nb_arg == 0) return warn_keyword_arguments("0", "SYST");
         // SYST and one word naming a crystal system is the system of sgpick's
         // files, not a command to run.
         if (lsu::trim(cs::current_keyword) == "SYST" && cs::nb_arg == 1 && names_crystal_system(arg(1)) &&
             pass_over_suite_keyword("SYST"))
           return;
         cs::system_commands.push_back(lsu::trim(cs::typed_arg_line));
         flag("SYST") = true;
       }},
      {{"DIR"}, [] {
         if (one_request_per_line()) cs::system_commands.clear();
         cs::system_commands.push_back(cs::nb_arg > 0 ? "dir " + lsu::trim(cs::typed_arg_line) : "dir");
         flag("SYST") = true;
       }},
      {{"THERM", "THERMAL", "ADP", "THERM_SHELX", "THERMAL_SHELX", "ADP_SHELX", "THERM_SHELXL", "THERMAL_SHELXL",
        "ADP_SHELXL"}, [] {
         // The request is taken whole or not at all: a refused line run at
         // once asks for nothing, and one of a keyword file read whole leaves
         // the request of the line before it.
         const bool alone = !cs::keyword_file_read_whole;
         if (alone) flag("THERM") = false, cs::adp_input_type = {};
         // The SHELX order, once asked for, holds for the later THERM lines too.
         const std::string k = lsu::trim(cs::current_keyword);
         if (begins(k, "THERM_SHELX") || begins(k, "THERMAL_SHELX") || begins(k, "ADP_SHELX")) cs::therm_shelx_order = true;
         if (cs::nb_arg < 2) return warn_keyword_arguments("at least 2", "THERM");
         const std::string t = arg(1);
         cs::ADP_Input_Type type;
         if (begins(t, "BISO") || begins(t, "B_ISO")) type.b_iso = true;
         else if (begins(t, "UISO") || begins(t, "U_ISO")) type.u_iso = true;
         else if (begins(t, "U_IJ") || begins(t, "UIJ")) type.u_ij = true;
         else if (begins(t, "B_IJ") || begins(t, "BIJ")) type.b_ij = true;
         else if (begins(t, "BETA")) type.beta_ij = true;
         const bool aniso = type.u_ij || type.b_ij || type.beta_ij;
         type.anisotropic = aniso;
         // An isotropic value is converted as a B or a U by the kind's first letter.
         if (!aniso && !begins(t, "B") && !begins(t, "U"))
           return write_read_error_line("THERM", "1", typed_arg(1),
                                        "is no kind of displacement parameters (Uiso, Biso, U_ij, B_ij or beta_ij)");
         if (aniso && !needs("THERM", cell_known, "  Cell parameters have to be known for anisotropic ADP calculations"))
           return;
         if (aniso && cs::nb_arg - 1 < 6) return warn_keyword_arguments("6", "THERM");
         // The values are taken whole or not at all: a tensor has six, and
         // the isotropic values are as many as the words a line holds after the kind.
         int given = 0;
         count_fields(cs::arg_line, given);
         if (aniso && given > 7)
           return write_read_error_line("THERM", "8", typed_arg(8), "is a seventh value: a displacement tensor has six");
         const int most = static_cast<int>(cs::arg_string.size()) - 1;
         if (given - 1 > most)
           return write_read_error_line("THERM", "", "",
                                        "the line gives " + std::to_string(given - 1) + " values, where " +
                                            std::to_string(most) + " at most are converted at once");
         std::vector<float> values;
         for (int i = 2; i <= cs::nb_arg; ++i) {
           float v = 0.0f;
           if (!read_real(arg(i), v)) return write_read_error_line("THERM", std::to_string(i), typed_arg(i));
           if (values.size() < cs::therm_values.size()) values.push_back(v);
         }
         cs::adp_input_type = type;
         cs::therm_count = int(values.size());
         std::copy(values.begin(), values.end(), cs::therm_values.begin());
         cs::therm_kind = t;
         flag("THERM") = true;
       }},
      {{"TRANSMISSION"}, [] {
         if (cs::nb_arg == 0) return warn_keyword_arguments("0", "TRANSMISSION");
         // The distances are taken together or not at all.
         std::vector<float> distances;
         for (int i = 1; i <= cs::nb_arg; ++i) {
           float x = 0.0f;
           if (!read_real(arg(i), x)) return write_read_error_line("TRANSMISSION", std::to_string(i), typed_arg(i));
           distances.push_back(x);
         }
         cs::transmission_distances = distances;
         flag("TRANSMISSION") = true;
       }},
      {{"SG_ALL", "SP_ALL"}, [] { flag("SG_INFO") = flag("SG_ALL") = flag("SG_EXTI") = flag("SG_SUB") = true; }},
      // Typed, each listing of the group replaces the one asked before it; a
      // keyword file read whole lists all that its lines ask for.
      {{"SG_INFO", "SP_INFO", "SPACE_GROUP_INFO", "LIST_SPACE_GROUP_INFO"}, [] {
         flag("SG_INFO") = true;
         if (!cs::keyword_file_read_whole) flag("SG_ALL") = flag("SG_EXTI") = flag("SG_SUB") = false;
         for (int i = 1; i <= cs::nb_arg; ++i)
           if (begins(arg(i), "ALL")) flag("SG_ALL") = flag("SG_EXTI") = true;
       }},
      {{"SG_EXTI", "SP_EXTI", "SG_EXTINCTIONS", "SPACE_GROUP_EXTI", "SPACE_GROUP_EXTINCTIONS"}, [] {
         flag("SG_EXTI") = true;
         if (!cs::keyword_file_read_whole) flag("SG_INFO") = false;
       }},
      {{"SG_SUB", "SG_SUBGROUP"}, [] {
         flag("SG_SUB") = true;
         if (!cs::keyword_file_read_whole) flag("SG_INFO") = flag("SG_ALL") = false;
       }},
      {{"WRITE_SYM_OP", "WRITE_SYMM_OP", "WRITE_SYM", "WRITE_SYMM", "WRITE_SYMMETRY_OPERATORS", "WRITE_SYMOP"},
       [] {
         flag("WRITE_SYM_OP") = true;
         cs::write_symm_op_shelx = cs::write_symm_op_one_line = false;
         for (int i = 1; i <= cs::nb_arg; ++i) {
           if (begins(arg(i), "SHELX")) { cs::write_symm_op_shelx = true; break; }
           if (begins(arg(i), "ONE_LINE")) { cs::write_symm_op_one_line = true; break; }
         }
       }},
      {{"APPLY_OP", "APPLY_SYMMETRY_OPERATOR", "APPLY_SYM_OP", "APPLY_SYMOP"}, set_flag("APPLY_OP")},
      {{"STAR_K"}, set_flag("STAR_K")},
      {{"SITE_INFO", "LIST_SITE_INFO", "GEN_EQUIV_ATOMS"}, [] {
         cs::Site_Info_Request& r = cs::site_info_request;
         flag("SITE_INFO") = true;
         r.pcr = r.mag = false;
         for (int i = 1; i <= cs::nb_arg; ++i) {
           const std::string w = arg(i);
           if (w == "PCR") r.pcr = true;
           if (w == "MAG" || w == "MAG_PCR") r.mag = true;
           if (begins(w, "ALL")) r.all_atoms = true;
         }
         if (cs::nb_arg == 0 || begins(arg(1), "ALL")) {
           r.all_atoms = true;
         } else if (cs::nb_arg == 1 && arg(1) == "PCR") {
           r.pcr = true, r.mag = false, r.all_atoms = true;
         } else if (cs::nb_arg == 1 && (arg(1) == "MAG" || arg(1) == "MAG_PCR")) {
           r.mag = true, r.pcr = false, r.all_atoms = true;
         } else {
           r.count = cs::nb_arg;
           r.all_atoms = false;
           for (int i = 1; i <= cs::nb_arg; ++i) r.labels[std::size_t(i - 1)] = lsu::fit_width(arg(i), 6);
         }
       }},
      {{"SHIFT_2TH", "SHIFT_2THETA", "2TH_SHIFT", "2THETA_SHIFT"}, [] {
         if (cs::nb_arg == 0) return warn_keyword_arguments("0", "SHIFT_2TH");
         for (int i = 1; i <= std::min(cs::nb_arg, 3); ++i)
           if (!read_real(arg(i), cs::arg_real(i))) return write_read_error_line("SHIFT_2TH", std::to_string(i), typed_arg(i));
         flag("SHIFT_2TH") = true;
         for (int i = 1; i <= 3; ++i) cs::shift_2th[std::size_t(i - 1)] = i <= cs::nb_arg ? cs::arg_real(i) : 0.0f;
         write_screen_and_log("");
         write_screen_and_log("  > Shift 2theta (deg):" + runtime_format::format_line("(F10.5)", cs::shift_2th[0]));
         write_screen_and_log("     . cosTheta shift :" + runtime_format::format_line("(F10.5)", cs::shift_2th[1]));
         write_screen_and_log("     . sinTheta shift :" + runtime_format::format_line("(F10.5)", cs::shift_2th[2]));
       }},
      // Help, keyword list and space-group list.
      {{"HELP", "MAN"}, [] { help_selection(false); }},
      {{"MAN_HTML", "HTML_MAN", "HTML"}, [] {
         flag("MAN_HTML") = true;
         cs::html_browse = cs::nb_arg > 0 && begins(arg(1), "BROWSE");
       }},
      {{"MAN_EXPERT", "HELP_EXPERT"}, [] {
         if (!cs::expert_mode) return unknown_expert();
         flag("MAN_EXPERT") = true;
       }},
      {{"&MAN_EXPERT", "&HELP_EXPERT"}, set_flag("MAN_EXPERT")},
      {{"NEWS"}, [] {
         flag("NEWS") = true;
         cs::news_selection = cs::nb_arg > 0 ? lsu::fit_width(arg(1), 4) : "all ";
       }},
      {{"HEADER", "HEAD"}, set_flag("HEADER")},
      {{"KEY", "KEYS", "LST_KEYS", "LIST_KEYS", "LST_KEYWORDS", "LIST_KEYWORDS"}, [] { help_selection(true); }},
      {{"LIST_SG", "LST_SG", "LSPGR", "LIST_SPACE_GROUPS"}, sg_list_filter},
      {{"LST_LAUE", "LIST_LAUE", "LST_LAUE_CLASS", "LIST_LAUE_CLASS"}, set_flag("LST_LAUE")},
      {{"PAUSE"}, set_flag("PAUSE")},
      // Cell transformations, twinning and atomic data.
      {{"PERMUT", "PERMUTATION", "PERMUT_ABC", "PERMUTATION_ABC"}, set_flag("PERMUT")},
      {{"TRICLINIC", "TRICL"}, set_flag("TRICLINIC")},
      {{"MONOCLINIC", "MONOC", "MONOCL"}, [] {
         flag("MONOCLINIC") = true;
         cs::monoclinic_out = !(cs::nb_arg > 0 && arg(1) == "NO_OUT");
       }},
      {{"HEXA_TWIN", "HEXA_TWINNING", "HEXAGONAL_TWIN", "HEXAGONAL_TWINNING", "TWIN_HEXA", "TWIN_HEXAGONAL",
        "TWINNING_HEXA", "TWINNING_HEXAGONAL"}, set_flag("HEXA_TWIN")},
      {{"TWIN_PSEUDO_HEXA"}, set_flag("TWIN_PSEUDO_HEXA")},
      {{"OBV_REV", "OBVERSE_REVERSE", "TWIN_OBVERSE_REVERSE", "TWIN_OBV_REV", "TWINNING_OBVERSE_REVERSE",
        "TWINNING_OBV_REV"}, [] {
         flag("OBV_REV") = true;
         int law = 0;
         if (cs::nb_arg > 0) cs::twin_law = read_int(arg(1), law) && law == 2 ? 2 : 1;
       }},
      {{"RHOMB_HEX", "RHOMB_HEXA", "RHOMB_TO_HEX", "RHOMB_TO_HEXA"}, set_flag("RHOMB_HEX")},
      {{"HEX_RHOMB", "HEXA_RHOMB", "HEX_TO_RHOMB", "HEXA_TO_RHOMB"}, set_flag("HEX_RHOMB")},
      {{"SHAN", "SHANNON"}, [] {
         cs::shannon_element = lsu::fit_width(cs::nb_arg > 0 ? arg(1) : "", 4);
         flag("SHAN") = true;
       }},
      {{"MAG", "MAGNETISM", "MAGNETIC"}, [] {
         cs::magnetic_element = lsu::fit_width(cs::nb_arg > 0 ? arg(1) : "", 4);
         flag("MAG") = true;
       }},
      {{"MENDEL"}, [] {
         if (cs::nb_arg == 0 || arg(1) == "PLOT") {
           if (!cs::keyword_file_read_whole) cs::mendel_count = 0, cs::mendel_elements.clear();
           return warn_keyword_arguments("0", "MENDEL");
         }
         cs::mendel_elements.clear();
         // Every word of the line is an element, or the final PLOT, however
         // many there are beyond the arguments the reader keeps.
         std::istringstream line(cs::arg_line);
         std::vector<std::string> words;
         for (std::string w; line >> w;) words.push_back(w);
         const bool plot = words.back() == "PLOT";
         if (plot) words.pop_back();
         for (const std::string& w : words) cs::mendel_elements.push_back(lsu::fit_width(w, 4));
         cs::mendel_count = int(cs::mendel_elements.size());
         flag("MENDEL_PLOT") = plot;
         flag("MENDEL") = true;
       }},
      {{"DATA_NEUTRONS", "DATA_NEUTRON", "NEUTRON_DATA", "NEUTRONS_DATA"}, [] {
         cs::data_neutrons_arguments.clear();
         for (int i = 1; i <= cs::nb_arg; ++i) cs::data_neutrons_arguments.push_back(arg(i));
         flag("DATA_NEUTRONS") = true;
       }},
      {{"DATA_XRAYS", "DATA_XRAY", "XRAYS_DATA", "XRAY_DATA"}, data_keyword("DATA_XRAYS")},
      {{"DATA_DENSITY", "DENSITY_DATA", "DATA_ATOMIC_DENSITY", "ATOMIC_DENSITY"}, data_keyword("DATA_DENSITY")},
      {{"DATA_RADIUS", "RADIUS_DATA", "DATA_ATOMIC_RADIUS", "ATOMIC_RADIUS"}, data_keyword("DATA_RADIUS")},
      {{"DATA_WEIGHT", "WEIGHT_DATA", "DATA_ATOMIC_WEIGHT", "ATOMIC_WEIGHT"}, data_keyword("DATA_WEIGHT")},
      // Web, output requests and references.
      {{"UPDATE", "DOWNLOAD"}, set_flag("UPDATE")},
      {{"WEB", "INTERNET"}, [] {
         flag("WEB") = false;
         if (cs::nb_arg == 0) return warn_keyword_arguments("0", "WEB");
         cs::web_address = typed_arg(1);
         flag("WEB") = true;
       }},
      {{"WRITE_CELL", "OUTPUT_CELL", "&WC"}, [] {
         if (cs::nb_arg > 0) {
           cs::write_cell_cartesian = false;
           for (int i = 1; i <= cs::nb_arg; ++i) {
             const std::string w = arg(i);
             if (!begins(w, "CART")) continue;
             cs::write_cell_cartesian = true;
             if (w.size() >= 6 && w[5] == 'A') cs::choose_cartesian_frame('A');
             if (w.size() >= 6 && w[5] == 'C') cs::choose_cartesian_frame('C');
           }
         }
         flag("WRITE_CELL") = true;
       }},
      {{"WC"}, expert_flag("WRITE_CELL", [] {
         if (cs::nb_arg > 0) cs::write_cell_cartesian = false;
         for (int i = 1; i <= cs::nb_arg; ++i) {
           const std::string w = arg(i);
           if (!begins(w, "CART")) continue;
           cs::write_cell_cartesian = true;
           if (w.size() >= 6 && w[4] == '_' && w[5] == 'A') cs::choose_cartesian_frame('A');
           if (w.size() >= 6 && w[4] == '_' && w[5] == 'C') cs::choose_cartesian_frame('C');
         }
         flag("WRITE_CELL") = true;
       })},
      {{"WRITE_CHEM", "WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM", "OUTPUT_CHEMICAL_FORMULA",
        "OUTPUT_MOLECULE"}, [] { requested("WRITE_CHEM", formula_known, "  Chemical formula not known !"); }},
      {{"WRITE_QVEC", "OUTPUT_QVEC"}, [] { requested("WRITE_QVEC", qvec_known, "  QVEC has to be known for WRITE_QVEC keyword"); }},
      {{"WRITE_SUPERCELL", "OUTPUT_SUPERCELL"}, [] { requested("WRITE_SUPERCELL", supercell_known, "  SUPERCELL has to be known for WRITE_SUPERCELL keyword"); }},
      {{"WRITE_SG", "WRITE_SPGR", "WRITE_SPACE_GROUP"}, [] {
         requested("WRITE_SG", group_known, "  SPGR keyword is mandatory for WRITE_SG keyword");
         if (flag("WRITE_SG")) cs::sg_list_options.system.fill(true);
       }},
      {{"WRITE_WAVE", "OUTPUT_WAVE"},
       [] { requested("WRITE_WAVE", wavelength_known, "  Wave has to be known for WRITE_WAVE keyword"); }},
      {{"WRITE_Z", "WRITE_ZUNIT"}, [] { requested("WRITE_Z", z_known, "  ZUNIT has to be known for WRITE_ZUNIT keyword"); }},
      {{"WRITE_DEVICE", "OUTPUT_DEVICE", "DEVICE", "WRITE_DIFFRACTO", "OUTPUT_DIFFRACTO", "DIFFRACTO",
        "WRITE_DIFFRACTOMETER", "OUTPUT_DIFFRACTOMETER", "DIFFRACTOMETER"}, set_flag("WRITE_DEVICE")},
      {{"WRITE_BEAM", "WRITE_INCIDENT_BEAM", "OUTPUT_BEAM", "OUTPUT_INCIDENT_BEAM"}, set_flag("WRITE_BEAM")},
      {{"NIGGLI", "NIGGLI_CELL"}, [] { requested("NIGGLI", cell_known, " CELL paramters has to be known"); }},
      {{"REF_KCCD", "KCCD"}, diffractometer_flag("REF_KCCD", "")},
      {{"REF_APEX", "REF_APEXII", "WRITE_APEX", "WRITE_APEXII", "APEX", "APEXII"}, diffractometer_flag("REF_APEX", "")},
      {{"REF_D8V_CU", "REF_D8_VENTURE_CU"}, diffractometer_flag("REF_D8V_CU", "X_CU")},
      {{"REF_D8V_MO", "REF_D8_VENTURE_MO"}, diffractometer_flag("REF_D8V_MO", "X_MO")},
      {{"REF_X2S", "REF_SMART_X2S"}, diffractometer_flag("REF_X2S", "")},
      {{"REF_SUPERNOVA"}, diffractometer_flag("REF_SUPERNOVA", "")},
      {{"REF_XCALIBUR"}, diffractometer_flag("REF_XCALIBUR", "")},
      {{"REF_EVAL", "REF_EVALCCD", "WRITE_EVAL", "WRITE_EVALCCD", "EVAL", "EVALCCD"}, reference_flag("REF_EVAL", cs::data_package)},
      {{"REF_DENZO", "WRITE_DENZO", "DENZO"}, reference_flag("REF_DENZO", cs::data_package)},
      {{"REF_SADABS", "REF_SAD", "SADABS"}, reference_flag("REF_SADABS", cs::data_correction)},
      {{"REF_ABS_CRYSALIS"}, reference_flag("REF_ABS_CRYSALIS", cs::data_correction)},
      // File reading and the end words.
      {{"READ_NREPORT", "READ_NREPORT_HTML", "READ_HTMLREPORT", "READ_HTML_REPORT", "READ_NREPORTHTML"}, [] {
         flag("READ_NREPORT") = true;
         // The report named on the line, else nreport.html of the folder; a
         // word of BROWSE (BROWSE, BROWSER) opens it in the browser, a name
         // with its extension (browse.html) is the report's.
         cs::nreport_browse = false;
         cs::nreport_file_name = "nreport.html";
         for (int i = cs::nb_arg; i >= 1; --i)
           if (begins(arg(i), "BROWSE") && arg(i).find('.') == std::string::npos) cs::nreport_browse = true;
           else cs::nreport_file_name = typed_arg(i);
       }},
      {{"READ_CEL", "READ_CEL_FILE", "READ_POWDERCELL"}, [] {
         read_file_keyword("READ_CEL", cs::CEL_file_name, ".CEL", "READ_CEL");
         if (cs::keyword_file_read_whole && flag("READ_CEL"))
           not_read_whole(" > READ_CEL is not run in a keyword file read whole: " + lsu::trim(cs::CEL_file_name) +
                          " is not read");
       }},
      {{"READ_CIF", "READ_CIF_FILE", "CIF_FILE"}, [] { read_file_keyword("READ_CIF", cs::CIF_file_name, ".CIF", "READ_CIF"); }},
      {{"READ_FACES", "FACES"}, [] { if (file_argument(cs::faces_file_name, cs::nb_arg ? typed_arg(1) : "absorb.ins", ".INS")) flag("READ_FACES") = true; }},
      {{"READ_INS", "READ_INS_FILE", "INS_FILE"}, [] { read_file_keyword("READ_INS", cs::INS_file_name, ".INS", "READ_INS"); }},
      {{"READ_PCR", "READ_PCR_FILE", "PCR_FILE"}, [] {
         if (cs::nb_arg == 0) return warn_keyword_arguments("0", "READ_PCR");
         const std::string name = typed_arg(1);
         std::string file = lsu::u_case(name).find(".PCR") != std::string::npos ? name : name + ".PCR";
         bool exists = false;
         check_file_exist(file, exists, "out");
         // As for the other structure files, a missing one leaves the one before.
         if (!exists) return void(cs::structure_file_missing = true);
         cs::PCR_file_name_before = cs::PCR_file_name;
         cs::READ_PCR_before = flag("READ_PCR");
         cs::PCR_file_name = file;
         flag("READ_PCR") = true;
         // PYMOL after the name asks for the PyMOL CIF, as it does of the other structure files.
         cs::create_CIF_PYMOL = cs::CIF_PYMOL_asked;
         for (int i = 2; i <= cs::nb_arg; ++i) cs::create_CIF_PYMOL = cs::create_CIF_PYMOL || begins(arg(i), "PYMOL");
         if (cs::create_CIF_PYMOL) cs::PYMOL_CIF_file_name = pymol_CIF_name(file, false);
         if (cs::keyword_file_read_whole)
           not_read_whole(" > READ_PCR is not run in a keyword file read whole: " + file + " is not read");
       }},
      {{"READ_TIDY_OUT", "READ_TIDY_OUTPUT", "READ_TIDY_OUTPUT_FILE"}, [] { if (file_argument(cs::TIDY_out_file_name, cs::nb_arg ? typed_arg(1) : "stidy.out", "")) flag("READ_TIDY_OUT") = true; }},
      {{"SIR", "SIR97"}, set_flag("SIR")},
      {{"XRAYS_WAVELENGTH", "X_WAVE"}, [] {
         // The anodes named by their symbols (the first two letters of a
         // word), all seven without a word; a word of no anode refuses the line.
         const auto anode_of = [](const std::string& word) {
           return std::any_of(cs::anode_table.begin(), cs::anode_table.end(),
                              [&](const cs::Anode& a) { return word.substr(0, 2) == lsu::u_case(a.symbol); });
         };
         for (int i = 1; i <= cs::nb_arg; ++i)
           if (!anode_of(arg(i))) {
             flag("XRAYS_WAVELENGTH") = false;
             return write_read_error_line("X_WAVE", std::to_string(i), typed_arg(i),
                                          "names no anode of the table: Ag, Mo, Cu, Ni, Co, Fe or Cr");
           }
         flag("XRAYS_WAVELENGTH") = true;
         for (cs::Anode& a : cs::anode_table) {
           a.listed = cs::nb_arg == 0;
           for (int i = 1; i <= cs::nb_arg; ++i) a.listed = a.listed || arg(i).substr(0, 2) == lsu::u_case(a.symbol);
         }
       }},
      {{"VER", "VERSION"}, set_flag("VER")},
      {{"END", "EXIT", "QUIT"}, [] {}},
  };
  return table;
}

}  // namespace

std::vector<std::string> command_keyword_aliases() {
  std::vector<std::string> aliases;
  for (const Group& g : groups()) aliases.insert(aliases.end(), g.aliases.begin(), g.aliases.end());
  return aliases;
}

bool is_keyword_alias(std::string_view word) {
  return std::any_of(groups().begin(), groups().end(), [&](const Group& g) {
    return std::find(g.aliases.begin(), g.aliases.end(), word) != g.aliases.end();
  });
}

void read_input_file_KEYWORDS() {
  if (cs::debug_state.level_2) write_debug_trace(2, "read_input_file_KEYWORDS");
  std::vector<std::string> lines;
  if (ru::unit_opened(cs::keyword_unit)) {
    ru::rewind(cs::keyword_unit);
    std::string line;
    for (;;) {
      const int status = ru::read_line(cs::keyword_unit, line);
      if (status < 0) break;
      if (status > 0) {
        write_screen_and_log("");
        write_screen_and_log("Error reading file");
        write_screen_and_log("");
        calc_shell::count_refused_request();
        return;
      }
      lines.push_back(line);
    }
  }
  read_keyword_lines(lines, cs::input_file_name);
  // The closing checks of a keyword file: the beam of a formula given
  // without one, the Z of a chemical formula.
  if (!flag("BEAM") && (flag("SFAC") || flag("CONT") || flag("CHEM"))) INCIDENT_BEAM();
  if (flag("CHEM") && !flag("ZUNIT")) {
    write_screen_and_log("");
    write_screen_and_log("  >> ZUNIT keyword is missing ! ");
    write_screen_and_log("");
    stop_program(1);
  }
}

void begin_keyword_file_read_whole() {
  cs::keyword_file_read_whole = true;
  read_whole_structure_files.clear();
  read_whole_requests.clear();
}

void read_keyword_lines(const std::vector<std::string>& lines, std::string_view file) {
  cs::reading_file = lsu::trim(file);
  cs::reading_line = 0;
  begin_keyword_file_read_whole();
  end_suite_block(false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A tab parts the words of a keyword line as a blank does.
    std::string line = lines[i];
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (!file.empty()) cs::reading_line = int(i + 1);
    // A block of another program's file is passed over whole, silently.
    if (passed_over_in_suite_block(line, false)) continue;
    cs::typed_line = lsu::trim(lsu::adjustl(lsu::fit_width(line, 256)));
    cs::input_line = lsu::u_case(cs::typed_line);
    if (cs::input_line.empty() || cs::input_line[0] == '!' || cs::input_line[0] == '#') continue;
    identification_keywords(cs::input_line);
  }
  end_suite_block(false);
  cs::reading_line = 0;
  cs::keyword_file_read_whole = false;
}

void settle_deferred_requests() {
  for (const Deferred_Request& r : deferred_requests)
    if (!r.need()) write_request(r.key, false, r.message.c_str());
  deferred_requests.clear();
  for (int slot : centroids_of_all_atoms) {
    if (cs::nb_atoms == 0) {
      calc_shell::count_refused_request();
      write_screen_and_log("! No input atoms !");
    }
    cs::centroid_labels(slot) = all_atom_labels();
  }
  centroids_of_all_atoms.clear();
}

void identification_keywords(std::string_view line_view) {
  if (cs::debug_state.level_2) write_debug_trace(2, "identification_keywords (" + lsu::trim(line_view) + ")");
  // A note, from a "!" that no quotes hold, is neither a keyword nor an
  // argument: it gives no value and does not count among the arguments. A
  // quoted argument may hold a "!" (an address, a file name).
  const std::size_t note = note_start(line_view);
  const std::string line(line_view.substr(0, note));  // the caller may pass the parser's own input_line
  const std::string typed = lsu::adjustl(typed_case(line_view).substr(0, note));
  for (int i = 1; i <= 20; ++i) cs::arg_string(i).clear(), cs::typed_arg_string(i).clear();
  cs::arg_real.fill(0.0f);
  cs::input_line = line;
  // The keyword word: a quoted item whole, else up to a blank, comma or
  // slash, but for a name that holds a slash itself (SINTHETA/WAVE).
  const std::string text = lsu::adjustl(line);
  std::string word;
  std::size_t used = 0;
  if (!text.empty() && (text[0] == '\'' || text[0] == '"')) {
    const std::size_t close = text.find(text[0], 1);
    word = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    used = close == std::string::npos ? text.size() : close + 1;
  } else {
    word = text.substr(0, text.find_first_of(" ,"));
    if (!is_keyword_alias(word)) word = text.substr(0, text.find_first_of(" ,/"));
    used = word.size();
  }
  word = lsu::trim(word);
  if (!word.empty() && word.back() == '=') {
    word.pop_back();
    used = text.find('=') + 1;
  }
  cs::current_keyword = lsu::fit_width(word, 32);
  // The arguments, in upper case and in the case they were typed.
  const auto arguments = [used](const std::string& t) {
    std::string rest = used < t.size() ? lsu::adjustl(t.substr(used)) : std::string();
    rest = remove_substring(rest, "'");
    if (!rest.empty() && rest[0] == '=') rest = lsu::adjustl(rest.substr(1));
    return lsu::trim(rest);
  };
  cs::arg_line = arguments(text);
  cs::typed_arg_line = arguments(typed);
  count_fields(cs::arg_line, cs::nb_arg);
  if (cs::nb_arg > 0) {
    split_argument_words(cs::arg_line, cs::nb_arg);
    split_argument_words(cs::typed_arg_line, cs::nb_arg, cs::typed_arg_string);
    for (int i = 1; i <= 20; ++i) cs::arg_string(i) = lsu::u_case(cs::arg_string(i));
  }
  cs::nb_arg = std::min(cs::nb_arg, 20);
  std::string key = lsu::trim(cs::current_keyword);
  // The debug switches written in two or three words ("&DEBUG OFF", "DEBUG 3 ON") are one keyword.
  static const std::array<const char*, 6> debug_words = {"DEBUG", "&DEBUG", "DEBUG_2", "&DEBUG_2", "DEBUG_3", "&DEBUG_3"};
  if (cs::nb_arg > 0 && std::find(debug_words.begin(), debug_words.end(), lsu::u_case(key)) != debug_words.end()) {
    std::string spaced = lsu::u_case(key);
    for (int i = 1; i <= cs::nb_arg; ++i) spaced += " " + lsu::trim(cs::arg_string(i));
    for (const Group& g : groups())
      if (std::find(g.aliases.begin(), g.aliases.end(), spaced) != g.aliases.end()) {
        key = spaced;
        cs::current_keyword = lsu::fit_width(key, 32);
        break;
      }
  }
  for (const Group& g : groups()) {
    for (const std::string& alias : g.aliases) {
      if (alias == key) {
        // Whether the line's request is taken: not refused, nor an expert
        // keyword outside expert mode, nor a line of another program.
        if (not_in_fixed_order(g.aliases.front()))
          return not_read_whole(" > " + g.aliases.front() + " is not run in a keyword file read whole: the fixed order " +
                                "of its keywords has no step for it");
        const int errors = cs::input_errors;
        const bool expert_refused = cs::expert_keyword_refused, passed_over = cs::suite_line_passed_over;
        cs::expert_keyword_refused = cs::suite_line_passed_over = false;
        g.branch();
        const bool taken = cs::input_errors == errors && !cs::expert_keyword_refused && !cs::suite_line_passed_over &&
                           !cs::unknown_keyword;
        cs::expert_keyword_refused = cs::expert_keyword_refused || expert_refused;
        cs::suite_line_passed_over = cs::suite_line_passed_over || passed_over;
        // A line refused leaves the request of the line before it.
        if (taken) say_when_request_replaced(g.aliases.front());
        return;
      }
    }
  }
  cs::unknown_keyword = true;
}

}  // namespace calc_shell
