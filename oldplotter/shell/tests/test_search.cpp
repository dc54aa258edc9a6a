// The peak and background threshold dialogs.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_search.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"

#include <QDialog>
#include <QLineEdit>

namespace {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Fills in the peak and background threshold dialogs and checks the thresholds in the settings,
// the wavelength of pattern 1, the kind of search and the smoothing count. SetUp makes pattern 1
// the current one, and its wavelength is the one checked. Thresholds and the noisy-data box keep
// their state from one opening to the next, so the order of the cases and of the final reopening
// matters.
class LumeoSearchDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lmo_box0::current_pattern = 1;
    lmo_box0::n_patterns_shown = 1;
    lp::message.clear();
  }
  void TearDown() override {
    lmo_box0::n_patterns_shown = 0;
    LumeoDialogTest::TearDown();
  }
};

TEST_F(LumeoSearchDialogs, PeakThresholdsKindsAndSmoothing) {
  struct Case {
    const char *peak, *shoulder, *background, *smoothing;
    int kind_item, noisy;  // the radio button clicked, the noisy-data box clicked
    float want_peak, want_shoulder, want_background, wavelength;
    int want_smoothing;
  };
  // Empty fields give 0.02, 2 and 0.05, and a smoothing of 11 or -1 becomes 3. Ticking the noisy
  // box in the third row raises 0.01 and 3 to 0.05 and 10 and sets smoothing to 50. In the last
  // row, with the box still ticked, the typed 0.2 and 6 are kept but smoothing is 50 again, not 4.
  const Case cases[] = {
      {"", "", "", "11", 7, 0, 0.02f, 2.0f, 0.05f, 1.2f, 3},
      {"0.01", "3", "0.1", "-1", 8, 0, 0.01f, 3.0f, 0.1f, 1.54439f, 3},
      {"0.01", "3", "0.1", "10", 9, 14, 0.05f, 10.0f, 0.1f, 0.71354f, 50},
      {"0.2", "6", "0.1", "4", 11, 0, 0.2f, 6.0f, 0.1f, 1.94002f, 50},  // the box stays ticked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.smoothing);
    // Set again on each pass, since kinds 8, 9 and 11 replace it. Item 7 must leave the 1.2.
    lp::longueur_d_onde(1) = 1.2f;
    skt::ItemAnswer answer{.look = [](QDialog* d) { ExpectLaidOut(d, 17); },
                           .texts = {{2, c.peak}, {4, c.shoulder}, {6, c.background}, {13, c.smoothing}},
                           .clicks = {c.kind_item}};
    if (c.noisy) answer.clicks.push_back(c.noisy);
    // OK goes last because it closes the dialog; the kind and the noisy box have to be clicked
    // before it.
    answer.clicks.push_back(16);
    skt::ItemResponder responder({answer});
    b::dialog_box_peak_thresholds();
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(ls::peak_detection_thresholds[0], c.want_peak);
    EXPECT_EQ(ls::peak_detection_thresholds[1], c.want_shoulder);
    EXPECT_EQ(ls::background_threshold, c.want_background);
    EXPECT_EQ(lp::longueur_d_onde(1), c.wavelength) << "copper doublets get copper's K-alpha2";
    EXPECT_EQ(b::smoothing_iterations, c.want_smoothing);
    // Items 7 to 11 stand for kinds 1 to 5, so item 9 is kind 3.
    EXPECT_EQ(b::peaks_search_type, c.kind_item - 6);
  }
  // The defaults written into the emptied fields are shown at the next opening.
  skt::ItemResponder responder({{.look =
                                     [](QDialog* d) {
                                       EXPECT_EQ(qobject_cast<QLineEdit*>(skt::ItemWidget(d, 2))->text().trimmed(),
                                                 "0.2");
                                     },
                                 .clicks = {17}}});
  b::dialog_box_peak_thresholds();
  EXPECT_FALSE(lp::ok);
}

TEST_F(LumeoSearchDialogs, BackgroundThresholdAndAnEmptySmoothing) {
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 7); },
                                   .texts = {{2, "0.07"}, {4, ""}},
                                   .clicks = {6}}});
    b::dialog_box_background_threshold();
    // The threshold is stored before the smoothing is read, so 0.07 stays although the dialog as a
    // whole fails.
    EXPECT_EQ(ls::background_threshold, 0.07f);
    EXPECT_FALSE(lp::ok) << "an empty smoothing field does not read";
  }
  // Item 5 is clicked before OK, and the smoothing ends at 50 in place of the 2 typed.
  skt::ItemResponder responder({{.texts = {{2, "0.03"}, {4, "2"}}, .clicks = {5, 6}}});
  b::dialog_box_background_threshold();
  EXPECT_TRUE(lp::ok);
  EXPECT_EQ(ls::background_threshold, 0.03f);
  EXPECT_EQ(b::smoothing_iterations, 50);
}

}  // namespace
