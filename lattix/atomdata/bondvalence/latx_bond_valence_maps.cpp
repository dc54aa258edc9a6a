// Maps of a test ion over the unit cell: the set-up and file parts that both
// maps share, and the bond-valence energy landscape (a Morse term with the
// ions of the other sign, a screened Coulomb term with those of the same sign)
// with its text map, grid file and the volume available to the ion.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_bond_valence_internal.h"
#include "latx_bond_valence_tables.h"
#include "latx_geometry.h"
#include "latx_grid_export.h"
#include "latx_math_general.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_bond_valence_internal {

namespace {

namespace lsu = latx_string_utilities;
using latx_bond_valence::BVS_Atom_List_Type;

// True when the grid's values fit the 32-bit byte counts of the grid files.
bool grid_fits(int n1, int n2, int n3) {
  // The first factor is widened to 64 bits so that n1 * n2 is not formed in 32-bit arithmetic.
  // With four-byte floats the limit lies near 536.8 million values: a cube of 812 points a side
  // (535,387,328 values) passes, one of 813 (537,367,797) does not.
  const std::int64_t bytes = static_cast<std::int64_t>(n1) * n2 * n3 * static_cast<std::int64_t>(sizeof(float));
  return bytes <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Fills s in stages: copy of the atoms, key, test-ion values, then the expanded list. After a
// false return s may be partly filled, so a caller must drop it.
bool prepare_map(const BVS_Atom_List_Type& A, const latx_bond_valence::Space_Group_Type& SpG, int n1, int n2, int n3,
                 std::string_view point, map_setup& s) {
  if (A.Num_Atoms < 1 || n1 < 1 || n2 < 1 || n3 < 1) return false;
  if (!grid_fits(n1, n2, n3)) {
    fail(" The map grid is too large for a grid file");
    return false;
  }
  // The work is done on a copy because the active flags are changed below while A is const.
  latx_atoms::Allocate_Atom_List(A.Num_Atoms, s.copy);
  for (int i = 1; i <= A.Num_Atoms; ++i) s.copy.atoms(i) = A.Atoms(i);
  // The key is held in two forms: the four-character one in s for comparison with table keys, and
  // a trimmed one for the loop below, so that trailing blanks in A.Species do not matter.
  s.key = lsu::fit_width(lsu::u_case(point), 4);
  const std::string key = lsu::trim(s.key);
  bool found = false;
  for (int i = 1; i <= s.copy.natoms; ++i) {
    Atom_Record_Type& atom = s.copy.atoms(i);
    const int sp = species_of(atom);
    // The range tests must come first, since sp then indexes A.Species. An atom with a number out
    // of range is passed over here; if it is active, its images are caught by the check after the
    // expansion.
    if (sp < 1 || sp > A.N_Species || lsu::trim(lsu::u_case(A.Species(sp))) != key) continue;
    // Every atom of the test species is switched off, not just one, so the test ion does not
    // interact with its own kind. When several atoms match, the charge, sign and radius of the
    // last one stay in s.
    atom.active = false;
    s.qP = atom.charge;
    s.sP = sign_of(atom.charge);
    s.rP = A.Radius(sp);
    s.iP = sp;
    found = true;
  }
  if (!found) {
    fail("The point atom " + std::string(point) + " is not in the Species Table");
    return false;
  }
  // The expansion has to follow the marking, because it takes its atoms from the copy by their
  // active flag.
  latx_atoms::Expand_Atom_List_To_Cell(SpG, s.copy, s.expanded, true);
  // These species numbers later index the radii, the principal numbers and the energy-landscape
  // tables without another test, so one bad number stops the map here.
  for (int k = 1; k <= s.expanded.natoms; ++k) {
    const int sp = species_of(s.expanded.atoms(k));
    if (sp < 1 || sp > A.N_Species) {
      fail("The atom " + lsu::trim(s.expanded.atoms(k).label) + " is not in the Species Table");
      return false;
    }
  }
  return true;
}

// Uses V = abc sqrt(1 - ca² - cb² - cg² + 2 ca cb cg). Three right angles give abc; with ca = cb =
// 0 and cg = -0.5 the root is sqrt(0.75), about 0.866. The absolute value keeps rounding in a
// nearly flat cell from putting a negative number under the root.
float cell_volume(const Cell_Type& cell) {
  const float ca = latx_math_general::cosd_sp(cell.angles[0]);
  const float cb = latx_math_general::cosd_sp(cell.angles[1]);
  const float cg = latx_math_general::cosd_sp(cell.angles[2]);
  return cell.lengths[0] * cell.lengths[1] * cell.lengths[2] *
         std::sqrt(std::abs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
}

void write_map_head(int unit, const Cell_Type& cell, const latx_bond_valence::Space_Group_Type& SpG, float cutoff) {
  runtime_io::write_formatted(unit, "(a,3f12.4,3x,3f8.3)", "CELL ", cell.lengths, cell.angles);
  runtime_units::write_line(unit, "SPGR  " + lsu::trim(SpG.HM_Symb));
  runtime_io::write_formatted(unit, "(a,f10.4,a)", " => Global distance cutoff:", cutoff, " angstroms");
}

void write_grid_lines(int unit, int n1, int n2, int n3) {
  runtime_units::write_line(unit, "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
  // The three sizes are followed by the first and last index of each axis, counted from 0: 32
  // points give the range 0 to 31, although the arrays in memory are indexed from 1.
  runtime_io::write_formatted(unit, "(a,9i6)", "GRID ", n1, n2, n3, 0, n1 - 1, 0, n2 - 1, 0, n3 - 1);
}

void write_density_block(int unit, const latx::barray3<float>& grid) {
  runtime_units::write_line(unit, "DENSITY_MAP");
  const std::size_t n = grid.size();
  // Walks the values in storage order, so the layout of the array fixes the order in the file. The
  // last line takes what is left: 23 values give lines of 10, 10 and 3.
  for (std::size_t k = 0; k < n; k += 10)
    runtime_io::write_formatted(unit, "(10g14.5)", std::span<const float>(grid.data() + k, std::min<std::size_t>(10, n - k)));
}

void write_grid_file(const latx::barray3<float>& grid, const Cell_Type& cell, std::string_view title,
                     const std::string& file_stem) {
  // The error state of the export module is cleared before the call, so that the test after it
  // reports a failure of this write and not one left from earlier.
  latx_grid_export::err_grid_export = false;
  latx_grid_export::err_grid_export_mess.assign(132, ' ');
  const std::array<float, 6> parameters{cell.lengths[0], cell.lengths[1], cell.lengths[2],
                                        cell.angles[0],  cell.angles[1],  cell.angles[2]};
  latx_grid_export::Write_Density_Grid(grid, parameters, title, file_stem, "P");
  if (latx_grid_export::err_grid_export) fail(" " + lsu::trim(latx_grid_export::err_grid_export_mess));
}

int open_map_file(int unit, const std::string& name) {
  if (unit < 0 || runtime_units::unit_opened(unit)) lsu::get_logunit(unit);
  // The unit is tested again because the search above may leave it negative; the short circuit
  // then skips the open. An existing file of that name is replaced.
  if (unit < 0 ||
      runtime_units::open(unit, name, {.status = "replace", .action = "write"}) != runtime_iostat::iostat_ok) {
    fail(" Error opening the file: " + name);
    return -1;
  }
  return unit;
}

}  // namespace latx_bond_valence_internal

namespace latx_bond_valence {

namespace {

namespace bvt = latx_bond_valence_tables;
namespace lsu = latx_string_utilities;
using namespace latx_bond_valence_internal;
using runtime_io::write_formatted;
using runtime_units::write_line;

// e^2/(4 pi eps0) in eV angstrom.
constexpr double coulomb_constant = 14.399645;

// The factors of one atom of the expanded list in the energy of the test ion.
struct bvel_term {
  bool like = false;     // same sign as the test ion: Coulomb term, else Morse term
  float f = 0.0f;        // q_j qP o_j / sqrt(nP n_j)
  float rho = 1.0f;      // screening length 0.74 (rP + r_j)
  // This is the value of the screened term at the cut-off. Subtracting it brings the Coulomb
  // contribution to zero there, so the energy does not jump when a like-signed image crosses the
  // sphere.
  float shift = 0.0f;    // erfc(cutoff / rho) / cutoff
  float depth = 0.0f;    // D0 o_j
  // Distance at which the Morse term has its minimum, -depth.
  float rmin = 0.0f;
  // Steepness of the Morse well, an inverse length, since it multiplies a distance in the
  // exponent.
  float alpha = 0.0f;
};

// True when the energy-landscape tables are set for the species of A; fails otherwise.
bool bvel_tables_ready(const BVS_Atom_List_Type& A) {
  for (const latx::barray2<float>* table : {&BVEL_Nc, &BVEL_R0, &BVEL_Rcut, &BVEL_D0, &BVEL_Rmin, &BVEL_Alpha})
    if (!sized_for(*table, A.N_Species)) {
      fail(" The energy-landscape tables are not set for the species of the atom list");
      return false;
    }
  // The source numbers enter no energy, but the text map looks them up for each cation-anion pair,
  // so that table must have the right size too.
  if (sized_for(Pair_Ref, A.N_Species)) return true;
  fail(" The energy-landscape tables are not set for the species of the atom list");
  return false;
}

// The principal quantum number of every species (0 when the ionic-species
// table has none), filling that table when it is not filled.
std::vector<float> principal_numbers(const BVS_Atom_List_Type& A) {
  // The derived branch of Set_BVEL_Tables frees this table when it finishes, so it can be empty
  // here even after the pair tables were set.
  if (!bvt::Ionic_Species_Table.allocated()) bvt::Fill_Ionic_Species_Table();
  // Element 0 is unused, which lets species numbers from 1 to N_Species index the vector directly.
  std::vector<float> n(static_cast<std::size_t>(A.N_Species) + 1, 0.0f);
  for (int k = 1; k <= A.N_Species; ++k) {
    const std::string key = lsu::fit_width(lsu::u_case(A.Species(k)), 4);
    for (int r = 1; r <= bvt::num_ionic_species; ++r)
      if (bvt::Ionic_Species_Table(r).Symb == key) {
        n[k] = static_cast<float>(bvt::Ionic_Species_Table(r).Principal_Qn);
        break;
      }
  }
  return n;
}

// The factors of every atom of the expanded list; false (error set) when a
// Coulomb term needs a principal quantum number that is unknown.
bool bvel_terms(const BVS_Atom_List_Type& A, const map_setup& s, float cutoff, const std::vector<float>& n,
                float nP, std::vector<bvel_term>& terms) {
  // Entry j - 1 belongs to atom j of the expanded list; energy_grid relies on this when it turns
  // an image's atom number into a term.
  terms.assign(static_cast<std::size_t>(s.expanded.natoms), bvel_term{});
  for (int j = 1; j <= s.expanded.natoms; ++j) {
    const Atom_Record_Type& atom = s.expanded.atoms(j);
    const int sj = species_of(atom);
    bvel_term& t = terms[j - 1];
    // A neutral atom counts as positive, so beside a positive test ion it takes the Coulomb
    // branch: its factor f is 0, but it still needs a principal quantum number.
    t.like = sign_of(atom.charge) == s.sP;
    const float o_j = chemical_occupancy(atom);
    // Both numbers stand under the root in the divisor of f, so a zero must be stopped before that
    // line. Atoms of the other sign use the Morse term and pass without them. If both are missing,
    // the message names the test species.
    if (t.like && (nP <= 0.0f || n[sj] <= 0.0f)) {
      fail("The species " + lsu::trim(nP <= 0.0f ? s.key : A.Species(sj)) +
           " has no principal quantum number in the ionic-species table");
      return false;
    }
    if (t.like) t.f = atom.charge * s.qP * o_j / std::sqrt(nP * n[sj]);
    t.rho = 0.74f * (s.rP + A.Radius(sj));
    // The test keeps a cut-off of zero from being used as a divisor.
    t.shift = cutoff > 0.0f ? std::erfc(cutoff / t.rho) / cutoff : 0.0f;
    // The well is scaled by occupancy, so a half-occupied site contributes half the depth. The
    // order of the two indices does not matter, because store_bvel_pair writes both halves of each
    // table.
    t.depth = BVEL_D0(s.iP, sj) * o_j;
    t.rmin = BVEL_Rmin(s.iP, sj);
    t.alpha = BVEL_Alpha(s.iP, sj);
  }
  return true;
}

// The energy of every grid point and the number of images that contribute.
void energy_grid(const map_setup& s, const Cell_Type& Cell, float cutoff, const std::vector<bvel_term>& terms,
                 latx::barray3<float>& energy, latx::barray3<std::int16_t>& counts) {
  // The terms are worked out once per atom beforehand, and all images of an atom share them; just
  // the distance changes from point to point.
  sweep_grid(s.expanded, Cell, energy.extent(1), energy.extent(2), energy.extent(3), cutoff,
             [&](int i1, int i2, int i3, const vec3<float>& p, std::span<const atom_image> images) {
               float em = 0.0f, ec = 0.0f;
               int count = 0;
               for (const atom_image& image : images) {
                 // The floor keeps the Coulomb term from dividing by zero when a grid point falls
                 // on an atom.
                 const float d = std::max(latx_geometry::Distance_Fractional(p, image.x, Cell), 1.0e-4f);
                 // The sweep works in blocks and also hands over images somewhat beyond the
                 // cut-off, so the exact test belongs here and must precede the count.
                 if (d > cutoff) continue;
                 ++count;
                 const bvel_term& t = terms[static_cast<std::size_t>(image.atom - 1)];
                 if (t.like) {
                   ec += t.f * (std::erfc(d / t.rho) / d - t.shift);
                 } else {
                   // At d = rmin, e is 0 and the term is -depth. Where alpha (rmin - d) = ln 2, e
                   // is 1 and the term crosses zero; closer in it rises steeply. Far away e tends
                   // to -1 and the term to 0.
                   const float e = std::exp(t.alpha * (t.rmin - d)) - 1.0f;
                   em += t.depth * (e * e - 1.0f);
                 }
               }
               // The Coulomb sum is in squared elementary charges per angstrom and needs the
               // constant to become eV; the Morse sum already carries the energy unit of D0.
               energy(i1, i2, i3) = static_cast<float>(static_cast<double>(em) + coulomb_constant * ec);
               // The count is capped at the largest 16-bit value instead of wrapping to a negative
               // one.
               counts(i1, i2, i3) = static_cast<std::int16_t>(std::min(count, 32767));
             });
}

// The text map file of the energy landscape.
void write_bvel_map_file(const BVS_Atom_List_Type& A, const Space_Group_Type& SpG, const Cell_Type& Cell,
                         const std::string& stem, const map_setup& s, float cutoff, const std::vector<float>& n,
                         float nP, const latx::barray3<float>& energy, const latx::barray3<std::int16_t>& counts,
                         bool block, const float* statistics_delta, float volume, float e_min, int pixels) {
  const int unit = open_map_file(-1, stem + ".map");
  // A failed open has already raised the error state. It ends the text map alone; the caller still
  // goes on to write the grid file.
  if (unit < 0) return;
  write_line(unit, "BVEL Map Calculations using Nexdist Program");
  write_line(unit, "BVEL Map for species " + lsu::trim(s.key));
  write_map_head(unit, Cell, SpG, cutoff);
  write_formatted(unit, "(a,/,a,/)",
                  " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]",
                  "   (data read from internal table or provided by the user)");
  for (int c = 1; c <= A.N_cations; ++c)
    for (int a = 1; a <= A.N_anions; ++a) {
      // Anions are numbered after the cations: with three cations the first anion is species 4.
      const int t = A.N_cations + a;
      write_formatted(unit, "(2(a,i3,a,a4),/,3(a,f9.5),/,3(a,f9.5),a)", "   Type", c, ": ", A.Species(c),
                      " with type", t, ": ", A.Species(t), "    D0  =", BVEL_D0(c, t), "       Rmin =",
                      BVEL_Rmin(c, t), "  Alpha =", BVEL_Alpha(c, t), "  Av. Coord.=", BVEL_Nc(c, t), "    R0  =",
                      BVEL_R0(c, t), "   R-cutoff =", BVEL_Rcut(c, t),
                      "   => Reference: " + lsu::trim(reference_text(Pair_Ref(c, t))));
      write_formatted(unit, "(2(a,a,a,f6.3,a),/)", "   Cation (Eff. radius): ", A.Species(c), "(", A.Radius(c),
                      ")   ", "   Anion  (Eff. radius): ", A.Species(t), "(", A.Radius(t), ")");
    }
  const auto nearest = [](float x) { return latx::saturated_int(std::round(x)); };
  write_formatted(unit, "(a,i3,a)", "   Principal Quantum Number (test ion): ", nearest(nP),
                  " for species: " + lsu::trim(s.key));
  for (int k = 1; k <= A.N_Species; ++k)
    write_formatted(unit, "(a,i3,a)", "   Principal Quantum Number: ", nearest(n[k]),
                    " for species: " + lsu::trim(A.Species(k)));
  write_line(unit, " List of atoms  ");
  write_line(unit, "      Label  Species       X           Y           Z         Biso     OccFactor    Occupancy ");
  for (int i = 1; i <= s.copy.natoms; ++i) {
    const Atom_Record_Type& atom = s.copy.atoms(i);
    // The atoms of the test species were made inactive in prepare_map, so the list shows the
    // surroundings that produce the energy.
    if (!atom.active) continue;
    write_formatted(unit, "(a5,2a6,t20,6f12.5)", "Atom ", lsu::trim(atom.label), " " + atom.scat_symbol, atom.x,
                    atom.biso, atom.occ, chemical_occupancy(atom));
  }
  write_formatted(unit, "(/,a)", " Expanded List of atoms  ");
  write_line(unit, "    #      Label  Species     X           Y           Z         Biso     OccFactor    Occupancy ");
  for (int k = 1; k <= s.expanded.natoms; ++k) {
    const Atom_Record_Type& atom = s.expanded.atoms(k);
    write_formatted(unit, "(i5,3a6,t23,6f12.5)", k, " Atom ", lsu::trim(atom.label), " " + atom.scat_symbol, atom.x,
                    atom.biso, atom.occ, chemical_occupancy(atom));
  }
  // A null pointer means that no statistics were worked out; the volume, minimum and pixel
  // arguments are then zero fillers and must not be printed.
  if (statistics_delta) {
    write_formatted(unit, "(/,a,f10.4,a)", "Value of delta for volumen calculation:", *statistics_delta, " eV");
    write_formatted(unit, "(a,f10.4,a)", "Available volume for ion mobility in the unit cell:", volume, " angstroms^3");
    write_formatted(unit, "(a,f10.4,a)", "Volume  fraction for ion mobility in the unit cell:",
                    100.0f * volume / Cell.volume, "%");
    write_formatted(unit, "(a,f10.4,a,i8)", "Minum Energy (in eV):", e_min,
                    "  Number of pixels with Emin < Energy < Emin+Delta: ", pixels);
  }
  const int n1 = energy.extent(1), n2 = energy.extent(2), n3 = energy.extent(3);
  write_grid_lines(unit, n1, n2, n3);
  // The block form holds bare values, while the other form gives a line per point with its
  // coordinates and number of contributing images. The counts reach the file in the second form
  // alone.
  if (block) {
    write_density_block(unit, energy);
  } else {
    write_line(unit, "    X         Y         Z        Energy(eV)   #Contr.Terms");
    for (int i3 = 1; i3 <= n3; ++i3)
      for (int i2 = 1; i2 <= n2; ++i2)
        for (int i1 = 1; i1 <= n1; ++i1) {
          // The same fractions as in sweep_grid, so each line shows the position where its energy
          // was computed. Four points along an axis give 0, 0.25, 0.5 and 0.75; the point at 1 is
          // a repeat of 0 and is left out.
          const vec3<float> p{static_cast<float>(i1 - 1) / static_cast<float>(n1),
                              static_cast<float>(i2 - 1) / static_cast<float>(n2),
                              static_cast<float>(i3 - 1) / static_cast<float>(n3)};
          write_formatted(unit, "(3f10.5,f14.6,i12)", p, energy(i1, i2, i3), static_cast<int>(counts(i1, i2, i3)));
        }
  }
  runtime_units::close(unit);
}

}  // namespace

// Runs set-up, per-atom terms, grid sweep, statistics and output in that order. Set_BVEL_Tables
// must have been called for the same species list beforehand. On an early return no file is
// written and the output pointers are left untouched.
void Make_BVEL_Map(const BVS_Atom_List_Type& A, const Space_Group_Type& SpG, const Cell_Type& Cell,
                   std::string_view stem, int ndimx, int ndimy, int ndimz, std::string_view point, float cutoff,
                   std::optional<float> delta, float* volume, float* e_min, int* pixels,
                   std::optional<bool> map_listing) {
  map_setup s;
  if (!prepare_map(A, SpG, ndimx, ndimy, ndimz, point, s) || !bvel_tables_ready(A)) return;
  const std::vector<float> n = principal_numbers(A);
  // Stays 0 when the test species has no principal quantum number. That is an error just when the
  // list holds an atom of like sign, which bvel_terms decides.
  float nP = 0.0f;
  for (int k = 1; k <= A.N_Species; ++k)
    if (lsu::fit_width(lsu::u_case(A.Species(k)), 4) == s.key) nP = n[k];
  std::vector<bvel_term> terms;
  if (!bvel_terms(A, s, cutoff, n, nP, terms)) return;

  latx::barray3<float> energy;
  latx::barray3<std::int16_t> counts;
  // Both arrays grow with the product of the three sizes, so running out of memory is turned into
  // the module's error state rather than left to escape as an exception.
  try {
    energy.allocate(latx::bounds{1, ndimx}, latx::bounds{1, ndimy}, latx::bounds{1, ndimz});
    counts.allocate(latx::bounds{1, ndimx}, latx::bounds{1, ndimy}, latx::bounds{1, ndimz});
  } catch (const std::bad_alloc&) {
    fail(" Not enough memory for the map grid");
    return;
  }
  // Set before the statistics are decided, so a caller who passes pixels without the other three
  // arguments reads 0.
  if (pixels) *pixels = 0;
  energy_grid(s, Cell, cutoff, terms, energy, counts);

  // The statistics need delta and all three output pointers; if one is missing, none is computed.
  const bool statistics = delta && volume && e_min && pixels;
  if (statistics) {
    *e_min = *std::min_element(energy.begin(), energy.end());
    // A point counts as open to the ion when its energy is at most this. With a minimum of -3.2 eV
    // and a delta of 1.0 the bound is -2.2 eV. The volume is the share of such points times the
    // cell volume: 500 of 8000 points in a cell of 400 cubic angstroms give 25.
    const float top = *e_min + *delta;
    *pixels = static_cast<int>(std::count_if(energy.begin(), energy.end(), [top](float e) { return e <= top; }));
    *volume = static_cast<float>(*pixels) * cell_volume(Cell) / static_cast<float>(energy.size());
  }
  const std::string file_stem = lsu::trim(stem);
  // The option has three states: absent writes no text map, true writes the value block, false the
  // table of points.
  if (map_listing)
    write_bvel_map_file(A, SpG, Cell, file_stem, s, cutoff, n, nP, energy, counts, *map_listing,
                        statistics ? &*delta : nullptr, statistics ? *volume : 0.0f, statistics ? *e_min : 0.0f,
                        statistics ? *pixels : 0);
  // Written whatever the listing option says. The added suffix sets the grid file's name apart
  // from that of the text map, which uses the bare stem.
  write_grid_file(energy, Cell, "Bond Valence Energy Landscape", file_stem + "_bvel");
}

}  // namespace latx_bond_valence
