// The input decoders (beam lock, atom and vector components with fractions,
// chemical formulas, matrix check) and the argument helpers of the parsers.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_shell {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

bool decimal_number(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && digit(text[i])) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') ++i, mantissa += digits();
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

bool read_real(std::string_view word, double& value) {
  std::string w = lsu::trim(lsu::adjustl(word));
  // A free-format read of one value: it must be a number and the whole word,
  // which a comma may close.
  if (w.ends_with(',')) w.pop_back();
  if (!decimal_number(w)) return false;
  const double v = std::strtod(w.c_str(), nullptr);
  // A value beyond the range of a real would be read as an infinity.
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
  value = v;
  return true;
}

bool read_real(std::string_view word, float& value) {
  double v = 0.0;
  if (!read_real(word, v)) return false;
  value = static_cast<float>(v);
  return true;
}

bool read_int(std::string_view word, int& value) {
  float v = 0.0f;
  // A whole number beyond the range of an int is no count or index.
  if (!read_real(word, v) || v != std::trunc(v) || std::fabs(v) >= 2147483648.0f) return false;
  value = static_cast<int>(v);
  return true;
}

namespace {

void trace(std::string_view name) {
  if (cs::debug_state.level_2) write_debug_trace(2, name);
}

// The next word of a text (up to its first blank, at most 32 characters); the text loses it.
std::string take_word(std::string& text) {
  text = lsu::adjustl(text);
  const std::size_t b = text.find(' ');
  std::string word = text.substr(0, std::min<std::size_t>(b == std::string::npos ? text.size() : b, 32));
  text = b == std::string::npos ? std::string() : text.substr(b + 1);
  return lsu::trim(lsu::adjustl(word));
}

// A word of the upper-cased argument line as it was typed: the argument typed
// at its place when it is that word, else the word itself.
std::string as_typed(const std::string& word, int place) {
  const std::string typed = lsu::trim(cs::cfl_typed_arg_string(place));
  return lsu::u_case(typed) == word ? typed : word;
}

// The value of a word: a fraction of whole numbers (1/2, -1/3, 3/40), whose
// value it is, or a number; false when it is neither. A fraction is read
// whole: 1/23 is no 1/2, and 1/0 no number.
bool fraction_or_number(const std::string& word, float& value) {
  const std::size_t slash = word.find('/');
  if (slash == std::string::npos) return read_real(word, value);
  const auto whole = [](std::string_view t) {
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    return !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string p = word.substr(0, slash), q = word.substr(slash + 1);
  // The denominator takes no sign.
  if (!whole(p) || !whole(q) || !std::isdigit(static_cast<unsigned char>(q[0]))) return false;
  const double denominator = std::strtod(q.c_str(), nullptr);
  if (denominator == 0.0) return false;
  value = static_cast<float>(std::strtod(p.c_str(), nullptr) / denominator);
  return true;
}

// What is wrong with a word that fraction_or_number refuses.
std::string fraction_fault(const std::string& word) {
  return word.find('/') == std::string::npos ? std::string() : "is no fraction of whole numbers over a denominator above 0";
}

}  // namespace

// --------------------------------------------------------------- decoders

std::string lock_wavelength() {
  trace("INCIDENT_BEAM");
  cs::current_beam = {};
  for (cs::Anode& a : cs::anode_table) a.selected = false;
  for (cs::Anode& a : cs::anode_table) {
    if (std::abs(a.ka1 - cs::current_wavelength) < cs::LOCK_wave_value) {
      // The line taken for the value given is said: the thetas use it.
      const auto value = [](const char* edit, float v) { return lsu::trim(lsu::adjustl(rf::format_line(edit, v))); };
      std::string note;
      if (a.ka1 != cs::current_wavelength)
        note = "The wavelength " + value("(F10.5)", cs::current_wavelength) + " A lies within LOCK_wave_value = " +
               value("(F6.3)", cs::LOCK_wave_value) + " A of the " + lsu::trim(a.symbol) +
               " Kalpha1 line: the thetas use " + value("(F10.5)", a.ka1) + " A";
      cs::current_wavelength = a.ka1;
      a.selected = true;
      cs::anode_known = true;
      return note;
    }
  }
  cs::anode_known = false;
  return "";
}

void INCIDENT_BEAM() {
  if (const std::string note = lock_wavelength(); !note.empty()) write_screen_and_log("  > " + note);
}

std::string take_wavelength(float wavelength) {
  cs::current_wavelength = wavelength;
  cs::anode_known = false;
  for (cs::Anode& a : cs::anode_table) a.selected = false;
  flag("WAVE") = true;
  cs::wavelength_as_given = wavelength;
  // A neutron or electron beam keeps its kind: the lock, which makes the
  // beam X-rays, is for an X-ray wavelength only.
  const std::string note = lsu::trim(cs::current_beam.beam_type) == "x-rays" ? lock_wavelength() : std::string();
  cs::wavelength_after_given = cs::current_wavelength;
  return note;
}

void GET_ATOM_COORD(std::string text) {
  trace("GET_ATOM_COORD");
  cs::Atom_Entry& atom = cs::current_atoms(cs::nb_atoms);
  for (int i = 0; i < 3; ++i) {
    const std::string word = take_word(text);
    if (!fraction_or_number(word, atom.x[static_cast<std::size_t>(i)])) {
      write_read_error_line("ATOM", std::to_string(i + 3) + " (" + "xyz"[i] + ")", as_typed(word, i + 3),
                            fraction_fault(word));
      return;
    }
  }
  std::istringstream rest(lsu::fit_width(lsu::adjustl(text), 32));
  std::vector<std::string> words;
  for (std::string w; rest >> w;) words.push_back(w);
  // Biso and the occupancy are the words after z, whatever follows them
  // (the spin and the charge of a structure file).
  if (words.size() >= 1 && !read_real(words[0], atom.biso))
    return write_read_error_line("ATOM", "6 (Biso)", as_typed(words[0], 6));
  if (words.size() >= 2 && !read_real(words[1], atom.occ))
    return write_read_error_line("ATOM", "7 (Occ)", as_typed(words[1], 7));
}

bool GET_QVEC_COORD(std::string text, calc_state::vec3<float>& q) {
  trace("GET_QVEC_COORD");
  calc_state::vec3<float> v{};
  for (int i = 0; i < 3; ++i) {
    const std::string given = take_word(text);
    const std::string word = !given.empty() && given[0] == '+' ? given.substr(1) : given;
    if (!fraction_or_number(word, v[static_cast<std::size_t>(i)])) {
      write_read_error_line("QVEC", std::to_string(i + 1), as_typed(given, i + 1), fraction_fault(word));
      return false;
    }
  }
  q = v;
  return true;
}

bool read_count_of_atoms(std::string_view keyword, std::string_view field, std::string_view word, float& count,
                         std::string_view of_what, std::string_view shown) {
  // A count is below 100000: eight characters with two decimals in the
  // listings and in the results CIF's formula, and hundredths a real still
  // holds (its spacing there is 1/128).
  float c = 0.0f;
  const bool number = read_real(word, c);
  if (number && c >= 0.0f && c < 100000.0f) {
    count = c;
    return true;
  }
  const std::string value = lsu::trim(shown.empty() ? word : shown);
  const std::string why =
      number ? "is no count of atoms " + std::string(of_what) + ": a number from 0 to 99999.99" : "";
  write_read_error_line(keyword, field, value, why);
  return false;
}

void DECODE_CHEM_STRING(std::string& text, int& nb_words) {
  trace("DECODE_CHEM_STRING");
  // The formula is decoded aside and taken only whole: a rejected one leaves
  // the content given before it as it was.
  std::vector<std::pair<std::string, float>> species;
  if (!read_formula_words(text, species)) return;
  // Elements beyond the table are refused rather than stored outside it.
  if (species.size() > 1000) {
    write_read_error_line("CHEM", "", "", "holds more than the 1000 elements a formula may hold");
    return;
  }
  const int n = static_cast<int>(species.size());
  nb_words = n;
  cs::Formula_Record& f = cs::current_formula;
  f.formula_n_elements = n;
  for (int i = 1; i <= n; ++i) {
    f.formula_element(i) = species[static_cast<std::size_t>(i - 1)].first;
    f.formula_count(i) = species[static_cast<std::size_t>(i - 1)].second;
  }
  if (!flag("ZUNIT")) {
    cs::current_z_unit = 1.0f;
    flag("ZUNIT") = true;
    cs::z_unit_assumed = true;
  }
  for (int i = 1; i <= n; ++i) f.cell_content(i) = cs::current_z_unit * f.formula_count(i);
  build_formula_string();
  flag("CHEM") = true;
  flag("SFAC") = flag("CONT") = false;
}

void build_formula_string() {
  cs::Formula_Record& f = cs::current_formula;
  std::string text;
  for (int i = 1; i <= f.formula_n_elements; ++i)
    text += " " + lsu::trim(f.formula_element(i)) + " " + rf::format_line_apart("(F6.2)", f.cell_content(i));
  f.formula_text = lsu::fit_width(text, 256);
}

void decode_abc_coefficient(std::string_view axis_text, int i, char letter, calc_state::mat3<float>& M) {
  const std::size_t p = axis_text.find(letter);
  float v = 0.0f;
  if (p != std::string_view::npos) {
    v = 1.0f;
    if (p >= 1 && std::isdigit(static_cast<unsigned char>(axis_text[p - 1]))) {
      v = static_cast<float>(axis_text[p - 1] - '0');
      if (p >= 2 && axis_text[p - 2] == '-') v = -v;
    } else if (p >= 1 && axis_text[p - 1] == '-') {
      v = -1.0f;
    }
  }
  M(i, letter - 'A' + 1) = v;
}

void CHECK_MATRICE(const calc_state::mat3<float>& M) {
  if (cs::debug_state.on && runtime_units::unit_opened(cs::debug_unit))
    runtime_units::write_line(cs::debug_unit, " . routine : CHECK_MATRICE");
  bool integral = true;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) integral = integral && std::abs(M(i, j) - std::floor(M(i, j) + 0.5f)) < 0.001f;
  cs::matrix_integral = integral;
  cs::matrix_determinant = M(1, 1) * (M(2, 2) * M(3, 3) - M(2, 3) * M(3, 2)) -
                           M(1, 2) * (M(2, 1) * M(3, 3) - M(2, 3) * M(3, 1)) +
                           M(1, 3) * (M(2, 1) * M(3, 2) - M(2, 2) * M(3, 1));
}

// ------------------------------------------------------- parser helpers

void warn_keyword_arguments(std::string_view count, std::string_view name) {
  const std::string c = lsu::trim(count);
  std::string message;
  if (c == "0")
    message = "  Warning: Argument(s) is(are) mandatory for " + std::string(name) + " keyword ...";
  else if (c == "-1")
    message = "  Warning: At least one argument is mandatory for " + std::string(name) + " keyword ...";
  else if (c == "9")
    message = "  Warning: Arguments (components of the 3*3 matrix) are mandatory for " + std::string(name) + " keyword ...";
  else if (c == "uncorrect")
    message = "  Warning: uncorrect arguments for " + std::string(name) + " keyword ...";
  else if (c == "unknown")
    message = " Warning: Unknown argument for " + std::string(name) + " ...";
  else
    message = "  Warning: " + std::string(count) + " arguments are mandatory for " + std::string(name) + " keyword ...";
  write_screen_and_log("");
  write_screen_and_log(message);
  write_screen_and_log("");
  calc_shell::count_refused_request();
}

void read_labels_and_value(const std::string& w1, const std::string& w2, const std::string& w3, float& value,
                           std::string& label_1, std::string& label_2, bool& ok) {
  ok = false;
  label_1 = w1;
  label_2 = w2;
  float v = 0.0f;
  if (read_real(w3, v)) {
    if (std::abs(v) > 1.0e-7f) value = v;
    ok = true;
    return;
  }
  if (!read_real(w1, v)) return;
  if (std::abs(v) > 1.0e-7f) value = v;
  label_1 = w2;
  label_2 = w3;
  ok = true;
}

void take_option_argument(std::string_view option, int& nb, bool& found) {
  const std::string N = lsu::trim(option);
  int index = 0;
  for (int i = 1; i <= nb; ++i) {
    const std::string a = lsu::trim(cs::arg_string(i));
    const std::size_t u = a.find('_');
    if (u == std::string::npos) {
      if (a == N) {
        found = true;
        index = i;
        break;
      }
    } else {
      if (a.substr(0, u) == N) {
        found = true;
        index = i;
      }
    }
  }
  if (!found || index == 0) return;
  for (int i = index; i < 20; ++i) cs::arg_string(i) = cs::arg_string(i + 1);
  cs::arg_string(20).clear();
  --nb;
}

bool read_matrix_text(std::string_view text, calc_state::mat3<float>& m) {
  std::string t(text);
  calc_state::mat3<float> read{};
  for (int k = 0; k < 9; ++k) {
    std::string word = take_word(t);
    const std::string typed = word;
    if (!word.empty() && word[0] == '+') word.erase(0, 1);
    float v = 0.0f;
    if (!fraction_or_number(word, v)) {
      write_read_error_line("MATRIX", std::to_string(k + 1), typed, fraction_fault(word));
      return false;
    }
    read(k / 3 + 1, k % 3 + 1) = v;
  }
  m = read;
  return true;
}

// A transformation of crystal axes has small elements; huge ones would carry
// the operators and coordinates beyond any integer that holds them.
bool matrix_elements_usable(const calc_state::mat3<float>& matrix) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const float m = matrix(i, j);
      if (std::isfinite(m) && std::abs(m) <= max_matrix_element) continue;
      write_screen_and_log("");
      write_screen_and_log(rf::format_line("(A,I1,A,I1,A,G14.6,A)", "  > Element (", i, ",", j, ") of the matrix, ", m,
                                           ", is beyond 1000 in magnitude !"));
      write_screen_and_log("");
      calc_shell::count_refused_request();
      return false;
    }
  return true;
}

void set_crystal_system(std::string_view word) {
  const std::string w = lsu::trim(lsu::l_case(word));
  // The lattice of the cell read from a P4P file chooses the centred groups.
  const char L = cs::P4P_lattice_letter.empty() ? '?' : cs::P4P_lattice_letter[0];
  std::string symbol = "P 1";
  if (w == "mono" || w == "monocl" || w == "monoclinic" || w == "monoclinique")
    symbol = L == 'C' ? "C 2" : "P 2";
  else if (w == "trig" || w == "trigonal")
    symbol = L == 'R' ? "R 3" : "P 3";
  else if (w == "hexa" || w == "hexagonal")
    symbol = "P 6";
  else if (w == "ortho" || w == "orthorhombic" || w == "orthorhombique")
    symbol = std::string(1, std::string("AFICB").find(L) != std::string::npos ? L : 'P') + " 2 2 2";
  else if (w == "tetra" || w == "tetrag" || w == "tetragonal")
    symbol = L == 'I' ? "I 4" : "P 4";
  else if (w == "cub" || w == "cubic" || w == "cubique")
    symbol = L == 'F' ? "F 2 3" : L == 'I' ? "I 2 3" : "P 2 3";
  cs::current_space_group_symbol = symbol;
  latx_crystallographic_symmetry::Set_SpaceGroup(symbol, cs::current_space_group);
}

bool expand_label_range(int& generated) {
  const std::string a1 = lsu::trim(cs::arg_string(1)), a3 = lsu::trim(cs::arg_string(3));
  std::size_t p = 0;
  bool alpha = false, numeric = false;
  while (p < a1.size() && (init_alphabet_tables(a1[p], alpha, numeric), !numeric)) ++p;
  const std::string prefix = a1.substr(0, p);
  int first = 0, last = 0;
  if (a3.compare(0, prefix.size(), prefix) != 0 || !read_int(a1.substr(p), first) ||
      !read_int(a3.substr(prefix.size()), last) || first >= last || last - first + 1 > 500) {
    write_screen_and_log("! Wrong atomic labels !");
    count_refused_request();
    return false;
  }
  generated = last - first + 1;
  return true;
}

void make_format_text(std::string& text) { text = remove_quotes(text); }

void split_argument_words(std::string_view text, int n, latx::barray1<std::string>& words) {
  std::string work = lsu::fit_width(text, 256);
  for (int i = 1; i <= std::min(n, 20); ++i) {
    work = lsu::adjustl(work);
    const std::size_t b = work.find(' ');
    words(i) = lsu::trim(work.substr(0, std::min<std::size_t>(b, 64)));
    work = b == std::string::npos ? std::string() : work.substr(b);
  }
}

std::string typed_case(std::string_view text) {
  if (text.size() == cs::typed_line.size() && lsu::u_case(cs::typed_line) == text) return cs::typed_line;
  return std::string(text);
}

}  // namespace calc_shell
