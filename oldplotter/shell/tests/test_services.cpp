// The system-applications dialog, the buffer file and the small services of the plot.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "gui_testing.h"
#include "lmo_file.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_services.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit_drawing.h"
#include "second_kit_testing.h"
#include "second_kit_windows.h"
#include "suite_testing.h"

#include <QDialog>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace sk = second_kit;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

class LumeoServices : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    LumeoDialogTest::TearDown();
  }
  fs::path previous_;
};

TEST_F(LumeoServices, SystemApplicationsAreChangedOnlyOnOk) {
  ls::run_programs["EDITOR"] = "/usr/bin/old-editor";
  ls::system_applications["BROWSER"] = "/usr/bin/browser";
  ls::system_applications["CIFVIEWER"] = "\"/opt/cif viewer\"";
  const auto before_editor = ls::run_program_path("EDITOR");
  const auto before = ls::system_applications;
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 23); },
                                   .texts = {{2, "/usr/bin/new-editor"}, {5, ""}, {11, "/usr/bin/pdf"}},
                                   .clicks = {23}}});
    lumeo_services::define_system_applications();
    EXPECT_EQ(responder.seen().at(0).title, "Define system applications:");
    EXPECT_FALSE(lp::ok);
    EXPECT_EQ(ls::run_program_path("EDITOR"), before_editor) << "Cancel changes nothing";
    EXPECT_EQ(ls::system_applications, before);
  }
  skt::ItemResponder responder({{.look = [](QDialog* d) {
                                   EXPECT_EQ(skt::ItemWidget(d, 20)->property("text").toString().toStdString(),
                                             "\"/opt/cif viewer\"");
                                 },
                                 .texts = {{2, "/usr/bin/new-editor"}, {5, ""}, {11, "/usr/bin/pdf"}},
                                 .clicks = {22}}});
  lumeo_services::define_system_applications();
  EXPECT_TRUE(lp::ok);
  EXPECT_EQ(ls::run_program_path("EDITOR"), "/usr/bin/new-editor");
  EXPECT_EQ(ls::system_applications["BROWSER"], "") << "an emptied field clears its application";
  EXPECT_EQ(ls::system_applications["PDFREADER"], "/usr/bin/pdf");
  EXPECT_EQ(ls::system_applications["CIFVIEWER"], "\"/opt/cif viewer\"");
}

TEST_F(LumeoServices, BrowseFillsTheFieldOfItsRow) {
  std::ofstream(dir_ / "viewer") << "x";
  gui::testing::Responder files({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "viewer").string()}}});
  skt::ItemResponder responder({{.clicks = {9, 22}}});  // Browse of the PostScript row, then OK
  lumeo_services::define_system_applications();
  EXPECT_TRUE(lp::ok);
  EXPECT_EQ(ls::system_applications["POSTSCRIPTVIEWER"], (dir_ / "viewer").string());
  ASSERT_EQ(files.seen().size(), 1u);
  EXPECT_EQ(files.seen()[0].title, "Select PostScript viewer");
}

TEST_F(LumeoServices, TheDefineApplicationsCommandOpensTheDialog) {
  skt::ItemResponder responder({skt::ItemAnswer{.clicks = {23}}});
  lumeo_commands::rw_control(943, menu_module::main_window, 0, 0);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Define system applications:");
}

TEST_F(LumeoServices, TheBufferFileListsTheFilesOfTheExtension) {
  for (const char* name : {"b.dat", "a.dat", "c.xy", "dat"}) std::ofstream(dir_ / name) << "1 2\n";
  struct Case {
    const char* typed;
    const char* buffer;
    const char* lines;  // nullptr: no buffer file
    const char* message;
  };
  const Case cases[] = {
      {"dat", "data_dat.buf", "a.dat\nb.dat\n",
       " data.buf buffer file has been created (   2 with files extension = *.dat)."},
      {".xy", "data_xy.buf", "c.xy\n", " data.buf buffer file has been created (   1 with files extension = *.xy)."},
      {"zzz", "data_zzz.buf", nullptr, " no data file with *.zzz extension in the current folder !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    skt::ItemResponder responder({{.texts = {{2, c.typed}}, .clicks = {3}}});
    const auto question = gui::testing::AnswerNextMessageBox(2);  // do not edit it
    lumeo_commands::rw_control(1001, menu_module::main_window, 0, 0);
    EXPECT_EQ(responder.seen().at(0).title, "Lumeo: create buffer file");
    EXPECT_EQ(lp::message, c.message);
    if (c.lines)
      EXPECT_EQ(suite_testing::read_file(dir_ / c.buffer), c.lines);
    else
      EXPECT_FALSE(fs::exists(dir_ / c.buffer));
    EXPECT_TRUE(question->answered) << "the question follows in every case";
    EXPECT_EQ(question->text, "Edit buffer file ?");
  }
  // Cancel asks nothing more and writes nothing.
  skt::ItemResponder responder({skt::ItemAnswer{.clicks = {4}}});
  fs::remove(dir_ / "data_dat.buf");
  EXPECT_EQ(lumeo_services::create_buffer_file(), "");
  EXPECT_FALSE(fs::exists(dir_ / "data_dat.buf"));
}

TEST_F(LumeoServices, PickedPointsGatherInARedExtraPattern) {
  lp::nb_patterns = 2;
  lp::selected_pattern = 2;
  for (int i = 1; i <= 5; ++i) lp::X(i, 2) = 10.0f + i, lp::Y(i, 2) = 100.0f * i;
  lp::pattern_features(2) = {.color = 7, .marker = 3, .size = 0.4f, .style = 2, .pen_width = 1};
  int n = 0;
  lmo_file::num_file_on_screen = 0;
  lumeo_services::create_selected_hkl_file(4, n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(lp::extra_pattern, 0) << "nothing is gathered before a pattern is opened";
  lmo_file::num_file_on_screen = 1;
  n = 0;
  lumeo_services::create_selected_hkl_file(4, n);
  lumeo_services::create_selected_hkl_file(2, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(lp::extra_pattern, 1);
  EXPECT_EQ(lp::nombre_de_points(3), 2);
  EXPECT_EQ(lp::X(1, 3), 14.0f);
  EXPECT_EQ(lp::Y(2, 3), 200.0f);
  EXPECT_EQ(lp::MIC_pattern_features(3), (lp::style_record{.color = 255, .marker = 3, .size = 0.4f, .style = 0,
                                                           .pen_width = lp::MIC_pattern_features(3).pen_width}));
}

TEST_F(LumeoServices, TurnedFontsAutomaticGraduationsAndWaiting) {
  const int font = sk::select_font("DejaVu Sans", 12, true, false, false, true);
  const int target = sk::start_direct_draw(menu_module::main_window);
  const sk::FontData turned = sk::get_font_data(lumeo_services::use_font(target, font, 90.0f));
  sk::end_direct_draw(target);
  const sk::FontData original = sk::get_font_data(font);
  EXPECT_EQ(turned.face, original.face);
  EXPECT_EQ(turned.points, 12);
  EXPECT_TRUE(turned.italic && turned.bold);
  EXPECT_EQ(turned.angle, 90.0);

  namespace lz = lmo_zoom;
  lz::data_x_min = 5.0f, lz::data_x_max = 95.0f, lz::data_y_min = -1.0f, lz::data_y_max = 1000.0f;
  lz::plot_x_min = 20.0f, lz::plot_x_max = 30.0f, lz::zoom_on = true;
  lz::auto_x_graduations = lz::auto_y_graduations = false;
  lz::first_x_graduation_auto = lz::last_y_graduation_auto = false;
  lumeo_services::init_grad();
  EXPECT_EQ((std::array{lz::plot_x_min, lz::plot_x_max, lz::plot_y_min, lz::plot_y_max}),
            (std::array{5.0f, 95.0f, -1.0f, 1000.0f}));
  EXPECT_FALSE(lz::zoom_on);
  EXPECT_TRUE(lz::auto_x_graduations && lz::auto_y_graduations && lz::first_x_graduation_auto &&
              lz::last_x_graduation_auto && lz::first_y_graduation_auto && lz::last_y_graduation_auto);

  const auto start = std::chrono::steady_clock::now();
  macros::wait(0.05f);
  macros::wait(-1.0f);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
