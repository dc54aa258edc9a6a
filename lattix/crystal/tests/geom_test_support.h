// Helpers of the tests of distances, atom lists built by symmetry and point
// sets: groups from their symbols, atom lists from a few lines, listings
// captured through a unit.
#ifndef GEOM_TEST_SUPPORT_H
#define GEOM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crystal_test_support.h"
#include "latx_atoms.h"
#include "latx_crystallographic_symmetry.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace geom_test {

namespace cs = latx_crystallographic_symmetry;
using latx_atoms::Atom_List_Type;
using latx_math_3d::vec3;

inline cs::Space_Group_Type group(const char* symbol) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
  return g;
}

struct atom_line {
  const char* label;
  vec3<float> x;
  float occ = 1.0f;
};

inline Atom_List_Type atom_list(std::initializer_list<atom_line> lines) {
  Atom_List_Type list;
  latx_atoms::Allocate_Atom_List(static_cast<int>(lines.size()), list);
  int i = 0;
  for (const atom_line& l : lines) {
    latx_atoms::Atom_Record_Type& a = list.atoms(++i);
    a.label = crystal_test::trimmed(l.label);
    a.label.resize(20, ' ');
    a.chem_symbol = std::string(l.label).substr(0, 2);
    a.x = l.x;
    a.occ = l.occ;
  }
  return list;
}

inline std::filesystem::path temp_path(const std::string& name) {
  return suite_testing::scratch_path() / name;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines that write(unit) puts on a unit opened on a temporary file.
template <class Write>
std::vector<std::string> captured(int unit, Write&& write) {
  const auto path = temp_path("unit" + std::to_string(unit) + ".txt");
  EXPECT_EQ(runtime_units::open(unit, path.string(), {.status = "replace"}), 0);
  write(unit);
  runtime_units::close(unit);
  std::vector<std::string> lines = read_lines(path);
  std::filesystem::remove(path);
  return lines;
}

inline bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace geom_test

#endif
