// The current instrument: the instrument-file reader, the orientation, the
// built-in defaults, the file writer and report, and the update of a file
// with a new UB matrix.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "instrument_test_support.h"
#include "latx_math_3d.h"
#include "runtime_units.h"

namespace {

using namespace instrument_test;
using latx_math_3d::mat3;

// The nested arrays count from 0 and mat3 from 1, so r[0][1] becomes m(1, 2): a matrix is written
// here row by row, as it reads on paper.
mat3<float> rows(std::array<std::array<float, 3>, 3> r) {
  mat3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return m;
}

// A tolerance of 0 asks for equal elements, which suits values that were copied or kept; products
// and inverses need a small margin.
void expect_near(const mat3<float>& a, const mat3<float>& b, float tol) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << i << "," << j;
}

// The lines that a writer sends to a unit open on a scratch file.
std::vector<std::string> written(const std::string& name, const std::function<void(int)>& write) {
  // The unit has to be closed before the file is read back, or lines still held in its buffer
  // could be missing. Status "replace" lets a test write the same name again.
  const std::string path = suite_testing::scratch_file(name);
  constexpr int unit = 77;
  runtime_units::open_options options;
  options.status = "replace";
  EXPECT_EQ(runtime_units::open(unit, path, options), 0);
  write(unit);
  runtime_units::close(unit);
  return file_lines(path);
}

// The whole line must match, trailing blanks included, so the expected strings below carry the
// padding of the writer.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The order matters in places: NUM_ANG stands before ANG_LIMITS and NUM_DISP before DISP_LIMITS,
// since the counts tell how many lines follow. DIM_XY gives 4 by 3 pixels, so DET_ALPHAS needs
// three rows of four, and the second row is split over two lines on purpose. The lower-case info
// and the comma in GAPS_DET must be accepted too.
const std::string full_file =
    "! an instrument file\n"
    "   # indented comment\n"
    "\n"
    "info  Test diffractometer\n"
    "NAME D-TEST\n"
    "GEOM 2 Eulerian cradle\n"
    "BLFR z-up\n"
    "DIST_UNITS mm\n"
    "ANGL_UNITS deg\n"
    "DET_TYPE flat ipsd 3\n"
    "DIST_DET 488.5\n"
    "WAVE_LIMITS 0.8 3.2\n"
    "DIM_XY 64.0 32.0 4 3\n"
    "GAPS_DET 2.0, 1.5\n"
    "UBMAT\n"
    "  0.1 0.0 0.0\n"
    "  0.0 0.2 0.0\n"
    "  0.0 0.0 0.25\n"
    "SETTING 0 1 0  -1 0 0  0 0 1\n"
    "NUM_ANG 2\n"
    "ANG_LIMITS\n"
    "  2Theta  2.0 130.0  0.5\n"
    "  Omega   1.0  49.0 -0.25\n"
    "NUM_DISP 1\n"
    "DISP_LIMITS\n"
    "  X -10 10 0.1\n"
    "DET_OFF 0.1 0.2 0.3\n"
    "DET_ALPHAS\n"
    " 1.1 1.2 1.3 1.4\n"
    " 2.1 2.2\n 2.3 2.4\n"
    " 3.1 3.2 3.3 3.4\n";

TEST(InstrumentFile, EveryKeyword) {
  // The error state is global and outlives a test, so it is cleared first; otherwise an earlier
  // failure could be taken for one of this read.
  lid::init_err_instrm();
  lid::Read_Current_Instrm(write_file("d.geom", full_file));
  ASSERT_FALSE(lid::Err_Instrm) << message();
  // This is a reference to the global, not a copy: after a further read or a new default it shows
  // the new values.
  const lid::Instrument_Type& in = lid::Current_Instrm;
  EXPECT_TRUE(lid::Current_Instrm_Set);
  EXPECT_EQ(trimmed(in.info), "Test diffractometer");
  EXPECT_EQ(trimmed(in.name), "D-TEST");
  EXPECT_EQ(in.igeom, 2);
  EXPECT_EQ(trimmed(in.geom), "Eulerian crad");  // cut to 15 before the code is split off
  EXPECT_EQ(trimmed(in.det_type), "flat ipsd 3");
  // The code at the end of the DET_TYPE text is also stored as a number.
  EXPECT_EQ(in.ipsd, 3);
  EXPECT_FLOAT_EQ(in.dist_sdetr, 488.5f);
  EXPECT_FLOAT_EQ(in.lambda_min, 0.8f);
  EXPECT_FLOAT_EQ(in.lambda_max, 3.2f);
  EXPECT_EQ(in.np_horiz, 4);
  EXPECT_EQ(in.np_vert, 3);
  EXPECT_FLOAT_EQ(in.horiz_size, 64.0f);
  EXPECT_FLOAT_EQ(in.cathode_gap, 1.5f);
  EXPECT_FLOAT_EQ(in.setting(1, 2), -1.0f);  // e2 = (-1, 0, 0) is the second column
  EXPECT_EQ(in.num_ang, 2);
  EXPECT_EQ(trimmed(in.ang_names(2)), "Omega");
  EXPECT_FLOAT_EQ(in.ang_limits(1, 2), 130.0f);
  EXPECT_FLOAT_EQ(in.ang_offsets(2), -0.25f);
  EXPECT_FLOAT_EQ(in.disp_limits(1, 1), -10.0f);
  EXPECT_FLOAT_EQ(in.det_offsets[2], 0.3f);
  ASSERT_EQ(in.det_alphas.extent(1), 4);
  ASSERT_EQ(in.det_alphas.extent(2), 3);
  // The first index runs along a row and the second counts rows, so (3, 2) is the third value of
  // the split row, the first on its continuation line.
  EXPECT_FLOAT_EQ(in.det_alphas(3, 2), 2.3f);
  EXPECT_FLOAT_EQ(in.det_alphas(4, 3), 3.4f);
  // The orientation is setting x UB; the wavelength of a band is its mean.
  const lid::Orientation_Type& o = lid::Current_Orientation;
  EXPECT_TRUE(o.ub_set);
  EXPECT_FLOAT_EQ(o.wavelength, 2.0f);
  const mat3<float> ub = rows({{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.25f}}});
  // The setting has the columns (0, 1, 0), (-1, 0, 0) and (0, 0, 1), so the product holds -0.2 at
  // (1, 2) and 0.1 at (2, 1). The reverse order of the factors would swap these two sizes.
  expect_near(o.ub, latx_math_3d::matmul(in.setting, ub), 1e-7f);
  expect_near(latx_math_3d::matmul(o.ub, o.ub_inv), latx_math_3d::identity3<float>(), 1e-6f);
  expect_near(o.setting, in.setting, 0.0f);
}

TEST(InstrumentFile, CommentsOnlyAndKeptValues) {
  lid::init_err_instrm();
  lid::Read_Current_Instrm(write_file("d.geom", full_file));
  // A file without any keyword is no error. It shows which members a read resets to defaults and
  // which survive from the file before: the name stays, while limits, wavelengths, setting and
  // efficiencies go back.
  lid::Read_Current_Instrm(write_file("c.geom", "! nothing\n# at all\n"));
  ASSERT_FALSE(lid::Err_Instrm) << message();
  const lid::Instrument_Type& in = lid::Current_Instrm;
  EXPECT_EQ(trimmed(in.name), "D-TEST");  // untouched by the second file
  EXPECT_FLOAT_EQ(in.ang_limits(1, 2), 0.0f);  // reset by every read
  EXPECT_FLOAT_EQ(in.lambda_min, 0.5f);
  expect_near(in.setting, latx_math_3d::identity3<float>(), 0.0f);
  ASSERT_EQ(in.det_alphas.extent(1), 32);
  EXPECT_FLOAT_EQ(in.det_alphas(32, 32), 1.0f);
  // A Laue geometry without DET_ALPHAS leaves the efficiencies as they were.
  lid::Current_Instrm.det_alphas(1, 1) = 7.0f;
  // The 7.0 set by hand acts as a mark: it survives although DIM_XY now asks for 2 by 2 pixels,
  // and the array keeps its 32 by 32 shape.
  lid::Read_Current_Instrm(write_file("l.geom", "GEOM 3 Laue\nDIM_XY 1 1 2 2\n"));
  EXPECT_EQ(trimmed(in.geom), "Laue");
  EXPECT_FLOAT_EQ(in.det_alphas(1, 1), 7.0f);
  EXPECT_EQ(in.det_alphas.extent(1), 32);
  // WAVE sets both limits.
  lid::Read_Current_Instrm(write_file("w.geom", "WAVE 1.5\nDET_TYPE flat\n"));
  EXPECT_FLOAT_EQ(in.lambda_min, 1.5f);
  EXPECT_FLOAT_EQ(in.lambda_max, 1.5f);
  // DET_TYPE without a code gives 2, although the first file had set 3.
  EXPECT_EQ(in.ipsd, 2);
}

TEST(InstrumentFile, Failures) {
  // The ending is the part of the message after the path, which is known once the file is written.
  struct Case {
    std::string text, ending;
  };
  // The first case has the right lines in the wrong order: the limits come before their count.
  // Others stop short, such as three efficiencies for 2 by 2 pixels. In the sixth, 100000 * 100000
  // is 10^10 pixels, more than a 32-bit int can hold.
  const std::vector<Case> cases{
      {"ANG_LIMITS\n 2T 1 2 0\nNUM_ANG 1\n", ", Number of angular motors missing!"},
      {"NUM_DISP 2\nDISP_LIMITS\n X 1 2 0\n", ", reading the displacement limits"},
      {"UBMAT\n 1 0 0\n 0 1 0\n", ", reading the UB-matrix"},
      {"DET_TYPE flat ipsd x\n", ", reading the type of detector (ipsd)"},
      {"DIM_XY 1 2 three 4\n", ", reading the dimensions of the detector"},
      {"DIM_XY 1 2 100000 100000\n", ", reading the dimensions of the detector"},
      {"WAVE none\n", ", reading the wavelength"},
      {"DIM_XY 1 1 2 2\nDET_ALPHAS\n 1 1\n 1\n", ", reading the efficiency of 2D-detector"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the message compared belongs to this text and not to the one
    // before.
    lid::init_err_instrm();
    const std::string path = write_file("bad.geom", c.text);
    lid::Read_Current_Instrm(path);
    EXPECT_EQ(message(), "Error in file: " + path + c.ending) << c.text;
  }
  lid::init_err_instrm();
  lid::Read_Current_Instrm(suite_testing::scratch_file("missing.geom"));
  EXPECT_EQ(message(), "Error opening the file: " + suite_testing::scratch_file("missing.geom"));
  // A singular UB is reported, the read still ends normally.
  lid::init_err_instrm();
  // The flag is lowered by hand so that the last check proves that this read raised it. The second
  // UB row is twice the first, which makes the determinant 0.
  lid::Current_Instrm_Set = false;
  lid::Read_Current_Instrm(write_file("s.geom", "WAVE 1\nUBMAT\n1 0 0\n2 0 0\n0 0 1\n"));
  EXPECT_EQ(message(), "Singular UB or Setting Matrix");
  EXPECT_TRUE(lid::Current_Instrm_Set);
}

TEST(InstrumentFile, DefaultInstrumentsAndTheirReports) {
  lid::init_err_instrm();
  lid::Read_Current_Instrm(write_file("d.geom", full_file));
  // Called without arguments this sets up the four-circle default, but it leaves some members
  // alone. The file read just before supplies the values that the next checks expect to be kept.
  lid::Set_Default_Instrument();
  const lid::Instrument_Type& in = lid::Current_Instrm;
  EXPECT_FLOAT_EQ(in.lambda_min, 0.8f);      // kept from the file
  EXPECT_FLOAT_EQ(in.ang_offsets(1), 0.5f);  // kept too
  EXPECT_EQ(in.geom, "4C-Diff High-Ch");
  expect_near(latx_math_3d::matmul(lid::Current_Orientation.ub_inv, lid::Current_Orientation.ub),
              latx_math_3d::identity3<float>(), 2e-6f);
  // The default has a single wavelength, so this is 0.71 and not the mean of the kept band, which
  // would be 2.0.
  EXPECT_FLOAT_EQ(lid::Current_Orientation.wavelength, 0.71f);

  const std::vector<std::string> report = written("report", [](int u) { lid::Write_Current_Instrm_Data(u); });
  EXPECT_TRUE(has_line(report, "        NAME: 4C-Diff     "));
  EXPECT_TRUE(has_line(report, "        GEOM: 4C-Diff High-Ch"));
  EXPECT_TRUE(has_line(report, "  DIST_SDETR:  488.000 mm  "));
  EXPECT_TRUE(has_line(report, "         " + latx_string_utilities::fit_width("Chi", 12) + "   77.000  202.000    0.000"));
  EXPECT_TRUE(has_line(report, "  WAVELENGTH:  0.7100 angstroms"));
  EXPECT_FALSE(has_line(report, "  LAMBDA_MIN:    0.800 Angstroms"));

  // The option is passed as a pointer, so the flag needs a named variable; leaving it out, as
  // above, selects the report.
  const bool file_form = true;
  const std::vector<std::string> file = written("four.geom", [&](int u) { lid::Write_Current_Instrm_Data(u, &file_form); });
  EXPECT_EQ(file.front(), "INFO " + in.info);
  // The last line is one row of efficiencies: 32 fields of 8 characters, 256 in all. With 32 such
  // rows at the end, the keyword stands 33 lines from the end.
  EXPECT_EQ(file.back().size(), 32u * 8u);
  EXPECT_EQ(file[file.size() - 33], "DET_ALPHAS");
  for (std::size_t k = file.size() - 32; k < file.size(); ++k) EXPECT_EQ(file[k].substr(0, 8), "  1.0000");
  EXPECT_TRUE(has_line(file, "UBMAT"));
  EXPECT_FALSE(has_line(file, "DISP_LIMITS"));  // no displacement motors
  EXPECT_TRUE(has_line(file, "WAVE  0.71000"));

  // The file form reads back into the same instrument and orientation.
  const mat3<float> ub = lid::Current_Orientation.ub;
  lid::Read_Current_Instrm(suite_testing::scratch_file("four.geom"));
  ASSERT_FALSE(lid::Err_Instrm) << message();
  expect_near(lid::Current_Orientation.ub, ub, 1e-7f);
  EXPECT_FLOAT_EQ(lid::Current_Orientation.wavelength, 0.71f);
  EXPECT_EQ(in.num_ang, 4);
  EXPECT_EQ(trimmed(in.ang_names(4)), "Phi");
  EXPECT_FLOAT_EQ(in.ang_limits(3, 2), 202.0f);
  EXPECT_FLOAT_EQ(in.dist_sdetr, 488.0f);
  EXPECT_EQ(in.np_horiz, 32);

  // The Laue default: the band, no orientation block or efficiencies in the file.
  lid::Set_Default_Instrument(&file_form);
  // The same true flag means something else to Set_Default_Instrument: there it selects the Laue
  // default rather than the file form.
  EXPECT_FLOAT_EQ(in.lambda_min, 0.7f);
  EXPECT_FLOAT_EQ(in.lambda_max, 5.5f);
  // The efficiencies are allocated for the full 2560 by 1980 pixels even though the file leaves
  // them out.
  EXPECT_EQ(in.det_alphas.size(), 2560u * 1980u);
  const std::vector<std::string> laue = written("laue.geom", [&](int u) { lid::Write_Current_Instrm_Data(u, &file_form); });
  EXPECT_FALSE(has_line(laue, "UBMAT"));
  EXPECT_FALSE(has_line(laue, "DET_ALPHAS"));
  EXPECT_TRUE(has_line(laue, "LAMBDA_MIN:    0.700"));
  const std::vector<std::string> laue_report = written("laue.txt", [](int u) { lid::Write_Current_Instrm_Data(u); });
  EXPECT_TRUE(has_line(laue_report, "  LAMBDA_MAX:    5.500 Angstroms"));
  EXPECT_FALSE(std::any_of(laue_report.begin(), laue_report.end(),
                           [](const std::string& l) { return l.starts_with("  WAVELENGTH:"); }));
  // The optional band replaces the default one of 0.7 to 5.5.
  lid::Set_Default_Instrument(&file_form, std::array<float, 2>{0.8f, 3.2f});
  EXPECT_FLOAT_EQ(in.lambda_max, 3.2f);
}

TEST(InstrumentFile, UpdateWithANewUb) {
  lid::init_err_instrm();
  lid::Read_Current_Instrm(write_file("d.geom", full_file));
  const std::string long_line = "! " + std::string(140, 'x');
  // The keywords are in lower case to show that they are found in either case and that their
  // spelling is kept in the rewritten line.
  const std::string path = write_file("u.geom", "! comment\nwave 0.8405\n" + long_line + "\nubmat\n 1 0 0\n 0 1 0\n 0 0 1\nNAME x\n");
  const mat3<float> ub = rows({{{0.1f, 0.01f, 0}, {0, 0.2f, 0}, {0, 0, 0.3f}}});
  lid::Update_Current_Instrm_UB(path, ub, 1.2345f);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  const std::vector<std::string> lines = file_lines(path);
  ASSERT_EQ(lines.size(), 8u);
  // Lines are written at a fixed width of 120: short ones are padded, and the comment of 142
  // characters loses its end, in the backup as well.
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 120u);
  EXPECT_EQ(trimmed(lines[0]), "! comment");
  EXPECT_EQ(trimmed(lines[1]), "wave    1.23450");
  EXPECT_EQ(lines[2], long_line.substr(0, 120));
  EXPECT_EQ(trimmed(lines[3]), "ubmat");
  EXPECT_EQ(trimmed(lines[4]), "   0.1000000   0.0100000   0.0000000");
  EXPECT_EQ(trimmed(lines[6]), "   0.0000000   0.0000000   0.3000000");
  EXPECT_EQ(trimmed(lines[7]), "NAME x");
  const std::vector<std::string> backup = file_lines(path + ".bak");
  ASSERT_EQ(backup.size(), 8u);
  EXPECT_EQ(trimmed(backup[1]), "wave 0.8405");
  EXPECT_EQ(backup[2].size(), 120u);
  // The orientation: the instrument's setting times the new UB.
  EXPECT_FLOAT_EQ(lid::Current_Orientation.wavelength, 1.2345f);
  // The update does not read u.geom as an instrument, so the setting is still the one from d.geom.
  expect_near(lid::Current_Orientation.ub, latx_math_3d::matmul(lid::Current_Instrm.setting, ub), 1e-7f);

  // A singular product: reported, orientation kept, file still rewritten.
  const mat3<float> before = lid::Current_Orientation.ub;
  // The determinant here is 1e-6: not zero, yet small enough to count as singular, while the 0.006
  // of the UB above passes.
  lid::Update_Current_Instrm_UB(path, rows({{{1e-2f, 0, 0}, {0, 1e-2f, 0}, {0, 0, 1e-2f}}}), 2.0f);
  EXPECT_EQ(message(), "Singular UB or Setting Matrix");
  expect_near(lid::Current_Orientation.ub, before, 0.0f);
  EXPECT_EQ(trimmed(file_lines(path)[1]), "wave    2.00000");

  // A file without WAVE and UBMAT lines keeps its lines and gets them at its end.
  lid::init_err_instrm();
  const std::string bare = write_file("bare.geom", "NAME x\nDIST_DET 100\n");
  lid::Update_Current_Instrm_UB(bare, ub, 1.5f);
  const std::vector<std::string> appended = file_lines(bare);
  // Two old lines, the WAVE line, the UBMAT keyword and three matrix rows make seven.
  ASSERT_EQ(appended.size(), 7u);
  EXPECT_EQ(trimmed(appended[1]), "DIST_DET 100");
  EXPECT_EQ(trimmed(appended[2]), "WAVE    1.50000");
  EXPECT_EQ(trimmed(appended[3]), "UBMAT");
  lid::Read_Current_Instrm(bare);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_FLOAT_EQ(lid::Current_Orientation.wavelength, 1.5f);
  // The bare file has no SETTING, so the read falls back to the identity and the orientation
  // equals the UB that was written.
  expect_near(lid::Current_Orientation.ub, ub, 1e-7f);

  const std::string empty = write_file("empty.geom", "");
  lid::Update_Current_Instrm_UB(empty, ub, 1.0f);
  EXPECT_EQ(message(), "Error opening the file: " + empty + " => ZERO lines found!");
  // An empty file is refused before a backup is made.
  EXPECT_FALSE(std::filesystem::exists(empty + ".bak"));
  lid::Current_Instrm_Set = false;
  lid::Update_Current_Instrm_UB(path, ub, 1.0f);
  // Just the first 68 characters are compared, so the message may go on after them. The path is a
  // valid file here, so the lowered flag alone causes the error.
  EXPECT_EQ(lid::Err_Instrm_Mess.substr(0, 68), " Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
}

}  // namespace
