// A magnetic space group from the lines of a control-file phase: the symbol
// and number, the counts, the centring and anti-centring vectors, the
// operators of the reduced set with their time inversion, and the expansion
// into the full operator list.
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_groups_internal.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"

namespace latx_magnetic_groups {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using namespace detail;

namespace {

constexpr int line_width = 132;
constexpr int max_words = 10;

// The operator lines are read in one of three forms, by the number of words
// of the first of them.
enum class operator_form { position_and_sign = 2, position_and_moment = 3, position_moment_and_sign = 4 };

// How the moment parts are written.
struct moment_notation_flags {
  bool u_letters = false;   // u,v,w
  bool mx_letters = false;  // mx,my,mz (and no u letter)
  bool mx_present = false;  // the first operator line holds "mx" or "MX"
};

// The state of one reading: the lines and the next line to look at.
struct line_reader {
  std::span<const std::string> lines;
  int last = 0;

  std::string line(int k) const { return lsu::fit_width(lines[static_cast<std::size_t>(k - 1)], line_width); }
  // The first line from..last that contains text; 0 when none.
  int find(int from, std::string_view text) const {
    for (int k = std::max(from, 1); k <= last; ++k)
      if (line(k).find(text) != std::string::npos) return k;
    return 0;
  }
};

bool fail(std::string_view message) {
  set_err_magnetic(message);
  return false;
}

// The symbol and number of the symbol line: the symbol before "number", the
// number after "number" and one character up to three columns before the label.
bool read_symbol_line(const std::string& line, Magnetic_Space_Group_Type& group) {
  const int p1 = lsu::text_index(line, "Magnetic Space group symbol");
  if (p1 == 0) return fail(" The Magnetic Space Group symbol is not provided in the PCR file! ");
  const int p2 = lsu::text_index(line, "number");
  const bool numbered = p2 > 0 && p2 < p1;
  std::string symbol = lsu::trim(columns(line, 1, (numbered ? p2 : p1) - 1));
  if (!numbered && symbol.ends_with("<--")) symbol = lsu::trim(symbol.substr(0, symbol.size() - 3));
  lsu::assign_text(group.name_bns, symbol);
  if (numbered) lsu::assign_text(group.number_bns, lsu::trim(columns(line, p2 + 7, p1 - 4)));
  return true;
}

// The counts line: reduced operators, centring code, centring and anti-centring vectors.
bool read_counts(const line_reader& r, int header, int& n_ops, int& centring, int& n_clat, int& n_ant) {
  const int k = header + 1;
  if (k > r.last) return fail(" The number of symmetry operators is not provided in the PCR file! ");
  const std::string line = r.line(k);
  if (runtime_format::read_list(line, n_ops, centring, n_clat, n_ant) != runtime_iostat::iostat_ok)
    return fail(" Error reading the numbers of operators and of centring vectors in line: " + lsu::trim(line));
  if (n_ops == 0) return fail(" The number of symmetry operators is not provided in the PCR file! ");
  if (n_ops < 0 || n_clat < 0 || n_ant < 0 || centring > 2)
    return fail(" Wrong numbers of operators, centring code or centring vectors in line: " + lsu::trim(line));
  return true;
}

// count translations from the lines after the header line into columns first.. of vectors.
bool read_vectors(const line_reader& r, int header, int count, latx::barray2<float>& vectors, int first) {
  for (int j = 0; j < count; ++j) {
    const int k = header + 1 + j;
    vec3<float> v{};
    if (k > r.last || runtime_format::read_list(r.line(k), v[0], v[1], v[2]) != runtime_iostat::iostat_ok)
      return fail(" Error reading the centring or anti-centring vectors in line: " +
                  (k > r.last ? std::string("(missing)") : lsu::trim(r.line(k))));
    for (int i = 1; i <= 3; ++i) vectors(i, first + j) = v[i - 1];
  }
  return true;
}

std::string cut_at_comment(const std::string& line) {
  const std::size_t bang = line.find('!');
  return bang == std::string::npos ? line : line.substr(0, bang);
}

bool is_comment(const std::string& line) { return line.starts_with('!'); }

// The moment rotation of a moment text in mx,my,mz letters, read in u,v,w letters.
std::string mx_to_uvw(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    switch (c) {
      case 'm': case 'M': c = ' '; break;
      case 'x': case 'X': c = 'u'; break;
      case 'y': case 'Y': c = 'v'; break;
      case 'z': case 'Z': c = 'w'; break;
      default: break;
    }
  }
  return lsu::trim(lsu::pack_string(out));
}

// One operator line into operator k: position text, time inversion and moment rotation.
bool read_operator(const std::string& line, int k, operator_form form, const moment_notation_flags& flags,
                   bool uvw_texts, Magnetic_Space_Group_Type& group) {
  const std::string bad = " Error in Shubnikov operator: " + lsu::trim(line);
  const std::size_t blank = line.find(' ');
  const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank);
  std::vector<std::string> words(max_words, std::string(op_text_width, ' '));
  int count = 0;
  lsu::getword(rest, words, count);
  lsu::init_err_string();
  std::string position, moment, sign_text;
  switch (form) {
    case operator_form::position_and_sign: {
      const std::size_t comma = rest.rfind(',');
      position = comma == std::string::npos ? rest : rest.substr(0, comma);
      sign_text = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
      break;
    }
    case operator_form::position_and_moment:
      position = words[0];
      moment = words[1];
      break;
    case operator_form::position_moment_and_sign:
      position = words[0];
      moment = words[1];
      sign_text = words[2];
      break;
  }
  Mag_Sym_Oper_Type& mag = group.mag_ops(k);
  if (form != operator_form::position_and_moment) {
    int theta = 0;
    if (!read_free_integer(sign_text, theta))
      return fail(" Error reading the time inversion in line: " + lsu::trim(line));
    mag.phase = static_cast<float>(theta);
  }
  lsu::assign_text(group.op_texts(k), position);
  mat3<int>& r = group.ops(k).Rot_Mat;
  lcs::read_xsym(group.op_texts(k), 1, r, &group.ops(k).Transl);
  if (lcs::err_symm || lsu::is_blank(position)) return fail(bad);
  if (flags.u_letters || flags.mx_letters) {
    const std::string uvw = flags.u_letters ? lsu::trim(moment) : mx_to_uvw(moment);
    int ignored = 0;
    lcs::read_msymm(uvw + ",0.0", mag.rotation, ignored);
    if (lcs::err_symm || lsu::is_blank(moment)) return fail(bad);
  } else {
    const int t = nint(mag.phase) * latx_math_3d::determ_a_i(r);
    for (int e = 0; e < 9; ++e) mag.rotation.e[e] = t * r.e[e];
  }
  std::string symbol(3 * op_text_width, ' ');
  int theta = 1;
  if (flags.mx_present && !uvw_texts) {
    const bool moment_form = true;
    lcs::get_shubnikov_operator_symbol(r, mag.rotation, group.ops(k).Transl, symbol, &moment_form, &theta);
    std::vector<std::string> parts(3, std::string(op_text_width, ' '));
    int n = 0;
    lsu::getword(symbol, parts, n);
    lsu::init_err_string();
    group.mxmymz_form = true;
    lsu::assign_text(group.mag_op_texts(k), parts[1]);
  } else {
    lcs::get_shubnikov_operator_symbol(r, mag.rotation, group.ops(k).Transl, symbol, nullptr, &theta);
    const std::size_t semicolon = symbol.find(';');
    const std::size_t close = symbol.find(')');
    group.mxmymz_form = false;
    if (semicolon != std::string::npos && close != std::string::npos && close > semicolon)
      lsu::assign_text(group.mag_op_texts(k), symbol.substr(semicolon + 1, close - semicolon - 1));
  }
  mag.phase = static_cast<float>(theta);
  return true;
}

// Operator m of the list made from operator i by a shift, the moment part
// negated for an anti-translation.
void add_operator(Magnetic_Space_Group_Type& group, int m, int i, const mat3<int>& r, const vec3<float>& t,
                  bool reverse) {
  group.ops(m).Rot_Mat = r;
  group.ops(m).Transl = reduced(t);
  group.mag_ops(m) = group.mag_ops(i);
  if (reverse) {
    group.mag_ops(m).rotation = negated(group.mag_ops(i).rotation);
    group.mag_ops(m).phase = -group.mag_ops(i).phase;
  }
  group.op_texts(m) = operator_text(r, group.ops(m).Transl);
  group.mag_op_texts(m) = moment_text(group.mag_ops(m).rotation, group.mxmymz_form);
}

vec3<float> sum(const vec3<float>& t, const latx::barray2<float>& vectors, int j) {
  return {t[0] + vectors(1, j), t[1] + vectors(2, j), t[2] + vectors(3, j)};
}

// The inversion products, the centring copies and the anti-centring copies
// of the n operators read.
void expand(Magnetic_Space_Group_Type& group, int n, bool centric) {
  int m = n;
  if (centric) {
    for (int i = 1; i <= n; ++i) {
      const vec3<float>& t = group.ops(i).Transl;
      add_operator(group, n + i, i, negated(group.ops(i).Rot_Mat), {-t[0], -t[1], -t[2]}, false);
    }
    m = 2 * n;
  }
  int next = m;
  for (int j = 2; j <= group.lattice_point_count; ++j)
    for (int i = 1; i <= m; ++i)
      add_operator(group, ++next, i, group.ops(i).Rot_Mat, sum(group.ops(i).Transl, group.lattice_translations, j),
                   false);
  for (int j = 1; j <= group.anti_translation_count; ++j)
    for (int i = 1; i <= m; ++i)
      add_operator(group, ++next, i, group.ops(i).Rot_Mat, sum(group.ops(i).Transl, group.anti_translations, j),
                   true);
}

}  // namespace

std::string Xyz_To_Moment_Text(std::string_view text, bool mxmymz) {
  std::string out;
  for (const char c : text) {
    if (c == ' ') continue;
    if (c == 'x' || c == 'y' || c == 'z')
      out += mxmymz ? std::string("m") + c : std::string(1, c == 'x' ? 'u' : c == 'y' ? 'v' : 'w');
    else
      out += c;
  }
  return lsu::fit_width(out, text.size());
}

void Read_Magnetic_SpG_From_Lines(std::span<const std::string> lines, int first_line, int last_line,
                                  Magnetic_Space_Group_Type& group, std::string_view file_type,
                                  std::optional<std::string_view> moment_notation) {
  Reset_Magnetic_Space_Group(group);
  Init_Magnetic_Space_Group(group);
  const std::string type = lsu::l_case(lsu::fit_width(file_type, 3));
  if (type == "cfl") {
    runtime_io::write_formatted(6, "(a)", " => CFL file not yet implemented!");
    return;
  }
  if (type != "pcr") return;
  const line_reader r{lines, std::min(last_line, static_cast<int>(lines.size()))};
  if (first_line < 1 || first_line > r.last) {
    set_err_magnetic(" The Magnetic Space Group symbol is not provided in the PCR file! ");
    return;
  }
  if (!read_symbol_line(r.line(first_line), group)) return;

  const int header = r.find(first_line + 1, "N_Clat");
  if (header == 0) {
    set_err_magnetic(" The number of symmetry operators is not provided in the PCR file! ");
    return;
  }
  int n_ops = 0, centring = 0, n_clat = 0, n_ant = 0;
  if (!read_counts(r, header, n_ops, centring, n_clat, n_ant)) return;

  group.lattice_translations.allocate(latx::bounds{1, 3}, latx::bounds{1, n_clat + 1});
  group.lattice_point_count = n_clat + 1;
  group.anti_translation_count = 0;
  if (n_ant > 0) {
    group.anti_translations.allocate(latx::bounds{1, 3}, latx::bounds{1, n_ant});
    group.anti_translation_count = n_ant;
    group.group_kind = 4;
  }
  group.centre_code = centring == 2 ? 2 : 1;
  group.reduced_op_count = n_ops;
  group.multiplicity = n_ops * group.centre_code * (group.lattice_point_count + group.anti_translation_count);
  allocate_operators(group, group.multiplicity);

  int next = header + 2;
  if (n_clat > 0) {
    const int k = r.find(next, "Centring vectors");
    if (k == 0) {
      set_err_magnetic(" 'Centring vectors' line is not provided in the PCR file! ");
      return;
    }
    if (!read_vectors(r, k, n_clat, group.lattice_translations, 2)) return;
    next = k + n_clat + 1;
  }
  if (n_ant > 0) {
    const int k = r.find(next, "Anti-Centring vectors");
    if (k == 0) {
      set_err_magnetic(" 'Anti-Centring vectors' line is not provided in the PCR file! ");
      return;
    }
    if (!read_vectors(r, k, n_ant, group.anti_translations, 1)) return;
    next = k + n_ant + 1;
  }

  int first_op = next;
  while (first_op <= r.last && is_comment(r.line(first_op))) ++first_op;
  const std::string first = first_op <= r.last ? cut_at_comment(r.line(first_op)) : std::string();
  std::vector<std::string> words(max_words, std::string(op_text_width, ' '));
  int count = 0;
  lsu::getword(first, words, count);
  lsu::init_err_string();
  if (count < 2 || count > 4) {
    set_err_magnetic(" Error in Shubnikov operator: " + lsu::trim(first));
    return;
  }
  const auto form = static_cast<operator_form>(count);
  // the notation from the operator itself: the leading word (a keyword such
  // as SHUB holds a U) is not part of it
  const std::size_t lead_end = first.find(' ');
  const std::string op_part = lead_end == std::string::npos ? std::string() : first.substr(lead_end);
  moment_notation_flags flags;
  flags.u_letters = op_part.find_first_of("uU") != std::string::npos;
  flags.mx_present = op_part.find("mx") != std::string::npos || op_part.find("MX") != std::string::npos;
  flags.mx_letters = !flags.u_letters && flags.mx_present;
  if (form == operator_form::position_and_moment && !flags.u_letters && !flags.mx_letters) {
    set_err_magnetic(" Error in Shubnikov operator: " + lsu::trim(first));
    return;
  }

  int k = 0;
  for (int l = first_op; l <= r.last && k < n_ops; ++l) {
    const std::string line = r.line(l);
    if (is_comment(line)) continue;
    if (!read_operator(cut_at_comment(line), ++k, form, flags, moment_notation.has_value(), group)) return;
  }
  if (k < n_ops) {
    set_err_magnetic(" The PCR file gives fewer symmetry operators than announced: " + std::to_string(k) +
                     " of " + std::to_string(n_ops));
    return;
  }
  expand(group, n_ops, centring == 2);
  // The lines give the reduced set of a group: one that products of the
  // operators lead out of is no group to work with.
  if (const std::string fault = unclosed_product(operators_of(group, group.multiplicity)); !fault.empty())
    set_err_magnetic(fault);
}

}  // namespace latx_magnetic_groups
