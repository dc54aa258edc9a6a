// The resolution function: linear interpolation in the lookup list with the
// end values held outside it, only the columns the list gives, and the
// listing of a resolution file read by the resolution-file reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "resolution_file.h"
#include "resolution_function.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace rfn = resolution_function;
namespace wa = work_arrays;

namespace {

// Gives pattern 1 a hand-made list of three rows with Gaussian and Lorentzian columns only, so
// tests can tell given columns from absent ones. The lists and work arrays are global, hence the
// clearing at both ends of a test.
class Resolution_Function : public testing::Test {
 protected:
  void SetUp() override {
    control_defaults::Reset_Control_Defaults();
    run_dimensions::MaxPOINT = 100;
    run_dimensions::MaxREFLX = 20;
    run_dimensions::MaxPARAM = 10;
    run_dimensions::MaxOVERL = 10;
    run_dimensions::NUM_PATT = 1;
    // The limits above must be set first, as the arrays are allocated from them; arrays left from
    // before are released beforehand.
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    rfn::Irf_List_Type& list = rfn::Irf_Lists(1);
    list = {};
    list.Pos = {10.0f, 50.0f, 100.0f};
    list.Value[rfn::Irf_Gauss] = {0.1f, 0.3f, 0.8f};
    list.Value[rfn::Irf_Lorentz] = {0.01f, 0.05f, 0.02f};
    // The values alone are not enough: Interpolate_Irf_List goes by these flags.
    list.Given[rfn::Irf_Gauss] = list.Given[rfn::Irf_Lorentz] = true;
  }
  void TearDown() override {
    runtime_units::close_all_units();
    wa::Deallocate_Work_Arrays();
    rfn::Irf_Lists(1) = {};
  }
};

}  // namespace

TEST_F(Resolution_Function, InterpolatesInsideAndHoldsTheEndsOutside) {
  struct Case {
    float x, gauss, lorentz;
  };
  // Outside the rows, 5 and 160 take the end values. 30 lies halfway between 10 and 50, giving 0.2
  // and 0.03; 75 lies halfway between 50 and 100, giving 0.55 and 0.035.
  for (const Case& c : {Case{5.0f, 0.1f, 0.01f}, Case{10.0f, 0.1f, 0.01f}, Case{30.0f, 0.2f, 0.03f},
                        Case{75.0f, 0.55f, 0.035f}, Case{100.0f, 0.8f, 0.02f}, Case{160.0f, 0.8f, 0.02f}}) {
    EXPECT_NEAR(rfn::Irf_List_Value(1, rfn::Irf_Gauss, c.x), c.gauss, 1.0e-6f) << c.x;
    EXPECT_NEAR(rfn::Irf_List_Value(1, rfn::Irf_Lorentz, c.x), c.lorentz, 1.0e-6f) << c.x;
  }
  wa::ALFI(3, 1) = 0.0f;
  // A value other than 0, so that an array left alone can be told from one overwritten with 0.
  wa::SL_I(3, 1) = 0.25f;
  rfn::Interpolate_Irf_List(1, 3, 30.0f);
  EXPECT_NEAR(wa::GGI(3, 1), 0.2f, 1.0e-6f);
  EXPECT_NEAR(wa::CCI(3, 1), 0.03f, 1.0e-6f);
  EXPECT_EQ(wa::ALFI(3, 1), 0.0f);   // the list gives no alpha
  EXPECT_EQ(wa::SL_I(3, 1), 0.25f);  // nor S/L: the value stays
  EXPECT_EQ(rfn::Irf_List_Value(1, rfn::Irf_Beta, 30.0f), 0.0f);
}

TEST_F(Resolution_Function, ListingOfTheFileAndTheList) {
  const std::string irf = suite_testing::scratch_file("d2b.irf");
  // The line holding 3 is the number of table rows that follow; the third number of WAVE is the
  // ratio checked below.
  std::ofstream(irf) << "D2B  ireso 4\nWAVE 1.5940 1.5940 0.0\nCTHM 0.8\n3\n 10.0 0.1 0.01\n 50.0 0.3 0.05\n"
                         " 100.0 0.8 0.02\n";
  latx_string_utilities::assign_text(run_files::Resolution_File_Name(1), irf);
  resolution_file::Read_Resolution_File(1, 4);
  ASSERT_EQ(run_files::Run_Error_Flag, 0);
  const std::string listing = suite_testing::scratch_file("listing.out");
  // Unit 7 has to be open before the call, or the listing returns without writing.
  runtime_units::open(7, listing, {.status = "replace", .action = "write"});
  rfn::List_Resolution_Function(1);
  // Closed before the file is read back, so that all the written text is in it.
  runtime_units::close(7);
  std::ifstream in(listing);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(" => Instrumental resolution function of pattern:  1   Resolution type:  4"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" => Wavelengths:   1.59400   1.59400  Ratio:  0.0000"), std::string::npos) << text;
  EXPECT_NE(text.find(" => Cos(Monochromator angle)=   0.8000"), std::string::npos) << text;
  // The row for 50 in its print widths: the position as f12.5, then HG and HL as f12.6.
  EXPECT_NE(text.find("    50.00000    0.300000    0.050000"), std::string::npos) << text;
}
