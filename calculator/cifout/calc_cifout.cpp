// The CIF text helpers, the reader of input CIF items, the CIF item writer
// with its block codes and the results file tabulon.cif.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "calc_cifout.h"

#include "calc_geometry.h"
#include "calc_help.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "calc_state.h"
#include "latx_cif_values.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace st = calc_settings;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace rf = runtime_format;

// ---------------------------------------------------------------- helpers

std::string CIF_item(std::string_view tag) {
  const auto it = CIF_item_texts.find(lsu::l_case(tag));
  return it == CIF_item_texts.end() ? std::string("?") : it->second;
}

std::string as_written(const latx_cif_values::Cif_Word& w) {
  if (!w.quoted) return w.text;
  const char q = w.text.find("' ") == std::string::npos && !w.text.ends_with('\'') ? '\'' : '"';
  return q + w.text + q;
}

std::string CIF_plain(std::string_view tag) {
  std::string v = CIF_item(tag);
  if (v.starts_with('\n')) {
    // A text field: its value is what it holds from its first character that
    // is not a blank or a line break (after an opening ";" that stands alone,
    // an empty line or leading blanks) to its last.
    const std::size_t first = v.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return v.substr(first, v.find_last_not_of(" \t\r\n") + 1 - first);
  }
  if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

std::string CIF_value_text(std::string_view value) {
  const std::string v = lsu::trim(value);
  if (v.starts_with('\n')) return v;
  const bool quoted = v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front();
  return quoted ? v : lsu::trim(calc_shell::cif_column(v, 0));
}

namespace {

// A text field opened on line i: its lines up to the closing ";", i left on
// that line.
std::string text_field(const std::vector<std::string>& lines, std::size_t& i) {
  std::string text = lines[i].substr(1);
  for (++i; i < lines.size() && !(lines[i].size() >= 1 && lines[i][0] == ';'); ++i) text += "\n" + lines[i];
  return text;
}

// The value of the item named on line i, whose words are given: the rest of
// the line after the name (unquoted words as one text: "Mo K\a"), else the
// next line that holds anything (a text field whole, after a newline that
// marks it); i is left on the last line of the value. Nothing when another
// name, a loop or the end of the file comes first.
std::optional<std::string> read_archive(const std::vector<std::string>& lines, std::size_t& i,
                                        const std::vector<latx_cif_values::Cif_Word>& words) {
  const auto plain = [](const latx_cif_values::Cif_Word& w) { return !w.quoted && !w.text.starts_with('_'); };
  if (words.size() > 2 && std::all_of(words.begin() + 1, words.end(), plain)) {
    std::string rest = words[1].text;
    for (std::size_t k = 2; k < words.size(); ++k) rest += " " + words[k].text;
    return rest;
  }
  if (words.size() >= 2) return as_written(words[1]);
  for (std::size_t j = i + 1; j < lines.size(); ++j) {
    if (!lines[j].empty() && lines[j][0] == ';') {
      i = j;
      return "\n" + text_field(lines, i);
    }
    std::vector<latx_cif_values::Cif_Word> next;
    latx_cif_values::cif_words(lines[j], next);
    if (next.empty()) continue;
    const std::string& first = next[0].text;
    if (!next[0].quoted && (first[0] == '_' || lsu::l_case(first) == "loop_")) {
      i = j - 1;
      return std::nullopt;
    }
    i = j;
    return as_written(next[0]);
  }
  i = lines.size() - 1;
  return std::nullopt;
}

}  // namespace

bool read_CIF_items(std::string_view file, bool last_stands) {
  if (ru::open(input_unit, file, {.status = "old", .action = "read"}) != 0) return false;
  std::vector<std::string> lines;
  for (std::string line; ru::read_line(input_unit, line) == 0;) lines.push_back(line);
  ru::close(input_unit);
  bool in_loop_header = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == ';') {
      text_field(lines, i);  // the value of no single item
      continue;
    }
    std::vector<latx_cif_values::Cif_Word> words;
    latx_cif_values::cif_words(lines[i], words);
    if (words.empty()) continue;
    const std::string first = words[0].text;
    if (lsu::l_case(first) == "loop_") {
      in_loop_header = true;
      continue;
    }
    if (!words[0].quoted && first[0] == '_') {
      if (in_loop_header) continue;
      const std::string tag = lsu::l_case(first);
      if (const std::optional<std::string> value = read_archive(lines, i, words)) {
        if (last_stands) CIF_item_texts.insert_or_assign(tag, *value);
        else CIF_item_texts.try_emplace(tag, *value);
      }
      continue;
    }
    in_loop_header = false;
  }
  return true;
}

std::string CIF_value_esd(double value, double esd) {
  if (!(esd > 0.0) || !std::isfinite(esd)) return lsu::trim(lsu::adjustl(rf::format_line("(F16.5)", value)));
  int d = 0;
  while (std::round(esd * std::pow(10.0, d)) < 2.0 && d < 12) ++d;
  const long long digits = std::llround(esd * std::pow(10.0, d));
  std::string text = lsu::trim(lsu::adjustl(rf::format_line("(F0." + std::to_string(d) + ")", value)));
  if (text.ends_with('.')) text.pop_back();
  if (text.starts_with('.')) text = "0" + text;
  if (text.starts_with("-.")) text = "-0" + text.substr(1);
  return text + "(" + std::to_string(digits) + ")";
}

float data_wavelength() {
  const bool given = cs::wavelength_as_given > 0.0f && cs::current_wavelength == cs::wavelength_after_given;
  return given ? cs::wavelength_as_given : cs::current_wavelength;
}

std::string run_wavelength_text() {
  if (!calc_shell::flag("WAVE") || !(cs::current_wavelength > 0.0f)) return "";
  return lsu::trim(lsu::adjustl(rf::format_line("(F10.5)", data_wavelength())));
}

std::string radiation_type_beside(std::string_view type_text, std::string_view wavelength_text) {
  const std::string type = lsu::trim(lsu::adjustl(type_text));
  const std::string w = lsu::trim(lsu::adjustl(wavelength_text));
  float lambda = 0.0f;
  if (type.empty() || type[0] == '?' || !calc_shell::read_real(w.substr(0, w.find('(')), lambda) || !(lambda > 0.0f))
    return type;
  // The anode line the wavelength lies on, as the WAVE keyword locks it.
  for (const cs::Anode& a : cs::anode_table) {
    if (!(std::abs(a.ka1 - lambda) < cs::LOCK_wave_value || a.ka1 == lambda)) continue;
    const std::string named = lsu::l_case(type.substr(type.starts_with('\'') ? 1 : 0, 2));
    return named == lsu::l_case(a.symbol) ? type : lsu::trim(a.symbol) + "K\\a";
  }
  return "?";
}

std::string device_value(const std::array<std::string, 29>& texts, int k) {
  std::string text = lsu::trim(lsu::adjustl(texts[std::size_t(k)]));
  // The block stands for the WAVE item: the calculator's wavelength fills an unknown one.
  if (k == 9 && (text.empty() || text[0] == '?') && cs::current_wavelength > 0.0f)
    return lsu::trim(lsu::adjustl(rf::format_line("(F10.5)", data_wavelength())));
  const bool quoted = text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front();
  if (text.empty() || quoted || text.find_first_of(" \t") == std::string::npos) return text;
  return lsu::trim(calc_shell::cif_column(text, 0));
}

namespace {

bool is_known(std::string_view text) {
  const std::string t = lsu::trim(lsu::adjustl(text));
  return !t.empty() && t[0] != '?';
}

}  // namespace

std::string data_collection_wavelength(const st::CIF_Text_Block& texts, bool named) {
  // The wavelength of the data is the one the run was given (a WAVE line, a
  // CIF read, the wave line of the settings for their device), whatever the
  // diffractometer's usual one. Without one, the diffractometer that a REF
  // keyword names states its own: the K-alpha1 line that the keyword locks
  // the calculator to is not the wavelength the device gives.
  const bool settings_wave = cs::device_wave_given && cs::wavelength_as_given == st::device.measurement_wavelength;
  const bool given = settings_wave ? !named : cs::wavelength_as_given >= 0.0f;
  const bool of_record = !given && !cs::data_diffractometer.empty() && cs::current_beam.beam_xrays &&
                         is_known(texts[9]) && is_known(texts[10]);
  const std::string run = run_wavelength_text(), record = device_value(texts, 9);
  return of_record ? record : !run.empty() ? run : record;
}

std::string beam_radiation_text(int k, std::string_view value, std::string_view wavelength_text) {
  const cs::Beam_Record& beam = cs::current_beam;
  if (k < 10 || k > 13) return std::string(value);
  if (beam.beam_xrays) return k == 10 ? radiation_type_beside(value, wavelength_text) : std::string(value);
  if (k == 13) return beam.beam_neutrons ? "neutron" : "electron";
  return "?";
}

namespace {

// The code point of the UTF-8 sequence at text[p] and its length; 0 for a
// byte that begins no well-formed sequence (overlong forms and surrogates
// included).
std::size_t utf8_sequence(std::string_view text, std::size_t p, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(p);
  const std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
  if (n == 0 || p + n > text.size() || lead >= 0xF5) return 0;
  char32_t c = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(p + i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(p + i) & 0x3F);
  }
  const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  code_point = c;
  return n;
}

// The character that begins at text[p], p moved past it: a UTF-8 sequence,
// else a byte of Latin-1, or of Windows-1252 from 80 to 9F (the byte itself
// where Windows-1252 has no character).
char32_t next_character(std::string_view text, std::size_t& p) {
  char32_t c = static_cast<unsigned char>(text[p]);
  const std::size_t n = c < 0x80 ? 0 : utf8_sequence(text, p, c);
  p += std::max<std::size_t>(n, 1);
  if (n == 0 && c >= 0x80 && c < 0xA0 && Windows_1252_high[c - 0x80] != 0) c = Windows_1252_high[c - 0x80];
  return c;
}

bool ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string CIF_ascii_text(std::string_view text) {
  if (ascii(text)) return std::string(text);
  std::string out;
  for (std::size_t p = 0; p < text.size();) {
    const char32_t c = next_character(text, p);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const auto code = std::lower_bound(CIF_letter_codes.begin(), CIF_letter_codes.end(), c,
                                       [](const CIF_Letter_Code& l, char32_t v) { return l.code_point < v; });
    out += code != CIF_letter_codes.end() && code->code_point == c ? code->text : "?";
  }
  return out;
}

std::string report_encoded_text(std::string_view text, bool utf8) {
  if (ascii(text)) return std::string(text);
  std::string out;
  for (std::size_t p = 0; p < text.size();) {
    char32_t c = next_character(text, p);
    // A control character of 80 to 9F is no letter of either encoding.
    if (c >= 0x80 && c < 0xA0) c = U'?';
    if (!utf8) {
      out += c <= 0xFF ? static_cast<char>(c) : '?';
      continue;
    }
    // The lead byte, then six bits in each continuation byte.
    const int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    static const unsigned char lead[4] = {0x00, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(lead[more] | (c >> (6 * more)));
    for (int k = more - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
  }
  return out;
}

std::string fit_characters(std::string_view text, std::size_t n) {
  std::size_t p = 0, count = 0;
  while (p < text.size() && count < n) {
    next_character(text, p);
    ++count;
  }
  return std::string(text.substr(0, p)) + std::string(n - count, ' ');
}

void write_line_to_unit(int unit, std::string_view text) { ru::write_line(unit, lsu::trim(CIF_ascii_text(text))); }

namespace {

std::string border_line() { return "#" + std::string(76, '-') + "#"; }

void line(std::string_view text) { write_line_to_unit(CIF_unit, text); }
}  // namespace

namespace {

// A text with no delimiter q followed by a blank inside it reads back whole between two q.
bool quotes_whole(std::string_view text, char q) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == q && (text[i + 1] == ' ' || text[i + 1] == '\t')) return false;
  return true;
}

}  // namespace

std::string CIF_written_value(std::string_view value) {
  if (value.starts_with('\n')) return std::string(value);
  const std::string v = lsu::trim(lsu::adjustl(value));
  if (v.empty()) return "?";
  std::vector<latx_cif_values::Cif_Word> words;
  if (latx_cif_values::cif_words(v, words) && words.size() == 1 && words[0].end == v.size()) {
    if (words[0].quoted) return std::string(value);
    const std::string lower = lsu::l_case(v);
    bool reserved = v.find_first_of("_'\"#$;[]") == 0;
    for (const char* word : {"data_", "loop_", "save_", "global_", "stop_"}) reserved = reserved || lower.starts_with(word);
    if (!reserved) return std::string(value);
  }
  // Several words, a comment sign or a reserved word: quoted, or a text
  // field where neither quote would close after the whole text.
  for (const char q : {'\'', '"'})
    if (quotes_whole(v, q)) return q + v + q;
  return "\n" + v;
}

void write_CIF_item(std::string_view tag, std::size_t n, std::string_view value_given) {
  const std::string value = CIF_written_value(value_given);
  if (value.starts_with('\n')) {
    // A text field read from an input CIF.
    line(tag);
    std::istringstream text{value.substr(1)};
    std::string l;
    std::getline(text, l);
    line(";" + l);
    while (std::getline(text, l)) line(l);
    line(";");
    return;
  }
  line(lsu::fit_width(tag, std::max(n, tag.size() + 1)) + std::string(value));
}

namespace {

void item(std::string_view tag, std::size_t n, std::string_view value) { write_CIF_item(tag, n, value); }
std::string quoted(std::string_view text) { return "'" + lsu::trim(lsu::adjustl(text)) + "'"; }

}  // namespace

void write_CIF_box_centred_line(std::string_view text_given) {
  const std::string text = CIF_ascii_text(text_given);
  const int L = lsu::len_trim(text);
  const int n = std::max(0, (78 - L) / 2);
  const std::string centred = std::string(std::size_t(n), ' ') + lsu::trim(text);
  const int m = lsu::len_trim(centred);
  line("# " + centred.substr(0, std::size_t(m)) + std::string(std::size_t(std::max(0, 75 - m)), ' ') + "#");
}

void write_CIF_box_line(std::string_view text_given) {
  const std::string text = CIF_ascii_text(text_given);
  const int m = lsu::len_trim(text);
  ru::write_line(CIF_unit, "# " + lsu::trim(text) + std::string(std::size_t(std::max(0, 75 - m)), ' ') + "#");
}

void write_CIF_banner(std::string_view title) {
  ru::write_line(CIF_unit, "");
  line(border_line());
  if (lsu::is_blank(title)) ru::write_line(CIF_unit, "#" + std::string(76, ' ') + "#");
  else write_CIF_box_centred_line(title);
  line(border_line());
  ru::write_line(CIF_unit, " ");
}

void verif_CIF_character(std::string& text) {
  if (cs::debug_state.level_3) calc_shell::write_debug_trace(3, "verif_CIF_character (" + lsu::trim(text) + ")");
  // The letters of the accented-character table are those of the CIF codes.
  text = CIF_ascii_text(text);
}

// ---------------------------------------------------------- the cell with esd

namespace {

// The cell parameters (a, b, c, alpha, beta, gamma) that the rotations of the
// current group hold equal, each given the first of its class: a rotation
// whose column i is +-e_j carries the edge i onto the edge j, and two edges
// carried alike (same sign) their angle onto the other pair's. Parameters of
// the cell that are not equal are not tied (a cell that does not follow its group).
std::array<int, 6> tied_cell_parameters(const std::array<double, 6>& c) {
  std::array<int, 6> tie{0, 1, 2, 3, 4, 5};
  const auto root = [&](int i) {
    while (tie[std::size_t(i)] != i) i = tie[std::size_t(i)];
    return i;
  };
  const auto join = [&](int i, int j) {
    if (std::abs(c[std::size_t(i)] - c[std::size_t(j)]) > 1e-5 * std::max(1.0, std::abs(c[std::size_t(i)]))) return;
    const int a = root(i), b = root(j);
    tie[std::size_t(std::max(a, b))] = std::min(a, b);
  };
  const int angle_of[3][3] = {{-1, 5, 4}, {5, -1, 3}, {4, 3, -1}};  // the angle between two edges
  const auto& g = cs::current_space_group;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const auto& R = g.SymOp(k).Rot_Mat;
    std::array<int, 3> image{-1, -1, -1}, sign{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const bool axis = std::abs(R(j + 1, i + 1)) == 1 && std::abs(R(1 + (j + 1) % 3, i + 1)) == 0 &&
                          std::abs(R(1 + (j + 2) % 3, i + 1)) == 0;
        if (axis) image[std::size_t(i)] = j, sign[std::size_t(i)] = R(j + 1, i + 1);
      }
    for (int i = 0; i < 3; ++i) {
      if (image[std::size_t(i)] < 0) continue;
      join(i, image[std::size_t(i)]);
      for (int l = i + 1; l < 3; ++l)
        if (image[std::size_t(l)] >= 0 && image[std::size_t(l)] != image[std::size_t(i)] &&
            sign[std::size_t(i)] == sign[std::size_t(l)])
          join(angle_of[i][l], angle_of[image[std::size_t(i)]][image[std::size_t(l)]]);
    }
  }
  for (int i = 0; i < 6; ++i) tie[std::size_t(i)] = root(i);
  return tie;
}

}  // namespace

void cell_volume(double& volume, double& esd) {
  const auto& p = cs::current_cell.par;
  const auto& e = cs::current_cell.esd;
  auto V = [](std::array<double, 6> c) {
    const double r = std::numbers::pi / 180.0;
    const double ca = std::cos(c[3] * r), cb = std::cos(c[4] * r), cg = std::cos(c[5] * r);
    const double s = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    return c[0] * c[1] * c[2] * std::sqrt(std::max(0.0, s));
  };
  std::array<double, 6> c{};
  for (int i = 0; i < 6; ++i) c[std::size_t(i)] = p[std::size_t(i)];
  volume = V(c);
  // Propagated from the esds of the independent parameters, taken as
  // uncorrelated: the parameters that the group's lattice ties (a = b of a
  // tetragonal or hexagonal cell, a = b = c and alpha = beta = gamma on
  // rhombohedral axes) are one, its derivative the sum of theirs.
  const std::array<int, 6> tie = tied_cell_parameters(c);
  double var = 0.0;
  for (int i = 0; i < 6; ++i) {
    if (tie[std::size_t(i)] != i) continue;
    float sigma = 0.0f;
    std::array<double, 6> up = c;
    const double h = 1e-4 * std::max(1.0, std::abs(c[std::size_t(i)]));
    for (int j = 0; j < 6; ++j)
      if (tie[std::size_t(j)] == i) up[std::size_t(j)] += h, sigma = std::max(sigma, e[std::size_t(j)]);
    if (sigma <= 0.0f) continue;
    const double dv = (V(up) - volume) / h;
    var += dv * dv * double(sigma) * double(sigma);
  }
  esd = std::sqrt(var);
}

bool measured_volume_holds(double volume) {
  const double measured = measured_cell_volume, su = measured_cell_volume_esd;
  return measured > 0.0 && std::abs(measured - volume) <= std::max(su, 0.005) + 1e-5 * volume;
}

namespace {

const char* const Cell_Labels[8] = {"",           "_cell_length_a",   "_cell_length_b",    "_cell_length_c",
                                    "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume"};

}  // namespace

void write_cell_parameter_esd(int index, std::string& esd_text, std::string& with_esd, std::string& without_esd) {
  double v = 0.0, e = 0.0;
  int typed_places = 0;
  if (index == 7) {
    cell_volume(v, e);
    // The measured volume and its deviation, when they are those of this cell.
    if (measured_volume_holds(v)) v = measured_cell_volume, e = measured_cell_volume_esd;
  } else {
    // The value as the CELL line typed it, while the cell holds its rounding.
    const float held = cs::current_cell.par[std::size_t(index - 1)];
    const double typed = cs::current_cell.typed[std::size_t(index - 1)];
    v = float(typed) == held ? typed : held;
    e = cs::current_cell.esd[std::size_t(index - 1)];
    typed_places = cs::current_cell.esd_places[std::size_t(index - 1)];
  }
  const int d = index <= 3 ? 4 : index <= 6 ? ((SHELX_input || structure_file_option) ? 3 : 4) : 3;
  esd_text = "?";
  std::string value = calc_shell::fixed_field(v, 10, d);
  // An esd of 0 is not written; any other is written as CIF writes one: in
  // units of the last digit of the value, to one or two significant digits
  // (2 to 20 units, the fewest decimals that give 2 or more, up to the six
  // decimals that a 4-byte real holds), the value rounded to the same place
  // (25.123(3), 95.51(2), 31065(7), 5.0(10), 5.00000(5), 8.123456(12)). An
  // esd typed as 0.0002, held a little below it, stays 2 units of the fourth
  // decimal, not 20 of the fifth. An esd of two digits that one digit would
  // round (0.0025 or 0.025, typed 10.0000(25) or 3.000(25), held a little
  // below or above 2.5 units) keeps its two digits, one decimal further
  // while that stays within the parameter's decimals or those it was typed
  // at, up to the sixth (3.00000(25), 3.000000(25)); one of two digits
  // already (11.5 units) keeps two, never three (750.34(12), not
  // 750.335(115)). A deviation is never written smaller or coarser than it
  // was given (0.00071 of a length, not typed so, is 7 units of its fourth
  // decimal). One that rounds to 20 units (0.001995 of a volume) is 2 units
  // of the decimal before, as 0.002 is. One below a unit of the sixth
  // decimal is written as one unit of it, never as 0.
  if (std::isfinite(e) && e > 0.0) {
    int places = 0;
    double units = e;
    for (; units < 2.0 * (1.0 - 1.0e-6) && places < 6; ++places) units *= 10.0;
    if (places > 0 && std::llround(units) >= 20) --places, units /= 10.0;
    const double tolerance = 1.0e-5 * units;
    const double tenths = units * 10.0;
    if (units < 10.0 && places < std::min(6, std::max(d, typed_places)) &&
        std::fabs(double(std::llround(units)) - units) > tolerance &&
        std::fabs(tenths - double(std::llround(tenths))) <= 10.0 * tolerance)
      ++places, units = tenths;
    esd_text = std::to_string(std::max(1LL, std::llround(units)));
    value = calc_shell::fixed_field(v, 10, places);
    if (value.ends_with('.')) value = " " + value.substr(0, value.size() - 1);
  }
  // A length, angle or volume of 0 is no cell's (a file that gave none): unknown.
  if (!(v > 0.0)) value = "?", esd_text = "?";
  without_esd = lsu::fit_width(Cell_Labels[index], 36) + value;
  with_esd = esd_text == "?" ? without_esd : without_esd + "(" + esd_text + ")";
}

void write_CIF_cell_parameter(int index) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_CIF_cell_parameter");
  std::string with_esd, without_esd;
  write_cell_parameter_esd(index, CIF_esd_text, with_esd, without_esd);
  line(with_esd);
}

// --------------------------------------------------------- the item writer

namespace {

float u_iso(const cs::Atom_Entry& a) { return a.biso / float(8.0 * std::numbers::pi * std::numbers::pi); }

// Whether each pure translation of the operators is a centring of a Bravais
// lattice (A, B, C, I, F, R): only then do their rotations name the crystal
// system of the lattice ({x, x+1/3} names none).
bool lattice_of_a_centring(const latx_crystallographic_symmetry::Space_Group_Type& g) {
  static const std::array<std::array<double, 3>, 6> centrings = {
      {{0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}, {0.5, 0.5, 0.0}, {0.5, 0.5, 0.5}, {2.0 / 3, 1.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3, 2.0 / 3}}};
  const auto reduced = [](double t) { return t - std::floor(t + 1e-4); };
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const auto& op = g.SymOp(k);
    bool identity = true;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) identity = identity && op.Rot_Mat(i, j) == (i == j ? 1 : 0);
    std::array<double, 3> t{};
    for (std::size_t i = 0; i < 3; ++i) t[i] = reduced(op.Transl[i]);
    if (!identity || std::all_of(t.begin(), t.end(), [](double x) { return std::fabs(x) < 1e-4; })) continue;
    const bool centring = std::any_of(centrings.begin(), centrings.end(), [&](const std::array<double, 3>& c) {
      return std::fabs(t[0] - c[0]) < 1e-4 && std::fabs(t[1] - c[1]) < 1e-4 && std::fabs(t[2] - c[2]) < 1e-4;
    });
    if (!centring) return false;
  }
  return true;
}

void space_group_block() {
  const auto& g = cs::current_space_group;
  ru::write_line(CIF_unit, "");
  if (g.SG_Num != 0) {
    item("_space_group_crystal_system", 41, lsu::trim(g.Cryst_Sys));
    item("_space_group_name_H-M_alt", 41, quoted(latx_crystallographic_symmetry::HM_Symbol_With_Choice(g)));
    item("_space_group_name_Hall", 41, quoted(g.Hall_Symb));
    item("_space_group_IT_number", 41, rf::format_line("(I3)", g.SG_Num));
  } else {
    // A group outside the table (or none) is given by its operators alone.
    const std::string system = lsu::trim(g.Cryst_Sys);
    item("_space_group_crystal_system", 41, g.Multiplicity > 0 && !system.empty() && lattice_of_a_centring(g) ? system : "?");
    for (const char* tag : {"_space_group_name_H-M_alt", "_space_group_name_Hall", "_space_group_IT_number"})
      item(tag, 41, "?");
  }
  std::vector<std::string> rows;
  // An archive lists the operators as its main CIF writes them, when they are
  // its group's; else those of the group.
  if (create_archive_mode && !CIF_symop_line.empty() && int(CIF_symop_line.size()) == g.Multiplicity) {
    rows = CIF_symop_line;
  } else if (g.SG_Num != 0 || g.Multiplicity > 0) {
    for (int k = 1; k <= g.Multiplicity; ++k) rows.push_back(quoted(g.SymopSymb(k)));
  } else {
    for (int k = 1; k <= cs::nb_symm_op; ++k) {
      const auto& t = cs::symm_op_list(k).text;
      rows.push_back(quoted(lsu::trim(t[0]) + ", " + lsu::trim(t[1]) + ", " + lsu::trim(t[2])));
    }
  }
  // A loop without rows is no CIF: without operators there is no loop.
  if (!rows.empty()) {
    line("loop_");
    line("  _space_group_symop_operation_xyz");
    for (const std::string& row : rows) line(row);
  }
  ru::write_line(CIF_unit, "");
}

void space_group_pymol_block() {
  const auto& g = cs::current_space_group;
  if (g.SG_Num != 0) {
    item("_symmetry_cell_setting", 41, lsu::trim(g.Cryst_Sys));
    item("_symmetry_space_group_name_H-M", 40, quoted(latx_crystallographic_symmetry::HM_Symbol_With_Choice(g)));
    item("_symmetry_space_group_name_Hall", 40, "'" + lsu::trim(g.Hall_Symb) + "'");
    item("_symmetry_Int_Tables_number", 41, rf::format_line("(I3)", g.SG_Num));
  } else {
    for (const char* tag : {"_symmetry_cell_setting", "_symmetry_space_group_name_H-M", "_symmetry_space_group_name_Hall",
                            "_symmetry_Int_Tables_number"})
      item(tag, 41, "?");
  }
  line("loop_");
  line("_symmetry_equiv_pos_site_id");
  line("_symmetry_equiv_pos_as_xyz");
  // The operators read from the input file, else those of the space group.
  const int n = cs::nb_symm_op > 0 ? cs::nb_symm_op : g.Multiplicity;
  for (int k = 1; k <= n; ++k) {
    std::string op;
    if (cs::nb_symm_op > 0) {
      const auto& t = cs::symm_op_list(k).text;
      op = lsu::trim(t[0]) + ", " + lsu::trim(t[1]) + ", " + lsu::trim(t[2]);
    } else {
      op = lsu::trim(g.SymopSymb(k));
    }
    line(std::to_string(k) + " '" + op + "'");
  }
}

// The formula weight of the current formula in F8.2, or in the columns a
// greater weight takes; without a formula, or before the weight is computed,
// the weight read from an input CIF or "?".
std::string formula_weight(const std::string& formula) {
  if (formula.empty() || formula[0] == '?') return "?";
  if (calc_geometry::mol_weight > 0.0f) return rf::format_line_widened("(F8.2)", calc_geometry::mol_weight);
  return lsu::trim(CIF_item("_chemical_formula_weight"));
}

// The cell-measurement temperature: read from an input CIF, else from the
// first frame of the data set, else the setting.
std::string measurement_temperature() {
  const std::string t = CIF_item("_cell_measurement_temperature");
  if (t[0] != '?') return t;
  if (cell_measurement_temperature[0] != '?') return lsu::trim(lsu::adjustl(cell_measurement_temperature));
  return lsu::trim(st::device.measurement_temperature);
}

// Whether a face line as given still reads as the face (its indices and
// distance): a face transformed since is written from its numbers.
bool face_gives(const std::string& text, const std::array<int, 3>& hkl, float distance) {
  std::istringstream in(text);
  std::array<std::string, 4> w;
  if (!(in >> w[0] >> w[1] >> w[2] >> w[3])) return false;
  for (int k = 0; k < 3; ++k) {
    int index = 0;
    if (!calc_shell::read_int(w[std::size_t(k)], index) || index != hkl[std::size_t(k)]) return false;
  }
  float d = 0.0f;
  return calc_shell::read_real(w[3], d) && d == distance;
}

// A cell-measurement value in its field (I6, F6.2): the number of its text,
// its uncertainty dropped; "?" while no file has given it.
std::string measurement_number(std::string_view tag, const char* format) {
  const std::string text = lsu::trim(CIF_item(tag));
  float value = 0.0f;
  if (!calc_shell::read_real(text.substr(0, text.find('(')), value)) return text;
  if (std::string_view(format) == "(I6)") return rf::format_line(format, static_cast<int>(std::lround(value)));
  return rf::format_line(format, value);
}

// Whether the text of a CIF number gives the value: to the decimals the text
// has, or within its uncertainty in brackets (a volume 1058.0(3) stands for
// the 1058.08 that its rounded cell parameters give).
bool text_gives_value(const std::string& text, double value) {
  const std::size_t bracket = text.find('(');
  const std::string number = lsu::trim(text.substr(0, bracket));
  if (!calc_shell::decimal_number(number)) return false;
  const double read = std::strtod(number.c_str(), nullptr);
  const std::size_t dot = number.find('.');
  const int decimals = dot == std::string::npos ? 0 : int(number.size() - dot - 1);
  const double unit = std::pow(10.0, -decimals);
  const double su = bracket == std::string::npos ? 0.0 : std::strtod(text.c_str() + bracket + 1, nullptr) * unit;
  return std::abs(read - value) <= std::max(0.5 * unit, su) + 1e-5 * std::abs(value);
}

void cell_param_esd_block() {
  // In the results, a text of an input CIF stands for the cell in use only:
  // a cell changed since is written from its numbers. The volume text stands
  // as read while the cell texts still give the cell in use, whatever volume
  // the cell gives itself; read without any cell text, it must give that volume.
  bool cell_texts = false, cell_changed = false;
  for (int i = 1; i <= 7; ++i) {
    const std::string read = CIF_item(Cell_Labels[i]);
    double value = 0.0, esd = 0.0;
    if (i == 7) cell_volume(value, esd);
    else value = cs::current_cell.par[std::size_t(i - 1)];
    bool stale = false;
    if (!create_archive_mode && read[0] != '?') {
      if (i < 7) {
        stale = !text_gives_value(read, value);
        cell_texts = true;
        cell_changed = cell_changed || stale;
      } else {
        stale = cell_texts ? cell_changed : !text_gives_value(read, value);
      }
    }
    if (read[0] == '?' || stale) write_CIF_cell_parameter(i);
    else item(Cell_Labels[i], 39, lsu::trim(read));
  }
  // The input CIF's Z text; in the results, not when another Z was given
  // since; "?" while no Z is known.
  const std::string z = CIF_item("_cell_formula_units_Z");
  const std::string current =
      calc_shell::flag("ZUNIT") ? std::to_string(static_cast<int>(std::lround(cs::current_z_unit))) : "?";
  const bool replaced = !create_archive_mode && calc_shell::flag("ZUNIT") && lsu::trim(z) != current;
  item("_cell_formula_units_Z", 38, z[0] == '?' || replaced ? current : z);
  item("_cell_measurement_temperature", 38, measurement_temperature());
}

void atoms_block() {
  for (int j = 1; j <= cs::nb_atoms; ++j) {
    const cs::Atom_Entry& a = cs::current_atoms(j);
    line(calc_shell::cif_column(a.label, 4) + " " + calc_shell::cif_column(a.type, 4) + " " +
         rf::format_line_apart("(4F9.5,A,F8.5)", a.x[0], a.x[1], a.x[2], u_iso(a),
                         lsu::trim(a.adp_type) == "aniso" ? " Uani " : " Uiso ", a.occ));
  }
}

void device_block(const char* banner, std::initializer_list<std::pair<const char*, int>> items, std::size_t width,
                  const st::CIF_Text_Block& texts = st::current_CIF_texts) {
  write_CIF_banner(banner);
  const std::string wavelength = data_collection_wavelength(texts, &texts != &st::current_CIF_texts);
  for (const auto& [tag, k] : items) {
    const std::string value = k == 9 ? wavelength : beam_radiation_text(k, device_value(texts, k), wavelength);
    if (!value.empty()) item(tag, width, value);
  }
}

// The texts of a diffractometer's data-collection block: those of the
// diffractometer that the settings name, when the block is of that
// diffractometer (the settings' programs with them), else those of the
// diffractometer of the block, as its REF keyword shows them on the screen: a
// REF keyword of the run names the diffractometer of the data, whole.
const st::CIF_Text_Block& diffractometer_texts(const std::string& code) {
  const st::Device_Settings& d = st::device;
  const std::string& named = cs::data_diffractometer;
  const bool copper = code == "D8V" && (named == "REF_D8V_CU" || (named != "REF_D8V_MO" && d.device_D8_VENTURE_Cu));
  const bool of_settings = code == "APEX"        ? d.device_APEX
                           : code == "KCCD"      ? d.device_KCCD
                           : code == "SUPERNOVA" ? d.device_SUPERNOVA
                           : code == "X2S"       ? d.device_X2S
                           : code == "D8V"       ? (copper ? d.device_D8_VENTURE_Cu : d.device_D8_VENTURE_Mo)
                                                 : d.device_SAPHIRE;
  if (of_settings) return st::current_CIF_texts;
  const int preset = code == "APEX" ? 0 : code == "KCCD" ? 1 : code == "SUPERNOVA" ? 2 : code == "X2S" ? 3
                   : code == "D8V" ? (copper ? 5 : 6) : 4;
  return st::CIF_text_presets[std::size_t(preset)];
}

// The programs of the data collection, cell refinement and data reduction.
const std::initializer_list<std::pair<const char*, int>> Reduction_Programs = {
    {"_computing_data_collection", 21}, {"_computing_cell_refinement", 22}, {"_computing_data_reduction", 23}};

// The programs used; the data-collection ones only in an archive, where no
// device block has named them.
void programs_block() {
  write_CIF_banner("COMPUTER PROGRAMS USED");
  const auto& texts = st::current_CIF_texts;
  // The programs that an input CIF names stand, as its other items do (the
  // archive writes the reference it says it extracted): the settings' stand
  // only for those it leaves unknown.
  const auto program = [](const char* tag, const std::string& setting) {
    if (const std::string read = CIF_item(tag); is_known(read)) return CIF_value_text(read);
    return setting;
  };
  if (create_archive_mode)
    for (const auto& [tag, k] : Reduction_Programs) item(tag, 33, program(tag, lsu::trim(texts[std::size_t(k)])));
  // The solution reference comes quoted from the presets and may come
  // unquoted from a settings file: quoted once either way.
  const auto quoted = [](const std::string& t) { return t.starts_with('\'') ? t : "'" + t + "'"; };
  item("_computing_structure_solution", 33, program("_computing_structure_solution", quoted(lsu::trim(texts[24]))));
  item("_computing_structure_refinement", 33, program("_computing_structure_refinement", lsu::trim(texts[25])));
  item("_computing_molecular_graphics", 33, program("_computing_molecular_graphics", lsu::trim(texts[26])));
  item("_computing_publication_material", 33,
       program("_computing_publication_material", quoted(lsu::trim(texts[28]))));
}

const std::initializer_list<std::pair<const char*, int>> Datacol_Items = {
    {"_diffrn_measurement_device_type", 15}, {"_diffrn_measurement_method", 16}, {"_diffrn_detector", 17}};

Absorption_Values current_absorption() { return Absorption_State ? Absorption_State() : Absorption_Values{}; }

// A known value follows its tag from column 55 in F7.3, an unknown "?" from column 54.
void absorption_item(std::string_view tag, float value) {
  if (value > 0.0f) item(tag, 54, rf::format_line("(F7.3)", value));
  else item(tag, 53, "?");
}

// mu in mm-1: the text of an input CIF or listing as it stands, else the
// calculated coefficient.
void absorption_block(const Absorption_Values& a) {
  write_CIF_banner("ABSORPTION CORRECTION");
  if (is_known(a.mu_input_text))
    item("_exptl_absorpt_coefficient_mu", 54, lsu::trim(lsu::adjustl(a.mu_input_text)));
  else absorption_item("_exptl_absorpt_coefficient_mu", 0.1f * a.absorption_mu);
}

// The minimum transmission written, not above 0 when unknown. Completing an
// existing archive it is Tmax times the SADABS ratio when both are known, else
// the expected minimum lowered to 0.985 of itself.
float written_T_min(const Absorption_Values& a) {
  if (!(a.transmission_min > 0.0f)) return 0.0f;
  if (!archive_file_mode) return a.transmission_min;
  if (a.transmission_max > 0.0f && a.SADABS_ratio > 0.0f) return a.transmission_max * a.SADABS_ratio;
  return 0.985f * a.transmission_min;
}

// Tmax, then, outside an archive, the remark that the transmissions are the
// expected ones, with the SADABS line they are to be compared with.
void tmax_block(const Absorption_Values& a) {
  absorption_item("_exptl_absorpt_correction_T_max", a.transmission_max);
  if (create_archive_mode) return;
  if (is_known(a.SADABS_transmission_line)) {
    ru::write_line(CIF_unit, "");
    for (const char* l : {"#----------------------------- Remark ---------------------------------#",
                          "# Tmax and Tmin values correspond to EXPECTED values calculated        #",
                          "# from crystal size. In the case of absorption correction performed    #",
                          "# with SADABS program, Tmax should be given as Tmax_expected and       #",
                          "# and Tmin = Tmax * 'relative-correction-factor'.                      #",
                          "# SADABS output:                                                       #"})
      line(l);
    line("# " + lsu::trim(lsu::adjustl(a.SADABS_transmission_line)) + std::string(9, ' ') + "#");
    line("#----------------------------------------------------------------------#");
  } else if (is_known(a.SADABS_ratio_line)) {
    ru::write_line(CIF_unit, "");
    line("#------------------------------- Remark -------------------------------------#");
    line("# SADABS output:                                                             #");
    line("# " + lsu::trim(lsu::adjustl(a.SADABS_ratio_line)) + std::string(16, ' ') + "#");
    line("# The ratio of these values is more reliable than their absolute values!     #");
    line("#----------------------------------------------------------------------------#");
  }
}

}  // namespace

namespace {

// The blocks already in the open results file: a block written twice would
// repeat its items, which a CIF may not do; the wavelength of a device block
// stands for the WAVE block.
std::set<std::string> results_blocks;

bool open_results_CIF_again();

// The absorption items of the results file, written when the file is
// closed with the values of the last calculation that asked for them (the
// content, Z or wavelength typed after a first calculation change them).
struct Pending_Absorption {
  Absorption_Values values;
  bool F000 = false, mu = false, T_min = false, T_max = false;
};
std::optional<Pending_Absorption> pending_absorption;

// The structure blocks of the results file (cell banner, space group, cell
// measurement, atom loops) are written when it is closed, from the structure
// then in use: a structure read after another, or a cell typed after a file,
// is the one the file describes. The codes asked for during the run.
std::set<std::string> pending_structure_blocks;
bool closing_results_file = false;

bool deferred_structure_block(const std::string& code) {
  if (!CIF_output_on || create_archive_mode || closing_results_file) return false;
  static const std::set<std::string> codes = {"UNIT_CELL_INFO",     "SPACE_GROUP", "CIF_THMIN,THMAX", "ATOMS_HEADER",
                                              "ATOMS_HEADER_LOOP", "ATOM",        "ATOMS_ANISO_HEADER", "ATOMS_ANISO"};
  if (!codes.contains(code)) return false;
  pending_structure_blocks.insert(code);
  return true;
}

// The data-collection blocks of the diffractometers, each of which states the
// diffractometer of the data.
constexpr const char* Diffractometer_Blocks[] = {"APEX", "X2S", "D8V", "KCCD", "SAPHIRE", "XCALIBUR", "SUPERNOVA"};

// The data-collection references asked for in the results file, one of each
// kind, written when the file is closed (with the wavelength of the data
// then known, whether the WAVE line came before the REF line or after it):
// the diffractometer of the data, the package whose programs reduced them
// and the absorption correction. The one of its kind that the last REF
// keyword of the run names stands for the one asked for: a second would
// repeat the items of the first, which a CIF may not do.
struct Data_References {
  std::string diffractometer;  // a code of Diffractometer_Blocks
  std::string programs;        // EVAL_PROGRAMS or DENZO_PROGRAMS, in place of the diffractometer's
  std::string correction;      // SADABS or ABS_CRYSALIS
};
Data_References pending_references;
// The programs of the data reduction are a package's, not the diffractometer's.
bool package_programs_written = false;

bool deferred_device_block(const std::string& code) {
  if (!CIF_output_on || create_archive_mode || closing_results_file) return false;
  Data_References& r = pending_references;
  if (std::find(std::begin(Diffractometer_Blocks), std::end(Diffractometer_Blocks), code) != std::end(Diffractometer_Blocks))
    r.diffractometer = code;
  else if (code == "EVAL_PROGRAMS" || code == "DENZO_PROGRAMS") r.programs = code;
  else if (code == "SADABS" || code == "ABS_CRYSALIS") r.correction = code;
  else return false;
  return true;
}

bool deferred_absorption_block(const std::string& code) {
  if (!CIF_output_on || create_archive_mode || closing_results_file) return false;
  if (code != "F000" && code != "ABSORPTION" && code != "TMIN" && code != "TMAX") return false;
  if (!pending_absorption) pending_absorption.emplace();
  Pending_Absorption& p = *pending_absorption;
  const Absorption_Values now = current_absorption();
  if (code == "F000") {
    p.values.F000 = now.F000, p.F000 = true;
  } else if (code == "ABSORPTION") {
    // A new coefficient: the transmissions of the one before no longer hold.
    const float F000 = p.values.F000;
    p.values = now, p.values.F000 = F000;
    p.mu = true, p.T_min = p.T_max = false;
  } else {
    p.values.transmission_min = now.transmission_min, p.values.transmission_max = now.transmission_max;
    p.values.SADABS_ratio = now.SADABS_ratio;
    p.values.SADABS_transmission_line = now.SADABS_transmission_line, p.values.SADABS_ratio_line = now.SADABS_ratio_line;
    (code == "TMIN" ? p.T_min : p.T_max) = true;
  }
  return true;
}


// The block of the reference of its kind that the last REF keyword of the
// run names, which stands for the one asked for (a block of one of the
// run's REF keywords of that kind).
std::string named_reference_code(const std::string& asked) {
  const std::string& named = asked == "EVAL_PROGRAMS" || asked == "DENZO_PROGRAMS" ? cs::data_package
                             : asked == "SADABS" || asked == "ABS_CRYSALIS"      ? cs::data_correction
                                                                                 : cs::data_diffractometer;
  if (named.empty()) return asked;
  const std::string code = named.substr(4);
  return code.starts_with("D8V") ? "D8V" : code == "EVAL" || code == "DENZO" ? code + "_PROGRAMS" : code;
}

// The data-collection block of the diffractometer that the settings name
// (APEX, SMART X2S, D8 VENTURE, KappaCCD, Xcalibur, SuperNova), as its REF
// keyword writes it, when no REF keyword of a diffractometer has named one:
// the references that an archive read asks for, asked for by the CIF output
// of the keywords. Empty for none.
std::string settings_diffractometer_code() {
  const st::Device_Settings& d = st::device;
  return d.device_APEX ? "APEX"
         : d.device_X2S ? "X2S"
         : d.device_D8_VENTURE_Cu || d.device_D8_VENTURE_Mo ? "D8V"
         : d.device_KCCD ? "KCCD"
         : d.device_SAPHIRE ? "XCALIBUR"
         : d.device_SUPERNOVA ? "SUPERNOVA"
                              : "";
}

bool already_in_results_file(const std::string& code) {
  if (!CIF_output_on || code.empty() || code == "DIST_values") return false;
  // The blocks that write the wavelength stand for the WAVE item; those of the
  // CrysAlis diffractometers (SAPHIRE, XCALIBUR, SUPERNOVA) have none.
  if (code == "WAVE")
    for (const char* device : {"APEX", "D8V", "KCCD"})
      if (results_blocks.contains(device)) return true;
  return !results_blocks.insert(code).second;
}

}  // namespace

bool SADABS_diffractometer() {
  using calc_shell::flag;
  // The diffractometer of a REF keyword of the run, else the settings' one.
  if (const std::string& named = cs::data_diffractometer; !named.empty())
    return named == "REF_APEX" || named == "REF_X2S" || named == "REF_D8V_CU" || named == "REF_D8V_MO";
  if (flag("REF_APEX") || flag("REF_X2S") || flag("REF_D8V_CU") || flag("REF_D8V_MO") || flag("REF_KCCD") ||
      flag("REF_SUPERNOVA") || flag("REF_XCALIBUR"))
    return flag("REF_APEX") || flag("REF_X2S") || flag("REF_D8V_CU") || flag("REF_D8V_MO");
  const st::Device_Settings& d = st::device;
  return d.device_APEX || d.device_X2S || d.device_D8_VENTURE_Cu || d.device_D8_VENTURE_Mo;
}

void forget_absorption_items() { pending_absorption.reset(); }

void write_CIF_file(std::string_view code_text) {
  const std::string code = lsu::trim(code_text);
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_CIF_file (" + code + ")");
  if (deferred_absorption_block(code) || deferred_structure_block(code) || deferred_device_block(code)) return;
  if (already_in_results_file(code)) return;
  // Another module may have taken the CIF unit for a file of its own while
  // the results file was open: the results file goes on where it stopped.
  if (CIF_output_on && !ru::unit_opened(CIF_unit) && !open_results_CIF_again()) return;
  if (code == "ABSORPTION") {
    absorption_block(current_absorption());
  } else if (code == "TMIN") {
    absorption_item("_exptl_absorpt_correction_T_min", written_T_min(current_absorption()));
  } else if (code == "TMAX") {
    tmax_block(current_absorption());
  } else if (code == "SADABS") {
    for (const std::string& l : st::SADABS_absorption_block) line(l);
  } else if (code == "ABS_CRYSALIS") {
    for (const std::string& l : st::CRYSALIS_absorption_block) line(l);
  } else if (code == "DATACOL") {
    device_block("DATA COLLECTION", Datacol_Items, 39);
  } else if (code == "COMPUTER_PROGRAMS") {
    programs_block();
  } else if (code == "X2S") {
    device_block("DATA COLLECTION",
                 {{"_diffrn_measurement_device_type", 15}, {"_diffrn_measurement_method", 16}, {"_diffrn_detector", 17},
                  {"_diffrn_detector_area_resol_mean", 18}},
                 35, diffractometer_texts(code));
  } else if (code == "APEX" || code == "D8V") {
    const st::CIF_Text_Block& device = diffractometer_texts(code);
    device_block("DATA COLLECTION",
                 {{"_diffrn_measurement_device_type", 15}, {"_diffrn_measurement_method", 16}, {"_diffrn_detector", 17},
                  {"_diffrn_radiation_wavelength", 9}, {"_diffrn_radiation_type", 10}, {"_diffrn_radiation_probe", 13},
                  {"_diffrn_radiation_source", 11}, {"_diffrn_radiation_monochromator", 12}},
                 35, device);
    if (!package_programs_written) device_block("COMPUTER PROGRAMS USED", Reduction_Programs, 33, device);
  } else if (code == "KCCD") {
    device_block("DATA COLLECTION",
                 {{"_diffrn_source", 8}, {"_diffrn_radiation_wavelength", 9}, {"_diffrn_radiation_type", 10},
                  {"_diffrn_radiation_probe", 13}, {"_diffrn_radiation_source", 11},
                  {"_diffrn_radiation_monochromator", 12}, {"_diffrn_detector", 17},
                  {"_diffrn_detector_area_resol_mean", 18}, {"_diffrn_measurement_device", 14},
                  {"_diffrn_measurement_device_type", 15}, {"_diffrn_measurement_method", 16}},
                 39, diffractometer_texts(code));
  } else if (code == "SAPHIRE" || code == "XCALIBUR" || code == "SUPERNOVA") {
    const st::CIF_Text_Block& device = diffractometer_texts(code);
    // Each tag on its line and its text on the next, the programs indented.
    write_CIF_banner("DATA COLLECTION");
    for (const auto& [tag, k] : {std::pair{"_diffrn_measurement_device_type", 15}, std::pair{"_diffrn_measurement_method", 16},
                                 std::pair{"_diffrn_detector", 17}, std::pair{"_diffrn_detector_area_resol_mean", 18}}) {
      const std::string value = device_value(device, k);
      if (value.empty()) continue;
      line(tag);
      line(value);
    }
    if (!package_programs_written) {
      write_CIF_banner("COMPUTER PROGRAMS USED");
      for (const auto& [tag, k] : Reduction_Programs) {
        const std::string value = device_value(device, k);
        if (value.empty()) continue;
        line(tag);
        line(std::string(10, ' ') + value);
      }
    }
  } else if (code == "EVAL_PROGRAMS" || code == "DENZO_PROGRAMS") {
    // The citations of the package named, as its REF keyword lists them.
    write_CIF_banner("COMPUTER PROGRAMS USED");
    const auto& programs = st::computing_triples[code == "EVAL_PROGRAMS" ? 1 : 0];
    std::size_t i = 0;
    for (const auto& [tag, k] : Reduction_Programs) item(tag, 31, lsu::trim(programs[i++]));
  } else if (code == "CRYSALIS_PROGRAMS") {
    // The programs of the diffractometer chosen in the settings.
    device_block("COMPUTER PROGRAMS USED", Reduction_Programs, 31);
  } else if (code == "CRYSTAL_INFORMATION") {
    write_CIF_banner("CRYSTAL INFORMATION");
    item("_exptl_crystal_description", 39, lsu::trim(CIF_item("_exptl_crystal_description")));
    item("_exptl_crystal_colour", 39, lsu::trim(CIF_item("_exptl_crystal_colour")));
    // The three dimensions largest first, in whatever order they were given.
    auto size = cs::current_crystal_size;
    const bool known = size[0] > 0.0f;
    std::sort(size.begin(), size.end(), [](float a, float b) { return a > b; });
    const char* tags[] = {"_exptl_crystal_size_max", "_exptl_crystal_size_mid", "_exptl_crystal_size_min"};
    for (int i = 0; i < 3; ++i) {
      const std::string read = CIF_item(tags[i]);
      item(tags[i], 39, known ? rf::format_line("(F6.3)", size[std::size_t(i)]) : read);
    }
    if (cs::nb_faces > 0) {
      ru::write_line(CIF_unit, "");
      for (const char* tag : {"loop_", "_exptl_crystal_face_index_h", "_exptl_crystal_face_index_k",
                              "_exptl_crystal_face_index_l", "_exptl_crystal_face_perp_dist"})
        line(tag);
      for (int n = 0; n < std::min<int>(cs::nb_faces, int(cs::face_hkl.size())); ++n) {
        const auto& h = cs::face_hkl[std::size_t(n)];
        const std::string& given = crystal_faces[std::size_t(n)];
        line(face_gives(given, h, cs::face_dist[std::size_t(n)])
                 ? lsu::trim(lsu::adjustl(given))
                 : rf::format_line("(3(1X,I5),1X,F9.4)", h[0], h[1], h[2], cs::face_dist[std::size_t(n)]));
      }
    }
    if (!create_archive_mode) ru::write_line(CIF_unit, "");
  } else if (code == "F000") {
    item("_exptl_crystal_F_000", 46, rf::format_line_widened("(F8.1)", current_absorption().F000));
  } else if (code == "CHEMICAL_INFORMATION") {
    write_CIF_banner("CHEMICAL_INFORMATION");
  } else if (code == "CHEMICAL_2") {
    const std::string name = CIF_plain("_chemical_name_common");
    if (name[0] != '?') {
      ru::write_line(CIF_unit, "");
      item("_chemical_name_common", 39, quoted(name));
    }
    // The molecular formula of the formula unit, as the weight is.
    std::string formula = lsu::trim(lsu::adjustl(calc_geometry::molecular_formula));
    if (formula.empty()) formula = "?";
    item("_chemical_formula_sum", 39, quoted(formula));
    item("_chemical_formula_weight", 40, formula_weight(formula));
    ru::write_line(CIF_unit, " ");
  } else if (code == "CRYSTAL_DENSITY") {
    // Outside an archive the calculated density and F(000) stand for the
    // texts that no CIF gave; F(000) is written once in the results file.
    const bool results = !create_archive_mode && CIF_output_on;
    for (const char* tag : {"_exptl_crystal_density_meas", "_exptl_crystal_density_diffrn", "_exptl_crystal_density_method",
                            "_exptl_crystal_F_000"}) {
      std::string text = lsu::trim(CIF_item(tag));
      if (results && text[0] == '?') {
        const std::string_view t(tag);
        const float density = calc_geometry::crystal_density, f000 = current_absorption().F000;
        if (t == "_exptl_crystal_density_diffrn" && std::isfinite(density) && density > 0.0f)
          text = lsu::trim(rf::format_line("(F9.3)", density));
        if (t == "_exptl_crystal_F_000") {
          if (results_blocks.contains("F000")) continue;
          if (f000 > 0.0f) text = lsu::trim(rf::format_line_apart("(F8.1)", f000)), results_blocks.insert("F000");
        }
      }
      item(tag, 38, text);
    }
    line("_exptl_special_details");
    line(";");
    line(" ?");
    line(";");
  } else if (code == "WAVE") {
    // A beam declared without a wavelength has none to write: it is unknown.
    item("_diffrn_radiation_wavelength", 40, data_wavelength() > 0.0f ? rf::format_line("(F10.5)", data_wavelength()) : "?");
  } else if (code == "CELL_WAVE") {
    const std::string w = CIF_item("_cell_measurement_wavelength");
    item("_cell_measurement_wavelength", 40,
         w[0] != '?' || !(data_wavelength() > 0.0f) ? w : rf::format_line("(F10.5)", data_wavelength()));
  } else if (code == "ZUNIT") {
    item("_cell_formula_units_Z", 41, rf::format_line_apart("(F4.1)", cs::current_z_unit));
  } else if (code == "UNIT_CELL_INFO") {
    write_CIF_banner("UNIT CELL INFORMATION");
  } else if (code == "SPACE_GROUP") {
    space_group_block();
  } else if (code == "SPACE_GROUP_PYMOL") {
    space_group_pymol_block();
  } else if (code == "CRYSTAL_SYSTEM") {
    const std::string system = CIF_plain("_symmetry_cell_setting"), hm = CIF_plain("_symmetry_space_group_name_H-M");
    if (system[0] != '?') {
      ru::write_line(CIF_unit, "");
      item("_symmetry_cell_setting", 40, quoted(system));
    }
    if (hm[0] != '?') item("_symmetry_space_group_name_H-M", 40, quoted(hm));
    ru::write_line(CIF_unit, "");
  } else if (code == "CELL_PARAM") {
    ru::write_line(CIF_unit, "");
    for (int i = 1; i <= 6; ++i)
      line(lsu::fit_width(Cell_Labels[i], 36) + rf::format_line_apart("(F10.5)", cs::current_cell.par[std::size_t(i - 1)]));
    double v = 0, e = 0;
    cell_volume(v, e);
    line(lsu::fit_width("_cell_volume", 36) + rf::format_line_apart("(F14.5)", v));
    item("_cell_measurement_temperature", 40, measurement_temperature());
  } else if (code == "CELL_PARAM_ESD") {
    cell_param_esd_block();
  } else if (code == "CIF_THMIN,THMAX") {
    item("_cell_measurement_reflns_used", 39, measurement_number("_cell_measurement_reflns_used", "(I6)"));
    item("_cell_measurement_theta_min", 39, measurement_number("_cell_measurement_theta_min", "(F6.2)"));
    item("_cell_measurement_theta_max", 39, measurement_number("_cell_measurement_theta_max", "(F6.2)"));
  } else if (code == "ATOMS_HEADER") {
    write_CIF_banner("ATOMIC TYPES, COORDINATES AND THERMAL PARAMETERS");
  } else if (code == "ATOMS_HEADER_LOOP") {
    line("loop_");
    for (const char* tag : {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                            "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type",
                            "_atom_site_occupancy"})
      line("   " + std::string(tag));
  } else if (code == "ATOM") {
    atoms_block();
  } else if (code == "ATOMS_PYMOL") {
    for (const char* tag : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                            "_atom_site_fract_y", "_atom_site_fract_z"})
      line(tag);
    for (int j = 1; j <= cs::nb_atoms; ++j) {
      const cs::Atom_Entry& a = cs::current_atoms(j);
      line(calc_shell::cif_column(a.label, 4) + " " + calc_shell::cif_column(a.type, 4) + " " +
           rf::format_line_apart("(3F9.5)", a.x[0], a.x[1], a.x[2]));
    }
  } else if (code == "DIST" || code == "ANG") {
    ru::write_line(CIF_unit, "");
    line("loop_");
    if (code == "DIST")
      for (const char* tag : {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
                              "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"})
        line(tag);
    else
      for (const char* tag : {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                              "_geom_angle_atom_site_label_3", "_geom_angle", "_geom_angle_site_symmetry_1",
                              "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"})
        line(tag);
  } else if (code == "REFINEMENT_INFO") {
    write_CIF_banner("REFINEMENT INFORMATION");
    line("_refine_special_details");
    line(";");
    for (const char* l : {"Refinement of F^2^ against ALL reflections.  The weighted R-factor wR and",
                          "goodness of fit S are based on F^2^, conventional R-factors R are based",
                          "on F, with F set to zero for negative F^2^. The threshold expression of",
                          "F^2^ > 2sigma(F^2^) is used only for calculating R-factors(gt) etc. and is",
                          "not relevant to the choice of reflections for refinement.  R-factors based",
                          "on F^2^ are statistically about twice as large as those based on F, and R-",
                          "factors based on ALL data will be even larger."})
      line(l);
    line(";");
    line("_refine_ls_structure_factor_coef        Fsqd");
    line("_refine_ls_matrix_type                  full");
    line("_refine_ls_weighting_scheme             calc");
  } else if (code == "MOLECULAR_GEOMETRY") {
    write_CIF_banner("MOLECULAR GEOMETRY");
    line("_geom_special_details");
    line(";");
    for (const char* l : {" All esds (except the esd in the dihedral angle between two l.s. planes)",
                          " are estimated using the full covariance matrix.  The cell esds are taken",
                          " into account individually in the estimation of esds in distances, angles",
                          " and torsion angles; correlations between esds in cell parameters are only",
                          " used when they are defined by crystal symmetry.  An approximate (isotropic)",
                          " treatment of cell esds is used for estimating esds involving l.s. planes."})
      line(l);
    line(";");
  } else if (code == "DIST_values") {
    // The connectivity calculation keeps its bond rows for the one bond loop
    // written when the results file is completed: none are left here to write.
  } else if (!write_CIF_data_block(code)) {
    ru::write_line(CIF_unit, "");
  }
}

// ---------------------------------------------------------- tabulon.cif

namespace {
// Whether tabulon.cif has been started in this run: another file that takes
// the CIF unit ends its connection, and the next opening continues it.
bool results_file_started = false;

bool open_results_CIF_again() {
  if (!results_file_started) return false;
  return ru::open(CIF_unit, calc_shell::output_path("tabulon.cif"), {.status = "old", .position = "append"}) == 0;
}

}  // namespace

void suspend_results_CIF() {
  if (!CIF_output_on) return;
  ru::close(CIF_unit);
  CIF_output_on = false;
}

bool open_results_CIF(bool data_block) {
  if (CIF_output_on) return true;
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "open_results_CIF");
  if (results_file_started) {
    CIF_output_on = ru::open(CIF_unit, calc_shell::output_path("tabulon.cif"), {.status = "old", .position = "append"}) == 0;
    return CIF_output_on;
  }
  // A results file that cannot be created is said once; the run then fails.
  if (cs::results_CIF_refused) return false;
  std::string why;
  if (ru::open(CIF_unit, calc_shell::output_path("tabulon.cif"), {.status = "replace"}, &why) != 0) {
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log("  !! Problem opening tabulon.cif file !!");
    calc_shell::report_unwritable_output("tabulon.cif", why);
    cs::results_CIF_refused = true;
    return false;
  }
  results_blocks.clear();
  pending_absorption.reset();
  pending_structure_blocks.clear();
  pending_references = {};
  results_file_started = CIF_output_on = true;
  calc_help::set_CIF_header_lines();
  for (int i = 1; i <= 10; ++i) line(calc_help::CIF_header_lines[std::size_t(i)]);
  if (data_block) {
    line("");
    line("data_tabulon");
    line("");
  }
  return true;
}

bool write_results_CIF() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_results_CIF");
  // Atoms with no space group known (none given, a refused one, SYMM lines
  // that make no group) have no symmetry to be written with: the structure
  // such a file describes is not the one read, and the file is not written.
  if (cs::nb_atoms > 0 && cs::current_space_group.Multiplicity < 1) {
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log("  >>> No space group is known: tabulon.cif is not written <<<");
    calc_shell::write_screen_and_log("");
    calc_shell::count_refused_request();
    cs::results_CIF_refused = true;
    if (CIF_output_on) ru::abandon_unit(CIF_unit);
    else if (results_file_started) std::remove(calc_shell::written_output_path("tabulon.cif").c_str());
    CIF_output_on = results_file_started = false;
    pending_structure_blocks.clear();
    pending_references = {};
    return false;
  }
  if (!open_results_CIF()) return false;
  closing_results_file = true;
  const Data_References references = std::exchange(pending_references, {});
  const std::string diffractometer = !references.diffractometer.empty() ? named_reference_code(references.diffractometer)
                                     : settings_diffractometer_asked && !create_archive_mode ? settings_diffractometer_code()
                                                                                              : "";
  settings_diffractometer_asked = false;
  package_programs_written = !references.programs.empty();
  if (!diffractometer.empty()) write_CIF_file(diffractometer);
  if (package_programs_written) write_CIF_file(named_reference_code(references.programs));
  package_programs_written = false;
  const std::set<std::string> asked = pending_structure_blocks;
  pending_structure_blocks.clear();
  // A cell given with its deviations is written with them, and with Z; one
  // given without, as its values alone, Z on its own line when it is known.
  const bool cell_with_esd = calc_shell::flag("CELL") && cs::cell_esd_known;
  if (calc_shell::flag("CELL")) {
    write_CIF_file("UNIT_CELL_INFO");
    write_CIF_file(cell_with_esd ? "CELL_PARAM_ESD" : "CELL_PARAM");
  }
  // The block with the deviations carries Z already: a second Z item would make the file invalid.
  if (calc_shell::flag("ZUNIT") && !cell_with_esd) write_CIF_file("ZUNIT");
  if (calc_shell::flag("SPGR") || asked.contains("SPACE_GROUP")) write_CIF_file("SPACE_GROUP");
  if (asked.contains("CIF_THMIN,THMAX") && calc_shell::flag("CELL")) write_CIF_file("CIF_THMIN,THMAX");
  if (calc_shell::flag("WAVE")) write_CIF_file("WAVE");
  // The chemistry of every kind of content: a formula, or the species and
  // their numbers of a SHELX or keyword file, or the atoms of a structure file.
  if (calc_shell::flag("CHEM") || calc_shell::flag("SFAC") || calc_shell::flag("CONT") ||
      (cs::nb_atoms > 0 && cs::current_formula.formula_n_elements > 0)) {
    write_CIF_file("CHEMICAL_INFORMATION");
    write_CIF_file("CHEMICAL_2");
  }
  // The absorption items of the last calculation.
  if (pending_absorption) {
    const Pending_Absorption p = *pending_absorption;
    pending_absorption.reset();
    if (p.F000 && results_blocks.insert("F000").second)
      item("_exptl_crystal_F_000", 46, rf::format_line_apart("(F8.1)", p.values.F000));
    if (p.mu && results_blocks.insert("ABSORPTION").second) absorption_block(p.values);
    if (p.T_min && results_blocks.insert("TMIN").second)
      absorption_item("_exptl_absorpt_correction_T_min", written_T_min(p.values));
    if (p.T_max && results_blocks.insert("TMAX").second) tmax_block(p.values);
  }
  // The absorption correction named by its REF keyword, else, beside the
  // transmissions, that of a diffractometer whose absorption SADABS corrects,
  // whichever came first: its REF keyword or the absorption.
  const bool transmissions = results_blocks.contains("TMIN") || results_blocks.contains("TMAX");
  const std::string correction = !references.correction.empty()           ? named_reference_code(references.correction)
                                 : transmissions && SADABS_diffractometer() ? named_reference_code("SADABS")
                                                                            : "";
  if (!correction.empty()) write_CIF_file(correction);
  // The crystal of the SIZE keyword or of a faces file, and the density
  // calculated from the content.
  if (calc_shell::flag("SIZE") || cs::nb_faces > 0) write_CIF_file("CRYSTAL_INFORMATION");
  if (calc_geometry::crystal_density > 0.0f && calc_shell::flag("ZUNIT")) write_CIF_file("CRYSTAL_DENSITY");
  if (cs::nb_atoms > 0) {
    write_CIF_file("ATOMS_HEADER");
    write_CIF_file("ATOMS_HEADER_LOOP");
    write_CIF_file("ATOM");
    // The tensors of the atoms the loop above marks Uani (none without one).
    write_CIF_file("ATOMS_ANISO_HEADER");
    write_CIF_file("ATOMS_ANISO");
  }
  calc_geometry::write_geom_loops(CIF_unit);
  closing_results_file = false;
  const bool ok = calc_shell::close_output(CIF_unit, "tabulon.cif");
  if (!ok) cs::results_CIF_refused = true;
  CIF_output_on = results_file_started = false;
  return ok;
}

}  // namespace calc_cifout
