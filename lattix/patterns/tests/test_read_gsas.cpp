// The GSAS reader on real STD and ESD files, on the same bank written in the
// three layouts, on time-of-flight banks, and on damaged files.
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "patterns_test_support.h"
#include "runtime_format.h"

namespace {

using namespace patterns_test;
using runtime_format::format_line;

struct point_check {
  int i;
  float y;
  float sigma;
};

struct real_file {
  const char* file;
  const char* mode;
  int npts;
  float first_x;
  float last_x;
  std::vector<point_check> points;
};

TEST(GsasReader, RealFilesGivePointsAsTheFileHoldsThem) {
  const real_file cases[] = {
      // Counter counts divide the variance: point 100 of the neutron data is 197 counts summed twice.
      {"PBSO4.CWN", "GSAS", 2919, 10.0f, 155.9f, {{1, 220, 220}, {100, 197, 98.5f}, {2919, 450, 450}}},
      {"PBSO4.XRA", "GSAS", 6001, 10.0f, 160.0f, {{1, 179, 179}, {2, 147, 147}, {6001, 368, 368}}},
      {"garnet.raw", "gsas", 2679, 24.0f, 157.9f, {{1, 162, 162}, {2679, 135, 135}}},
      // Blank counter-count columns count as 1; the last two points of the bank are zeros in the file.
      {"FAP.XRA", "GSAS", 5753, 15.0f, 130.04f, {{1, 609, 609}, {3, 673, 673}, {5751, 84, 84}, {5753, 0, 0}}},
      {"Quinoli.gda", "GSAS", 7361, 7.5f, 36.94f,
       {{1, 345.2f, 18.3f * 18.3f}, {1000, 285.8f, 17.0f * 17.0f}, {7361, 196.7f, 13.6f * 13.6f}}},
  };
  for (const real_file& c : cases) {
    const dp::Diffraction_Pattern p = read_ok(fixture(c.file), c.mode);
    SCOPED_TRACE(c.file);
    ASSERT_EQ(p.npts, c.npts);
    EXPECT_NEAR(p.x(1), c.first_x, 1e-4);
    EXPECT_NEAR(p.x(p.npts), c.last_x, 2e-3);
    EXPECT_NEAR(p.xmax, c.last_x, 2e-3);
    EXPECT_TRUE(p.constant_step);
    for (const point_check& q : c.points) {
      EXPECT_FLOAT_EQ(p.y(q.i), q.y) << "point " << q.i;
      EXPECT_NEAR(p.sigma(q.i), q.sigma, 1e-3) << "point " << q.i;
    }
    EXPECT_EQ(trimmed(p.scat_var), "2theta");
    EXPECT_EQ(trimmed(p.radiation_kind), "constant_wavelength");
    EXPECT_EQ(trimmed(p.instr_name), std::string(" 12  - ") + c.mode);
  }
  EXPECT_EQ(trimmed(read_ok(fixture("PBSO4.CWN"), "GSAS").title).substr(0, 14), "10.0    0.05  ");
}

// The pairs (counter count, intensity) of the bank of an STD file, read from
// the raw text column by column.
std::vector<std::pair<int, float>> raw_std_pairs(const std::string& path, int& npts) {
  const std::vector<std::string> lines = file_lines(path);
  npts = std::stoi(lines[1].substr(7, 4));
  std::vector<std::pair<int, float>> pairs;
  for (std::size_t l = 2; pairs.size() < static_cast<std::size_t>(npts); ++l)
    for (int k = 0; k < 10 && pairs.size() < static_cast<std::size_t>(npts); ++k) {
      const std::string c = lines[l].substr(8 * k, 2), y = lines[l].substr(8 * k + 2, 6);
      pairs.emplace_back(c == "  " ? 0 : std::stoi(c), std::stof(y));
    }
  return pairs;
}

TEST(GsasReader, OneBankReadsAlikeInStdEsdAndAltLayouts) {
  int n = 0;
  const std::vector<std::pair<int, float>> pairs = raw_std_pairs(fixture("PBSO4.CWN"), n);
  ASSERT_EQ(n, 2919);
  std::string esd = "PbSO4 in ESD layout\nBANK 1 2919 584 CONST 1000 5 0 0 ESD\n";
  std::string alt = "PbSO4 in ALT layout\nBANK 1 2919 730 CONST 10.0 0.05 0 0 ALT\n";
  std::string record;
  for (int i = 0; i < n; ++i) {
    const float deviation = std::sqrt(pairs[i].second / static_cast<float>(pairs[i].first));
    record += format_line("(2f8.3)", pairs[i].second, deviation);
    if (i % 5 == 4 || i == n - 1) {
      esd += record + "\n";
      record.clear();
    }
  }
  for (int i = 0; i < n; ++i) {
    const float x = 10.0f + 0.05f * static_cast<float>(i);
    record += format_line("(f8.1,f7.0,f5.2)", 32.0f * x, pairs[i].second,
                          std::sqrt(pairs[i].second / static_cast<float>(pairs[i].first)));
    if (i % 4 == 3 || i == n - 1) {
      alt += record + "\n";
      record.clear();
    }
  }
  const dp::Diffraction_Pattern std_bank = read_ok(fixture("PBSO4.CWN"), "GSAS");
  const dp::Diffraction_Pattern esd_bank = read_ok(write_file("pbso4.esd", esd), "GSAS");
  const dp::Diffraction_Pattern alt_bank = read_ok(write_file("pbso4.alt", alt), "GSAS");
  for (const dp::Diffraction_Pattern* p : {&esd_bank, &alt_bank}) {
    ASSERT_EQ(p->npts, n);
    EXPECT_NEAR(p->xmin, 10.0f, 1e-5);
    EXPECT_NEAR(p->step, 0.05f, 1e-6);
    for (int i = 1; i <= n; ++i) {
      ASSERT_NEAR(p->x(i), std_bank.x(i), 2e-3) << i;
      ASSERT_FLOAT_EQ(p->y(i), std_bank.y(i)) << i;
      // Deviations written with two or three decimals.
      ASSERT_NEAR(p->sigma(i), std_bank.sigma(i), 0.011 * std::sqrt(std_bank.sigma(i)) + 1e-3) << i;
    }
  }
  EXPECT_TRUE(alt_bank.constant_step);
  EXPECT_NEAR(alt_bank.xmax, 155.9f, 2e-3);
}

TEST(GsasReader, TimeOfFlightBanksAreChosenByTheKeyword) {
  // Bank 1 in STD layout (ten intensities a record), bank 2 as RALF bin edges.
  const std::string text =
      "TOF test\n"
      "BANK 1 12 2 CONST 1000.0 5.0 0 0 STD\n"
      "     100     110     120     130     140     150     160     170     180     190\n"
      "     200     210\n"
      "BANK 2 4 1 RALF 32000 320 32000 0.0 ALT\n" +
      format_line("(4(f8.0,f7.0,f5.1))", 32000.0f, 100.0f, 10.0f, 32320.0f, 200.0f, 20.0f, 32960.0f, 300.0f, 30.0f,
                  33920.0f, 0.0f, 0.0f) +
      "\n";
  const std::string path = write_file("two_banks.gss", text);
  const dp::Diffraction_Pattern b1 = read_ok(path, "GSASTOF");
  ASSERT_EQ(b1.npts, 12);
  EXPECT_FLOAT_EQ(b1.x(1), 1000.0f);
  EXPECT_FLOAT_EQ(b1.x(12), 1055.0f);
  EXPECT_FLOAT_EQ(b1.sigma(12), 210.0f);
  EXPECT_EQ(trimmed(b1.scat_var), "TOF");
  EXPECT_EQ(trimmed(b1.radiation_kind), "neutrons_tof");

  // Bin widths 10, 20 and 30 microseconds; intensities per bin times 1000.
  const dp::Diffraction_Pattern b2 = read_ok(path, "GSASTOF2");
  ASSERT_EQ(b2.npts, 3);
  EXPECT_FALSE(b2.constant_step);
  EXPECT_FLOAT_EQ(b2.x(1), 1000.0f);
  EXPECT_FLOAT_EQ(b2.y(1), 1000.0f * 100.0f / 10.0f);
  EXPECT_FLOAT_EQ(b2.y(3), 1000.0f * 300.0f / 30.0f);
  EXPECT_FLOAT_EQ(b2.sigma(2), std::pow(1000.0f * 20.0f / 20.0f, 2.0f));
  EXPECT_FLOAT_EQ(b2.xmax, 1030.0f);
  EXPECT_FLOAT_EQ(b2.xmin, 1000.0f);
  EXPECT_EQ(trimmed(b2.instr_name), " 12  - GSASTOF2");
  EXPECT_EQ(read_error(path, "GSASTOF3"), " Error in Intensity file, BANK number:  3 not found!");
}

// A file of one bank gives that bank when no bank is named, whatever its number: the bank 2 that a
// data-reduction program saves alone (where the reader looked for bank 1 and refused the file), read
// in both kinds, with a note that says so (it was read without a word); a bank named by its number
// is that bank or none.
TEST(GsasReader, AFileOfOneBankGivesThatBank) {
  const dp::Diffraction_Pattern tof = read_ok(fixture("single_bank2.gsa"), "GSASTOF");
  ASSERT_EQ(tof.npts, 60);
  EXPECT_FLOAT_EQ(tof.x(1), 5000.0f);
  EXPECT_FLOAT_EQ(tof.y(1), 40.0f);
  EXPECT_NEAR(tof.x(60), 5625.55759f, 1e-3);
  EXPECT_EQ(trimmed(tof.title), "Time-of-flight pattern of a made-up sample, one spectrum");
  EXPECT_NE(dp::Pattern_Note.find("The file holds one bank, bank 2 ("), std::string::npos) << dp::Pattern_Note;
  EXPECT_NE(dp::Pattern_Note.find("), and no bank 1: bank 2 is read"), std::string::npos) << dp::Pattern_Note;
  EXPECT_EQ(read_ok(fixture("single_bank2.gsa"), "GSASTOF2").npts, 60);
  EXPECT_EQ(dp::Pattern_Note, "");
  EXPECT_EQ(read_error(fixture("single_bank2.gsa"), "GSASTOF1"), " Error in Intensity file, BANK number:  1 not found!");

  const std::string only_2 = write_file("bank2.gss", "t\nBANK 2 4 1 CONST 1000 5 0 0\n 1   100 2   200 1   300 1   400\n");
  const dp::Diffraction_Pattern cw = read_ok(only_2, "GSAS");
  ASSERT_EQ(cw.npts, 4);
  EXPECT_FLOAT_EQ(cw.xmin, 10.0f);
  EXPECT_FLOAT_EQ(cw.y(4), 400.0f);
  EXPECT_FLOAT_EQ(cw.sigma(2), 100.0f);
  EXPECT_EQ(dp::Pattern_Note, "The file holds one bank, bank 2 (line 2), and no bank 1: bank 2 is read");
  const std::string only_1 = write_file("bank1.gss", "t\nBANK 1 4 1 CONST 1000 5 0 0\n 1   100 1   100 1   100 1   100\n");
  EXPECT_EQ(read_error(only_1, "GSASTOF2"), " Error in Intensity file, BANK number:  2 not found!");
}

// The forms a field of a record can take, read as (F8.0): counts of up to
// eight digits, signs, points, exponents, inner and trailing blanks (blanks
// are no digits) and a blank field (zero).
TEST(GsasReader, FieldsOfEveryFormReadAsTheirNumber) {
  const char* fields[] = {"     100", "1234567 ", "12345678", " 9999999", "      -5", "   +12.5", "   1e3  ",
                          "   12 34", "        ", "00000007", "      0.", "16777217"};
  const float expected[] = {100, 1234567, 12345678, 9999999, -5, 12.5f, 1000, 1234, 0, 7, 0, 16777216};
  const int n = static_cast<int>(std::size(fields));
  std::string text = "forms\nBANK 1 " + std::to_string(n) + " 2 CONST 1000.0 5.0 0 0 STD\n";
  for (int i = 0; i < n; ++i) text += fields[i] + std::string(i % 10 == 9 || i == n - 1 ? "\n" : "");
  const dp::Diffraction_Pattern p = read_ok(write_file("forms.gss", text), "GSASTOF");
  ASSERT_EQ(p.npts, n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(p.y(i + 1), expected[i]) << "field '" << fields[i] << "'";

  // The same forms in the two fields of a constant-wavelength point, (F2.0,F6.0):
  // a count (0 or blank taken as 1) and an intensity, whose sigma is |y| / count.
  struct point_case {
    const char* text;
    float y, sigma;
  };
  const point_case points[] = {{" 1   220", 220, 220},     {" 2  12.5", 12.5f, 6.25f}, {"     -5 ", -5, 5},
                               {" 4 1e2  ", 100, 25},       {"10123456", 123456, 12345.6f}, {" 0    7.", 7, 7},
                               {" 2    40", 40, 20},        {" 5 12 34", 1234, 246.8f},  {"        ", 0, 0},
                               {"+1999999", 999999, 999999}, {" 3    -0", 0, 0}};
  const int m = static_cast<int>(std::size(points));
  std::string cw = "forms\nBANK 1 " + std::to_string(m) + " 2 CONST 1000.0 5.0 0 0 STD\n";
  for (int i = 0; i < m; ++i) cw += points[i].text + std::string(i % 10 == 9 || i == m - 1 ? "\n" : "");
  const dp::Diffraction_Pattern q = read_ok(write_file("cwforms.gss", cw), "GSAS");
  ASSERT_EQ(q.npts, m);
  for (int i = 0; i < m; ++i) {
    EXPECT_EQ(q.y(i + 1), points[i].y) << "point '" << points[i].text << "'";
    EXPECT_FLOAT_EQ(q.sigma(i + 1), points[i].sigma) << "point '" << points[i].text << "'";
  }
}

// A bank whose data end before the points its bank line announces (a short
// last record, then a blank line) holds the points present: the pattern has
// them alone, on the bank's grid, and the note says how many were announced
// (the missing points were once kept on the grid with no counts, which a
// refinement took for measured zeros). A made-up bank, one laid out as real
// banks cut short are (2415 points announced, 35 values held, CRLF line
// ends); the same made-up bank whose line announces the points it holds
// reads whole, its last record short, and says nothing.
TEST(GsasReader, ShortBankHoldsThePointsPresentAndSaysSo) {
  const std::string records =
      std::string(" 1   100 1   101 1   102 1   103 1   104 1   105 1   106 1   107 1   108 1   109\n") +
      " 1   110 2   111\n\n";
  struct short_case {
    std::string path;
    const char* mode;
    int npts;
    float last_x, last_y;
    const char* note;
  };
  const short_case cases[] = {
      {write_file("short.gss", "t\nBANK 1 14 2 CONST 1000 5 0 0\n" + records), "GSAS", 12, 10.55f, 111.0f,
       "The BANK line (line 2) announces 14 points, its data hold 12: the 12 points are read"},
      {fixture("short_bank.gda"), "GSAS", 35, 7.7f, 64.0f,
       "The BANK line (line 2) announces 2415 points, its data hold 35: the 35 points are read"},
      {write_file("whole.gss", "t\nBANK 1 12 2 CONST 1000 5 0 0\n" + records), "GSAS", 12, 10.55f, 111.0f, ""},
      {write_file("short_tof.gss", "t\nBANK 1 12 2 CONST 1000 5 0 0 STD\n     100     101     102\n"), "GSASTOF", 3,
       1010.0f, 102.0f, "The BANK line (line 2) announces 12 points, its data hold 3: the 3 points are read"},
      {write_file("short_esd.gss", "t\nBANK 1 7 2 CONST 1000 5 0 0 ESD\n   100.0    10.0   200.0    20.0\n"),
       "GSAS", 2, 10.05f, 200.0f,
       "The BANK line (line 2) announces 7 points, its data hold 2: the 2 points are read"},
  };
  for (const short_case& c : cases) {
    SCOPED_TRACE(c.path);
    const dp::Diffraction_Pattern p = read_ok(c.path, c.mode);
    ASSERT_EQ(p.npts, c.npts);
    EXPECT_NEAR(p.xmax, c.last_x, 1e-4);
    EXPECT_NEAR(p.x(p.npts), c.last_x, 1e-4);
    EXPECT_FLOAT_EQ(p.y(p.npts), c.last_y);
    EXPECT_GT(p.ymin, 0.0f) << "no missing point counts as zero";
    EXPECT_EQ(dp::Pattern_Note, c.note);
  }
  const dp::Diffraction_Pattern p = read_ok(cases[0].path, "GSAS");
  EXPECT_FLOAT_EQ(p.sigma(12), 111.0f / 2.0f);
}

// Files laid out as those of instruments that write a header of "#" lines before the BANK line
// (sixteen of them, the bank on line 18; twelve, the bank on line 14; the bank on line 8 after
// six lines): the bank is found and the bin type CONS reads as CONST. The banks of the FXYE
// type give a point a line, its position (microseconds for time of flight, whatever the bin
// type says of its grid), intensity and deviation; the ISIS reader reads the last file too.
TEST(GsasReader, BankLinesAfterAHeaderOfCommentLines) {
  const dp::Diffraction_Pattern p = read_ok(fixture("beamline_cons.gsa"), "GSAS");
  ASSERT_EQ(p.npts, 200);
  EXPECT_FLOAT_EQ(p.x(1), 5.0f);
  EXPECT_NEAR(p.xmax, 6.99f, 1e-4);
  EXPECT_EQ(trimmed(p.title), "Powder pattern of a made-up sample");
  const dp::Diffraction_Pattern slog = read_ok(fixture("reduced_tof.gsa"), "GSASTOF");
  ASSERT_EQ(slog.npts, 20);
  EXPECT_FALSE(slog.constant_step);
  EXPECT_NEAR(slog.x(20), 5000.0 * std::pow(1.001, 19), 1e-2);
  EXPECT_FLOAT_EQ(slog.y(20), 119.0f);
  EXPECT_FLOAT_EQ(slog.sigma(20), 100.0f);
  EXPECT_FLOAT_EQ(slog.xmax, slog.x(20));
  const dp::Diffraction_Pattern second = read_ok(fixture("two_banks_fxye.gda"), "GSASTOF2");
  ASSERT_EQ(second.npts, 30);
  EXPECT_FLOAT_EQ(second.x(30), 5145.0f);
  EXPECT_FLOAT_EQ(second.y(1), 0.02f);
  EXPECT_FLOAT_EQ(second.sigma(1), 0.002f * 0.002f);
  EXPECT_FLOAT_EQ(second.step, 5.0f);
  dp::Diffraction_Pattern banks[3];
  int n = 3;
  dp::Read_Multi_Pattern_File(fixture("two_banks_fxye.gda"), banks, n, "ISIS");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(n, 2);
  EXPECT_EQ(banks[1].npts, 30);
  EXPECT_FLOAT_EQ(banks[1].y(1), 20.0f);
}

TEST(GsasReader, DamagedFilesAreRefused) {
  const std::string bank = "BANK 1 4 1 CONST 1000 5 0 0\n";
  struct bad_case {
    const char* what;
    std::string text;
    const char* message;
  };
  const bad_case cases[] = {
      {"empty file", "", " => Error in the input GSAS-file: BANK not found!"},
      {"bank line on line 8", "t\n1\n2\n3\n4\n5\n6\n" + bank + " 1   100 1   100 1   100 1   100\n",
       " => Error in the input GSAS-file: BANK not found!"},
      {"banks 2 and 3 only",
       "t\nBANK 2 4 1 CONST 1000 5 0 0\n 1   100 1   100 1   100 1   100\nBANK 3 4 1 CONST 1000 5 0 0\n"
       " 1   100 1   100 1   100 1   100\n",
       " Error in Intensity file, BANK number:  1 not found!"},
      {"bank without data", "t\nBANK 1 12 2 CONST 1000 5 0 0\n\n", " Error in Intensity file, the bank holds no data"},
      {"text in a field", "t\n" + bank + " 1   100 1   1x0 1   100 1   100\n",
       " Error in Intensity file, a data field of the bank is not a number - line 3: columns 11-16, \"1x0\""},
      {"NaN intensity", "t\n" + bank + " 1   100 1   NaN 1   100 1   100\n",
       " Error in Intensity file, a data field of the bank is not a number - line 3: columns 11-16, \"NaN\""},
      // a lone sign or point holds no number, though a fixed-field read takes it for 0
      {"lone sign as an intensity", "t\n" + bank + " 1   100 1     - 1   100 1   100\n",
       " Error in Intensity file, a data field of the bank is not a number - line 3: columns 11-16, \"-\""},
      {"lone sign as a count", "t\n" + bank + " -   100 1   100 1   100 1   100\n",
       " Error in Intensity file, a data field of the bank is not a number - line 3: columns 1-2, \"-\""},
      {"lone point as a deviation", "t\nBANK 1 2 1 CONST 1000 5 0 0 ESD\n   100.0    10.0   200.0       .\n",
       " Error in Intensity file, a data field of the bank is not a number - line 3: columns 25-32, \".\""},
      // a record cut short: before the bank's last one, or inside the last value of a point
      {"short record before the last", "t\nBANK 1 14 2 CONST 1000 5 0 0\n 1   100 1   101 1   1\n"
       " 1   103 1   104 1   105 1   106 1   107 1   108 1   109 1   110 1   111 1   112\n",
       " Error in Intensity file, a record of the bank is cut short - line 3: it holds 3 of its 10 points, and data "
       "follow at line 4"},
      {"last record cut before an intensity", "t\n" + bank + " 1   100 1   100 1\n",
       " Error in Intensity file, a record of the bank is cut short - line 3: it ends at column 18, before the "
       "last value of point 3"},
      {"last record cut before a deviation", "t\nBANK 1 2 1 CONST 1000 5 0 0 ESD\n   100.0    10.0   200.0\n",
       " Error in Intensity file, a record of the bank is cut short - line 3: it ends at column 24, before the "
       "last value of point 2"},
      {"no points", "t\nBANK 1 0 1 CONST 1000 5 0 0\n", " Error in Intensity file, check your instr parameter!"},
      {"point count not a number", "t\nBANK 1 four 1 CONST 1000 5 0 0\n",
       " Error in Intensity file, check your instr parameter!"},
      {"more points than a pattern holds", "t\nBANK 1 99999999 1 CONST 1000 5 0 0\n",
       " Error in Intensity file, check your instr parameter!"},
      {"STD with RALF", "t\nBANK 1 4 1 RALF 1000 5 0 0 STD\n", " => Only BINTYP=CONST is allowed for ESD data"},
      {"data type not read", "t\nBANK 1 4 1 CONST 1000 5 0 0 FXY\n",
       " => The bank holds FXY data, which are not read: only STD, ESD, ALT and FXYE"},
      {"FXYE line of two numbers", "t\nBANK 1 2 2 SLOG 5000 60000 1e-3 0 FXYE\n 5000.0 1.0 0.1\n 5005.0 2.0\n",
       " Error in Intensity file, an FXYE data line is not a position, an intensity and a deviation"
       " - line 4: \"5005.0 2.0\""},
      {"FXYE line with a NaN", "t\nBANK 1 2 2 SLOG 5000 60000 1e-3 0 FXYE\n 5000.0 NaN 0.1\n",
       " Error in Intensity file, an FXYE data line is not a position, an intensity and a deviation"
       " - line 3: \"5000.0 NaN 0.1\""},
      {"FXYE bank without data", "t\nBANK 1 2 2 SLOG 5000 60000 1e-3 0 FXYE\n\n",
       " Error in Intensity file, the bank holds no data"},
      {"bank line on line 8 after comment lines and six other lines",
       "t\n#\n1\n2\n3\n#\n4\n5\n6\n" + bank + " 1   100 1   100 1   100 1   100\n",
       " => Error in the input GSAS-file: BANK not found!"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_error(write_file("bad.gss", c.text), "GSAS"), c.message);
  }
  // ALT with another bin type: the error is raised and the extremes of the zero arrays still set.
  dp::Diffraction_Pattern p;
  dp::Read_Pattern_File(write_file("alt.gss", "t\nBANK 1 2 1 LOG6 1 2 3 4 ALT\n"), p, "GSAS");
  EXPECT_TRUE(dp::Err_Pattern);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " =>  Only BINTYP=RALF or CONST is allowed for ALT data");
  EXPECT_EQ(p.ymax, 0.0f);
}

}  // namespace
