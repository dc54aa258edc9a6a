// The readout of the pointer over the graph of a refinement result: its data
// coordinates and point number in the status bar, the reflections near the
// pointer in the band of the tick rows, and the clipboard lines of a click.
#include <gtest/gtest.h>

#include <string>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_graph_limits.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_test_support.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lgr = lumq_graphics;
namespace lms = lumq_main_state;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;

TEST_F(Plotter, ThePointerShowsItsPositionAndTheReflectionsUnderItGoToTheClipboard) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  start({result});
  ASSERT_TRUE(lpr::prf_loaded);
  lumq_preferences::Prefs.Prf_Live_Reflections = true;
  const lpr::Profile_Refl_Type& refl = lpr::profile_refl(lpr::prf_index);
  ASSERT_GT(refl.nref, 10);
  // A reflection away from its neighbours, in the band of the tick rows.
  int r = 2;
  while (r < refl.nref && (refl.ref_pos(r) - refl.ref_pos(r - 1) < 0.5f || refl.ref_pos(r + 1) - refl.ref_pos(r) < 0.5f)) ++r;
  ASSERT_LT(r, refl.nref);
  const int n = lgl::Tick_Phases;
  const double band = lgl::Diff_Base + 0.5 * (lgl::Tick_Lower(n) + lgl::Tick_Upper(1));
  const QPointF at = pixel_of(refl.ref_pos(r), band);
  mouse(QEvent::MouseMove, at);
  double x = 0, y = 0;
  data_of(at.toPoint(), x, y);
  EXPECT_EQ(gui::testing::StatusText(0, 3).rfind(" X= ", 0), 0u) << gui::testing::StatusText(0, 3);
  const double shown = std::stod(gui::testing::StatusText(0, 3).substr(4));
  EXPECT_NEAR(shown, x, (lgr::Last_XMax - lgr::Last_XMin) / client()->width());  // within a pixel
  EXPECT_EQ(gui::testing::StatusText(0, 2).rfind(" N= ", 0), 0u);
  const lpr::Diffraction_Pattern& p = lpr::profiles(1);
  const int point = std::stoi(gui::testing::StatusText(0, 2).substr(4));
  EXPECT_LE(p.x(point), shown);
  EXPECT_GT(p.x(point + 1), shown);
  {
    // The label box stands up and right of the pointer, grey (220, 220, 220), with the label written
    // across it in characters as high as a readable line: the dark pixels inside it span most of its
    // width and more than a few pixel rows.
    const QImage shot = picture();
    const QPoint corner = at.toPoint();
    const auto grey = [&](int x, int y) { return shot.valid(x, y) && (shot.pixel(x, y) & 0xffffff) == 0xdcdcdc; };
    int right = corner.x() + 2, top = corner.y() - 2;
    while (grey(right + 1, corner.y() - 2)) ++right;
    while (grey(corner.x() + 2, top - 1)) --top;
    ASSERT_GT(right - corner.x(), 40) << "no label box at the pointer";
    int left_ink = right, right_ink = -1, top_ink = corner.y(), bottom_ink = -1;
    for (int y = top; y < corner.y() - 1; ++y)
      for (int x = corner.x() + 2; x < right; ++x)
        if (qGray(shot.pixel(x, y)) < 110) {
          left_ink = std::min(left_ink, x), right_ink = std::max(right_ink, x);
          top_ink = std::min(top_ink, y), bottom_ink = std::max(bottom_ink, y);
        }
    ASSERT_GE(right_ink, 0) << "nothing written in the label box";
    EXPECT_GT(right_ink - left_ink, (right - corner.x()) / 2);
    EXPECT_GE(bottom_ink - top_ink, 5);
  }
  // A click puts the reflection into the clipboard dialog.
  mouse(QEvent::MouseButtonPress, at);
  mouse(QEvent::MouseButtonRelease, at);
  ASSERT_TRUE(gui::testing::DialogShown(lms::Clipboard_Dialog));
  const std::string clipboard = gui::testing::FieldText(lms::Clipboard_Dialog, 1264);
  EXPECT_NE(clipboard.find("1) "), std::string::npos) << clipboard;
  EXPECT_NE(clipboard.find(lsu::trim(refl.ref_label(r))), std::string::npos) << clipboard;
  EXPECT_NE(clipboard.find("---------"), std::string::npos);
  // Outside the plot the readout is blank.
  mouse(QEvent::MouseMove, QPointF(2, 2));
  EXPECT_TRUE(lsu::is_blank(gui::testing::StatusText(0, 3)));
}

}  // namespace
