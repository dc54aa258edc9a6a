// Plot > OpenGL 3D model on five loaded profiles: the window's menu and status bar, the
// played rotation and its direction, the wheel and the drags of the eye, the view dialog's
// track bars, the smoothing that the main window's grid keeps, the model file's name, the
// colours, the refusals, and the main window's graph mode after leaving.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <memory>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gui_kit_3d.h"
#include "gui_kit_gl.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_3dmodel.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace gt = gui::testing;
namespace l3 = lumq_3dmodel;
namespace lgr = lumq_graphics;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;
using plotter_testing::Responses;

// Steps run one after another from a timer while the window's loop waits, each once its
// condition holds and (unless it acts in a dialog) no box or dialog is modal over the window (5 s
// at most, then it runs anyway and its checks fail).
class Script {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
    bool in_dialog = false;  // runs while a dialog of the window is shown
  };
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (next_ >= steps_.size()) return;
      if (!waited_.isValid()) waited_.start();
      const bool late = waited_.elapsed() > 5000;
      const Step& step = steps_[next_];
      if (!late && ((!step.in_dialog && QApplication::activeModalWidget()) || !step.ready())) return;
      waited_.invalidate();
      steps_[next_++].act();
    });
    timer_.start(5);
  }
  bool done() const { return next_ == steps_.size(); }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
  QElapsedTimer waited_;
};

bool open() { return l3::Model3D_Win > 0; }
void post(int command) { gui::WMessagePost(gui::MsgCommand, {.win = l3::Model3D_Win, .value1 = command}); }

class Model3DWindow : public Plotter {
 protected:
  // Five free-format profiles of twelve points loaded from a buffer file in multi mode.
  void load_profiles() {
    std::ofstream buffer("series.buf");
    for (int k = 1; k <= 5; ++k) {
      const std::string name = "p" + std::to_string(k) + ".dat";
      std::ofstream out(name);
      out << "10.0 1.0 21.0 profile " << k << "\n";
      for (int i = 0; i < 12; ++i) out << " " << 100 + 10 * k + ((i * 7) % 5) * 20;
      out << "\n";
      buffer << name << "\n";
    }
    buffer.close();
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {fs::absolute("series.buf").string()}},
                                    {.kind = gt::RespondDialog, .button = 1}});
    ASSERT_TRUE(command(40015));
    ASSERT_EQ(lumq_profiles::nprof, 5);
  }
};

TEST_F(Model3DWindow, TheWindowTurnsZoomsSmoothsAndGivesTheGraphModeBack) {
  start();
  load_profiles();
  ASSERT_TRUE(lumq_graph_modes::Mode_Is("multi")) << lumq_graph_modes::Graph_Mode;
  l3::Model3D_State.material_colour = 255;  // the colours stay from one opening to the next
  std::vector<float> grid_at_open;
  std::vector<gt::Seen> boxes;
  std::unique_ptr<gt::Responder> responder;
  auto& s = l3::Model3D_State;
  Script script({
      {open,
       [&] {
         const int win = l3::Model3D_Win;
         EXPECT_EQ(gt::WindowTitle(win), lsu::trim(lumq_initialize::Program_Name) + " " +
                                             lsu::trim(lumq_initialize::Version_Text));
         EXPECT_EQ(gt::StatusParts(win), 5);
         EXPECT_EQ(gt::StatusText(win, 5), "Model 3D");
         EXPECT_FALSE(gt::MenuState(win, 40051).enabled);
         EXPECT_FALSE(gt::MenuState(win, 40055).enabled);
         EXPECT_TRUE(gt::MenuState(win, 40054).checked);
         EXPECT_EQ(s.render_method, 4);
         EXPECT_EQ(s.material_colour, 255);
         EXPECT_DOUBLE_EQ(s.view_rotation, -45.0);
         EXPECT_EQ(gui::W3dInfo(gui::W3dVertexCount), 50);  // 10 points of the graph's window by 5
         grid_at_open = lgr::Grid_Z;
         // Anti-clockwise, then Play Medium: clockwise again by 2.
         post(40074);
         post(40060);
       }},
      {[&] { return s.view_rotation > -45.0 + 5.0; },
       [&] {
         EXPECT_DOUBLE_EQ(l3::Anim_Step, 2.0);
         post(40074);
       }},
      {[&] { return l3::Anim_Step < 0; },
       [&] { post(40059); }},  // Stop
      {[] { return true; },
       [&] {
         // The wheel: towards the user brings the eye closer, never nearer than 2.
         s.view_distance = 3.0;
         for (int k = 0; k < 3; ++k)
           gt::SendCanvasMouse(gui::GlWindow, l3::Model3D_Win, 0, QEvent::Wheel, Qt::NoButton, {100, 100});
       }},
      {[&] { return s.view_distance == 2.0; },
       [&] {
         s.view_rotation = 0.0;
         s.view_elevation = 80.0;
         l3::Compute_View_Position();
         // A drag to the left and down turns the eye to the right and lifts it to 89.9 at most.
         QWidget* canvas = gt::GlCanvas(gui::GlWindow, l3::Model3D_Win);
         gt::SendCanvasMouse(gui::GlWindow, l3::Model3D_Win, 0, QEvent::MouseButtonPress, Qt::LeftButton,
                             {canvas->width() / 2.0, canvas->height() / 2.0});
       }},
      {[] { return l3::Dragging; },
       [&] {
         QWidget* canvas = gt::GlCanvas(gui::GlWindow, l3::Model3D_Win);
         const QPointF to(canvas->width() / 4.0, 3.0 * canvas->height() / 4.0);
         gt::SendCanvasMouse(gui::GlWindow, l3::Model3D_Win, 0, QEvent::MouseMove, Qt::LeftButton, to);
         gt::SendCanvasMouse(gui::GlWindow, l3::Model3D_Win, 0, QEvent::MouseButtonRelease, Qt::LeftButton, to);
       }},
      {[] { return !l3::Dragging && l3::Model3D_State.view_elevation > 80.0; },
       [&] {
         EXPECT_NEAR(s.view_rotation, 45.0, 3.0);
         EXPECT_DOUBLE_EQ(s.view_elevation, 89.9);
         post(40047);  // the view dialog
       }},
      {[] { return gt::DialogShown(l3::View_Dialog); },
       [&] {
         gt::SetValue(l3::View_Dialog, 1265, 90);
         gt::SetValue(l3::View_Dialog, 1262, 10);
       },
       true},
      {[&] { return s.view_distance == 10.0 && s.view_rotation == 90.0; },
       [&] {
         EXPECT_NEAR(s.view_position[0], 10.0 * std::cos(89.9 * M_PI / 180.0), 1e-6);
         EXPECT_EQ(gt::FieldText(l3::View_Dialog, 1268), "    0.02");
         EXPECT_EQ(gt::StatusText(l3::Model3D_Win, 3), " Rotation :    90.00");
         gt::PressButton(l3::View_Dialog, 1257);
       },
       true},
      {[] { return !gt::DialogShown(l3::View_Dialog); },
       [&] {
         post(40061);  // LowPass Filter
         post(40050);  // Wireframe
       }},
      {[&] { return s.render_method == 0; },
       [&] {
         EXPECT_NE(lgr::Grid_Z, grid_at_open);
         EXPECT_TRUE(gt::MenuState(l3::Model3D_Win, 40050).checked);
         EXPECT_FALSE(gt::MenuState(l3::Model3D_Win, 40054).checked);
         // Save as...: a message; the model file under a name without extension; the edge colour.
         responder = std::make_unique<gt::Responder>(Responses{
             {.kind = gt::RespondBox},
             {.kind = gt::RespondBox},
             {.kind = gt::RespondFile, .paths = {fs::absolute("model").string()}},
             {.kind = gt::RespondColour, .colour = 65536 * 255},
             {.kind = gt::RespondHardcopy, .paths = {" "}},
             {.kind = gt::RespondBox}});
         post(40032);
         post(40223);
         post(40048);
         post(40039);
       }},
      {[&] { return responder->pending() == 0; },
       [&] {
         boxes = responder->seen();
         responder.reset();
         post(40041);
       }},
  });
  ASSERT_TRUE(command(40022));
  EXPECT_TRUE(script.done());
  EXPECT_EQ(l3::Model3D_Win, 0);
  EXPECT_TRUE(lumq_graph_modes::Mode_Is("multi"));
  EXPECT_NE(lgr::Grid_Z, grid_at_open);  // the smoothing stays on the main window's grid
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_EQ(boxes[0].text, "This option is not working presently, please use the W3D option.");  // the box drops the blank
  EXPECT_EQ(boxes[1].title, "Information");
  EXPECT_EQ(boxes[1].text,
            "This option saves the image to the disk as a file with extension .w3d. The file can be visualized with "
            "the utility: 3DView. From 3Dview you can change the orientation and save the image in various formats");
  EXPECT_EQ(boxes[2].title, "Save 3D model file");
  EXPECT_TRUE(fs::exists("model.w3d"));
  EXPECT_EQ(s.edge_colour, 65536 * 255);
  EXPECT_EQ(boxes[5].text, "Incorrect Filename");
  EXPECT_EQ(l3::W3d_File_Name, fs::absolute("model.w3d").string());
}

TEST_F(Model3DWindow, AScaleFactorOutOfRangeIsRefusedAndTheEndsAreTaken) {
  start();
  load_profiles();
  struct Case {
    const char *x, *y, *z;
    bool taken;
  };
  const std::vector<Case> cases = {{"5.01", "1", "1", false}, {"5.0", "0.2", "1", true}, {"1", "1", "0.19", false}};
  std::vector<gt::Seen> seen;
  std::size_t next = 0;
  std::unique_ptr<gt::Responder> responder;
  std::vector<std::array<double, 3>> factors;
  std::function<void()> ask = [&] {
    const Case& c = cases[next];
    Responses script{{.kind = gt::RespondDialog, .button = 1, .fields = {{1308, c.x}, {1309, c.y}, {1310, c.z}}}};
    if (!c.taken) script.push_back({.kind = gt::RespondBox});
    responder = std::make_unique<gt::Responder>(script);
    post(40062);
  };
  std::vector<Script::Step> steps = {{open, [&] { ask(); }}};
  for (std::size_t k = 0; k < cases.size(); ++k)
    steps.push_back({[&] { return responder && responder->pending() == 0; },
                     [&, k] {
                       for (const auto& s : responder->seen()) seen.push_back(s);
                       responder.reset();
                       factors.push_back({l3::Model3D_State.scale_x, l3::Model3D_State.scale_y, l3::Model3D_State.scale_z});
                       if (++next < cases.size()) ask(); else post(40041);
                       (void)k;
                     }});
  Script script(steps);
  ASSERT_TRUE(command(40022));
  EXPECT_TRUE(script.done());
  ASSERT_EQ(factors.size(), 3u);
  EXPECT_EQ(factors[0], (std::array<double, 3>{1, 1, 1}));
  EXPECT_EQ(factors[1], (std::array<double, 3>{5, 0.2, 1}));
  EXPECT_EQ(factors[2], (std::array<double, 3>{5, 0.2, 1}));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].text, "Invalid value. Try again.");
  EXPECT_EQ(seen[4].text, "Invalid value. Try again.");
}

}  // namespace
