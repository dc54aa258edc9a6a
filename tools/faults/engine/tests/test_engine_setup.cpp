// The calculation set-up, the intensity threshold and the diffraction
// symmetry tests, the selected-area image, the parameter report, the atom
// overlap check and the point queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_model.h"
#include "faults_engine.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fe = faults_engine;
namespace em = engine_model;
using em::screen_of;

// Close-packed oxygen layers with faults: diffraction symmetry 6/mmm.
void close_packed(int group, double a = 2.9, double b = 2.9) {
  // Every test starts from em::reset because the engine's settings are namespace variables that
  // outlive a test. The group and the cell edges are the caller's choice, and the rest of the
  // model is fixed.
  em::reset();
  fe::radiation_kind = fe::NEUTRON;
  fe::cell_a = a;
  fe::cell_b = b;
  fe::cell_c = 4.8;
  fe::cell_gamma = 2.0 * fe::pi / 3.0;
  fe::sym_group = group;
  em::add_layer({{"O", 0, 0, 0, 0.4, 1.0}});
  em::add_layer({{"O", 0, 0, 0, 0.4, 1.0}});
  // The step (1/3, 2/3) and the step back (2/3, 1/3) add up to (1, 1), a whole lattice
  // translation, so the unfaulted stack repeats after two layers. The probabilities 0.9 and 0.1
  // that leave each layer add up to 1.
  em::transition(1, 2, 0.9, 1.0 / 3, 2.0 / 3, 0.5);
  em::transition(1, 1, 0.1, 0, 0, 0.5);
  em::transition(2, 1, 0.9, 2.0 / 3, 1.0 / 3, 0.5);
  em::transition(2, 2, 0.1, 0, 0, 0.5);
  // ASSERT_TRUE leaves only the function it stands in, which must return void. A failure here ends
  // the helper and is recorded, and the calling test then runs on.
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  ASSERT_TRUE(em::prepare());
}

TEST(EngineSetup, ThresholdIsReproducibleAndTheWavelengthRestored) {
  close_packed(1, 1.0, 1.0);  // so small a cell that the sampling halves the wavelength
  const double first = fe::threshold;
  EXPECT_GT(first, 0.0);
  // The comparison is exact: a halved wavelength left behind would read 0.7703.
  EXPECT_EQ(fe::lambda, 1.5406);
  EXPECT_GE(fe::h_bound, 2);
  EXPECT_GE(fe::k_bound, 2);
  // The second set-up must give the identical double, so nothing the first one left behind may
  // influence the sampling.
  ASSERT_TRUE(em::reoptimize());
  EXPECT_EQ(fe::threshold, first);
  // A negative seed restarts the generator, and the call changes the seed to 1, with which the
  // next call continues the series. Setting -1 again must therefore replay u1 and then u2 exactly.
  int seed = -1;
  const double u1 = fe::RANDOM_UNIFORM(seed);
  EXPECT_EQ(seed, 1);
  const double u2 = fe::RANDOM_UNIFORM(seed);
  seed = -1;
  EXPECT_EQ(fe::RANDOM_UNIFORM(seed), u1);
  EXPECT_EQ(fe::RANDOM_UNIFORM(seed), u2);
  EXPECT_TRUE(u1 >= 0.0 && u1 < 1.0);
}

TEST(EngineSetup, SymmetryIsFoundAndCheckedReproducibly) {
  // With the group unknown, GET_SYM has to find it from the computed intensities instead of
  // confirming a declared one.
  close_packed(fe::UNKNOWN);
  bool ok = true;
  int found = 0;
  std::string written = screen_of([&] { found = fe::GET_SYM(ok); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(found, 10);
  EXPECT_EQ(fe::point_group_symbol, "6/MMM       ");
  // The deviation is kept because the second search must reproduce it to the last bit, not merely
  // arrive at the same group.
  const double deviation = fe::max_deviation;
  screen_of([&] { EXPECT_EQ(fe::GET_SYM(ok), 10); });
  EXPECT_EQ(fe::max_deviation, deviation);

  // The group just found is now declared, so that CHK_SYM confirms it.
  fe::sym_group = 10;
  written = screen_of([&] { fe::CHK_SYM(ok); });
  EXPECT_TRUE(ok);
  // rfind with start position 0 tests for a prefix; the tolerance printed after these words is
  // left open.
  EXPECT_EQ(written.rfind(" => The diffraction data fits the point group symmetry '6/MMM'\n    with a tolerance", 0), 0u)
      << written;

  // A layer of atoms in general positions has no symmetry beyond the centre.
  em::reset();
  fe::radiation_kind = fe::NEUTRON;
  fe::cell_a = fe::cell_b = 3.0;
  fe::cell_c = 5.0;
  fe::cell_gamma = 2.0 * fe::pi / 3.0;
  em::add_layer({{"O", 0.1, 0.25, 0.05, 0, 1}, {"Si", 0.4, 0.1, 0.2, 0, 1}});
  em::transition(1, 1, 1.0, 0.05, 0.1, 1.0);
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  ASSERT_TRUE(em::prepare());
  screen_of([&] { found = fe::GET_SYM(ok); });
  // Group 1 is '-1'. The layer itself has no inversion centre, but with real scattering lengths
  // the intensities at (h, k, l) and (-h, -k, -l) are equal, so the pattern always has one.
  EXPECT_EQ(found, 1);

  // A declared group that the cell cannot have is re-evaluated.
  fe::sym_group = 9;
  // The number and the symbol are separate variables and are set together, since the message
  // quotes the symbol.
  fe::point_group_symbol = latx_string_utilities::fit_width("6/M", 12);
  // A six-fold axis needs a = b; 3.0 against 3.1 breaks that.
  fe::cell_b = 3.1;
  // The reciprocal constants are derived from the cell edges, so they are computed again after
  // cell_b is changed by hand.
  fe::RECIP_CELL_CONSTANTS();
  written = screen_of([&] { fe::CHK_SYM(ok); });
  EXPECT_NE(written.find(" The cell a and b dimensions,   3.000 Angstroms by   3.100 Angstroms,\n"
                         "    are inconsistent with point group symmetry '6/M'\n Re-evaluating diffraction symmetry\n"
                         " Diffraction point symmetry is found to be '-1'\n"),
            std::string::npos)
      << written;
  // The declared 9 is overwritten by the group found, so later steps work with the replacement.
  EXPECT_EQ(fe::sym_group, 1);
}

TEST(EngineSetup, PowderSectorOfTheSymmetry) {
  close_packed(5);
  // The sector and its multiplicity must cover the full circle together: 0 to 120 degrees, taken 3
  // times, gives 360.
  EXPECT_NEAR(fe::sym_phi_min, 0.0, 1e-12);
  EXPECT_NEAR(fe::sym_phi_max, 2.0 * fe::pi / 3.0, 1e-12);
  EXPECT_EQ(fe::sym_mult, 3.0);
  EXPECT_FALSE(fe::l_mirror);

  fe::sym_group = 3;
  // With neither mirror flag set, group 3 falls back to group 1. The number, the symbol and the
  // start of the sector must all change together, which the checks below follow one by one.
  fe::mirror_h_l = fe::mirror_k_l = false;
  bool ok = true;
  const std::string written = screen_of([&] { fe::OPTIMZ("test", ok); });
  EXPECT_NE(written.find(" => To be safe, symmetry is being set to -1"), std::string::npos);
  EXPECT_EQ(fe::sym_group, 1);
  EXPECT_EQ(fe::point_group_symbol, "-1          ");
  EXPECT_NEAR(fe::sym_phi_min, -fe::pi, 1e-15);

  // The fallback has overwritten the group, so 3 is set again. Both flags set at once also lead to
  // group 1, this time by calling SET_WEDGE directly.
  fe::sym_group = 3;
  fe::mirror_h_l = fe::mirror_k_l = true;
  screen_of([] { fe::SET_WEDGE(); });
  EXPECT_EQ(fe::sym_group, 1);
  fe::sym_group = 12;
  // 99 is a marker: if SET_WEDGE gave group 12 a multiplicity, the marker would be gone.
  fe::sym_mult = 99.0;
  fe::SET_WEDGE();
  EXPECT_EQ(fe::sym_mult, 99.0);
}

TEST(EngineSetup, NonPhysicalUncertaintyFactorsAreRefused) {
  close_packed(1);
  // The indices run (to, from), so element (2, 1) is reported as stacking from layer 1 to 2. C11
  // times C22 is 1 while C12 squared is 4, and no positive definite set of factors allows that.
  fe::C11(2, 1) = fe::C22(2, 1) = 1.0;
  fe::C12(2, 1) = 2.0;
  bool ok = true;
  const std::string written = screen_of([&] { fe::OPTIMZ("test", ok); });
  EXPECT_FALSE(ok);
  // The whole output is compared, so OPTIMZ may print nothing before or after the refusal.
  EXPECT_EQ(written,
            " ERROR: Non-physical interlayer uncertainty factor C12\n        for stacking from layer  1 to  2\n"
            "        It is too large relative to C11 and C22\n");

  // Equal factors on every transition take the common path; the matrix is the same either way.
  close_packed(1);
  // All four transitions get the same 0.2 in the three diagonal factors. Being equal they should
  // set same_uncert, and being non-zero they should clear all_sharp.
  for (auto* c : {&fe::C11, &fe::C22, &fe::C33})
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) (*c)(j, i) = 0.2;
  // The two flags are worked out during the set-up, so it has to run again after the factors
  // change.
  ASSERT_TRUE(em::reoptimize());
  EXPECT_TRUE(fe::same_uncert);
  EXPECT_FALSE(fe::all_sharp);
  // The phases for h and k are prepared first, and TRANSITION_MATRIX then adds the l of the point.
  // Both calls must use the same h and k.
  fe::HK_TRANSITION_PHASES(1, 1);
  fe::TRANSITION_MATRIX(1, 1, 0.7);
  // The first result is put aside because the second run fills trans_matrix anew.
  const latx::barray2<std::complex<double>> common = fe::trans_matrix;
  // Clearing the flag by hand forces the general path on unchanged factors. The two paths round
  // differently, hence a tolerance of 1e-14 and not equality.
  fe::same_uncert = false;
  fe::HK_TRANSITION_PHASES(1, 1);
  fe::TRANSITION_MATRIX(1, 1, 0.7);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_LT(std::abs(fe::trans_matrix(i, j) - common(i, j)), 1e-14);
}

TEST(EngineSetup, ImpossibleExplicitSequenceEndsTheProgram) {
  close_packed(1);
  // The sequence 1, 2, 1 set below needs the step from layer 1 to layer 2, which gets probability
  // 0 here. Raising the step from 1 to 1 to 1.0 keeps the sum at 1, so the sequence is the only
  // thing wrong.
  fe::trans_prob(2, 1) = 0.0;
  fe::trans_prob(1, 1) = 1.0;
  fe::recursive = false;
  fe::explicit_seq = true;
  fe::num_layers = 3.0f;
  fe::layer_sequence(1) = 1;
  fe::layer_sequence(2) = 2;
  fe::layer_sequence(3) = 1;
  // The block runs in a child process, so neither the exit nor the redirected standard input
  // touches the other tests. Reading from /dev/null gives end of file at once, so a prompt before
  // the exit cannot hang the run.
  EXPECT_EXIT(
      {
        std::freopen("/dev/null", "r", stdin);
        bool ok = true;
        fe::OPTIMZ("test", ok);
      },
      testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------- selected-area pattern

TEST(EngineSelectedArea, ImageSizesAndColumns) {
  // A line has 256 columns of 2 bytes, or 512 bytes. Group 2, which has the l mirror, writes 257
  // lines (131584 bytes), and group 1 writes 256 (131072 bytes).
  for (const auto& [group, size] : {std::pair{2, 131584u}, {1, 131072u}}) {
    close_packed(group);
    suite_testing::in_scratch_dir here;
    fe::replace_files = false;
    fe::out_base = "run7";
    fe::i_plane = 1;
    fe::l_upper = 2.0;
    fe::loglin = 1;
    fe::brightness = 1.0;
    std::string name;
    bool ok = true;
    screen_of([&] { fe::WRITE_SADP_OUTPUT("model.flts", name, ok); });
    ASSERT_TRUE(ok);
    // The name comes from out_base, not from the model's file name, and no number is added even
    // though replace_files is false.
    EXPECT_EQ(name, "run7.sadp");
    EXPECT_EQ(fe::l_mirror, group == 2);
    ASSERT_EQ(std::filesystem::file_size(name), size);
    std::ifstream in(name, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int brightest = 0;
    // Each pixel is a 16-bit number with the high byte first, so bytes 1 and 2 give 1 * 256 + 2 =
    // 258.
    for (std::size_t line = 0; line * 512 < bytes.size(); ++line) {
      EXPECT_EQ(bytes[line * 512] * 256 + bytes[line * 512 + 1], 0) << "column 1 of line " << line;
      for (std::size_t c = 0; c < 256; ++c)
        brightest = std::max(brightest, bytes[line * 512 + 2 * c] * 256 + bytes[line * 512 + 2 * c + 1]);
    }
    // 32767 is the largest signed 16-bit number, so a program reading signed pixels meets no
    // negative one.
    EXPECT_LE(brightest, 32767);
    // An entirely black image would pass the upper limit, so at least one pixel must be lit.
    EXPECT_GT(brightest, 0);
    EXPECT_LT(fe::l_upper, 2.0);  // lowered by half a pixel
  }
}

TEST(EngineSelectedArea, SmudgeIsANormalisedGaussian) {
  std::vector<double> line(101, 0.0);
  // A single spike shows the smoothing curve itself. It stands 50 pixels from either end, 25
  // standard deviations, so no measurable part is cut off and the sum must stay 100.
  line[50] = 100.0;
  bool ok = false;
  fe::pix_max = 32767;
  fe::SMUDGE(line.data(), 101, 2.0, ok);
  EXPECT_TRUE(ok);
  double sum = 0.0;
  for (double v : line) sum += v;
  EXPECT_NEAR(sum, 100.0, 1e-9);
  // The width 2.0 is the standard deviation in pixels: two pixels from the centre the curve falls
  // to exp(-2*2 / (2*2*2)) = exp(-0.5), about 0.607.
  EXPECT_NEAR(line[52] / line[50], std::exp(-0.5), 1e-12);
}

// ---------------------------------------------------------------- report and checks

std::string listing_of(const std::function<void()>& fill) {
  const std::string path = suite_testing::scratch_file("dump.out");
  runtime_units::open(fe::listing_unit, path, {.status = "replace", .action = "write"});
  // Text that fill sends to the screen is caught and dropped; only what goes to the listing unit
  // is returned.
  screen_of(fill);
  // The unit is closed before the file is read back, so that all records have reached it.
  runtime_units::close(fe::listing_unit);
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EngineReport, CompositionAndExplicitSequence) {
  em::reset();
  fe::cell_a = fe::cell_b = 3.0;
  fe::cell_c = 5.0;
  // The centre doubles the atom, so an occupancy of 0.5 is listed as 2 * 0.5 = 1.00.
  em::add_layer({{"O", 0.1, 0.2, 0.1, 0.5, 0.5}}, fe::CENTRO);
  em::transition(1, 1, 1.0, 0, 0, 1);
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O"})));
  fe::RECIP_CELL_CONSTANTS();
  screen_of([] { fe::GET_G(); });
  const std::string recursive = listing_of([] { fe::DUMP("model.flts", fe::listing_unit); });
  EXPECT_NE(recursive.find(" Writing input data parameter read in file model.flts\n"), std::string::npos);
  EXPECT_NE(recursive.find(" LAYER composition is:\n" + std::string(23, ' ') + "O   :   1.00\n"), std::string::npos)
      << recursive;
  EXPECT_NE(recursive.find(" Average crystal composition is:\n" + std::string(23, ' ') + "O   : 1.0000\n"),
            std::string::npos);

  fe::recursive = false;
  fe::explicit_seq = true;
  fe::num_layers = 60.0f;
  for (int m = 1; m <= 60; ++m) fe::layer_sequence(m) = 1;
  const std::string sequence = listing_of([] { fe::DUMP("model.flts", fe::listing_unit); });
  std::string ones;
  for (int m = 1; m <= 25; ++m) ones += "  1";
  // Each layer number takes three characters and a line holds 25 of them. 60 layers make 25 + 25 +
  // 10, so the last line is the first 10 * 3 = 30 characters of a full one.
  EXPECT_NE(sequence.find(" Sequence for   60 layers is:\n " + ones + "\n " + ones + "\n " + ones.substr(0, 30) + "\n"),
            std::string::npos)
      << sequence;
  EXPECT_EQ(sequence.find("Average crystal composition"), std::string::npos);
}

TEST(EngineChecks, AtomsTooCloseWithinAndBetweenLayers) {
  struct overlap_case {
    std::vector<em::atom> atoms;
    int symmetry;
    const char* expected;
  };
  // Atoms may share a site while their occupancies add up to no more than 1: 0.5 + 0.5 passes and
  // 0.5 + 0.6 = 1.1 is reported. In the last case a full atom on the centre of inversion collides
  // with its own image. A null text expects the message that there is no overlap.
  const overlap_case cases[] = {
      {{{"O", 0.001, 0, 0, 0, 1}, {"O", 0.999, 0, 0, 0, 1}}, fe::NONE, nullptr},
      {{{"O", 0.2, 0.2, 0, 0, 0.5}, {"Si", 0.2, 0.2, 0, 0, 0.5}}, fe::NONE, nullptr},
      {{{"O", 0.2, 0.2, 0, 0, 0.5}, {"Si", 0.2, 0.2, 0, 0, 0.6}}, fe::NONE,
       " WARNING: Atom Si (number   2) and atom O (number   1)\n          are too close in layer 1\n"},
      {{{"O", 0, 0, 0, 0, 1}}, fe::CENTRO,
       " WARNING: Atom O (number   1) and atom O (number   1)\n          (inverted) are too close in layer 1\n"},
  };
  for (const overlap_case& c : cases) {
    em::reset();
    fe::cell_a = fe::cell_b = 10.0;
    fe::cell_c = 5.0;
    em::add_layer(c.atoms, c.symmetry);
    const std::string written = screen_of([] { fe::CHECK_ATOM_OVERLAP(); });
    if (c.expected)
      EXPECT_NE(written.find(c.expected), std::string::npos) << written;
    else
      EXPECT_NE(written.find(" => No overlap of atoms has been detected"), std::string::npos) << written;
  }
  // Layer 2 on layer 1 0.2 angstrom too low: a warning, and still no overlap of atoms.
  em::reset();
  fe::cell_a = fe::cell_b = 10.0;
  fe::cell_c = 5.0;
  em::add_layer({{"O", 0, 0, 0.1, 0, 1}});
  em::add_layer({{"O", 0, 0, -0.1, 0, 1}});
  // The check runs without the usual set-up, so the layer limits are entered by hand.
  fe::layer_top_z(1) = 0.1;
  fe::layer_bottom_z(2) = -0.1;
  // With all other transitions switched off, the warning can come only from layer 2 on layer 1.
  fe::trans_exists.fill(false);
  fe::trans_exists(2, 1) = true;
  // Layer 2 starts 0.16 above layer 1 and reaches down to 0.16 - 0.1 = 0.06, below the top of
  // layer 1 at 0.1. The difference of 0.04 times c = 5 is the 0.2 angstrom.
  fe::trans_vector(3, 2, 1) = 0.16;
  const std::string written = screen_of([] { fe::CHECK_ATOM_OVERLAP(); });
  EXPECT_NE(written.find(" WARNING: Atoms from layer  2 extend into layer  1\n => No overlap of atoms has been detected"),
            std::string::npos)
      << written;
}

TEST(EngineChecks, PointQueriesShowTheWaveFunctions) {
  close_packed(1);
  const std::string answers = suite_testing::scratch_file("answers.txt");
  // The first point is out of reach: l = 40 with c = 4.8 needs a sine of about 6.4. The second is
  // valid, and "n" ends the questions. The unnamed stream closes at the end of the statement, so
  // the answers are on disk before the unit opens.
  std::ofstream(answers) << "0 0 40\n1 0 0.5\nn\n";
  ASSERT_EQ(runtime_units::open(31, answers, {.status = "old", .action = "read"}), 0);
  fe::input_unit = 31;
  bool ok = false;
  const std::string written = screen_of([&] { fe::POINT(ok); });
  runtime_units::close(31);
  // The input unit is shared by the whole program, so it goes back to 5 for the tests that follow.
  fe::input_unit = 5;
  EXPECT_TRUE(ok);
  EXPECT_NE(written.find(" exceeds 180 degree scattering angle!\n Re-enter. . . \n"), std::string::npos) << written;
  EXPECT_NE(written.find(" Average scattered wavefunctions\n psi( 1) = ("), std::string::npos);
  bool point_ok = false;
  // The expected intensity is computed afresh for the same point, so the test checks the agreement
  // of POINT and PNTINT and fixes no number.
  const double I = fe::PNTINT(1, 0, 0.5, point_ok);
  EXPECT_NE(written.find(" Intensity at   1  0" + runtime_format::format_line("(G12.5,A,G14.7)", 0.5, " = ", I)),
            std::string::npos)
      << written;
}

}  // namespace
