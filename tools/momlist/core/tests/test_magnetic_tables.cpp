// The magnetic space-group tables: the data base of the build tree against
// the known counts and group identities, the cache round trip, and the
// reader's failures.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "latx_string_utilities.h"
#include "magnetic_group_data.h"
#include "momlist_test_support.h"
#include "suite_testing.h"

namespace {

namespace mgd = magnetic_group_data;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using momlist_test::load_database;

// The matrix of an x,y,z text such as "x-y,-y,-z", row i from part i.
mat3<int> text_matrix(const std::string& text) {
  // The matrix starts at zero because the letters are added to it, so a letter that a part leaves
  // out keeps 0. "x-y,-y,-z" gives the rows 1 -1 0, then 0 -1 0, then 0 0 -1.
  mat3<int> m{};
  int row = 1, sign = 1;
  for (char c : latx_string_utilities::trim(text)) {
    if (c == ',') {
      ++row;
      sign = 1;
    } else if (c == '-' || c == '+') {
      sign = c == '-' ? -1 : 1;
    } else {
      // The letters x, y and z fall on columns 1 to 3 of the 1-based matrix; a blank or a digit
      // inside the text would land outside them. The sign goes back to plus because it belongs to
      // one letter.
      m(row, c - 'x' + 1) += sign;
      sign = 1;
    }
  }
  return m;
}

// Operators as (rotation, translation in 1/48, reversal) with the translation
// reduced modulo the lattice: the first three lattice vectors are whole cell
// translations (checked), the others are centrings.
using Element = std::tuple<std::array<int, 9>, vec3<int>, int>;

// Two translations that differ by a lattice vector must compare equal in a set, so each is
// replaced by the smallest of its images in the cell. With the centring (24,24,0), both (24,24,12)
// and (0,0,12) get the key (0,0,12). Sums of centrings are not tried, so the list has to hold all
// of them, not just generators.
struct Lattice_Reduction {
  std::vector<vec3<int>> centrings;  // in 1/48

  static vec3<int> reduced(vec3<int> t) {
    // The remainder of a negative number is negative or zero in C++, hence the added 48: -12
    // becomes 36, and 48 becomes 0.
    for (int& x : t) x = ((x % 48) + 48) % 48;
    return t;
  }
  vec3<int> key(const vec3<int>& t) const {
    vec3<int> best = reduced(t);
    for (const vec3<int>& c : centrings) best = std::min(best, reduced({t[0] + c[0], t[1] + c[1], t[2] + c[2]}));
    return best;
  }
};

vec3<int> in_48ths(const vec3<int>& numerators, int denominator) {
  // The division below is exact when the denominator divides 48, as in 2/3, which becomes 32.
  // Another denominator is reported here, but the conversion still goes on.
  EXPECT_EQ(48 % denominator, 0);
  return {numerators[0] * 48 / denominator, numerators[1] * 48 / denominator, numerators[2] * 48 / denominator};
}

TEST(Magnetic_Tables, HoldTheFullDataBaseInBnsOrder) {
  load_database();
  std::array<int, 5> by_type{};
  std::set<int> og_serials;
  for (int g = 1; g <= mgd::n_magnetic_groups; ++g) {
    const mgd::Magnetic_Group_Record& r = mgd::magnetic_groups(g);
    // These two checks stop the test before a type outside 1 to 4 is used as an index of the
    // counters, whose entry 0 stays unused.
    ASSERT_GE(r.group_type, 1);
    ASSERT_LE(r.group_type, 4);
    ++by_type[r.group_type];
    og_serials.insert(r.og_number_parts[2]);
    if (g > 1) {
      const auto& p = mgd::magnetic_groups(g - 1).bns_number_parts;
      // The strict comparison of neighbours proves both the order and that no BNS number occurs
      // twice.
      EXPECT_LT(p, r.bns_number_parts) << g;
    }
  }
  EXPECT_EQ(by_type[1], 230);
  EXPECT_EQ(by_type[2], 230);
  EXPECT_EQ(by_type[3], 674);
  EXPECT_EQ(by_type[4], 517);
  // A repeated serial would be lost in the set, so 1651 different whole numbers from 1 to 1651
  // leave no gap.
  EXPECT_EQ(og_serials.size(), 1651u);
  EXPECT_EQ(*og_serials.begin(), 1);
  EXPECT_EQ(*og_serials.rbegin(), 1651);

  // Published identities: first, last and a few in between.
  struct Known {
    const char* bns;
    const char* bns_symbol;
    const char* og;
    const char* og_symbol;
    int type;
  };
  for (const Known& k : {Known{"1.1", "P1", "1.1.1", "P1", 1}, Known{"1.3", "P_S1", "1.3.3", "P_2s1", 4},
                         Known{"55.356", "Pbam'", "55.4.444", "Pbam'", 3},
                         Known{"230.149", "Ia'-3'd'", "230.5.1651", "Ia'-3'd'", 3}}) {
    const int g = momlist_test::group_by_bns(k.bns);
    // A number that is not found ends the test here, before its index reaches the table.
    ASSERT_GT(g, 0) << k.bns;
    const mgd::Magnetic_Group_Record& r = mgd::magnetic_groups(g);
    EXPECT_EQ(latx_string_utilities::trim(r.bns_symbol), k.bns_symbol);
    EXPECT_EQ(latx_string_utilities::trim(r.og_number_text), k.og);
    EXPECT_EQ(latx_string_utilities::trim(r.og_symbol), k.og_symbol);
    EXPECT_EQ(r.group_type, k.type);
  }
  EXPECT_EQ(mgd::magnetic_groups(1651).og_number_parts[2], 1651);

  // Point operators: each matrix is the one its x,y,z text describes.
  for (int i = 1; i <= mgd::n_nonhex_operators; ++i)
    EXPECT_EQ(mgd::nonhex_rotation_matrix(i), text_matrix(mgd::nonhex_rotation_text(i))) << i;
  for (int i = 1; i <= mgd::n_hex_operators; ++i)
    EXPECT_EQ(mgd::hex_rotation_matrix(i), text_matrix(mgd::hex_rotation_text(i))) << i;
}

// Every group's operators form a group modulo its lattice, and the operators
// with time reversal are those its type and symbol call for.
TEST(Magnetic_Tables, OperatorsCloseAndTheirPrimedSubsetMatchesTheSymbol) {
  load_database();
  for (int g = 1; g <= mgd::n_magnetic_groups; ++g) {
    const mgd::Magnetic_Group_Record& r = mgd::magnetic_groups(g);
    // Space groups 143 to 194 are the trigonal and hexagonal ones, whose operator numbers refer to
    // the hexagonal table. The same number read in the other table would give another matrix.
    const bool hexagonal = r.og_number_parts[0] >= 143 && r.og_number_parts[0] <= 194;
    Lattice_Reduction lattice;
    ASSERT_GE(r.bns_translation_count, 3);
    for (int k = 1; k <= 3; ++k) {
      vec3<int> unit{};
      unit[k - 1] = 48;
      // The first three translations must be the cell edges themselves, 48 in one component and 0
      // in the others. Lattice_Reduction relies on this when it reduces each component modulo 48.
      EXPECT_EQ(in_48ths(r.bns_translation(k), r.bns_translation_denom(k)), unit) << g;
    }
    for (int k = 4; k <= r.bns_translation_count; ++k)
      lattice.centrings.push_back(in_48ths(r.bns_translation(k), r.bns_translation_denom(k)));

    std::set<Element> elements;
    int primed = 0;
    bool pure_reversal = false, primed_translation = false;
    for (int k = 1; k <= r.operator_count; ++k) {
      const int n = r.bns_operator_rotation(k);
      const mat3<int>& w = hexagonal ? mgd::hex_rotation_matrix(n) : mgd::nonhex_rotation_matrix(n);
      const vec3<int> t = lattice.key(in_48ths(r.bns_operator_shift(k), r.bns_operator_shift_denom(k)));
      elements.insert({w.e, t, r.bns_operator_reversal(k)});
      if (r.bns_operator_reversal(k) == -1) {
        ++primed;
        // Rotation number 1 is the identity. If its shift is a centring, the key is zero and the
        // operator counts as pure time reversal; a shift outside the lattice makes it a primed
        // translation.
        if (n == 1) {
          if (t == vec3<int>{})
            pure_reversal = true;
          else
            primed_translation = true;
        }
      }
    }
    // Operators equal modulo the lattice merge in the set, so an equal size proves that none is
    // listed twice.
    ASSERT_EQ(static_cast<int>(elements.size()), r.operator_count) << g;
    // Both orders of each pair are tried because rotations need not commute. A finite, non-empty
    // set of invertible operators closed under the product also holds the identity and the
    // inverses, so these need no check of their own.
    for (const auto& [ea, ta, ra] : elements)
      for (const auto& [eb, tb, rb] : elements) {
        const mat3<int> wa{ea}, wb{eb};
        // Operator b acts first: its translation is turned by the rotation of a, and the
        // translation of a is added. A twofold screw along z with the shift (0,0,24) gives
        // (0,0,48) when squared, which the key brings back to zero.
        const vec3<int> wt = latx_math_3d::matmul(wa, tb);
        const Element product{latx_math_3d::matmul(wa, wb).e,
                              lattice.key({wt[0] + ta[0], wt[1] + ta[1], wt[2] + ta[2]}), ra * rb};
        ASSERT_TRUE(elements.count(product)) << "group " << g << " does not close";
      }

    const std::string symbol = latx_string_utilities::trim(r.bns_symbol);
    // In types 2 to 4 half of the operators are primed, since the unprimed ones form a subgroup of
    // index 2. The types differ in how reversal occurs without a rotation: as an operator by
    // itself in type 2, not by itself in type 3, and joined to a translation in type 4.
    switch (r.group_type) {
      case 1:
        EXPECT_EQ(primed, 0) << g;
        EXPECT_EQ(symbol.find('\''), std::string::npos) << g;
        break;
      case 2:
        EXPECT_TRUE(pure_reversal) << g;
        EXPECT_EQ(2 * primed, r.operator_count) << g;
        EXPECT_TRUE(symbol.ends_with("1'")) << g;
        break;
      case 3:
        EXPECT_FALSE(pure_reversal) << g;
        EXPECT_EQ(2 * primed, r.operator_count) << g;
        EXPECT_NE(symbol.find('\''), std::string::npos) << g;
        break;
      case 4:
        EXPECT_TRUE(primed_translation) << g;
        EXPECT_EQ(2 * primed, r.operator_count) << g;
        EXPECT_NE(symbol.find('_'), std::string::npos) << g;
        break;
    }
  }

  // Pbam': the primed operators are exactly 2x, 2y, -1 and mz (the primed
  // elements of m'/ of the symbol), and in Pb'a'm exactly mx, my, 2x, 2y.
  const auto primed_rotations = [](int g) {
    std::set<std::string> labels;
    const mgd::Magnetic_Group_Record& r = mgd::magnetic_groups(g);
    for (int k = 1; k <= r.operator_count; ++k)
      if (r.bns_operator_reversal(k) == -1)
        labels.insert(latx_string_utilities::trim(mgd::nonhex_rotation_label(r.bns_operator_rotation(k))));
    return labels;
  };
  EXPECT_EQ(primed_rotations(momlist_test::group_by_bns("55.356")), (std::set<std::string>{"2x", "2y", "-1", "mz"}));
  EXPECT_EQ(primed_rotations(momlist_test::group_by_bns("55.357")), (std::set<std::string>{"2x", "2y", "mx", "my"}));
  EXPECT_EQ(latx_string_utilities::trim(mgd::magnetic_groups(momlist_test::group_by_bns("55.357")).bns_symbol),
            "Pb'a'm");
}

TEST(Magnetic_Tables, CacheReproducesEveryTable) {
  load_database();
  // The cache goes by the relative name magnetic_data.bin, so this object has to live until the
  // test ends.
  suite_testing::in_scratch_dir here;
  const auto saved = mgd::magnetic_groups;
  const auto labels = mgd::nonhex_rotation_label;
  const auto hex = mgd::hex_rotation_matrix;
  ASSERT_TRUE(mgd::write_magnetic_cache());

  // The point-operator tables take the first 4176 bytes; group 1 follows.
  const std::string bytes = momlist_test::read_file("magnetic_data.bin");
  // substr throws when its start lies beyond the end, so a short file must stop the test first.
  // The 8 bytes from 4176 to 4184 come before the text of the BNS number, and a first byte of 1
  // means that the low byte is stored first.
  ASSERT_GT(bytes.size(), 4184u);
  EXPECT_EQ(bytes.substr(4, 8), "1       ");
  EXPECT_EQ(bytes[4176], 1);
  EXPECT_EQ(bytes.substr(4184, 12), "1.1         ");

  // The tables are emptied so that the comparison shows what the cache brought back and not what
  // was there before.
  for (int g = 1; g <= mgd::n_magnetic_groups; ++g) mgd::magnetic_groups(g) = {};
  mgd::nonhex_rotation_label.fill("");
  mgd::hex_rotation_matrix.fill({});
  ASSERT_TRUE(mgd::read_magnetic_cache());
  EXPECT_EQ(mgd::nonhex_rotation_label(48), labels(48));
  EXPECT_EQ(mgd::hex_rotation_matrix(24), hex(24));
  for (int g = 1; g <= mgd::n_magnetic_groups; ++g) {
    const mgd::Magnetic_Group_Record &a = saved(g), &b = mgd::magnetic_groups(g);
    // The counts are part of this comparison because they bound the loops below; the test stops
    // here before a wrong one leads to an index past the entries.
    ASSERT_EQ(std::tie(a.bns_number_parts, a.bns_number_text, a.bns_symbol, a.og_number_parts, a.og_number_text,
                       a.og_symbol, a.group_type, a.og_to_bns_matrix, a.og_to_bns_shift, a.og_to_bns_shift_denom,
                       a.operator_count, a.bns_translation_count, a.og_translation_count, a.site_count),
              std::tie(b.bns_number_parts, b.bns_number_text, b.bns_symbol, b.og_number_parts, b.og_number_text,
                       b.og_symbol, b.group_type, b.og_to_bns_matrix, b.og_to_bns_shift, b.og_to_bns_shift_denom,
                       b.operator_count, b.bns_translation_count, b.og_translation_count, b.site_count))
        << g;
    for (int k = 1; k <= a.operator_count; ++k) {
      ASSERT_EQ(std::tie(a.bns_operator_rotation(k), a.bns_operator_shift(k), a.bns_operator_reversal(k)),
                std::tie(b.bns_operator_rotation(k), b.bns_operator_shift(k), b.bns_operator_reversal(k)));
      // The OG operators are compared for type 4 alone, as are the OG site shifts further down.
      if (a.group_type == 4) {
        ASSERT_EQ(std::tie(a.og_operator_rotation(k), a.og_operator_shift(k), a.og_operator_shift_denom(k)),
                  std::tie(b.og_operator_rotation(k), b.og_operator_shift(k), b.og_operator_shift_denom(k)));
      }
    }
    for (int k = 1; k <= a.og_translation_count; ++k) ASSERT_EQ(a.og_translation(k), b.og_translation(k));
    for (int s = 1; s <= a.site_count; ++s) {
      ASSERT_EQ(std::tie(a.site_orbit_size(s), a.site_multiplicity(s), a.site_letter(s)),
                std::tie(b.site_orbit_size(s), b.site_multiplicity(s), b.site_letter(s)));
      for (int p = 1; p <= a.site_orbit_size(s); ++p) {
        ASSERT_EQ(std::tie(a.bns_site_shift(p, s), a.bns_site_shift_denom(p, s), a.bns_site_xyz(p, s),
                           a.bns_site_moment(p, s)),
                  std::tie(b.bns_site_shift(p, s), b.bns_site_shift_denom(p, s), b.bns_site_xyz(p, s),
                           b.bns_site_moment(p, s)));
        if (a.group_type == 4) {
          ASSERT_EQ(a.og_site_shift(p, s), b.og_site_shift(p, s));
        }
      }
    }
  }
}

// The first lines of the data base, with a change applied to one of them.
std::string database_head(int lines, int changed_line = 0, const std::string& replacement = "") {
  std::istringstream in(momlist_test::read_file(momlist_test::database_file()));
  std::string out, line;
  // Lines count from 1, so the default 0 changes none. getline drops the line end, which is put
  // back here; a shorter file ends the loop early.
  for (int n = 1; n <= lines && std::getline(in, line); ++n) out += (n == changed_line ? replacement : line) + "\n";
  return out;
}

TEST(Magnetic_Tables, ReaderFailuresSayWhy) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"renumbered", database_head(10, 5, "6 \"3xyz-1\" \"y,z,x\" 0 0 1 1 0 0 0 1 0"),
       "Error in numbering of nonhexagonal point operators"},
      {"hexagonal", database_head(60, 50, "3 \"3z\" \"-y,x-y,z\" 0 1 0 -1 -1 0 0 0 1"),
       "Error in numbering of hexagonal point operators"},
      {"truncated", database_head(200), "Unexpected end of the data base "},
      {"bad value", database_head(80, 74, "x"), "Error in the data base "},
  };
  for (const Case& c : cases) {
    const std::string file = suite_testing::scratch_file(std::string(c.name) + ".txt");
    momlist_test::write_file(file, c.text);
    // The flag starts as true and the message as blanks, so both results must come from the
    // reader.
    bool ok = true;
    std::string message(140, ' ');
    mgd::read_magnetic_tables(file, ok, message);
    EXPECT_FALSE(ok) << c.name;
    // padded to the caller's width, and whole when longer: the path of the data base ends it
    EXPECT_GE(message.size(), 140u);
    EXPECT_TRUE(message.starts_with(c.message)) << c.name << ": " << message;
    if (std::string(c.message).ends_with("data base ")) { EXPECT_NE(message.find(file), std::string::npos) << message; }
  }

  bool ok = true;
  std::string message(140, ' ');
  mgd::read_magnetic_tables(suite_testing::scratch_file("none.txt"), ok, message);
  EXPECT_FALSE(ok);
  // trim takes the padding off the end and leaves the five blanks in front, which belong to the
  // message.
  EXPECT_EQ(latx_string_utilities::trim(message),
            "     Error opening the data base: " + suite_testing::scratch_file("none.txt"));
}

TEST(Magnetic_Tables, LocatedThroughQuarvelWithOrWithoutItsSeparator) {
  for (const std::string& root : {suite_testing::scratch_path().string(), suite_testing::scratch_path().string() + "/"}) {
    ::setenv("QUARVEL", root.c_str(), 1);
    bool ok = true;
    std::string message(140, ' ');
    mgd::load_magnetic_tables(ok, message);
    // Loading from the scratch folder fails, yet database_path has to name the place that was
    // tried, with a single separator for both spellings of the root.
    EXPECT_FALSE(ok);
    EXPECT_EQ(mgd::database_path, suite_testing::scratch_path().string() + "/Docs/magnetic_data.txt");
  }
  // Without QUARVEL (or with it empty) the data base is the one the build put
  // in the folder Docs of the build tree's data folder, above the program.
  for (const bool empty : {false, true}) {
    // An empty variable must count as a missing one; taken as it stands, it would lead to /Docs at
    // the root of the file system.
    if (empty)
      ::setenv("QUARVEL", "", 1);
    else
      ::unsetenv("QUARVEL");
    bool ok = false;
    std::string message(140, ' ');
    mgd::load_magnetic_tables(ok, message);
    EXPECT_TRUE(ok) << message;
    // canonical resolves links and dots, so two spellings of one file compare equal.
    EXPECT_EQ(std::filesystem::canonical(mgd::database_path), std::filesystem::canonical(momlist_test::database_file()));
  }
}

TEST(Magnetic_Tables, LongTextsKeepTheirFirstCharacters) {
  load_database();
  // The data base with a 15-character BNS symbol in its first group entry.
  std::string text = momlist_test::read_file(momlist_test::database_file());
  const std::string entry = "1 1 \"1.1\" \"P1\" 1 1 1 \"1.1.1\" \"P1\"";
  // The entry must stand at the start of its line. If both texts are missing, the left side is
  // npos and the right side npos + 1, which is 0, so the test stops before replace gets a bad
  // position.
  ASSERT_EQ(text.find(entry), text.find("\n1 1 \"1.1\"") + 1);
  text.replace(text.find(entry), entry.size(), "1 1 \"1.1\" \"ABCDEFGHIJKLMNO\" 1 1 1 \"1.1.1\" \"P1\"");
  const std::string file = suite_testing::scratch_file("long.txt");
  momlist_test::write_file(file, text);
  bool ok = false;
  std::string message(140, ' ');
  mgd::read_magnetic_tables(file, ok, message);
  ASSERT_TRUE(ok) << message;
  // The record keeps 14 of the 15 characters, so the final O is dropped, and the success checked
  // above shows that the excess does not stop the reader.
  EXPECT_EQ(mgd::magnetic_groups(1).bns_symbol, "ABCDEFGHIJKLMN");
}

}  // namespace
