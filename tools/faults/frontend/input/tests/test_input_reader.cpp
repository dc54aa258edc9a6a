// The reader of .flts files: a complete input into the record, the frame of
// sections, the refinement codes and the refinable list, and the errors of
// every section.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "faults_engine.h"
#include "faults_input.h"
#include "flts_samples.h"
#include "latx_string_utilities.h"

namespace {

namespace fi = faults_input;
namespace fe = faults_engine;
using flts_samples::changed;
using flts_samples::error_text;
using flts_samples::read_text;

std::string trimmed(const std::string& s) { return latx_string_utilities::trim(s); }

// Reads the simulation sample unchanged and compares the global record with it. The reader resets
// that state on each call, so the tests do not depend on the order in which they run.
TEST(InputReader, ReadsACompleteSimulationInput) {
  ASSERT_TRUE(read_text(flts_samples::simulation));
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  EXPECT_EQ(trimmed(r.title), "Two layers with faults: test model");
  EXPECT_EQ(r.rad_type, 0);
  EXPECT_FLOAT_EQ(r.lambda1, 1.5406f);
  EXPECT_EQ(r.profile_type, 3);
  EXPECT_FLOAT_EQ(r.V, -0.005f);
  // The record holds the angle in radians, 120 degrees being 2 pi / 3, while global slot 14 keeps
  // the degrees of the input, as the next check shows.
  EXPECT_FLOAT_EQ(r.cell_gamma, static_cast<float>(2.0 * std::numbers::pi / 3.0));
  EXPECT_FLOAT_EQ(fi::glb_val(14), 120.0f);
  EXPECT_EQ(r.laue_code, 1);
  // The Symm line gives no tolerance, so this is the default.
  EXPECT_FLOAT_EQ(r.sym_tolerance, 0.01f);
  EXPECT_EQ(r.nlayers, 2);
  // LAYER 2 = 1 makes the second layer a copy of the first, so two layer types share one
  // fundamental layer and the atoms are stored once, under layer 1.
  EXPECT_EQ(r.n_fund_layers, 1);
  EXPECT_TRUE(r.layer_is_fund(1));
  EXPECT_FALSE(r.layer_is_fund(2));
  EXPECT_EQ(r.layer_equiv(2), 1);
  EXPECT_EQ(r.layer_fund(2), 1);
  EXPECT_EQ(r.layer_natoms(1), 2);
  // Atom names are padded with blanks to four characters, so the comparison must include them.
  EXPECT_EQ(r.a_name(2, 1), "S   ");
  EXPECT_FLOAT_EQ(r.a_pos(1, 2, 1), 1.0f / 3.0f);
  // The highest z among the atoms of the layer: Zn lies at 0 and S at 0.12.
  EXPECT_FLOAT_EQ(r.layer_zmax(1), 0.12f);
  EXPECT_TRUE(r.recursive && r.inf_thick);
  // The destination layer is the index before the origin layer, the reverse of the order in which
  // the transitions are written in the input.
  EXPECT_FLOAT_EQ(r.l_alpha(2, 1), 0.9f);  // from layer 1 to layer 2
  EXPECT_FLOAT_EQ(r.l_r(1, 1, 2), 2.0f / 3.0f);  // from layer 2 to layer 1
  EXPECT_EQ(fi::calc_mode, fe::SIMULATION);
  EXPECT_EQ(fe::sim_type, fe::POWDER);
  // Both ends of the range count: (60 - 20) / 0.05 + 1 = 801.
  EXPECT_EQ(fe::n_points, 801);
  // The step is kept for theta, not 2theta, and in radians: half of 0.05 degrees is 0.025.
  EXPECT_NEAR(fe::d_theta, 0.025 * fe::deg2rad, 1e-15);
  // The POWDER line names neither SCALEF nor BCKG_LEVEL, so the scale and the background level
  // below are defaults.
  EXPECT_FLOAT_EQ(r.Scale_Factor, 1.0f);
  EXPECT_FLOAT_EQ(r.bckg_level, 100.0f);
  // All codes of the sample are zero, so decoding finds no parameter.
  EXPECT_EQ(fi::n_par, 0);
}

// The codes 11 on the scale, 21 and -21 on two probabilities and 31 on tz make three parameters
// but four list entries, since parameter 2 moves two quantities in opposite directions.
TEST(InputReader, RefinementCodesBecomeNumberedParameters) {
  ASSERT_TRUE(read_text(flts_samples::refinement));
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  // The two counts are asserted, not just expected, because the loop below reads four entries of
  // the list.
  ASSERT_EQ(fi::n_par, 3);
  ASSERT_EQ(r.n_ref, 4);
  // Ascending parameter number, then the order of the transitions. The digits are the origin and
  // the destination layer, so alpha0102 goes from layer 1 to layer 2.
  const char* names[] = {"Scale_Factor", "alpha0101", "alpha0102", "tz0102"};
  const int numbers[] = {1, 2, 2, 3};
  const float multipliers[] = {1.0f, 1.0f, -1.0f, 1.0f};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(trimmed(r.ref_name(j)), names[j - 1]);
    EXPECT_EQ(r.ref_pnum(j), numbers[j - 1]);
    EXPECT_FLOAT_EQ(r.ref_mult(j), multipliers[j - 1]);
  }
  // Entry alpha0101 first stores 0.1 under number 2, and alpha0102 then overwrites it with 0.9.
  EXPECT_FLOAT_EQ(r.par_val(2), 0.9f);  // the last entry of the number
  // The solver names parameter 2, and lists its correlations, after the
  // quantity it moves the same way.
  EXPECT_EQ(trimmed(fi::lsq_state.nampar(2)), "alpha0101");
  EXPECT_EQ(fi::lsq_cond.nfree, 3);
  EXPECT_EQ(fi::lsq_cond.corrmax, 60);
  // The MAXFUN value of the input ends up in ncyc.
  EXPECT_EQ(fi::lsq_cond.ncyc, 200);
  EXPECT_EQ(trimmed(fi::lsq_state.nampar(3)), "tz0102");
  EXPECT_EQ(fi::lsq_state.code(3), 1);
  EXPECT_EQ(fi::pattern_file, "Obs.dat");
  // The 17 fixed global slots and one Chebyshev coefficient from BGRCHEB 1.
  EXPECT_EQ(fi::n_glb, 18);
}

TEST(InputReader, CodeRuleAndAutomaticNumbering) {
  // Codes of the four LT lines: alpha, tx, ty, tz of 1->1, 1->2, 2->1, 2->2.
  struct code_case {
    const char* codes[4];
    int n_par;
    int numbers[4];        // parameter number of alpha of each transition
    float multipliers[4];
  };
  // Traced in order: 10.0 claims number 1 with multiplier 0, and -21.5 shares number 2; codes
  // below 10 are numbered as they come, 2.0 giving multiplier 1 and -3.0 giving -2; the gap
  // between 1 and 3 is filled before 4 is added; 5 moves down to 2 because nothing lies between.
  const code_case cases[] = {
      {{"21.0 0 0 0", "-21.5 0 0 0", "10.0 0 0 0", "0 0 0 0"}, 2, {2, 2, 1, 0}, {1.0f, -1.5f, 0.0f, 0.0f}},
      {{"1.0 0 0 0", "0.5 0 0 0", "2.0 0 0 0", "-3.0 0 0 0"}, 4, {1, 2, 3, 4}, {1.0f, 0.5f, 1.0f, -2.0f}},
      {{"11 0 0 0", "31 0 0 0", "1.0 0 0 0", "1.0 0 0 0"}, 4, {1, 3, 2, 4}, {1, 1, 1, 1}},
      {{"11 0 0 0", "51 0 0 0", "0 0 0 0", "0 0 0 0"}, 2, {1, 2, 0, 0}, {1, 1, 0, 0}},
  };
  for (const code_case& c : cases) {
    std::string text = flts_samples::simulation;
    std::size_t at = 0;
    for (const char* codes : c.codes) {
      // Finds the codes line after the next LT line. The search starts from the codes line
      // replaced last, so each pass reaches the following transition.
      at = text.find("  0 0 0 0\n", text.find(" LT ", at));
      // Ten characters are the two blanks, the four zeros with their three separating blanks and
      // the line end. The new codes may be longer, which is why positions are searched afresh and
      // not computed.
      text.replace(at, 10, std::string("  ") + codes + "\n");
      at += 3;
    }
    ASSERT_TRUE(read_text(text)) << c.codes[0];
    EXPECT_EQ(fi::n_par, c.n_par) << c.codes[0];
    // Origins and destinations in the order of the LT lines; the arrays take the destination
    // first, hence to before from in the checks.
    const int from[] = {1, 1, 2, 2}, to[] = {1, 2, 1, 2};
    for (int t = 0; t < 4; ++t) {
      EXPECT_EQ(fi::trans_pnum(1, to[t], from[t]), c.numbers[t]) << c.codes[0] << " " << t;
      EXPECT_FLOAT_EQ(fi::trans_code(1, to[t], from[t]), c.multipliers[t]) << c.codes[0] << " " << t;
    }
  }
}

TEST(InputReader, SectionHeadersAreFoundInTheirOrderOnly) {
  // A lower-case header after blanks is a header.
  EXPECT_TRUE(read_text(changed(flts_samples::simulation, "TITLE\n", "   title\n")));
  // Sections out of order hide everything after the first one out of place.
  std::string screen;
  // The marker @@ holds the place of the first header during the swap. A direct exchange would
  // leave two equal headers for a moment, and changed() replaces the first one it meets.
  const std::string swapped = changed(changed(changed(flts_samples::simulation, "INSTRUMENTAL\n", "@@\n"),
                                              "STRUCTURAL\n", "INSTRUMENTAL\n"),
                                      "@@\n", "STRUCTURAL\n");
  EXPECT_FALSE(read_text(swapped, &screen));
  EXPECT_EQ(error_text(), "ERROR: Radiation type, wavelength or UVW parameters missing!");
  // INSTRUMENTAL is found at the later place, and the search for STRUCTURAL goes on from there,
  // past the line that now carries it. The instrumental reader meets the cell lines instead of the
  // radiation, hence the error above.
  EXPECT_EQ(fi::hdr_structural, 0);
  // No TITLE line hides every section.
  EXPECT_FALSE(read_text(changed(flts_samples::simulation, "TITLE\n", "")));
  // With TITLE absent the search does not get beyond its first header, so the failure shows up in
  // the first section reader.
  EXPECT_EQ(error_text(), "ERROR: Radiation type, wavelength or UVW parameters missing!");
}

TEST(InputReader, MissingAndEmptyFiles) {
  // Starts as true, so that the false checked below must come from the reader.
  bool status = true;
  fi::READ_INPUT_FILE(suite_testing::scratch_file("none.flts"), status);
  EXPECT_FALSE(status);
  EXPECT_EQ(fi::ERR_FLAG, -1);
  EXPECT_EQ(error_text(), "ERROR :  The file " + suite_testing::scratch_file("none.flts") + " doesn't exist");
  // An existing file without lines passes the check for existence and fails on its line count, so
  // it gets a different message from a missing file.
  EXPECT_FALSE(read_text(""));
  EXPECT_NE(error_text().find(" contains nothing"), std::string::npos);
}

// One line of a section changed, and the message the reader gives.
struct error_case {
  // The first occurrence in the base text is the one replaced, so the string must be long enough
  // to pick the intended line.
  const char* from;
  const char* to;
  const char* message;  // ERR_TEXT, or (when on_screen) a text on standard output
  bool on_screen = false;
};

// Each case changes a fresh copy of the base, so the cases do not add up. A text that is not found
// in the base fails the test inside changed() instead of passing unnoticed.
void expect_errors(const std::string& base, std::initializer_list<error_case> cases) {
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string screen;
    EXPECT_FALSE(read_text(changed(base, c.from, c.to), &screen));
    // Screen messages are searched for within the whole output, while ERR_TEXT must match
    // completely apart from trailing blanks.
    if (c.on_screen)
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    else
      EXPECT_EQ(error_text(), c.message);
  }
}

// Covers bad values, a second wavelength without its ratio, a missing codes line and a missing
// profile. The accepted variants after them show a lower-case keyword, the Gaussian profile and
// the optional aberrations.
TEST(InputReader, InstrumentalSection) {
  expect_errors(flts_samples::simulation,
                {
                    {" Radiation      X-RAY", " Radiation  light", "ERROR reading radiation type"},
                    {" Wavelength  1.5406", " Wavelength  1.5406 1.5444", "ERROR reading ratio"},
                    {" Wavelength  1.5406", " Wavelength  one", "ERROR reading wavelength instruction"},
                    {"0.0 100000 100000", "0.0 abc 100000", "ERROR reading Pseudo-Voigt instruction"},
                    {"  0 0 0 0 0 0\n", "! no codes\n",
                     "ERROR reading the refinement codes of the Pseudo-Voigt instruction"},
                    {" Pseudo-Voigt   0.01 -0.005 0.005 0.0 100000 100000\n  0 0 0 0 0 0\n", "",
                     "ERROR: Radiation type, wavelength or UVW parameters missing!"},
                });
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " Wavelength  1.5406", " wavelength 1.54 1.544 0.5")));
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.ratio, 0.5f);
  // The Gaussian line gives one size and TRIM: the size goes to Dg, and Dl stands at 100000. The
  // codes line has five entries to match, the fifth belonging to Dg.
  ASSERT_TRUE(read_text(changed(changed(flts_samples::simulation, " Pseudo-Voigt   0.01 -0.005 0.005 0.0 100000 100000",
                                        " GAUSSIAN 0.01 -0.02 0.03 0.0 500 TRIM"),
                                "  0 0 0 0 0 0", "  0 0 0 0 41")));
  EXPECT_EQ(fi::STRUCT_INPUT.profile_type, 4);
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.Dg, 500.0f);
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.Dl, 100000.0f);
  EXPECT_TRUE(fi::STRUCT_INPUT.trim_origin);
  // A simulation leaves the global codes undecoded: slot 9 holds the code as written.
  EXPECT_FLOAT_EQ(fi::glb_code(9), 41.0f);
  // Slot 10 belongs to Dl, for which the shorter codes line has no entry.
  EXPECT_FLOAT_EQ(fi::glb_code(10), 0.0f);
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " Pseudo-Voigt",
                                " Aberrations 0 0 0\n  0 0 0.5\n Pseudo-Voigt")));
  // The aberrations take a codes line of their own and may stand before the profile.
  EXPECT_TRUE(fi::aber_present);
}

// After the faulty lines come the Laue symbols with their tolerances, then one input with the
// optional instructions of the section together.
TEST(InputReader, StructuralSection) {
  expect_errors(flts_samples::simulation,
                {
                    {" Cell  3.1 3.1 5.2 120", " Cell  3.1 3.1 five 120", "ERROR reading cell parameters"},
                    {" Symm  -1", " Symm", "ERROR reading the SYMM instruction"},
                    {" NLAYERS 2", " NLAYERS 0", "ERROR reading number of layer types. It can not be zero."},
                    {" NLAYERS 2", " NLAYERS two", "ERROR reading number of layer types"},
                    {" Lwidth Infinite", " Lwidth 200", "ERROR reading layer width parameters: width along a or b cannot be zero"},
                    {" Lwidth Infinite", " Lwidth 200 300\n ! codes missing",
                     "ERROR reading the refinement codes of layer width parameters"},
                    {" Lwidth Infinite\n", "", "ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!"},
                    {" Symm  -1", " Symm -1\n SpGR Q 9 9", "Error in space group symbol: Q 9 9"},
                });
  struct symm_case {
    const char* line;
    int code;
    float tolerance;
  };
  // The tolerance is written in percent, so 2.5 becomes 0.025, and it is 0.01 where none is given.
  // The word unknown is accepted and yields code -1, not an error.
  for (const symm_case& c : {symm_case{" Symm mmm 2.5", 4, 0.025f}, {" Symm 2/m(2)", 3, 0.01f}, {" Symm unknown", -1, 0.01f}}) {
    ASSERT_TRUE(read_text(changed(flts_samples::simulation, " Symm  -1", c.line))) << c.line;
    EXPECT_EQ(fi::STRUCT_INPUT.laue_code, c.code) << c.line;
    EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.sym_tolerance, c.tolerance) << c.line;
  }
  std::string screen;
  // The finite width needs two numbers and a codes line. A remark after the space group symbol and
  // comment lines before the path must not disturb the reading.
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " Lwidth Infinite",
                                " Lwidth 200 300\n 0 0\n SPGR P 63/m m c ! the average\n TDW_CMD seq 2 1 2\n"
                                " CalcAverCell 2\n! path\n! of two steps\n 1 2\n Colour blue"),
                        &screen));
  EXPECT_TRUE(fi::STRUCT_INPUT.finite_width);
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.diameter_b, 300.0f);
  EXPECT_TRUE(fi::spgr_given);
  // P 63/m m c is number 194 of the space group tables.
  EXPECT_EQ(fi::aver_spg.SG_Num, 194);
  EXPECT_TRUE(fi::tdw_seq);
  // The keyword is dropped and the rest of the command kept as written.
  EXPECT_EQ(trimmed(fi::tdw_cmd(1)), "seq 2 1 2");
  EXPECT_EQ(fi::n_aver_path, 2);
  // The path 1 2 has two steps, and the entry after them holds layer 1 again.
  EXPECT_EQ(fi::aver_path(3), 1);
  // An unknown keyword gives a warning with the word in capitals, and the reading still succeeds.
  EXPECT_NE(screen.find(" => WARNING! Unknown keyword: COLOUR"), std::string::npos);
}

// The equivalence needs blanks around its sign, and a layer can be equal neither to itself nor to
// layer 0. NLAYERS 3 fails because the sample describes two layers.
TEST(InputReader, LayerSections) {
  expect_errors(flts_samples::simulation,
                {
                    {"0.6 1.0", "0.6 1.2", "ERROR reading atomic parameters. Occupation must be between 0 and 1"},
                    {"0.6 1.0", "0.6", " => ERROR reading atomic parameters. Parameter missing in atom 2 from layer   1",
                     true},
                    {"1/3 2/3", "1/x 2/3", " Error reading the denominator of a fraction! -> X", true},
                    {"1/3 2/3 0.12  0.6", "1/3 2/3 0.12  B", "ERROR reading atomic parameters"},
                    {"LAYER 2 = 1", "LAYER 2=1", "ERROR reading layer equivalencies"},
                    {"LAYER 2 = 1", "LAYER 2 = 2", "Layer           2  cannot be equal to layer           2 .", true},
                    {"LAYER 2 = 1", "LAYER 2 = 0", " cannot be equal to layer           0 .", true},
                    {" LSYM None", " LSYM Mirror", "ERROR: error reading layer symmetry"},
                    {" NLAYERS 2", " NLAYERS 3", "ERROR with the number of layer types."},
                    {"  0 0 0 0 0\n Atom S", "  0 0 0 0\n Atom S", "ERROR reading atomic parameters refinement codes"},
                });
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, "0.6 1.0", "0.6 3/4")));
  // Fractions are accepted for occupations as well as for coordinates: 3/4 is 0.75.
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.a_occ(2, 1), 0.75f);
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " LSYM None", " LSYM centrosymmetric")));
  EXPECT_EQ(fi::STRUCT_INPUT.layer_symm(1), 1);
  // The centre of symmetry at the origin takes S from z = 0.12 to -0.12, which becomes the lower
  // limit of the layer.
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.layer_zmin(1), -0.12f);
}

// Recursive stacking is tried with finite and infinite thickness, then explicit stacking with
// random, partly random and fully written sequences.
TEST(InputReader, StackingSection) {
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " INFINITE", " 1000\n 0")));
  EXPECT_FALSE(fi::STRUCT_INPUT.inf_thick);
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.num_layers, 1000.0f);
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " INFINITE", " 1023\n 0")));
  // A thickness of 1023 layers is treated as infinite, while 1000 above is kept as a finite
  // number.
  EXPECT_TRUE(fi::STRUCT_INPUT.inf_thick);
  // The marker @@ stands for the lines after EXPLICIT; each case below puts its own there.
  const std::string explicit_stacking = changed(flts_samples::simulation, " RECURSIVE\n INFINITE\n", " EXPLICIT\n@@\n");
  ASSERT_TRUE(read_text(changed(explicit_stacking, "@@", "! a comment\n RANDOM 100")));
  EXPECT_TRUE(fi::STRUCT_INPUT.seq_random && fi::random_seq);
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.num_layers, 100.0f);
  ASSERT_TRUE(read_text(changed(explicit_stacking, "@@", " SEMIRANDOM 50\n SEQ 10 15 1 2")));
  // SEQ 10 15 1 2 repeats 1 2 over positions 10 to 15, so even positions hold layer 1 and odd ones
  // layer 2. Position 9 lies before the range and stays 0.
  for (int p = 10; p <= 15; ++p) EXPECT_EQ(fi::STRUCT_INPUT.layer_seq(p), p % 2 == 0 ? 1 : 2);
  EXPECT_EQ(fi::STRUCT_INPUT.layer_seq(9), 0);
  ASSERT_TRUE(read_text(changed(explicit_stacking, "@@", " SPECIFIC\n 1 2 1\n 2 2")));
  // A specific sequence may run over several lines, and its length is counted: three layers and
  // two more make 5, the fourth being the first number of the second line.
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.num_layers, 5.0f);
  EXPECT_EQ(fi::STRUCT_INPUT.layer_seq(4), 2);
  // Two comment lines before the sequence are refused, although one was accepted above. The third
  // case leaves out the SEQ keyword.
  expect_errors(explicit_stacking, {
                                       {"@@", "! one\n! two\n RANDOM 100", "ERROR reading explicit layer sequence"},
                                       {"@@", " RANDOM", "ERROR :  Number of layers is missing"},
                                       {"@@", " SEMIRANDOM 50\n 10 15 1 2", " => ERROR : Layer explicit sequences missing", true},
                                       {"@@", " RANDOM 6000",
                                        "ERROR :  The number of layers of an explicit sequence must lie between 1 and 5000"},
                                   });
  expect_errors(flts_samples::simulation,
                {
                    {" RECURSIVE\n INFINITE\n", "", "ERROR: layer stacking parameters missing!"},
                    {" INFINITE", " 100\n x", "ERROR reading the refinement codes of the number of layers in the crystal"},
                });
}

TEST(InputReader, TransitionsSection) {
  // Both probabilities from layer 1 are written as fractions; their sum as real numbers must still
  // pass as 1.
  ASSERT_TRUE(read_text(changed(changed(flts_samples::simulation, " LT 0.1  0 0 0.5", " LT 1/3  0 0 0.5"),
                                " LT 0.9  1/3 2/3 0.5", " LT 2/3  1/3 2/3 0.5")));
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.l_alpha(1, 1), 1.0f / 3.0f);
  // In the first case the probabilities from layer 2 are 0.8 and 0.1, so the message reports
  // 0.90000.
  expect_errors(flts_samples::simulation,
                {
                    {" LT 0.9  2/3 1/3 0.5", " LT 0.8  2/3 1/3 0.5",
                     " => Stacking probabilities from LAYER   2 do not sum  1.\n => The sum is    0.90000\n", true},
                    {" LT 0.1  0 0 0.5", " LT 0.1  0 zero 0.5",
                     " => ERROR reading transition vectors coordinates\n Error reading a real number!", true},
                    {" LT 0.1  0 0 0.5", " LT ten  0 0 0.5", " => ERROR reading layer probabilities\n", true},
                    {"0 0 0.5\n  0 0 0 0\n LT 0.9  1/3", "0 0 0.5\n  0 0 0 0\n FW 0 0 0 0 0 0\n x\n LT 0.9  1/3",
                     "ERROR reading fats waller parameters"},
                });
  // Probabilities that sum to 1 from values outside 0 to 1 are refused.
  expect_errors(changed(flts_samples::simulation, " LT 0.9  1/3 2/3 0.5", " LT 1.2  1/3 2/3 0.5"),
                {{" LT 0.1  0 0 0.5", " LT -0.2  0 0 0.5",
                  " => ERROR: The stacking probability from LAYER   1 to LAYER   1 lies outside 0 to 1", true}});
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " LT 0.9  2/3 1/3 0.5\n  0 0 0 0\n",
                                " LT 0.9  2/3 1/3 0.5\n  0 0 0 0\n FW 0.1 0.2 0.3 0.04 0.05 0.06\n 0 0 0 0 0 0\n")));
  // The FW line belongs to the transition just before it, from layer 2 to layer 1, hence the
  // indices 1, 2.
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.r_b22(1, 2), 0.2f);
  // The six values come in the order 11, 22, 33, 12, 31, 23, so the fifth is b31 and the sixth,
  // 0.06, lands in slot 10 of the transition values.
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.r_b31(1, 2), 0.05f);
  EXPECT_FLOAT_EQ(fi::trans_val(10, 1, 2), 0.06f);
}

// Tries the limits of the powder range, the optional items of its line, the other calculation
// types and the order of the refinement settings.
TEST(InputReader, CalculationSection) {
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, "POWDER 20 60 0.05", "POWDER 5 180 0.02 SCALEF 2.5 BCKG_LEVEL 30")));
  // An upper limit of exactly 180 degrees is accepted but pulled back to 179.9999; 180.5 is
  // refused below.
  EXPECT_NEAR(fe::th2_max, 179.9999 * fe::deg2rad, 1e-9);
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.Scale_Factor, 2.5f);
  EXPECT_FLOAT_EQ(fi::STRUCT_INPUT.bckg_level, 30.0f);
  // A step as large as the whole range, 60 - 20 = 40, is still allowed; 41 is the first error case
  // below.
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, "POWDER 20 60 0.05", "POWDER 20 60 40")));
  expect_errors(flts_samples::simulation,
                {
                    {"POWDER 20 60 0.05", "POWDER 20 60 41", " => ERROR: 2theta increment is larger than 2theta max - 2theta min.", true},
                    {"POWDER 20 60 0.05", "POWDER 20 180.5 0.05", " => ERROR: 2theta max exceeds 180 degrees.", true},
                    {"POWDER 20 60 0.05", "POWDER -1 60 0.05", " => ERROR: 2theta min is negative.", true},
                    {"POWDER 20 60 0.05", "POWDER 20 sixty 0.05", "ERROR reading 2theta ranges"},
                    {" POWDER 20 60 0.05\n", "", "ERROR:  calculation parameters missing!"},
                    {" POWDER 20 60 0.05", " SADP 0 2.0 1 1.0", " => ERROR: Illegal reciprocal plane choice", true},
                    {" POWDER 20 60 0.05", " SADP 1 2.0 2 1.0", " => ERROR: Illegal intensity scaling type.", true},
                    {" POWDER 20 60 0.05", " SADP 1 2.0 1 0.0", " => ERROR: Illegal value for brightness. Must be positive", true},
                });
  ASSERT_TRUE(read_text(changed(flts_samples::simulation, " SIMULATION\n POWDER 20 60 0.05", " STREAK 1 1 0 0 10 0.01")));
  // From 0 to 10 in steps of 0.01, both ends included: 10 / 0.01 + 1 = 1001.
  EXPECT_EQ(fe::n_points, 1001);
  // The Levenberg-Marquardt settings are complete only with NPRINT after the others.
  EXPECT_FALSE(read_text(changed(flts_samples::refinement, " TOL 0.0001\n NPRINT 1", " NPRINT 1\n TOL 0.0001")));
  ASSERT_TRUE(read_text(changed(flts_samples::refinement, " LMA\n CORRMAX 60", " CORRMAX 60\n LMA")));
  // CORRMAX 60 stands before LMA in this input and has no effect: the value read back is 50.
  EXPECT_EQ(fi::lsq_cond.corrmax, 50);
}

// The first input combines all kinds of background with an excluded region, the second checks the
// names of background entries in the refinable list, and the error cases leave out or shorten
// lines.
TEST(InputReader, ExperimentalSection) {
  std::string screen;
  ASSERT_TRUE(read_text(changed(flts_samples::refinement, " BGRCHEB 1\n 100.0\n 0.0\n",
                                " BGRCHEB 3\n 100.0 2 3\n 0 0 0\n BgrNum 5\n BGRPATT Bg1.dat 0.5 0\n"
                                " BGRPATT Bg2.dat 0.7 0 Bg2.hkl\n BGRINTER Back.bgr\n EXCLUDED_REGIONS 1\n 10 12\n"),
                        &screen));
  // A reference to the global record, so after the second read below it shows the new input.
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  // Two BGRPATT lines were read, and their number replaces the 5 announced by BgrNum.
  EXPECT_EQ(r.bgr_num, 2);
  // 17 fixed slots, 3 Chebyshev coefficients and 2 pattern scales make 22; the first scale
  // therefore sits in slot 21.
  EXPECT_EQ(fi::n_glb, 22);
  EXPECT_FLOAT_EQ(fi::glb_val(21), 0.5f);
  EXPECT_EQ(trimmed(r.bgr_hkl_file(2)), "Bg2.hkl");
  EXPECT_EQ(fi::bgr_inter_file, "Back.bgr");
  EXPECT_EQ(fi::n_excl, 1);
  EXPECT_FLOAT_EQ(fi::excl_hi(1), 12.0f);
  EXPECT_NE(screen.find(" => No hkl file was found for background pattern #  1\n"
                        " => The background pattern file has been successfully read: Bg1.dat\n"),
            std::string::npos);
  // Names of the refinable list for the background slots.
  ASSERT_TRUE(read_text(changed(changed(flts_samples::refinement, " BGRCHEB 1\n 100.0\n 0.0\n",
                                        " BGRCHEB 3\n 100.0 2 3\n 0 0 41\n BGRNUM 1\n BGRPATT Bg1.dat 0.5 51\n"),
                                "21 0 0 0", "0 0 0 0")));
  // Code 21 was cleared for the first transition, so parameters 1 to 5 have one quantity each and
  // entry numbers equal parameter numbers. The code 41 on the third coefficient gives entry 4, and
  // 51 on the pattern scale gives entry 5.
  EXPECT_EQ(trimmed(r.ref_name(4)), "ChebCoeff_03");
  EXPECT_EQ(trimmed(r.ref_name(5)), "Bkg_Scale_01");
  EXPECT_EQ(r.ref_pnum(5), 5);
  // A comment line between EXCLUDED_REGIONS and its limits is not skipped, so the first region
  // fails. Without the EXPERIMENTAL header the section is still demanded, because the sample is a
  // refinement.
  expect_errors(flts_samples::refinement,
                {
                    {" FFORMAT free\n", "", "ERROR: file details, file format, background file name or background calculation missing!"},
                    {" FILE Obs.dat 1.0 11", " FILE Obs.dat", "ERROR reading file instruction"},
                    {" FFORMAT free", " FFORMAT free\n EXCLUDED_REGIONS 2\n! a comment\n 3 4",
                     "ERROR reading the excluded region number   1"},
                    {"EXPERIMENTAL\n", "", "ERROR: file details, file format, background file name or background calculation missing!"},
                });
}

}  // namespace
