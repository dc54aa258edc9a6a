// Bond-valence sums, coordination and distortion of every atom of a
// bond-valence atom list from the coordination record, with the global
// instability indices of the structure: the listing on the caller's unit and
// the summary file.
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bond_valence.h"
#include "latx_bond_valence_internal.h"
#include "latx_geometry.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_bond_valence {

namespace {

namespace lsu = latx_string_utilities;
namespace internal = latx_bond_valence_internal;
using internal::chemical_occupancy;
using internal::chemical_occupancy_std;
using internal::fail;
using internal::sign_of;
using internal::species_of;
using runtime_io::write_formatted;
using runtime_units::write_line;

// A deviation in units of the last decimal shown: nint(scale * deviation).
int last_digits(float deviation, float scale) { return latx::saturated_int(std::round(scale * deviation)); }

// The sums over the accepted bonds of one atom.
struct bond_sums {
  // Zero marks an atom without accepted bonds; Calc_BVS must skip it, because n is the divisor of
  // the means in atom_quantities.
  int n = 0;               // accepted bonds
  // Falls below n when neighbour sites are partly occupied: six neighbours of occupancy 0.5 give n
  // = 6 but n_eff = 3.
  float n_eff = 0.0f;      // sum of the neighbours' chemical occupancies
  float bvs = 0.0f;        // sum of the bond valences
  // Adding squares treats the errors of the bonds as independent; atom_quantities takes the root
  // to get the deviation of the sum.
  float bvs_var = 0.0f;    // sum of their squared deviations
  float sum_b2 = 0.0f;     // sum of the squared bond valences
  float sum_d = 0.0f;      // sum of the distances
  float sum_d2 = 0.0f;     // sum of their squares
  float d_var = 0.0f;      // sum of their squared deviations
  // Each accepted bond overwrites it, so the distance predicted from it represents the whole shell
  // only when the neighbours are of one species.
  int last_species = 0;    // species of the last accepted neighbour
};

// The quantities of one coordinated atom.
struct atom_result {
  // Filled by atom_quantities. distortion is a plain ratio that is scaled by 1.0e4 only when
  // written, while dev_percent already carries its factor of 100.
  float d_mean, d_mean_std, distortion, predicted, single_s, r1, dev_percent, r2, bvs_std;
};

// True when every atom has a species of the list, the pair tables fit the
// species and the coordination record holds the atoms; fails otherwise.
bool calculation_ready(const BVS_Atom_List_Type& A) {
  if (!internal::pair_tables_ready(A)) return false;
  // accepted_bonds reads the shared record with the indices of A.Atoms, so the two must describe
  // the same number of atoms, and the counts must be allocated before any is read.
  if (latx_geometry::Coordination_Info.Num_Atoms != A.Num_Atoms ||
      !latx_geometry::Coordination_Info.Neighbour_Count.allocated()) {
    fail(" The coordination record does not hold the atoms of the bond-valence atom list");
    return false;
  }
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    const int v = species_of(A.Atoms(i));
    // The species number later indexes Radius and the pair tables without another check, so its
    // range 1..N_Species is established here for every atom.
    if (v < 1 || v > A.N_Species) {
      fail(" The Atom " + lsu::fit_width(A.Atoms(i).label, 20) + "has no species of the species list");
      return false;
    }
  }
  return true;
}

void write_heading(int lun, bool user_lines) {
  write_line(lun, "");
  write_line(lun, "  ------------------------------------------------");
  write_line(lun, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
  write_line(lun, "  ------------------------------------------------");
  write_line(lun, "");
  write_line(lun, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
  write_line(lun, user_lines ? "   (read from external conditions)" : "   (data read from internal table)");
  write_line(lun, "");
}

// Species are numbered with the cations first and the anions after them. With two cations and one
// anion the pairs listed are (1,3) and (2,3).
void write_parameters(int lun, const BVS_Atom_List_Type& A) {
  for (int a = 1; a <= A.N_cations; ++a)
    for (int b = A.N_cations + 1; b <= A.N_cations + A.N_anions; ++b) {
      write_formatted(lun, "(2(a,i3,a,a4),2(a,f6.3),a)", "   Type", a, ": ", A.Species(a), " with type", b, ": ",
                      A.Species(b), " d0=", Pair_D0(a, b), "    B0=", Pair_B0(a, b),
                      "   => Reference: " + lsu::trim(internal::reference_text(Pair_Ref(a, b))));
      write_formatted(lun, "(2(a,a,a,f6.3,a))", "   Cation (Eff. radius): ", A.Species(a), "(", A.Radius(a), ")   ",
                      "   Anion  (Eff. radius): ", A.Species(b), "(", A.Radius(b), ")");
      write_line(lun, "");
    }
}

// The accepted bonds of atom i, each listed on lun: neighbours of the other
// sign no farther than the sum of the two radii times the limit factor.
bond_sums accepted_bonds(const BVS_Atom_List_Type& A, int i, float factor, int lun) {
  const latx_geometry::Coordination_Info_Type& ci = latx_geometry::Coordination_Info;
  const Atom_Record_Type& atom = A.Atoms(i);
  const int v = species_of(atom);
  bond_sums s;
  // The first index of the neighbour tables runs over the neighbours and the second is the central
  // atom.
  for (int j = 1; j <= ci.Neighbour_Count(i); ++j) {
    const Atom_Record_Type& other = A.Atoms(ci.Neighbour_Index(j, i));
    const int v_e = species_of(other);
    const float d = ci.Neighbour_Distance(j, i);
    const float sd = ci.Neighbour_Sigma(j, i);
    // Skips pairs of equal sign, so the tables are read only for a cation with an anion, in either
    // order: v may be the anion here, whereas write_parameters always puts the cation first.
    if (sign_of(other.charge) == sign_of(atom.charge)) continue;
    // With radii 0.70 and 1.40 and a factor of 1.2, a neighbour beyond 2.52 is left out. A
    // distance equal to the limit is kept.
    if (d > (A.Radius(v) + A.Radius(v_e)) * factor) continue;
    const float c_e = chemical_occupancy(other);
    const float b0 = Pair_B0(v, v_e);
    // Zachariasen formula: d0 = 1.90, B0 = 0.37 and d = 2.10 give exp(-0.541) = 0.582. A distance
    // equal to d0 gives exactly 1.
    const float s_k = std::exp((Pair_D0(v, v_e) - d) / b0);
    const float b_k = c_e * s_k;
    // Propagates the distance error through the exponential, whose slope is -s/B0; the sign is
    // dropped because the value is only squared or shown as a magnitude. d0, B0 and the occupancy
    // count as exact. For s = 0.582, occupancy 1, sd = 0.01 and B0 = 0.37 it is 0.0157.
    const float sb_k = c_e * s_k * sd / b0;
    ++s.n;
    s.n_eff += c_e;
    s.bvs += b_k;
    s.bvs_var += sb_k * sb_k;
    s.sum_b2 += b_k * b_k;
    s.sum_d += d;
    s.sum_d2 += d * d;
    s.d_var += sd * sd;
    s.last_species = v_e;
    // The scales follow the decimals of the values shown: f8.4 goes with 1.0e4 and f6.3 with 1000,
    // so a distance deviation of 0.0023 prints as (23). Changing a format means changing its scale
    // too.
    write_formatted(lun, "(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)", " (", atom.label, ")-(", other.label, ") :", d, "(",
                    last_digits(sd, 1.0e4f), ")  ", b_k, "(", last_digits(sb_k, 1000.0f), ")");
  }
  return s;
}

// Turns the sums of accepted_bonds into the reported quantities. It needs s.n > 0, which Calc_BVS
// ensures by skipping atoms without bonds.
atom_result atom_quantities(const BVS_Atom_List_Type& A, int i, const bond_sums& s) {
  const float q = A.Atoms(i).charge;
  const int v = species_of(A.Atoms(i));
  const float n = static_cast<float>(s.n);
  atom_result r{};
  r.d_mean = s.sum_d / n;
  // Error of a mean of independent distances: four bonds with deviation 0.002 give sqrt(4 *
  // 0.002^2) / 4 = 0.001.
  r.d_mean_std = std::sqrt(s.d_var) / n;
  // Equals the mean of ((d - d_mean) / d_mean)^2, obtained from the two sums without a second pass
  // over the bonds. Distances 2.0 and 2.2 give 4.42 / 4.41 - 1 = 0.00227, listed as 22.7 xE-04;
  // equal distances give zero apart from rounding.
  r.distortion = (s.sum_d2 / n) / (r.d_mean * r.d_mean) - 1.0f;
  const float s_mean = s.bvs / n;
  // Keeps its sign: positive when the atom receives more than the magnitude of its charge,
  // negative when it receives less. The charge enters as a magnitude because the sum is positive
  // for cations and anions alike.
  r.r1 = s.bvs - std::abs(q);
  r.dev_percent = 100.0f * std::abs(r.r1 / q);
  // Root mean square spread of the valences, as mean square minus squared mean. For equal bonds
  // rounding can leave a tiny negative difference, and without the abs the root would be NaN.
  r.r2 = std::sqrt(std::abs(s.sum_b2 / n - s_mean * s_mean));
  // Shares the charge over the effective number of neighbours, not the plain count: a charge of 4
  // over n_eff = 6 gives 0.667.
  r.single_s = std::abs(q) / s.n_eff;
  // The valence formula solved for the distance: d = d0 - B0 ln(s). With d0 = 1.90, B0 = 0.37 and
  // s = 0.667 it gives 1.90 + 0.15 = 2.05.
  r.predicted = Pair_D0(v, s.last_species) - Pair_B0(v, s.last_species) * std::log(r.single_s);
  r.bvs_std = std::sqrt(s.bvs_var);
  return r;
}

// Written before the bonds are evaluated, since accepted_bonds lists them as it goes; an atom that
// turns out to have none therefore still has its heading.
void write_atom_head(int lun, const Atom_Record_Type& atom) {
  const std::string dashes = "    -------------------------------------------------------------------";
  write_line(lun, "");
  write_line(lun, "");
  write_line(lun, dashes);
  write_formatted(lun, "(a,a4,a,f6.3,a,i3,a)", " => Bond-valence and coordination of atom: ", atom.label,
                  " occupancy: ", chemical_occupancy(atom), "(", last_digits(chemical_occupancy_std(atom), 1000.0f),
                  ")");
  write_line(lun, dashes);
  write_line(lun, "");
}

void write_atom_results(int lun, const Atom_Record_Type& atom, const bond_sums& s, const atom_result& r) {
  write_formatted(lun, "(/,a,i5,a,f5.2,a,a4)", " Coordination number: ", s.n, "      Eff.Coor. number: ", s.n_eff,
                  "  for atom: ", atom.label);
  write_formatted(lun, "(a,f8.4,a,i4,a,f8.3,a)", " Average distance  :", r.d_mean, "(", last_digits(r.d_mean_std, 1.0e4f),
                  ")  Distortion:  ", 1.0e4f * r.distortion, " xE-04");
  write_formatted(lun, "(a,f8.4,a,f6.3)", " Predicted distance:", r.predicted, "        Single bond-valence S=",
                  r.single_s);
  // The valence is printed with its sign, while the sum below it is a positive magnitude; r1
  // compares the magnitudes.
  write_formatted(lun, "(a,f8.3,/,a,f8.3,a,i3,a)", "                                      Valence: ", atom.charge,
                  "                                         Sums: ", s.bvs, "(", last_digits(r.bvs_std, 1000.0f), ")");
  write_formatted(lun, "(a,2f8.3,/,a)", " Deviation from the Valence Sum Rule (r1,%dev):", r.r1, r.dev_percent,
                  " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
  write_formatted(lun, "(a,f8.3,/,a)", " Deviation from the Equal Valence Rule    (r2):", r.r2, " {r2=<sij-<sij>>rms}");
}

void write_closing_notes(int lun) {
  write_line(lun, "");
  for (const char* text : {" => Lines concerning predicted average distances and single",
                           "    bond-valence values, as well as the deviations from the",
                           "    Equal Valence Rule,  apply only to those central atoms",
                           "    having N coordination-atoms of the same chemical species. ",
                           "    (The term 'single bond-valence' refers to the valence value",
                           "    of a single bond for a regular polyhedron, so S=Valence/N)"})
    write_line(lun, text);
  write_line(lun, "");
  write_line(lun, "");
  for (const char* text :
       {" => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).",
        "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ",
        "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ",
        "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0"})
    write_line(lun, text);
  write_line(lun, "");
}

// Called for both the listing and the summary. The values arrive already multiplied by 100, so an
// index of 0.12 appears as 12.00 /100.
void write_indices(int unit, float gii_old, float gii_a, float gii_b, float gii_c) {
  const char* fmt = "(a,f7.2,a)";
  write_formatted(unit, fmt, " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =",
                  gii_old, " /100");
  write_formatted(unit, fmt, " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =",
                  gii_a, " /100");
  write_formatted(unit, fmt, " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =",
                  gii_b, " %");
  write_formatted(unit, fmt, " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=",
                  gii_c, " /100");
}

// Opens the summary file and writes its head; -1 (error set) when it cannot be created.
int open_summary(std::optional<std::string_view> name) {
  // A name "abc" gives abc_sum.bvs; trimming keeps padding blanks out of the file name.
  const std::string file = name ? lsu::trim(*name) + "_sum.bvs" : std::string("summary.bvs");
  int unit = -1;
  lsu::get_logunit(unit);
  // A negative unit counts as no unit obtained, and the short circuit then avoids trying to open
  // it.
  if (unit < 0 ||
      runtime_units::open(unit, file, {.status = "replace", .action = "write"}) != runtime_iostat::iostat_ok) {
    fail(" Error opening the summary file: " + file);
    return -1;
  }
  write_line(unit, "  Subroutine Calc_BVS (Lattix, version: March-2005)");
  write_line(unit, name ? "  Title: Summary of Bond-Valence calculations for file: " + lsu::trim(*name) + ".cfl"
                        : std::string("  Title: Summary of Bond-Valence calculations "));
  write_line(unit, "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
  return unit;
}

}  // namespace

void Calc_BVS(const BVS_Atom_List_Type& A, int lun, std::optional<int> N, std::span<const std::string> lines,
              std::optional<std::string_view> name) {
  init_err_bondval();
  // Stops before anything is written to lun, so a failed check leaves only the error state.
  if (!calculation_ready(A)) return;
  const float factor = internal::bond_limit_factor(A.Tolerance);

  write_heading(lun, N.has_value());
  // Has to come before write_parameters and the atom loop, which both read the pair tables, so
  // that the listed parameters are the ones used in the sums.
  if (N) Set_User_D0_B(A, *N, lines);
  write_parameters(lun, A);
  // A failure here does not stop the calculation: the unit is then -1, the writes to the summary
  // are skipped and the listing is still completed.
  const int summary = open_summary(name);

  // g0 gathers unweighted squares over the atoms of the list; the other sums weight each atom by
  // its content of the cell.
  float g0 = 0.0f, ga = 0.0f, gb = 0.0f, gc = 0.0f;
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    const Atom_Record_Type& atom = A.Atoms(i);
    write_atom_head(lun, atom);
    const bond_sums s = accepted_bonds(A, i, factor, lun);
    // Leaving here avoids the divisions by n. The atom adds nothing to the index sums but remains
    // counted in the divisors.
    if (s.n == 0) {
      runtime_io::write_list(lun, " => Warning!! atom: ", lsu::fit_width(atom.label, 20), " is non-coordinated");
      runtime_io::write_list(lun, "    Increase the tolerance factor for ionic radii");
      continue;
    }
    const atom_result r = atom_quantities(A, i, s);
    // Number of such atoms in the cell: multiplicity 4 with occupancy 0.5 weighs 2.
    const float w = static_cast<float>(atom.site_mult) * chemical_occupancy(atom);
    g0 += r.r1 * r.r1;
    ga += std::abs(r.r1) * w;
    gb += r.dev_percent * w;
    gc += r.r1 * r.r1 * w;
    write_atom_results(lun, atom, s, r);
    if (summary > 0)
      write_formatted(summary, "(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,2f12.3,a,i3,a)", atom.label, s.n_eff, r.d_mean, "(",
                      last_digits(r.d_mean_std, 1.0e4f), ")", 1.0e4f * r.distortion, atom.charge, s.bvs, "(",
                      last_digits(r.bvs_std, 1000.0f), ")");
  }

  // Deviations r1 of 0.1 and -0.2 over two atoms give 100 * sqrt(0.05 / 2) = 15.81.
  const float gii_old = 100.0f * std::sqrt(g0 / static_cast<float>(A.Num_Atoms));
  const float gii_a = 100.0f * ga / A.N_Atoms_UCell;
  // Takes no factor of 100 because dev_percent already brought it into gb.
  const float gii_b = gb / A.N_Atoms_UCell;
  const float gii_c = 100.0f * std::sqrt(gc / A.N_Atoms_UCell);
  write_closing_notes(lun);
  write_indices(lun, gii_old, gii_a, gii_b, gii_c);
  // Only the summary unit is closed, as it was opened here; lun belongs to the caller and stays
  // open.
  if (summary > 0) {
    write_indices(summary, gii_old, gii_a, gii_b, gii_c);
    runtime_units::flush(summary);
    runtime_units::close(summary);
  }
}

}  // namespace latx_bond_valence
