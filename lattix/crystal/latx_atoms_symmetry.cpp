// Atom collections built by symmetry: map peaks merged into an atom list, the
// atoms of a conventional or primitive cell, and the orbit of each atom.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_search_internal.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_atoms {

namespace {

using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::applyso;
using latx_crystallographic_symmetry::lattice_trans;
using latx_crystallographic_symmetry::Space_Group_Type;
using runtime_format::format_line;
using runtime_io::write_formatted;
using runtime_units::write_line;
using namespace latx_math_3d::vector_arithmetic;
namespace search = latx_crystal_search_internal;
namespace internal = latx_crystal_internal;

// The highest-numbered peak with an image within 0.25 A of the atom at xa, or 0. The images are
// those of the group's operators, each taken at its lattice translation nearest to the atom, so
// that an atom is matched wherever the file places it: across a face of the cell, or whole
// cells away from it.
int matching_peak(const Cell_Type& cell, const vec3<float>& xa, int npks, const latx::mat1<const latx::barray2<float>>& pks,
                  const Space_Group_Type& spg) {
  // Peaks are numbered from 1, so 0 is free to mean that none fits.
  int found = 0;
  for (int p = 1; p <= npks; ++p)
    for (int k = 1; k <= spg.Multiplicity; ++k) {
      // The difference stays in fractional units until each component has lost its nearest whole
      // number: 0.98 against 0.02 gives 0.96, then -0.04. Only then does Cr_Orth_cel turn it into
      // a Cartesian vector whose length can be compared in angstroms.
      vec3<float> d = applyso(spg.SymOp(k), {pks(1, p), pks(2, p), pks(3, p)}) - xa;
      for (float& c : d) c -= std::round(c);
      if (internal::norm(internal::matmul(cell.Cr_Orth_cel, d)) <= 0.25f) {
        // The break leaves only the loop over operators. The loop over peaks goes on, so a later
        // peak that also fits replaces this one.
        found = p;
        break;
      }
    }
  return found;
}

// Entries of ind are 0 for atoms without a peak; callers pass p from 1 up, so those entries cannot
// match.
bool taken(const std::vector<int>& ind, int p) { return std::find(ind.begin(), ind.end(), p) != ind.end(); }

// The label "Pk_" and the number m in four columns, left-adjusted.
std::string peak_label(int m) {
  // The i4 edit pads on the left, so the number is shifted and trimmed before it is joined: 7
  // gives Pk_7 without inner blanks.
  return search::fit_width("Pk_" + search::trim(latx_string_utilities::adjustl(format_line("(i4)", m))), 20);
}

// True when y differs from a found position by a translation of the lattice named.
bool already_found(const std::vector<vec3<float>>& found, const vec3<float>& y, std::string_view letter) {
  for (const vec3<float>& u : found)
    if (lattice_trans(u - y, letter)) return true;
  return false;
}

void write_cell_position(int lun, const std::string& label, const vec3<float>& x, const Atom_Record_Type& atom) {
  write_formatted(lun, "(a,a,a,3f10.5,2(a,f6.3))", "       ", search::first_chars(label, 5), "  ", x, "   M = ",
                  atom.moment, " Q = ", atom.charge);
}

// Stores position N of the cell set.
void store_cell_position(Cell_Atom_Set_Type& ac, int n, const std::string& label, const vec3<float>& x,
                         const Atom_Record_Type& atom) {
  // The label is stored as passed, while the listing prints only its first five characters.
  ac.labels(n) = label;
  search::set_column(ac.coords, n, x);
  ac.charges(n) = atom.charge;
  ac.moments(n) = atom.moment;
}

// Prints the fractional coordinates and, after them, the Cartesian ones obtained through
// Cr_Orth_cel.
void write_orbit_position(int lun, const Cell_Type& cell, const std::string& label, const vec3<float>& x) {
  write_formatted(lun, "(3a,3f10.5,a,3f10.5)", "       ", label, "  ", x, "  ", internal::matmul(cell.Cr_Orth_cel, x));
}

void write_conventional_header(int lun) {
  write_line(lun, "");
  write_line(lun, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
  write_line(lun, "     =============================================== ");
  write_line(lun, "");
}

}  // namespace

// Matching comes first, because both the size and the order of the new list depend on it: atoms
// with a peak, then atoms without one, then the peaks no atom took. Newlist must be another object
// than A, since it is emptied before A is read.
void Peaks_To_Atom_List(const Cell_Type& Cell, const Atom_List_Type& A, int Npks, const latx::barray2<float>& Pks,
                        const Space_Group_Type& SpG, Atom_List_Type& Newlist) {
  Newlist.atoms.deallocate();
  Newlist.natoms = 0;
  const latx::mat1<const latx::barray2<float>> pks(Pks);
  const int n = std::max(A.natoms, 0);
  std::vector<int> ind(static_cast<std::size_t>(n), 0);
  for (int i = 1; i <= n; ++i) ind[i - 1] = matching_peak(Cell, A.atoms(i).x, Npks, pks, SpG);
  // Two atoms may match the same peak, so the unmatched peaks are counted one by one. With 3 atoms
  // and 5 peaks, where two atoms both take peak 2, the list needs 3 + 4 = 7 places.
  int count = n;
  for (int p = 1; p <= Npks; ++p)
    if (!taken(ind, p)) ++count;
  bool failed = false;
  Allocate_Atom_List(count, Newlist, &failed);
  if (failed) return;
  int m = 0;
  for (int i = 1; i <= n; ++i)
    if (ind[i - 1] != 0) {
      Newlist.atoms(++m) = A.atoms(i);
      // In the copy, the number of the matched peak replaces the chemical symbol; A keeps its own.
      Newlist.atoms(m).chem_symbol = format_line("(i2)", ind[i - 1]);
    }
  for (int i = 1; i <= n; ++i)
    if (ind[i - 1] == 0) Newlist.atoms(++m) = A.atoms(i);
  for (int p = 1; p <= Npks; ++p) {
    if (taken(ind, p)) continue;
    Atom_Record_Type& atom = Newlist.atoms(++m);
    const vec3<float> x{pks(1, p), pks(2, p), pks(3, p)};
    // The label carries the place in the new list, not the number of the peak: after 3 atoms the
    // first unmatched peak becomes Pk_4.
    atom.label = peak_label(m);
    atom.chem_symbol = "**";
    atom.x = x;
    atom.active = true;
    // Row 4 of Pks supplies the occupancy; rows 1 to 3 are the fractional coordinates.
    atom.occ = pks(4, p);
    atom.site_mult = latx_crystallographic_symmetry::get_multip_pos(x, SpG);
  }
}

// Ac must arrive with room for all positions found, at most A.natoms times the number of operators
// used, as nothing is allocated here. A is changed too: each atom receives a new site_mult.
void Set_Atoms_In_Cell(int Lun, bool Iprint, bool Conven, const Space_Group_Type& SpG, Atom_List_Type& A,
                       Cell_Atom_Set_Type& Ac) {
  const int nop = Conven ? SpG.Multiplicity : search::operators_without_centring(SpG);
  const std::string letter = Conven ? std::string("P") : SpG.Latt_Symb;
  if (Iprint) {
    write_line(Lun, "");
    write_line(Lun, Conven ? "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL "
                           : "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
    write_line(Lun, Conven ? "     =============================================== "
                           : "     =========================================== ");
    write_line(Lun, "");
  }
  int n = 0;
  for (int i = 1; i <= A.natoms; ++i) {
    Atom_Record_Type& atom = A.atoms(i);
    // The atom's own position is kept as given, whereas its images are reduced by modulo_lat.
    // Duplicates are still recognised, because the comparison ignores lattice translations. It
    // stands for operator 1, so the loop below starts at 2.
    std::vector<vec3<float>> found{atom.x};
    if (Iprint) write_formatted(Lun, "(/,a,a)", " => Equivalent positions of atom: ", search::first_chars(atom.label, 5));
    const std::string first = search::position_label(atom.label, "1");
    store_cell_position(Ac, ++n, first, atom.x, atom);
    if (Iprint) write_cell_position(Lun, first, atom.x, atom);
    for (int k = 2; k <= nop; ++k) {
      const vec3<float> xx = search::modulo_lat(applyso(SpG.SymOp(k), atom.x));
      if (already_found(found, xx, letter)) continue;
      found.push_back(xx);
      // The size is taken after the push, so the first new image is number 2, following the atom's
      // own label 1.
      const int j = static_cast<int>(found.size());
      const std::string label = search::position_label(atom.label, format_line(j <= 9 ? "(i1)" : "(i2)", j));
      store_cell_position(Ac, ++n, label, xx, atom);
      if (Iprint) write_cell_position(Lun, label, xx, atom);
    }
    // This counts positions under the chosen lattice: without the centring operators it is the
    // multiplicity in the primitive cell, not in the conventional one.
    atom.site_mult = static_cast<int>(found.size());
  }
  if (Iprint) {
    write_line(Lun, "");
    write_line(Lun, "");
  }
  Ac.num_atoms = n;
}

// Unlike Set_Atoms_In_Cell, this uses every operator of the group, leaves A untouched and keeps
// each atom's positions in an orbit of its own. A listing is written only when Lun is given.
void Set_Atom_Orbits(const Space_Group_Type& SpG, const Cell_Type& Cell, const Atom_List_Type& A,
                     Atom_Orbit_List_Type& Orbit_List, std::optional<int> Lun) {
  Orbit_List.orbits.deallocate();
  // A count of zero or less gives an empty range, and the loop over atoms is then skipped.
  Orbit_List.orbits.allocate(latx::bounds{1, std::max(A.natoms, 0)});
  Orbit_List.natoms = A.natoms;
  if (Lun) write_conventional_header(*Lun);
  for (int i = 1; i <= A.natoms; ++i) {
    const Atom_Record_Type& atom = A.atoms(i);
    Atom_Orbit_Type& orbit = Orbit_List.orbits(i);
    orbit.chem_symbol = atom.chem_symbol;
    // The first position is reduced before anything is compared with it, because the duplicate
    // test below takes plain coordinate differences and does not look for lattice translations.
    std::vector<vec3<float>> found{search::modulo_lat(atom.x)};
    std::vector<std::string> labels{search::position_label(atom.label, "1")};
    if (Lun) {
      write_formatted(*Lun, "(/,a,a)", " => Equivalent positions of atom: ", search::fit_width(atom.label, 20));
      write_formatted(*Lun, "(a)", "                                    x         y         z          Xc        Yc        Zc");
      write_orbit_position(*Lun, Cell, labels.front(), found.front());
    }
    for (int k = 2; k <= SpG.Multiplicity; ++k) {
      // The operators act on the reduced position; starting from another lattice-equivalent point
      // changes the images only by lattice translations.
      const vec3<float> xx = search::modulo_lat(applyso(SpG.SymOp(k), found.front()));
      if (std::any_of(found.begin(), found.end(), [&](const vec3<float>& u) { return search::abs_difference(u, xx) < 0.002f; }))
        continue;
      found.push_back(xx);
      labels.push_back(search::position_label(atom.label, search::number_1_to_3_digits(static_cast<int>(found.size()))));
      if (Lun) write_orbit_position(*Lun, Cell, labels.back(), xx);
    }
    // The number of distinct positions is known only now, so they were gathered in vectors and the
    // orbit's arrays are allocated once at their exact size.
    orbit.site_mult = static_cast<int>(found.size());
    orbit.labels.allocate(latx::bounds{1, orbit.site_mult});
    orbit.coords.allocate(latx::bounds{1, 3}, latx::bounds{1, orbit.site_mult});
    for (int j = 1; j <= orbit.site_mult; ++j) {
      orbit.labels(j) = labels[j - 1];
      search::set_column(orbit.coords, j, found[j - 1]);
    }
  }
  if (Lun) {
    write_line(*Lun, "");
    write_line(*Lun, "");
  }
}

}  // namespace latx_atoms
