// The reader of instrumental resolution files: a constant-wavelength file and
// a time-of-flight file read into the record, the edge cases of keywords and
// job words, and the two failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "lumq_io_irf.h"
#include "suite_testing.h"

namespace {

namespace lio = lumq_io_files;
using gui::testing::Responder;

// Fixture for the resolution file reader. The toolkit has to run because the reader reports its
// failures in message boxes; the values read go into the global record Irf_Data.
class IrfFile : public ::testing::Test {
 protected:
  void SetUp() override { gui::WKitStart(); }
  void TearDown() override { gui::WKitShutdown(); }
  // An empty list of lines still creates the file, with no bytes in it, which the last test relies
  // on.
  static std::string write(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = suite_testing::scratch_file(name);
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << "\n";
    return path;
  }
  // The error starts at -1, so a result of 0 or 1 must have been set by the reader.
  static int read(const std::string& path) {
    int error = -1;
    lio::Read_IRF_File(path, error);
    return error;
  }
};

// Keywords are written here in both cases, "wave" and "thrg" beside "JOBT", and must be recognised
// alike. Rows without a keyword are sorted by how many numbers they hold.
TEST_F(IrfFile, AConstantWavelengthFileFillsItsKeywordsAndRows) {
  const std::string path = write("cw.irf", {
      "   Instrumental resolution function of a powder diffractometer",
      "! comment lines and blank lines are skipped",
      "",
      "JOBT   neutron",
      "wave  1.5940  1.5940  0.0",
      "GEOM SYNC 0.25",
      "thrg  10.0  0.05  160.0",
      "PROF  7  0.1  0.2  0.3",
      "ASYM  0.01 0.02",
      "CTHM  0.8",
      "RKK 0.5",
      "# the rows of the six resolution numbers",
      "  0.1  -0.2  0.3  0.0  0.05  0.0",
      "  0.0   0.0  0.0  0.0  0.00  0.01",
      "  0.9   0.9  0.9  0.9  0.90  0.9",
      "  1.0 2.0 3.0",
      "  4.0 5.0 6.0",
      "  3",
      "  1 2",
  });
  ASSERT_EQ(read(path), 0);
  const lio::Irf_Record& r = lio::Irf_Data;
  // The title loses its three leading blanks and is padded to a fixed 150 characters.
  EXPECT_EQ(r.Irf_Title.substr(0, 20), "Instrumental resolut");
  EXPECT_EQ(r.Irf_Title.size(), 150u);
  EXPECT_EQ(r.Has_Jobt, 1);
  EXPECT_EQ(r.Job, 3);
  EXPECT_EQ(r.Has_Wave, 1);
  EXPECT_FLOAT_EQ(r.Wave[0], 1.594f);
  EXPECT_EQ(r.Has_Geom, 1);
  EXPECT_EQ(r.Geom, 3);
  EXPECT_FLOAT_EQ(r.Geom_Par, 0.25f);
  EXPECT_EQ(r.Has_Thrg, 1);
  EXPECT_FLOAT_EQ(r.Range[2], 160.0f);
  EXPECT_EQ(r.Has_Prof, 1);
  EXPECT_EQ(r.Prof_Type, 7);
  EXPECT_FLOAT_EQ(r.Prof_Par[2], 0.3f);
  EXPECT_EQ(r.Has_Asym, 1);
  EXPECT_FLOAT_EQ(r.Asym[1], 0.02f);
  EXPECT_EQ(r.Has_Cthm, 1);
  EXPECT_FLOAT_EQ(r.Cthm, 0.8f);
  EXPECT_EQ(r.Has_Rkk, 1);
  EXPECT_FLOAT_EQ(r.Rkk, 0.5f);
  // Two six-number rows have room; the third is not kept.
  EXPECT_EQ(r.Has_Rows6, 1);
  EXPECT_EQ(r.NRows6, 2);
  // Rows keep their order in the file and are indexed from 0, so [0][1] is the second number of
  // the first row.
  EXPECT_FLOAT_EQ(r.Rows6[0][1], -0.2f);
  EXPECT_FLOAT_EQ(r.Rows6[1][5], 0.01f);
  EXPECT_FLOAT_EQ(r.Rows3[0][0], 1.0f);
  EXPECT_FLOAT_EQ(r.Rows3[1][2], 6.0f);
  // The lines "3" and "1 2" do not fill a third row of three. The lone number goes to
  // Single_Value, and the pair after it leaves that value at 3.
  EXPECT_FLOAT_EQ(r.Rows3[2][0], 0.0f);
  EXPECT_EQ(r.Single_Value, 3);
  // No time-of-flight keyword occurs in this file, so none of these flags may be raised.
  for (int flag : {r.Has_Tofrg, r.Has_Sigma, r.Has_D2tot, r.Has_Alfbe, r.Has_Alfbt, r.Has_Twoth, r.Has_D2tof,
                   r.Has_Gamma})
    EXPECT_EQ(flag, 0);
}

TEST_F(IrfFile, ATimeOfFlightFileWithIreso6ReadsTwoD2tofValues) {
  const std::string path = write("tof.irf", {
      "  Time-of-flight bank 1   ireso 6",
      "JOBT TOFC",
      "THRG  1 2 3",
      "TOFRG  2000.0  5.0  20000.0",
      "D2TOF  7476.1  -2.5",
      "twoth  144.85",
      "D2TOT  7476.1  -2.5  0.1  0.0",
      "SIGMA  0.0  30.5  0.2",
      "GAMMA  0.0  2.1  0.0",
      "ALFBE  0.01  3.5  0.02  0.004",
      "ALFBT  0.02  4.5  0.03  0.005",
      "GEOM DSP  0.7",
  });
  ASSERT_EQ(read(path), 0);
  const lio::Irf_Record& r = lio::Irf_Data;
  // The number is picked out of the title line, where the word stands in lower case.
  EXPECT_EQ(r.Ireso, 6);
  // TOFC has its own job number, 6, and must not be taken for the shorter TOF, which gives 5.
  EXPECT_EQ(r.Job, 6);
  // THRG and TOFRG write into the same range: the later line stays.
  EXPECT_EQ(r.Has_Thrg, 1);
  EXPECT_EQ(r.Has_Tofrg, 1);
  // THRG first stored 1, 2, 3; the TOFRG line below it replaced them, and both flags stay up.
  EXPECT_FLOAT_EQ(r.Range[0], 2000.0f);
  EXPECT_EQ(r.Has_D2tof, 1);
  EXPECT_FLOAT_EQ(r.D2tof[0], 7476.1f);
  // The second value is kept because the title asked for ireso 6; the next file shows the same
  // line without that effect.
  EXPECT_FLOAT_EQ(r.D2tof[1], -2.5f);
  EXPECT_FLOAT_EQ(r.Twoth, 144.85f);
  EXPECT_FLOAT_EQ(r.D2tot[3], 0.0f);
  EXPECT_FLOAT_EQ(r.Sigma[1], 30.5f);
  EXPECT_FLOAT_EQ(r.Gamma[1], 2.1f);
  EXPECT_FLOAT_EQ(r.Alfbe[3], 0.004f);
  EXPECT_FLOAT_EQ(r.Alfbt[1], 4.5f);
  EXPECT_EQ(r.Geom, 4);
  EXPECT_FLOAT_EQ(r.Geom_Par, 0.7f);

  // Without ireso 6 (or with "IRESO", which is not recognised) one D2TOF value is read.
  ASSERT_EQ(read(write("tof1.irf", {"Bank IRESO 6", "D2TOF  7476.1  -2.5"})), 0);
  EXPECT_EQ(lio::Irf_Data.Ireso, 0);
  EXPECT_EQ(lio::Irf_Data.Has_D2tof, 1);
  EXPECT_FLOAT_EQ(lio::Irf_Data.D2tof[0], 7476.1f);
  // Zero and not the -2.5 of the previous file: the record was cleared, and the second number on
  // the line was passed over.
  EXPECT_FLOAT_EQ(lio::Irf_Data.D2tof[1], 0.0f);
}

TEST_F(IrfFile, JobWordsAndIncompleteKeywordLines) {
  // The word decides the number: XRAY gives 0 although it begins with XR, and when NEUT and XR
  // both stand on the line the result is that of XR, 1.
  const struct {
    const char* line;
    int job;
  } jobs[] = {{"JOBT XR", 1}, {"JOBT XRCONST", 2}, {"JOBT NEUC", 4}, {"JOBT TOF", 5},
              {"JOBT XRAY", 0}, {"JOBT NEUT XR", 1}, {"JOBT", 0}};
  for (const auto& j : jobs) {
    ASSERT_EQ(read(write("job.irf", {"title", j.line})), 0);
    EXPECT_EQ(lio::Irf_Data.Job, j.job) << j.line;
    // The flag tells that a known job word was found, not just that a JOBT line was present.
    EXPECT_EQ(lio::Irf_Data.Has_Jobt, j.job != 0 ? 1 : 0) << j.line;
  }
  // Too few values leave the flag down; an unknown geometry word keeps the earlier type.
  ASSERT_EQ(read(write("short.irf", {"title", "WAVE 1.5", "PROF 7 0.1 0.2", "GEOM TRMB 2.5", "GEOM XXXX 3.5",
                                     "ASYM 0.1 x"})), 0);
  const lio::Irf_Record& r = lio::Irf_Data;
  EXPECT_EQ(r.Has_Wave, 0);
  EXPECT_EQ(r.Has_Prof, 0);
  EXPECT_EQ(r.Has_Asym, 0);
  // TRMB set type 5 with 2.5. The line with XXXX leaves the type alone but its number still
  // replaces the parameter, hence 3.5.
  EXPECT_EQ(r.Geom, 5);
  EXPECT_EQ(r.Has_Geom, 1);
  EXPECT_FLOAT_EQ(r.Geom_Par, 3.5f);
  // A file of numbers only: no keyword flag, and each call starts from a cleared record.
  ASSERT_EQ(read(write("plain.irf", {"title", "1 2 3 4 5 6"})), 0);
  for (int flag : {r.Has_Jobt, r.Has_Prof, r.Has_Geom, r.Has_Thrg, r.Has_Wave, r.Has_Cthm, r.Has_Rkk, r.Has_Asym,
                   r.Has_Tofrg, r.Has_Sigma, r.Has_D2tot, r.Has_Alfbe, r.Has_Alfbt, r.Has_Twoth, r.Has_D2tof,
                   r.Has_Gamma})
    EXPECT_EQ(flag, 0);
  // The type 5 from the file before is gone, which shows the clearing at the start of a call.
  EXPECT_EQ(r.Geom, 0);
  EXPECT_EQ(r.Has_Rows6, 1);
}

TEST_F(IrfFile, AMissingOrEmptyFileIsNamedInTheMessage) {
  // The name has no extension, and the message shows that the reader added ".irf" before trying to
  // open it.
  const std::string base = suite_testing::scratch_file("absent");
  {
    Responder responder({{.kind = gui::testing::RespondBox, .button = 1}});
    EXPECT_EQ(read(base), 1);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].text, "Error when openning the IRF File: " + base + ".irf");
  }
  // This file exists, so opening it succeeds and the failure comes on reading, with a different
  // message. Its name already ends in .irf and is not extended again.
  const std::string empty = write("empty.irf", {});
  Responder responder({{.kind = gui::testing::RespondBox, .button = 1}});
  EXPECT_EQ(read(empty), 1);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text, "Error reading IRF File: " + empty);
}

}  // namespace
