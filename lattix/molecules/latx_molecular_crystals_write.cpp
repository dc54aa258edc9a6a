// Listings of free atoms, molecules and molecular crystals.
#include <string>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_molecular_crystals.h"
#include "latx_molecular_crystals_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_molecular_crystals {

namespace in = internal;
namespace lsu = latx_string_utilities;
using runtime_io::write_formatted;

namespace {

// A text as listed: NUL characters of a record never filled shown as blanks.
std::string shown(std::string_view text) {
  // A copy is changed, so the molecule stays as it was. Each NUL becomes one blank and the length
  // is kept, which lets a later trim drop a field never filled as ordinary padding.
  std::string s(text);
  for (char& ch : s)
    if (ch == '\0') ch = ' ';
  return s;
}

std::string trimmed_name(const Molecule_Type& m) { return lsu::trim(shown(m.Molecule_Name)); }

// The upper-cased letter by which the description, the column header and the listing of a centre
// are chosen, so a lower-case "z" is listed like "Z".
char type_letter(const Molecule_Type& m) { return lsu::u_case(std::string(1, in::letter(m.Coordinates_Type)))[0]; }

std::string description(char type) {
  const std::string head = "            Type of Molecular description: ";
  switch (type) {
    case 'C':
      return head + "CARTESIAN COORDINATES";
    case 'F':
      return head + "FRACTIONAL COORDINATES";
    case 'S':
      return head + "SPHERICAL COORDINATES";
    case 'Z':
      return head + "Z-MATRIX";
    default:
      return head + "UNKNOWN ";
  }
}

// The head for the rows of write_atoms. Biso and Occ are named only for a molecule in a crystal,
// because only then do the rows carry them; the two must change together.
std::string column_header(char type, bool in_crystal) {
  std::string head;
  switch (type) {
    case 'C':
      head = "Atom    Type        XC          YC          ZC    N1  N2  N3 ";
      break;
    case 'F':
      head = "Atom    Type        X           Y           Z     N1  N2  N3 ";
      break;
    case 'S':
      head = "Atom    Type    distance      Theta       Phi     N1  N2  N3 ";
      break;
    case 'Z':
      head = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 ";
      break;
    default:
      head = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 ";
      break;
  }
  return in_crystal ? head + "     Biso        Occ " : head;
}

// The mean of the coordinates of the atoms that are not dummies ("ZE" in a
// crystal, "DU" otherwise); (0, 0, 0) when there is none.
vec3<float> geometric_centre(const Molecule_Type& m) {
  const std::string dummy = m.In_Crystal ? "ZE" : "DU";
  vec3<float> sum{};
  int counted = 0;
  // N_Atoms is a field apart from the arrays, so the smaller of the two counts bounds the loop.
  // Atoms and coordinates count from 1, the elements of sum from 0.
  for (int i = 1; i <= std::min(m.N_Atoms, in::atoms_held(m)); ++i) {
    if (lsu::equal_text(m.Atom_Type(i), dummy)) continue;
    for (int k = 1; k <= 3; ++k) sum[k - 1] += m.Coord(k, i);
    ++counted;
  }
  // The divisor is the number of atoms summed, not N_Atoms: 5 atoms with 2 dummies divide by 3.
  // With none counted, the division would be 0/0 and the zero sum is returned instead.
  if (counted > 0)
    for (float& s : sum) s /= static_cast<float>(counted);
  return sum;
}

// The size alone is tested, so a negative code counts as refined, while one of 1.0e-5 or less
// passes for zero.
bool refined(float mult) { return std::abs(mult) > 1.0e-5f; }

// Label and type are brought to 20 and 4 characters, so the coordinates of each row start at
// column 55 (29 + 20 + 2 + 4) whatever the length of the names.
void write_atoms(int u, const Molecule_Type& m) {
  const int n = std::min(m.N_Atoms, in::atoms_held(m));
  for (int i = 1; i <= n; ++i) {
    const vec3<float> x = in::coord(m, i);
    const vec3<int> refs = in::connect(m, i);
    const std::string label = lsu::fit_width(shown(m.Atom_Label(i)), 20);
    const std::string type = lsu::fit_width(shown(m.Atom_Type(i)), 4);
    if (!m.In_Crystal) {
      write_formatted(u, "(t29,a,tr2,a,3f12.5,3i4)", label, type, x, refs);
      continue;
    }
    // A B too wide for its column (100000 A2) widens it, apart from the value before it.
    runtime_units::write_line(u, runtime_format::format_line_apart("(t29,a,tr2,a,3f12.5,3i4,2f12.5)", label, type, x,
                                                                   refs, m.Biso(i), m.Occ(i)));
    const vec3<float> mult{m.Coord_Mult(1, i), m.Coord_Mult(2, i), m.Coord_Mult(3, i)};
    // A second line gives the codes when at least one of the five is set. Its tr12 spans the width
    // of the three i4 reference columns, which have no codes.
    if (refined(mult[0]) || refined(mult[1]) || refined(mult[2]) || refined(m.Biso_Mult(i)) || refined(m.Occ_Mult(i)))
      write_formatted(u, "(t41,3f12.5,tr12,2f12.5)", mult, m.Biso_Mult(i), m.Occ_Mult(i));
  }
}

void write_placement(int u, const Molecule_Type& m) {
  const std::string codes = "                         Refinement codes: ";
  write_formatted(u, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.Centre);
  write_formatted(u, "(a,3f11.5)", codes, m.Centre_Mult);
  // Any type other than "E" is listed as polar, in line with read_placement, which turns every
  // such type into "P".
  const std::string angles_text = m.Orient_Type == "E" ? "   Orientation EULER angles (alp,bet,gam): "
                                                       : "   Orientation POLAR angles (PHI,THE,CHI): ";
  vec3<double> radians{};
  // The stored angles are in degrees and are left so; the radians serve the listing alone, 90
  // degrees giving 1.57080.
  for (int k = 0; k < 3; ++k) radians[k] = static_cast<double>(m.Orient_Angles[k]) * 0.017453292519943295;
  write_formatted(u, "(a,3f11.5,a,3f9.5,a)", angles_text, m.Orient_Angles, " (radians:", radians, ")");
  write_formatted(u, "(a,3f11.5)", codes, m.Orient_Mult);
  // The letters count by position: "T S" lists T and S, but "TS" lists T alone, since S is looked
  // for in the third place. The width of 3 makes all three places exist.
  const std::string tensors = lsu::fit_width(shown(m.Thermal_Type), 3);
  if (tensors[0] == 'T') {
    write_formatted(u, "(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T_Tensor);
    write_formatted(u, "(a,6f11.5)", codes, m.T_Mult);
  }
  if (tensors[1] == 'L') {
    write_formatted(u, "(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L_Tensor);
    write_formatted(u, "(a,6f11.5)", codes, m.L_Mult);
  }
  if (tensors[2] == 'S') {
    const char* texts[3] = {
        "       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
        "                            (S31,S32,S33): "};
    // Each line holds a row of S and, five blanks on, the same row of its codes, unlike T and L,
    // whose codes have a line of their own.
    for (int r = 1; r <= 3; ++r)
      write_formatted(u, "(a,3f11.5,tr5,3f11.5)", texts[r - 1], latx_math_3d::row(m.S_Tensor, r),
                      latx_math_3d::row(m.S_Mult, r));
  }
}

}  // namespace

void Write_Free_Atoms(const latx::barray1<Atom_Record_Type>& Atoms, int N, std::optional<int> Unit) {
  const int u = Unit.value_or(6);
  write_formatted(u, "(a)", " ");
  // The count shown is N as given, even when Atoms holds fewer records and fewer rows follow.
  write_formatted(u, "(a,i4)", " => Number of Free Atoms: ", N);
  write_formatted(u, "(a)", " ");
  write_formatted(u, "(t5,a)", " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
  write_formatted(u, "(t5,a)", std::string(68, '='));
  const int n = std::min(N, Atoms.extent(1));
  for (int i = 1; i <= n; ++i) {
    // Atom i is counted from the lower bound of the array, so an array that starts at 0 gives its
    // element 0 as the first atom.
    const Atom_Record_Type& a = Atoms(Atoms.lbound(1) + i - 1);
    // The five f11.4 fields take x, y, z, then Occ before Biso, in the order of the heading above;
    // the arguments must keep it.
    write_formatted(u, "(t5,a,t16,a,t21,5f11.4)", lsu::fit_width(a.label, 20), lsu::fit_width(a.chem_symbol, 2), a.x,
                    a.occ, a.biso);
  }
}

void Write_Molecule_Info(const Molecule_Type& Molecule, std::optional<int> Unit) {
  const int u = Unit.value_or(6);
  const Molecule_Type& m = Molecule;
  const char type = type_letter(m);
  write_formatted(u, "(/,/,a,a)", " =>  MOLECULE of name :  ", trimmed_name(m));
  write_formatted(u, "(a)", description(type));
  write_formatted(u, "(a,i3)", "                          Number of atoms: ", m.N_Atoms);
  if (m.In_Crystal) write_placement(u, m);
  write_formatted(u, "(t29,a)", column_header(type, m.In_Crystal));
  write_atoms(u, m);
  // Only Cartesian and fractional coordinates can be averaged into a position; spherical and
  // Z-matrix entries mix distances with angles.
  if (type == 'C' || type == 'F')
    write_formatted(u, "(/,/,a,3f10.5)",
                    "  => Geometrical centre of molecule ( " + trimmed_name(m) + " ):", geometric_centre(m));
  write_formatted(u, "(/,a)", "  => Euler Matrix of molecule ( " + trimmed_name(m) + " ):");
  for (int r = 1; r <= 3; ++r) write_formatted(u, "(t29,3f10.5)", latx_math_3d::row(m.Euler_Matrix, r));
}

// The unit is settled once and handed to every part, so that the whole listing goes to one place.
void Write_Molecular_Crystal(const Molecular_Crystal_Type& Crystal, std::optional<int> Unit) {
  const int u = Unit.value_or(6);
  write_formatted(u, "(/,/,a)", "      Molecular Crystal Information  ");
  write_formatted(u, "(a)", "      ----------------------------- ");
  write_formatted(u, "(a)", " ");
  latx_crystal_metrics::write_crystal_cell(Crystal.Cell, u);
  write_formatted(u, "(a)", " ");
  write_formatted(u, "(a)", " ");
  latx_crystallographic_symmetry::write_spacegroup(Crystal.Spg, u);
  write_formatted(u, "(a)", " ");
  if (Crystal.N_Free > 0) {
    write_formatted(u, "(a)", " ");
    Write_Free_Atoms(Crystal.Free_Atoms, Crystal.N_Free, u);
    write_formatted(u, "(a)", " ");
  }
  // Molecules beyond the extent of the array are not listed, even when N_Mol counts them.
  for (int i = 1; i <= std::min(Crystal.N_Mol, Crystal.Molecules.extent(1)); ++i) {
    write_formatted(u, "(a)", " ");
    Write_Molecule_Info(Crystal.Molecules(Crystal.Molecules.lbound(1) + i - 1), u);
    write_formatted(u, "(a)", " ");
  }
}

}  // namespace latx_molecular_crystals
