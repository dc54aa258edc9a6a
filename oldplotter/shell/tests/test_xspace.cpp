// The X-space, wavelength, coefficient and GSAS data-type dialogs, through their commands.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_xspace.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QAbstractButton>
#include <QDialog>

#include <string>
#include <vector>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace b0 = lmo_box0;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Drives the abscissa dialogs with queued answers and checks the space, wavelength, coefficient
// and data kind they leave in the globals. SetUp gives one plotted constant-wavelength pattern in
// 2theta, with five points at 20, 40, 60, 80 and 100. The conversion is a replaceable hook,
// b::x_space_conversion: a test can install its own to log what is asked and decide whether it
// succeeds. Each responder must exist before the command or direct call that opens its dialog.
class LumeoXSpaceDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::nb_patterns = 1;
    for (int i = 1; i <= lp::Max_Patterns; ++i) lp::trace_pattern(i) = 0;
    lp::trace_pattern(1) = 1;
    lp::data_file_features(1).file_name = "pbso4.dat";
    lp::nombre_de_points(1) = 5;
    for (int k = 1; k <= 5; ++k) lp::X(k, 1) = 20.0f * k;
    lp::longueur_d_onde(1) = 0.0f;
    lp::X_space = 1;
    lp::cw_data = true, lp::tof_data = lp::ed_data = false;
    b0::n_patterns_shown = 1;
  }
  void TearDown() override {
    lp::nb_patterns = b0::n_patterns_shown = 0;
    LumeoDialogTest::TearDown();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
  // The item must be a button: the cast gives null for any other widget, and the result is used at
  // once.
  static bool On(QDialog* d, int item) { return qobject_cast<QAbstractButton*>(skt::ItemWidget(d, item))->isChecked(); }
};

// The conversion itself is the calculations' (their tests run it through this dialog); here the
// dialog passes the codes of the spaces chosen and records the final space.
TEST_F(LumeoXSpaceDialogs, TheTransformationPassesTheSpacesChosenAndRecordsTheFinalOne) {
  // Filled by the hook in call order and compared as a whole near the end, so each command that
  // reaches the conversion adds one entry.
  std::vector<std::string> asked;
  bool converts = true;
  // Captures both locals by reference, so a later change of converts takes effect at the next
  // call, and the hook must be removed before the test returns.
  b::x_space_conversion = [&](const std::string& from, const std::string& to) {
    asked.push_back(from + ">" + to);
    return converts;
  };
  {
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 6, 1);
                                         // Item 7 frames the final spaces as item 1 frames the
                                         // initial ones. QWidget geometry is relative to the
                                         // parent, so these comparisons need the frames and
                                         // buttons to share one.
                                         const QRect second = skt::ItemWidget(d, 7)->geometry();
                                         EXPECT_FALSE(second.intersects(skt::ItemWidget(d, 1)->geometry()));
                                         for (int k = 8; k <= 12; ++k)
                                           EXPECT_TRUE(second.contains(skt::ItemWidget(d, k)->geometry())) << k;
                                         // An initial space n is item n + 1 and a final one item n
                                         // + 7: space 1 turns on item 2, and the proposed space 2
                                         // is item 9.
                                         EXPECT_TRUE(On(d, 2) && On(d, 9)) << "from 2theta to Q proposed";
                                       },
                                   .clicks = {13}}});
    Run(507);
  }
  EXPECT_EQ(lp::X_space, 2) << "the final space is recorded";
  {
    // Space 2 is now recorded, so item 3 is on and item 10 (d) is proposed; the click on 12
    // overrides it with space 5.
    skt::ItemResponder responder({{.look = [](QDialog* d) { EXPECT_TRUE(On(d, 3) && On(d, 10)); }, .clicks = {12, 13}}});
    Run(507);
  }
  EXPECT_EQ(lp::X_space, 5);
  converts = false;  // a wavelength refused
  {
    // Moves the initial space from the recorded 5 to d. The final one is left at the proposed
    // 2theta, which gives the "d>2theta" entry below.
    skt::ItemResponder responder({{.clicks = {4, 13}}});
    Run(507);
  }
  EXPECT_EQ(lp::X_space, 5) << "nothing converted, nothing recorded";
  // Asks for the way back to 2theta from the recorded space 5, not from the d clicked just before,
  // hence "1sd>2theta" as the last entry. The hook still refuses.
  Run(502);
  EXPECT_EQ(asked, (std::vector<std::string>{"2theta>q", "q>1sd", "d>2theta", "1sd>2theta"}));
  EXPECT_EQ(lp::X_space, 5) << "502 leaves the space when the conversion back fails";
  // Removes the hook, which ends its hold on the locals and sets up the last case: a conversion
  // asked for with none installed.
  b::x_space_conversion = nullptr;
  // Sends the message to the log in the test's folder, where it can be read back. It is switched
  // off straight after the command.
  lp::write_log_file = true;
  {
    skt::ItemResponder responder({{.clicks = {3, 13}}});
    Run(507);
  }
  lp::write_log_file = false;
  EXPECT_EQ(lp::X_space, 5);
  EXPECT_NE(suite_testing::read_file(dir_ / "lumeo.log").find(" => Conversion between X spaces: not available yet"),
            std::string::npos)
      << "without the calculations the conversion says it is not available";
}

TEST_F(LumeoXSpaceDialogs, TheTransformationProposesAndCancelChangesNothing) {
  struct Case {
    int x_space;
    int initial, final_;  // items on
  };
  // The initial item follows from the space (4 gives 5), but the proposed final one does not
  // follow a single step: 3 proposes space 4 (item 11), while 4 and 5 propose 2theta (item 8).
  for (const Case c : {Case{4, 5, 8}, Case{3, 4, 11}, Case{5, 6, 8}}) {
    SCOPED_TRACE(c.x_space);
    lp::X_space = c.x_space;
    skt::ItemResponder responder({{.look = [&](QDialog* d) { EXPECT_TRUE(On(d, c.initial) && On(d, c.final_)); },
                                   .clicks = {14}}});
    lp::message.clear();
    Run(507);
    EXPECT_EQ(lp::X_space, c.x_space);
    // Point 2 of SetUp, 20 * 2, untouched by the cancelled dialog.
    EXPECT_EQ(lp::X(2, 1), 40.0f);
    EXPECT_EQ(lp::message, "");
  }
  lp::X_space = 1;
  // The click on 8 is needed because space 1 would otherwise propose Q.
  skt::ItemResponder responder({{.clicks = {8, 13}}});  // final 2theta too: nothing to do
  lp::message.clear();
  Run(507);
  EXPECT_EQ(lp::X(2, 1), 40.0f);
  EXPECT_EQ(lp::message, "") << "no conversion, no redraw";
}

TEST_F(LumeoXSpaceDialogs, WavelengthsAboveOneTenthAreTaken) {
  // The limit itself is refused: 0.1 fails and 0.1001 passes. Text that is no number and an empty
  // field are refused as well.
  const std::pair<const char*, bool> cases[] = {{"0.1", false}, {"0.1001", true}, {"abc", false}, {"", false}};
  for (const auto& [typed, taken] : cases) {
    SCOPED_TRACE(typed);
    // Set anew for each case, so a refused entry shows as the old 2.0 and not as the result of the
    // case before.
    lp::longueur_d_onde(1) = 2.0f;
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 4); }, .texts = {{2, typed}}, .clicks = {3}}});
    Run(501);
    ASSERT_EQ(responder.seen().size(), 1u) << "one plotted pattern: no scope question";
    EXPECT_NE(responder.seen()[0].title.find("Enter wavelength"), std::string::npos);
    EXPECT_EQ(b::wavelength_ok, taken);
    // The expected value is written for the one accepted case; another accepted entry in the table
    // would need its own.
    EXPECT_EQ(lp::longueur_d_onde(1), taken ? 0.1001f : 2.0f);
  }
  // Same for all: the first pattern's wavelength goes to the others plotted.
  lp::nb_patterns = 3;
  // Pattern 2 stays unplotted, so the two curves shown are 1 and 3. With two of them the scope
  // question opens, and its answer comes first.
  lp::trace_pattern(3) = 1;
  b0::n_patterns_shown = 2;
  skt::ItemResponder responder({{.clicks = {1, 4}}, {.texts = {{2, "0.7093"}}, .clicks = {3}}});
  Run(501);
  EXPECT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(lp::longueur_d_onde(3), 0.7093f);
}

TEST_F(LumeoXSpaceDialogs, NativeSpaceCoefficientAndGsasKind) {
  // With cw_data on, 502 went to the conversion back in the first test; with it off, the command
  // opens the choice of the data's own kind.
  lp::cw_data = false;
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 6); }, .clicks = {3, 5}}});
    Run(502);
    EXPECT_TRUE(lp::ed_data);
    EXPECT_FALSE(lp::cw_data || lp::tof_data);
    EXPECT_EQ(lp::x_legend_text, "Energy (Kev)");
  }
  {
    // Clears the flag but not the dialog's memory: item 3 is still on when it reopens, so the
    // proposal comes from the last choice and not from ed_data.
    lp::ed_data = false;
    skt::ItemResponder responder({{.look = [](QDialog* d) { EXPECT_TRUE(On(d, 3)) << "the last choice"; }, .clicks = {6}}});
    Run(502);
    EXPECT_FALSE(lp::ed_data) << "Cancel changes nothing";
  }
  {
    lp::ed_data = true;
    // A non-zero start makes the overwrite visible. The coefficient differs here from the
    // wavelength, where a refused number left the old value in place.
    lp::p1(1) = 5.0f;
    skt::ItemResponder responder({{.texts = {{2, "0"}}, .clicks = {3}}});
    int n = 1;
    b::coefficient_passage(n);
    EXPECT_EQ(responder.seen().at(0).title, "Enter p1 coefficient: energy (KeV) = p1 / d(Å):");
    EXPECT_EQ(lp::p1(1), 0.0f) << "a refused coefficient read as a number stays";
    EXPECT_FALSE(b::p1_ok);
  }
  {
    skt::ItemResponder responder({{.clicks = {2, 3}}});
    b::dialog_box_2theta_tof();
    EXPECT_TRUE(lp::tof_data) << "the first pattern takes either kind";
  }
  {
    // With a second pattern the kind must agree with the one in force. Time of flight was just
    // chosen, so item 1, constant wavelength, conflicts.
    lp::nb_patterns = 2;
    skt::ItemResponder second({{.clicks = {1, 3}}});
    // Set to true first, so the false checked below can only come from the dialog's refusal.
    b::read_ok = true;
    b::dialog_box_2theta_tof();
    EXPECT_FALSE(b::read_ok);
    EXPECT_TRUE(lp::tof_data);
    EXPECT_EQ(lp::message, "! Constant wavelength data can not be midex with time of flight data !");
  }
}

}  // namespace
