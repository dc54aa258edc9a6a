// The space-group records that Set_SpaceGroup builds, compared field by field
// (operators, texts, orbits, symbols) with the records kept in
// tests/data/setspg_records.txt. The file was written by the construction
// before its speed-up, and again when the settings outside the Wyckoff table
// got their orbits, one line per case: the case and a 64-bit hash of the
// whole record as text. Every setting of the table by its symbol, every
// group by its number, the Hall symbols and a few generator and fixed lists.
//
// With LATTIX_WRITE_FIXTURES set to a folder the test writes the file there
// instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_symmetry_tables.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;

void put(std::string& out, float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " %.9g", static_cast<double>(v));
  out += buffer;
}

void put(std::string& out, int v) { out += " " + std::to_string(v); }

void put(std::string& out, const std::string& text) { out += "|" + text; }

// The whole record as text, error state included.
std::string record_text(const cs::Space_Group_Type& g) {
  std::string out;
  put(out, cs::err_symm ? 1 : 0);
  put(out, cs::err_symm_mess);
  put(out, g.SG_Num);
  for (const std::string* t : {&g.HM_Symb, &g.Hall_Symb, &g.GenHall_Symb, &g.Cryst_Sys, &g.Laue_Symb, &g.PG_Symb,
                               &g.Setting_Choice, &g.Setting_Info, &g.Latt_Symb, &g.Bravais_Symb, &g.Centring_Text,
                               &g.Centre_Info})
    put(out, *t);
  put(out, g.Hexa_Axes ? 1 : 0);
  put(out, g.Num_Latt);
  if (g.Latt_trans.allocated())
    for (int j = 1; j <= g.Num_Latt; ++j)
      for (int i = 1; i <= 3; ++i) put(out, g.Latt_trans(i, j));
  put(out, g.Centre_Kind);
  for (int i = 0; i < 3; ++i) put(out, g.Centre_Pos[i]);
  put(out, g.Num_Red_Ops);
  put(out, g.Multiplicity);
  put(out, g.Num_Gener);
  if (g.SymOp.allocated())
    for (int k = 1; k <= g.Multiplicity; ++k) {
      for (int e : g.SymOp(k).Rot_Mat.e) put(out, e);
      for (int i = 0; i < 3; ++i) put(out, g.SymOp(k).Transl[i]);
      put(out, g.SymopSymb(k));
    }
  put(out, g.Wyckoff_Sites.Num_Orbits);
  for (const cs::Wyckoff_Orbit_Type& o : g.Wyckoff_Sites.Orbit) {
    put(out, o.Orbit_Mult);
    put(out, o.Num_Coords);
    put(out, o.Site_Text);
    put(out, o.Orig_Coord);
    for (const std::string& c : o.Coords) put(out, c);
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) put(out, g.Asym_Unit(i, j));
  return out;
}

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

struct construction {
  std::string key;
  std::string symbol;
  std::vector<std::string> list;
  std::optional<std::string> mode;
};

std::vector<construction> cases() {
  if (!tables::Spgr_Info.allocated()) tables::set_spgr_info();
  std::vector<construction> c;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const tables::Spgr_Setting_Type& e = tables::Spgr_Info(h);
    c.push_back({"hm " + std::to_string(h), e.Spg_HM, {}, std::nullopt});
    c.push_back({"hall " + std::to_string(h), e.Spg_Hall, {}, "HAL"});
  }
  for (int n = 1; n <= 230; ++n) {
    c.push_back({"number " + std::to_string(n), std::to_string(n), {}, std::nullopt});
    c.push_back({"itc " + std::to_string(n), std::to_string(n), {}, "ITC"});
  }
  c.push_back({"gen mmm", " ", {"-x,-y,z", "y,x,-z"}, "GEN"});
  c.push_back({"gen cubic", " ", {"z,x,y", "-x+1/2,-y,z+1/2", "-x,-y,-z"}, "GEN"});
  c.push_back({"gen hexagonal", " ", {"x-y,x,z+1/6", "y,x,-z"}, "GEN"});
  c.push_back({"fix 4", " ", {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, "FIX"});
  c.push_back({"fix A", "A", {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, "FIX"});
  c.push_back({"fix no group", " ", {"x,y,z", "x+1/3,y,z"}, "FIX"});
  c.push_back({"hall off table", "-P 2ac 2n", {}, std::nullopt});
  c.push_back({"hall shifted", "P 4n 2 (0 0 1)", {}, std::nullopt});
  c.push_back({"unknown", "Q 9 9", {}, std::nullopt});
  c.push_back({"out of range", "231", {}, std::nullopt});
  c.push_back({"hexagonal axes", "R -3 m:H", {}, std::nullopt});
  c.push_back({"origin 2", "F d -3 m:2", {}, std::nullopt});
  c.push_back({"lower case", "p 21/c", {}, std::nullopt});
  return c;
}

std::string build(const construction& c, cs::Space_Group_Type& g) {
  if (c.list.empty() && !c.mode) {
    cs::Set_SpaceGroup(c.symbol, g);
  } else if (c.list.empty()) {
    cs::Set_SpaceGroup(c.symbol, g, std::nullopt, std::nullopt, *c.mode);
  } else {
    cs::Set_SpaceGroup(c.symbol, g, std::span<const std::string>(c.list), static_cast<int>(c.list.size()), *c.mode);
  }
  return record_text(g);
}

TEST(SetSpaceGroupRecords, EqualTheRecordsOfTheReferenceConstruction) {
  const std::vector<construction> all = cases();
  if (const char* folder = std::getenv("LATTIX_WRITE_FIXTURES")) {
    std::ofstream out(std::string(folder) + "/setspg_records.txt");
    cs::Space_Group_Type g;
    for (const construction& c : all) out << c.key << '\t' << fnv1a(build(c, g)) << '\n';
    GTEST_SKIP() << "fixture written";
  }
  std::ifstream in(SUITE_TEST_DATA "/setspg_records.txt");
  std::map<std::string, std::uint64_t> kept;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) kept[line.substr(0, tab)] = std::stoull(line.substr(tab + 1));
  }
  ASSERT_EQ(kept.size(), all.size());
  // One record reused for every case, as callers do, and a new record for each.
  cs::Space_Group_Type reused;
  for (const construction& c : all) {
    SCOPED_TRACE(c.key);
    cs::Space_Group_Type fresh;
    const std::string text = build(c, fresh);
    EXPECT_EQ(fnv1a(text), kept.at(c.key)) << text.substr(0, 400);
    EXPECT_EQ(build(c, reused), text);
  }
}

}  // namespace
