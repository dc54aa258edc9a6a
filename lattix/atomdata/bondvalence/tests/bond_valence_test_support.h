// Helpers of the bond-valence tests: structures built from a table of sites
// (or read from a CIF fixture) into a bond-valence atom list, the distance
// calculation of the library over them, the lines of a written file and the
// values of a written grid file read back by its layout.
#ifndef BOND_VALENCE_TEST_SUPPORT_H
#define BOND_VALENCE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "suite_testing.h"

namespace bv_test {

using latx_math_3d::vec3;
namespace bv = latx_bond_valence;

// One site of a structure: label, element, formal charge, fractional coordinates.
struct Site {
  std::string label;
  std::string symbol;
  float charge;
  vec3<float> x;
  float occ = 1.0f;  // fraction of the site occupied
};

struct Structure {
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  bv::BVS_Atom_List_Type A;
};

// The number of distinct images of x in the conventional cell.
inline int site_multiplicity(const latx_crystallographic_symmetry::Space_Group_Type& spg, const vec3<float>& x) {
  latx_atoms::Atom_List_Type one, cell;
  latx_atoms::Allocate_Atom_List(1, one);
  one.atoms(1).x = x;
  one.atoms(1).occ = 1.0f;
  latx_atoms::Expand_Atom_List_To_Cell(spg, one, cell, true);
  return cell.natoms;
}

// A structure of the sites in the group; occ is written as the site
// occupancy of a control file (fraction times mult / M), so that the
// species list is built with M, the general multiplicity.
inline Structure make_structure(const vec3<float>& lengths, const vec3<float>& angles, const std::string& group,
                                const std::vector<Site>& sites) {
  Structure s;
  latx_crystal_metrics::set_crystal_cell(lengths, angles, s.cell);
  latx_crystallographic_symmetry::Set_SpaceGroup(group, s.spg);
  bv::Allocate_BVS_Atom_List(static_cast<int>(sites.size()), s.A);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    latx_atoms::Atom_Record_Type& a = s.A.Atoms(static_cast<int>(i) + 1);
    a.label = latx_string_utilities::fit_width(sites[i].label, 20);
    a.chem_symbol = latx_string_utilities::fit_width(sites[i].symbol, 2);
    a.scat_symbol = latx_string_utilities::fit_width(sites[i].symbol, 4);
    a.charge = sites[i].charge;
    a.x = sites[i].x;
    a.site_mult = site_multiplicity(s.spg, sites[i].x);
    a.occ = sites[i].occ * static_cast<float>(a.site_mult) / static_cast<float>(s.spg.Multiplicity);
  }
  return s;
}

// The atoms of the list as a library atom list.
inline latx_atoms::Atom_List_Type atom_list(const bv::BVS_Atom_List_Type& A) {
  latx_atoms::Atom_List_Type list;
  latx_atoms::Allocate_Atom_List(A.Num_Atoms, list);
  for (int i = 1; i <= A.Num_Atoms; ++i) list.atoms(i) = A.Atoms(i);
  return list;
}

// Species list (with M), pair tables and the neighbours within dmax.
inline void prepare_bond_valence(Structure& s, float dmax, float tolerance = 20.0f) {
  bv::init_err_bondval();
  bv::Set_Species_List(s.A, s.spg.Multiplicity, tolerance);
  ASSERT_FALSE(bv::err_bondval) << bv::err_bondval_mess;
  bv::Set_BVS_Tables(s.A);
  ASSERT_FALSE(bv::err_bondval) << bv::err_bondval_mess;
  latx_geometry::Calc_Distances_Angles(dmax, 0.0f, s.cell, s.spg, atom_list(s.A));
}

// Rutile TiO2 at room temperature, P 42/m n m: Ti 2a, O 4f (x, x, 0).
inline Structure rutile() {
  return make_structure({4.5937f, 4.5937f, 2.9587f}, {90, 90, 90}, "P 42/m n m",
                        {{"Ti", "Ti", 4, {0, 0, 0}}, {"O", "O", -2, {0.30478f, 0.30478f, 0}}});
}

// Rock salt NaCl, F m -3 m, a = 5.6402 A.
inline Structure rock_salt(float a = 5.6402f) {
  return make_structure({a, a, a}, {90, 90, 90}, "F m -3 m",
                        {{"Na", "Na", 1, {0, 0, 0}}, {"Cl", "Cl", -1, {0.5f, 0.5f, 0.5f}}});
}

// Antifluorite Li2O, F m -3 m, a = 4.6114 A: Li 8c, O 4a.
inline Structure lithium_oxide() {
  return make_structure({4.6114f, 4.6114f, 4.6114f}, {90, 90, 90}, "F m -3 m",
                        {{"Li", "Li", 1, {0.25f, 0.25f, 0.25f}}, {"O", "O", -2, {0, 0, 0}}});
}

// Layered LiCoO2, R -3 m on hexagonal axes: Co 3a, Li 3b, O 6c (0, 0, z).
inline Structure lithium_cobaltate() {
  return make_structure({2.8156f, 2.8156f, 14.0542f}, {90, 90, 120}, "R -3 m",
                        {{"Co", "Co", 3, {0, 0, 0}}, {"Li", "Li", 1, {0, 0, 0.5f}}, {"O", "O", -2, {0, 0, 0.2396f}}});
}

// The lines of a text file.
inline std::vector<std::string> file_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A grid file read back by its layout: version (4 int32), title (80 bytes),
// kind (4 int32), the three extents and the point count (4 int32), the cell
// (6 float), then the values.
struct Grid_File {
  std::array<std::int32_t, 4> version{}, kind{}, extents{};
  std::string title;
  std::array<float, 6> cell{};
  std::vector<float> values;
};

inline Grid_File read_grid_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Grid_File g;
  std::size_t at = 0;
  const auto take = [&](void* to, std::size_t n) {
    if (at + n > bytes.size()) return false;
    std::memcpy(to, bytes.data() + at, n);
    at += n;
    return true;
  };
  g.title.resize(80);
  if (!take(g.version.data(), 16) || !take(g.title.data(), 80) || !take(g.kind.data(), 16) ||
      !take(g.extents.data(), 16) || !take(g.cell.data(), 24))
    return g;
  g.values.resize(static_cast<std::size_t>(std::max(g.extents[3], 0)));
  if (!take(g.values.data(), g.values.size() * sizeof(float))) g.values.clear();
  EXPECT_EQ(at, bytes.size()) << "bytes after the grid values in " << file;
  return g;
}

// A directory of the running test's scratch directory.
struct Scratch {
  std::filesystem::path dir;
  explicit Scratch(const std::string& name) : dir(suite_testing::scratch_path() / name) {
    std::filesystem::create_directories(dir);
  }
  std::filesystem::path operator/(const std::string& name) const { return dir / name; }
};

// The text blank-filled to a width.
inline std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The text without its trailing blanks.
inline std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

}  // namespace bv_test

#endif  // BOND_VALENCE_TEST_SUPPORT_H
