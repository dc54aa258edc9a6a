// The resolution dialogs: diffractometer presets, own values, Caglioti and IRF parameters.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box_resolution.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QDialog>
#include <QLabel>

#include <cstdlib>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Scripts the answers to the resolution dialogs and checks what they leave in shared state:
// fit_params, diffractometer_choice, the stored resolution_uvwxyz and lp::ok. An ItemResponder is
// built before the dialog call it serves, and its list has one entry per dialog in opening order,
// so own values need two entries. Several checks start from what the preceding dialog left, so the
// blocks inside a test cannot be reordered freely.
class LumeoResolutionDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
  }
};

// Does nothing unless LUMEO_SHOTS is set. Its value is then used as the folder for the picture,
// and no check depends on it.
void Shot(QDialog* d, const char* name) {
  if (const char* shots = std::getenv("LUMEO_SHOTS")) d->grab().save(QString(shots) + "/" + name);
}

TEST_F(LumeoResolutionDialogs, PresetsFillUVWAndKeepZ) {
  struct Case {
    int item;  // radio button of the choice
    int choice;
    float u, v, w;
  };
  // The choice is the item less 1 for items 2 to 4 and less 3 for items 7 to 10, so item 4 gives 3
  // and item 7 gives 4.
  const Case cases[] = {{2, 1, 0.008f, -0.008f, 0.009f}, {3, 2, 0.016f, -0.01f, 0.008f},
                        {4, 3, 0.0f, 0.0f, 0.002f},      {7, 4, 0.113f, -0.208f, 0.223f},
                        {8, 5, 0.81f, -0.28f, 0.08f},    {9, 6, 0.306f, -0.468f, 0.236f},
                        {10, 7, 0.086f, -0.229f, 0.254f}};
  // A value found in no row: a preset fills entries 3 to 5 and must leave entry 6 at 0.7 after
  // every pass.
  b::fit_params[6] = 0.7f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    skt::ItemResponder responder({{.look =
                                       [&](QDialog* d) {
                                         ExpectLaidOut(d, 15, 1);
                                         if (c.choice == 1) Shot(d, "lumeo_diffractometer.png");
                                       },
                                   .clicks = {c.item, 14}}});
    b::dialog_box_diffractometer();
    EXPECT_EQ(responder.seen().at(0).title, "      Select your diffractometer:");
    EXPECT_EQ(b::diffractometer_choice, c.choice);
    EXPECT_EQ((std::array{b::fit_params[3], b::fit_params[4], b::fit_params[5], b::fit_params[6]}),
              (std::array{c.u, c.v, c.w, 0.7f}));
  }
  // Item 2 is ticked before Cancel. Entry 3 must keep the 0.086 of the last row, not take the
  // 0.008 of the preset just clicked, while the choice falls from 7 to 0.
  skt::ItemResponder responder({{.clicks = {2, 15}}});
  b::dialog_box_diffractometer();
  EXPECT_EQ(b::diffractometer_choice, 0) << "Cancel chooses nothing";
  EXPECT_EQ(b::fit_params[3], 0.086f);
}

TEST_F(LumeoResolutionDialogs, OwnValuesEmptyAndWrong) {
  auto& r = lumeo_settings::resolution_uvwxyz;
  // Six different values, so that an entry that was kept can be told from one that was replaced.
  r = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  {
    // Item 12 with OK leads to a second dialog, which takes the second answer.
    skt::ItemResponder responder(
        {{.clicks = {12, 14}},
         {.look =
              [](QDialog* d) {
                ExpectLaidOut(d, 12);
                Shot(d, "lumeo_resolution.png");
              },
          .texts = {{4, ""}, {6, ""}, {8, ""}, {10, ""}},
          .clicks = {11}}});
    b::dialog_box_diffractometer();
    EXPECT_EQ(responder.seen().at(1).title, "Instrumental resolutions:");
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(b::diffractometer_choice, 8);
    // The four emptied fields turn entries 0, 1, 2 and 5 into 0, 0, 0.05 and 0. An empty third
    // value thus gets 0.05 and not zero, and entries 3 and 4 keep 0.4 and 0.5.
    EXPECT_EQ(r, (std::array{0.0f, 0.0f, 0.05f, 0.4f, 0.5f, 0.0f}));
    EXPECT_EQ(b::fit_params[5], 0.05f);
  }
  {
    // Reading stops at "abc": 0.25 has already reached fit_params, but the stored resolution still
    // has the 0 of the block above, and the choice drops from 8 to 0.
    skt::ItemResponder responder({{.clicks = {12, 14}}, {.texts = {{4, "0.25"}, {6, "abc"}}, .clicks = {11}}});
    b::dialog_box_diffractometer();
    EXPECT_FALSE(lp::ok);
    EXPECT_EQ(b::diffractometer_choice, 0);
    EXPECT_EQ(b::fit_params[3], 0.25f) << "what was read before the wrong text stays";
    EXPECT_EQ(r[0], 0.0f) << "the stored resolution only when all were read";
  }
}

TEST_F(LumeoResolutionDialogs, CagliotiLimitsAreCorrected) {
  struct Case {
    const char* low;
    const char* high;
    float want_low, want_high;
  };
  // A limit out of range is corrected alone: -200 or an empty text becomes 0, and 200 becomes 179.
  // A pair that is reversed (20 and 10) or too close (100 and 100.5) is replaced whole by 0 and
  // 179.
  const Case cases[] = {{"100", "100.5", 0.0f, 179.0f}, {"-200", "90", 0.0f, 90.0f}, {"30", "200", 30.0f, 179.0f},
                        {"", "120", 0.0f, 120.0f},      {"20", "10", 0.0f, 179.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.low) + " " + c.high);
    // Set again on each pass because the dialog writes into both. Neither 10 nor 150 is an
    // expected result, so a limit left unwritten would fail.
    float low = 10.0f, high = 150.0f;
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 16); },
                                   .texts = {{4, "0.01"}, {12, c.low}, {14, c.high}},
                                   .clicks = {15}}});
    b::dialog_box_caglioti_params(low, high);
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(low, c.want_low);
    EXPECT_EQ(high, c.want_high);
    EXPECT_EQ(lumeo_settings::resolution_uvwxyz[0], 0.01f);
  }
  float low = 10.0f, high = 150.0f;
  skt::ItemResponder responder({{.texts = {{12, "45"}}, .clicks = {16}}});
  b::dialog_box_caglioti_params(low, high);
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(low, 10.0f) << "Cancel reads nothing";
}

TEST_F(LumeoResolutionDialogs, TheFirstFormOfTheIrfDialogStays) {
  float low = 10.0f, high = 150.0f;
  // The item must be a QLabel, since qobject_cast gives null for another kind of widget.
  const auto label = [](QDialog* d, int item) { return qobject_cast<QLabel*>(skt::ItemWidget(d, item))->text(); };
  // A negative and a positive form must both open the same 21 items, recognised by the caption of
  // item 10.
  for (const int form : {-1, 1}) {
    skt::ItemResponder responder({{.look =
                                       [&](QDialog* d) {
                                         ExpectLaidOut(d, 21);
                                         EXPECT_EQ(label(d, 10).trimmed().toStdString(), "Eta0:");
                                       },
                                   .texts = {{5, "1"}, {7, "2"}, {9, "3"}, {11, "4"}, {13, "5"}, {15, "6"}},
                                   .clicks = {20}}});
    b::dialog_box_irf_hg_hl(low, high, form);
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(lumeo_settings::resolution_uvwxyz, (std::array{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}));
  }
  // This dialog has only the two limits, items 3 and 5. The pair 5 and 60 is in range and in
  // order, so it comes back unchanged.
  skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 7); }, .texts = {{3, "5"}, {5, "60"}},
                                 .clicks = {6}}});
  b::dialog_box_irf_ireso_4(low, high);
  EXPECT_TRUE(lp::ok);
  EXPECT_EQ(low, 5.0f);
  EXPECT_EQ(high, 60.0f);
}

}  // namespace
