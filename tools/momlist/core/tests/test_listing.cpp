// The writers of one magnetic group and the menu program driven through its
// console units.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "magnetic_group_data.h"
#include "momlist_menu.h"
#include "momlist_test_support.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace mgd = magnetic_group_data;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using momlist_test::group_by_bns;
using momlist_test::load_database;
using momlist_test::read_file;

// Differs from the units 5, 6 and 33 that the menu program uses.
constexpr int listing_unit = 40;

// The listing of a group written to a file.
std::string file_listing(int g, const mat3<float>* m = nullptr, const vec3<float>* p = nullptr, bool direct = true,
                         const char* description = "BNS") {
  const std::string name = suite_testing::scratch_file("listing.txt");
  EXPECT_EQ(runtime_units::open(listing_unit, name, {.status = "replace"}), 0);
  // A null matrix asks for the standard listing, and p is then ignored. A caller that gives m must
  // give p as well.
  if (m)
    mgd::write_magnetic_data(g, listing_unit, m, p, direct, description);
  else
    mgd::write_magnetic_data(g, listing_unit);
  // Closed before the file is read back, so that the text is complete.
  runtime_units::close(listing_unit);
  return read_file(name);
}

// The line end that closes the text adds no empty line to the result, so the size is the number of
// lines written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Magnetic_Listing, StandardSettingOfATypeThreeGroup) {
  load_database();
  const std::string text = file_listing(group_by_bns("55.356"));
  // The head is compared from the first character, so blank lines and column widths are checked as
  // well as the values.
  EXPECT_TRUE(text.starts_with(" \n\n Group Ordering Number (BNS):  454\n         Magnetic Group type:    3\n"
                               "      Magnetic Group Symbols: BNS:55.356       Pbam'             OG:55.4.444     "
                               "Pbam'            \n\n   ------------------------- \n   Common BNS-OG Description \n"))
      << text;
  // Eight operators, four to a line, and a two-blank line after a full line.
  EXPECT_NE(text.find("   Number of operators:   8\n   #  1:                 (1|0,0,0)   #  2:                (2z|0,0,0)"
                      "   #  3:            (mx|1/2,1/2,0)   #  4:            (my|1/2,1/2,0)  \n"),
            std::string::npos);
  EXPECT_NE(text.find("(mz|0,0,0)'  \n  \n  Number of lattice translations:   3\n"
                      "   #  1:             ( 1,0,0)      1.0000  0.0000  0.0000\n"),
            std::string::npos);
  EXPECT_NE(text.find("   Wyckoff site #  2:    4   4h\n   #  1:                     (x,y,1/2;u,v,0)   Cryst:  1  0  0  0"
                      "  1  0  0  0  0  Mag:  1  0  0  0  1  0  0  0  0  Tr:  0.0000  0.0000  0.5000\n"),
            std::string::npos);
  EXPECT_FALSE(text.ends_with("  \n"));  // types 1 to 3 have no closing line
}

TEST(Magnetic_Listing, TypeFourGroupHasBothDescriptions) {
  load_database();
  const int g = group_by_bns("1.3");
  const std::string text = file_listing(g);
  // The BNS cell is twice as long along c as the OG cell. The same primed translation is therefore
  // expected as 1/2 in the BNS operators and as 1 in the OG operators below.
  EXPECT_NE(text.find("       OG-BNS transformation: (0,0,0; a,b,2c)\n"), std::string::npos);
  EXPECT_NE(text.find("   Belov-Neronova-Smirnova Description \n"), std::string::npos);
  EXPECT_NE(text.find("   Number of BNS operators:   2\n   #  1:                 (1|0,0,0)   #  2:              "
                      "(1|0,0,1/2)'  \n"),
            std::string::npos);
  EXPECT_NE(text.find("  Number of BNS Wyckoff positions:   1\n"), std::string::npos);
  EXPECT_NE(text.find("   Opechowski-Guccione Description \n   ------------------------------- \n\n"
                      "   Number of OG operators:   2\n"),
            std::string::npos);
  EXPECT_NE(text.find("(1|0,0,1)'"), std::string::npos);
  // The standard listing of this group has no heading for OG Wyckoff positions; it is expected
  // further down, where a setting is given with the description "OG".
  EXPECT_EQ(text.find("OG Wyckoff"), std::string::npos);
  EXPECT_TRUE(text.ends_with("  \n"));

  // Only the head and the closing line for a description that is neither BNS nor OG.
  const mat3<float> m{{0, 1, 0, 0, 0, 1, 1, 0, 0}};
  const vec3<float> p{};
  const std::string other = file_listing(g, &m, &p, true, "og");
  EXPECT_EQ(lines_of(other).size(), 6u) << other;
  EXPECT_NE(file_listing(g, &m, &p, true, "OG").find("  Number of OG Wyckoff positions:   1\n"), std::string::npos);
}

// A position listed in a new setting describes the same points: for the
// parameters u' = P^-1 (u - p) it gives x' = P^-1 (x - p) of the point x that
// the standard position gives for u (the inverse change the other way round).
TEST(Magnetic_Listing, TransformedPositionsDescribeTheSamePoints) {
  load_database();
  // The setting is a permutation of the axes with a shift that differs on each axis, so a mixed-up
  // axis or a wrong sign of the shift changes the expected points.
  const int g = group_by_bns("55.356");
  const mat3<float> M{{0, 0, 1, 1, 0, 0, 0, 1, 0}};  // rows b, c, a
  const vec3<float> p{0.25f, 0.5f, 0.125f};
  for (const bool direct : {true, false}) {
    const std::vector<std::string> lines = lines_of(file_listing(g, &M, &p, direct));
    const mgd::Magnetic_Group_Record& r = mgd::magnetic_groups(g);
    // M holds the new axes as rows, while the change of coordinates needs them as columns.
    const mat3<float> P = latx_math_3d::transpose(M);
    mat3<float> P_inv{};
    int status = 0;
    latx_math_3d::matrix_inverse(P, P_inv, status);
    // Three unrelated values, so that exchanged parameters do not give the right point by chance.
    const vec3<float> u{0.11f, 0.23f, 0.37f};
    std::size_t next = 0;
    int checked = 0;
    // The sites and their positions are visited in the order in which the listing writes them. The
    // index next only moves forward, so each row is matched with one position of the record.
    for (int s = 1; s <= r.site_count; ++s)
      for (int k = 1; k <= r.site_orbit_size(s); ++k) {
        while (next < lines.size() && lines[next].find("   Cryst:") == std::string::npos) ++next;
        // Stops the test when rows are missing, before the access below would run past the end.
        ASSERT_LT(next, lines.size());
        const std::string& row = lines[next++];
        std::istringstream values(row.substr(row.find("Cryst:") + 6));
        mat3<float> w{};
        // The nine numbers go straight into the storage of the matrix, so this relies on the
        // listing writing them in storage order.
        for (float& x : w.e) values >> x;
        std::string word;
        values >> word;  // "Mag:"
        // The magnetic matrix is skipped; only the atomic positions are compared here.
        for (int i = 0; i < 9; ++i) values >> word;
        values >> word;  // "Tr:"
        vec3<float> t{};
        for (float& x : t) values >> x;

        const mat3<int>& w0 = r.bns_site_xyz(k, s);
        const vec3<int>& n0 = r.bns_site_shift(k, s);
        const float d0 = static_cast<float>(r.bns_site_shift_denom(k, s));
        // A direct transform takes old coordinates to new ones with the inverse of P, an inverse
        // transform with P itself.
        const mat3<float>& to_new = direct ? P_inv : P;
        // The old point of the parameters u and its new coordinates.
        vec3<float> x{};
        for (int i = 1; i <= 3; ++i)
          x[i - 1] = w0(i, 1) * u[0] + w0(i, 2) * u[1] + w0(i, 3) * u[2] + static_cast<float>(n0[i - 1]) / d0;
        vec3<float> x_new{}, u_new{};
        if (direct) {
          // The origin is subtracted before the multiplication. For u = (0.11, 0.23, 0.37) the
          // difference u - p is (-0.14, -0.27, 0.245), which is then expressed along the new axes.
          x_new = latx_math_3d::matmul(to_new, vec3<float>{x[0] - p[0], x[1] - p[1], x[2] - p[2]});
          u_new = latx_math_3d::matmul(to_new, vec3<float>{u[0] - p[0], u[1] - p[1], u[2] - p[2]});
        } else {
          x_new = latx_math_3d::matmul(to_new, x);
          u_new = latx_math_3d::matmul(to_new, u);
          // In the inverse change the origin is added after the multiplication; adding it before
          // would turn the shift as well.
          for (int i = 0; i < 3; ++i) x_new[i] += p[i], u_new[i] += p[i];
        }
        // The listed row is evaluated at the transformed parameters, not at u, because its matrix
        // is written for the new setting.
        const vec3<float> listed = latx_math_3d::matmul(w, u_new);
        for (int i = 0; i < 3; ++i) {
          // The listing may place a point in another cell, so only the distance to the nearest
          // integer counts: 1.0001 passes and 0.5 fails. The tolerance leaves room for
          // translations printed with four decimals.
          const float diff = listed[i] + t[i] - x_new[i];
          EXPECT_NEAR(diff, std::round(diff), 2e-4f) << "site " << s << " position " << k << " direct " << direct;
        }
        ++checked;
      }
    // The sum of the orbit sizes of all sites. Without this check a record with no sites would
    // pass without comparing anything.
    EXPECT_EQ(checked, 32);
  }
}

TEST(Magnetic_Listing, SingularSettingWritesOnlyItsMessage) {
  load_database();
  // The zero matrix has no inverse. The listing file must stay empty, so the inversion has to come
  // before anything is written to the unit; the message goes to the standard output instead.
  const mat3<float> m{};
  const vec3<float> p{};
  testing::internal::CaptureStdout();
  EXPECT_EQ(file_listing(1, &m, &p), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " => Inversion Matrix Failed in: write_magnetic_data!\n");
}

TEST(Magnetic_Listing, CompactSummaryTrimsTheNumbers) {
  load_database();
  const std::string name = suite_testing::scratch_file("summary.txt");
  ASSERT_EQ(runtime_units::open(listing_unit, name, {.status = "replace"}), 0);
  mgd::write_magnetic_summary(group_by_bns("1.3"), listing_unit);
  runtime_units::close(listing_unit);
  // The whole text is compared, so one padding blank left in a number or symbol fails the test.
  // The OG part repeats the operators, lattice and sites with the doubled third lattice vector.
  EXPECT_EQ(read_file(name),
            "Group Number:    3 BNS:1.3 P_S1  OG:1.3.3 P_2s1\nGroup Type:    4\n(0,0,0; a,b,2c)\n# Operators:   2\n"
            "(1|0,0,0)\n(1|0,0,1/2)'\n# Lattice vectors:   3\n( 1,0,0)\n(0, 1,0)\n(0,0, 1)\n# Wyckoff sites:   1\n"
            "Wyckoff site #  1:    2   2a\n(x,y,z;u,v,w)\n(x,y,z+1/2;-u,-v,-w)\n# Operators (OG) :   2\n(1|0,0,0)\n"
            "(1|0,0,1)'\n# Lattice vectors (OG):   3\n( 1,0,0)\n(0, 1,0)\n(0,0, 2)\n# Wyckoff sites (OG):   1\n"
            "Wyckoff site #  1:    2   2a\n(x,y,z;u,v,w)\n(x,y,z+1;-u,-v,-w)\n");
}

// Runs the menu program with the answers on standard input (unit 5) and its
// screen (unit 6) in a file; returns the screen.
std::string run_menu(const std::string& answers, int expected_status = 0) {
  // The program opens momlist_debug.txt by its bare name, so the scratch directory must be the
  // current one while it runs.
  suite_testing::in_scratch_dir here;
  momlist_test::write_file("answers.txt", answers);
  ::setenv("QUARVEL", MOMLIST_SUITE_DIR, 1);
  EXPECT_EQ(runtime_units::open(5, "answers.txt", {.status = "old", .action = "read"}), 0);
  // A unit 6 connected to a named file also keeps clear_console from writing its escape sequence
  // into the screen text.
  EXPECT_EQ(runtime_units::open(6, "screen.txt", {.status = "replace"}), 0);
  // The ASSERT macros cannot be used in a function that returns a value. With EXPECT a wrong
  // status still lets both units be closed for the next test.
  EXPECT_EQ(momlist_menu::momlist_main(), expected_status);
  runtime_units::close(5);
  runtime_units::close(6);
  return read_file("screen.txt");
}

// The search resumes one character after each match, so overlapping matches are counted too.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Momlist_Menu, FindsGroupsByEveryKindOfAnswer) {
  // The flag is global to the process and could still be set from another test.
  mgd::mxmymz_operators = false;
  // The first line answers the question about the operators. Each option is then followed by its
  // own answers and an empty line for the pause, and the last empty line is an empty option, which
  // ends the program with status 0.
  const std::string screen = run_menu(
      "1\n"
      " 3\n55.4.444\nb,c,a\n\n"                           // option 3 with a leading blank; short setting ignored
      "1\n0\n1652\n444\n-b,c,a;0,0,1/2\n\n"               // range messages; determinant -1 refused
      "2\nPbamx\nPbam'\nb,c,a;0,0,0\nd\n\n"                // an unknown OG symbol, then a setting
      "03\n\n3a\n\n"                                      // no options
      "5\n55.356\n\n\n"
      "4\nP6_3/mmc1'\n\n\n"                               // a hexagonal family
      "\n");
  // One listing each from options 3, 1 and 5, and two from option 2, where the standard setting is
  // followed by b,c,a.
  EXPECT_EQ(count(screen, " Group Ordering Number (BNS):  454\n"), 5);
  EXPECT_EQ(count(screen, " => The number of the Shubnikov group should be between 1 and 1651!\n"), 2);
  EXPECT_EQ(count(screen, " => The transformation matrix should have a determinant equal to ONE!\n"), 1);
  EXPECT_EQ(count(screen, " => The OG symbol: Pbamx is illegal! \n"), 1);
  EXPECT_EQ(count(screen, "   Common BNS/OG Description in non-standard setting \n"), 1);
  // From "03" and "3a".
  EXPECT_EQ(count(screen, " => Error in the previous command ...\n"), 2);
  EXPECT_NE(screen.find("(6z|0,0,1/2)"), std::string::npos);  // the hexagonal names for that family
  const std::string debug = read_file(suite_testing::scratch_file("momlist_debug.txt"));
  // One copy of each of the six listings, in the file layout.
  EXPECT_EQ(count(debug, " Group Ordering Number (BNS):"), 6);
  EXPECT_EQ(count(debug, "      1.0000  0.0000  0.0000\n"), 5);
}

TEST(Momlist_Menu, ListsFamiliesAndTransformations) {
  // After the operators question, option 6 lists family 55. Option 7 takes a symbol and then 231,
  // which matches no group and adds no row. Option 8 follows with its pause, and 0 leaves the
  // program.
  const std::string screen = run_menu("1\n6\n55\n\n7\nPb'a'm\n231\n\n8\n\n0\n");
  EXPECT_NE(screen.find("  #   5 -> Group Number:  455 BNS: 55.357       Pb'a'm          OG: 55.5.445     Pb'a'm        "
                        "     Magnetic Group type:3\n"),
            std::string::npos);
  // Family 55 by its OG number (10 groups) and the family of Pb'a'm by its BNS number (12 groups).
  EXPECT_EQ(count(screen, " -> Group Number: "), 10 + 12);
  EXPECT_NE(screen.find("    3  BNS:1.3          P_S1            OG:1.3.3        P_2s1              (0,0,0; a,b,2c)\n"),
            std::string::npos);
  // The two blanks in front select the rows of option 8, one for each group of type 4; a family
  // row has a single blank before its BNS label.
  EXPECT_EQ(count(screen, "  BNS:"), 517);
  // Option 8 is the one place in this run that pauses, as the family lists return straight to the
  // menu.
  EXPECT_EQ(count(screen, "Press <enter> to continue"), 1);
}

TEST(Momlist_Menu, MxmymzOperatorsAndEndOfInput) {
  mgd::mxmymz_operators = false;
  // The first 2 selects the other operator style, then option 1 finds a group by its number. The
  // input ends at the question about a new setting, so the exit status is 1.
  const std::string screen = run_menu("2\n1\n1\n", 1);
  EXPECT_TRUE(mgd::mxmymz_operators);
  EXPECT_NE(screen.find("x,y,z mx,my,mz +1"), std::string::npos);
  EXPECT_NE(screen.find(" => The input ended before the program did: it stops here\n"), std::string::npos);
  // Set back so that later tests in this process get the default operator style.
  mgd::mxmymz_operators = false;
}

TEST(Momlist_Menu, QuarvelWithoutTheDataBaseShowsNoMenu) {
  suite_testing::in_scratch_dir here;
  momlist_test::write_file("answers.txt", "\n");
  ::setenv("QUARVEL", suite_testing::scratch_path().c_str(), 1);
  // The units are opened here and not through run_menu, which would point QUARVEL at the real data
  // base.
  ASSERT_EQ(runtime_units::open(5, "answers.txt", {.status = "old", .action = "read"}), 0);
  ASSERT_EQ(runtime_units::open(6, "screen.txt", {.status = "replace"}), 0);
  // The one empty line of input answers the request to press return after the error.
  EXPECT_EQ(momlist_menu::momlist_main(), 1);
  runtime_units::close(5);
  runtime_units::close(6);
  const std::string screen = read_file("screen.txt");
  EXPECT_NE(screen.find(" ... Error reading the database ....\n     Error opening the data base: " +
                        suite_testing::scratch_path().string() + "/Docs/magnetic_data.txt"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Main Menu"), std::string::npos);
}

}  // namespace
