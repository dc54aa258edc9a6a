// The preparation of a phase for the calculation: U displacement parameters,
// occupancies on the scale of a full fullest site, the super-cell atoms, the listing of the phase, its formula,
// mean scattering weights, number density and pair kinds; and the console
// services of the module.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_module_error.h"
#include "latx_string_utilities.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace radiog_pdf {

namespace {

namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
namespace lcm = latx_crystal_metrics;
using detail::console;
using detail::listing;

// The number of different chemical symbols of the atoms (exact comparison).
int count_species(const Atom_List_Type& list) {
  std::vector<std::string> seen;
  for (int i = 1; i <= list.natoms; ++i) {
    const std::string& s = list.atoms(i).chem_symbol;
    // The comparison respects case and blanks, so "Fe" and "FE" would count as two species.
    if (std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
  }
  return static_cast<int>(seen.size());
}

void list_generated_atoms(const Atom_List_Type& list) {
  listing("");
  listing(" => List of atom positions in the generated super-cell:");
  listing("");
  listing("           Label       ScattFact          X           Y           Z         Biso         Occ         "
          "U(11)       U(22)       U(33)       U(12)       U(13)       U(23)");
  for (int i = 1; i <= list.natoms; ++i) {
    const latx_atoms::Atom_Record_Type& a = list.atoms(i);
    // The first four numbers are x, y, z and Biso, the next seven the occupancy and the six U
    // values, so the arguments must keep the order of the column titles.
    listing(runtime_format::format_line_apart("(4X,A,A,A,2X,4F12.6,7F12.5)", "Atom ", lsu::fit_width(a.label, 20),
                                        lsu::fit_width(a.scat_symbol, 4), a.x, a.biso, a.occ, a.u));
  }
}

}  // namespace

namespace detail {

void console(std::string_view line) { runtime_units::write_line(6, line); }
void listing(std::string_view line) { runtime_units::write_line(lun, line); }

// The call sits beside a return false in prepare_phase, so the caller learns of the failure from
// the result as well as from the message.
void fail_reading(std::string_view message) { latx::raise_error(lsf::err_strfiles, lsf::err_strfiles_mess, message); }

// The span is given in seconds: 90 is printed as 1.50 minutes.
std::string cpu_time_line(std::string_view message, double span) {
  float factor = 1.0f;
  std::string unit(8, ' ');
  cpu_time_units(static_cast<float>(span), factor, unit);
  return runtime_format::format_line("(A,F10.2,A)", message, static_cast<float>(span) * factor, unit);
}

// On return the isotropic atoms and those given as beta or b_ij hold U values in a.u. It has to
// run before generate_sc_atoms, which copies U, Biso and occupancy from this list into the
// super-cell.
void prepare_displacements(int j) {
  Atom_List_Type& list = atoms(j);
  const Cell_Type& cell = cells(j);
  for (int i = 1; i <= list.natoms; ++i) {
    latx_atoms::Atom_Record_Type& a = list.atoms(i);
    if (a.thermal_kind == "isotr") {
      // The floor of 0.1 is put in Biso itself, so the U values below and later listings agree
      // with each other.
      if (a.biso <= 0.001f) {
        console(" => Warning! Atom " + lsu::trim(a.label) + " has a zero or negative Biso -> changed to Biso=0.1");
        a.biso = 0.1f;
      }
      a.u = lcm::convert_betas_u(lcm::get_betas_from_biso(a.biso, cell), cell);
      a.u_kind = "u_ij";
    } else if (a.thermal_kind == "aniso" && a.u_kind != "u_ij") {
      // Here a.u holds the values as entered, and u_kind tells which conversion they need.
      // Changing u_kind along with the values keeps a second call from converting them again; an
      // unknown kind is left alone.
      if (a.u_kind == "beta") {
        a.u = lcm::convert_betas_u(a.u, cell);
        a.u_kind = "u_ij";
      } else if (a.u_kind == "b_ij") {
        a.u = lcm::convert_b_u(a.u);
        a.u_kind = "u_ij";
      }
    }
  }
  // The occupancies on the scale of a full fullest site, the others in
  // proportion; a site full within the precision of its occupancies full.
  const int M = spgs(j).Multiplicity;
  const latx_atoms::Occupancy_Factor factor = latx_atoms::Fullest_Site_Factor(list, M);
  // Without a reference site or with a factor that is not finite, the occupancies stay as read.
  if (factor.site.empty() || !std::isfinite(factor.Q)) return;
  // With Q = 0.5, occupancies of 0.5 and 0.25 become 1 and 0.5, so their ratio is kept.
  const float f = 1.0f / factor.Q;
  for (int i = 1; i <= list.natoms; ++i) list.atoms(i).occ *= f;
  // This follows the scaling because it overwrites the scaled value of the filled sites; the other
  // order would scale the full occupancies once more.
  for (const int i : factor.filled)
    list.atoms(i).occ = latx_atoms::Full_Site_Occupancy(factor, i, list.atoms(i).site_mult, M);
}

// A false result means that the formula could not be parsed or disagrees with the atom list. The
// super-cell and the listing are then already made, but the number density and the count of pair
// kinds are not set.
bool prepare_phase(int j) {
  PDF_Phase& ph = phases(j);
  const Atom_List_Type& asym = atoms(j);
  const int M = spgs(j).Multiplicity;
  // The super-cell is built first because both the optional atom listing and the density further
  // down read sc_atoms(j).
  generate_sc_atoms(asym, spgs(j), ph, sc_atoms(j));

  listing("");
  listing(runtime_format::format_line("(A,I2,A)", " ==============> Phase ", j, " :"));
  listing("");
  const std::string concentration = runtime_format::format_line(
      "(A,F5.2)", " => Concentration of the phase '" + lsu::trim(ph.title) + "' is ", ph.xfract);
  listing(concentration);
  console(concentration);
  // The factor of the phase's occupancies, within the phase and naming it.
  for (const std::string& note : ph.occupancy_notes) {
    // The arrow at the start of a note is dropped, since the new prefix brings its own.
    const std::string named = " => Phase " + std::to_string(j) + " ('" + lsu::trim(ph.title) + "'): " +
                              (note.starts_with(" => ") ? note.substr(4) : note);
    listing(named);
    console(named);
  }
  lcm::write_crystal_cell(cells(j), lun);
  latx_crystallographic_symmetry::write_spacegroup(spgs(j), lun);
  lsf::Write_CFL_Atom_List(asym, lun);
  if (list_sc_atoms) list_generated_atoms(sc_atoms(j));
  // The listing is flushed before the formula checks, so the description of the phase is passed on
  // even if the run stops there.
  runtime_units::flush(lun);

  // An entered formula is kept; only a blank one is replaced by the formula worked out from the
  // atoms and the multiplicity. Either way the text goes through the same parser below.
  if (!lsu::is_blank(ph.chem_form)) {
    console(" => The formula you've entered is: " + lsu::trim(ph.chem_form));
  } else {
    std::string formula;
    formula_from_atoms(asym, M, formula);
    ph.chem_form = lsu::fit_width(formula, 140);
    console(" => The calculated formula is: " + lsu::trim(ph.chem_form));
  }
  int n = 0, d = 0;
  std::string fault;
  // The parser fills spec_symb and spec_amount, which are indexed from 0 with n entries in use; d
  // is compared later with the species in the atom list.
  if (!parse_chemical_formula(lsu::trim(ph.chem_form), spec_symb, spec_amount, &n, &d, &fault)) {
    fail_reading(runtime_format::format_line("(A,I2,A)", "Error: The chemical formula of phase ", j,
                                             " cannot be used: ") + fault + " (" + lsu::trim(ph.chem_form) + ")");
    return false;
  }

  ph.avg_b = latx::barray1<float>(npatterns);
  float total = 0.0f;
  for (int i = 0; i < n; ++i) total += spec_amount[static_cast<std::size_t>(i)];
  for (int p = 1; p <= npatterns; ++p) {
    // A cutoff of practically zero becomes rmax_all as soon as the phase has a positive delta1 or
    // delta2, or one pattern has a positive qbroad. Once set, it stays the same for the remaining
    // patterns.
    if (ph.rcut <= 0.0001f && (patterns(p).qbroad > 0.0f || ph.delta1 > 0.0f || ph.delta2 > 0.0f)) ph.rcut = rmax_all;
    // The mean is weighted by the share in the formula and depends on the radiation of the
    // pattern. Amounts 1 and 2 with weights 3 and 6 give 1/3 * 3 + 2/3 * 6 = 5.
    float avg = 0.0f;
    for (int i = 0; i < n; ++i)
      avg += spec_amount[static_cast<std::size_t>(i)] / total *
             scattering_weight(patterns(p).radiation, spec_symb[static_cast<std::size_t>(i)]);
    ph.avg_b(p) = avg;
  }

  const int m = count_species(asym);
  // The formula and the atom list must name equally many different species. Only the counts are
  // compared, not the symbols.
  if (m != d) {
    fail_reading("Error: There is a discrepancy in the number of different chemical species." +
                 runtime_format::format_line("(A,I2,A,I2,A)", "       I've found ", d, " in chemical formula and ", m,
                                             " on the list in the cfl file."));
    return false;
  }

  // A negative dns selects the density from the atom count and the cell volume; zero or more is
  // taken as a given mass density.
  if (ph.dns < 0.0f) {
    ph.rho0 = static_cast<float>(sc_atoms(j).natoms) / cells(j).volume;
  } else {
    float mean_mass = 0.0f;
    for (int i = 0; i < n; ++i) {
      float mass = 0.0f;
      latx_atomic_tables::Get_Atomic_Mass(spec_symb[static_cast<std::size_t>(i)], mass);
      mean_mass += spec_amount[static_cast<std::size_t>(i)] / total * mass;
    }
    // With dns in g/cm3 and the mean mass in g/mol, 6.0221/10 converts to atoms per cubic
    // angstrom: dns 5 and a mean mass of 30.11 give about 0.1.
    ph.rho0 = ph.dns * 6.0221f / (mean_mass * 10.0f);
  }
  // Unordered pairs of asymmetric atoms, each atom with itself included: 3 atoms give 6 kinds.
  ph.npair_kinds = asym.natoms * (asym.natoms + 1) / 2;
  if (spgs(j).Centre_Kind == 1) {
    console("");
    console("    Warning! The space group is acentric, don't forget to fix one of the coordinates");
    console("");
  }
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------- super-cell

void generate_sc_atoms(const Atom_List_Type& asym, const Space_Group_Type& spg, const PDF_Phase& phase,
                       Atom_List_Type& list) {
  // An orbit has at most Multiplicity positions, so this bounds the atoms of one cell. Special
  // positions leave part of the arrays unused, and n tells how many entries are filled. The
  // minimum of 1 avoids empty arrays.
  const int capacity = std::max(spg.Multiplicity * asym.natoms, 1);
  latx::barray1<std::string> labels(capacity), chem(capacity), sfac(capacity), thtype(capacity);
  latx::barray1<float> occ(capacity), biso(capacity);
  latx::barray2<float> xyz(3, capacity), u(6, capacity);
  latx::barray1<int> parent(capacity);
  // The asymmetric labels keep at most 9 characters, so that the 11-character
  // suffix of the super-cell label always fits its 20 characters; labels that
  // begin alike stay apart.
  std::vector<std::string> labels_read(static_cast<std::size_t>(asym.natoms));
  for (int i = 1; i <= asym.natoms; ++i) labels_read[static_cast<std::size_t>(i - 1)] = asym.atoms(i).label;
  const std::vector<std::string> stems = lsf::Labels_Unique_At_Width(labels_read, 9);
  int n = 0;
  const bool centred = true;
  for (int i = 1; i <= asym.natoms; ++i) {
    const latx_atoms::Atom_Record_Type& a = asym.atoms(i);
    int mult = 0;
    latx::barray2<float> orbit;
    latx::barray1<int> ptr;
    latx_crystallographic_symmetry::get_orbit(a.x, spg, mult, orbit, &ptr, nullptr, &centred);
    // The six values are stored in the order 11, 22, 33, 12, 13, 23, and are laid out here as a
    // full symmetric matrix for the products below.
    const latx_math_3d::mat3<float> U{{a.u[0], a.u[3], a.u[4], a.u[3], a.u[1], a.u[5], a.u[4], a.u[5], a.u[2]}};
    const float site_fraction = static_cast<float>(a.site_mult) / static_cast<float>(spg.Multiplicity);
    for (int p = 1; p <= mult; ++p) {
      ++n;
      labels(n) = stems[static_cast<std::size_t>(i - 1)] + runtime_format::format_line("(A,I3.3)", "_", p);
      parent(n) = i;
      chem(n) = a.chem_symbol;
      sfac(n) = a.scat_symbol;
      thtype(n) = a.thermal_kind;
      biso(n) = a.biso;
      // The stored occupancy includes the site fraction, and dividing it out gives the occupancy
      // of a single position. With site_mult 4 and Multiplicity 8, a stored 0.5 becomes 1. A zero
      // fraction leaves the value undivided.
      occ(n) = site_fraction > 0.0f ? a.occ / site_fraction : a.occ;
      for (int k = 1; k <= 3; ++k) xyz(k, n) = orbit(k, p);
      latx_math_3d::mat3<float> R{};
      // ptr(p) selects the operator that belongs to position p of the orbit, so U is turned with
      // the same rotation as the atom.
      const latx_math_3d::mat3<int>& rot = spg.SymOp(ptr(p)).Rot_Mat;
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) R(r, c) = static_cast<float>(rot(r, c));
      // The product R U R^T carries the tensor over to the symmetry-related position; copying U
      // unchanged would misdirect the ellipsoids of anisotropic atoms.
      const latx_math_3d::mat3<float> V = latx_math_3d::matmul(latx_math_3d::matmul(R, U), latx_math_3d::transpose(R));
      const float v[6] = {V(1, 1), V(2, 2), V(3, 3), V(1, 2), V(1, 3), V(2, 3)};
      for (int k = 1; k <= 6; ++k) u(k, n) = v[k - 1];
    }
  }
  expand_cell_atoms(labels, chem, sfac, thtype, occ, xyz, biso, u, n, phase, list);
  // The list repeats the n atoms of one cell for each translation, so the position modulo n finds
  // the asymmetric parent. With n = 4, atom 6 maps to entry 2. This depends on the atom loop being
  // the innermost one in expand_cell_atoms.
  for (int k = 1; k <= list.natoms; ++k) list.atoms(k).aux_index[0] = parent((k - 1) % n + 1);
}

void expand_cell_atoms(const latx::barray1<std::string>& labels, const latx::barray1<std::string>& chem,
                       const latx::barray1<std::string>& sfac, const latx::barray1<std::string>& thtype,
                       const latx::barray1<float>& occ, const latx::barray2<float>& xyz,
                       const latx::barray1<float>& biso, const latx::barray2<float>& u, int n,
                       const PDF_Phase& phase, Atom_List_Type& list) {
  const int na = phase.supcel[0], nb = phase.supcel[1], nc = phase.supcel[2];
  latx_atoms::Deallocate_Atom_List(list);
  // A super-cell dimension below 1 gives an empty list, and the early return keeps the divisions
  // by na, nb and nc from being reached.
  const int total = (na < 1 || nb < 1 || nc < 1) ? 0 : na * nb * nc * n;
  latx_atoms::Allocate_Atom_List(total, list);
  if (total == 0) return;
  const float fa = 1.0f / static_cast<float>(na), fb = 1.0f / static_cast<float>(nb), fc = 1.0f / static_cast<float>(nc);
  int k = 0;
  for (int ia = 0; ia < na; ++ia)
    for (int ib = 0; ib < nb; ++ib)
      for (int ic = 0; ic < nc; ++ic)
        for (int m = 1; m <= n; ++m) {
          latx_atoms::Atom_Record_Type& a = list.atoms(++k);
          // The suffix holds the three translations with two digits each: atom "Fe_001" in the
          // cell 1, 0, 0 becomes "Fe_001_010000".
          a.label = lsu::fit_width(
              lsu::trim(labels(m)) + runtime_format::format_line("(A,3I2.2)", "_", ia, ib, ic), 20);
          a.chem_symbol = chem(m);
          a.scat_symbol = sfac(m);
          a.thermal_kind = thtype(m);
          a.biso = biso(m);
          a.occ = occ(m);
          for (int e = 1; e <= 6; ++e) a.u[static_cast<std::size_t>(e - 1)] = u(e, m);
          // The coordinates become fractions of the super-cell, not of the original cell: with na
          // = 2, x = 0.25 in the second cell gives (1 + 0.25) / 2 = 0.625.
          a.x = {(static_cast<float>(ia) + xyz(1, m)) * fa, (static_cast<float>(ib) + xyz(2, m)) * fb,
                 (static_cast<float>(ic) + xyz(3, m)) * fc};
          // Each entry now stands for one position, so the multiplicity of the parent site must
          // not be carried over.
          a.site_mult = 1;
        }
  list.natoms = k;
}

// ------------------------------------------------------------- console services

void cpu_time_units(float t, float& factor, std::string& unit) {
  // The unit is chosen from the rounded seconds: 59.6 counts as 60 and is shown in minutes.
  // Exactly 3600 is still 60 minutes, and hours begin at 3601.
  const long n = std::lround(t);
  // The unit text keeps the length of the string passed in, or takes 8 characters when that is
  // empty.
  const std::size_t width = unit.empty() ? 8 : unit.size();
  if (n < 60) {
    factor = 1.0f;
    unit = lsu::fit_width(" seconds", width);
  } else if (n <= 3600) {
    factor = 0.016666668f;
    unit = lsu::fit_width(" minutes", width);
  } else {
    factor = 0.00027777778f;
    unit = lsu::fit_width(" hours", width);
  }
}

void wait_for_enter() {
  console("");
  console(" => Press <enter> to finish ");
  std::string answer;
  // The answer and the read status are both ignored, so a failed read ends the wait too.
  runtime_units::read_line(5, answer);
}

// This function does not return. It waits for the user first, then closes the units, and leaves
// with exit status 1.
void radiog_abort(std::string_view message) {
  console("");
  console(" => " + lsu::trim(message));
  console(" => Radiog aborted! ");
  wait_for_enter();
  runtime_units::close_all_units();
  std::exit(1);
}

}  // namespace radiog_pdf
