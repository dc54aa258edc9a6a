// The dialogs of a pattern: its profile data (data file, radiation,
// wavelengths, range, peak shape), its diffraction geometry with the
// resolution file, and its user scattering sets.
#include <gtest/gtest.h>

#include <string>

#include "control_model.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "pattern_geometry_dialog.h"
#include "profile_data_dialog.h"
#include "run_files.h"
#include "scattering_sets_dialog.h"

namespace {

namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
namespace pd = profile_data_dialog;
namespace pg = pattern_geometry_dialog;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;
using editor_test_support::write_file;

// Every test starts from a newly loaded X-ray example, because the dialogs write into the shared
// model and one test's values would otherwise reach the next.
class PatternPageDialogs : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_example("pbso4/pbso4x.pcr", "pbso4/PBSO4.XRA");
  }
};

// First run: choosing a tube fills the wavelength fields, and a typed file name is split into name
// and extension. Second run: which fields are disabled for Uni 1 and for Cry 1.
TEST_F(PatternPageDialogs, WavelengthsOfATubeAndTheDataFile) {
  // Differs by 0.00001 from the tabulated 1.54059, close enough for the dialog to offer option 4,
  // yet far enough to tell later whether the stored or the tabulated value was written.
  Patterns(1).Lambda(1) = 1.5406f;
  int p = 1;
  {
    const User user({[] {
                       EXPECT_EQ(kt::DialogTitle(pd::Profile_Data_Id), "Profile Data Information: Pattern 1");
                       EXPECT_EQ(kt::FieldText(pd::File_Page, 1099), "PBSO4.XRA");
                       EXPECT_EQ(kt::FieldChecked(pd::File_Page, 1147), 1) << "GSAS format";
                       EXPECT_EQ(kt::FieldOption(pd::Radiation_Page, 1207), 4) << "within 0.0001 of Cu K-alpha1";
                       EXPECT_EQ(kt::FieldOption(pd::Shape_Page, 1107), 7) << "pseudo-Voigt";
                       // The choice fills the three fields from the table but leaves the model
                       // alone, which the next two steps rely on.
                       return kt::ChooseOption(pd::Radiation_Page, 1207, 5);
                     },
                     [] {
                       EXPECT_EQ(kt::FieldText(pd::Radiation_Page, 1159), "0.709320");
                       EXPECT_EQ(kt::FieldText(pd::Radiation_Page, 1160), "0.713600");
                       EXPECT_EQ(kt::FieldText(pd::Radiation_Page, 1161), "0.5000");
                       // Option 1 brings back 1.540600 and not 1.54059: recognising the tube at
                       // opening did not replace the stored wavelength.
                       return kt::ChooseOption(pd::Radiation_Page, 1207, 1);
                     },
                     [] {
                       EXPECT_EQ(kt::FieldText(pd::Radiation_Page, 1159), "1.540600") << "the stored values back";
                       // Choosing option 4 explicitly is what makes OK store the tabulated pair
                       // and its ratio. The file name has two dots on purpose, to show which of
                       // them begins the extension.
                       return kt::ChooseOption(pd::Radiation_Page, 1207, 4) &&
                              kt::TypeText(pd::File_Page, 1099, "run.two.xrdml") && kt::TypeText(pd::Shape_Page, 1166, "140");
                     },
                     press(pd::Profile_Data_Id, 1)});
    pd::Profile_Data_Dialog(p);
  }
  // The float comparison allows about 0.0000005 here, so the former 1.5406 would fail it.
  EXPECT_FLOAT_EQ(Patterns(1).Lambda(1), 1.54059f);
  EXPECT_FLOAT_EQ(Patterns(1).Lambda(2), 1.54431f);
  EXPECT_FLOAT_EQ(Patterns(1).Lambda_Ratio(2), 0.5f);
  EXPECT_EQ(lsu::trim(run_files::Data_File_Name(1)), "run.two") << "split at the last dot";
  // The extension keeps its dot, so name and extension joined give the typed text again.
  EXPECT_EQ(lsu::trim(run_files::Data_File_Ext(1)), ".xrdml");
  EXPECT_FLOAT_EQ(Patterns(1).Thmax, 140.0f);
  // No step touches a format field; the value is checked after a name ending in .xrdml was typed.
  EXPECT_EQ(Patterns(1).Ins, 12);
  // Integrated intensities: no wavelengths, no range of a reflection.
  Job_Options.Cry = 1;
  // Together with Cry 1 this gives two separate reasons for disabling the wavelengths; the script
  // removes only this one.
  Patterns(1).Uni = 1;
  const User user({[] {
                     EXPECT_EQ(kt::FieldText(pd::Shape_Page, 1098), "TOF_min:");
                     EXPECT_EQ(kt::FieldState(pd::Shape_Page, 1169), gui::FieldDisabled);
                     EXPECT_EQ(kt::FieldState(pd::Radiation_Page, 1159), gui::FieldDisabled);
                     EXPECT_EQ(kt::FieldState(pd::Shape_Page, 1168), gui::FieldDisabled);
                     // Changes Uni from 1 to 0 while the dialog is open; the caption of 1098 must
                     // follow at once, from TOF_min to Theta_min.
                     return kt::ClickCheck(pd::Shape_Page, 1162);
                   },
                   [] {
                     EXPECT_EQ(kt::FieldText(pd::Shape_Page, 1098), "Theta_min:");
                     // With Uni back at 0 the field would be enabled again if Cry 1 did not keep
                     // it disabled, so this second check of the same field is no repetition.
                     EXPECT_EQ(kt::FieldState(pd::Radiation_Page, 1159), gui::FieldDisabled) << "Cry 1";
                     return true;
                   },
                   press(pd::Profile_Data_Id, 1)});
  pd::Profile_Data_Dialog(p);
  EXPECT_EQ(Patterns(1).Uni, 0);
  EXPECT_FLOAT_EQ(Patterns(1).Wdt, 0.0f) << "the disabled field's value is stored";
  // Unlike Wdt, the wavelength comes through OK unchanged although its field was disabled
  // throughout.
  EXPECT_FLOAT_EQ(Patterns(1).Lambda(1), 1.54059f);
}

// A resolution function needs its file; a model begun in the editor takes the
// instrument from it at once, its widths no longer from the phases.
TEST_F(PatternPageDialogs, ResolutionFunctionNeedsItsFile) {
  write_file("lab.irf", "Laboratory diffractometer\n! Cu\nWAVE 1.54056 1.54439 0.5\n");
  // Both widths start non-zero so that clearing can be observed: parameter 3 must become 0 and
  // parameter 1 must stay 2.
  Phase_Patterns(1, 1).Prof_Par(3) = 0.01f;
  Phase_Patterns(1, 1).Prof_Par(1) = 2.0f;
  // The example came from a file; the flag makes the dialog treat it as a model begun in the
  // editor.
  editor_state::New_File_Flag = true;
  int p = 1;
  // One answer for one message: the first OK is refused for want of a file name and the dialog
  // stays open, which is why the script goes on and presses OK a second time.
  const kt::Responder boxes(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  const User user({[] {
                     EXPECT_EQ(kt::FieldState(pg::Irf_Page, 1185), gui::FieldDisabled);
                     return kt::ClickCheck(pg::Irf_Page, 1295);
                   },
                   [] {
                     EXPECT_EQ(kt::FieldState(pg::Irf_Page, 1185), gui::FieldEnabled);
                     // The option number is not the stored number: the fifth option ends as Ilo 3.
                     return kt::ChooseOption(pg::Geometry_Id, 1114, 5);
                   },
                   press(pg::Geometry_Id, 1),
                   [] {
                     // The caption follows the geometry chosen before the refused OK, so the
                     // refusal did not discard the choice.
                     EXPECT_EQ(kt::FieldText(pg::Corrections_Page, 1184), "Polarisation factor (Synchroton):");
                     return kt::TypeText(pg::Irf_Page, 1185, "lab.irf");
                   },
                   press(pg::Geometry_Id, 1)});
  pg::Pattern_Geometry_Dialog(p);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, "Filename for IRF is neccessary");
  EXPECT_EQ(Patterns(1).Ilo, 3);
  EXPECT_EQ(Patterns(1).Res, 1);
  EXPECT_EQ(lsu::trim(run_files::Resolution_File_Name(1)), "lab.irf");
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(3), 0.0f) << "U from the resolution file";
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(1), 2.0f);
}

// The kind of each set follows from how many of its columns are filled. A name with two numbers
// becomes type 2, a name with one number type 0, and a row with all eleven columns filled is
// rejected.
TEST_F(PatternPageDialogs, ScatteringSetsByTheirFilledColumns) {
  int p = 1;
  const kt::Responder boxes(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  constexpr int id = scattering_sets_dialog::Scattering_Id;
  const User user({[] {
                     EXPECT_EQ(kt::FieldState(id, 1193), gui::FieldDisabled);
                     // The grid is disabled until 1189 is ticked; the number of sets is entered
                     // next, so that the rows exist before their cells are edited.
                     return kt::ClickCheck(id, 1189);
                   },
                   [] { return kt::SetValue(id, 1186, 3); },
                   [] {
                     // EditCell takes the column before the row: this fills columns 1 to 3 of row
                     // 1, the name and two numbers.
                     bool ok = kt::EditCell(id, 1193, 1, 1, "Pb") && kt::EditCell(id, 1193, 2, 1, "-4.07") &&
                               kt::EditCell(id, 1193, 3, 1, "8.5");
                     ok = ok && kt::EditCell(id, 1193, 1, 2, "O") && kt::EditCell(id, 1193, 2, 2, "0.05");
                     // Fills the whole third row, a name in column 1 and 0.5 in the other ten, a
                     // combination that matches no format.
                     for (int c = 1; c <= 11; ++c) ok = ok && kt::EditCell(id, 1193, c, 3, c == 1 ? "S" : "0.5");
                     return ok;
                   },
                   press(id, 1)});
  scattering_sets_dialog::Scattering_Sets_Dialog(p);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, "Format is incompatible") << "eleven filled columns";
  // Three sets were asked for and two are stored. The message does not hold the dialog open: a
  // single OK is enough to leave it.
  EXPECT_EQ(Patterns(1).Nsc, 2);
  EXPECT_EQ(lsu::trim(Patterns(1).Sf_Name(1)), "Pb");
  EXPECT_EQ(Patterns(1).Sf_Type(1), 2) << "Df' and Df'' only";
  EXPECT_FLOAT_EQ(Patterns(1).Sf_Im(1), 8.5f);
  EXPECT_EQ(Patterns(1).Sf_Type(2), 0);
}

}  // namespace
