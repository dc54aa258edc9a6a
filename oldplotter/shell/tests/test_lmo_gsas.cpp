// The reader of GSAS raw data files: real files of the STD and ESD layouts
// (the PbSO4 X-ray pattern among them) and an FXYE bank of constant steps
// give the points of the library's reader; the bank header, the layouts,
// zero counts kept as the file gives them, several banks, data that end
// early without an error, and the failures that leave the store as it was.
#include <gtest/gtest.h>

#include "latx_diffraction_patterns.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "store_fixture.h"

#include <cmath>
#include <fstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace dp = latx_diffraction_patterns;

class LumeoGsas : public lumeo_store_testing::LumeoReaderTest {
 protected:
  void SetUp() override {
    LumeoReaderTest::SetUp();
    lf::gsas_data_kind = 0;
  }
  static bool read(const std::string& name) { return read_as(name, 11); }
  static bool read(const std::string& name, const std::string& text) { return read_as(name, text, 11); }
};

TEST_F(LumeoGsas, RealFilesAgreeWithTheLibrary) {
  // The FXYE bank of a synchrotron beamline gives its positions in hundredths of a degree, as
  // its BANK line does: 50.0 is 0.5 degrees.
  const std::string files[] = {std::string(PBSO4_EXAMPLE) + "/PBSO4.XRA",
                               std::string(SUITE_TEST_DATA) + "/garnet.raw",
                               std::string(SUITE_TEST_DATA) + "/Quinoli.gda",
                               std::string(PATTERN_TEST_DATA) + "/beamline_fxye.gsa"};
  const int points[] = {6001, 2679, 7361, 401};
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(files[f]);
    lp::nb_patterns = 0;
    ASSERT_TRUE(read(files[f])) << lp::message;
    dp::Diffraction_Pattern pattern;
    dp::Read_Pattern_File(files[f], pattern, "GSAS");
    ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
    ASSERT_EQ(lp::nb_patterns, 1);
    ASSERT_EQ(pattern.npts, points[f]);
    ASSERT_EQ(lp::nombre_de_points(1), pattern.npts);
    for (int i = 1; i <= pattern.npts; ++i) {
      ASSERT_NEAR(lp::X(i, 1), pattern.x(i), 1.0e-4f) << i;
      ASSERT_EQ(static_cast<float>(lp::Y(i, 1)), pattern.y(i)) << i;
      ASSERT_NEAR(lp::sigma(i, 1) * lp::sigma(i, 1), pattern.sigma(i), 1.0e-3f * pattern.sigma(i)) << i;
    }
    EXPECT_EQ(lp::QV_Format(1), 12);
    EXPECT_EQ(lp::sigma_kind(1), 1);
    EXPECT_TRUE(lp::cw_data);
  }
  EXPECT_EQ(lf::gsas_data_kind, 1);
  EXPECT_FLOAT_EQ(lp::X(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(lp::X(401, 1), 0.9f);
}

// The banks of times of flight (SLOG) of a file of two, read without the kind dialog, give the
// points that the library's reader gives each as a time-of-flight bank, as qvrun reads them.
TEST_F(LumeoGsas, TimeOfFlightBanksAgreeWithTheLibrary) {
  const std::string file = std::string(PATTERN_TEST_DATA) + "/tof_zero_counts.gda";
  ASSERT_TRUE(read(file)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_TRUE(lp::tof_data);
  for (int bank = 1; bank <= 2; ++bank) {
    SCOPED_TRACE(bank);
    dp::Diffraction_Pattern pattern;
    dp::Read_Pattern_File(file, pattern, "GSASTOF" + std::to_string(bank));
    ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
    ASSERT_EQ(lp::nombre_de_points(bank), pattern.npts);
    // The last bank's deviations in the reading column, the first's in the saved first pattern.
    for (int i = 1; i <= pattern.npts; ++i) {
      // The file's values, as the library's single reals round them.
      ASSERT_EQ(static_cast<float>(lp::X(i, bank)), pattern.x(i)) << i;
      ASSERT_EQ(static_cast<float>(lp::Y(i, bank)), pattern.y(i)) << i;
      const float s = bank == 2 ? lp::sigma(i, 1) : lp::tmp_sigY(i);
      ASSERT_FLOAT_EQ(s * s, pattern.sigma(i)) << i;
    }
  }
}

// A real RALF bank (positions times 32, counts and deviations as whole numbers): every one of its
// 2720 positions is a point, each intensity per unit of time of flight. The first 2719, divided by
// the interval up to the next position, are point for point those of the library's reader, which
// keeps the positions as the edges of 2719 bins; the last is divided by the last interval.
TEST_F(LumeoGsas, RealRalfBankKeepsEveryPosition) {
  ASSERT_TRUE(read(TOF_BANK_FILE)) << lp::message;
  dp::Diffraction_Pattern pattern;
  dp::Read_Pattern_File(TOF_BANK_FILE, pattern, "GSASTOF");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(pattern.npts, 2719);
  ASSERT_EQ(lp::nombre_de_points(1), 2720);
  for (int i = 1; i <= pattern.npts; ++i) {
    ASSERT_FLOAT_EQ(lp::X(i, 1), pattern.x(i)) << i;
    ASSERT_FLOAT_EQ(lp::Y(i, 1), pattern.y(i)) << i;
    ASSERT_FLOAT_EQ(lp::sigma(i, 1) * lp::sigma(i, 1), pattern.sigma(i)) << i;
  }
  // The last record: "  691766  13894 2311  692320  11822 2242  692873   8435 2199  693428  10026 2297".
  const float last_interval = (693428.0f - 692873.0f) / 32.0f;
  EXPECT_FLOAT_EQ(lp::X(2720, 1), 693428.0f / 32.0f);
  EXPECT_FLOAT_EQ(lp::X(2720, 1), 21669.625f);
  EXPECT_FLOAT_EQ(lp::Y(2720, 1), 1000.0f * 10026.0f / last_interval);
  EXPECT_FLOAT_EQ(lp::sigma(2720, 1), 1000.0f * 2297.0f / last_interval);
  EXPECT_FLOAT_EQ(lf::THmax, 21669.625f);
  EXPECT_TRUE(lp::tof_data);
}

TEST_F(LumeoGsas, BankHeadersLayoutsAndBanks) {
  // Two STD banks (the second without its layout word), counters of 4 giving half the root.
  std::string text = "title\nBANK 1 20 2 CONST 1000.0 5.0 0 0 STD\n";
  std::string record;
  for (int j = 0; j < 10; ++j) record += " 4   100";
  text += record + "\n" + record + "\n";
  text += "BANK 2 3 1 CONST 2000.0 10.0 0 0\n" "     900     900     900\n";
  ASSERT_TRUE(read("two.gsa", text)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::nombre_de_points(1), 20);
  EXPECT_FLOAT_EQ(lf::THmin, 20.0f);
  EXPECT_FLOAT_EQ(lp::X(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(lp::X(20, 1), 10.95f);
  EXPECT_FLOAT_EQ(lp::X(3, 2), 20.2f) << "the divisor of the first bank";
  EXPECT_EQ(lp::Y(2, 2), 900.0f);
  EXPECT_FLOAT_EQ(lp::sigma(2, 1), 30.0f) << "the last bank's sigmas in the reading column";
  EXPECT_FLOAT_EQ(lf::saved_nb_points, 20);
  EXPECT_FLOAT_EQ(lp::tmp_sigY(1), 5.0f) << "a counter count of 4 and 100 counts: sigma 5";

  // ALT with RALF: positions in 1/32, counts per unit width.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("alt.gsa", "t\nBANK 3 2 1 RALF 32000 64 0 0 ALT\n   3200010.00001.000   3206420.00002.000\n"))
      << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 2) << "every position is a point";
  EXPECT_FLOAT_EQ(lp::X(1, 1), 1000.0f);
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 1000.0f * 10.0f / 2.0f);
  EXPECT_FLOAT_EQ(lp::X(2, 1), 1002.0f);
  EXPECT_FLOAT_EQ(lp::Y(2, 1), 1000.0f * 20.0f / 2.0f) << "the last by the interval before it";
  EXPECT_FLOAT_EQ(lp::sigma(2, 1), 1000.0f * 2.0f / 2.0f);
  EXPECT_FLOAT_EQ(lf::THmin, 1000.0f);
  EXPECT_FLOAT_EQ(lf::THmax, 1002.0f);
  EXPECT_TRUE(lp::tof_data) << "above 180 the X space is time of flight";

  // FXY: free form, positions in hundredths of a degree as the grid of the BANK line, the root of
  // the counts.
  lp::nb_patterns = 0, lp::tof_data = false, lp::cw_data = true;
  ASSERT_TRUE(read("fxy.gsa", "t\nBANK 7 3 1 CONST 1000 100 0 0 FXY\n1000 16 1100 0\n1200 25\n")) << lp::message;
  EXPECT_FLOAT_EQ(lp::X(3, 1), 12.0f);
  EXPECT_FLOAT_EQ(lf::THmin, 10.0f);
  EXPECT_EQ(lp::sigma(1, 1), 4.0f);
}

// A count of zero, and its deviation, are stored as the file gives them in every layout (an
// export writes them so), where a zero count once became 1 with a deviation of 1; a layout that
// gives no deviations (STD, FXY) gives a zero count the deviation 1, as the roots of 1e-5 or less.
TEST_F(LumeoGsas, ZeroCountsAreKeptInEveryLayout) {
  const struct {
    const char* name;
    const char* text;
    float y[3], s[3];
  } cases[] = {
      {"std.gsa", "t\nBANK 1 3 1 CONST 1000 5 0 0 STD\n 4   100 1     0 1     9\n", {100, 0, 9}, {5, 1, 3}},
      {"esd.gsa", "t\nBANK 1 3 1 CONST 1000 5 0 0 ESD\n     10.      2.      0.      0.     -3.      0.\n",
       {10, 0, -3}, {2, 0, 0}},
      {"alt.gsa", "t\nBANK 1 3 1 CONST 32000 64 0 0 ALT\n   3200010.00001.000   32064      0    0   32128 4.0000 2.00\n",
       {10, 0, 4}, {1, 0, 2}},
      {"fxye.gsa", "t\nBANK 1 3 3 CONS 50.0 0.1 0 0 FXYE\n50.0 0.0 0.0\n50.1 -2.5 1.5\n50.2 7.0 0.0\n",
       {0, -2.5f, 7}, {0, 1.5f, 0}},
      {"fxy.gsa", "t\nBANK 1 3 3 CONST 50.0 0.1 0 0 FXY\n50.0 0\n50.1 16\n50.2 0\n", {0, 16, 0}, {1, 4, 1}},
  };
  for (const auto& c : cases) {
    lp::nb_patterns = 0;
    ASSERT_TRUE(read(c.name, c.text)) << c.name << ": " << lp::message;
    ASSERT_EQ(lp::nombre_de_points(1), 3) << c.name;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(lp::Y(i, 1), c.y[i - 1]) << c.name << " " << i;
      EXPECT_EQ(lp::sigma(i, 1), c.s[i - 1]) << c.name << " " << i;
    }
  }
}

// Files laid out as those of instruments that write a header of "#" lines before the BANK line:
// the bank of the bin type CONS on line 18 is read, and so is the FXYE bank on line 14, whose
// points give their times of flight on the logarithmic grid of its bin type SLOG; the two kinds
// of data do not share the store.
TEST_F(LumeoGsas, BankLinesAfterAHeaderOfCommentLines) {
  ASSERT_TRUE(read(std::string(PATTERN_TEST_DATA) + "/beamline_cons.gsa")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 200);
  EXPECT_FLOAT_EQ(lp::X(200, 1), 6.99f);
  EXPECT_FALSE(read(std::string(PATTERN_TEST_DATA) + "/reduced_tof.gsa"));
  EXPECT_EQ(lp::message, "! Time of flight data cannot be mixed with constant wavelength data !");
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_TRUE(lp::cw_data);
  lp::nb_patterns = 0;
  ASSERT_TRUE(read(std::string(PATTERN_TEST_DATA) + "/reduced_tof.gsa")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 20);
  EXPECT_NEAR(lp::X(20, 1), 5000.0 * std::pow(1.001, 19), 1e-2);
  EXPECT_FLOAT_EQ(lp::Y(20, 1), 119.0f);
  EXPECT_TRUE(lp::tof_data);
}

// A file read without the kind dialog (a command line or file) is of the kind its first bank
// shows: time of flight for bins of times (SLOG), or for constant steps whose first position, as
// hundredths of a degree, would lie beyond 180 degrees; else constant wavelength, the positions
// and the grid in hundredths of a degree. The last bank is named after its number in the store
// where it numbers its points' lines (FXY and FXYE), else after the file; an FXY or FXYE bank of
// another bin type is refused.
TEST_F(LumeoGsas, TheKindOfDataIsThatOfTheBanks) {
  const struct {
    const char* name;
    const char* text;
    bool tof;
    float first_x;
    const char* first_legend;
    const char* last_legend;
  } cases[] = {
      {"slog.gsa", "t\nBANK 1 2 2 SLOG 5000.0 60000.0 1.0e-03 0 FXYE\n5000.0 3 1\n5005.0 4 2\n", true, 5000.0f,
       "BANK_1", "BANK_1"},
      {"slog2.gsa",
       "t\nBANK 3 2 2 SLOG 5000.0 60000.0 1.0e-03 0 FXYE\n5000.0 3 1\n5005.0 4 2\n"
       "BANK 4 2 2 SLOG 5000.0 60000.0 1.0e-03 0 FXY\n5000.0 9\n5005.0 16\n",
       true, 5000.0f, "BANK_3", "BANK_2"},
      {"far.gsa", "t\nBANK 1 2 1 CONST 20000 5 0 0 ESD\n     10.      2.     20.      3.\n", true, 20000.0f,
       "far.gsa", "far.gsa"},
      {"near.gsa", "t\nBANK 1 2 1 CONST 18000 5 0 0 ESD\n     10.      2.     20.      3.\n", false, 180.0f,
       "near.gsa", "near.gsa"},
      {"cons.gsa", "t\nBANK 12 2 2 CONS 50.0 0.1 0 0 FXYE\n50.0 3 1\n50.1 4 2\n", false, 0.5f, "BANK_1",
       "BANK_1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lp::nb_patterns = 0, lf::gsas_data_kind = 0;
    lp::tof_data = !c.tof, lp::cw_data = c.tof;
    ASSERT_TRUE(read(c.name, c.text)) << lp::message;
    EXPECT_EQ(lp::tof_data, c.tof);
    EXPECT_EQ(lp::cw_data, !c.tof);
    EXPECT_EQ(lf::gsas_data_kind, c.tof ? -1 : 1);
    EXPECT_EQ(lp::x_legend_text, c.tof ? "t.o.f. (microsec.)" : "2 Theta (deg.)");
    EXPECT_FLOAT_EQ(lp::X(1, 1), c.first_x);
    EXPECT_EQ(lp::data_file_features(1).short_name, c.first_legend);
    EXPECT_EQ(lp::data_file_features(lp::nb_patterns).short_name, c.last_legend);
  }

  lp::nb_patterns = 0;
  EXPECT_FALSE(read("ralf.gsa", "t\nBANK 1 2 2 RALF 5000.0 60000.0 1.0e-03 0 FXYE\n5000.0 3 1\n5005.0 4 2\n"));
  EXPECT_EQ(lp::message, " => Only BINTYP=CONST is allowed for standard data");
  EXPECT_EQ(lp::nb_patterns, 0);
}

TEST_F(LumeoGsas, FailuresLeaveTheStoreAsItWas) {
  ASSERT_TRUE(
      read("good.gsa", "t\nBANK 1 3 1 CONST 1000 5 0 0 ESD\n     10.      1.     20.      2.     30.      3.\n"))
      << lp::message;
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"nobank.gsa", "t\n1\n2\n3\n4\n5\n6\n7\nBANK 1 3 1 CONST 1 1 0 0 STD\n",
       "=> Error in the input GSAS-file: BANK not found!"},
      {"bintyp.gsa", "t\nBANK 1 3 1 RALF 1 1 0 0 STD\n", " => Only BINTYP=CONST is allowed for standard data"},
      {"esd.gsa", "t\nBANK 1 3 1 LOG6 1 1 0 0 ESD\n", "=> Only BINTYP=CONST is allowed for ESD data"},
      {"alt.gsa", "t\nBANK 1 3 1 LOG6 1 1 0 0 ALT\n", " => Only BINTYP=RALF or CONST is allowed for ALT data"},
      {"type.gsa", "t\nBANK 1 3 1 CONST 1 1 0 0 SLOG\n", " !! SLOG keyword not recognized by Lumeo !!"},
      {"noalt.gsa", "t\nBANK 1 3 1 CONST 1 1 0 0 ALT\n", "The bank holds no point (line 2)"},
      {"header.gsa", "t\nBANK 1 x3 1 CONST 1 1 0 0 ESD\n", "Error reading the BANK line (line 2)"},
      {"ralf1.gsa", "t\nBANK 1 1 1 RALF 32000 64 0 0 ALT\n   3200010.00001.000\n",
       "The RALF bank holds a single point, of no interval (line 2)"},
      {"ralf2.gsa", "t\nBANK 1 2 1 RALF 32000 64 0 0 ALT\n   3200010.00001.000   3200020.00002.000\n",
       "The positions of the RALF bank are not ascending (line 2)"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read(c.name, c.text)) << c.name;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.name << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 3) << c.name;
    EXPECT_EQ(lp::Y(3, 1), 30.0f) << c.name;
    EXPECT_EQ(lp::sigma(3, 1), 3.0f) << c.name;
  }
}

// The data of a bank end where the file ends or the next bank begins: the bank
// holds the points present, none stands on its grid with no counts, and the
// reader says how many its line announced; a field that is not a number is an
// error that names its line and columns.
TEST_F(LumeoGsas, DataThatEndEarlyGiveThePointsPresent) {
  // A bank cut short as real ones are: 2415 points announced, 35 values, a short last record and a blank line.
  ASSERT_TRUE(read(std::string(SUITE_TEST_DATA) + "/short_bank.gda")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 35);
  EXPECT_FLOAT_EQ(lp::X(35, 1), 7.7f);
  EXPECT_EQ(lp::Y(1, 1), 30.0f);
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), std::sqrt(30.0f / 3.0f));
  EXPECT_EQ(lp::Y(35, 1), 64.0f);
  EXPECT_EQ(lp::message, "The BANK line (line 2) announces 2415 points, its data hold 35: the 35 points are read");

  // A short bank before another leaves its BANK line to it.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("ends.gsa", "t\nBANK 1 3 1 CONST 1000 5 0 0 ESD\n     10.      2.     20.      3.\n"
                               "BANK 2 12 1 CONST 1000 5 0 0 STD\n 4   100\n"
                               "BANK 3 3 1 RALF 32000 64 0 0 ALT\n   3200010.00001.000   3206420.00002.000\n"))
      << lp::message;
  ASSERT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lp::nombre_de_points(1), 2);
  EXPECT_EQ(lp::Y(2, 1), 20.0f);
  EXPECT_EQ(lp::nombre_de_points(2), 1);
  EXPECT_EQ(lp::Y(1, 2), 100.0f);
  EXPECT_EQ(lp::nombre_de_points(3), 2) << "two positions of three announced";
  EXPECT_FLOAT_EQ(lp::X(2, 3), 1002.0f);

  lp::nb_patterns = 0;
  EXPECT_FALSE(read("bad.gsa", "t\nBANK 1 3 1 CONST 1000 5 0 0 ESD\n     10.      2.     2x.      3.\n"));
  EXPECT_NE(lp::message.find("Error reading the data of the bank: columns 17-24, \"2x.\", is not a number (line 3)"),
            std::string::npos)
      << lp::message;
}

}  // namespace
