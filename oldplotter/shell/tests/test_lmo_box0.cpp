// The format dialogs of lumeo, the questions of its readers, the reading box
// and the open commands that ask a format, then a file.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "gui_testing.h"
#include "lmo_box0.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "second_kit_windows.h"
#include "suite_testing.h"

#include <QAbstractButton>
#include <QDialog>

#include <cstdlib>
#include <fstream>

namespace {

namespace lp = lumeo_params;
namespace mm = menu_module;
namespace sk = second_kit;
namespace skt = second_kit::testing;
namespace b0 = lmo_box0;

// Plays scripted clicks through the format dialogs, the readers' questions, the reading box and
// open command 101, then checks the format number, the file filter and the flags they leave. The
// chosen format travels in b0::file_format, where 0 stands for a cancelled dialog, and lp::ok
// tells OK from Cancel in several of them. Ticks of the data format dialog outlive a call, so the
// order of the answers within a test matters.
class LumeoFormatDialogs : public lumeo_dialog_testing::LumeoDialogTest {};

// Gives false for an item that has no widget or is no button, as qobject_cast returns null for
// both; a wrong item number then fails a check instead of crashing the test.
bool Ticked(QDialog* dialog, int item) {
  auto* button = qobject_cast<QAbstractButton*>(skt::ItemWidget(dialog, item));
  return button && button->isChecked();
}

using lumeo_dialog_testing::ExpectLaidOut;

// A dialog answered by ticking an item and pressing a button; look sees it first.
skt::ItemAnswer Tick(int item, int button, std::function<void(QDialog*)> look = {}) {
  // The item is ticked before the button is pressed, since the button ends the dialog.
  return {.look = std::move(look), .clicks = {item, button}};
}

TEST_F(LumeoFormatDialogs, TheDataFormatKeepsTheTickOfTheLastOk) {
  // In this dialog item n + 2 stands for format n: default 9 is ticked at item 11, item 15 gives
  // format 13, and item 3 gives format 1 in the open command below. Item 19 is OK and item 20
  // Cancel.
  lp::default_formats[0] = 9;
  std::array<std::string, 2> filter = {"old", "old"};
  bool nine = false, thirteen = false, again = false;
  skt::ItemResponder responder({Tick(15, 19,
                                     [&](QDialog* d) {
                                       ExpectLaidOut(d, 20, 2);
                                       nine = Ticked(d, 11);
                                     }),
                                Tick(4, 20, [&](QDialog* d) { thirteen = Ticked(d, 15); }),
                                Tick(18, 20, [&](QDialog* d) { again = Ticked(d, 15) && !Ticked(d, 4); })});
  // Each call takes the next answer of the responder: OK on 13, Cancel after ticking item 4, then
  // a last look that must find item 15 ticked again.
  b0::dialog_box_format(filter);
  EXPECT_TRUE(nine) << "the default format is ticked at the first showing";
  EXPECT_EQ(b0::file_format, 13);
  EXPECT_EQ(macros::trimmed(filter[0]), "13. PANalytical / Philips formats");
  EXPECT_EQ(macros::trimmed(filter[1]), "*.UDF;*.XRDML;*.JCP;*.CSV");
  // The filter strings come back padded with blanks to 256 characters, hence the trimming before
  // each comparison.
  EXPECT_EQ(filter[0].size(), 256u);
  b0::dialog_box_format(filter);
  EXPECT_TRUE(thirteen);
  // Cancel sets the format to 0 but leaves the remembered tick on 13, so the two must not be taken
  // for the same state.
  EXPECT_EQ(b0::file_format, 0) << "Cancel";
  EXPECT_EQ(macros::trimmed(filter[1]), "*.UDF;*.XRDML;*.JCP;*.CSV") << "Cancel leaves the filter";
  b0::dialog_box_format(filter);
  EXPECT_TRUE(again) << "a Cancel restores the ticks of before";
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[0].title, "      Format of the data file") << "the kit drops the trailing blanks";
  EXPECT_EQ(responder.seen()[0].items, 20);
}

TEST_F(LumeoFormatDialogs, TheRawAndProfileFormatsAndTheResultKind) {
  lp::default_formats[1] = 56;
  std::array<std::string, 2> filter;
  bool uxd = false;
  {
    skt::ItemResponder responder({{.look = [&](QDialog* d) {
                                     ExpectLaidOut(d, 12, 2);
                                     uxd = Ticked(d, 8);
                                   },
                                   .clicks = {11}}});
    // No item is ticked by the answer; OK alone must accept the default 56, which is shown at item
    // 8.
    b0::dialog_box_format_raw_data(filter);
    EXPECT_TRUE(uxd);
    EXPECT_EQ(b0::file_format, 56);
    EXPECT_EQ(macros::trimmed(filter[1]), "*.UXD");
  }
  b0::jana_result = b0::rietveld_plot = false;
  {
    // Button 11 is Cancel here, although it was OK in the raw data dialog above: this dialog has
    // 11 items, with OK at 10. The ticked item 6 must have no effect.
    skt::ItemResponder responder({Tick(6, 11)});
    b0::select_rietveld_format(filter);
    EXPECT_EQ(b0::file_format, 0);
    EXPECT_FALSE(lp::ok);
    EXPECT_FALSE(b0::jana_result);
  }
  {
    skt::ItemResponder responder({Tick(5, 10, [](QDialog* d) { ExpectLaidOut(d, 11, 2); })});
    b0::select_rietveld_format(filter);
    EXPECT_EQ(b0::file_format, 102);
    EXPECT_TRUE(lp::ok);
    EXPECT_TRUE(b0::jana_result);
    EXPECT_FALSE(b0::rietveld_plot);
    EXPECT_EQ(macros::trimmed(filter[0]), "102: Jana2000/Jana2006 PRF file");
  }
}

TEST_F(LumeoFormatDialogs, TheReadersQuestions) {
  int normalised = 7;
  bool first_ticked = false;
  {
    // The first answer accepts item 2 and turns 7 into 0. The second ticks item 2 again but
    // cancels, which leaves 0. Unlike the data format, the last choice is not remembered: item 1
    // is ticked anew.
    skt::ItemResponder responder({Tick(2, 3), Tick(2, 4, [&](QDialog* d) { first_ticked = Ticked(d, 1); })});
    b0::instrm11_data_type(normalised);
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(normalised, 0);
    b0::instrm11_data_type(normalised);
    EXPECT_TRUE(first_ticked) << "normalised data is ticked at every call";
    EXPECT_FALSE(lp::ok);
    EXPECT_EQ(normalised, 0);
    EXPECT_EQ(responder.seen()[0].title, "INSTRM = 11 data file:");
  }
  // The incoming true decides the first tick, on item 2. Item 1 stands for false, which reaches
  // the caller only when OK at item 3 is pressed, not with Cancel at item 4.
  bool cps = true, per_second = false;
  {
    skt::ItemResponder responder({Tick(1, 4, [&](QDialog* d) {
                                    ExpectLaidOut(d, 4);
                                    per_second = Ticked(d, 2);
                                  }),
                                  Tick(1, 3)});
    b0::dialog_box_cps(cps, "scan.uxd !   ");
    EXPECT_TRUE(per_second);
    EXPECT_TRUE(cps) << "Cancel";
    EXPECT_FALSE(lp::ok);
    b0::dialog_box_cps(cps, "scan.uxd !");
    EXPECT_FALSE(cps);
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(responder.seen()[0].title, "scan.uxd !");
  }
}

TEST_F(LumeoFormatDialogs, TheReadingBoxReplacesTheLastOne) {
  b0::data_file_name = "/data/scan.dat   ";
  b0::create_reading_data_box("read");
  // Both numbers are copied before the second call, which overwrites the globals; the old parent
  // could not be checked afterwards without them.
  const int first = b0::reading_box, parent = b0::box_parent_window;
  EXPECT_TRUE(sk::window_exists(parent));
  b0::create_reading_data_box("process");
  EXPECT_FALSE(sk::window_exists(parent)) << "the previous box's parent is closed";
  EXPECT_TRUE(sk::window_exists(b0::box_parent_window));
  EXPECT_NE(b0::reading_box, first);
  b0::close_reading_data_box();
  EXPECT_EQ(b0::reading_box, 0);
}

TEST_F(LumeoFormatDialogs, TheOpenCommandAsksTheFormatThenTheFile) {
  lp::command_file_run = true;  // messages recorded, not shown
  std::ofstream(dir_ / "scan.xy") << "10 1\n";
  lp::last_dir = dir_.string() + "/";
  {
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{{.clicks = {20}}});
    lp::message.clear();
    EXPECT_EQ(lumeo_commands::rw_control(101, mm::main_window, 0, 0), 1);
    EXPECT_EQ(b0::file_format, 0);
    EXPECT_EQ(lp::message, "") << "a cancelled format ends the command";
  }
  {
    skt::ItemResponder responder({Tick(3, 19)});
    // Two responders are alive together, one for the format dialog and one for the file selection
    // that follows it.
    gui::testing::Responder files({{.kind = gui::testing::RespondFile, .paths = {(dir_ / "scan.xy").string()}}});
    lp::message.clear();
    EXPECT_EQ(lumeo_commands::rw_control(101, mm::main_window, 0, 0), 1);
    EXPECT_EQ(b0::file_format, 1);
    ASSERT_FALSE(files.seen().empty());
    EXPECT_EQ(files.seen()[0].title, "Select a data file:");
    EXPECT_EQ(lp::nb_patterns, 1) << "the chosen file is read: " << lp::message;
    // The one-line file "10 1" gives a single point with Y = 1, which proves the path from the
    // format through the file to the store.
    EXPECT_EQ(lp::Y(1, 1), 1.0f);
  }
}

}  // namespace
