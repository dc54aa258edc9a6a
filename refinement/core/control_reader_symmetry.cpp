// The control-file reader: the space group of a phase, by symbol, Hall
// symbol or explicit operators (numeric, Shubnikov or text lines with their
// magnetic and displacement matrices or basis functions), and the
// time-reversal signs of a magnetic phase given by a crystal space group.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;
namespace sym = latx_crystallographic_symmetry;
namespace mag = latx_magnetic_groups;

// One operator of the phase while it is read: its rotation, translation and
// text, and its magnetic and displacement matrices with their phases.
struct Operator_Entry {
  mat3<int> rotation{};
  vec3<float> translation{};
  std::string text = std::string(80, ' ');
  std::array<mat3<int>, Max_Mag_Matrices> mag{};
  std::array<float, Max_Mag_Matrices> mag_phase{};
  std::array<mat3<int>, Max_Mag_Matrices> dep{};
  std::array<float, Max_Mag_Matrices> dep_phase{};
};

std::string phase_message(std::string_view text, int k) { return runtime_format::format_line("(a,i3)", text, k); }

bool is_magnetic(int jbt) {
  const int j = iabs(jbt);
  return j == 1 || j == 5 || j == 10 || j == 15;
}

// The symbol cut before "<", left-adjusted, every run of blanks made one blank.
std::string clean_symbol(std::string_view text) {
  std::string s(text.substr(0, std::min(text.find('<'), text.size())));
  s = lsu::trim(lsu::adjustl(s));
  std::string out;
  for (const char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// |Jbt| = 3: the symbol that an hkl file named by FILE_HKL gives on its second line.
bool check_hkl_symbols(int k, std::string& symbol) {
  for (int p = 1; p <= rd::Max_Patterns; ++p) {
    const std::string name = lsu::trim(std::as_const(Phase_Patterns)(k, p).File_Hkl);
    if (name.empty()) continue;
    runtime_units::open_options options;
    options.status = "old";
    options.action = "read";
    if (runtime_units::open(Cell_Check_Unit, name, options) != runtime_iostat::iostat_ok) {
      set_error({" => Error opening the file " + name + " when checking space group"});
      return false;
    }
    std::string first, second;
    const bool two = runtime_units::read_line(Cell_Check_Unit, first) == runtime_iostat::iostat_ok &&
                     runtime_units::read_line(Cell_Check_Unit, second) == runtime_iostat::iostat_ok;
    runtime_units::close(Cell_Check_Unit);
    const std::size_t colon = second.find(':');
    const std::size_t semicolon = second.find(';');
    if (!two || colon == std::string::npos || semicolon == std::string::npos || semicolon < colon) continue;
    const std::string given = second.substr(colon + 1, semicolon - colon - 1);
    if (!contains(given, lsu::trim(symbol))) lsu::assign_text(symbol, lsu::adjustl(given));
  }
  return true;
}

// The signed entry of a rotation in the table of standard rotations (0 when absent).
int rotation_index(const mat3<int>& r, bool hexagonal) {
  int index = 0;
  sym::searchop(r, hexagonal ? 25 : 1, hexagonal ? 36 : 24, index);
  return index;
}

int matrix_index(const mat3<int>& r, bool report) {
  int index = 0;
  sym::searchop(r, 1, 36, index);
  if (index == 0 && report) run_messages::Put_Message(lsu::trim(sym::err_symm_mess));
  return index;
}

// A matrix line "iiiiiiiiif": the 3x3 matrix row by row and its phase.
bool read_matrix_line(mat3<int>& m, float& phase) {
  std::array<int, 9> e{};
  if (!read_line("iiiiiiiiif", std::span<int>(e), phase)) return false;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = e[3 * (i - 1) + (j - 1)];
  return true;
}

// A stored symmetry line: the next record that does not begin with "!", left-adjusted.
bool read_symmetry_line(int k, std::string& line) {
  Phase_Type& ph = Phases(k);
  line.assign(Line_Width, ' ');
  if (!read_data_record(line)) {
    set_error({phase_message(" Error reading the symmetry lines of phase: ", k)});
    return false;
  }
  if (ph.N_Sym_Lines < Max_Sym_Lines) lsu::assign_text(ph.Sym_Lines(++ph.N_Sym_Lines), line);
  return true;
}

// A DSYM or MSYM line: the moment rotation and the real after its last comma.
bool read_moment_line(int k, mat3<int>& m, float& phase) {
  std::string line;
  if (!read_symmetry_line(k, line)) return false;
  int time_inversion = 0;
  sym::read_msymm(line, m, time_inversion);
  if (sym::err_symm) {
    set_error({phase_message(" Error reading a magnetic or displacement operator of phase: ", k),
               " '" + lsu::trim(line) + "'"});
    return false;
  }
  const std::size_t comma = lsu::trim(line).rfind(',');
  phase = 0.0f;
  if (comma != std::string::npos) runtime_format::read_list(line.substr(comma + 1), phase);
  return true;
}

// The basis functions of one representation: BASR (and BASI) lines.
bool read_basis_line(int k, std::string_view key, int r, int n, bool imaginary) {
  std::string line;
  if (!read_symmetry_line(k, line)) return false;
  const int nb = Phases(k).N_Bas;
  std::vector<float> values(static_cast<std::size_t>(3 * std::max(nb, 0)));
  if (runtime_format::read_list(from_column(line, 5), std::span<float>(values)) != runtime_iostat::iostat_ok ||
      inadmissible_value(std::span<float>(values)) != 0) {
    set_error({runtime_format::format_line("(a,a,a,i3)", " Error Reading ", key,
                                           "! ...less Basis Functions than asked. Phase: ", k)});
    return false;
  }
  if (nb > 0) Irrep_Basis.Stored = true;
  for (int i = 1; i <= nb; ++i) {
    const vec3<float> v{values[3 * (i - 1)], values[3 * (i - 1) + 1], values[3 * (i - 1) + 2]};
    (imaginary ? Irrep_Basis.Bas_Imag : Irrep_Basis.Bas_Real)(i, r, n) = v;
  }
  return true;
}

// The earlier phases' count of representations: a basis-function phase's
// vectors are stored after those of every earlier one. (Counted by the
// magnetic-matrix fields, which a basis-function phase never reads, a second
// such phase overwrote the first one's vectors; every user of the vectors
// numbers them by the representation counts.)
int earlier_representations(int k) {
  int sum = 0;
  for (int i = 1; i < k; ++i) sum += iabs(Phases(i).Ireps);
  return sum;
}

// ------------------------------------------------------ explicit operators

// Step 8: the header line of explicit symmetry.
bool read_symmetry_header(int k) {
  Phase_Type& ph = Phases(k);
  if (iabs(ph.Jbt) == 15) {
    if (!read_line("iiiii", ph.Nsym, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat)) return false;
  } else if (ph.Isy == -2) {
    if (!read_line("iiiii", ph.Nsym, ph.Cen, ph.Laue, ph.Ireps, ph.N_Bas)) return false;
    if (ph.N_Bas < 0 || ph.N_Bas > Max_Basis_Functions) {
      set_error({runtime_format::format_line("(a,i3,a,i3)", " Too many basis functions in phase ", k,
                                             " -> limited to:", Max_Basis_Functions)});
      return false;
    }
    std::array<int, Max_Basis_Functions> flags{};
    if (!read_line("iiiiiiiiiiii", std::span<int>(flags))) return false;
    for (int i = 1; i <= ph.N_Bas; ++i) ph.Real_Imag(i) = flags[i - 1];
  } else {
    if (!read_line("iiii", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat)) return false;
  }
  if (ph.Isy == 2) ph.MagMat = 1;
  if (!is_magnetic(ph.Jbt)) ph.MagMat = 0;
  if (iabs(ph.Jbt) != 15) ph.DepMat = 0;
  if (ph.Nsym < 0 || ph.Nsym > Max_Sym_Ops) {
    set_error({runtime_format::format_line("(a,i3,a,i4)", " Wrong number of symmetry operators in phase ", k,
                                           " -> limited to:", Max_Sym_Ops)});
    return false;
  }
  if (ph.Isy == -2 && is_magnetic(ph.Jbt) && iabs(ph.Ireps) + earlier_representations(k) >= Max_Irreps + 1) {
    set_error({phase_message(" Too many irreducible representations. Phase: ", k)});
    return false;
  }
  if (ph.Isy != -2 && (ph.MagMat >= Max_Mag_Matrices + 1 || ph.MagMat < 0)) {
    set_error({phase_message(" Too many magnetic rotation matrices in phase ", k)});
    return false;
  }
  if (ph.DepMat >= Max_Mag_Matrices + 1 || ph.DepMat < 0) {
    set_error({phase_message(" Too many atomic shifts rotation matrices in phase ", k)});
    return false;
  }
  return true;
}

// A Shubnikov operator line: the operator and its magnetic matrix.
bool read_shubnikov_line(int k, Operator_Entry& op, bool& numeric, bool& generators, bool first) {
  std::string line;
  if (!read_symmetry_line(k, line)) return false;
  std::string text = lsu::trim(line.substr(0, std::min(line.find('!'), line.size())));
  if (first && lsu::l_case(text).starts_with("gen")) {
    generators = true;
    text = lsu::trim(lsu::adjustl(text.substr(3)));
  }
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = text.find_first_not_of(' ', at);
    if (from == std::string::npos) break;
    const std::size_t to = std::min(text.find(' ', from), text.size());
    words.push_back(text.substr(from, to - from));
    at = to;
  }
  const auto wrong = [&] {
    set_error({runtime_format::format_line("(a,a,a,i3)", " Error in Shubnikov operator: ", text, ", for phase: ", k)});
    return false;
  };
  const auto time_error = [&] {
    set_error({runtime_format::format_line("(a,a,a,i3)", " Error Reading the time inversion part of the operator: ",
                                           text, "  for phase: ", k)});
    return false;
  };
  if (words.size() < 2 || words.size() > 4) return wrong();
  std::string operator_text = words[0];
  int t = 0;
  mat3<int> moment{};
  bool by_matrix = false;
  if (words.size() == 2) {
    const std::size_t comma = operator_text.rfind(',');
    if (comma == std::string::npos ||
        runtime_format::read_list(operator_text.substr(comma + 1), t) != runtime_iostat::iostat_ok)
      return time_error();
    operator_text = operator_text.substr(0, comma);
    numeric = true;
  } else if (runtime_format::read_list(words[1], t) == runtime_iostat::iostat_ok) {
    numeric = true;
  } else {
    if (numeric) return time_error();
    std::string m = words[1];
    if (contains(lsu::l_case(m), "m")) {
      std::string uvw;
      for (const char c : m) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == 'm' || l == ' ') continue;
        uvw += l == 'x' ? 'u' : l == 'y' ? 'v' : l == 'z' ? 'w' : c;
      }
      m = uvw;
    }
    int unused = 0;
    sym::read_msymm(m + ",0.0", moment, unused);
    if (sym::err_symm) return time_error();
    by_matrix = true;
  }
  sym::read_xsym(operator_text, 1, op.rotation, &op.translation);
  if (sym::err_symm) return wrong();
  lsu::assign_text(op.text, operator_text);
  if (!by_matrix) {
    if (t != 1 && t != -1) return time_error();
    const int d = latx_math_3d::determ_a_i(op.rotation);
    for (int e = 0; e < 9; ++e) moment.e[e] = t * d * op.rotation.e[e];
  }
  op.mag[0] = moment;
  op.mag_phase[0] = 0.0f;
  return true;
}

// A text operator line (keyword in columns 1 to 5) and its matrix or basis lines.
bool read_text_operator(int k, int n, Operator_Entry& op, bool& generators, bool first) {
  Phase_Type& ph = Phases(k);
  std::string line;
  if (!read_symmetry_line(k, line)) return false;
  if (first && lsu::l_case(line).starts_with("gen")) generators = true;
  sym::read_xsym(line, 6, op.rotation, &op.translation);
  if (sym::err_symm) {
    set_error({phase_message(" Error in a symmetry operator of phase: ", k), " '" + lsu::trim(line) + "'"});
    return false;
  }
  lsu::assign_text(op.text, lsu::trim(from_column(line, 6)));
  if (ph.Isy == -2 && is_magnetic(ph.Jbt)) {
    const int base = earlier_representations(k);
    for (int i = 1; i <= iabs(ph.Ireps); ++i) {
      const int r = base + i;
      if (n <= Max_Sym_Ops && r <= Max_Irreps) {
        if (!read_basis_line(k, "BASR", r, n, false)) return false;
        if (ph.Ireps < 0 && !read_basis_line(k, "BASI", r, n, true)) return false;
      }
    }
    return true;
  }
  if (iabs(ph.Jbt) == 15)
    for (int j = 0; j < ph.DepMat; ++j)
      if (!read_moment_line(k, op.dep[j], op.dep_phase[j])) return false;
  if (is_magnetic(ph.Jbt))
    for (int j = 0; j < ph.MagMat; ++j)
      if (!read_moment_line(k, op.mag[j], op.mag_phase[j])) return false;
  return true;
}

// A numeric operator line and its matrix lines (Isy 1).
bool read_numeric_operator(int k, Operator_Entry& op) {
  const Phase_Type& ph = Phases(k);
  std::array<int, 9> r{};
  vec3<float>& t = op.translation;
  if (!read_line("iiifiiifiiif", r[0], r[1], r[2], t[0], r[3], r[4], r[5], t[1], r[6], r[7], r[8], t[2])) return false;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) op.rotation(i, j) = r[3 * (i - 1) + (j - 1)];
  sym::get_symsymbi(op.rotation, op.translation, op.text);
  if (iabs(ph.Jbt) == 15)
    for (int j = 0; j < ph.DepMat; ++j)
      if (!read_matrix_line(op.dep[j], op.dep_phase[j])) return false;
  if (is_magnetic(ph.Jbt))
    for (int j = 0; j < ph.MagMat; ++j)
      if (!read_matrix_line(op.mag[j], op.mag_phase[j])) return false;
  return true;
}

// The centring vectors of the current lattice, without the null one.
std::vector<vec3<float>> centring_vectors() {
  std::vector<vec3<float>> v;
  for (int j = 2; j <= sym::Num_Latt_Pts; ++j) v.push_back(latx_math_3d::column(sym::Latt_Vectors, j));
  return v;
}

// True when the operator repeats a stored one shifted by a centring vector,
// translations compared modulo whole cells (x-1/2,y-1/2,z is a copy of x,y,z
// by the C centring as x+1/2,y+1/2,z is).
bool is_centring_copy(const std::vector<Operator_Entry>& stored, const std::vector<int>& index,
                      const Operator_Entry& op, int op_index, const std::vector<vec3<float>>& centring) {
  for (int s = static_cast<int>(stored.size()) - 1; s >= 0; --s) {
    if (index[s] != op_index) continue;
    for (const vec3<float>& c : centring) {
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) {
        const float x = stored[s].translation[i] + c[i] - op.translation[i];
        d += std::abs(x - std::round(x));
      }
      if (d < 1.0e-4f) return true;
    }
  }
  return false;
}

// Stores the operators in the phase's tables.
// Writes v at (j, i) unless the table holds it there already, sign of a zero
// included: a table of the phase's magnetic or displacement matrices that is
// never given another value than its own is then never made.
template <class Table, class V>
void put_value(Table& table, int j, int i, V v) {
  const V held = std::as_const(table)(j, i);
  if (!(held == v) || std::signbit(static_cast<double>(held)) != std::signbit(static_cast<double>(v))) table(j, i) = v;
}

void store_operators(int k, const std::vector<Operator_Entry>& ops, const std::vector<int>& index) {
  Phase_Type& ph = Phases(k);
  const int n = static_cast<int>(ops.size());
  for (int i = 1; i <= n; ++i) {
    const Operator_Entry& op = ops[i - 1];
    ph.Sym_Rot_Index(i) = index[i - 1];
    for (int c = 1; c <= 3; ++c) ph.Sym_Transl(c, i) = op.translation[c - 1];
    lsu::assign_text(ph.Sym_Op_Text(i), lsu::trim(op.text));
    for (int j = 1; j <= Max_Mag_Matrices; ++j) {
      const bool mag = j <= ph.MagMat && ph.Isy != -2, dep = j <= ph.DepMat;
      put_value(ph.Mag_Rot, j, i, mag ? matrix_index(op.mag[j - 1], true) : 0);
      put_value(ph.Mag_Phase, j, i, mag ? op.mag_phase[j - 1] : 0.0f);
      put_value(ph.Dep_Rot, j, i, dep ? matrix_index(op.dep[j - 1], false) : 0);
      put_value(ph.Dep_Phase, j, i, dep ? op.dep_phase[j - 1] : 0.0f);
    }
  }
  ph.Nsym = n;
}

bool read_explicit_operators(int k) {
  Phase_Type& ph = Phases(k);
  sym::latsym(ph.SpG_Symbol);
  if (sym::err_symm) sym::latsym("P");
  const int c = sym::Num_Latt_Pts;
  ph.SFMULT = static_cast<float>(ph.MagMat != 0 ? c : c * ph.Cen);
  ph.F2MULT = ph.MagMat != 0 ? c * c : (c * ph.Cen) * (c * ph.Cen);
  const bool hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
  const std::vector<vec3<float>> centring = centring_vectors();
  // The copies of an operator by the centring of the symbol's lattice letter
  // are left out: the letter gives the centring (Cen_Factor), and a copy
  // listed besides would count every position and structure factor twice.
  // The operator lines of basis functions keep every operator they list.
  const bool test_copies = c >= 2 && ph.Isy != -2;
  std::vector<Operator_Entry> ops;
  std::vector<int> index;
  bool numeric = false, generators = false, warned = false;
  const int given = ph.Nsym;
  for (int n = 1; n <= given; ++n) {
    Operator_Entry op;
    const int slot = static_cast<int>(ops.size()) + 1;
    const bool ok = ph.Isy == 1   ? read_numeric_operator(k, op)
                    : ph.Isy == 2 ? read_shubnikov_line(k, op, numeric, generators, n == 1)
                                  : read_text_operator(k, slot, op, generators, n == 1);
    if (!ok) return false;
    const int r = rotation_index(op.rotation, hexagonal);
    if (n > 1 && test_copies && ph.Isy != 2 && is_centring_copy(ops, index, op, r, centring)) continue;
    if (static_cast<int>(ops.size()) >= Max_Sym_Ops) {
      if (!warned) {
        run_messages::Put_Message(" Warning!!, symmetry op. are possibly wrong!");
        run_messages::Put_Message(" Please, supply your own symmetry operators");
        warned = true;
      }
      continue;
    }
    ops.push_back(op);
    index.push_back(r);
  }
  store_operators(k, ops, index);
  ph.Nsym_In_File = {given, ph.Nsym};
  std::vector<sym::Listed_Operator> listed;
  for (const Operator_Entry& op : ops) listed.push_back({op.rotation, op.translation, op.text});
  ph.Fix_Ops = !generators;
  sym::Set_Listed_SpaceGroup(ph.SpG_Symbol, listed, ph.Cen, generators, ph.Space_Group);
  if (sym::err_symm) {
    set_error({phase_message(" The symmetry operators do not form a space group. Phase: ", k),
               " " + lsu::trim(sym::err_symm_mess)});
    return false;
  }
  return true;
}

// Isy 0: the reduced operators of the group built from the symbol.
void take_group_operators(int k) {
  Phase_Type& ph = Phases(k);
  const sym::Space_Group_Type& g = ph.Space_Group;
  ph.Laue = sym::get_laue_num(g.Laue_Symb);
  ph.Cen = std::max(g.Centre_Kind, 1);
  sym::latsym(g.Latt_Symb);
  const int c = sym::Num_Latt_Pts;
  ph.SFMULT = static_cast<float>(c * ph.Cen);
  ph.F2MULT = (c * ph.Cen) * (c * ph.Cen);
  const std::vector<vec3<float>> centring = centring_vectors();
  std::vector<Operator_Entry> ops;
  std::vector<int> index;
  for (int n = 1; n <= g.Multiplicity; ++n) {
    Operator_Entry op;
    op.rotation = g.SymOp(n).Rot_Mat;
    op.translation = g.SymOp(n).Transl;
    lsu::assign_text(op.text, lsu::trim(g.SymopSymb(n)));
    const int r = rotation_index(op.rotation, g.Hexa_Axes);
    if (n > 1 && c >= 2 && is_centring_copy(ops, index, op, r, centring)) continue;
    if (ph.Cen == 2 && r < 0) continue;
    if (static_cast<int>(ops.size()) >= Max_Sym_Ops) break;
    ops.push_back(op);
    index.push_back(r);
  }
  store_operators(k, ops, index);
}

// The operators of the group with the time-reversal signs given make a
// magnetic group only when each product of two carries the product of their
// signs: the sign of a reduced operator goes to its centring copies, the
// sign of the centre times it to its inversion partners, and the library's
// test of closure names a product whose sign contradicts them.
std::string time_reversal_fault(int k, std::span<const int> signs) {
  const Phase_Type& ph = Phases(k);
  const sym::Space_Group_Type& g = ph.Space_Group;
  const auto sign = [&](int n) { return signs[static_cast<std::size_t>(n - 1)] > 0 ? 1 : -1; };
  std::vector<sym::Sym_Oper_Type> ops;
  std::vector<int> inversions;
  for (int m = 1; m <= g.Multiplicity; ++m) {
    const int r = rotation_index(g.SymOp(m).Rot_Mat, g.Hexa_Axes);
    for (int n = 1; n <= ph.Nsym; ++n) {
      const bool same = ph.Sym_Rot_Index(n) == r;
      if (!same && !(ph.Cen == 2 && ph.Sym_Rot_Index(n) == -r)) continue;
      ops.push_back(g.SymOp(m));
      inversions.push_back(same ? sign(n) : sign(n) * sign(ph.Nsym + 1));
      break;
    }
  }
  return mag::magnetic_group_fault(ops, inversions);
}

// Step 12: the time-reversal signs of the operators of a crystal space group.
bool read_time_reversal(int k) {
  Phase_Type& ph = Phases(k);
  ph.MagMat = 1;
  const int count = ph.Nsym + (ph.Cen != 1 ? 1 : 0);
  std::array<int, 25> signs{};
  if (!read_line(std::string(25, 'i'), std::span<int>(signs))) return false;
  bool zero = count > 25;
  for (int n = 1; n <= std::min(count, 25); ++n) zero = zero || signs[n - 1] == 0;
  if (zero) {
    set_error({runtime_format::format_line("(a,i2,a)",
                                           " Error Reading time reversal symbols! ...please provide +1 or -1 for the first ",
                                           count, " symmetry operators")});
    return false;
  }
  if (const std::string fault = time_reversal_fault(k, signs); !fault.empty()) {
    set_error({lsu::trim(fault).substr(0, Message_Width)});
    add_line_number();
    return false;
  }
  for (int n = 1; n <= count; ++n) ph.Time_Rev(n) = signs[n - 1];
  for (int n = 1; n <= ph.Nsym; ++n) {
    const int t = signs[n - 1] > 0 ? 1 : -1;
    ph.Mag_Rot(1, n) = t * iabs(ph.Sym_Rot_Index(n));
    ph.Mag_Phase(1, n) = 0.0f;
  }
  if (count > ph.Nsym && signs[ph.Nsym] == -1)
    for (int n = 1; n <= ph.Nsym && n + ph.Nsym <= Max_Sym_Ops; ++n) {
      ph.Mag_Rot(1, n + ph.Nsym) = -ph.Mag_Rot(1, n);
      ph.Mag_Phase(1, n + ph.Nsym) = 0.0f;
    }
  return true;
}

// Isy 2, |Jbt| 10: the magnetic space group given by its lines, up to the atom
// header line; the phase's space group is that of the magnetic group.
bool read_magnetic_group_lines(int k) {
  Phase_Type& ph = Phases(k);
  std::string line(Line_Width, ' ');
  for (;;) {
    if (!read_record(line)) {
      set_error({phase_message(" Error reading the magnetic space group lines of phase: ", k)});
      return false;
    }
    if (contains(line, "Atom")) break;
    if (ph.N_Sym_Lines >= Max_Sym_Lines) {
      set_error({phase_message(" Too many magnetic space group lines in phase: ", k)});
      return false;
    }
    lsu::assign_text(ph.Sym_Lines(++ph.N_Sym_Lines), line);
  }
  mag::Read_Magnetic_SpG_From_Lines(std::span<const std::string>(&ph.Sym_Lines(1), ph.N_Sym_Lines), 1,
                                    ph.N_Sym_Lines, Phase_MGp(k), "PCR", "uvw");
  if (mag::err_magnetic) {
    set_error({lsu::trim(mag::err_magnetic_mess).substr(0, Message_Width)});
    return false;
  }
  const mag::Magnetic_Space_Group_Type& g = Phase_MGp(k);
  ph.Cen = g.centre_code == 2 ? 2 : 1;
  ph.F2MULT = g.lattice_point_count + g.anti_translation_count;
  ph.SFMULT = static_cast<float>(ph.F2MULT * ph.Cen);
  Magnetic_To_Space_Group(g, ph.Space_Group);
  return true;
}

}  // namespace

void Read_Phase_Symmetry(int k, std::string& Symbol) {
  Phase_Type& ph = Phases(k);
  lsu::assign_text(ph.SpG_Symbol, Symbol);
  if (ph.Isy == 0) {
    take_group_operators(k);
    if ((iabs(ph.Jbt) == 10 || iabs(ph.Jbt) == 15) && ph.Mag_Symbol_Flag == 1) read_time_reversal(k);
    return;
  }
  ph.Sym_Op_Text.fill(std::string(80, ' '));
  if (read_symmetry_header(k)) read_explicit_operators(k);
}

namespace detail {

bool read_space_group(int k) {
  Phase_Type& ph = Phases(k);
  std::string line(Line_Width, ' ');
  if (!read_data_record(line, false)) {
    lsu::findfmt_error = 100;
    add_error_line(runtime_format::format_line("(a,i2)", "  Error reading the space group symbol of phase ", k));
    return false;
  }
  ph.N_Sym_Lines = 0;
  const bool group_lines = ph.Isy == 2 && iabs(ph.Jbt) == 10;
  if (group_lines) lsu::assign_text(ph.Sym_Lines(++ph.N_Sym_Lines), line);
  std::string symbol(20, ' ');
  lsu::assign_text(symbol, clean_symbol(line.substr(0, 20)));
  if (iabs(ph.Jbt) == 3 && !check_hkl_symbols(k, symbol)) return false;
  ph.Mag_Symbol_Flag = 0;
  if (iabs(ph.Jbt) == 2) {
    Job_Options.Ias = 1;
    if (Job_Options.Dum == 0) Job_Options.Dum = 1;
  } else if (iabs(ph.Jbt) == 10 || iabs(ph.Jbt) == 15) {
    for (int c = 21; c <= 28; ++c)
      if (line.compare(c - 1, 3, "Mag") == 0) ph.Mag_Symbol_Flag = 1;
  }
  lsu::assign_text(ph.SpG_Symbol, symbol);
  if (ph.Isy == 0) {
    const bool hall = lsu::u_case(symbol.substr(0, 4)) == "HALL";
    ph.Hall_Flag = hall ? 1 : 0;
    if (hall) {
      // The phase keeps the Hall symbol itself; the writer puts "HALL " before it.
      lsu::assign_text(ph.SpG_Symbol, lsu::adjustl(symbol.substr(4)));
      sym::Set_SpaceGroup(ph.SpG_Symbol, ph.Space_Group, std::nullopt, std::nullopt, "HAL");
    } else {
      sym::Set_SpaceGroup(symbol, ph.Space_Group);
    }
    if (sym::err_symm) {
      set_error({runtime_format::format_line("(a,i2,a,a)", " Unknown space group of phase ", k, ": ", lsu::trim(symbol)),
                 " " + lsu::trim(sym::err_symm_mess)});
      add_line_number();
      return false;
    }
  } else if (ph.Isy != 2) {
    ph.Hall_Flag = 2;
  }
  // Both moment forms of a magnetic space-group phase (Cartesian +10, spherical -10)
  // take their symmetry from the group lines, as the writer writes them.
  if (group_lines) return read_magnetic_group_lines(k);
  ph.SFMULT = 1.0f;
  ph.F2MULT = 1;
  std::string given = ph.SpG_Symbol;
  Read_Phase_Symmetry(k, given);
  return !failed();
}

}  // namespace detail

}  // namespace control_reader
