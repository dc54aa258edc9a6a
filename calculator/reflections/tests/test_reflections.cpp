// The reflection-file analysis against independent truth: agreement factors
// and merged intensities worked by hand, the completeness of generated
// spheres, the reflection conditions of International Tables found by the
// rule search, P 21/c found back from its own absences, written files read
// back by a reader of their own, and the store's counting rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "calc_calcs.h"
#include "calc_geometry.h"
#include "calc_help_tables.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace cr = calc_reflections;
namespace sh = calc_shell;
using latx_math_3d::vec3;

struct Reflection {
  int h, k, l;
  float f2, sigma;
};

std::string lsu_trim(const std::string& s) { return latx_string_utilities::trim(s); }

template <class F>
std::string listing(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

void set_group(const std::string& symbol) {
  cs::current_space_group_symbol = symbol;
  latx_crystallographic_symmetry::Set_SpaceGroup(symbol, cs::current_space_group);
  sh::flag("SPGR") = true;
}

// A fresh calculator with a cell, a wavelength and a space group.
void fresh(const std::array<float, 6>& cell, const std::string& group, int capacity = 20000) {
  sh::init_global_defaults();
  calc_geometry::cell_volume = 0.0f;
  cs::current_cell.par = cell;
  sh::flag("CELL") = true;
  cs::current_wavelength = 0.71073f;
  sh::flag("WAVE") = true;
  calc_geometry::volume_calculation("no_out");
  if (!group.empty()) set_group(group);
  cr::hkl_reflections = capacity;
  cr::n_ref = 0;
  cr::allocate_HKL_arrays();
  cr::theta_computed = cr::hkl_sorted_by_theta = false;
}

// Names a SHELX reflection file as the FILE keyword does.
void name_file(const std::string& name) {
  cs::hkl_file.name = name;
  cs::hkl_file.hkl = true;
  cs::hkl_file.read_done = false;
  sh::flag("FILE") = true;
}

// Writes a SHELX file (3I4,2F8.3,I4) ending in 0 0 0.
void write_shelx(const std::string& name, const std::vector<Reflection>& list) {
  std::ofstream out(name);
  for (const Reflection& r : list)
    out << runtime_format::format_line("(3I4,2F8.3,I4)", r.h, r.k, r.l, r.f2, r.sigma, 1) << "\n";
  out << "   0   0   0    0.00    0.00   0\n";
  name_file(name);
}

// Every reflection up to sin(theta)/lambda smax that the group allows, absent ones weak.
std::vector<Reflection> generated(float smax, bool with_absent, const std::function<bool(int, int, int)>& keep) {
  std::vector<Reflection> list;
  const int n = 12;
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        if ((h == 0 && k == 0 && l == 0) || !keep(h, k, l)) continue;
        const float Q = cr::calcul_stl_from_cell(float(h), float(k), float(l), cs::current_cell.par);
        if (std::sqrt(Q) / 2.0f > smax) continue;
        const bool absent = latx_reflections_utilities::hkl_absenti({h, k, l}, cs::current_space_group);
        if (absent && !with_absent) continue;
        // Equal for the equivalents of the monoclinic and lower groups used here.
        const float f2 = absent ? 1.0f : 500.0f + float((7 * std::abs(h) + 13 * std::abs(k) + 29 * std::abs(l)) % 97) * 10.0f;
        list.push_back({h, k, l, f2, absent ? 0.1f : std::sqrt(f2)});
      }
  return list;
}

void read(const std::string& name, const std::vector<Reflection>& list) {
  write_shelx(name, list);
  listing([] { cr::READ_AND_SORT_HKL("sort", "no_out"); });
}

float number_after(const std::string& text, const std::string& label) {
  const std::size_t p = text.find(label);
  if (p == std::string::npos) return -1.0f;
  return std::stof(text.substr(p + label.size()));
}

const std::array<float, 6> monoclinic{5.2f, 6.1f, 7.3f, 90.0f, 104.5f, 90.0f};

// ------------------------------------------------------------------ store

TEST(Store, CountsNegOptionAndSigmaFloor) {
  suite_testing::in_scratch_dir here;
  fresh({10, 10, 10, 90, 90, 90}, "");
  const std::vector<Reflection> list = {{1, 0, 0, 0.0f, 1.0f},  {2, 0, 0, 10.0f, 5.0f}, {3, 0, 0, 30.0f, 10.0f},
                                        {0, 1, 0, 5.0f, 0.005f}, {0, 2, 0, -3.0f, 2.0f}};
  write_shelx("data.hkl", list);
  const std::string out = listing([] { cr::READ_AND_SORT_HKL("sort", "out"); });
  EXPECT_EQ(cr::n_ref, 5);
  EXPECT_EQ(cr::n_ref_neg, 2);   // F2 = 0 counts, as F2 < 0.00001
  EXPECT_EQ(cr::n_ref_3sig, 2);  // 30 >= 3 x 10 and 5 >= 3 x 0.005 (sigma as read)
  EXPECT_EQ(cr::n_ref_2sig, 3);  // and 10 >= 2 x 5
  EXPECT_FLOAT_EQ(cr::sig_F2(4), 0.01f);
  EXPECT_FLOAT_EQ(cr::I_sigma(4), 1000.0f);
  EXPECT_NE(out.find("!! (   0   1   0) : strange sigma (fixed to 0.01) !!"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(number_after(out, "  >> Total number of reflections:"), 5.0f) << out;
  EXPECT_NEAR(cr::d_hkl(2), 5.0f, 1e-5);
  EXPECT_NEAR(cr::Theta_hkl(2), std::asin(0.71073f / 10.0f) * 180.0f / 3.1415927f, 1e-4);
  EXPECT_EQ(lsu_trim(cr::HKL_string(3)), "(   3   0   0)   F2=        30.00000");
  // With NEG, F2 = -3 and sigma 0 are stored as 0.0001 and 0.01, with no strange-sigma line.
  fresh({10, 10, 10, 90, 90, 90}, "");
  cs::hkl_file.keep_negative = false;
  float f2 = -3.0f, sigma = 0.0f;
  const std::string neg = listing([&] { cr::CHECK_HKL(1, 1, 1, f2, sigma, 0, {}); });
  EXPECT_FLOAT_EQ(f2, 0.0001f);
  EXPECT_FLOAT_EQ(sigma, 0.01f);
  EXPECT_EQ(neg.find("strange"), std::string::npos);
}

TEST(Store, LabelsAreThoseOfTheFormatter) {
  fresh({10, 10, 10, 90, 90, 90}, "");
  const float values[] = {0.0f, -0.000001f, 0.000005f, 0.000015f, 2.5f, -3.25f, 12345.678f, 99999999.0f, -99999999.0f,
                          123456789.0f, 1.0e20f};
  int hi = -1000;
  for (float v : values) {
    float f2 = v, sigma = 1.0f;
    cr::CHECK_HKL(hi, 7, -999, f2, sigma, 0, {});
    const std::string expected = runtime_format::format_line("(A,3I4,A,F15.5)", "(", hi, 7, -999, ")   F2= ", v);
    EXPECT_EQ(lsu_trim(cr::HKL_string(cr::n_ref)), lsu_trim(expected)) << v;
    hi = hi == -1000 ? 12 : -hi;
  }
}

TEST(Store, CapacityOverflowStopsTheProgram) {
  fresh({10, 10, 10, 90, 90, 90}, "", 2);
  float f2 = 1.0f, sigma = 1.0f;
  cr::CHECK_HKL(1, 0, 0, f2, sigma, 0, {});
  cr::CHECK_HKL(2, 0, 0, f2, sigma, 0, {});
  EXPECT_EXIT(cr::CHECK_HKL(3, 0, 0, f2, sigma, 0, {}), testing::ExitedWithCode(1), "");
  EXPECT_EQ(cr::n_ref, 2);
}

TEST(Reader, FormatsOfTheFirstLineAndOtherFileTypes) {
  suite_testing::in_scratch_dir here;
  fresh({10, 10, 10, 90, 90, 90}, "");
  // Six fields under (3I4,2F8.2): the batch read in its columns, and an F2
  // without a point with the two implied decimals of its F8.2, as a file of
  // five fields has it.
  std::ofstream("six.hkl") << "   1   0   0  123456    2.50   3\n   2   0   0  100.00    1.00   3\n";
  cs::hkl_file.format_text = "(3I4,2F8.2)";
  name_file("six.hkl");
  listing([] { cr::READ_AND_SORT_HKL("sort", "no_out"); });
  ASSERT_EQ(cr::n_ref, 2);
  EXPECT_NEAR(cr::F2(1), 1234.56f, 1e-2);
  EXPECT_EQ(cr::code(1), 3);
  // Free format: values from the following line when a line is short.
  cs::hkl_file.free_format = true;
  std::ofstream("free.hkl") << "1 2 3 40.5 2.5 9 9\n-1 -2\n-3 41 2\n";
  name_file("free.hkl");
  listing([] { cr::READ_AND_SORT_HKL("sort", "no_out"); });
  ASSERT_EQ(cr::n_ref, 2);
  EXPECT_EQ(cr::l(2), -3);
  EXPECT_FLOAT_EQ(cr::F2(2), 41.0f);
  cs::hkl_file.free_format = false;
  // An .M91 copy holds F2/10 while the arrays keep the values read.
  std::ofstream("data.m91") << "   1   2   3   1234.5     12.3 rest\n 999   0   0\n";
  name_file("data.m91");
  cs::hkl_file.hkl = false, cs::hkl_file.m91 = true;
  const std::string out = listing([] { cr::READ_AND_SORT_HKL("sort", "out"); });
  EXPECT_NE(out.find("   ==> data_m91.hkl FILE has been created (SHELX format)"), std::string::npos) << out;
  std::ifstream copy("data_m91.hkl");
  std::string line;
  std::getline(copy, line);
  EXPECT_EQ(line, "   1   2   3  123.45    1.23");
  EXPECT_FLOAT_EQ(cr::F2(1), 1234.5f);
  // An unknown ending.
  cs::hkl_file.m91 = false;
  cs::hkl_file.read_done = false;
  EXPECT_NE(listing([] { cr::READ_AND_SORT_HKL("sort", "out"); }).find("  >>>> Unknown data file format <<<<"),
            std::string::npos);
}

// A CIF import file: its cell, orientation, wavelength, crystal system and
// group symbol come through the import-file readers, then its reflections.
TEST(Reader, CifImportFileGivesTheMeasurementAndTheReflections) {
  suite_testing::in_scratch_dir here;
  fresh({10, 10, 10, 90, 90, 90}, "");
  std::ofstream("import.cif") << "data_x\n_cell_length_a 5.4321(3)\n_cell_length_b 6.0(1)\n_cell_length_c 7.0(1)\n"
                                 "_cell_angle_alpha 90\n_cell_angle_beta 103.451(7)\n_cell_angle_gamma 90\n"
                                 "_diffrn_orient_matrix_UB_11 0.1\n_diffrn_orient_matrix_UB_33 0.3\n"
                                 "_symmetry_cell_setting monoclinic\n_symmetry_space_group_name_H-M 'P 21/c'\n"
                                 "loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n1.54184 1\n"
                                 "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                                 "_refln_F_squared_sigma\n_refln_scale_group_code\n"
                                 "   1    0    0   123.45     1.23    1\n   0    2    0    45.60     0.80    1\n";
  calc_io::register_io_handlers();  // the CIF item readers come with the import module
  cs::hkl_file.name = "import.cif";
  cs::hkl_file.hkl = false, cs::hkl_file.cif = true;
  cs::hkl_file.read_done = false;
  sh::flag("FILE") = true;
  listing([] { cr::READ_AND_SORT_HKL("sort", "no_out"); });
  cs::hkl_file.cif = false;
  EXPECT_EQ(cr::n_ref, 2);
  EXPECT_FLOAT_EQ(cs::current_wavelength, 1.54184f);
  EXPECT_FLOAT_EQ(cs::current_cell.par[0], 5.4321f);
  EXPECT_NEAR(cs::current_cell.esd[4], 0.007f, 1e-6);
  EXPECT_TRUE(cs::ub_matrix_known);
  EXPECT_FLOAT_EQ(cs::ub_matrix(3, 3), 0.3f);
  EXPECT_EQ(lsu_trim(cs::crystal_system_text), "MONO");
  EXPECT_EQ(cs::data_SG_symbol, "P 21/c");
  // A row with a tab among its columns refuses the file, naming it.
  std::ofstream("import.cif", std::ios::app) << "   0    0\t   3    45.60     0.80    1\n";
  cs::hkl_file.cif = true;
  cs::hkl_file.read_done = false;
  const std::string refused = listing([] { cr::READ_AND_SORT_HKL("sort", "no_out"); });
  EXPECT_NE(refused.find("Tab in field I5 at column 10"), std::string::npos) << refused;
  EXPECT_NE(refused.find("import.cif is not taken."), std::string::npos) << refused;
  EXPECT_FALSE(cs::hkl_file.read_done);
  cs::hkl_file.cif = false;
}

// ------------------------------------------------------- sorting and shells

TEST(Sorting, SortedAndShellFilesReadBack) {
  suite_testing::in_scratch_dir here;
  fresh(monoclinic, "P 1 21/c 1");
  std::vector<Reflection> list = generated(0.45f, false, [](int, int, int) { return true; });
  read("data.hkl", list);
  ASSERT_EQ(cr::n_ref, int(list.size()));
  cs::sort_count = 2;
  cs::sort_requests(1).kind = "d";
  cs::sort_requests(2).kind = "int";
  cs::keyboard = new std::istringstream("0 0\n0 0\n");
  const std::string out = listing([] { cr::READ_AND_SORT_HKL("sort", "out"); });
  delete cs::keyboard;
  cs::keyboard = nullptr;
  // Read back with a reader of the test's own: every reflection, in the order asked for.
  auto read_back = [](const std::string& name) {
    std::vector<Reflection> back;
    std::ifstream in(name);
    for (std::string text; std::getline(in, text);)
      back.push_back({std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 4)), std::stoi(text.substr(8, 4)),
                      std::stof(text.substr(12, 8)), std::stof(text.substr(20, 8))});
    return back;
  };
  const std::vector<Reflection> by_d = read_back("data_sort_d.hkl");
  ASSERT_EQ(by_d.size(), list.size()) << out;
  for (std::size_t i = 1; i < by_d.size(); ++i) {
    const auto d = [&](const Reflection& r) { return cr::calcul_stl_from_cell(float(r.h), float(r.k), float(r.l), monoclinic); };
    EXPECT_LE(d(by_d[i]), d(by_d[i - 1]) * (1.0f + 1e-6f)) << i;
  }
  const std::vector<Reflection> by_i = read_back("data_sort_i.hkl");
  ASSERT_EQ(by_i.size(), list.size());
  for (std::size_t i = 1; i < by_i.size(); ++i) EXPECT_GE(by_i[i - 1].f2, by_i[i].f2);
  // Each reflection kept its own intensity through both orderings.
  for (const Reflection& r : by_i) {
    const auto same = [&](const Reflection& x) { return x.h == r.h && x.k == r.k && x.l == r.l; };
    const auto it = std::find_if(list.begin(), list.end(), same);
    ASSERT_NE(it, list.end());
    EXPECT_NEAR(it->f2, r.f2, 0.01f);
  }
  EXPECT_NE(out.find("   ---- Number of reflections in d_hkl ranges:"), std::string::npos);
  EXPECT_NE(out.find("     . number of excluded reflections :        0 (  0.000%)"), std::string::npos) << out;
  // A shell of d from the keyword, no prompt.
  cs::shell_count = 1;
  cs::shell_requests(1) = {"d", 1.5f, 2.5f, false, false, true, 1};
  listing([] { cr::READ_AND_SORT_HKL("shell", "out"); });
  const std::vector<Reflection> shell = read_back("data_shell_d.hkl");
  int expected = 0;
  for (const Reflection& r : list) {
    const float d = 1.0f / std::sqrt(cr::calcul_stl_from_cell(float(r.h), float(r.k), float(r.l), monoclinic));
    expected += d >= 1.5f && d <= 2.5f;
  }
  EXPECT_EQ(int(shell.size()), expected);
  EXPECT_GT(expected, 0);
}

// ------------------------------------------------ agreement and completeness

TEST(Agreement, RintAndMergedIntensitiesWorkedByHand) {
  suite_testing::in_scratch_dir here;
  fresh({5, 6, 7, 90, 90, 90}, "P -1");
  read("small.hkl", {{1, 0, 0, 100, 10}, {-1, 0, 0, 120, 10}, {0, 1, 0, 50, 5}, {0, -1, 0, 50, 5},
                     {0, 0, 1, 30, 3}, {0, 0, -1, 60, 6}, {1, 1, 1, 77, 7}});
  const std::string out = listing([] { cr::calcul_global_Rint("merge", "out"); });
  // R_int = 100 x 50/410, wR_int = 100 x sqrt(244/16140).
  EXPECT_NEAR(cr::search_Rint, 12.195122f, 1e-4);
  EXPECT_NE(out.find("  . R_int (%)     =  12.20"), std::string::npos) << out;
  EXPECT_NE(out.find("  . wR_int (%)    =  12.30"), std::string::npos) << out;
  EXPECT_NE(out.find("  . Number of valid independent reflections            :        4"), std::string::npos);
  EXPECT_NE(out.find("  . Number of equivalent          reflections          :        6"), std::string::npos);
  std::ifstream merged("small_merge.hkl");
  std::vector<std::pair<float, float>> rows;
  for (std::string text; std::getline(merged, text);) rows.push_back({std::stof(text.substr(12, 8)), std::stof(text.substr(20, 8))});
  // Groups in ascending theta: 00l, 0k0, h00, weighted means and sqrt(1/sum
  // w); then 111, measured once, as it was read.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FLOAT_EQ(rows[0].first, 36.0f);
  EXPECT_FLOAT_EQ(rows[0].second, 2.68f);
  EXPECT_FLOAT_EQ(rows[1].first, 50.0f);
  EXPECT_FLOAT_EQ(rows[1].second, 3.54f);
  EXPECT_FLOAT_EQ(rows[2].first, 110.0f);
  EXPECT_FLOAT_EQ(rows[2].second, 7.07f);
  EXPECT_FLOAT_EQ(rows[3].first, 77.0f);
  EXPECT_FLOAT_EQ(rows[3].second, 7.0f);
  // In P 1 the same file holds three Friedel pairs and no equivalents.
  set_group("P 1");
  const std::string pairs = listing(cr::get_Friedel_pairs_number);
  EXPECT_NE(pairs.find("  . Number of valid Friedel pairs            :        3"), std::string::npos) << pairs;
  listing([] { cr::calcul_global_Rint("", "out"); });
  EXPECT_FLOAT_EQ(cr::search_Rint, 0.0f);
  set_group("P -1");
  EXPECT_NE(listing(cr::get_Friedel_pairs_number).find("only for acentric space groups"), std::string::npos);
}

// Every reflection of a sphere is expected, the end ones of its range too
// (455 of 456 were), and in a small cell every one of the sphere (658 of
// 690): the counts are those of cctbx's complete sets of the cell and group
// to d = 1 / (2 smax), with anomalous_flag as the grouping uses Friedel's law
// (miller.build_set(crystal.symmetry(cell, group), anomalous_flag, d_min).size()).
TEST(Agreement, CompletenessOfGeneratedSpheres) {
  suite_testing::in_scratch_dir here;
  const std::array<float, 6> cube{6.0f, 6.0f, 6.0f, 90.0f, 90.0f, 90.0f};
  struct Case {
    const char* group;
    std::array<float, 6> cell;
    float smax, wavelength;
    bool half;  // only l >= 0 (a Laue-class half of the sphere)
    int expected;
  } cases[] = {{"P 1 21/c 1", monoclinic, 0.5f, 0.71073f, false, 230}, {"P 1 21/c 1", monoclinic, 0.5f, 0.71073f, true, 230},
               {"P 1 21 1", monoclinic, 0.5f, 0.71073f, false, 462},   {"P -1", monoclinic, 0.5f, 0.71073f, true, 462},
               {"P 1 21 1", monoclinic, 0.625f, 0.70932f, false, 914}, {"P 1 21/c 1", monoclinic, 0.625f, 0.70932f, false, 456},
               {"P 1", cube, 0.5f / 1.1f, 0.71073f, false, 690}};
  for (const Case& c : cases) {
    fresh(c.cell, c.group);
    cs::current_wavelength = c.wavelength;
    const bool half = c.half;
    read("sphere.hkl", generated(c.smax, false, [half](int h, int k, int l) {
           return !half || l > 0 || (l == 0 && (k > 0 || (k == 0 && h > 0)));
         }));
    const std::string out = listing([] { cr::calcul_global_Rint("", "out"); });
    const std::string what = std::string(c.group) + " " + std::to_string(c.smax) + (c.half ? " half" : "");
    EXPECT_FLOAT_EQ(number_after(out, "  . Number of expected independent reflections         : "), float(c.expected))
        << what << out;
    EXPECT_FLOAT_EQ(number_after(out, "  . Completeness: "), 100.0f) << what << out;
    EXPECT_NEAR(cr::search_Rint, 0.0f, 1e-3) << what;
  }
}

// ------------------------------------------------------ rules and groups

TEST(Absences, RuleSearchFindsTheConditionsOfInternationalTables) {
  suite_testing::in_scratch_dir here;
  struct Case {
    const char* group;
    std::array<float, 6> cell;
    std::set<int> marked;
  } cases[] = {
      {"P 1 21/c 1", monoclinic, {2, 3, 8}},
      {"P 21 21 21", {5.1f, 6.2f, 7.3f, 90, 90, 90}, {1, 2, 3}},
      {"C 1 2/c 1", monoclinic, {1, 2, 3, 4, 7, 8, 9, 12, 14, 15, 18}},
      {"I 4", {6.1f, 6.1f, 8.3f, 90, 90, 90}, {1, 2, 3, 6, 9, 12, 20}},
      {"P 41", {6.1f, 6.1f, 8.3f, 90, 90, 90}, {3, 23}},
      {"F m -3 m", {8.4f, 8.4f, 8.4f, 90, 90, 90}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  for (const Case& c : cases) {
    fresh(c.cell, c.group);
    read("rules.hkl", generated(0.7f, true, [](int, int, int) { return true; }));
    cs::i_sig = 3.0f, cs::exti_threshold = 0.03f, cs::exti_all = false;
    cr::set_exti_rules_table();
    std::set<int> marked;
    for (int rule = 1; rule <= 33; ++rule) {
      cr::search_HKl_exti(rule, false, 3.0f);
      const std::string text = listing([rule] { cr::write_HKL_exti(rule); });
      if (text.find("<<<") != std::string::npos) marked.insert(rule);
    }
    EXPECT_EQ(marked, c.marked) << c.group;
  }
  // The flags of a signed rule: odd l for rule 5, even l for rule -5, the same tallies.
  cr::search_HKl_exti(5, false, 3.0f);
  const int odd = cr::exti_n_odd;
  int flagged = 0;
  for (int i = 1; i <= cr::n_ref; ++i) flagged += cr::HKL_search_ok(i);
  cr::search_HKl_exti(-5, false, 3.0f);
  EXPECT_EQ(cr::exti_n_odd, odd);
  int flagged_even = 0;
  for (int i = 1; i <= cr::n_ref; ++i) flagged_even += cr::HKL_search_ok(i) && cr::l(i) % 2 == 0;
  EXPECT_EQ(flagged, odd);
  EXPECT_EQ(flagged_even, cr::exti_n_even);
  EXPECT_NE(listing(cr::list_exti_rule).find("  #5  0kl     l=2n+1  c  .  ."), std::string::npos);
}

TEST(Absences, SpaceGroupCheckFindsP21cFromItsAbsences) {
  suite_testing::in_scratch_dir here;
  fresh(monoclinic, "P 1 21/c 1");
  read("p21c.hkl", generated(0.6f, true, [](int, int, int) { return true; }));
  cs::crystal_system_text = "MONO";
  cs::SG_search_get = cs::SG_search_all = cs::SG_search_non_P = true;
  cs::SG_search_centred_only = false;
  set_group("P 1");
  const std::string out = listing([] { cr::search_SPGR("out"); });
  EXPECT_NE(out.find("   => MOST PROBABLE SPACE GROUP: P 1 21/c 1"), std::string::npos) << out;
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);
  // Every reflection the group allows agrees with it; the absent ones violate it.
  int absent = 0;
  for (int i = 1; i <= cr::n_ref; ++i) absent += latx_reflections_utilities::hkl_absenti({cr::h(i), cr::k(i), cr::l(i)}, cs::current_space_group);
  const std::string count = listing(cr::get_numref_SPG);
  EXPECT_NEAR(number_after(count, "  >> Systematic absence violations:        "), float(absent), 0.5f) << count;
  EXPECT_GT(absent, 0);
  // Unknown and triclinic systems.
  cs::crystal_system_text = "?";
  EXPECT_NE(listing([] { cr::search_SPGR("out"); }).find("Unknown crystal system"), std::string::npos);
  cs::crystal_system_text = "TRIC";
  EXPECT_NE(listing([] { cr::search_SPGR("out"); }).find("triclinic case"), std::string::npos);
}

// Every row of the space-group table that the check tries gives the group
// whose absences python3-cctbx gives for the row's Hall symbol
// (tests/data/search_table_absences.txt, made by
// scripts/gen_search_table_absences_fixture.py): P 32 1 2 and P 64 2 2,
// whose symbols take 16 characters, among them.
TEST(Absences, EveryGroupOfTheSearchTableHasTheAbsencesOfItsHallSymbol) {
  std::vector<vec3<int>> box;
  for (int h = 0; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) box.push_back({h, k, l});
  for (const vec3<int>& axial : {vec3<int>{4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}})
    box.push_back(axial);
  latx_symmetry_tables::set_spgr_info();
  std::ifstream fixture(std::string(SUITE_TEST_DATA) + "/search_table_absences.txt");
  int rows = 0;
  for (std::string text; std::getline(fixture, text);) {
    if (text.starts_with('#')) continue;
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
      const std::size_t bar = text.find('|', from);
      fields.push_back(text.substr(from, bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    ASSERT_EQ(fields.size(), 4u) << text;
    const int row = std::stoi(fields[0]);
    ASSERT_EQ(fields[3].size(), box.size()) << text;
    ++rows;
    if (row < 15) continue;  // the triclinic rows, which the check does not try
    latx_crystallographic_symmetry::Space_Group_Type group;
    ASSERT_TRUE(cr::table_group(row, group)) << text;
    EXPECT_EQ(group.SG_Num, std::stoi(fields[1])) << text;
    std::string absent;
    for (const vec3<int>& hkl : box) absent += latx_reflections_utilities::hkl_absenti(hkl, group) ? '1' : '0';
    EXPECT_EQ(absent, fields[3]) << text;
  }
  EXPECT_EQ(rows, 612);
}

// The typed line sets the search from the current group's lattice: a primitive
// group lets the check find P 21/c; a centred one keeps to centred groups, none
// of which survives the h+k odd reflections of a P 21/c file. The lattice letter
// of the data file stays as it was read ("?" here) in both runs.
TEST(Absences, TypedSpaceGroupCheckFollowsTheCurrentLattice) {
  suite_testing::in_scratch_dir here;
  fresh(monoclinic, "P 1 21/c 1");
  cr::register_reflection_handlers();
  read("p21c.hkl", generated(0.6f, true, [](int, int, int) { return true; }));
  struct Run {
    const char* group;
    bool centred_only;
    const char* found;
  };
  const Run runs[] = {{"P 1", false, "   => MOST PROBABLE SPACE GROUP: P 1 21/c 1"},
                      {"C 1 2/c 1", true, "   => NO SPACE GROUP FOUND !!"}};
  for (const Run& r : runs) {
    set_group(r.group);
    cs::SG_search_centred_only = false;
    const std::string out = listing([] {
      sh::identification_keywords("SEARCH_SPGR MONO GET");
      sh::run_keyword_interactive("SEARCH_SPGR");
    });
    EXPECT_EQ(cs::data_SG_symbol, "?");
    EXPECT_EQ(cs::SG_search_centred_only, r.centred_only) << r.group;
    EXPECT_NE(out.find(r.found), std::string::npos) << r.group << "\n" << out;
  }
  EXPECT_EQ(lsu_trim(cs::current_space_group_symbol), "?");
}

// The example of the manual's SEARCH_SPACE_GROUP entry, which names the
// crystal system the search needs, finds the group of a file.
TEST(Absences, TheManualsSearchExampleFindsTheGroup) {
  suite_testing::in_scratch_dir here;
  fresh(monoclinic, "P 1 21/c 1");
  cr::register_reflection_handlers();
  read("p21c.hkl", generated(0.6f, true, [](int, int, int) { return true; }));
  std::string example;
  for (std::size_t i = 0; i < calc_help::Manual_Entries.size(); ++i)
    if (std::string(calc_help::Manual_Entries[i].title) == "SEARCH_SPACE_GROUP") example = calc_help::Manual_Usages[i].example;
  ASSERT_TRUE(example.starts_with("SEARCH_SPGR ")) << example;
  set_group("P 1");
  const std::string out = listing([&] {
    sh::identification_keywords(example);
    sh::run_keyword_interactive("SEARCH_SPGR");
  });
  EXPECT_EQ(out.find("Unknown crystal system"), std::string::npos) << out;
  EXPECT_NE(out.find("   => MOST PROBABLE SPACE GROUP: P 1 21/c 1"), std::string::npos) << out;
}

// A reflection file typed after a crystal system was given to the search makes
// a group of that system current and counts the reflections that agree with it.
TEST(Absences, TypedFileAfterACrystalSystemTakesItsGroup) {
  suite_testing::in_scratch_dir here;
  fresh(monoclinic, "P 1 21/c 1");
  cr::register_reflection_handlers();
  write_shelx("p21c.hkl", generated(0.6f, true, [](int, int, int) { return true; }));
  std::string out = listing([] {
    sh::identification_keywords("SEARCH_SPGR MONO");
    sh::run_keyword_interactive("FILE");
  });
  EXPECT_EQ(lsu_trim(cs::current_space_group_symbol), "P 2");
  EXPECT_EQ(cs::current_space_group.SG_Num, 3);
  EXPECT_NE(out.find("  Reflections in agreement with P 2 space group:"), std::string::npos) << out;
  EXPECT_NE(out.find("  >> Systematic absence violations:               0"), std::string::npos) << out;
}

// The reflection-file step of a batch run ends with the obverse/reverse twin
// file when OBV_REV was read, before the count of the reflections that agree
// with the space group.
TEST(Absences, BatchReflectionStepWritesTheTwinFile) {
  suite_testing::in_scratch_dir here;
  fresh({5.0f, 5.0f, 14.0f, 90, 90, 120}, "R -3");
  calc_calcs::register_calcs_handlers();
  cr::register_reflection_handlers();
  write_shelx("rh.hkl", generated(0.4f, false, [](int, int, int) { return true; }));
  const std::string out = listing([] {
    sh::identification_keywords("OBV_REV");
    sh::run_handler("READ_AND_SORT_HKL");
  });
  EXPECT_TRUE(std::filesystem::exists("rh_hklf5.hkl")) << out;
  EXPECT_LT(out.find("rh_hklf5"), out.find("  Reflections in agreement with")) << out;
}

// ------------------------------------------------------------ searches

TEST(Searches, GivenReflectionsEquivalentsAndPatterns) {
  suite_testing::in_scratch_dir here;
  fresh({5, 6, 7, 90, 90, 90}, "P 21 21 21");
  read("find.hkl", {{0, 0, 4, 100, 10}, {1, 2, 3, 50, 5}, {0, 0, 4, 110, 10}, {-1, -2, -3, 52, 5},
                    {1, 2, -3, 54, 5}, {0, 0, 4, 90, 10}, {3, 0, 0, 20, 2}, {0, 0, 3, 40, 4}});
  auto found = [] {
    int n = 0;
    for (int i = 1; i <= cr::n_ref; ++i) n += cr::HKL_search_ok(i);
    return n;
  };
  cs::hkl_search_pattern = cs::hkl_search_EQUIV = cs::hkl_search_FRIEDEL = false;
  cs::hkl_search_target = {0, 0, 4};
  std::string out = listing(cr::search_hkl);
  EXPECT_EQ(found(), 3);
  EXPECT_NEAR(cr::search_Rint, 100.0f * 20.0f / 300.0f, 1e-4);  // |F2 - <F2>| = 0, 10, 10 over 300
  EXPECT_NE(out.find("    . Rint     =     6.67"), std::string::npos) << out;
  cs::hkl_search_target = {1, 2, 3};
  cs::hkl_search_FRIEDEL = true;
  listing(cr::search_hkl);
  EXPECT_EQ(found(), 2);  // 1 2 3 and -1 -2 -3, not 1 2 -3
  cs::hkl_search_EQUIV = true;
  listing(cr::search_hkl);
  EXPECT_EQ(found(), 3);
  cs::hkl_search_target = {0, 0, 3};
  cs::hkl_search_EQUIV = cs::hkl_search_FRIEDEL = false;
  EXPECT_NE(listing(cr::search_hkl).find("   0   0   3 (forbidden reflection)"), std::string::npos);
  // Patterns: H 0 0 takes every h00 (h = 0 included), H K L matches nothing.
  cs::hkl_search_pattern = true;
  cs::hkl_search_text = {"H   ", "0   ", "0   "};
  listing(cr::search_hkl);
  EXPECT_EQ(found(), 1);
  cs::hkl_search_text = {"H   ", "K   ", "L   "};
  EXPECT_NE(listing(cr::search_hkl).find("   >> No reflection founded !"), std::string::npos);
  // The equivalents of 1 0 0 in a cubic group, each once, the target first.
  set_group("P m -3 m");
  cs::hkl_search_target = {1, 0, 0};
  out = listing(cr::search_HKL_equiv);
  EXPECT_NE(out.find("     1     1   0   0"), std::string::npos) << out;
  EXPECT_NE(out.find("     6  "), std::string::npos) << out;
  EXPECT_EQ(out.find("     7  "), std::string::npos) << out;
}

TEST(Searches, ClassListsAndRuleFilesTogetherHoldEveryReflection) {
  suite_testing::in_scratch_dir here;
  fresh({5.1f, 6.2f, 7.3f, 90, 90, 90}, "P 21 21 21");
  std::vector<Reflection> list = generated(0.5f, true, [](int, int, int) { return true; });
  list.push_back({2, 2, 2, 30.1f, 10.0f});
  list.push_back({2, 2, 3, 30.0f, 10.0f});
  list.push_back({2, 3, 3, 0.0f, 1.0f});
  list.push_back({0, 0, 5, -2.0f, 1.0f});
  read("class.hkl", list);
  cs::i_sig = 3.0f;
  cs::HKL_POS_OUT = true;
  std::string out = listing([] { cr::search_hkl_F2("POS"); });
  // Above 3 sigma is listed, at 3 sigma not: the listing says "F2/sig > 3.".
  EXPECT_NE(out.find("   2   2   2   30.10   10.00"), std::string::npos);
  EXPECT_EQ(out.find("   2   2   3   30.00"), std::string::npos);
  cs::HKL_NEG_OUT = true;
  out = listing([] { cr::search_hkl_F2("NEG"); });
  EXPECT_NEAR(number_after(out, "   . Number of negative intensity reflections: "), 2.0f, 0.1f) << out;
  // The generated absences (F2 = 1, sigma 0.1) are observed; with ALL the negative 0 0 5 too.
  int absent = 0;
  for (const Reflection& r : list) absent += latx_reflections_utilities::hkl_absenti({r.h, r.k, r.l}, cs::current_space_group);
  cs::ABSENT_HKL_ALL = true;
  out = listing([] { cr::search_hkl_F2("ABSENT"); });
  EXPECT_NEAR(number_after(out, "   . Number of systematic absence violations: "), float(absent), 0.1f) << out;
  cs::ABSENT_HKL_ALL = false;
  out = listing([] { cr::search_hkl_F2("ABSENT"); });
  EXPECT_NEAR(number_after(out, "   . Number of systematic absence violations: "), float(absent - 1), 0.1f) << out;
  // Rule 3 (00l, l odd): the selected reflections to one file, all others to the other.
  cs::exti_rule = 3;
  cs::exti_all = false;
  cs::hkl_list_WRITE = cs::hkl_list_SUPPRESS = true;
  out = listing(cr::search_HKL_list);
  auto lines = [](const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string t; std::getline(in, t);) v.push_back(t);
    return v;
  };
  const auto selected = lines("class_exti_3.hkl"), others = lines("class_suppress_exti_3.hkl");
  EXPECT_EQ(selected.size() + others.size(), list.size());
  ASSERT_FALSE(selected.empty());
  for (const std::string& t : selected) {
    EXPECT_EQ(std::stoi(t.substr(0, 4)), 0) << t;
    EXPECT_EQ(std::stoi(t.substr(4, 4)), 0) << t;
    EXPECT_NE(std::stoi(t.substr(8, 4)) % 2, 0) << t;
  }
  EXPECT_NE(out.find("  >>>> reflections :   00l     l=2n+1  .  . 21"), std::string::npos) << out;
  cs::exti_rule = -3;
  cs::hkl_list_WRITE = cs::hkl_list_SUPPRESS = false;
  EXPECT_NE(listing(cr::search_HKL_list).find("  ... Search for reflections:   00l     l=2n"), std::string::npos);
}

// ---------------------------------------------------------- setting searches

TEST(Settings, MonoclinicAngleAndTetragonalAxisFromTheAgreement) {
  suite_testing::in_scratch_dir here;
  // Intensities with the symmetry 2/m about b only.
  auto mono_data = [] {
    std::vector<Reflection> list = generated(0.45f, false, [](int, int, int) { return true; });
    for (Reflection& r : list) r.f2 += r.h * r.l > 0 ? 300.0f : 0.0f, r.sigma = std::sqrt(r.f2);
    return list;
  };
  fresh({5.2f, 6.1f, 7.3f, 90.0f, 90.2f, 90.0f}, "P 1 2/m 1");
  read("mono.hkl", mono_data());
  std::string out = listing(cr::search_monoclinic_cell);
  EXPECT_NE(out.find("   >> Probable monoclinic angle : beta (no transformation)"), std::string::npos) << out;
  // The same crystal with b and c exchanged: the monoclinic angle is then gamma.
  fresh({5.2f, 7.3f, 6.1f, 90.0f, 90.0f, 90.2f}, "P 1 1 2/m");
  std::vector<Reflection> swapped = mono_data();
  for (Reflection& r : swapped) std::swap(r.k, r.l);
  read("mono_c.hkl", swapped);
  out = listing(cr::search_monoclinic_cell);
  EXPECT_NE(out.find("   >> Probable monoclinic angle : gamma   =  90.20000 deg."), std::string::npos) << out;
  EXPECT_NE(out.find("      > Transformation matrix to get beta monoclinic angle : b c a"), std::string::npos);
  fresh({5.2f, 6.1f, 7.3f, 95.0f, 91.0f, 85.0f}, "P 1");
  out = listing(cr::search_monoclinic_cell);
  EXPECT_NE(out.find("    => Angle alfa  (  95.00000) too far from 90.0 deg. !! [delta_max = 2.50]"), std::string::npos) << out;
  EXPECT_EQ(out.find("Check if"), std::string::npos);
  // A beta and a length of 100 or more are listed whole, not as asterisks.
  fresh({5.2f, 6.1f, 107.3f, 95.0f, 101.5f, 90.0f}, "P 1");
  out = listing(cr::search_monoclinic_cell);
  EXPECT_NE(out.find("     . cell_c = 107.30 A"), std::string::npos) << out;
  EXPECT_NE(out.find("     . beta   = 101.50 deg."), std::string::npos) << out;
  EXPECT_NE(out.find("     . alfa   = 95.00 deg."), std::string::npos) << out;
  EXPECT_EQ(out.find("*****"), std::string::npos) << out;
  // A fourfold axis along c of a nearly cubic cell.
  fresh({10.0f, 10.0f, 10.2f, 90, 90, 90}, "P 1");
  std::vector<Reflection> tetra = generated(0.35f, false, [](int, int, int) { return true; });
  for (Reflection& r : tetra) {
    r.f2 = 500.0f + float((r.h * r.h + r.k * r.k + 3 * std::abs(r.l)) % 53) * 20.0f;
    r.sigma = std::sqrt(r.f2);
  }
  read("cube.hkl", tetra);
  cs::data_SG_symbol = "P";
  cs::update_parameters = true;
  // The settings c a b and b c a are written by the transformation routines.
  calc_calcs::register_calcs_handlers();
  out = listing(cr::search_tetragonal_cell);
  EXPECT_NE(out.find("     >> Probable tetragonal axis : c (setting = abc)"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists("cube_abc.hkl"));
  EXPECT_TRUE(std::filesystem::exists("cube_trans.HKL"));
  EXPECT_TRUE(std::filesystem::exists("cube_trans_trans.HKL"));
  // Twice c a b is b c a: the long axis of the cell read is now b.
  EXPECT_NEAR(cs::current_cell.par[0], 10.0f, 1e-4);
  EXPECT_NEAR(cs::current_cell.par[1], 10.2f, 1e-4) << out;
}

// -------------------------------------------------- FCF and file comparison

TEST(Files, FcfAgreementFactorsAndFileDifferences) {
  suite_testing::in_scratch_dir here;
  fresh({10, 10, 10, 90, 90, 90}, "");
  std::ofstream("run.fcf") << "data_run\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n"
                              " _refln_F_squared_calc\n _refln_F_squared_meas\n _refln_F_squared_sigma\n"
                              "   _refln_observed_status\n 1 0 0 105.32 101.20 2.10 o\n 0 1 0 50 60 3 o\n"
                              " 0 0 1 10 -4 2 o\n\n 0 0 2 99 1 1 o\n";
  cs::fcf_file_name = "run.fcf";
  const std::string out = listing(cr::READ_FCF_FILE);
  EXPECT_EQ(cr::n_ref, 3);  // the empty line ends the list
  EXPECT_NE(out.find("      R1 =     0.2269"), std::string::npos) << out;
  EXPECT_NE(out.find("     wR2 =     0.1532"), std::string::npos) << out;
  std::ofstream("a.hkl") << "   1   0   0  100.00    3.00\n   2   0   0   50.00    4.00\n   0   0   0    0.00    0.00\n";
  std::ofstream("b.HKL") << "   2   0   0   20.00    3.00\n   1   0   0   90.00    4.00\n   1   0   0    1.00    1.00\n";
  cs::hkl_diff_files = {"a.hkl", "b.HKL"};
  listing(cr::calcul_HKL_diff);
  std::ifstream diff("HKL_diff.hkl");
  std::string first, second;
  std::getline(diff, first), std::getline(diff, second);
  EXPECT_EQ(first, "   1   0   0   10.00    5.00");
  EXPECT_EQ(second, "   2   0   0   30.00    5.00");
}

}  // namespace

namespace {

TEST(Shell, ThetaAfterALateWavelengthAndArraysFreedOnReset) {
  suite_testing::in_scratch_dir here;
  cr::register_reflection_handlers();
  fresh(monoclinic, "P 21/c");
  sh::flag("WAVE") = false;
  cs::current_wavelength = 0.0f;
  read("late.hkl", {{1, 0, 0, 100.0f, 2.0f}, {0, 2, 1, 50.0f, 1.0f}});
  ASSERT_EQ(cr::n_ref, 2);
  ASSERT_FALSE(cr::theta_computed);
  listing([] { sh::IDENTIFICATION_CFL_KEYWORDS("WAVE 0.71073"); });
  ASSERT_TRUE(cr::theta_computed);
  // Bragg's law with the wavelength taken (the Mo line the typed value locks to).
  for (int i = 1; i <= 2; ++i)
    EXPECT_NEAR(cr::Theta_hkl(i), std::asin(cs::current_wavelength * cr::sinTheta_lambda(i)) * 180.0f / 3.1415927f, 1e-3f);
  listing([] {
    sh::identification_keywords("RESET");
    sh::run_keyword_interactive("RESET");
  });
  EXPECT_FALSE(cr::h.allocated());
  EXPECT_FALSE(cr::Theta_hkl.allocated());
  EXPECT_EQ(cr::n_ref, 0);
}

}  // namespace
