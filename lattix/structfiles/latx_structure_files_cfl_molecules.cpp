// Molecular crystals in CFL files: the molecule blocks of a phase, each with
// the XYZ_FRAME line that may follow it, and the writers of free atoms and
// molecule blocks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latx_geometry.h"
#include "latx_molecular_crystals.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace mlc = latx_molecular_crystals;
using detail::columns;
using detail::put;
using runtime_io::write_formatted;

namespace {

// True for the first line of a molecule block: "MOLE" in its first four columns, in any case.
bool molecule_header(std::string_view line) { return lsu::u_case(columns(line, 1, 4)) == "MOLE"; }

// The first header line from first to last, 0 when there is none.
int next_header(std::span<const std::string> lines, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (molecule_header(lines[i - 1])) return i;
  return 0;
}

// Places the molecule by the three points of an XYZ_FRAME line; false when
// they do not define a frame.
bool place_by_frame(const std::string& line, const Cell_Type& cell, Molecule_Type& m) {
  std::array<float, 9> p{};
  if (runtime_format::read_list(columns(line, 10, 132), p) != 0) return true;  // not nine numbers: no frame
  const vec3<float> p1{p[0], p[1], p[2]}, p2{p[3], p[4], p[5]}, p0{p[6], p[7], p[8]};
  float phi = std::nanf(""), theta = 0.0f, chi = 0.0f;
  mat3<float> frame{};
  latx_geometry::Euler_Frame_From_Atoms(p1, p2, p0, cell.Cr_Orth_cel, phi, theta, chi, &frame, "D");
  if (std::isnan(phi)) return false;
  // The angles of the frame under the molecule's own angle type.
  mlc::Orientation_Angles_From_Matrix(m.Orient_Type, frame, phi, theta, chi);
  m.Orient_Angles = {phi, theta, chi};
  m.Centre = p0;
  mlc::Orientation_Matrix_From_Angles(m.Orient_Type, phi, theta, chi, m.Euler_Matrix);
  m.In_Crystal = true;
  m.Orient_Matrix_Set = true;
  return true;
}

// A text as written: NUL characters of a record never filled as blanks.
std::string shown(std::string_view text) {
  std::string s(text);
  for (char& ch : s)
    if (ch == '\0') ch = ' ';
  return s;
}

// The name as one word of the header: quoted when it holds blanks; a blank
// name, which no header can carry, becomes "Molecule_k".
std::string name_word(const Molecule_Type& m, int k) {
  const std::string name = lsu::trim(lsu::adjustl(shown(m.Molecule_Name)));
  if (name.empty()) return "Molecule_" + std::to_string(k);
  return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

// The three characters of the thermal type as one word of the position line:
// a tensor not given is a blank, but a blank ahead of a letter, or a type
// with no letter at all, is written "-" so that the word keeps its places
// (" L " would be read back as "L", the place of T).
std::string thermal_word(const Molecule_Type& m) {
  std::string word = lsu::fit_width(shown(m.Thermal_Type), 3);
  const std::size_t last = word.find_last_not_of(' ');
  for (std::size_t k = 0; k < 3; ++k)
    if (word[k] == ' ' && (last == std::string::npos || k < last)) word[k] = '-';
  return word;
}

// A refinement code as the integer the line holds.
int code_of(float code) { return static_cast<int>(std::lround(code)); }

std::string atom_header(char type) {
  switch (type) {
    case 'C':
      return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F':
      return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S':
      return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z':
      return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default:
      return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  }
}

// The placement lines of a molecule: centre and angles with their integer
// codes, and the tensors that its thermal type names (the molecule reader
// takes their lines right after the codes). A molecule not yet placed in a
// crystal is written so too, at the centre and angles it holds.
void write_placement(int u, const Molecule_Type& m) {
  put(u, "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
  write_formatted(u, "(6f11.5,tr6,a,tr10,a)", m.Centre, m.Orient_Angles, m.Orient_Type == "E" ? "E" : "P",
                  thermal_word(m));
  std::array<int, 6> codes{};
  for (int k = 0; k < 3; ++k) {
    codes[static_cast<std::size_t>(k)] = code_of(m.Centre_Mult[k]);
    codes[static_cast<std::size_t>(k + 3)] = code_of(m.Orient_Mult[k]);
  }
  write_formatted(u, "(6i10,tr2,a)", codes, " ! Refinemencodes");
  const std::string tensors = lsu::fit_width(shown(m.Thermal_Type), 3);
  if (tensors[0] == 'T') {
    write_formatted(u, "(6f11.5)", m.T_Tensor);
    write_formatted(u, "(6f10.4)", m.T_Mult);
  }
  if (tensors[1] == 'L') {
    write_formatted(u, "(6f11.5)", m.L_Tensor);
    write_formatted(u, "(6f10.4)", m.L_Mult);
  }
  if (tensors[2] == 'S') {
    std::array<float, 9> s{}, mult{};
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        s[static_cast<std::size_t>(3 * (r - 1) + c - 1)] = m.S_Tensor(r, c);
        mult[static_cast<std::size_t>(3 * (r - 1) + c - 1)] = m.S_Mult(r, c);
      }
    write_formatted(u, "(9f11.5)", s);
    write_formatted(u, "(9f10.4)", mult);
  }
}

// One molecule block: the MOLEX line, the placement and the atoms; an atom
// with refinement codes is followed by their line.
void write_molecule(int u, const Molecule_Type& m, int k) {
  put(u, "");
  const char type = m.Coordinates_Type.empty() ? ' ' : shown(m.Coordinates_Type)[0];
  write_formatted(u, "(a,tr2,i3,tr2,a,tr2,a)", "MOLEX", m.N_Atoms, name_word(m, k), std::string(1, type));
  write_placement(u, m);
  put(u, atom_header(lsu::u_case(std::string(1, type))[0]));
  const int n = std::min({m.N_Atoms, m.Atom_Label.extent(1), m.Coord.extent(2)});
  for (int i = 1; i <= n; ++i) {
    const std::array<float, 5> codes{m.Coord_Mult(1, i), m.Coord_Mult(2, i), m.Coord_Mult(3, i), m.Biso_Mult(i),
                                     m.Occ_Mult(i)};
    const bool coded = std::any_of(codes.begin(), codes.end(), [](float c) { return c != 0.0f; });
    write_formatted(u, "(a,tr2,a,3f12.5,3i4,2f12.5,a)", lsu::fit_width(shown(m.Atom_Label(i)), 20),
                    lsu::fit_width(shown(m.Atom_Type(i)), 4),
                    std::array<float, 3>{m.Coord(1, i), m.Coord(2, i), m.Coord(3, i)},
                    std::array<int, 3>{m.Connect(1, i), m.Connect(2, i), m.Connect(3, i)}, m.Biso(i), m.Occ(i),
                    coded ? "  VARY" : "");
    if (coded) write_formatted(u, "(5f10.4)", codes);
  }
}

// The free atoms of the crystal as an atom list.
Atom_List_Type free_atom_list(const Molecular_Crystal_Type& molcrys) {
  Atom_List_Type atoms;
  const int n = std::min(molcrys.N_Free, molcrys.Free_Atoms.extent(1));
  if (n < 1) return atoms;
  latx_atoms::Allocate_Atom_List(n, atoms);
  for (int i = 1; i <= n && i <= atoms.natoms; ++i)
    atoms.atoms(i) = molcrys.Free_Atoms(molcrys.Free_Atoms.lbound(1) + i - 1);
  return atoms;
}

}  // namespace

void Read_CFL_Molecular_Crystal(std::span<const std::string> lines, int nlines, Molecular_Crystal_Type& molcrys,
                                std::optional<int> phase) {
  const int p = phase.value_or(1);
  if (!detail::valid_phase(p)) return;
  const auto ip = detail::phase_starts(lines, nlines);
  const int n_first = std::max(ip[p], 1);
  const int n_last = detail::window_end(lines, ip[p + 1]);
  if (n_last < n_first || next_header(lines, n_first, n_last) == 0) return;

  std::vector<Molecule_Type> molecules;
  for (int cur = n_first, header = next_header(lines, cur, n_last); header > 0;
       header = next_header(lines, cur, n_last)) {
    Molecule_Type m;
    int n_ini = header;
    mlc::Read_Molecule_From_Lines(lines, n_ini, n_last, m);
    if (mlc::Err_Molecule) {
      detail::set_error(mlc::Err_Molecule_Mess);
      break;
    }
    // An XYZ_FRAME line before the next block places the molecule.
    bool placed = true;
    for (cur = n_ini + 1; cur <= n_last && !molecule_header(lines[cur - 1]); ++cur)
      if (lsu::u_case(columns(lines[cur - 1], 1, 9)) == "XYZ_FRAME") {
        placed = place_by_frame(lines[cur - 1], molcrys.Cell, m);
        ++cur;
        break;
      }
    molecules.push_back(std::move(m));
    if (!placed) {
      detail::set_error("The three points of XYZ_FRAME do not define a frame for molecule: " +
                        lsu::trim(molecules.back().Molecule_Name));
      break;
    }
  }
  molcrys.N_Mol = static_cast<int>(molecules.size());
  molcrys.Molecules.allocate(latx::bounds{1, molcrys.N_Mol});
  std::move(molecules.begin(), molecules.end(), molcrys.Molecules.begin());
}

void Write_CFL(int unit, const Molecular_Crystal_Type& molcrys, std::optional<std::string_view> title) {
  detail::write_cfl_head(unit, molcrys.Cell, molcrys.Spg, title);
  Write_CFL_Molecules(molcrys, unit);
}

void Write_CFL_Free_Atoms(const Molecular_Crystal_Type& molcrys, std::optional<int> unit) {
  Write_CFL_Atom_List(free_atom_list(molcrys), unit, &molcrys.Cell);
}

void Write_CFL_Molecules(const Molecular_Crystal_Type& molcrys, std::optional<int> unit) {
  const int u = unit.value_or(6);
  if (molcrys.N_Free > 0) Write_CFL_Free_Atoms(molcrys, u);
  for (int k = 1; k <= std::min(molcrys.N_Mol, molcrys.Molecules.extent(1)); ++k)
    write_molecule(u, molcrys.Molecules(molcrys.Molecules.lbound(1) + k - 1), k);
}

}  // namespace latx_structure_files
