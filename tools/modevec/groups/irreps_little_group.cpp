// The little group G_k: the coset representatives that leave k unchanged up
// to a reciprocal-lattice vector, generators chosen in a fixed order of
// preference so that every step of the chain has index 2 or 3, G_k rebuilt
// from them, its irreps built, and the result copied into the program-wide
// records.
#include "irreps_little_group.h"

#include <cmath>
#include <string>

#include "irreps_records.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace irreps_little_group {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using latx_math_3d::mat3;

namespace {

// Together with the determinant this tells the kind of rotation: -1 with +1 is a twofold axis, -3
// with -1 the inversion.
int trace_of(const Seitz_Int_Type& s) { return s(1, 1) + s(2, 2) + s(3, 3); }

// Expansion along the first row in integers, so the comparisons with +1 and -1 are exact.
int determinant_of(const Seitz_Int_Type& s) {
  return s(1, 1) * (s(2, 2) * s(3, 3) - s(2, 3) * s(3, 2)) - s(1, 2) * (s(2, 1) * s(3, 3) - s(2, 3) * s(3, 1)) +
         s(1, 3) * (s(2, 1) * s(3, 2) - s(2, 2) * s(3, 1));
}

mat3<int> rotation_of(const Seitz_Int_Type& s) {
  mat3<int> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = s(i, j);
  return r;
}

vec3<float> translation_of(const Seitz_Int_Type& s) {
  // Column 4 counts 24ths and is not reduced into the cell: 12 gives 0.5, 30 gives 1.25.
  return {static_cast<float>(s(1, 4)) / 24.0f, static_cast<float>(s(2, 4)) / 24.0f,
          static_cast<float>(s(3, 4)) / 24.0f};
}

// "x,-y,z+1/2" of an operator, translation in 24ths.
std::string operator_text(const Seitz_Int_Type& s) {
  std::string text;
  lcs::get_symsymbi(rotation_of(s), translation_of(s), text);
  return lsu::trim(lsu::fit_width(text, 40));
}

// H = kR - k rounded passes the test of the centring of the upper-cased lattice symbol.
bool centring_allows(const vec3<int>& H, const std::string& lattice) {
  // The second character of the symbol chooses the test. A letter with no test below, such as P,
  // accepts every H. The sums may be negative, which is harmless because remainders are compared
  // with 0 only.
  const char c = lattice.size() > 1 ? lattice[1] : ' ';
  const auto even = [](int n) { return n % 2 == 0; };
  if (c == 'A') return even(H[1] + H[2]);
  if (c == 'B') return even(H[0] + H[2]);
  if (c == 'C') return even(H[0] + H[1]);
  // The whole symbol is compared here, so another symbol ending in R gets no test. H = (1,1,0)
  // gives 0 and passes, (1,0,0) gives -1 and fails.
  if (lattice == "HR") return (-H[0] + H[1] + H[2]) % 3 == 0;
  // Two even sums make the third even, so the indices are all even or all odd: (1,1,1) passes,
  // (1,0,0) fails.
  if (c == 'F') return even(H[0] + H[1]) && even(H[1] + H[2]);
  if (c == 'I') return even(H[0] + H[1] + H[2]);
  return true;
}

// The flag of pass p (1 Diagonal, 2 Trace_Zero, 3 Twofold, 4 Not_Generated).
bool pass_flag(int p, const Gk_Flags_Type& f) {
  switch (p) {
    case 1:
      return f.Diagonal;
    case 2:
      return f.Trace_Zero;
    case 3:
      return f.Twofold;
    default:
      return f.Not_Generated;
  }
}

void allocate_work_tables() {
  if (!Irrep_Mod_Work.allocated()) Irrep_Mod_Work.allocate(Max_Work_Dim, Max_Work_Dim, Max_Level_Irreps, 48, 2);
  if (!Irrep_Phase_Work.allocated()) Irrep_Phase_Work.allocate(Max_Work_Dim, Max_Work_Dim, Max_Level_Irreps, 48, 2);
  if (!Char_Mod_Work.allocated())
    Char_Mod_Work.allocate(latx::bounds{1, Max_Level_Irreps}, latx::bounds{1, 48}, latx::bounds{1, 2});
  if (!Char_Phase_Work.allocated())
    Char_Phase_Work.allocate(latx::bounds{1, Max_Level_Irreps}, latx::bounds{1, 48}, latx::bounds{1, 2});
  if (!Irrep_Dim_Work.allocated()) Irrep_Dim_Work.allocate(latx::bounds{1, Max_Level_Irreps}, latx::bounds{1, 2});
  // The tables may still be allocated from before, so they are cleared on every call and not only
  // when new.
  Irrep_Mod_Work.fill(0.0f);
  Irrep_Phase_Work.fill(0.0f);
  Char_Mod_Work.fill(0.0f);
  Char_Phase_Work.fill(0.0f);
  Irrep_Dim_Work.fill(0);
  N_Irreps_Level.fill(0);
  // Modulus 1 with the phase 0 left by the fill is the 1x1 unit matrix of the first element, on
  // level 1, where the chain begins.
  Irrep_Mod_Work(1, 1, 1, 1, 1) = 1.0f;
}

void free_work_tables() {
  Irrep_Mod_Work.deallocate();
  Irrep_Phase_Work.deallocate();
  Char_Mod_Work.deallocate();
  Char_Phase_Work.deallocate();
  Irrep_Dim_Work.deallocate();
}

// Adds entry j of Gk_Ops as the next generator and marks what it generates.
void add_generator(int j, int& next_pos, int& start, int& count) {
  // On entry Gk_Reps(1..start-1) is the group so far; afterwards it reaches next_pos - 1.
  extend_group(Gk_Ops, j, Gk_Reps, next_pos, start);
  // Operators are matched by rotation alone, because a product in Gk_Reps can differ from the
  // listed operator by a lattice translation.
  for (int m = start - 1; m <= next_pos - 1; ++m)
    for (int jj = 2; jj <= N_Gk; ++jj)
      if (same_rotation(Gk_Reps(m), Gk_Ops(jj))) Gk_Flags(jj).Not_Generated = false;
  // The generator stands at the old start, so its position is stored before start moves on. A
  // twofold axis added first is stored as position 2, and the next generator goes to 3.
  Gk_Gen_Pos(++count) = start;
  start = next_pos;
}

}  // namespace

void extend_group(const latx::barray1<Seitz_Int_Type>& ops, int idx, latx::barray1<Seitz_Int_Type>& grp, int& next_pos,
                  int gen_pos) {
  // The order of the group before this generator. It stays fixed while powers are added, so each
  // round appends one coset of N elements.
  const int N = gen_pos - 1;
  const Seitz_Int_Type G = ops(idx);
  Seitz_Int_Type candidate = G;
  int a = next_pos;
  // Each round takes the next power of G and ends when its rotation is already listed. With N = 1
  // and a fourfold G, entries 2 to 4 become G, G^2 and G^3; G^4 has the rotation of entry 1, and
  // next_pos is left at 5.
  while (true) {
    for (int j = 1; j < a; ++j)
      if (same_rotation(candidate, grp(j))) return;
    // A new coset that would run past entry 48 cannot occur in a group of
    // at most 48 rotations; the candidate is then only compared.
    if (a + N - 1 > Max_Cosets) return;
    grp(a) = candidate;
    const int first = a++;
    // Starts at 2 because grp(1) must be the identity, whose product is the candidate just stored.
    for (int j = 2; j <= N; ++j) grp(a++) = seitz_mul(candidate, grp(j));
    // Moved only after a whole coset is written, so the caller never sees a partial one. If G was
    // already present, next_pos is unchanged.
    next_pos = a;
    candidate = seitz_mul(G, grp(first));
  }
}

void little_group_of_k(int unit, const vec3<float>& kvec, int listing_switch, std::string_view label,
                       std::string_view sg_text, bool user_gen, std::optional<std::string_view> itc_symbol) {
  allocate_work_tables();
  for (int i = 0; i <= 49; ++i) Gk_Reps(i) = Seitz_Int_Type{};
  // extend_group relies on the identity being entry 1, so it is placed before any generator is
  // added.
  Gk_Reps(1) = seitz_identity();
  rec::write_to_unit(unit, "  ");
  rec::write_to_unit(unit, "  ");

  int n_gen = 0;
  // This call also fills rec::SpG, whose lattice symbol is read below, so it has to come first.
  coset_representatives(unit, sg_text, listing_switch, Coset_Gen_Pos, n_gen, N_Cosets, Coset_Ops, user_gen, itc_symbol);
  if (rec::Run_Stopped) {
    free_work_tables();
    return;
  }

  std::string lattice = lsu::fit_width(rec::SpG.Bravais_Symb, 2);
  rec::write_to_unit(unit, "  ");
  rec::write_to_unit(unit, " => The lattice symbol is " + lattice);
  // Upper-cased only after printing: the listing keeps the symbol as given, while centring_allows
  // compares capital letters.
  lattice = lsu::u_case(lattice);

  const std::string point = lsu::fit_width(label, 2);
  rec::write_to_unit(unit, "  ");
  rec::write_to_unit(unit, "  ");
  rec::write_to_unit(unit, "  The conventional k-vector is");
  rec::write_to_unit(unit, runtime_format::format_line("(3(3x,f9.5))", kvec[0], kvec[1], kvec[2]));
  rec::write_to_unit(unit, "  ");

  Gk_Gen_Pos(0) = 1;
  for (int j = 1; j <= Max_Cosets; ++j) Gk_Flags(j) = Gk_Flags_Type{};
  // Entry 1 stands for the identity. The loops over Gk_Ops and its flags below start at 2, so the
  // identity is never chosen as a generator.
  Gk_Flags(1).Diagonal = Gk_Flags(1).Proper = true;
  N_Gk = 1;
  rec::write_to_unit(unit, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + point);
  rec::write_to_unit(unit, "");

  int inv_pos = 0;
  for (int n = 2; n <= N_Cosets; ++n) {
    const Seitz_Int_Type& op = Coset_Ops(n);
    bool keeps_k = true;
    vec3<int> H{};
    for (int j = 1; j <= 3; ++j) {
      // Component j of kR - k, with k as a row vector on the left of R. For k = (1/2,0,0) and the
      // inversion, h is (-1,0,0): a primitive lattice keeps the operator, a body-centred one
      // refuses it because the sum is odd.
      const float h = kvec[0] * static_cast<float>(op(1, j)) + kvec[1] * static_cast<float>(op(2, j)) +
                      kvec[2] * static_cast<float>(op(3, j)) - kvec[j - 1];
      H[j - 1] = static_cast<int>(std::lround(h));
      // The components of k must be given precisely. With k = (0.333,0.333,0), a threefold axis
      // whose second component is -k1 - 2 k2 gives -0.999, which misses -1 by 0.001, and the
      // operator is dropped.
      if (std::fabs(h - static_cast<float>(H[j - 1])) >= 0.0001f) keeps_k = false;
    }
    if (!keeps_k || !centring_allows(H, lattice)) continue;
    Gk_Ops(++N_Gk) = op;
    const int tr = trace_of(op);
    const int det = determinant_of(op);
    Gk_Flags_Type& f = Gk_Flags(N_Gk);
    f.Diagonal = op(1, 2) == 0 && op(1, 3) == 0 && op(2, 1) == 0 && op(2, 3) == 0 && op(3, 1) == 0 && op(3, 2) == 0;
    f.Trace_Zero = tr == 0;
    f.Twofold = tr == -1 && det == 1;
    f.Not_Generated = true;
    f.Proper = det > 0;
    if (tr == -3 && det == -1) inv_pos = N_Gk;
  }

  int next_pos = 2, start = 2, count = 0;
  // The pass is the outer loop, so all diagonal rotations are tried before any threefold one. For
  // a fourfold axis the diagonal twofold comes first and the fourfold then adds a step of index 2;
  // starting with the fourfold would make a step of index 4. The 24 rotations of a cube are
  // reached as 2, 4, 12, 24.
  for (int p = 1; p <= 4; ++p)
    for (int j = 2; j <= N_Gk; ++j) {
      const Gk_Flags_Type& f = Gk_Flags(j);
      if (pass_flag(p, f) && f.Not_Generated && f.Proper) add_generator(j, next_pos, start, count);
    }
  // The passes above take proper rotations only. If G_k also has improper operators, the proper
  // ones are half of it, and one improper generator doubles the group to completion. The inversion
  // is preferred; without it the first operator still not generated is taken, in the same order of
  // passes.
  if (next_pos - 1 != N_Gk) {
    int pos = inv_pos;
    for (int p = 1; p <= 4 && pos == 0; ++p)
      for (int j = 2; j <= N_Gk && pos == 0; ++j)
        if (pass_flag(p, Gk_Flags(j)) && Gk_Flags(j).Not_Generated) pos = j;
    if (pos == 0) pos = 2;
    add_generator(pos, next_pos, start, count);
  }
  // Stored before count is raised to 1 below, so for the trivial group N_Gk_Gen stays 0. That
  // tells little_group_irreps there are no generators, while the listing still shows the identity.
  N_Gk_Gen = count;
  if (count == 0) {
    Gk_Gen_Pos(1) = 1;
    count = 1;
  }

  if (count >= 2)
    rec::write_to_unit(unit, runtime_format::format_line("(2a,i1,a)", " The little group can ",
                                                         "be generated from the following ", count, " elements:-"));
  else
    rec::write_to_unit(unit, " The little group can be generated from the following elements: ");
  rec::write_to_unit(unit, "");
  for (int i = 1; i <= count; ++i)
    rec::write_to_unit(
        unit, runtime_format::format_line("(a,i1,a)", "  => GENk(", i, "): ") + operator_text(Gk_Reps(Gk_Gen_Pos(i))));

  int n = 1;
  little_group_irreps(kvec, Gk_Gen_Pos, count, N_Gk, N_Gk_Gen, Gk_Reps, n, Irrep_Level, N_Irreps_Level);
  if (Irreps_Limits_Exceeded) {
    rec::write_both(" => The irreducible representations of G_k exceed the limits of their construction!");
    rec::stop_program();
    free_work_tables();
    return;
  }

  rec::write_to_unit(unit, "");
  rec::write_to_unit(unit, " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + point);
  rec::write_to_unit(unit, "");
  for (int i = 1; i <= n; ++i)
    rec::write_to_unit(unit, runtime_format::format_line("(a,i2,a)", "  Operator of Gk Number(", i, "): ") +
                                 operator_text(Gk_Reps(i)));

  // The two levels are used in turn, so the result may lie on either; everything copied below must
  // come from this one.
  const int L = Irrep_Level;
  rec::N_Irreps = N_Irreps_Level(L);
  rec::N_Oper = n;
  for (int r = 1; r <= rec::N_Irreps; ++r) rec::Irrep_Dim(r) = Irrep_Dim_Work(r, L);
  for (int i = 1; i <= n; ++i) {
    // Entry 1 is the identity with no translation, so this is k.t of operator i, reduced to a
    // fraction of a turn. With kz = 1/2 and tz = 12/24 it is 6 / 24 = 0.25.
    rec::Oper_Phase(i) = k_phase24(kvec, Gk_Reps, i, Gk_Reps, 1) / 24.0f;
    rec::Oper_Rot(i) = rotation_of(Gk_Reps(i));
    rec::Oper_Trans(i) = translation_of(Gk_Reps(i));
    rec::Oper_Name(i) = runtime_format::format_line("(a,i2,a)", "SYMM_K(", i, ")");
    for (int j = 1; j <= rec::N_Irreps; ++j)
      for (int a = 1; a <= Max_Work_Dim; ++a)
        for (int b = 1; b <= Max_Work_Dim; ++b) {
          rec::Irrep_Mod(a, b, j, i) = Irrep_Mod_Work(a, b, j, i, L);
          // From 24ths to turns: 18 becomes 0.75.
          rec::Irrep_Phase(a, b, j, i) = Irrep_Phase_Work(a, b, j, i, L) / 24.0f;
        }
  }
  free_work_tables();
}

}  // namespace irreps_little_group
