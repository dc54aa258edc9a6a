// Reflection lists and distance searches compared with the outputs kept in
// tests/data/search_records.txt, which the routines wrote before their
// speed-up: one line per case, the case and a 64-bit hash of the whole output
// as text (reflections with multiplicities and s; neighbour records and the
// listings written on a unit). Every setting of the settings table with a
// metric of its crystal family, and distance searches in centred, centric,
// hexagonal and fixed-list groups. The records of Calc_Coordination_All in
// five of the distance cases were recorded again when it came to walk every
// cell translation that reaches the box: it had missed the neighbours that
// only translations beyond trunc(dmax/a) + 1 cells reach; it now finds the
// pairs and distances Calc_Distances_Angles finds there, the former ones in
// the same order. Five cases were recorded again when Calc_Distances_Angles
// and List_Distances came to walk every translation that reaches dmax and,
// in a group whose inversion centre is off the origin, the operators
// combined with the inversion: List_Distances had missed neighbours that
// only translations beyond nint(dmax/a + 1) cells reach (centred, hexagonal,
// monoclinic, triclinic), and both had left out half of the operators of
// F d -3 m:1 (origin off centre, whose listings now also list those
// operators); the former entries keep their order, the new ones come in the
// order of the walk. All but 147 cases were recorded again when the cell
// record came to be computed in double: the reflection lists hold the same
// reflections with the same multiplicities, their s within 3e-7 of the former
// (30 of the 5508 lists order reflections of equal s otherwise), and 15
// distances and angles of the triclinic and monoclinic cases differ in their
// last printed digit.
//
// With LATTIX_WRITE_FIXTURES set to a folder the test writes the file there
// instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geom_test_support.h"
#include "latx_geometry.h"
#include "latx_reflections_utilities.h"
#include "latx_symmetry_tables.h"

namespace {

namespace ru = latx_reflections_utilities;
namespace lg = latx_geometry;
namespace tables = latx_symmetry_tables;
using crystal_test::make_cell;
using latx_crystal_metrics::Cell_Type;
using latx_atoms::Atom_List_Type;
namespace cs = latx_crystallographic_symmetry;

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void put(std::string& out, float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " %.9g", static_cast<double>(v));
  out += buffer;
}
void put(std::string& out, int v) { out += " " + std::to_string(v); }

template <class R>
void put_reflections(std::string& out, int num, const R& list) {
  put(out, num);
  for (int i = 1; i <= num; ++i) {
    for (int j = 0; j < 3; ++j) put(out, list(i).h[j]);
    put(out, list(i).mult);
    put(out, list(i).s);
  }
  out += ";";
}

// A metric of the group's family: its cell as the symbol's axes need it.
Cell_Type metric_of(const cs::Space_Group_Type& g) {
  const std::string system = crystal_test::trimmed(g.Cryst_Sys);
  if (system == "Cubic") return make_cell(8.5f, 8.5f, 8.5f, 90, 90, 90);
  if (system == "Tetragonal") return make_cell(6.1f, 6.1f, 8.7f, 90, 90, 90);
  if (system == "Hexagonal" || (system == "Trigonal" && g.Hexa_Axes)) return make_cell(6.3f, 6.3f, 9.1f, 90, 90, 120);
  if (system == "Trigonal") return make_cell(6.7f, 6.7f, 6.7f, 71, 71, 71);
  if (system == "Orthorhombic") return make_cell(6.1f, 7.3f, 8.2f, 90, 90, 90);
  return make_cell(6.1f, 7.3f, 8.2f, 84, 101, 93);
}

// Every generator's output for one group.
std::string reflections_text(const cs::Space_Group_Type& g) {
  const Cell_Type cell = metric_of(g);
  std::string out;
  latx::barray1<ru::Reflect_Type> list(latx::bounds{1, 6000});
  int num = 0;
  for (bool friedel : {true, false}) {
    ru::hkl_uni_reflect(cell, g, friedel, 0.0f, 0.33f, "s", num, list);
    put_reflections(out, num, list);
    ru::hkl_gen(cell, g, friedel, 0.05f, 0.3f, num, list);
    put_reflections(out, num, list);
  }
  ru::hkl_uni_reflect(cell, g, true, 1.6f, 9.0f, "r", num, list, true);
  put_reflections(out, num, list);
  ru::hkl_gen_sxtal_reflection(cell, g, 0.1f, 0.24f, num, list);
  put_reflections(out, num, list);
  latx::barray1<ru::Reflection_Record_Type> records(latx::bounds{1, 100});
  ru::hkl_uni_reflection(cell, g, false, 0.0f, 0.4f, "s", num, records);
  put_reflections(out, num, records);
  ru::Reflection_List_Type refl;
  ru::hkl_uni_refllist(cell, g, true, 0.0f, 0.3f, "s", 5000, refl);
  put_reflections(out, refl.nref, refl.Ref);
  ru::hkl_gen_sxtal_list(cell, g, 0.0f, 0.2f, num, refl, latx_math_3d::vec3<int>{1, 2, 3});
  put_reflections(out, refl.nref, refl.Ref);
  return out;
}

// The neighbour record of every atom.
void put_coordination(std::string& out, int natoms) {
  const lg::Coordination_Info_Type& ci = lg::Coordination_Info;
  for (int i = 1; i <= natoms; ++i) {
    put(out, ci.Neighbour_Count(i));
    for (int c = 1; c <= ci.Neighbour_Count(i); ++c) {
      put(out, ci.Neighbour_Index(c, i));
      put(out, ci.Neighbour_Symop(c, i));
      put(out, ci.Neighbour_Distance(c, i));
      for (int l = 1; l <= 3; ++l) put(out, ci.Neighbour_Translation(l, c, i));
    }
  }
  out += lg::geom_error_flag ? "|error" : "|ok";
}

std::string lines_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Atoms at pseudo-random positions, the same on every run.
Atom_List_Type scattered_atoms(int n, unsigned seed) {
  Atom_List_Type list;
  latx_atoms::Allocate_Atom_List(n, list);
  for (int i = 1; i <= n; ++i) {
    latx_atoms::Atom_Record_Type& a = list.atoms(i);
    a.label = "A" + std::to_string(i);
    a.label.resize(20, ' ');
    a.chem_symbol = "C";
    for (int l = 0; l < 3; ++l) {
      seed = seed * 1103515245u + 12345u;
      a.x[l] = static_cast<float>((seed >> 8) % 10000u) / 10000.0f;
    }
    a.occ = 1.0f;
  }
  return list;
}

struct structure {
  std::string name;
  Cell_Type cell;
  cs::Space_Group_Type spg;
  Atom_List_Type atoms;
  float dmax;
};

std::vector<structure> structures() {
  std::vector<structure> s;
  s.push_back({"rutile", make_cell(4.594f, 4.594f, 2.959f, 90, 90, 90), geom_test::group("P 42/m n m"),
               geom_test::atom_list({{"Ti", {0, 0, 0}}, {"O", {0.305f, 0.305f, 0}}}), 3.0f});
  s.push_back({"silicon", make_cell(5.431f, 5.431f, 5.431f, 90, 90, 90), geom_test::group("F d -3 m"),
               geom_test::atom_list({{"Si", {0.125f, 0.125f, 0.125f}}}), 4.0f});
  s.push_back({"monoclinic", make_cell(7.1f, 9.3f, 11.2f, 90, 103.5f, 90), geom_test::group("P 1 21/c 1"),
               scattered_atoms(12, 7u), 3.5f});
  s.push_back({"centred", make_cell(10.4f, 6.2f, 8.8f, 90, 97, 90), geom_test::group("C 1 2/c 1"),
               scattered_atoms(8, 11u), 3.2f});
  s.push_back({"hexagonal", make_cell(6.3f, 6.3f, 9.1f, 90, 90, 120), geom_test::group("P 63/m m c"),
               scattered_atoms(5, 3u), 3.0f});
  s.push_back({"origin off centre", make_cell(8.0f, 8.0f, 8.0f, 90, 90, 90), geom_test::group("F d -3 m:1"),
               scattered_atoms(3, 5u), 2.8f});
  s.push_back({"triclinic", make_cell(5.2f, 6.1f, 7.3f, 78, 84, 96), geom_test::group("P -1"),
               scattered_atoms(10, 13u), 3.5f});
  s.push_back({"short cell", make_cell(2.1f, 3.0f, 15.0f, 90, 90, 90), geom_test::group("I m m m"),
               scattered_atoms(4, 17u), 4.5f});
  return s;
}

std::string distances_text(const structure& st, int unit) {
  std::string out;
  out += lines_text(geom_test::captured(unit, [&](int u) {
    lg::Calc_Distances_Angles(st.dmax, st.dmax, st.cell, st.spg, st.atoms, u);
  }));
  put_coordination(out, st.atoms.natoms);
  lg::Calc_Distances_Angles(st.dmax, 0.0f, st.cell, st.spg, st.atoms);
  put_coordination(out, st.atoms.natoms);
  int slots = 0;
  lg::Allocate_Coordination_Info(st.atoms.natoms, st.spg.Multiplicity, st.dmax, slots);
  lg::Calc_Coordination_All(slots, st.dmax, st.cell, st.spg, st.atoms);
  put_coordination(out, st.atoms.natoms);
  out += lines_text(geom_test::captured(unit, [&](int u) { lg::List_Distances(u, st.dmax, st.cell, st.spg, st.atoms); }));
  return out;
}

std::map<std::string, std::string> outputs() {
  if (!tables::Spgr_Info.allocated()) tables::set_spgr_info();
  std::map<std::string, std::string> out;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(tables::Spgr_Info(h).Spg_HM, g);
    out["reflections " + std::to_string(h)] = reflections_text(g);
  }
  for (const structure& st : structures()) out["distances " + st.name] = distances_text(st, 43);
  return out;
}

TEST(SearchRecords, EqualTheOutputsOfTheReferenceRoutines) {
  const std::map<std::string, std::string> all = outputs();
  if (const char* folder = std::getenv("LATTIX_WRITE_FIXTURES")) {
    std::ofstream out(std::string(folder) + "/search_records.txt");
    for (const auto& [key, text] : all) out << key << '\t' << fnv1a(text) << '\n';
    GTEST_SKIP() << "fixture written";
  }
  std::ifstream in(SUITE_TEST_DATA "/search_records.txt");
  std::map<std::string, std::uint64_t> kept;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) kept[line.substr(0, tab)] = std::stoull(line.substr(tab + 1));
  }
  ASSERT_EQ(kept.size(), all.size());
  for (const auto& [key, text] : all) {
    SCOPED_TRACE(key);
    EXPECT_EQ(fnv1a(text), kept.at(key)) << text.substr(0, 400);
  }
}

}  // namespace
