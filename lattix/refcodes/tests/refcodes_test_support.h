// Small fixtures of the refinement-code tests: line lists, atom lists in a
// space group, the parameter list reset between tests, and a listing unit
// read back as lines.
#ifndef REFCODES_TEST_SUPPORT_H
#define REFCODES_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_refinement_codes.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace refcodes_test {

using namespace latx_refinement_codes;
using latx_string_utilities::trim;

// One atom: label, fractional position, B and occupancy.
struct Atom_Spec {
  std::string label;
  latx_math_3d::vec3<float> x;
  float biso = 0.5f;
  float occ = 1.0f;
};

// The lines as a line list of 256-character lines.
inline File_List_Type lines_of(std::initializer_list<std::string> lines) {
  File_List_Type list;
  list.nlines = static_cast<int>(lines.size());
  list.line.allocate(latx::bounds{1, list.nlines});
  int i = 0;
  for (const std::string& l : lines) list.line(++i) = latx_string_utilities::fit_width(l, 256);
  return list;
}

inline Atom_List_Type atoms_of(std::initializer_list<Atom_Spec> specs) {
  Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(static_cast<int>(specs.size()), atoms);
  int i = 0;
  for (const Atom_Spec& s : specs) {
    latx_atoms::Atom_Record_Type& a = atoms.atoms(++i);
    a.label = latx_string_utilities::fit_width(s.label, 20);
    a.x = s.x;
    a.biso = s.biso;
    a.occ = s.occ;
  }
  return atoms;
}

inline Space_Group_Type group(const std::string& symbol) {
  Space_Group_Type spg;
  latx_crystallographic_symmetry::Set_SpaceGroup(symbol, spg);
  EXPECT_FALSE(latx_crystallographic_symmetry::err_symm) << symbol;
  return spg;
}

// Lead sulphate in P n m a: Pb, S, O1, O2 on the mirror (x, 1/4, z), O3 general.
inline Atom_List_Type pbso4_atoms() {
  return atoms_of({{"Pb", {0.1879f, 0.25f, 0.1674f}, 1.4f},
                   {"S", {0.0654f, 0.25f, 0.6839f}, 0.7f},
                   {"O1", {0.9080f, 0.25f, 0.5950f}, 1.9f},
                   {"O2", {0.1935f, 0.25f, 0.5432f}, 1.6f},
                   {"O3", {0.0811f, 0.0272f, 0.8086f}, 1.4f}});
}

// A fresh parameter list of n entries, counters at zero and no restraints.
inline void reset_module(int n = 100) {
  Num_Refinable = 0;
  Num_Constraints = 0;
  Allocate_Refinable_Params(n);
  Init_Refcode_Err();
  Allocate_Restraints_From_Lines(File_List_Type{});
}

inline std::string error_text() { return latx_string_utilities::trim(Refcode_Err_Text); }

// Runs a listing into a scratch file on a unit and returns its lines.
template <class Writer>
std::vector<std::string> listing(Writer&& write) {
  const std::string file = suite_testing::scratch_file("listing.txt");
  const int unit = 41;
  runtime_units::open_options options;
  options.status = "replace";
  EXPECT_EQ(runtime_units::open(unit, file, options), 0);
  write(unit);
  runtime_units::close(unit);
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace refcodes_test

#endif
