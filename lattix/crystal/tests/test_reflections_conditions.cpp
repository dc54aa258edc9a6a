#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "latx_string_utilities.h"
#include "test_reflections_groups.h"
#include "suite_testing.h"

namespace {

using namespace reflections_test;

std::vector<std::string> conditions(const cs::Space_Group_Type& g) {
  return listing([&](int unit) { ru::search_extinctions_iunit(g, unit); });
}

std::string heading(std::string_view title, int dashes) {
  return " " + std::string(title) + "\n " + std::string(static_cast<std::size_t>(dashes), '-');
}

// The numbers of the condition lines ("     #nn: ...") of a listing.
std::vector<int> rows_of(const std::vector<std::string>& lines) {
  std::vector<int> rows;
  for (const std::string& line : lines)
    if (line.rfind("     #", 0) == 0) rows.push_back(std::stoi(line.substr(6, 2)));
  return rows;
}

TEST(ReflectionConditions, TriclinicListingHasOnlyClosingLines) {
  const std::vector<std::string> lines = conditions(p1());
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "  ");
  EXPECT_EQ(lines[1] + "\n" + lines[2],
            heading(" >>> Integral reflections conditions for centred lattices:", 58));
  EXPECT_EQ(lines[3], "  ");
  EXPECT_EQ(lines[4], "      =====>>> no general reflection condition");
  EXPECT_EQ(lines[6] + "\n" + lines[7], heading(" >>> Zonal reflections conditions for glide planes:", 51));
  EXPECT_EQ(lines[9], "      =====>>> no zonal reflection condition");
  EXPECT_EQ(lines[11] + "\n" + lines[12], heading(" >>> Serial reflections conditions for screw axes:", 51));
  EXPECT_EQ(lines[14], "      =====>>> no serial reflection condition");
}

TEST(ReflectionConditions, ConditionsOfTabulatedGroups) {
  struct row {
    cs::Space_Group_Type group;
    std::vector<int> rows;
  };
  const row cases[] = {
      // P 21/c: h0l with l = 2n, 0k0 with k = 2n; 00l with l = 2n comes from
      // the c glide, and there is no 21 axis along c to list.
      {p21_c(), {12, 44}},
      // P 21 21 21: h00, 0k0, 00l with even indices.
      {p212121(), {40, 44, 48}},
      // I m -3 m: the centring, and every zonal and serial row it implies.
      {im_3m(), {4, 9, 13, 17, 25, 26, 27, 28, 30, 32, 34, 36, 38, 40, 41, 44, 45, 48, 49}},
      // I 41/a m d: centring, glides a, b, d, screw 41 along c; the n glide
      // normal to c, the c glides of the diagonal planes and the 42 axis,
      // whose absences the centring and the d glides give, are not there.
      {i41_amd(), {4, 9, 13, 15, 16, 29, 31, 40, 44, 50, 51}},
      // P 31 and P 62 22: 00l with l = 3n; the hexagonal class adds 62 and 64.
      {p31(), {53, 54}},
      {p6222(), {53, 54, 55, 56}},
      // F m -3 m: face centring, with the C, A and B conditions it contains.
      {fm_3m(), {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 40, 41, 44, 45, 48, 49}},
  };
  for (const row& c : cases) EXPECT_EQ(rows_of(conditions(c.group)), c.rows) << c.group.SG_Num;
}

TEST(ReflectionConditions, ConditionLineLayout) {
  const std::vector<std::string> lines = conditions(p21_c());
  const std::string row12 = "     #12: (  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)";
  const std::string row44 = "     #44: (0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)";
  int found = 0;
  for (const std::string& line : lines) {
    if (line.rfind("     #", 0) != 0) continue;
    EXPECT_EQ(line.size(), 90u);
    found += line == row12 + std::string(90 - row12.size(), ' ') ||
             line == row44 + std::string(90 - row44.size(), ' ');
  }
  EXPECT_EQ(found, 2);
  EXPECT_EQ(ru::ref_cond_table(7).substr(0, 14), "(  0  k  l)   ");
  EXPECT_TRUE(ru::ref_cond_ready);
  EXPECT_EQ(conditions(p21_c()), lines);
  const std::vector<std::string> im3m = conditions(im_3m());
  EXPECT_NE(std::find(im3m.begin(), im3m.end(), "     # 4: " + ru::ref_cond_table(4)), im3m.end());
}

TEST(ReflectionConditions, SectionsWithoutUnitPrintNothing) {
  const std::vector<std::string> lines = listing([](int) {
    ru::integral_conditions(im_3m());
    ru::glide_planes_conditions(im_3m());
    ru::screw_axis_conditions(im_3m());
  });
  EXPECT_TRUE(lines.empty());
}

TEST(ReflectionConditions, FileVariantReturnsTheLines) {
  latx::barray1<std::string> filevar(70);
  filevar.fill(std::string(100, 'x'));
  int nlines = 0;
  {
    // The scratch file lives in the temporary folder: the working folder, here one
    // where a folder stands under the old scratch name, is neither written nor needed.
    const suite_testing::in_scratch_dir cd;
    std::filesystem::create_directory("search_extin_xyx.tmp");
    ru::search_extinctions_file(i41_amd(), nlines, filevar);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
  }
  const std::vector<std::string> printed = conditions(i41_amd());
  ASSERT_EQ(nlines, static_cast<int>(printed.size()));
  // Each line whole, without trailing blanks, whatever the elements held.
  for (int i = 1; i <= nlines; ++i)
    EXPECT_EQ(filevar(i), latx_string_utilities::trim(printed[static_cast<std::size_t>(i - 1)]));
  EXPECT_EQ(filevar(nlines + 1), "");
  // A short array keeps the first lines.
  latx::barray1<std::string> three(3);
  ru::search_extinctions_file(p1(), nlines, three);
  EXPECT_EQ(nlines, 3);
  EXPECT_EQ(three(2), latx_string_utilities::trim(printed[1]));
}

// The conditions listed are those that hold in the group as python3-cctbx
// has it (tests/data/condition_rows.txt, scripts/gen_condition_rows_fixture.py:
// the reflections of the row's zone that break its rule are all absent, and
// the group holds the glide plane or screw axis of the row's text), in the
// 530 settings of cctbx and the other settings of the library's table: every
// one listed holds, and every one that the group's crystal system tries and
// that holds is listed (the rows are tried by system: monoclinic groups do
// not try the d glides, tetragonal ones the 21 axis along c, ...). Together
// they forbid every reflection that the group makes absent, where C 4 2 21
// left (h h 0) with h odd and C -4 2b (h h l) with h odd unexplained, and
// P 1 21/c 1 was said to have a 21 axis along c, C 1 2/c 1 an a glide and
// I 41/a m d a 42 axis, elements that the absences of their zones come from
// without their being there.
TEST(ReflectionConditions, ListedConditionsHoldInEverySettingAsCctbxHasThem) {
  const auto tried = [](const cs::Space_Group_Type& g) {
    const auto from = [](std::initializer_list<std::pair<int, int>> ranges) {
      std::set<int> rows;
      for (const auto& [first, last] : ranges)
        for (int r = first; r <= last; ++r) rows.insert(r);
      return rows;
    };
    const std::string system = g.Cryst_Sys;
    if (system.starts_with("Monoclinic")) return from({{1, 9}, {11, 13}, {15, 17}, {25, 27}, {40, 40}, {44, 44}, {48, 48}});
    if (system.starts_with("Orthorhombic")) return from({{1, 18}, {25, 27}, {40, 40}, {44, 44}, {48, 48}});
    if (system.starts_with("Tetragonal")) return from({{1, 18}, {25, 31}, {40, 40}, {44, 44}, {49, 51}, {59, 62}});
    if (system.starts_with("Cubic")) return from({{1, 18}, {25, 51}});
    if (g.Bravais_Symb.starts_with("h"))
      return g.Laue_Symb.starts_with("6/m") ? from({{1, 6}, {19, 27}, {52, 58}}) : from({{1, 6}, {19, 27}, {52, 54}});
    return from({{1, 6}, {25, 27}});
  };
  std::ifstream in(SUITE_TEST_DATA "/condition_rows.txt");
  ASSERT_TRUE(in) << "condition_rows.txt";
  std::map<int, std::string> forbidden;  // by row, the reflections of the box its rule forbids
  int settings = 0, listed = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 3u) << line;
    if (fields[0] == "forbidden") {
      forbidden[std::stoi(fields[1])] = fields[2];
      continue;
    }
    const std::string &hall = fields[0], &holds = fields[1], &absent = fields[2];
    ASSERT_EQ(holds.size(), std::size_t(ru::ref_cond_rows)) << line;
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << hall << ": " << cs::err_symm_mess;
    const std::vector<int> rows = rows_of(conditions(g));
    for (int r : rows) EXPECT_EQ(holds[static_cast<std::size_t>(r - 1)], '1') << hall << ": row " << r;
    for (int r : tried(g))
      EXPECT_EQ(std::find(rows.begin(), rows.end(), r) != rows.end(), holds[static_cast<std::size_t>(r - 1)] == '1')
          << hall << " (" << g.Cryst_Sys << "): row " << r;
    std::string explained(absent.size(), '0');
    for (int r : rows)
      for (std::size_t i = 0; i < explained.size(); ++i)
        if (forbidden[r][i] == '1') explained[i] = '1';
    for (std::size_t i = 0; i < absent.size(); ++i)
      EXPECT_FALSE(absent[i] == '1' && explained[i] == '0')
          << hall << ": the absence of reflection " << i + 1 << " of the box is explained by no condition listed";
    listed += static_cast<int>(rows.size());
    ++settings;
  }
  EXPECT_EQ(forbidden.size(), std::size_t(ru::ref_cond_rows));
  EXPECT_EQ(settings, 572);
  EXPECT_GT(listed, 1500);
}

}  // namespace
