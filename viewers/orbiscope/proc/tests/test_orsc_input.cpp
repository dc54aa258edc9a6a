// The input file and its side files, the calculated intensities against
// cctbx, and the electron-diffraction planes file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "latx_instrument_data.h"
#include "latx_string_utilities.h"
#include "latx_sxtal_geometry.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_test_support.h"
#include "runtime_units.h"

namespace {

namespace op = orsc_param;
namespace lsu = latx_string_utilities;
using orsc_test::read_input;

// Runs the readers of orsc_proc on small text files and checks the values they leave in the
// orsc_param globals and the messages they print. Most input goes through read_input, which writes
// the text to the scratch folder, reads it with that folder as working directory and hands back
// the captured screen; planes files are also read directly through a numbered unit by read_planes.
// Since the results live in globals that outlast a test, both fixtures reset them in SetUp, and
// the loops over cases reset them again before each case. The intensity tests compare the
// resulting reflection list with a table computed by cctbx.
class InputFile : public ::testing::Test {
 protected:
  void SetUp() override { orsc_test::fresh_state(); }
};

const char* cubic = "CELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\n";

// Pins what the reader supplies when the file holds a cell and a space group and nothing else. The
// geometry of -1 matters to other tests: it stands for no DIFGEOM line, and an angle file is
// refused in that state.
TEST_F(InputFile, FileWithoutVisualizerKeywordsTakesTheDefaults) {
  const std::string screen = read_input("plain.cfl", cubic);
  EXPECT_FALSE(op::input_error);
  EXPECT_NE(screen.find("-----  Output screen of the program Orbiscope  -----"), std::string::npos);
  EXPECT_EQ(lsu::trim(op::title), "");
  EXPECT_EQ(op::n_cells, 1);
  EXPECT_FLOAT_EQ(op::d_min, 1.0f);
  EXPECT_FLOAT_EQ(op::d_max, 50.0f);
  EXPECT_FLOAT_EQ(op::wavelength, 1.54056f);
  EXPECT_FLOAT_EQ(op::det_distance, 0.0f);
  EXPECT_EQ(op::geometry, -1);
  // The box runs from -1/d_min to 1/d_min on each axis, here -1 to 1 for the default d_min of 1.
  // Both subscripts count from 1, and the second one selects the lower or the upper limit.
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(op::xyz_limits(j, 1), -1.0f);
    EXPECT_FLOAT_EQ(op::xyz_limits(j, 2), 1.0f);
  }
  EXPECT_FLOAT_EQ(op::cells(1).lengths[0], 4.0f);
}

// The limit column is 1/d_min: 0.5 gives 2 and 0.8 gives 1.25. Where two keywords set the same
// value, D_MIN is taken over DMIN, and WAVE over a LAMBDA that follows it. LAMBDA accepts two
// numbers and uses the first, whereas WAVE with two numbers is an error.
TEST_F(InputFile, KeywordValues) {
  struct Case {
    std::string lines;
    float d_min, wavelength, limit;
  };
  const std::vector<Case> cases = {
      {"D_MIN 0.5\n", 0.5f, 1.54056f, 2.0f},
      {"DMIN 0.8\nD_MIN 0.5\n", 0.5f, 1.54056f, 2.0f},
      {"DMIN 0.8\n", 0.8f, 1.54056f, 1.25f},
      {"LAMBDA 0.7 0.8\n", 1.0f, 0.7f, 1.0f},
      {"WAVE 0.71\nLAMBDA 0.5\n", 1.0f, 0.71f, 1.0f},
  };
  for (const Case& c : cases) {
    // SetUp ran once for the whole test, so without this reset the d_min or wavelength of one case
    // could carry over into the next, which expects the default.
    orsc_test::fresh_state();
    read_input("keys.cfl", std::string(cubic) + c.lines);
    EXPECT_FALSE(op::input_error) << c.lines;
    EXPECT_FLOAT_EQ(op::d_min, c.d_min) << c.lines;
    EXPECT_FLOAT_EQ(op::wavelength, c.wavelength) << c.lines;
    // One upper and one lower limit are sampled on different axes, which is enough to see that the
    // box is symmetric and not set for a single axis.
    EXPECT_FLOAT_EQ(op::xyz_limits(2, 2), c.limit) << c.lines;
    EXPECT_FLOAT_EQ(op::xyz_limits(3, 1), -c.limit) << c.lines;
  }
}

// Each case must both raise input_error and print its own message, so a line refused for another
// reason fails the test. The CELL cases separate two errors: a seventh item that is a number is a
// wrong count, while a seventh item such as abc is reported as not a number. In "5 5 5(1) 90 90 x"
// the message names x, because 5(1) is a valid value with its deviation.
TEST_F(InputFile, RefusesWhatItCannotUseNamingIt) {
  struct Case {
    std::string lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"WAVE 0.7 0.8\n", "Error reading the Wavelength"},
      {"DETSAMP 100 200\n", "Error reading the Distance between Detector and Sample"},
      {"DIFGEOM 1 2\n", "Error reading the Diffractometer Geometry"},
      {"CELL 5 5 5 90 90\n", "The number of items for defining the Cell Parameters is wrong (line 3 of bad.cfl: CELL 5 5 5 90 90)"},
      {"CELL 5 5 5(1) 90 90 x\n", "A value of the Cell Parameters is not a number: 'x' (line 3 of bad.cfl: CELL 5 5 5(1) 90 90 x)"},
      {"CELL 5 5 5 90 90 90 abc\n", "A value of the Cell Parameters is not a number: 'abc' (line 3 of bad.cfl: CELL 5 5 5 90 90 90 abc)"},
      {"CELL NaN 5 5 90 90 90\n", "A value of the Cell Parameters is not a number: 'NaN' (line 3 of bad.cfl: CELL NaN 5 5 90 90 90)"},
      {"CELL 5 5 5.0.1 90 90 90\n", "A value of the Cell Parameters is not a number: '5.0.1' (line 3 of bad.cfl: CELL 5 5 5.0.1 90 90 90)"},
      {"CELL 5 5 5 90 90 90 7\n", "The number of items for defining the Cell Parameters is wrong (line 3 of bad.cfl: CELL 5 5 5 90 90 90 7)"},
      {"D_MIN 0\n", "The resolution d_min must be a positive number"},
      {"ANGFIL spots.ang\n", "Diffractometer Geometry not known!"},
      {"HKLFIL missing.hkl\n", "Reflection file not found. Please check it! (missing.hkl)"},
      {"REFFIL missing.obs\n", "Reflection file not found. Please check it! (missing.obs)"},
      {"ELDFIL missing.ed\n", "Electron diffraction file not found. Please check it! (missing.ed)"},
      {"HKLFIL empty.hkl\n", "No lines could be read for empty.hkl"},
      {"REFFIL words.obs\n", "No valid reflections information could be read for words.obs"},
      {"DIFGEOM 0\nANGFIL spots.ang\n", "Error reading the angles for (bisecting geometry) (line 2 of spots.ang)"},
      {"DIFGEOM 4\nANGFIL spots.ang\n", "Error reading the angles for (NB+2D) (line 1 of spots.ang)"},
  };
  orsc_test::write_scratch("spots.ang", "10 20 30\n10 20\n");
  orsc_test::write_scratch("empty.hkl", "");
  // Neither line is a reflection of four numbers: the first has four words that are not numbers,
  // the second has three numbers.
  orsc_test::write_scratch("words.obs", "a b c d\n1 2 3\n");
  for (const Case& c : cases) {
    // Clears input_error as well. If the flag stayed set from the case before, the check that this
    // case is refused would pass whatever the reader did.
    orsc_test::fresh_state();
    const std::string screen = read_input("bad.cfl", std::string(cubic) + c.lines);
    EXPECT_TRUE(op::input_error) << c.lines;
    EXPECT_NE(screen.find(" => Message Error: " + c.message), std::string::npos) << screen;
  }
}

// A title and a space group are not enough: the reader needs a cell and has no default for it.
TEST_F(InputFile, ACfiWithoutACellIsRefused) {
  const std::string screen = read_input("nocell.cfl", "TITLE no cell here\nSPGR P 1\n");
  EXPECT_TRUE(op::input_error);
  EXPECT_NE(screen.find("holds no CELL line with six numbers"), std::string::npos) << screen;
}

// The first CELL line, which the structure part reads too, and the atoms of
// the structure part: a value that is not a number is refused, naming it.
TEST_F(InputFile, AStructurePartThatCannotBeReadIsRefused) {
  // The faulty CELL line is the first line of the file here, not one appended after a good cell.
  // For the atom with a NaN coordinate just the closing "(in first.cfl)" is compared, so the
  // wording before it may change without breaking the test. The unknown species Qq comes back in
  // lower case and padded with blanks.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"CELL 4.0 abc 4.0 90 90 90\nSPGR P m -3 m\n",
       "A value of the Cell Parameters is not a number: 'abc' (line 1 of first.cfl: CELL 4.0 abc 4.0 90 90 90)"},
      {"CELL abc 4 4 90 90 90\nSPGR P m -3 m\n",
       "A value of the Cell Parameters is not a number: 'abc' (line 1 of first.cfl: CELL abc 4 4 90 90 90)"},
      {"CELL 4 4 4.0.0 90 90 90\nSPGR P m -3 m\n",
       "A value of the Cell Parameters is not a number: '4.0.0' (line 1 of first.cfl: CELL 4 4 4.0.0 90 90 90)"},
      {"CELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\nATOM Fe Fe 0 NaN 0 0.5 1\n", "(in first.cfl)"},
      // An atom whose species has no scattering factor gives no intensities.
      {"CELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\nATOM Q1 Qq 0 0 0 0.5 1\n",
       "The Species qq   was not found (the atoms of first.cfl)"},
  };
  for (const auto& c : cases) {
    orsc_test::fresh_state();
    const std::string screen = read_input("first.cfl", c.text);
    EXPECT_TRUE(op::input_error) << c.text;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
  }
}

TEST_F(InputFile, UpToThreeCells) {
  // Four CELL lines go in, the one of cubic included, and three are kept: the fourth is dropped
  // without an error. Cells count from 1 but their lengths and angles from 0, so
  // cells(2).lengths[1] is the 6 of "5 6 7".
  read_input("cells.cfl", std::string(cubic) + "CELL 5 6 7 90 90 90\nCELL 8.46685(12) 9 10(2) 90 100.5(1) 90\nCELL 1 2 3 90 90 90\n");
  EXPECT_FALSE(op::input_error);
  EXPECT_EQ(op::n_cells, 3);
  EXPECT_FLOAT_EQ(op::cells(2).lengths[1], 6.0f);
  EXPECT_FLOAT_EQ(op::cells(3).lengths[0], 8.46685f) << "a value with its deviation";
  EXPECT_FLOAT_EQ(op::cells(3).lengths[2], 10.0f);
  EXPECT_FLOAT_EQ(op::cells(3).angles[1], 100.5f);
}

// The number of items decides how a line is read. Five are h k l, the observed value and its
// sigma; six put the calculated value before the sigma, so "1 1 0 50.0 40.0 2.0" gives f_calc 40
// and sigma 2. The last line has six numbers, but the list is kept as read because the file has no
// atoms.
TEST_F(InputFile, ReflectionFileOneRecordALine) {
  orsc_test::write_scratch("list.hkl", "1 0 0 100.0 3.0\n! a comment\n1 1 0 50.0 40.0 2.0\n");
  read_input("list.cfl", "TITLE reflections\nCELL 4 4 4 90 90 90\nSPGR P m -3 m\nHKLFIL list.hkl\n");
  ASSERT_FALSE(op::input_error);
  // The comment line counts as a record, so there are three for two reflections. It stays in the
  // list as indices 0 0 0, and the reflection after it is number 3.
  ASSERT_EQ(op::reflections.nref, 3);
  EXPECT_EQ(op::reflections.Ref(1).h, (latx_math_3d::vec3<int>{1, 0, 0}));
  EXPECT_FLOAT_EQ(op::reflections.Ref(1).f_obs, 100.0f);
  EXPECT_FLOAT_EQ(op::reflections.Ref(1).sigma_f_obs, 3.0f);
  // s is 1/(2d): for 1 0 0 in a cell of 4, d is 4 and s is 1/8.
  EXPECT_FLOAT_EQ(op::reflections.Ref(1).s, 0.125f);
  EXPECT_EQ(op::reflections.Ref(2).h, (latx_math_3d::vec3<int>{0, 0, 0}));
  EXPECT_FLOAT_EQ(op::reflections.Ref(3).f_calc, 40.0f);
  EXPECT_FLOAT_EQ(op::reflections.Ref(3).sigma_f_obs, 2.0f);
  EXPECT_EQ(lsu::trim(op::points_file), "list.hkl");
}

// Unlike the reflection file, lines that do not give four numbers are left out here, so "1 2 3"
// and "word" take no record and four lines give two points. The indices are kept as real numbers,
// not rounded.
TEST_F(InputFile, ObservedReflectionsOfFourNumbersInFileOrder) {
  orsc_test::write_scratch("points.obs", "1.1 0.2 0.0 10\n1 2 3\n0.9 -0.1 0.05 20\nword\n");
  read_input("obs.cfl", std::string(cubic) + "REFFIL points.obs\n");
  ASSERT_FALSE(op::input_error);
  ASSERT_EQ(op::n_file_points, 2);
  EXPECT_FLOAT_EQ(op::file_points(1).hkl[0], 1.1f);
  EXPECT_FLOAT_EQ(op::file_points(2).hkl[2], 0.05f);
  EXPECT_FLOAT_EQ(op::file_points(2).intensity, 20.0f);
}

// HKLFIL and ANGFIL both store their name in points_file. The angle file comes later and replaces
// list.hkl, which is why the name is nb.ang at the end.
TEST_F(InputFile, AngleFilesByGeometryAndTheirSharedName) {
  orsc_test::write_scratch("list.hkl", "1 0 0 100.0 3.0\n");
  orsc_test::write_scratch("nb.ang", "20 5 30\n40 -5 60\n");
  read_input("nb.cfl", std::string(cubic) + "HKLFIL list.hkl\nDIFGEOM 3\nANGFIL nb.ang\nDETSAMP 500\n");
  ASSERT_FALSE(op::input_error);
  EXPECT_TRUE(op::angles_data);
  EXPECT_EQ(op::geometry, 3);
  EXPECT_FLOAT_EQ(op::det_distance, 500.0f);
  EXPECT_EQ(lsu::trim(op::points_file), "nb.ang");
  ASSERT_EQ(op::n_file_points, 2);
  EXPECT_FLOAT_EQ(op::angle_records(2).w[0], 40.0f);  // gamma
  EXPECT_FLOAT_EQ(op::angle_records(2).w[1], -5.0f);  // nu
  EXPECT_FLOAT_EQ(op::angle_records(2).w[2], 60.0f);  // omega
}

// No DIFGEOM is given: the planes file sets the geometry to 5 by itself. With that geometry the
// angle file is not parsed for angles, so its two lines of plain words raise no error and just
// give the count of 2.
TEST_F(InputFile, AnElectronDiffractionFileMakesTheGeometryFive) {
  orsc_test::write_scratch("planes.ed", "reciprocal_bases\n0.25 0.25 90 0\n0.25 0.2 90 90\n");
  orsc_test::write_scratch("counted.ang", "one line\nanother\n");
  const std::string screen = read_input("ed.cfl", std::string(cubic) + "ELDFIL planes.ed\nANGFIL counted.ang\n");
  ASSERT_FALSE(op::input_error);
  EXPECT_TRUE(op::ed_data);
  EXPECT_TRUE(op::angles_data);
  EXPECT_EQ(op::geometry, 5);
  EXPECT_EQ(op::n_file_points, 2);
  EXPECT_EQ(op::n_ed_planes, 2);
  EXPECT_NE(screen.find("       0.2500       0.2000      90.0000      90.0000          P"), std::string::npos) << screen;
}

// The second plane has an angle of 0 between its two vectors. They are parallel, their cross
// product is zero, and the plane has no direction to be placed in. The message counts planes from
// 1, and ed_data stays false although the first plane was good.
TEST_F(InputFile, APlaneWithoutNormalIsRefused) {
  orsc_test::write_scratch("flat.ed", "reciprocal_bases\n0.25 0.25 90 0\n0.25 0.3 0 10\n");
  const std::string screen = read_input("flat.cfl", std::string(cubic) + "ELDFIL flat.ed\n");
  EXPECT_TRUE(op::input_error);
  EXPECT_FALSE(op::ed_data);
  EXPECT_NE(screen.find("The reciprocal plane 2 of flat.ed has no normal"), std::string::npos) << screen;
}

TEST_F(InputFile, DetectorBlock) {
  read_input("psd.cfl", std::string(cubic) +
                            "  PSD_DATA\nname_inst  D19-banana\nnh_nv_pixels 320 x\npixel_mm_hv 1.25 0.75\n");
  ASSERT_FALSE(op::input_error);
  const auto& det = latx_sxtal_geometry::Detector_Geometry;
  EXPECT_EQ(lsu::trim(latx_instrument_data::Current_Instrm.name), "D19-banana");
  // "320 x" is not a pair of numbers, and neither value of it is used: the 320 does not become
  // np_h either. The expected 640 and 256, like the distance and kind below, are not in the text
  // read.
  EXPECT_EQ(det.np_h, 640);
  EXPECT_EQ(det.np_v, 256);
  EXPECT_FLOAT_EQ(det.pixel_h, 1.25f);
  EXPECT_FLOAT_EQ(det.pixel_v, 0.75f);
  EXPECT_FLOAT_EQ(det.distance, 764.0f);
  EXPECT_EQ(det.kind, 3);
}

// |F|^2 of cctbx by indices, for one case of pbso4_fcalc.txt.
std::map<std::tuple<int, int, int>, double> cctbx_intensities(const std::string& wanted) {
  std::ifstream in(orsc_test::data_file("pbso4_fcalc.txt"));
  std::map<std::tuple<int, int, int>, double> values;
  std::string line, word, name;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    // A header line names the case to which the rows below it belong, up to the next header.
    if (line.rfind("case", 0) == 0) {
      s >> word >> name >> n;
      continue;
    }
    int h, k, l;
    double f2;
    // Rows of the other cases and lines that do not start with four numbers are passed over. If
    // the fixture cannot be opened the map stays empty, so callers have to notice that themselves.
    if (name == wanted && (s >> h >> k >> l >> f2)) values[{h, k, l}] = f2;
  }
  return values;
}

TEST_F(InputFile, GeneratedXrayIntensitiesOfPbSO4AreThoseOfCctbx) {
  orsc_test::copy_data({"pbso4.cfl"});
  read_input("pbso4.cfl");
  ASSERT_FALSE(op::input_error);
  EXPECT_EQ(lsu::trim(op::title), "PbSO4, a visualizer file");
  const auto expected = cctbx_intensities("xray");
  // The loop below runs over the expected values, so an empty table would pass without comparing
  // anything.
  ASSERT_GT(expected.size(), 40u);
  std::map<std::tuple<int, int, int>, double> listed;
  for (int i = 1; i <= op::reflections.nref; ++i) {
    const auto& r = op::reflections.Ref(i);
    // For a generated list f_calc holds the modulus, so it is squared before it is compared with
    // |F|^2. The cast makes the product a double.
    listed[{r.h[0], r.h[1], r.h[2]}] = static_cast<double>(r.f_calc) * r.f_calc;  // the modulus, squared
  }
  for (const auto& [h, f2] : expected) {
    // Checked before listed[h] is used, because operator[] would insert a zero for indices that
    // are not there. Reflections listed beyond those of the table are not an error.
    ASSERT_TRUE(listed.count(h)) << std::get<0>(h) << " " << std::get<1>(h) << " " << std::get<2>(h);
    // The relative part allows 1 in 10000; the constant keeps the allowance above zero for
    // reflections with hardly any intensity.
    EXPECT_NEAR(listed[h], f2, 1.0e-4 * f2 + 1.0e-3) << std::get<0>(h) << " " << std::get<1>(h) << " " << std::get<2>(h);
  }
}

// For a list that was read, f_calc already holds the intensity and is compared without squaring.
// The f_obs check, from 100 for the first to 490 for the fortieth, shows that filling in f_calc
// leaves the observed values and the file order alone. Indices not in the table make at() throw,
// which fails the test.
TEST_F(InputFile, NeutronIntensitiesOfAReadListAreThoseOfCctbx) {
  orsc_test::copy_data({"pbso4_neutron.cfl", "pbso4_obs.hkl"});
  read_input("pbso4_neutron.cfl");
  ASSERT_FALSE(op::input_error);
  ASSERT_EQ(op::reflections.nref, 40);
  const auto expected = cctbx_intensities("neutron");
  for (int i = 1; i <= op::reflections.nref; ++i) {
    const auto& r = op::reflections.Ref(i);
    const double f2 = expected.at({r.h[0], r.h[1], r.h[2]});
    EXPECT_NEAR(r.f_calc, f2, 1.0e-4 * f2 + 1.0e-6) << r.h[0] << " " << r.h[1] << " " << r.h[2];
    EXPECT_FLOAT_EQ(r.f_obs, 100.0f + 10.0f * static_cast<float>(i - 1));
  }
}

// The same six.hkl is read twice. With the atoms of pbso4.cfl its last line of six numbers causes
// the list to be generated anew, giving more than two reflections. Without atoms there is nothing
// to calculate from, so the two lines stay, with the 40 of the file as f_calc.
TEST_F(InputFile, ALastLineOfSixNumbersRegeneratesTheListWhenThereAreAtoms) {
  orsc_test::copy_data({"pbso4.cfl"});
  orsc_test::write_scratch("six.hkl", "1 0 1 10 20 1\n2 0 0 30 40 2\n");
  std::string text = suite_testing::read_file(orsc_test::data_file("pbso4.cfl")) + "HKLFIL six.hkl\n";
  read_input("six_atoms.cfl", text);
  ASSERT_FALSE(op::input_error);
  EXPECT_GT(op::reflections.nref, 2);
  orsc_test::fresh_state();
  read_input("six_plain.cfl", std::string(cubic) + "HKLFIL six.hkl\n");
  ASSERT_EQ(op::reflections.nref, 2);
  EXPECT_FLOAT_EQ(op::reflections.Ref(2).f_calc, 40.0f);
}

// ------------------------------------------------------------ electron-diffraction planes

// Reads a planes file through read_input_ed; returns the output screen.
std::string read_planes(const std::string& text) {
  orsc_test::write_scratch("planes.ed", text);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  // EXPECT is needed here because the ASSERT macros return without a value and do not compile in a
  // function that returns a string.
  EXPECT_EQ(runtime_units::open(40, suite_testing::scratch_file("planes.ed"), options), 0);
  const std::string screen = orsc_test::screen_of([] { orsc_proc::read_input_ed(40); });
  // The unit number is fixed, so it is released for the next call; some tests read two files.
  runtime_units::close(40);
  return screen;
}

// Tests the planes reader alone, without an input file around it. The reset gives a camera
// constant of 1, so moduli come out as written unless the text sets another.
class PlanesFile : public ::testing::Test {
 protected:
  void SetUp() override { orsc_test::fresh_state(); }
};

// Values may be separated by blanks or commas, and text after "!" becomes the label. A plane
// without a fourth number gets a running reference angle: 0 for the first, and the previous angle
// plus 10 later on. A letter in the fourth place, as in "60 L", counts as no angle.
TEST_F(PlanesFile, ReadsPlanesOfThreeFourAndFiveValues) {
  read_planes("reciprocal_bases\n3.1 4.2 82.5\n2.0, 2.0, 90.0, 15.0 C ! tilted\n1.5 2.5 60 L\n");
  ASSERT_EQ(op::n_ed_planes, 3);
  // ordered by the modulus of u1: 1.5 (the third line), 3.1, 4.0
  const op::ED_Plane_Type& l_line = op::ed_planes(1);
  EXPECT_FLOAT_EQ(l_line.mod_u1, 1.5f);
  EXPECT_FLOAT_EQ(l_line.ref_angle, 25.0f);  // the running 15 of the plane before, plus 10
  EXPECT_EQ(l_line.centring, "P");
  const op::ED_Plane_Type& first = op::ed_planes(2);
  EXPECT_FLOAT_EQ(first.ref_angle, 0.0f);
  EXPECT_FLOAT_EQ(first.angle_u1u2, 82.5f);
  // The C-centred plane is rewritten with a primitive basis and then marked P. From two
  // perpendicular vectors of 2 it takes 2*u1, of length 4, and u1+u2, of length 2.828, which are
  // 45 degrees apart. The sort comes after this: with its original 2.0 the plane would be second,
  // not third.
  const op::ED_Plane_Type& centred = op::ed_planes(3);
  EXPECT_FLOAT_EQ(centred.mod_u1, 4.0f);
  EXPECT_NEAR(centred.mod_u2, 2.828427f, 1e-5f);
  EXPECT_NEAR(centred.angle_u1u2, 45.0f, 1e-4f);
  EXPECT_FLOAT_EQ(centred.ref_angle, 15.0f);
  EXPECT_EQ(centred.centring, "P");
  EXPECT_EQ(lsu::trim(op::ed_plane_labels(3)), " tilted");
  // The default label keeps the position in the file, so after sorting the second plane still says
  // 1.
  EXPECT_EQ(lsu::trim(op::ed_plane_labels(2)), " Input plane number:   1");
  for (int p = 1; p <= 3; ++p) EXPECT_TRUE(op::ed_planes(p).selected);
}

// Both moduli are multiplied by the camera constant: 1.0 becomes 2.0 and 1.5 becomes 3.0. The
// planes are written in rising order, so sorting does not move them and the running angles stay 0,
// 10, 20.
TEST_F(PlanesFile, RunningReferenceAnglesAndTheCameraConstant) {
  read_planes("camera_constant 2.0\nreciprocal_bases\n1.0 1.5 70\n1.1 1.5 70\n1.2 1.5 70\n");
  ASSERT_EQ(op::n_ed_planes, 3);
  EXPECT_FLOAT_EQ(op::ed_planes(1).mod_u1, 2.0f);
  EXPECT_FLOAT_EQ(op::ed_planes(1).mod_u2, 3.0f);
  for (int p = 1; p <= 3; ++p) EXPECT_FLOAT_EQ(op::ed_planes(p).ref_angle, 10.0f * static_cast<float>(p - 1));
}

TEST_F(PlanesFile, EqualFirstModuliAreOrderedByTheSecond) {
  read_planes("reciprocal_bases\n0.3 5.0 90 0 P ! five\n0.3 3.0 90 0 P ! three\n0.1 1.0 90 0\n");
  ASSERT_EQ(op::n_ed_planes, 3);
  EXPECT_FLOAT_EQ(op::ed_planes(1).mod_u1, 0.1f);
  // 0.1 then 0.3: the leading run is the first plane alone, so the two of 0.3 keep the sort's order
  EXPECT_FLOAT_EQ(op::ed_planes(2).mod_u1, 0.3f);
  // Now the two planes of 0.3 are the leading run and are ordered by the second modulus, 3.0
  // before 5.0, each with its label. The state is not reset in between, so the reader itself has
  // to start its list over.
  read_planes("reciprocal_bases\n0.3 5.0 90 0 P ! five\n0.3 3.0 90 0 P ! three\n");
  EXPECT_FLOAT_EQ(op::ed_planes(1).mod_u2, 3.0f);
  EXPECT_EQ(lsu::trim(op::ed_plane_labels(1)), " three");
}

TEST_F(PlanesFile, BadKeywordValuesFallBackWithAMessage) {
  const std::string screen = read_planes("angular_tolerance wide\nmax_unindexed 4\n");
  EXPECT_NE(screen.find(" => Error reading angular_tolerance, line-> angular_tolerance wide"), std::string::npos)
      << screen;
  // The fallback of 3 is set by the reader when the value is unreadable; it is not the 0.5 that
  // fresh_state left. The bad line does not end the reading, as the next keyword still takes
  // effect.
  EXPECT_FLOAT_EQ(op::angular_tolerance, 3.0f);
  EXPECT_EQ(op::max_unindexed, 4);
}

// The table holds 40 planes, and the 41st line adds none. The camera constant comes after the
// planes and still scales them, 0.5 to 1.5, so the scaling has to wait until the file has been
// read.
TEST_F(PlanesFile, FortyPlanesAtMostThenKeywordLinesAgain) {
  std::string text = "reciprocal_bases\n";
  for (int p = 1; p <= 41; ++p) text += "0.5 0.6 80 0\n";
  text += "camera_constant 3\n";
  read_planes(text);
  EXPECT_EQ(op::n_ed_planes, 40);
  EXPECT_FLOAT_EQ(op::camera_constant, 3.0f);
  EXPECT_FLOAT_EQ(op::ed_planes(1).mod_u1, 1.5f);
}

// The same word has two effects. Inside the list it returns to keyword lines, so the constant of 2
// is read; outside the list it ends the reading, so the 5 is never reached.
TEST_F(PlanesFile, AnEndLineEndsTheListAndThenTheFile) {
  read_planes("reciprocal_bases\n0.5 0.6 80 0\nend_reciprocal_bases\ncamera_constant 2\nend_reciprocal_bases\n"
              "camera_constant 5\n");
  EXPECT_EQ(op::n_ed_planes, 1);
  EXPECT_FLOAT_EQ(op::camera_constant, 2.0f);
}

}  // namespace
