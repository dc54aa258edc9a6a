// The reader of magnetic phase blocks: the block is located, the records
// sized, the keyword lines of the magnetic symmetry read (model, field,
// lattice, propagation vectors, irreducible representations, Shubnikov
// group, operators, magnetic operators, basis functions), and the operators
// completed with their inverses and lattice translations.
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_magnetic_structures_internal.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"

namespace latx_magnetic_structures {

namespace lcs = latx_crystallographic_symmetry;
namespace lmg = latx_magnetic_groups;
namespace lsu = latx_string_utilities;
using namespace detail;
using latx_math_3d::mat3;

namespace detail {

std::string current_line(const phase_reading& r, int k) {
  std::string s = r.lines.line(k);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The fixed width lets callers cut a field such as substr(4, 40) without testing the length,
  // even on a line that holds the keyword alone.
  return lsu::fit_width(lsu::adjustl(s), phase_line_width);
}

// Used where case carries meaning, as in space-group and Shubnikov symbols; keywords are matched
// on the lower-cased line.
std::string preserved_line(const phase_reading& r, int k) {
  return lsu::fit_width(lsu::adjustl(r.lines.line(k)), phase_line_width);
}

bool comment_line(const phase_reading& r, int k) {
  const std::string s = current_line(r, k);
  return s.starts_with('!') || s.starts_with('#');
}

bool passed_over(const phase_reading& r, int k) { return lsu::is_blank(r.lines.line(k)) || comment_line(r, k); }

// Columns count from 1 on the left-adjusted line, so column 6 of a "kvect" line is the character
// right after the keyword. A column past the end gives an empty string.
std::string from_column(const phase_reading& r, int k, int c) {
  const std::string s = current_line(r, k);
  return c >= 1 && static_cast<std::size_t>(c) <= s.size() ? s.substr(static_cast<std::size_t>(c - 1)) : std::string();
}

}  // namespace detail

namespace {

// Upper limits of the values accepted from a block. The handlers test them before they store,
// because they also size the local buffers.
constexpr int max_kvectors = 12;
constexpr int max_irreps = 4;
constexpr int max_basis = 12;
constexpr int max_basis_ops = 48;

bool read_ok(int iostat) { return iostat == runtime_iostat::iostat_ok; }

std::string two_numbers(std::string_view a, int n1, std::string_view b, int n2) {
  return runtime_format::format_line("(2(a,i3))", a, n1, b, n2);
}

// The switches and counters of the symmetry lines of one reading.
struct symmetry_state {
  int n_op = 0;
  // Counts the magnetic operators of the current "symm" line and restarts at each one, so after
  // the pass it holds the count of the last operator, which becomes mag_ops_per_op.
  int n_mag = 0;
  // Counts the "basr" entries under the current operator; the running number is the representation
  // an entry belongs to.
  int n_rep = 0;
  int n_k = 0;
  // The switches below open and close keywords. A line whose switch is closed is passed over
  // without an error; this one closes after the first run of "kvect" lines.
  bool kvect_allowed = true;
  // Open between an "irreps" line and the end of the "icomp" lines, whose lengths depend on the
  // counts read there.
  bool reps_read = false;
  // Once a group symbol has been read, later "symm", "msym" and "basr" lines are ignored.
  bool shubnikov_read = false;
  bool magnetic_allowed = false;
  bool basis_allowed = false;
  Shubnikov_Group_Type shubnikov;
};

// The block between the opening and the closing line; false when either is missing.
bool locate(phase_reading& r, int first, int last) {
  for (int k = first; k <= last; ++k) {
    // This test sees the raw line, so it catches a mark in the first column; an indented comment
    // simply fails the keyword tests below.
    if (r.lines.line(k).starts_with('!') || r.lines.line(k).starts_with('#')) continue;
    const std::string s = current_line(r, k);
    // A second opening line before the end replaces the first, so the block is the one nearest to
    // its closing line. The scan stops at the first "end_mag", and one that comes before any
    // opening line makes the search fail.
    if (s.starts_with("mag_structure")) r.open = k;
    if (s.starts_with("end_mag")) {
      r.close = k;
      break;
    }
  }
  return r.open != 0 && r.close != 0;
}

// Sizes the operator arrays and the atom list from the lines of the block:
// room for the inverses, and for the longest run of "msym" lines after a "symm" line.
void size_records(phase_reading& r) {
  int n = 0, m = 0;
  for (int k = r.open; k <= r.close; ++k) {
    if (!current_line(r, k).starts_with("symm")) continue;
    ++n;
    int run = 0;
    // Comment lines are stepped over without being counted, while a blank line or another keyword
    // ends the run, just as in run_block. Two operators followed by 2 and 3 "msym" lines give m =
    // 3.
    for (int j = k + 1; j < r.close && (comment_line(r, j) || current_line(r, j).starts_with("msym")); ++j)
      if (!comment_line(r, j)) ++run;
    m = std::max(m, run);
  }
  Magnetic_Structure_Type& mgp = r.mgp;
  if (n >= 1) {
    // Twice the number of operators read: operator i keeps its place and its inverse goes to n +
    // i, if the structure turns out to be centrosymmetric.
    mgp.op_texts = lcs::blank_texts(2 * n, 40);
    mgp.ops = latx::barray1<lcs::Sym_Oper_Type>(2 * n);
    if (m >= 1) {
      mgp.mag_op_texts = lmg::blank_text_table(2 * n, m, 40);
      mgp.mag_ops = latx::barray2<lmg::Mag_Sym_Oper_Type>(2 * n, m);
    }
  }
  int atoms = 0;
  for (int k = r.open; k <= r.close; ++k)
    if (current_line(r, k).starts_with("matom")) ++atoms;
  // The list gets its final size from a count of the "matom" lines before any of them is read.
  latx_atoms::Allocate_mAtom_List(atoms, r.am);
  if (r.domains) {
    *r.domains = S_Domain_Set_Type{};
    // Without "magdom" lines there is a single domain: the identity matrix with population 1.
    r.domains->domain_count = 1;
    r.domains->domain_matrix(1) = latx_math_3d::identity3<int>();
    r.domains->population(1, 1) = 1.0f;
  }
}

bool read_kvectors(phase_reading& r, symmetry_state& st, int& l) {
  auto handle = [&](int k) {
    // The counter rises before the test, so a 13th vector is refused before anything is written to
    // column 13.
    if (++st.n_k > max_kvectors) return fail(" Too many propagation vectors, the maximum allowed is 12! ");
    vec3<float> v{};
    if (!read_ok(runtime_format::read_list(from_column(r, k, 6), v[0], v[1], v[2])))
      return fail(" Error reading propagation vectors");
    for (int i = 1; i <= 3; ++i) r.mgp.kvectors(i, st.n_k) = v[static_cast<std::size_t>(i - 1)];
    return true;
  };
  if (!run_block(r, l, "kvect", handle)) return false;
  st.kvect_allowed = false;
  return true;
}

bool read_irreps_line(phase_reading& r, symmetry_state& st, int l) {
  Magnetic_Structure_Type& mgp = r.mgp;
  const std::string text = from_column(r, l, 7);
  int count = 0;
  // The count is read alone first, since it sets how many numbers the second read may ask for; its
  // range must hold before it sizes the span over counts.
  if (!read_ok(runtime_format::read_list(text, count)) || count < 0 || count > max_irreps)
    return fail(" Error reading number of irreducible representations");
  mgp.irrep_count = count;
  std::array<int, max_irreps> counts{};
  int repeated = 0;
  // The same text is read again from the start, so the leading count comes first and goes to
  // repeated. "irreps 2 3 -6" gives count = 2 and the counts 3 and -6, the second standing for six
  // functions with imaginary parts.
  if (!read_ok(runtime_format::read_list(text, repeated, std::span<int>(counts.data(), static_cast<std::size_t>(count)))))
    return fail(" Error reading number of basis functions of irreducible representations");
  for (int i = 1; i <= count; ++i) {
    if (std::abs(counts[static_cast<std::size_t>(i - 1)]) > max_basis)
      return fail(" Error reading number of basis functions of irreducible representations");
    mgp.basis_counts(i) = counts[static_cast<std::size_t>(i - 1)];
  }
  st.reps_read = true;
  return true;
}

bool read_indicators(phase_reading& r, symmetry_state& st, int& l) {
  int rep = 0;
  auto handle = [&](int k) {
    const std::string failure =
        " Error reading real/imaginary indicators of BF coeff. of irreducible representations";
    // Successive "icomp" lines belong to representations 1, 2 and so on; one line more than there
    // are representations is an error.
    if (++rep > std::min(r.mgp.irrep_count, max_irreps)) return fail(failure);
    const int n = std::abs(r.mgp.basis_counts(rep));
    std::array<int, max_basis> indicators{};
    // Exactly as many indicators are requested as the representation has basis functions, whatever
    // the sign of its count.
    if (!read_ok(runtime_format::read_list(from_column(r, k, 6),
                                           std::span<int>(indicators.data(), static_cast<std::size_t>(n)))))
      return fail(failure);
    for (int b = 1; b <= n; ++b) r.mgp.coef_indicators(b, rep) = indicators[static_cast<std::size_t>(b - 1)];
    return true;
  };
  if (!run_block(r, l, "icomp", handle)) return false;
  st.reps_read = false;
  return true;
}

bool read_shubnikov(phase_reading& r, symmetry_state& st, int l) {
  const std::string line = preserved_line(r, l);
  // The symbol starts after the nine characters of the keyword.
  const std::string symbol = lsu::fit_width(lsu::adjustl(line.size() > 9 ? line.substr(9) : std::string()), 30);
  // The group builder also fills a magnetic structure; a scratch one takes that output so that the
  // structure being read is left alone.
  Magnetic_Structure_Type scratch;
  lmg::Shubnikov_Group_From_Symbol(symbol, st.shubnikov, scratch);
  // The outcome is kept before the symmetry error state is cleared. If the flag stayed set,
  // read_operator_texts would take it for a failure of its first operator.
  const bool built = !lcs::err_symm && st.shubnikov.space_group.Multiplicity > 0;
  lcs::init_err_symm();
  // A message already raised by the group builder is kept instead of being replaced by the general
  // one below.
  if (lmg::err_magnetic) return false;
  if (!built) return fail(" Error reading the Shubnikov group symbol: " + lsu::trim(symbol));
  st.shubnikov_read = true;
  return true;
}

void read_symm_line(phase_reading& r, symmetry_state& st, int l) {
  ++st.n_op;
  // Forty characters after the keyword, the width of the stored texts. The index stays within the
  // array because size_records counted these same lines.
  lsu::assign_text(r.mgp.op_texts(st.n_op), lsu::trim(current_line(r, l).substr(4, 40)));
  // Each operator starts its own numbering of magnetic operators and representations and opens
  // both kinds of line again.
  st.n_mag = 0;
  st.n_rep = 0;
  st.magnetic_allowed = true;
  st.basis_allowed = true;
}

bool read_msym_block(phase_reading& r, symmetry_state& st, int& l) {
  auto handle = [&](int k) {
    ++st.n_mag;
    // The table was sized from "msym" lines that directly follow a "symm" line. Lines placed
    // elsewhere, say after a "basr" block, may not be covered, so the size is tested before the
    // write.
    if (!r.mgp.mag_op_texts.allocated() || st.n_mag > r.mgp.mag_op_texts.extent(2))
      return fail(" Error reading symmetry: too many magnetic operators for operator #" + std::to_string(st.n_op));
    lsu::assign_text(r.mgp.mag_op_texts(st.n_op, st.n_mag), lsu::trim(current_line(r, k).substr(4, 40)));
    return true;
  };
  if (!run_block(r, l, "msym", handle)) return false;
  // One run per operator: further "msym" lines are passed over until the next "symm" line opens
  // them again.
  st.magnetic_allowed = false;
  return true;
}

// Reads |b| vectors of three reals from column 5 of line k.
bool read_basis_parts(const phase_reading& r, int k, int n, std::array<float, 3 * max_basis>& parts) {
  parts.fill(0.0f);
  return read_ok(runtime_format::read_list(from_column(r, k, 5),
                                           std::span<float>(parts.data(), static_cast<std::size_t>(3 * n))));
}

bool read_basis_block(phase_reading& r, symmetry_state& st, int& l) {
  Magnetic_Structure_Type& mgp = r.mgp;
  // The line number is taken by reference because an entry may use two lines: after a BASI line
  // has been read, run_block goes on from the line that follows it.
  auto handle = [&](int& k) {
    ++st.n_rep;
    if (st.n_rep > std::min(mgp.irrep_count, max_irreps) || st.n_op > max_basis_ops)
      return fail(two_numbers(" Error reading basis fuctions (BASR) of irrep ", st.n_rep, " for symmetry operator # ",
                              st.n_op));
    const int b = mgp.basis_counts(st.n_rep);
    const int n = std::abs(b);
    // Both buffers start at zero, so the imaginary parts are zero for a representation with a
    // positive count.
    std::array<float, 3 * max_basis> real_parts{}, imaginary_parts{};
    if (!read_basis_parts(r, k, n, real_parts))
      return fail(two_numbers(" Error reading basis fuctions (BASR) of irrep ", st.n_rep, " for symmetry operator # ",
                              st.n_op));
    if (b < 0) {
      // The BASI line has to come directly after its BASR line and inside the block; not even a
      // comment may stand between them.
      if (k + 1 >= r.close || !current_line(r, k + 1).starts_with("basi"))
        return fail(two_numbers(" Lacking BASI keyword of irrep ", st.n_rep, " for symmetry operator # ", st.n_op));
      ++k;
      if (!read_basis_parts(r, k, n, imaginary_parts))
        return fail(two_numbers(" Error reading basis fuctions (BASI) of irrep ", st.n_rep,
                                " for symmetry operator # ", st.n_op));
    }
    for (int j = 1; j <= n; ++j)
      for (int c = 0; c < 3; ++c) {
        // Position of component c of function j in the flat buffer: j = 2 and c = 1 give 4, the
        // fifth number on the line.
        const std::size_t e = static_cast<std::size_t>(3 * (j - 1) + c);
        mgp.basis_functions(st.n_rep, st.n_op, j)[static_cast<std::size_t>(c)] =
            latx_math_3d::cmpl_sp(real_parts[e], imaginary_parts[e]);
      }
    return true;
  };
  if (!run_block(r, l, "basr", handle)) return false;
  st.basis_allowed = false;
  return true;
}

// One line of the main pass; l may move to the last line of a block.
bool read_line(phase_reading& r, symmetry_state& st, int& l, const Cell_Type* cell) {
  Magnetic_Structure_Type& mgp = r.mgp;
  const std::string s = current_line(r, l);
  // Dispatch goes by the start of the lower-cased line. Some tests also ask for an open switch,
  // and a line that matches nothing falls through to the last return and is skipped, so unknown
  // keywords raise no error.
  if (s.starts_with("magmod")) {
    std::string word(30, ' ');
    if (!read_ok(runtime_format::read_list(from_column(r, l, 8), word)))
      return fail(" Error reading magnetic model name in magnetic phase");
    lsu::assign_text(mgp.model_name, lsu::adjustl(word));
    return true;
  }
  if (s.starts_with("mag_field")) {
    float field = 0.0f;
    vec3<float> direction{};
    if (!read_ok(runtime_format::read_list(from_column(r, l, 10), field, direction[0], direction[1], direction[2])))
      return fail(" Error reading magnetic field in magnetic phase");
    r.am.field_strength = field;
    r.am.field_dir = direction;
    // A field above this threshold marks the structure as induced, which later makes
    // field_induced_symmetry replace the operators of the block.
    if (field > 1.0e-4f) r.am.suscept = true;
    return true;
  }
  if (s.starts_with("lattice")) {
    std::string word(2, ' ');
    if (!read_ok(runtime_format::read_list(from_column(r, l, 9), word)))
      return fail(" Error reading lattice type in magnetic phase");
    // A leading minus means a centre of symmetry: "-f" gives centre code 2 and lattice F, while
    // "p" gives code 1 and lattice P.
    word = lsu::u_case(lsu::adjustl(word));
    mgp.centre_code = word[0] == '-' ? 2 : 1;
    mgp.lattice_symbol = std::string(1, word[0] == '-' ? word[1] : word[0]);
    return true;
  }
  if (s.starts_with("spherical")) {
    lsu::assign_text(mgp.moment_frame, "Spherical_Frame");
    // A missing cell raises the error state, yet the pass goes on; a caller learns of it from
    // err_magnetic.
    if (!cell)
      lmg::set_err_magnetic(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
    return true;
  }
  if (s.starts_with("magcent")) {
    mgp.mag_centre_code = 2;
    return true;
  }
  if (s.starts_with("kvect") && st.kvect_allowed) return read_kvectors(r, st, l);
  // Domain lines are read only when the caller passed a domain set; otherwise they are skipped.
  if (s.starts_with("magdom") && r.domains && r.domain_allowed) return read_domain_block(r, l);
  if (s.starts_with("irreps")) return read_irreps_line(r, st, l);
  if (s.starts_with("icomp") && st.reps_read) return read_indicators(r, st, l);
  if (s.starts_with("shubnikov")) return read_shubnikov(r, st, l);
  if (s.starts_with("symm") && !st.shubnikov_read) {
    read_symm_line(r, st, l);
    return true;
  }
  if (s.starts_with("msym") && st.magnetic_allowed && !st.shubnikov_read) return read_msym_block(r, st, l);
  if (s.starts_with("basr") && st.basis_allowed && !st.shubnikov_read) return read_basis_block(r, st, l);
  if (s.starts_with("matom")) return read_atom_line(r, l);
  if (s.starts_with("skp") && r.fourier_allowed) return read_fourier_block(r, l);
  if (s.starts_with("chi")) return read_chi_line(r, l);
  if (s.starts_with("bfcoef") && r.coef_allowed) return read_coefficient_block(r, l);
  return true;
}

// The operators of the space group of a "spgr" line take the place of those
// read, for moments induced by a field; false when the group does not build.
bool field_induced_symmetry(phase_reading& r, symmetry_state& st) {
  // The whole file is searched, not just the magnetic block, and the first space-group line found
  // decides.
  for (int k = 1; k <= r.lines.nlines; ++k) {
    const std::string s = current_line(r, k);
    if (!s.starts_with("spg") && !s.starts_with("spaceg")) continue;
    const std::string text = lsu::trim(preserved_line(r, k));
    const std::size_t blank = text.find(' ');
    // The symbol is what follows the first blank, in its original case; a line with the keyword
    // alone gives an empty symbol.
    const std::string symbol = blank == std::string::npos ? std::string() : lsu::trim(lsu::adjustl(text.substr(blank)));
    Space_Group_Type spg;
    lcs::Set_SpaceGroup(symbol, spg);
    if (lcs::err_symm || spg.Num_Red_Ops < 1) {
      // The message is copied before the error state is reset, and the symbol stands in for it
      // when it is empty.
      const std::string message = lsu::trim(lcs::err_symm_mess);
      lcs::init_err_symm();
      return fail(" Error reading symmetry: " + (message.empty() ? symbol : message));
    }
    Magnetic_Structure_Type& mgp = r.mgp;
    const int n = spg.Num_Red_Ops;
    const int c = spg.Centre_Kind;
    mgp.centre_code = c;
    mgp.mag_centre_code = 1;
    mgp.lattice_symbol = lsu::fit_width(lsu::adjustl(spg.HM_Symb), 1);
    // These counters replace the ones gathered from the block: the reduced operators of the group,
    // one magnetic operator for each, and one propagation vector. Read_Magnetic_Structure copies
    // them afterwards.
    st.n_op = n;
    st.n_mag = 1;
    st.n_k = 1;
    // Leaves room for the inverses when the group is centrosymmetric: 4 operators with code 2 need
    // 8 places, with code 0 or 1 just 4.
    const int size = n * std::max(c, 1);
    mgp.op_texts = lcs::blank_texts(size, 40);
    mgp.ops = latx::barray1<lcs::Sym_Oper_Type>(size);
    mgp.mag_op_texts = lmg::blank_text_table(size, 1, 40);
    mgp.mag_ops = latx::barray2<lmg::Mag_Sym_Oper_Type>(size, 1);
    for (int i = 1; i <= n; ++i) {
      lsu::assign_text(mgp.op_texts(i), spg.SymopSymb(i));
      std::string moment(40, ' ');
      // The magnetic operator is the rotation part alone, hence the zero translation. Its axes are
      // renamed and a zero phase is added, so that a rotation written "-x,y,-z" becomes "-u,v,-w,
      // 0.0", the form read_operator_texts takes apart.
      lcs::get_symsymbi(spg.SymOp(i).Rot_Mat, {0.0f, 0.0f, 0.0f}, moment);
      for (char& ch : moment) ch = ch == 'x' ? 'u' : ch == 'y' ? 'v' : ch == 'z' ? 'w' : ch;
      lsu::assign_text(mgp.mag_op_texts(i, 1), lsu::trim(moment) + ", 0.0");
    }
    return true;
  }
  // With no space-group line in the file the operators of the block stay in force.
  return true;
}

// Reads the operators and magnetic operators from their texts; false when one does not read.
bool read_operator_texts(Magnetic_Structure_Type& mgp) {
  auto symmetry_failure = [] {
    // The text has to be saved before init_err_symm clears the state it comes from.
    const std::string message = lsu::trim(lcs::err_symm_mess);
    lcs::init_err_symm();
    return fail(" Error reading symmetry: " + message);
  };
  for (int i = 1; i <= mgp.reduced_op_count; ++i) {
    lcs::read_xsym(mgp.op_texts(i), 1, mgp.ops(i).Rot_Mat, &mgp.ops(i).Transl);
    if (lcs::err_symm) return symmetry_failure();
    for (int j = 1; j <= mgp.mag_ops_per_op; ++j) {
      lmg::Mag_Sym_Oper_Type& mag = mgp.mag_ops(i, j);
      const std::string& text = mgp.mag_op_texts(i, j);
      int ignored = 0;
      lcs::read_msymm(text, mag.rotation, ignored);
      if (lcs::err_symm) return symmetry_failure();
      // The phase is the field after the last comma: "u,v,w, 0.5" gives 0.5. In "u,v,w" that field
      // is a letter, which does not read as a number, so the phase is 0.
      const std::size_t comma = text.rfind(',');
      float phase = 0.0f;
      if (comma == std::string::npos || !read_ok(runtime_format::read_list(text.substr(comma + 1), phase)))
        phase = 0.0f;
      mag.phase = phase;
    }
  }
  return true;
}

// The inverses of the operators read, for a centrosymmetric crystal structure.
void add_inverses(Magnetic_Structure_Type& mgp) {
  const int n = mgp.reduced_op_count;
  for (int i = 1; i <= n; ++i) {
    lcs::Sym_Oper_Type& inverse = mgp.ops(n + i);
    const lcs::Sym_Oper_Type& op = mgp.ops(i);
    // Inversion at the origin negates both rotation and translation, and the translation is
    // brought back into the cell: (0.25, 0.5, 0) becomes (0.75, 0.5, 0).
    for (int e = 0; e < 9; ++e) inverse.Rot_Mat.e[e] = -op.Rot_Mat.e[e];
    const latx::barray1<float> t = latx_math_general::modulo_lat(
        vec3<float>{-op.Transl[0], -op.Transl[1], -op.Transl[2]});
    inverse.Transl = {t(1), t(2), t(3)};
    std::string text(40, ' ');
    lcs::get_symsymbi(inverse.Rot_Mat, inverse.Transl, text);
    mgp.op_texts(n + i) = text;
    for (int j = 1; j <= mgp.mag_ops_per_op; ++j) {
      lmg::Mag_Sym_Oper_Type mag = mgp.mag_ops(i, j);
      // Without a magnetic centre the inverse gets the negated magnetic rotation and phase; with
      // one it takes both over unchanged.
      if (mgp.mag_centre_code == 1) {
        for (int e = 0; e < 9; ++e) mag.rotation.e[e] = -mag.rotation.e[e];
        mag.phase = -mag.phase;
      }
      mgp.mag_ops(n + i, j) = mag;
    }
  }
}

// The lattice translations of the lattice symbol.
void set_lattice(Magnetic_Structure_Type& mgp) {
  struct centring {
    char letter;
    std::vector<vec3<float>> vectors;
  };
  static const std::vector<centring> centrings = {
      {'A', {{0.0f, 0.5f, 0.5f}}},
      {'B', {{0.5f, 0.0f, 0.5f}}},
      {'C', {{0.5f, 0.5f, 0.0f}}},
      {'I', {{0.5f, 0.5f, 0.5f}}},
      {'R', {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}}},
      {'F', {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}}}};
  // The origin is point 1 and keeps its zero column, so the centring vectors fill the columns from
  // 2 on. F ends with 4 points, R with 3, and a letter that is not in the table, such as P, with
  // 1.
  mgp.lattice_point_count = 1;
  mgp.lattice_translations.fill(0.0f);
  const char letter = lsu::u_case(lsu::fit_width(mgp.lattice_symbol, 1))[0];
  for (const centring& c : centrings) {
    if (c.letter != letter) continue;
    for (const vec3<float>& v : c.vectors) {
      ++mgp.lattice_point_count;
      for (int i = 1; i <= 3; ++i) mgp.lattice_translations(i, mgp.lattice_point_count) = v[static_cast<std::size_t>(i - 1)];
    }
  }
}

}  // namespace

void Read_Magnetic_Structure(const File_List_Type& lines, int& first_line, int& last_line,
                             Magnetic_Structure_Type& mgp, mAtom_List_Type& am, Shubnikov_Group_Type* shub,
                             S_Domain_Set_Type* domains, const Cell_Type* cell) {
  // The outputs are reset before anything is looked for, so a failed reading leaves no data of an
  // earlier one in them.
  mgp = Magnetic_Structure_Type{};
  am = mAtom_List_Type{};
  am.field_dir = {0.0f, 0.0f, 0.0f};
  if (shub) *shub = Shubnikov_Group_Type{};
  if (domains) *domains = S_Domain_Set_Type{};
  lmg::init_err_magnetic();
  // The line count is held to what the array has room for, which keeps the search inside it.
  const int count = lines.line.allocated() ? std::min(lines.nlines, lines.line.extent(1)) : 0;
  // Zero asks for the default range, the whole file. On return both arguments hold the lines of
  // the block, or 0 for a line that was not found.
  if (first_line == 0) first_line = 1;
  if (last_line == 0) last_line = count;
  // The cell is kept from one reading to the next: a call without a cell leaves the previous one
  // in place.
  if (cell) reader_cell = {cell->lengths, cell->Orth_Cr_cel};

  phase_reading r{lines, 0, 0, mgp, am, domains};
  const bool found = locate(r, std::max(first_line, 1), std::min(last_line, count));
  first_line = r.open;
  last_line = r.close;
  if (!found) {
    lmg::set_err_magnetic(" No magnetic phase found in file!");
    return;
  }
  lmg::Init_Magnetic_Structure(mgp);
  // Sizing scans the block once before the main pass, whose handlers write into arrays that
  // already have their final extent.
  size_records(r);

  symmetry_state st;
  for (int l = r.open + 1; l < r.close; ++l) {
    if (passed_over(r, l)) continue;
    // The handlers move l to the last line they used, so the loop goes on right after a block. On
    // false the error state is set and the outputs stay partly filled.
    if (!read_line(r, st, l, cell)) return;
  }

  // Comes before the counters are copied, because it may replace both the operator tables and the
  // counts in st.
  if (am.suscept && !field_induced_symmetry(r, st)) return;
  set_form_factor_rows(am);
  mgp.mag_ops_per_op = st.n_mag;
  mgp.reduced_op_count = st.n_op;
  mgp.kvec_count = st.n_k;
  // The order matters from here on: the texts are turned into matrices first, and the inverses are
  // then derived from those matrices and from reduced_op_count.
  if (!read_operator_texts(mgp)) return;
  if (mgp.centre_code == 2) add_inverses(mgp);
  set_lattice(mgp);
  // Four reduced operators on an F lattice give 4 * 4 = 16 general positions, or 32 with a centre
  // at the origin. A centre code other than 1 or 2 gives 0.
  mgp.multiplicity = mgp.centre_code == 1   ? mgp.reduced_op_count * mgp.lattice_point_count
                     : mgp.centre_code == 2 ? 2 * mgp.reduced_op_count * mgp.lattice_point_count
                                            : 0;
  if (!shub) return;
  // Asking for the group makes a "shubnikov" line compulsory: without one the error state is
  // raised, although the structure and the atoms have been read in full.
  if (st.shubnikov_read)
    *shub = st.shubnikov;
  else
    lmg::set_err_magnetic(" Shubnikov Group has not been provided ");
}

}  // namespace latx_magnetic_structures
