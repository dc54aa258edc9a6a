// The pattern file reader: format keywords, file names, labels, standard
// deviations and the files it cannot read; the pattern record itself.
#include <cmath>
#include <filesystem>
#include <string>

#include "patterns_test_support.h"

namespace {

using namespace patterns_test;

TEST(PatternRecord, AllocationAndKinds) {
  dp::Diffraction_Pattern p;
  EXPECT_TRUE(p.sigma_is_variance);
  EXPECT_FALSE(p.constant_step || p.has_x || p.has_y || p.has_sigma || p.has_ycalc || p.has_bgr || p.has_status);
  dp::Allocate_Diffraction_Pattern(p, 5);
  p.y(3) = 7.0f;
  dp::Allocate_Diffraction_Pattern(p, 8);
  EXPECT_EQ(p.npts, 8);
  EXPECT_EQ(p.y.size(), 8u);
  EXPECT_EQ(p.y(3), 0.0f);
  EXPECT_EQ(p.point_status(8), 1);
  EXPECT_EQ(p.n_contrib(8), 0);
  EXPECT_TRUE(p.has_x && p.has_y && p.has_sigma && p.has_ycalc && p.has_bgr && p.has_status);

  dp::Allocate_Diffraction_Pattern(p, 0);
  EXPECT_TRUE(dp::Err_Pattern);
  EXPECT_EQ(trimmed(dp::Err_Pattern_Mess), " Attempt to allocate Diffraction_Pattern with 0-dimension");
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.x.size(), 8u);

  dp::Diffraction_Pattern q = p;
  dp::Set_Pattern_Kind(q, "PRF");
  EXPECT_TRUE(q.has_ycalc && q.has_status);
  dp::Set_Pattern_Kind(q, "datas  ");
  EXPECT_TRUE(q.has_x && q.has_y && q.has_sigma);
  EXPECT_FALSE(q.has_ycalc || q.has_bgr || q.has_status);
  EXPECT_EQ(q.n_contrib.size(), 8u);
  dp::Set_Pattern_Kind(q, "Data");
  EXPECT_FALSE(q.has_sigma);
  dp::Set_Pattern_Kind(p, "RIETV");
  EXPECT_FALSE(p.has_status);
  EXPECT_TRUE(p.has_ycalc);
  dp::Set_Pattern_Kind(p, "GRAPH");
  EXPECT_FALSE(p.has_ycalc || p.has_bgr);
  EXPECT_TRUE(p.has_sigma);
}

TEST(PatternFileReader, KeywordsLabelsAndNames) {
  const std::string gsas = fixture("PBSO4.CWN");
  // A keyword with leading blanks, or an unknown one, goes to the free-format reader, which takes
  // the title line of this GSAS file for a range line and finds the BANK line among the intensities.
  for (const char* mode : {" GSAS", "GSAS2", "unknown"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(read_error(gsas, mode), " Error in Intensity file, Number of intensities values is wrong!! - line 2: "
                                      "value 1, \"BANK\", is not a number");
  }
  // Keywords longer than twelve characters are cut first.
  const std::string tv = write_file("tv.dat", "title\n2\n3\n4\n10.0 0.5 10.5\n     1       100     1       100\n");
  EXPECT_EQ(trimmed(read_ok(tv, "TIMEVARIABLEX").instr_name), " 11  - TIMEVARIABLEX");

  // Names split at the last backslash only.
  dp::Diffraction_Pattern p = read_ok(gsas, "GSAS");
  EXPECT_EQ(trimmed(p.source_file), gsas);
  EXPECT_EQ(trimmed(p.source_dir), ".\\");
  const std::string dir = scratch_dir().string();
  std::filesystem::copy_file(gsas, dir + "/run.dat", std::filesystem::copy_options::overwrite_existing);
  p = read_ok(dir + "\\run.dat", "GSAS");
  EXPECT_EQ(trimmed(p.source_file), "run.dat");
  EXPECT_EQ(trimmed(p.source_dir), dir + "\\");
  EXPECT_EQ(trimmed(p.legend_y), "Intensity (arb. units)");
  EXPECT_EQ(trimmed(p.legend_x), "2theta(degrees)");
}

TEST(PatternFileReader, StandardDeviationsOnRequest) {
  const bool want = true;
  dp::Diffraction_Pattern p;
  dp::Read_Pattern_File(fixture("PBSO4.CWN"), p, "GSAS", nullptr, &want);
  ASSERT_FALSE(dp::Err_Pattern);
  EXPECT_FALSE(p.sigma_is_variance);
  EXPECT_FLOAT_EQ(p.sigma(100), std::sqrt(98.5f));
  EXPECT_FLOAT_EQ(p.sigma(1), std::sqrt(220.0f));
}

TEST(PatternFileReader, FilesThatCannotBeRead) {
  const std::string dir = scratch_dir().string();
  EXPECT_EQ(read_error(dir + "/none.dat", "GSAS"), " The file " + dir + "/none.dat doesn't exist");
  EXPECT_EQ(read_error(dir, "XYSIGMA"), " Error opening the file: " + dir);
  const std::string empty = write_file("empty.dat", "");
  for (const auto& [mode, message] :
       {std::pair<const char*, const char*>{"GSAS", " => Error in the input GSAS-file: BANK not found!"},
        {"XYSIGMA", " Error in Intensity/Profile file, Number of points negative or zero!"},
        {"SOCABIM", " Error on Socabim UXD Intensity file, check your mode parameter!"},
        {"", " End of file *.dat"},
        {"J4Q", " Error in  Intensity file, check your instr parameter!"},
        {"DMC", " Error in Intensity file (first line), check your instr parameter!"},
        {"NLS", " Error in  Intensity file, check your instr parameter!"},
        {"TIMEVARIABLE", " Error in  Intensity file, check your instr parameter!"}}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(read_error(empty, mode), message);
  }
  // A file of another format under a keyword: the reader says what it did not find.
  EXPECT_EQ(read_error(fixture("BT86_.UXD"), "GSAS"), " => Error in the input GSAS-file: BANK not found!");
  EXPECT_EQ(read_error(fixture("PBSO4.CWN"), "SOCABIM"),
            " Error on Socabim UXD Intensity file, check your mode parameter!");
  // A missing file changes nothing in the record.
  dp::Diffraction_Pattern p = read_ok(fixture("PBSO4.CWN"), "GSAS");
  dp::Read_Pattern_File(dir + "/none.dat", p, "XYSIGMA");
  EXPECT_EQ(p.npts, 2919);
  EXPECT_EQ(trimmed(p.instr_name), " 12  - GSAS");
}

}  // namespace
