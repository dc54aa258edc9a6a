// Completion of a magnetic group given by its complete operator list: the
// centring and anti-centring translations, the centre of symmetry, the
// reduced set and the rebuilt list in canonical order with its texts; the
// translation test of the reduction and the orbit of a point.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_groups_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"

namespace latx_magnetic_groups {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using namespace detail;

namespace {

bool integer_vector(const vec3<float>& v) { return latx_math_general::zbelongv(v); }

vec3<float> difference(const vec3<float>& a, const vec3<float>& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A list of translations as the columns 1..n of a 3 x n array.
latx::barray2<float> as_columns(const std::vector<vec3<float>>& list, bool null_first) {
  // With null_first set, nothing is written to column 1, which stands for the null translation,
  // and the first list entry goes to column 2.
  const int offset = null_first ? 1 : 0;
  latx::barray2<float> columns(3, static_cast<int>(list.size()) + offset);
  for (std::size_t k = 0; k < list.size(); ++k)
    for (int i = 1; i <= 3; ++i) columns(i, static_cast<int>(k) + 1 + offset) = list[k][i - 1];
  return columns;
}

// The phase is held as a float, so it is rounded to give an integer that can be compared exactly
// with +1 or -1.
int time_inversion(const Magnetic_Space_Group_Type& g, int i) { return nint(g.mag_ops(i).phase); }

// Puts the identity without time reversal at position 1; false when the list holds none.
bool identity_first(Magnetic_Space_Group_Type& g) {
  for (int i = 1; i <= g.multiplicity; ++i) {
    // A whole-cell translation still counts as the identity, but one that carries time reversal
    // does not.
    if (!is_identity(g.ops(i).Rot_Mat) || !integer_vector(g.ops(i).Transl) || time_inversion(g, i) != 1) continue;
    if (i != 1) {
      // Position and moment parts are parallel arrays, so both are swapped. The texts can stay
      // where they are because complete_magnetic_group writes them anew from the matrices.
      std::swap(g.ops(1), g.ops(i));
      std::swap(g.mag_ops(1), g.mag_ops(i));
    }
    return true;
  }
  return false;
}

}  // namespace

// A true result with index 0 means a whole-cell vector, which needs no entry in the list; a caller
// that wants the column has to tell this case from a real match.
bool is_listed_translation(const vec3<float>& d, const latx::barray2<float>& list, int count, int& index) {
  index = 0;
  if (integer_vector(d)) return true;
  // The search stops at the columns the array really has, and it honours the array's own lower
  // bounds, so an absent list or too large a count matches nothing more.
  const int held = list.allocated() ? std::min(count, list.extent(2)) : 0;
  const int c0 = list.allocated() ? list.lbound(2) : 1;
  const int r0 = list.allocated() ? list.lbound(1) : 1;
  for (int k = 1; k <= held; ++k) {
    const vec3<float> v{list(r0, c0 + k - 1), list(r0 + 1, c0 + k - 1), list(r0 + 2, c0 + k - 1)};
    // The match is modulo whole cells: d = (-1/2, 1/2, 0) matches a column (1/2, 1/2, 0), since
    // the difference is (1, 0, 0).
    if (integer_vector(difference(v, d))) {
      index = k;
      return true;
    }
  }
  return false;
}

// Works by elimination: operators that follow from the centre or from a translation are marked as
// removed, the survivors become the reduced set, and the full list is then generated from them
// over the old one. Comparing the generated count with the given one tells whether the analysis
// accounts for every operator.
void complete_magnetic_group(Magnetic_Space_Group_Type& group) {
  Magnetic_Space_Group_Type& g = group;
  const int n = g.multiplicity;
  // Returns without raising the error state when there is no operator or an operator array is
  // shorter than the multiplicity.
  if (n < 1 || static_cast<int>(g.ops.size()) < n || static_cast<int>(g.mag_ops.size()) < n) return;
  // The loops below start at 2 and never mark operator 1, so the identity has to be in front
  // before they run.
  if (!identity_first(g)) {
    set_err_magnetic(" The identity is not among the operators of the magnetic group");
    return;
  }
  // The list is the whole group, whose structure the rest works out: a list
  // that products of its operators lead out of is refused, not rebuilt into
  // another group.
  if (const std::string fault = unclosed_product(operators_of(g, n)); !fault.empty()) {
    set_err_magnetic(fault);
    return;
  }
  // Kind 1 holds until an operator with time reversal turns it into 3; an anti-translation then
  // overrides both with 4.
  g.group_kind = 1;
  // One element more than n, so that the flags take the same 1-based index as the operators.
  std::vector<bool> removed(static_cast<std::size_t>(n + 1), false);
  auto gone = [&](int i) { return removed[static_cast<std::size_t>(i)]; };
  auto remove = [&](int i) { removed[static_cast<std::size_t>(i)] = true; };

  // The inversion at the origin without time reversal is the centre.
  int centre = 0;
  for (int i = 2; i <= n && centre == 0; ++i) {
    const vec3<float>& t = g.ops(i).Transl;
    // Only an inversion with a practically null translation qualifies, because the rebuild and the
    // centre text both assume a centre at the origin.
    if (is_inversion(g.ops(i).Rot_Mat) && time_inversion(g, i) == 1 &&
        std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 1.0e-4f)
      centre = i;
  }
  const bool centric = centre != 0;
  const vec3<float> t_c = centric ? g.ops(centre).Transl : vec3<float>{};
  // Marked before the scan of pure translations, which would otherwise meet the centre again.
  if (centric) remove(centre);

  // Pure translations; inversions are products of the centre with them. An
  // inversion of a group without centre stays in the reduced set.
  std::vector<vec3<float>> centrings, anti_centrings;
  for (int i = 2; i <= n; ++i) {
    if (gone(i)) continue;
    const int tau = time_inversion(g, i);
    if (tau < 0) g.group_kind = 3;
    if (is_identity(g.ops(i).Rot_Mat)) {
      if (tau != 1)
        anti_centrings.push_back(g.ops(i).Transl);
      else if (!integer_vector(g.ops(i).Transl))
        centrings.push_back(g.ops(i).Transl);
      remove(i);
    } else if (centric && is_inversion(g.ops(i).Rot_Mat)) {
      remove(i);
    }
  }
  g.lattice_translations = as_columns(centrings, true);
  g.lattice_point_count = static_cast<int>(centrings.size()) + 1;
  if (!anti_centrings.empty()) g.group_kind = 4;
  g.anti_translations = as_columns(anti_centrings, false);
  g.anti_translation_count = static_cast<int>(anti_centrings.size());
  // Same centrings without the null column, because is_listed_translation already accepts
  // whole-cell vectors by itself.
  const latx::barray2<float> centring_list = as_columns(centrings, false);
  const int n_centrings = static_cast<int>(centrings.size());
  const int n_anti = static_cast<int>(anti_centrings.size());

  // Reduction: one operator per rotation modulo the translations (and the centre).
  for (int i = 2; i < n; ++i) {
    if (gone(i)) continue;
    for (int j = i + 1; j <= n; ++j) {
      if (gone(j)) continue;
      // d is the translation left over once the rotations agree, directly or through the centre.
      // The centre times {R|t} is {-R|t_c - t}: for -x,y+1/2,-z it gives x,-y-1/2,z, so a listed
      // x,-y+1/2,z leaves d = (0, -1, 0), a whole cell, and is removed.
      vec3<float> d{};
      if (g.ops(j).Rot_Mat == g.ops(i).Rot_Mat)
        d = difference(g.ops(j).Transl, g.ops(i).Transl);
      else if (centric && g.ops(j).Rot_Mat == negated(g.ops(i).Rot_Mat))
        d = difference(difference(t_c, g.ops(i).Transl), g.ops(j).Transl);
      else
        continue;
      int index = 0;
      if (is_listed_translation(d, centring_list, n_centrings, index) ||
          is_listed_translation(d, g.anti_translations, n_anti, index))
        remove(j);
    }
  }

  std::vector<Sym_Oper_Type> ops;
  std::vector<Mag_Sym_Oper_Type> mags;
  for (int i = 1; i <= n; ++i) {
    if (gone(i)) continue;
    ops.push_back(g.ops(i));
    mags.push_back(g.mag_ops(i));
  }
  const int m = static_cast<int>(ops.size());
  // The survivors move to the front in their old order, with the identity still first. Positions
  // after m hold old entries until the rebuild overwrites them.
  for (int k = 1; k <= m; ++k) {
    g.ops(k) = ops[static_cast<std::size_t>(k - 1)];
    g.mag_ops(k) = mags[static_cast<std::size_t>(k - 1)];
  }
  g.reduced_op_count = m;

  // Rebuild: centre products, centring copies, anti-centring copies.
  const int base = centric ? 2 * m : m;
  const int rebuilt = base * (g.lattice_point_count + g.anti_translation_count);
  int next = m;
  auto append = [&](const mat3<int>& r, const vec3<float>& t, const Mag_Sym_Oper_Type& mag) {
    // next goes on counting past n, but nothing is written there, since the arrays are only known
    // to hold n operators.
    if (++next > n) return;
    g.ops(next).Rot_Mat = r;
    g.ops(next).Transl = reduced(t);
    g.mag_ops(next) = mag;
  };
  if (centric) {
    g.centre_code = 2;
    lsu::assign_text(g.centre_text, "Centric (-1 at origin)");
    // The moment part is copied unchanged: an axial moment is not affected by the inversion, and
    // this centre carries no time reversal.
    for (int k = 1; k <= m; ++k) append(negated(g.ops(k).Rot_Mat), difference(t_c, g.ops(k).Transl), g.mag_ops(k));
  } else {
    g.centre_code = 1;
    lsu::assign_text(g.centre_text, "Acentric");
  }
  // Column 1 is the null translation, whose copy is the base block itself, so the copies start at
  // column 2. The centre products must already be in place, as they are part of the block being
  // copied.
  for (int c = 2; c <= g.lattice_point_count; ++c)
    for (int k = 1; k <= base; ++k) {
      const vec3<float>& t = g.ops(k).Transl;
      append(g.ops(k).Rot_Mat,
             {t[0] + g.lattice_translations(1, c), t[1] + g.lattice_translations(2, c),
              t[2] + g.lattice_translations(3, c)},
             g.mag_ops(k));
    }
  for (int a = 1; a <= g.anti_translation_count; ++a)
    for (int k = 1; k <= base; ++k) {
      const vec3<float>& t = g.ops(k).Transl;
      Mag_Sym_Oper_Type mag = g.mag_ops(k);
      // Matrix and phase change sign together, because the matrix already contains the time
      // inversion.
      mag.rotation = negated(mag.rotation);
      mag.phase = -mag.phase;
      append(g.ops(k).Rot_Mat,
             {t[0] + g.anti_translations(1, a), t[1] + g.anti_translations(2, a), t[2] + g.anti_translations(3, a)},
             mag);
    }
  // A mismatch raises the error but does not stop the routine: the texts are still written for the
  // n operators, so callers have to test err_magnetic before using the record.
  if (rebuilt != n) {
    const std::string message = "  Problem! the multiplicity has not been recovered, value of ng=";
    runtime_io::write_list(6, message, rebuilt);
    set_err_magnetic(message + std::to_string(rebuilt) + " (" + std::to_string(n) + " operators given)");
  }

  // A named variable is needed because the symbol routine takes this option by address.
  const bool moment_form = true;
  for (int i = 1; i <= n; ++i) {
    std::string symbol(3 * op_text_width, ' ');
    lcs::get_shubnikov_operator_symbol(g.ops(i).Rot_Mat, g.mag_ops(i).rotation, g.ops(i).Transl, symbol,
                                       &moment_form);
    // The symbol is split at its blanks: the first word is the position text, the second the
    // moment text, and the third is not used.
    std::vector<std::string> words(3, std::string(op_text_width, ' '));
    int count = 0;
    lsu::getword(symbol, words, count);
    lsu::init_err_string();
    lsu::assign_text(g.op_texts(i), words[0]);
    lsu::assign_text(g.mag_op_texts(i), words[1]);
  }
  g.mxmymz_form = true;
}

void magnetic_group_orbit(const vec3<float>& x, const Magnetic_Space_Group_Type& group, int& count,
                          latx::barray2<float>& orbit, latx::barray1<int>* op_index) {
  // At least one column is provided, since x itself is stored even when the group has no
  // operators.
  const int n = std::max(group.multiplicity, 1);
  // An array that is large enough is kept with its own bounds, so columns after count may still
  // hold values from an earlier call.
  if (!orbit.allocated() || orbit.extent(1) < 3 || orbit.extent(2) < n) orbit.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  if (op_index && (!op_index->allocated() || op_index->extent(1) < n)) op_index->allocate(latx::bounds{1, n});
  const int r0 = orbit.lbound(1);
  const int c0 = orbit.lbound(2);
  auto store = [&](int k, const vec3<float>& p, int op) {
    for (int i = 0; i < 3; ++i) orbit(r0 + i, c0 + k - 1) = p[static_cast<std::size_t>(i)];
    if (op_index) (*op_index)(op_index->lbound(1) + k - 1) = op;
  };
  count = 1;
  // Operator 1 is taken to be the identity, which is why x is stored without applying it and the
  // loop starts at 2.
  store(1, x, 1);
  const int held = std::min(group.multiplicity, static_cast<int>(group.ops.size()));
  for (int j = 2; j <= held; ++j) {
    const vec3<float> y = reduced(lcs::applyso(group.ops(j), x));
    bool known = false;
    for (int k = 1; k <= count && !known; ++k) {
      const vec3<float> p{orbit(r0, c0 + k - 1), orbit(r0 + 1, c0 + k - 1), orbit(r0 + 2, c0 + k - 1)};
      // Positions are compared modulo whole cells only, so those related by a centring translation
      // stay distinct. This also covers an x outside the cell: with x = (1.2, 0, 0) a mirror
      // x,-y,z gives (0.2, 0, 0), which is recognised as x.
      known = lcs::lattice_trans(difference(y, p), "P");
    }
    // Only the first operator that reaches a position is recorded for it.
    if (!known) store(++count, y, j);
  }
}

}  // namespace latx_magnetic_groups
