// The bond-valence tables: ionic species, energy-landscape records, the (d0, b)
// pair table and the extended pair table, with the anion slots and source
// list, their fixed records, key order, slot rules and fill-and-free cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "atomdata_test_support.h"
#include "latx_bond_valence_tables.h"

using namespace latx_bond_valence_tables;
using atomdata_test::find_row;
using atomdata_test::padded;

namespace {

using floats = std::vector<float>;

// Slot number (1 to 14) of an anion key; 0 when none.
int slot_of(const std::string& anion) {
  // The anion is widened to the four characters of the stored keys, so "O-2" finds slot 1 and
  // "SE-1" slot 14. The result 0 lies below the arrays' lower bound, so callers may index with it
  // only for anions known to exist.
  for (int s = 1; s <= num_anion_slots; ++s)
    if (BV_Anion_Keys(s) == padded(anion, 4)) return s;
  return 0;
}

// Returns the first of several equal keys and 0 for none. As padded resizes the text, a key longer
// than four characters is cut: "FE +3" is searched as "FE +".
int bv_row(const std::string& key) { return find_row(BV_Param_Table, &BV_Cation_Params::Cation_Key, padded(key, 4)); }
// Record numbers differ between the tables: "LI+1" is 106 in BV_Param_Table and 65 here.
int ext_row(const std::string& key) {
  return find_row(BV_Ext_Param_Table, &BV_Ext_Cation_Params::Cation_Key, padded(key, 4));
}

}  // namespace

// ------------------------------------------------------------ anion slots

TEST(BondValenceConstants, AnionSlotsAndSources) {
  // The expected slots are written out again, in order, so that a swapped or shifted entry in the
  // constant lists is noticed.
  const std::vector<std::pair<std::string, float>> slots = {
      {"O-2", 1.40f},  {"F-1", 1.19f},  {"CL-1", 1.67f}, {"BR-1", 1.95f}, {"I-1", 2.16f},
      {"S-2", 1.84f},  {"SE-2", 1.98f}, {"TE-2", 2.21f}, {"N-3", 1.71f},  {"P-3", 2.12f},
      {"AS-3", 2.22f}, {"H-1", 2.08f},  {"O-1", 1.35f},  {"SE-1", 1.80f}};
  // The bounds are asserted, not just expected, because the loop below indexes the arrays by them.
  ASSERT_EQ(BV_Anion_Keys.lbound(1), 1);
  ASSERT_EQ(BV_Anion_Keys.ubound(1), num_anion_slots);
  for (int s = 1; s <= num_anion_slots; ++s) {
    EXPECT_EQ(BV_Anion_Keys(s), padded(slots[s - 1].first, 4));
    // Both sides come from float literals without arithmetic, so exact equality is the right test.
    EXPECT_EQ(BV_Anion_Radii(s), slots[s - 1].second);
  }
  // Unlike the slots, the sources count from 0, which makes a Source_No of 0 a valid index that
  // reads "Unknown".
  ASSERT_EQ(BV_Sources.lbound(1), 0);
  ASSERT_EQ(BV_Sources.ubound(1), num_bv_sources);
  EXPECT_EQ(BV_Sources(0), padded("Unknown", 80));
  for (int n = 0; n <= num_bv_sources; ++n) EXPECT_EQ(BV_Sources(n).size(), 80u);
  // Checks near the start and at the end of the list reveal an entry that was inserted, dropped or
  // moved in between, since the numbers after it would shift.
  EXPECT_NE(BV_Sources(1).find("Acta Cryst. B41, 244-247"), std::string::npos);
  EXPECT_NE(BV_Sources(33).find("Phys. Status Solidi A 208"), std::string::npos);
  EXPECT_NE(BV_Sources(35).find("Solid State Ionics 168, 281-290"), std::string::npos);
}

// ------------------------------------------------------------ ionic species

TEST(IonicSpecies, RadiusAndSoftnessOfEveryRecordInKeyOrder) {
  Fill_Ionic_Species_Table();
  // Each fixture line holds key, radius and softness. Splitting at white space drops the keys'
  // trailing blanks, hence the padding in the comparison.
  const auto rows = atomdata_test::fixture("ionic_species.tsv");
  // Stops the test before rows[i - 1] could run past the end of a shorter fixture.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(num_ionic_species));
  ASSERT_EQ(Ionic_Species_Table.ubound(1), num_ionic_species);
  std::set<std::string> keys;
  for (int i = 1; i <= num_ionic_species; ++i) {
    const Ionic_Species_Type& r = Ionic_Species_Table(i);
    EXPECT_EQ(r.Symb, padded(rows[i - 1][0], 4));
    // The comparison is exact, so the fixture's decimals must round to the same float as the
    // table's.
    EXPECT_EQ(r.Radius, std::stof(rows[i - 1][1])) << r.Symb;
    EXPECT_EQ(r.Softness, std::stof(rows[i - 1][2])) << r.Symb;
    // The valence is read back from the key: in "FE+3" the sign is at position 2 and the next
    // character gives 3, while "O-2" gives -2. This assumes a single digit after the sign.
    const int digit = r.Symb[r.Symb.find_first_of("+-") + 1] - '0';
    EXPECT_EQ(r.Valence, r.Symb.find('+') != std::string::npos ? digit : -digit) << r.Symb;
    // A neutral species is written with a minus, as in "AR-0", so that it has just one spelling.
    EXPECT_EQ(r.Symb.find("+0"), std::string::npos);
    keys.insert(r.Symb);
  }
  // The set merges equal keys, so its size reaches the record count only if no key occurs twice.
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(num_ionic_species));
}

TEST(IonicSpecies, FixedRecords) {
  Fill_Ionic_Species_Table();
  struct Case {
    int record;
    std::string key;
    int z, valence, elem_valence;
    float mass;
    int qn, group, elem_class;
    float radius, softness;
  };
  // The records are addressed by number, so the cases also fix the order of the table. Valence and
  // element valence are separate values: "N-3" has -3 and 5, "O+6" has 6 and -2. The last two
  // records have no atomic number and carry Z = -1.
  const std::vector<Case> cases = {
      {1, "H+1", 1, 1, 1, 1.0079f, 1, 1, 0, 0.37f, 0},
      {2, "HX+1", 1, 1, 1, 1.008f, 1, 1, 0, 0.37f, 0},
      {3, "D+1", 1, 1, 1, 2.0141f, 1, 1, 0, 0.37f, 0},
      {4, "LI+1", 3, 1, 1, 6.941f, 1, 1, 1, 1.31f, 0.02847f},
      {6, "B+3", 5, 3, 3, 10.811f, 1, 3, 1, 0.71f, 0.00903f},
      {11, "N-3", 7, -3, 5, 14.0067f, 2, 5, 1, 1.32f, 0.197f},
      {12, "O-2", 8, -2, -2, 15.9994f, 2, 6, 1, 1.33f, 0.14752f},
      {13, "OX-2", 8, -2, -2, 15.9994f, 2, 6, 1, 1.33f, 0.14752f},
      {14, "O+6", 8, 6, -2, 15.9994f, 2, 6, 1, 0.74f, 0.00333f},
      {25, "CL+7", 17, 7, -1, 35.4527f, 3, 7, 1, 0.99f, 0.00854f},
      {29, "AR-0", 18, 0, 0, 39.948f, 3, 8, 1, 0, 0.99999f},
      {51, "FE+3", 26, 3, 3, 55.845f, 4, 8, 2, 1.26f, 0.08271f},
      {120, "XE+6", 54, 6, 0, 131.29f, 5, 8, 1, 1.3f, 0.07147f},
      {125, "LA+3", 57, 3, 3, 138.906f, 6, 0, 3, 1.81f, 0.065f},
      {135, "TB+4", 65, 4, 3, 158.9254f, 6, 0, 3, 1.61f, 0.99999f},
      {142, "LU+3", 71, 3, 3, 174.967f, 6, 3, 2, 1.61f, 0.0822f},
      {181, "U+6", 92, 6, 6, 238.03f, 7, 0, 3, 1.61f, 0.03f},
      {182, "NH+1", -1, 1, 1, 18.04f, 4, 1, 0, 2.1f, 0.06993f},
      {183, "DU-1", -1, -1, -1, 1.0079f, 1, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    // Adds the key to a failure message, as the expectations below do not print it themselves.
    SCOPED_TRACE(c.key);
    const Ionic_Species_Type& r = Ionic_Species_Table(c.record);
    EXPECT_EQ(r.Symb, padded(c.key, 4));
    EXPECT_EQ(r.Z, c.z);
    EXPECT_EQ(r.Valence, c.valence);
    EXPECT_EQ(r.Elem_Valence, c.elem_valence);
    EXPECT_EQ(r.Mass, c.mass);
    EXPECT_EQ(r.Principal_Qn, c.qn);
    EXPECT_EQ(r.Group, c.group);
    EXPECT_EQ(r.Elem_Class, c.elem_class);
    EXPECT_EQ(r.Radius, c.radius);
    EXPECT_EQ(r.Softness, c.softness);
  }
}

TEST(IonicSpecies, SelectionByKeyIsExact) {
  Fill_Ionic_Species_Table();
  // Gives the record number, or 0 when no key is equal after padding to four characters.
  const auto record = [](const std::string& key) {
    return find_row(Ionic_Species_Table, &Ionic_Species_Type::Symb, padded(key, 4));
  };
  EXPECT_EQ(record("H+1"), 1);
  EXPECT_EQ(record("LI+1"), 4);
  EXPECT_EQ(record("CR+5"), 44);
  EXPECT_EQ(record("TB+4"), 135);
  EXPECT_EQ(record("NH+1"), 182);
  // The comparison respects case, so a key must be in capitals before the search.
  EXPECT_EQ(record("Li+1"), 0);
  // Cut to four characters, this text is searched as "NH4+" and finds nothing. In this table the
  // species has the key "NH+1", whereas the energy-landscape table holds "NH4+1".
  EXPECT_EQ(record("NH4+1"), 0);
  // the records of one element carry the element's values
  const Ionic_Species_Type &o = Ionic_Species_Table(12), &ox = Ionic_Species_Table(13);
  // Records 12 and 13 are "O-2" and "OX-2", two keys for the same element.
  EXPECT_EQ(o.Mass, ox.Mass);
  EXPECT_EQ(o.Principal_Qn, ox.Principal_Qn);
  // Comparing neighbours is enough where the records of an element stand together, since equality
  // carries along the run. Mass is left out because records 1 to 3 all have Z = 1 but masses of
  // 1.0079, 1.008 and 2.0141.
  for (int i = 2; i <= num_ionic_species; ++i) {
    const Ionic_Species_Type &a = Ionic_Species_Table(i - 1), &b = Ionic_Species_Table(i);
    // The test for Z below 1 is needed for records 182 and 183: both have Z = -1, but element
    // valences of 1 and -1, so they must not be taken for one element.
    if (a.Z != b.Z || a.Z < 1) continue;
    EXPECT_EQ(a.Elem_Valence, b.Elem_Valence) << b.Symb;
    EXPECT_EQ(a.Principal_Qn, b.Principal_Qn) << b.Symb;
    EXPECT_EQ(a.Elem_Class, b.Elem_Class) << b.Symb;
  }
}

// --------------------------------------------------- energy-landscape table

TEST(BVELTable, EveryRecordAsTabulated) {
  Fill_BVEL_Table();
  // The fixture columns are key, Nc, R0, Rcutoff, D0, Rmin and Alpha, in the order in which the
  // vectors below list them.
  const auto rows = atomdata_test::fixture("bvel_oxide.tsv");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(num_bvel_records));
  ASSERT_EQ(BVEL_Table.ubound(1), num_bvel_records);
  for (int i = 1; i <= num_bvel_records; ++i) {
    const BVEL_Param_Type& r = BVEL_Table(i);
    const auto& f = rows[i - 1];
    SCOPED_TRACE(f[0]);
    EXPECT_EQ(r.Symb, padded(f[0], 5));
    // Comparing the six values as vectors shows the whole record in one message when any of them
    // differs.
    EXPECT_EQ((floats{r.Nc, r.R0, r.Rcutoff, r.D0, r.Rmin, r.Alpha}),
              (floats{std::stof(f[1]), std::stof(f[2]), std::stof(f[3]), std::stof(f[4]), std::stof(f[5]),
                      std::stof(f[6])}));
    // All records carry the same reference number, 33, which is also the source number of the
    // matching oxide slots in the extended table.
    EXPECT_EQ(r.Ref_Index, 33);
  }
  // The two keys show the width of five: "LI+1" gets one blank and "NH4+1" fills the field.
  EXPECT_EQ(BVEL_Table(2).Symb, "LI+1 ");
  EXPECT_EQ(BVEL_Table(9).Symb, "NH4+1");
  // the pair energy has its minimum -D0 at Rmin
  const BVEL_Param_Type& li = BVEL_Table(2);
  // At d = Rmin the exponential is 1, so e is 0 and the result is D0 * (0 - 1) = -D0. Elsewhere e
  // * e is positive and raises the energy, provided Alpha is not zero.
  const auto energy = [&](double d) {
    const double e = std::exp(li.Alpha * (li.Rmin - d)) - 1;
    return li.D0 * (e * e - 1);
  };
  EXPECT_NEAR(energy(li.Rmin), -li.D0, 1e-6);
  // One step to each side of Rmin is needed, since a function that only rises or only falls would
  // pass one of the two checks.
  EXPECT_GT(energy(li.Rmin + 0.05), energy(li.Rmin));
  EXPECT_GT(energy(li.Rmin - 0.05), energy(li.Rmin));
}

// ---------------------------------------------- bond-valence parameter table

TEST(BVParamTable, FixedRecordsAndPairs) {
  Fill_BVS_Table();
  struct Slot {
    int slot;
    float d0, b0;
    int source;
  };
  struct Case {
    int index;
    std::string key;
    std::vector<Slot> filled;
  };
  // Expands pairs of slot and d0 that share b0 and source: {3, 1.91f} with 0.37 and 2 becomes the
  // slot {3, 1.91, 0.37, 2}.
  const auto same = [](std::vector<std::pair<int, float>> pairs, float b0, int source) {
    std::vector<Slot> out;
    for (auto [s, d] : pairs) out.push_back({s, d, b0, source});
    return out;
  };
  // Lithium mixes two sources: slots 1 and 2 come from source 1, slots 3 to 9 from source 2, so
  // the list is built in two steps.
  auto li = std::vector<Slot>{{1, 1.466f, 0.37f, 1}, {2, 1.36f, 0.37f, 1}};
  for (Slot s : same({{3, 1.91f}, {4, 2.02f}, {5, 2.22f}, {6, 1.94f}, {7, 2.09f}, {8, 2.30f}, {9, 1.61f}}, 0.37f, 2))
    li.push_back(s);
  auto zr = std::vector<Slot>{{1, 1.928f, 0.37f, 1}, {2, 1.846f, 0.37f, 1}};
  for (Slot s : same({{3, 2.33f}, {4, 2.48f}, {5, 2.69f}, {6, 2.41f}, {7, 2.53f}, {8, 2.67f}, {9, 2.11f},
                      {10, 2.52f}, {11, 2.57f}, {12, 1.79f}},
                     0.37f, 2))
    zr.push_back(s);
  // Each case lists only the filled slots. Records 38 and 43 both have the key "CF+3", and the
  // second can be checked only by its number, because a search by key stops at the first.
  const std::vector<Case> cases = {
      {1, "AC+3", {{1, 2.24f, 0.37f, 2}, {2, 2.13f, 0.37f, 2}, {3, 2.63f, 0.37f, 2}, {4, 2.75f, 0.40f, 16}}},
      {2, "AG+1", {{1, 1.842f, 0.37f, 1}, {2, 1.80f, 0.37f, 2}, {3, 2.09f, 0.37f, 2}, {6, 2.119f, 0.37f, 1}}},
      {5, "AG+9", same({{4, 2.22f}, {5, 2.38f}, {7, 2.26f}, {8, 2.51f}, {9, 1.85f}, {10, 2.22f}, {11, 2.30f}, {12, 1.50f}}, 0.37f, 2)},
      {38, "CF+3", {{1, 2.07f, 0.37f, 2}, {2, 1.95f, 0.37f, 2}, {3, 2.45f, 0.37f, 2}, {4, 2.55f, 0.40f, 16}}},
      {43, "CF+3", {{3, 2.45f, 0.37f, 2}}},
      {72, "FE+3", {{1, 1.759f, 0.37f, 1}, {2, 1.679f, 0.37f, 1}, {3, 2.09f, 0.37f, 2}, {6, 2.149f, 0.37f, 1}, {9, 1.815f, 0.37f, 10}}},
      {84, "H+1", {{1, 0.569f, 0.94f, 5}, {2, 0.70779f, 0.558f, 34}}},
      {106, "LI+1", li},
      {224, "U+2", {{13, 2.08f, 0.37f, 5}}},
      {247, "ZR+4", zr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const BV_Cation_Params& r = BV_Param_Table(c.index);
    EXPECT_EQ(r.Cation_Key, padded(c.key, 4));
    // Every slot is visited, not just the listed ones, so a value that strayed into an empty slot
    // is caught as well.
    for (int s = 1; s <= num_anion_slots; ++s) {
      auto it = std::find_if(c.filled.begin(), c.filled.end(), [s](const Slot& f) { return f.slot == s; });
      // A slot missing from the case must hold the empty pattern: d0 of 0, b0 of 0.37 and source
      // 0. For "AG+1" that applies to slot 4, among others. B0 is therefore no sign that a pair is
      // present.
      const Slot want = it != c.filled.end() ? *it : Slot{s, 0.0f, 0.37f, 0};
      EXPECT_EQ(r.D0(s), want.d0) << "slot " << s;
      EXPECT_EQ(r.B0(s), want.b0) << "slot " << s;
      EXPECT_EQ(r.Source_No(s), want.source) << "slot " << s;
    }
  }
  struct Pair {
    std::string cation, anion;
    float d0, b0;
    int source;
  };
  // These pairs are reached by key and anion, the way a caller would look them up, and include b0
  // values other than 0.37, such as 0.519 for "U+6" with "O-2".
  const std::vector<Pair> pairs = {
      {"CO+9", "O-2", 1.655f, 0.42f, 15}, {"CR+9", "O-2", 1.79f, 0.34f, 15}, {"V+9", "O-2", 1.81f, 0.34f, 15},
      {"FE+9", "O-2", 1.74f, 0.38f, 15},  {"MO+9", "O-2", 1.879f, 0.30f, 26}, {"PB+2", "O-2", 1.963f, 0.49f, 17},
      {"U+6", "O-2", 2.051f, 0.519f, 18}, {"GA+1", "SE-1", 2.55f, 0.37f, 5},  {"MN+9", "SE-1", 2.32f, 0.37f, 2},
      {"PR+3", "SE-1", 2.72f, 0.37f, 2},  {"RH+9", "SE-1", 2.33f, 0.37f, 2},  {"CS+1", "I-1", 3.18f, 0.37f, 2}};
  for (const Pair& p : pairs) {
    // A missing key would give record 0, outside the table, so each cation listed above must
    // exist.
    const BV_Cation_Params& r = BV_Param_Table(bv_row(p.cation));
    const int s = slot_of(p.anion);
    EXPECT_EQ(r.D0(s), p.d0) << p.cation << " " << p.anion;
    EXPECT_EQ(r.B0(s), p.b0) << p.cation << " " << p.anion;
    EXPECT_EQ(r.Source_No(s), p.source) << p.cation << " " << p.anion;
  }
}

TEST(BVParamTable, KeysSlotsAndSearchRules) {
  Fill_BVS_Table();
  const auto keys = atomdata_test::fixture("bv_param_keys.txt");
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(num_bv_cations));
  ASSERT_EQ(BV_Param_Table.ubound(1), num_bv_cations);
  int filled = 0;
  // The starting values lie outside the tabulated range, so the first filled slot replaces both.
  float d_min = 10, d_max = 0;
  for (int i = 1; i <= num_bv_cations; ++i) {
    const BV_Cation_Params& r = BV_Param_Table(i);
    EXPECT_EQ(r.Cation_Key, padded(keys[i - 1][0], 4));
    for (int s = 1; s <= num_anion_slots; ++s) {
      // D0 is what marks a slot as empty. The other two fields must then hold their defaults, 0.37
      // and 0.
      if (r.D0(s) == 0.0f) {
        EXPECT_EQ(r.B0(s), 0.37f) << r.Cation_Key << s;
        EXPECT_EQ(r.Source_No(s), 0) << r.Cation_Key << s;
      } else {
        ++filled;
        d_min = std::min(d_min, r.D0(s));
        d_max = std::max(d_max, r.D0(s));
        // A filled slot must name a real source: 0 is kept for empty slots, and a number above
        // num_bv_sources would index past BV_Sources.
        EXPECT_GE(r.Source_No(s), 1) << r.Cation_Key << s;
        EXPECT_LE(r.Source_No(s), num_bv_sources) << r.Cation_Key << s;
      }
    }
  }
  // The smallest d0 belongs to "H+1" with "O-2", the largest to "CS+1" with "I-1".
  EXPECT_EQ(d_min, 0.569f);
  EXPECT_EQ(d_max, 3.18f);
  EXPECT_GE(filled, 1290);  // 1312 in the complete table, a few not in any source at hand
  // no record stands in for another; the first equal key wins; the comparison is exact
  EXPECT_EQ(BV_Param_Table(bv_row("AG+1")).D0(slot_of("BR-1")), 0.0f);
  // Record 43 has the same key but is not reached by the search.
  EXPECT_EQ(bv_row("CF+3"), 38);
  EXPECT_EQ(bv_row("Fe+3"), 0);
  EXPECT_EQ(bv_row("FE +3"), 0);
  // This cation exists only in the extended table, as record 48, so a miss in one table says
  // nothing about the other.
  EXPECT_EQ(bv_row("GE+2"), 0);
  // Slot 13 is used by a single cation, "U+2" with d0 of 2.08; in the other records it must be
  // empty.
  for (int i = 1; i <= num_bv_cations; ++i)
    if (i != bv_row("U+2")) {
      EXPECT_EQ(BV_Param_Table(i).D0(slot_of("O-1")), 0.0f) << i;
    }
}

// --------------------------------------------------------- extended table

TEST(BVExtTable, FixedRecords) {
  Fill_BVS_Table_Ext();
  struct Slot {
    int slot;
    float r0, b0, nc, rcut;
    int source;
  };
  struct Case {
    int index;
    std::string key;
    std::vector<Slot> filled;
  };
  // Filled slots need not be consecutive: "GE+2" has 3, 5 and 8 only. Nc can be 0 in a filled
  // slot, as in all three of these, so it does not show whether a pair exists.
  const std::vector<Case> cases = {
      {1, "AG+1", {{1, 1.78239f, 0.394f, 4.438f, 5.0f, 33}, {2, 1.58298f, 0.498f, 9.0f, 5.0f, 34},
                   {3, 1.98819f, 0.429f, 5.667f, 5.0f, 34}, {4, 2.03699f, 0.47f, 5.0f, 5.5f, 34},
                   {5, 2.08036f, 0.53f, 4.692f, 6.0f, 34}, {6, 2.11006f, 0.365f, 3.308f, 5.0f, 34},
                   {7, 2.17409f, 0.385f, 0.0f, 5.0f, 34}, {8, 2.34487f, 0.42f, 0.0f, 5.0f, 34}}},
      {43, "FE+3", {{1, 1.7084f, 0.42f, 5.733f, 5.0f, 33}, {2, 1.63674f, 0.411f, 5.992f, 5.0f, 34},
                    {3, 1.98266f, 0.538f, 5.429f, 6.0f, 34}, {4, 2.13627f, 0.578f, 4.0f, 6.5f, 34},
                    {5, 2.37658f, 0.523f, 4.0f, 6.0f, 34}}},
      {48, "GE+2", {{3, 2.07494f, 0.49f, 0.0f, 5.5f, 34}, {5, 2.29129f, 0.591f, 0.0f, 7.0f, 34},
                    {8, 2.26937f, 0.585f, 0.0f, 7.0f, 34}}},
      {50, "H+1", {{1, 0.87045f, 0.457f, 1.923f, 4.0f, 33}, {2, 0.70779f, 0.558f, 2.0f, 4.5f, 35},
                   {3, 1.0104f, 0.685f, 6.333f, 5.5f, 34}, {4, 1.2f, 0.725f, 0.0f, 6.0f, 34},
                   {5, 1.29f, 0.786f, 0.0f, 6.5f, 34}, {6, 1.19164f, 0.591f, 1.0f, 5.5f, 35},
                   {7, 1.2975f, 0.625f, 0.0f, 6.0f, 34}, {8, 1.4039f, 0.678f, 0.0f, 6.5f, 34},
                   {9, 0.91281f, 0.54f, 0.0f, 5.0f, 34}}},
      {65, "LI+1", {{1, 1.17096f, 0.516f, 5.021f, 5.5f, 33}, {2, 1.08674f, 0.508f, 5.538f, 5.5f, 34},
                    {3, 1.39892f, 0.634f, 5.867f, 6.5f, 34}, {4, 1.51288f, 0.675f, 5.846f, 7.0f, 34},
                    {5, 1.64829f, 0.735f, 5.818f, 7.0f, 34}, {6, 1.46652f, 0.653f, 4.385f, 6.0f, 34},
                    {7, 1.62021f, 0.684f, 4.4f, 7.0f, 34}, {8, 1.71028f, 0.729f, 4.67f, 7.0f, 34},
                    {9, 1.1543f, 0.637f, 0.0f, 6.0f, 34}}},
      {81, "NA+1", {{1, 1.56225f, 0.482f, 6.52f, 6.0f, 33}, {2, 1.42885f, 0.474f, 0.0f, 5.5f, 34},
                    {3, 1.69489f, 0.601f, 0.0f, 6.5f, 34}, {4, 1.78228f, 0.641f, 0.0f, 7.0f, 34},
                    {5, 1.94353f, 0.701f, 0.0f, 7.0f, 34}, {6, 1.83088f, 0.619f, 5.772f, 6.5f, 34},
                    {7, 1.8988f, 0.65f, 5.21f, 7.0f, 34}, {8, 2.03011f, 0.695f, 5.52f, 7.0f, 34},
                    {9, 1.60725f, 0.571f, 0.0f, 6.0f, 34}}},
      {168, "ZR+4", {{1, 1.84505f, 0.49f, 6.765f, 5.5f, 33}, {2, 1.83174f, 0.388f, 7.146f, 5.5f, 34},
                     {3, 2.18437f, 0.608f, 6.0f, 6.5f, 34}, {4, 2.32815f, 0.648f, 6.0f, 7.0f, 34},
                     {6, 2.26265f, 0.626f, 6.333f, 7.0f, 34}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const BV_Ext_Cation_Params& r = BV_Ext_Param_Table(c.index);
    EXPECT_EQ(r.Cation_Key, padded(c.key, 4));
    for (int s = 1; s <= num_anion_slots; ++s) {
      auto it = std::find_if(c.filled.begin(), c.filled.end(), [s](const Slot& f) { return f.slot == s; });
      // An empty slot of this table is zero throughout, b0 included, whereas the other table keeps
      // 0.37 there. Code that reads both must not share one default.
      const Slot want = it != c.filled.end() ? *it : Slot{s, 0, 0, 0, 0, 0};
      EXPECT_EQ((floats{r.R0(s), r.B0(s), r.Nc(s), r.Rcut(s)}), (floats{want.r0, want.b0, want.nc, want.rcut}))
          << "slot " << s;
      EXPECT_EQ(r.Source_No(s), want.source) << "slot " << s;
    }
  }
}

TEST(BVExtTable, KeysSlotsAndTheOxideSlot) {
  Fill_BVS_Table_Ext();
  // The energy-landscape table is needed too, for the comparison of the oxide slots at the end of
  // the loop.
  Fill_BVEL_Table();
  const auto keys = atomdata_test::fixture("bv_ext_keys.txt");
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(num_bv_ext_cations));
  ASSERT_EQ(BV_Ext_Param_Table.ubound(1), num_bv_ext_cations);
  for (int i = 1; i <= num_bv_ext_cations; ++i) {
    const BV_Ext_Cation_Params& r = BV_Ext_Param_Table(i);
    EXPECT_EQ(r.Cation_Key, padded(keys[i - 1][0], 4));
    if (i > 1) {
      // Strictly rising keys also rule out duplicates, which the other parameter table does
      // contain.
      EXPECT_LT(BV_Ext_Param_Table(i - 1).Cation_Key, r.Cation_Key);
    }
    bool any = false;
    for (int s = 1; s <= num_anion_slots; ++s) {
      SCOPED_TRACE(r.Cation_Key + " slot " + std::to_string(s));
      // Here the source number tells empty from filled, and the four values must agree with it.
      if (r.Source_No(s) == 0) {
        // The parentheses matter: floats(4, 0.0f) is four zeros, while braces would make a vector
        // of the two values 4 and 0.
        EXPECT_EQ((floats{r.R0(s), r.B0(s), r.Nc(s), r.Rcut(s)}), floats(4, 0.0f));
        continue;
      }
      any = true;
      EXPECT_LE(s, 9);  // no pairs with P, As, H, O-1 or Se-1
      EXPECT_GT(r.R0(s), 0.0f);
      EXPECT_GT(r.B0(s), 0.0f);
      EXPECT_GE(r.Rcut(s), 4.0f);
      EXPECT_LE(r.Rcut(s), 8.0f);
      // Zero is accepted for a filled slot; any other value must lie between 1 and 12.75.
      EXPECT_TRUE(r.Nc(s) == 0.0f || (r.Nc(s) >= 1.0f && r.Nc(s) <= 12.75f));
      // The pairs of this table come from the last three entries of BV_Sources only.
      EXPECT_GE(r.Source_No(s), 33);
      EXPECT_LE(r.Source_No(s), 35);
    }
    // A record without a single filled slot would be of no use to a search, so each cation needs
    // at least one.
    EXPECT_TRUE(any) << r.Cation_Key;
    // the oxide slot of a cation of the energy-landscape table holds that record's R0, Nc and
    // cut-off, and b as the reciprocal of its Alpha
    const int bvel = find_row(BVEL_Table, &BVEL_Param_Type::Symb, padded(r.Cation_Key, 5));
    // Zero means that the cation has no record in the other table, and then there is nothing to
    // compare. The four-character key was widened to five for this search, "LI+1" to "LI+1 ".
    if (bvel) {
      const BVEL_Param_Type& e = BVEL_Table(bvel);
      EXPECT_EQ(r.R0(1), e.R0) << r.Cation_Key;
      EXPECT_EQ(r.Nc(1), e.Nc) << r.Cation_Key;
      EXPECT_EQ(r.Rcut(1), e.Rcutoff) << r.Cation_Key;
      // The slot holds b rounded to three decimals, so it can differ from the reciprocal by up to
      // half a unit of the last place, 0.0005. The copied values above are compared exactly.
      EXPECT_NEAR(r.B0(1), 1 / e.Alpha, 5e-4) << r.Cation_Key;
      EXPECT_EQ(r.Source_No(1), 33) << r.Cation_Key;
    }
  }
  // The record exists but the slot is empty, which is a different case from the missing keys
  // below.
  EXPECT_EQ(BV_Ext_Param_Table(ext_row("AG+2")).R0(slot_of("CL-1")), 0.0f);
  EXPECT_EQ(BV_Ext_Param_Table(ext_row("H+1")).Source_No(slot_of("F-1")), 35);
  EXPECT_EQ(ext_row("CF+3"), 0);
  EXPECT_EQ(ext_row("Li+1"), 0);
  // The table has to be filled before the last comparison, as a test cannot count on another one
  // having run first.
  Fill_BVS_Table();
  // Slot 2 is "F-1", and both tables hold 0.70779 for it, although they name different sources: 34
  // there and 35 here.
  EXPECT_EQ(BV_Param_Table(bv_row("H+1")).D0(2), BV_Ext_Param_Table(ext_row("H+1")).R0(2));
}

// ---------------------------------------------------------------- lifecycle

TEST(BondValenceTables, FillTwiceKeepsStorageAndFreeIsHarmless) {
  // The tables are shared by all tests in the program and may be filled already, so the test first
  // brings them to the unallocated state.
  Free_Ionic_Species_Table();
  Free_BVEL_Table();
  Free_BVS_Table();
  Free_BVS_Table_Ext();
  // The second call in a row checks that freeing an unallocated table is allowed.
  Free_BVS_Table_Ext();
  EXPECT_FALSE(Ionic_Species_Table.allocated() || BVEL_Table.allocated() || BV_Param_Table.allocated() ||
               BV_Ext_Param_Table.allocated());
  Fill_Ionic_Species_Table();
  Fill_BVEL_Table();
  Fill_BVS_Table();
  Fill_BVS_Table_Ext();
  // The addresses are kept to show later that a refill reuses the storage and does not allocate
  // anew.
  const auto* species = Ionic_Species_Table.data();
  const auto* bvel = BVEL_Table.data();
  const auto* bv = BV_Param_Table.data();
  const auto* ext = BV_Ext_Param_Table.data();
  // A value that the data do not hold is written into the first record of each table, so that the
  // refill has something to restore. For the two parameter tables it goes into a nested slot
  // array.
  Ionic_Species_Table(1).Radius = 9;
  BVEL_Table(1).D0 = 9;
  BV_Param_Table(1).D0(1) = 9;
  BV_Ext_Param_Table(1).R0(1) = 9;
  Fill_Ionic_Species_Table();
  Fill_BVEL_Table();
  Fill_BVS_Table();
  Fill_BVS_Table_Ext();
  // The same address means that pointers and references to records taken before the refill still
  // lead to live rows.
  EXPECT_EQ(Ionic_Species_Table.data(), species);
  EXPECT_EQ(BVEL_Table.data(), bvel);
  EXPECT_EQ(BV_Param_Table.data(), bv);
  EXPECT_EQ(BV_Ext_Param_Table.data(), ext);
  // The tabulated values are back, so a fill resets the records and does not skip a table that is
  // already allocated.
  EXPECT_EQ(Ionic_Species_Table(1).Radius, 0.37f);
  EXPECT_EQ(BVEL_Table(1).D0, 1.8858f);
  EXPECT_EQ(BV_Param_Table(1).D0(1), 2.24f);
  EXPECT_EQ(BV_Ext_Param_Table(1).R0(1), 1.78239f);
  // A freed table must be usable again, with the records and their slot arrays built anew; the
  // upper bound shows that the full count is restored.
  Free_BVS_Table();
  Fill_BVS_Table();
  EXPECT_EQ(BV_Param_Table.ubound(1), num_bv_cations);
}
