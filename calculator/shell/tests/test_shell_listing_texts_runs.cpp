// Texts of the listings as tabulon writes them on the screen and in its log:
// the axes of a Cartesian frame as its coordinates stand, a remark apart from
// the numbers it follows, the count of the arguments a keyword needs, and the
// marks of a listing in the encoding of the screen and the log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using tabulon_runs::run_job;

// Whether a text reads as UTF-8: each lead byte followed by its continuation bytes.
bool valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (more == 4 || i + more >= text.size()) return more == 0;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += more;
  }
  return true;
}

// An atom on the c axis lists (0, 0, c z) in the frame C, and the label says
// z // c, as WRITE_CELL CART_C says of the same frame; in the frame A an atom
// on the a axis lists (a x, 0, 0) under x // a. The frame C was labelled x // c.
TEST(ListingTextsRuns, CartesianFrameNamedByTheAxesItsCoordinatesStandOn) {
  suite_testing::in_scratch_dir here;
  const auto r = run_job("CELL 5 6 7 80 95 100\nSPGR P 1\nATOM O1 O 0.5 0 0\nATOM O2 O 0 0 0.5\n"
                         "LST_ATOMS CART_C\nWRITE_CELL CART_C\nLST_ATOMS CART_A\nWRITE_CELL CART_A\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::size_t c = r.screen.find("Cartesian frame type : z // c\n");
  const std::size_t a = r.screen.find("Cartesian frame type : x // a\n");
  ASSERT_NE(c, std::string::npos) << r.screen;
  ASSERT_NE(a, std::string::npos) << r.screen;
  EXPECT_EQ(r.screen.find("x // c"), std::string::npos);
  EXPECT_NE(r.screen.find("O2       O         0.000000    0.000000    3.500000", c), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("O1       O         2.500000    0.000000    0.000000", a), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("Cartesian frame: z // c", c), std::string::npos);
  EXPECT_NE(r.screen.find("Cartesian frame: x // a", a), std::string::npos);
  // The frame C chosen by CONN's SHAPE_C or by the settings is labelled so
  // wherever it is named, where SHAPE_C left the text "c // x".
  const std::string shape = "CELL 5 6 7 80 95 100\nSPGR P 1\nATOM O1 O 0.5 0 0\nATOM C1 C 0.3 0.1 0.2\n";
  for (const auto& [settings, job] :
       {std::pair<std::string, std::string>{"", shape + "CONN C1 SHAPE_C\nLST_ATOMS CART\nWRITE_CELL CART\n"},
        {"[OPTIONS]\ncartesian_frame_type = C\n", shape + "CONN C1 SHAPE\nLST_ATOMS CART\nWRITE_CELL CART\n"}}) {
    const auto s = tabulon_runs::run_job(job, settings);
    ASSERT_EQ(s.status, 0) << s.screen;
    EXPECT_EQ(tabulon_runs::lines_holding(s.screen, {" // "}),
              "     > shape_C1.dat for SHAPE has been created (cartesian frame type: z // c).\n"
              "   Cartesian frame type : z // c\n"
              "    =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z\n")
        << settings << s.screen;
  }
}

// The remark of a displacement tensor that is not positive definite stands
// three blanks after its last number, where it was glued to it.
TEST(ListingTextsRuns, RemarkOfANonPositiveTensorStandsApart) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("npd.cif") << "data_npd\n_cell_length_a 7\n_cell_length_b 8\n_cell_length_c 9\n_cell_angle_alpha 90\n"
                              "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
                              "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                              "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n"
                              "Cu1 Cu 0.1 0.2 0.3 0.01 Uani\n"
                              "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                              "_atom_site_aniso_U_33\n_atom_site_aniso_U_23\n_atom_site_aniso_U_13\n_atom_site_aniso_U_12\n"
                              "Cu1 0.02 0.02 -0.005 0 0 0\n";
  std::ofstream("job.cfl") << "READ_CIF npd.cif\nWRITE_ADP\n";
  tabulon_runs::run_tabulon({"job.cfl"});
  const std::string screen = suite_testing::read_file("screen.txt");
  const std::string line = tabulon_runs::lines_holding(screen, {"non-positive definite"});
  ASSERT_FALSE(line.empty()) << screen;
  EXPECT_NE(line.find("-0.00500   -> Matrix U non-positive definite!"), std::string::npos) << line;
}

// A keyword given too few arguments is told how many it needs: ANG three or
// four, DIAG_MATRIX and UB_MATRIX their nine elements under their own names
// (ANG said "  arguments are mandatory", the two matrices named MATRIX).
TEST(ListingTextsRuns, MissingArgumentsAreCountedForTheirKeyword) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"ANG C1", "  Warning: 3 or 4 arguments are mandatory for ANG keyword ..."},
      {"DIAG 1 0 0", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for DIAG_MATRIX keyword ..."},
      {"UB_MAT 1 2 3", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for UB_MATRIX keyword ..."},
      {"MAT 1 0 0 0 1", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."},
  };
  for (const auto& c : cases) {
    const auto r = run_job(std::string("CELL 5 6 7 90 90 90\nATOM C1 C 0 0 0\n") + c.line + "\n");
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_NE(r.screen.find(c.says), std::string::npos) << c.line << "\n" << r.screen;
  }
}

// The space-group list marks a polar group with the section sign in UTF-8,
// on the screen and in the log, where it wrote the byte 0xA7 of Latin-1.
TEST(ListingTextsRuns, PolarMarkOfTheGroupListIsUtf8) {
  suite_testing::in_scratch_dir here;
  const auto r = run_job("LIST_SG MONOCLINIC\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string log = suite_testing::read_file("tabulon.log");
  for (const std::string* text : {&r.screen, &log}) {
    EXPECT_TRUE(valid_utf8(*text));
    EXPECT_NE(text->find("+ \xC2\xA7P 1 2 1 "), std::string::npos) << *text;
    EXPECT_NE(text->find("(\xC2\xA7 polar space group)"), std::string::npos);
  }
}

}  // namespace
