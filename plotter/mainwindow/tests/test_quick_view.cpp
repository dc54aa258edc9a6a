// The Quick View PRF window opened from the root window: the scan of a folder of
// result files with an unreadable one among them, browsing with its status texts
// and buttons, the zoom of the preview, and the hand-over of the file on show to
// the main window.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

#include "gui_testing.h"
#include "lumq_graph_modes.h"
#include "lumq_main_state.h"
#include "lumq_profiles.h"
#include "lumq_test_support.h"
#include "lumq_win_qvprf.h"
#include "plotter_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lms = lumq_main_state;
namespace lpr = lumq_profiles;
namespace lqv = lumq_win_qvprf;
using plotter_testing::Plotter;
using plotter_testing::Responses;
using gui::testing::RespondBox;
using gui::testing::RespondDirectory;

// The commands of the Quick View window's tool bar.
class QuickView : public Plotter {
 protected:
  static bool quick_command(int id) {
    if (!gui::testing::TriggerCommand(lms::Qvprf_Window, id)) return false;
    process();
    return true;
  }
};

// Pixels of the preview that are neither its background nor black.
int coloured(const QImage& image, const QColor& background) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c != background && c != QColor(Qt::black);
    }
  return n;
}

TEST_F(QuickView, BrowsesTheResultFilesOfAFolderAndHandsOneToTheMainWindow) {
  const std::string result = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(result.empty());
  const fs::path folder = suite_testing::scratch_path() / "results";
  fs::create_directories(folder);
  fs::copy_file(result, folder / "a.prf");
  fs::copy_file(result, folder / "b.prf");
  std::ofstream(folder / "broken.prf") << "not a result file\n";
  start();
  ASSERT_TRUE(command(40030));
  ASSERT_TRUE(lms::Qvprf_Window_Open);
  EXPECT_FALSE(gui::testing::MenuState(0, 40030).enabled);
  EXPECT_EQ(gui::testing::WindowTitle(lms::Qvprf_Window), "Quick View PRF Window");
  for (const int id : {40103, 40131, 40126}) EXPECT_FALSE(gui::testing::MenuState(lms::Qvprf_Window, id).enabled) << id;

  {  // a cancelled chooser changes nothing
    gui::testing::Responder cancel(Responses{{.kind = RespondDirectory, .confirm = false}});
    ASSERT_TRUE(quick_command(40127));
    EXPECT_EQ(lqv::Qvprf_Count, 0);
  }
  {
    gui::testing::Responder answers(Responses{{.kind = RespondDirectory, .paths = {folder.string()}}, {.kind = RespondBox}});
    ASSERT_TRUE(quick_command(40127));
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].title, "Attention");
    EXPECT_NE(answers.seen()[1].text.find("broken.prf"), std::string::npos) << answers.seen()[1].text;
  }
  ASSERT_EQ(lqv::Qvprf_Count, 2);
  EXPECT_EQ(lqv::Qvprf_Current, 1);
  EXPECT_EQ(gui::testing::StatusText(lms::Qvprf_Window, 2), "( 1 / 002 )");
  EXPECT_NE(gui::testing::StatusText(lms::Qvprf_Window, 1).find("Temperature:"), std::string::npos);
  EXPECT_FALSE(gui::testing::MenuState(lms::Qvprf_Window, 40103).enabled);
  EXPECT_TRUE(gui::testing::MenuState(lms::Qvprf_Window, 40131).enabled);
  EXPECT_TRUE(gui::testing::MenuState(lms::Qvprf_Window, 40126).enabled);
  // The preview shows the curves of the file.
  QWidget* window = gui::testing::WindowWidget(lms::Qvprf_Window);
  ASSERT_NE(window, nullptr);
  const QImage preview = window->grab().toImage();
  EXPECT_GT(coloured(preview, preview.pixelColor(2, preview.height() / 2)), 100);

  ASSERT_TRUE(quick_command(40131));
  EXPECT_EQ(lqv::Qvprf_Current, 2);
  EXPECT_EQ(gui::testing::StatusText(lms::Qvprf_Window, 2), "( 002 / 002 )");
  EXPECT_TRUE(gui::testing::MenuState(lms::Qvprf_Window, 40103).enabled);
  EXPECT_FALSE(gui::testing::MenuState(lms::Qvprf_Window, 40131).enabled);
  const float full_min = lqv::Full_Limits.xmin, full_max = lqv::Full_Limits.xmax;
  EXPECT_LT(full_min, full_max);

  // The file on show becomes the main window's result profile; a second hand-over asks first.
  ASSERT_TRUE(quick_command(40126));
  EXPECT_EQ(lpr::nprof, 1);
  EXPECT_TRUE(lpr::prf_loaded);
  EXPECT_TRUE(lumq_graph_modes::Mode_Is("single"));
  EXPECT_EQ(lpr::profiles(1).npts, lqv::Qvprf_Profile.npts);
  {
    gui::testing::Responder no(Responses{{.kind = RespondBox, .button = 2}});
    ASSERT_TRUE(quick_command(40126));
    ASSERT_EQ(no.seen().size(), 1u);
    EXPECT_EQ(no.seen()[0].title, "Warning");
    EXPECT_EQ(no.seen()[0].default_button, 2);
  }
  EXPECT_EQ(lpr::nprof, 1);

  ASSERT_TRUE(quick_command(40114));
  EXPECT_FALSE(lms::Qvprf_Window_Open);
  EXPECT_TRUE(gui::testing::MenuState(0, 40030).enabled);
}

TEST_F(QuickView, AFolderWithoutResultFilesOrWithTooManySaysSo) {
  const fs::path folder = suite_testing::scratch_path() / "empty";
  fs::create_directories(folder);
  start();
  ASSERT_TRUE(command(40030));
  {
    gui::testing::Responder answers(Responses{{.kind = RespondDirectory, .paths = {folder.string()}}, {.kind = RespondBox}});
    ASSERT_TRUE(quick_command(40127));
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_NE(answers.seen()[1].text.find("No PRF/PMF file in the selected directory"), std::string::npos);
    EXPECT_EQ(lqv::Qvprf_Count, 0);
    EXPECT_FALSE(gui::testing::MenuState(lms::Qvprf_Window, 40126).enabled);
  }
  // More candidates than the lists hold: none is read, and the message names the limit.
  for (int i = 0; i <= lqv::Max_Candidates; ++i) std::ofstream(folder / ("f" + std::to_string(i) + ".pmf"));
  gui::testing::Responder too_many(Responses{{.kind = RespondDirectory, .paths = {folder.string()}}, {.kind = RespondBox}});
  ASSERT_TRUE(quick_command(40127));
  ASSERT_EQ(too_many.seen().size(), 2u);
  EXPECT_NE(too_many.seen()[1].text.find("Too many PRF/PMF (> 2000) files in the selected directory"), std::string::npos)
      << too_many.seen()[1].text;
  EXPECT_EQ(lqv::Qvprf_Count, 0);
}

}  // namespace
