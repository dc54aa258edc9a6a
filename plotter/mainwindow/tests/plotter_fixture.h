// The plotter driven in the test's process: started as lumeo-2006 starts, in a
// scratch directory with its own home and suite folders; commands and mouse
// messages reach the handlers through the kit's queue; the root window's
// picture is grabbed from the screen.
#ifndef PLOTTER_FIXTURE_H
#define PLOTTER_FIXTURE_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_win_root.h"
#include "suite_testing.h"

namespace plotter_testing {

namespace fs = std::filesystem;

using Responses = std::vector<gui::testing::Response>;

class Plotter : public ::testing::Test {
 protected:
  void SetUp() override {
    // A home of a short name: the font configuration fails on long ones.
    home_ = fs::temp_directory_path() / ("lumeo-home-" + std::to_string(getpid()));
    fs::remove_all(home_);
    suite_ = suite_testing::scratch_path() / "suite";
    fs::create_directories(home_);
    fs::create_directories(suite_);
    setenv("HOME", home_.c_str(), 1);
    setenv("QUARVEL", suite_.c_str(), 1);
    here_ = std::make_unique<suite_testing::in_scratch_dir>();
    lumq_initialize::Fault_Handler = [](const std::string& text) { throw std::runtime_error(text); };
    namespace lms = lumq_main_state;
    lms::Spectral_Lines_Enabled = false;
    lms::Show_Kalpha1 = lms::Show_Kalpha2 = lms::Show_Kbeta = lms::Show_Lalpha1 = 0;
    gui::WKitStart();
  }
  void TearDown() override {
    lumq_initialize::Fault_Handler = nullptr;
    gui::WKitShutdown();
    here_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // Starts the program with its arguments; the warning of the missing preferences file answered.
  void start(const std::vector<std::string>& arguments = {}) {
    gui::testing::Responder responder(plotter_testing::Responses{{.kind = gui::testing::RespondBox}});
    lumq_win_root::Plotter_Start(arguments);
    process();
  }

  // Hands every queued message to the program.
  static void process() {
    namespace lms = lumq_main_state;
    gui::MessageRecord m;
    while (!lumq_win_root::Program_Ended) {
      const int kind = gui::WMessagePoll(m);
      if (kind == gui::MsgNone) return;
      lms::Current_Message_Kind = kind;
      lms::Current_Message = m;
      lms::Current_Window = m.win;
      lumq_win_root::Dispatch_Current_Message();
    }
  }

  // Chooses a command of the root window as the user does; false when it is absent or greyed.
  static bool command(int id) {
    if (!gui::testing::TriggerCommand(0, id)) return false;
    process();
    return true;
  }

  static QWidget* client() {
    auto* window = qobject_cast<QMainWindow*>(gui::testing::WindowWidget(0));
    return window ? window->centralWidget() : nullptr;
  }
  // What the client area shows, with everything drawn on it so far.
  static QImage picture() {
    int flush = 0;  // a change of the drawing target puts what was drawn onto the screen
    gui::WBitmapCreate(flush, 1, 1);
    gui::IGrSelect(gui::DrawBitmap, flush);
    gui::IGrSelect(gui::DrawWin, 0);
    gui::WBitmapDestroy(flush);
    return client()->grab().toImage();
  }

  // The pixel of a data point of the last 2-D plot in the client area.
  static QPointF pixel_of(double x, double y) {
    namespace lgr = lumq_graphics;
    const double fx = lgr::Area_X1 + (x - lgr::Last_XMin) / (lgr::Last_XMax - lgr::Last_XMin) * (lgr::Area_X2 - lgr::Area_X1);
    const double fy = lgr::Area_Y1 + (y - lgr::Last_YMin) / (lgr::Last_YMax - lgr::Last_YMin) * (lgr::Area_Y2 - lgr::Area_Y1);
    return {fx * client()->width(), (1.0 - fy) * client()->height()};
  }
  // The data point of a pixel of the client area in the last 2-D plot.
  static void data_of(QPointF pixel, double& x, double& y) {
    namespace lgr = lumq_graphics;
    const double fx = pixel.x() / client()->width(), fy = 1.0 - pixel.y() / client()->height();
    x = lgr::Last_XMin + (fx - lgr::Area_X1) / (lgr::Area_X2 - lgr::Area_X1) * (lgr::Last_XMax - lgr::Last_XMin);
    y = lgr::Last_YMin + (fy - lgr::Area_Y1) / (lgr::Area_Y2 - lgr::Area_Y1) * (lgr::Last_YMax - lgr::Last_YMin);
  }

  static void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    gui::testing::SendMouse(0, type, button, at);
    process();
  }

  // A file of lines in the scratch directory; its path.
  static std::string write(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = suite_testing::scratch_file(name);
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << "\n";
    return path;
  }

  fs::path home_, suite_;

 private:
  std::unique_ptr<suite_testing::in_scratch_dir> here_;
};

// Runs the steps in order, each once its dialog is shown, no box is open and its condition (when
// it has one) holds: a step that must see the effect of the one before waits for it (3 s at most).
class Steps {
 public:
  struct Step {
    int dialog;
    std::function<void()> act;
    std::function<bool()> ready = {};
  };
  explicit Steps(std::vector<Step> steps) : steps_(std::move(steps)), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      if (next_ >= steps_.size() || !gui::testing::DialogShown(steps_[next_].dialog)) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->window() != gui::testing::DialogWidget(steps_[next_].dialog)->window()) return;
      // A condition that never holds fails the test's checks instead of hanging it.
      if (!waiting_.isValid()) waiting_.start();
      if (steps_[next_].ready && !steps_[next_].ready() && waiting_.elapsed() < 3000) return;
      waiting_.invalidate();
      steps_[next_++].act();
    });
    timer_->start(5);
  }
  bool done() const { return next_ == steps_.size(); }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::unique_ptr<QTimer> timer_;
  QElapsedTimer waiting_;
};

// The colour number of a pixel.
inline int colour_at(const QImage& image, QPoint at) {
  const QColor c = image.pixelColor(at);
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

// The colour of a pixel is near the colour number red + 256 green + 65536 blue.
inline bool near_colour(const QImage& image, QPoint at, int colour, int tolerance = 60) {
  const QColor c = image.pixelColor(at);
  return std::abs(c.red() - colour % 256) + std::abs(c.green() - (colour / 256) % 256) +
             std::abs(c.blue() - colour / 65536) <
         tolerance;
}

}  // namespace plotter_testing

#endif
