// The editor in-process, offscreen: control files through the form and back,
// the entries the form refuses, its live rules, and Run, which starts
// Corrinta and shows its listing.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gcorrinta_document.h"
#include "gcorrinta_form.h"
#include "gcorrinta_main.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace gd = gcorrinta_document;
namespace gf = gcorrinta_form;
namespace gm = gcorrinta_main;
namespace gt = gui::testing;
using suite_testing::read_file;
using suite_testing::scratch_file;

std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// Hands the messages that arrive within a short wait to the editor's loop; false once it would end.
bool pump(int wait_ms = 50) {
  gui::MessageRecord msg;
  for (int type; (type = gt::WaitMessageFor(msg, wait_ms)) != gui::MsgNone;)
    if (!gm::handle_message(type, msg)) return false;
  return true;
}

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    // The console program the window starts waits for Enter at its end: it
    // reads the end of its input here, whatever input the test run was given.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    fs::current_path(suite_testing::scratch_path());
    gui::WKitStart();
  }
  void TearDown() override {
    gui::WindowCloseMain();
    gui::WKitShutdown();
    fs::current_path(previous_);
  }
  // Starts the editor on a copy of a fixture in the scratch folder.
  void start_on(const std::string& name) {
    fs::copy_file(fixture(name), scratch_file(name), fs::copy_options::overwrite_existing);
    ASSERT_TRUE(gm::start_up(scratch_file(name)));
    pump();
  }
  fs::path previous_;
};

TEST_F(Editor, EveryControlFileThroughTheFormAndBackIsUnchanged) {
  for (const char* name : {"pbso4.red", "every.red", "twin.red"}) {
    SCOPED_TRACE(name);
    start_on(name);
    EXPECT_EQ(gt::StatusText(0, 4), gd::code_of(name));
    EXPECT_EQ(gt::StatusText(0, 2), suite_testing::scratch_path().string() + "/");
    EXPECT_TRUE(gt::MenuState(0, gm::Cmd_Save).enabled);
    ASSERT_TRUE(gf::get_red_form());
    ASSERT_TRUE(gd::write_red_file(gd::file_name));
    EXPECT_EQ(read_file(scratch_file(name)), read_file(fixture(name)));
    gui::WindowCloseMain();
  }
}

TEST_F(Editor, TheFormShowsTheTwinLawAndFollowsItsLiveRules) {
  start_on("twin.red");
  const int form = gf::Form_Id;
  EXPECT_EQ(gt::FieldChecked(form, gf::Twin_Box), 1);
  EXPECT_EQ(gt::FieldText(form, gf::Twin_Name_Field), "twofold along [110]");
  EXPECT_EQ(gt::FieldOption(form, gf::Twin_Type_List), 1);
  EXPECT_EQ(gt::GridRows(form, gf::Domain_Grid), 3);
  EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, 2), "Domain 2");
  EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, 3), "");
  EXPECT_EQ(gt::CellState(form, gf::Domain_Grid, 1, 3), gui::FieldDisabled);
  EXPECT_EQ(gt::CellText(form, gf::Domain_Grid, 1, 2),
            "    0.0000    1.0000    0.0000    1.0000    0.0000    0.0000    0.0000    0.0000   -1.0000");
  // one domain more: row 3 enabled and labelled; a blank row is saved as the zero matrix
  ASSERT_TRUE(gt::SetValue(form, gf::Domains_Spin, 3));
  pump();
  EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, 3), "Domain 3");
  EXPECT_EQ(gt::CellState(form, gf::Domain_Grid, 1, 3), gui::FieldEnabled);
  ASSERT_TRUE(gf::get_red_form());
  EXPECT_EQ(gd::document.twin_law.domain_count, 3);
  EXPECT_EQ(gd::document.twin_law.domain_direct(3)(1, 1), 0.0f);
  // a count typed into the spin jumps: every row between the two counts follows
  ASSERT_TRUE(gt::SetValue(form, gf::Domains_Spin, 5));
  pump();
  EXPECT_EQ(gt::GridRows(form, gf::Domain_Grid), 5);
  EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, 4), "Domain 4");
  EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, 5), "Domain 5");
  ASSERT_TRUE(gt::SetValue(form, gf::Domains_Spin, 1));
  pump();
  EXPECT_EQ(gt::GridRows(form, gf::Domain_Grid), 3);
  EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, 1), "Domain 1");
  for (const int row : {2, 3}) {
    EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, row), "") << row;
    EXPECT_EQ(gt::CellState(form, gf::Domain_Grid, 1, row), gui::FieldDisabled) << row;
  }
  ASSERT_TRUE(gt::SetValue(form, gf::Domains_Spin, 3));
  pump();
  EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, 2), "Domain 2");
  EXPECT_EQ(gt::CellState(form, gf::Domain_Grid, 1, 2), gui::FieldEnabled);
  // clearing Twin greys the twin controls and drops the block
  ASSERT_TRUE(gt::ClickCheck(form, gf::Twin_Box));
  pump();
  EXPECT_EQ(gt::FieldState(form, gf::Twin_Name_Field), gui::FieldDisabled);
  ASSERT_TRUE(gf::get_red_form());
  EXPECT_FALSE(gd::document.twin);
  // a K-vector of two numbers: Average K-domains cannot be ticked once the field is left
  ASSERT_TRUE(gt::TypeText(form, gf::Kvector_Field, "0.5 0"));
  ASSERT_TRUE(gt::FocusField(form, gf::Kvector_Field));
  ASSERT_TRUE(gt::FocusField(form, gf::Title_Field));
  pump();
  EXPECT_FALSE(gf::kvector_present);
  ASSERT_TRUE(gt::ClickCheck(form, gf::Kdomains_Box));
  pump();
  EXPECT_EQ(gt::FieldChecked(form, gf::Kdomains_Box), 0);
  gt::GrabDialogToPng(form, scratch_file("form.png"));
}

// A rotation twin shows the three domains that Corrinta counts (the reference orientation and a
// domain for each TWIN_rot line), greyed, with the rotations kept as read; a save after ticking
// Twin off and on again keeps the block as the file gave it.
TEST_F(Editor, ARotationTwinShowsTheDomainsThatCorrintaCounts) {
  start_on("rotations.red");
  const int form = gf::Form_Id;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(gt::FieldOption(form, gf::Twin_Type_List), 4);
    EXPECT_EQ(gt::FieldText(form, gf::Domains_Spin), "3");
    EXPECT_EQ(gt::FieldState(form, gf::Domains_Spin), gui::FieldDisabled);
    EXPECT_EQ(gt::GridRows(form, gf::Domain_Grid), 3);
    EXPECT_EQ(gt::CellText(form, gf::Domain_Grid, 1, 1), "Reference orientation");
    EXPECT_EQ(gt::CellText(form, gf::Domain_Grid, 1, 2),
              "Rotation about 1.0000    1.0000    0.0000 by 180.0000 degrees (kept as read)");
    EXPECT_EQ(gt::CellText(form, gf::Domain_Grid, 1, 3),
              "Rotation about 0.0000    0.0000    1.0000 by 90.0000 degrees (kept as read)");
    for (const int row : {1, 2, 3}) {
      EXPECT_EQ(gt::RowLabel(form, gf::Domain_Grid, row), "Domain " + std::to_string(row)) << row;
      EXPECT_EQ(gt::CellState(form, gf::Domain_Grid, 1, row), gui::FieldDisabled) << row;
    }
    ASSERT_TRUE(gt::ClickCheck(form, gf::Twin_Box));
    pump();
    ASSERT_TRUE(gt::ClickCheck(form, gf::Twin_Box));
    pump();
  }
  ASSERT_TRUE(gf::get_red_form());
  EXPECT_EQ(gd::document.twin_law.domain_count, 0);
  ASSERT_TRUE(gd::write_red_file(scratch_file("saved.red")));
  const std::string saved = read_file(scratch_file("saved.red"));
  EXPECT_NE(saved.find("\nTWIN\nTWIN_nam about [110]\nTWIN_typ   4\nTWIN_rot   1.0  1.0  0.0  180.0\n"
                       "TWIN_rot   0.0  0.0  1.0   90.0\nTWIN_end\n"),
            std::string::npos)
      << saved;
}

TEST_F(Editor, EntriesThatDoNotValidateAreNamedAndNothingIsSaved) {
  struct Case {
    int field;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {gf::Cell_Field, "5 5 5 90 90", "Bad Cell Parameters were introduced!"},
      {gf::Cell_Field, "", "Bad Cell Parameters were introduced!"},
      {gf::Transformation_Field, "1 0 0 0 1 0", "Incorrect Transformation Matrix!"},
      {gf::Kvector_Field, "0.5 0", "Incorrect Propagation Vector!"},
      {gf::Ub_Field, "1 2 3", "Bad UB Matrix parameters!"},
      {gf::Ub_Transform_Field, "1 0 0 0 x", "Bad UB-Tranf Vector parameters!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    start_on("twin.red");
    const std::string before = read_file(scratch_file("twin.red"));
    ASSERT_TRUE(gt::TypeText(gf::Form_Id, c.field, c.text));
    gt::Responder answers({{.kind = gt::RespondBox, .button = 1}});
    gm::red_menu_command(gm::Cmd_Save);
    ASSERT_EQ(answers.seen().size(), 1u);  // the error box, and no file dialog
    EXPECT_EQ(answers.seen()[0].title, "Error Message");
    EXPECT_EQ(answers.seen()[0].text, c.message);
    EXPECT_EQ(gd::error_flag, 1);
    EXPECT_EQ(read_file(scratch_file("twin.red")), before);
    gui::WindowCloseMain();
  }
}

TEST_F(Editor, RunStartsCorrintaOnTheSavedFileAndShowsItsListing) {
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_all.hkl", scratch_file("pbso4_all.hkl"),
                fs::copy_options::overwrite_existing);
  start_on("pbso4.red");
  std::string listing;
  // once the text-editor window shows the listing it is read and closed, which ends the command
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (gt::WindowTitle(1) != gm::Editor_Title || gt::EditorText(1).empty()) return;
    watch.stop();
    listing = gt::EditorText(1);
    gt::GrabWindowToPng(1, scratch_file("listing.png"));
    gt::RequestClose(1);
  });
  watch.start(20);
  gm::red_menu_command(gm::Cmd_Run);
  EXPECT_NE(listing.find("DATA REDUCTION PROGRAM: Corrinta"), std::string::npos) << listing.substr(0, 400);
  EXPECT_NE(listing.find(" Control file: pbso4.red"), std::string::npos);
  EXPECT_TRUE(fs::exists(scratch_file("pbso4.int")));
  // a view of a file that does not exist says so
  fs::remove(scratch_file("pbso4.rej"));
  {
    gt::Responder answers({{.kind = gt::RespondBox, .button = 1}});
    gm::red_menu_command(gm::Cmd_View_Rej);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "The file pbso4.rej does not exist!");
  }
  // printing the file as text
  gt::PrintToFile(scratch_file("printed.pdf"));
  gm::red_menu_command(gm::Cmd_Print);
  gt::PrintToFile("");
  EXPECT_GT(fs::file_size(scratch_file("printed.pdf")), 500u);
  // Exit leaves the loop
  gui::MessageRecord exit{.value1 = gm::Cmd_Exit};
  EXPECT_FALSE(gm::handle_message(gui::MsgCommand, exit));
}

// The listing that the text-editor window shows when Run opens it; empty when Run opens none.
std::string listing_of_run() {
  std::string listing;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (int win = 1; win <= 8; ++win)
      if (gt::WindowTitle(win) == gm::Editor_Title && !gt::EditorText(win).empty()) {
        watch.stop();
        listing = gt::EditorText(win);
        gt::RequestClose(win);
        return;
      }
  });
  watch.start(20);
  gm::red_menu_command(gm::Cmd_Run);
  return listing;
}

// Saved under a new name, the file Corrinta runs on names the new code in its OUTFIL: Run and
// the view of the output show its listing (scale 3.0000), where they showed that of the file
// opened (pbso4.out, of an earlier run). A run that fails writes no listing: said so in a box,
// the listing of the run before it is not shown as its own.
TEST_F(Editor, RunShowsTheListingOfTheRunItStarted) {
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_all.hkl", scratch_file("pbso4_all.hkl"),
                fs::copy_options::overwrite_existing);
  std::ofstream(scratch_file("pbso4.out")) << "the listing of an earlier run\n";
  start_on("pbso4.red");
  ASSERT_TRUE(gt::TypeText(gf::Form_Id, gf::Scale_Field, "3.0"));
  {
    gt::Responder save({{.kind = gt::RespondFile, .paths = {scratch_file("edited.red")}}});
    gm::red_menu_command(gm::Cmd_Save);
    ASSERT_EQ(save.seen().size(), 1u);
  }
  const std::string listing = listing_of_run();
  EXPECT_NE(listing.find(" Control file: edited.red"), std::string::npos) << listing.substr(0, 400);
  EXPECT_NE(listing.find("A scale factor   3.0000 has been applied"), std::string::npos);
  EXPECT_EQ(read_file(scratch_file("pbso4.out")), "the listing of an earlier run\n");
  fs::remove(scratch_file("edited.rej"));
  {
    gt::Responder none({{.kind = gt::RespondBox, .button = 1}});
    gm::red_menu_command(gm::Cmd_View_Rej);
    ASSERT_EQ(none.seen().size(), 1u);
    EXPECT_EQ(none.seen()[0].text, "The file edited.rej does not exist!") << "the view follows the code saved";
  }

  fs::remove(scratch_file("pbso4_all.hkl"));
  gt::Responder box({{.kind = gt::RespondBox, .button = 1}});
  EXPECT_EQ(listing_of_run(), "");
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Corrinta ended with status 1 on edited.red and wrote no listing edited.out");
}

TEST_F(Editor, ANewDocumentIsSavedWithTheFormsDefaultsAndRunNeedsACode) {
  ASSERT_TRUE(gm::start_up(""));
  pump();
  EXPECT_FALSE(gt::MenuState(0, gm::Cmd_Run).enabled);
  {
    gt::Responder empty({{.kind = gt::RespondBox, .button = 1}});
    gm::red_menu_command(gm::Cmd_Run);
    ASSERT_EQ(empty.seen().size(), 1u);
    EXPECT_EQ(empty.seen()[0].text, "The input file passed to Corrinta program was empty!");
  }
  ASSERT_TRUE(gt::TypeText(gf::Form_Id, gf::Cell_Field, "5 6 7 90 90 90"));
  ASSERT_TRUE(gt::FocusField(gf::Form_Id, gf::Title_Field));
  ASSERT_TRUE(gt::TypeText(gf::Form_Id, gf::Title_Field, "new"));
  ASSERT_TRUE(gt::FocusField(gf::Form_Id, gf::Space_Group_Field));
  pump();
  EXPECT_TRUE(gt::MenuState(0, gm::Cmd_Save).enabled);
  gt::Responder save({{.kind = gt::RespondFile, .paths = {scratch_file("fresh.red")}}});
  gm::red_menu_command(gm::Cmd_Save);
  ASSERT_EQ(save.seen().size(), 1u) << gd::error_flag;
  EXPECT_EQ(save.seen()[0].title, "Save Corrinta Files");
  EXPECT_EQ(read_file(scratch_file("fresh.red")),
            "TITLE new\nINPFIL \nOUTFIL fresh\n"
            "CELL     5.000000    6.000000    7.000000     90.0000     90.0000     90.0000\n"
            "WAVE      1.00000\nHKL_T    0\nSCALE    1.000    \n");
  EXPECT_EQ(gt::StatusText(0, 4), "fresh");
}

TEST_F(Editor, OpenNewAboutAndHelpDoWhatTheirMenuEntriesSay) {
  ASSERT_TRUE(gm::start_up(""));
  pump();
  const fs::path folder = suite_testing::scratch_path() / "other";
  fs::create_directories(folder);
  fs::copy_file(fixture("every.red"), folder / "every.red");
  {
    gt::Responder open({{.kind = gt::RespondFile, .paths = {(folder / "every.red").string()}}});
    gm::red_menu_command(gm::Cmd_Open);
    ASSERT_EQ(open.seen().size(), 1u);
    EXPECT_EQ(open.seen()[0].title, "Open Corrinta Files");
  }
  // the folder of the file opened is the working directory
  EXPECT_EQ(fs::current_path(), folder);
  EXPECT_EQ(gt::StatusText(0, 4), "every");
  EXPECT_EQ(gt::FieldText(gf::Form_Id, gf::Space_Group_Field), "P 63/m m c");
  EXPECT_EQ(gt::FieldOption(gf::Form_Id, gf::Format_List), 5);
  EXPECT_EQ(gt::FieldChecked(gf::Form_Id, gf::Kdomains_Box), 1);
  EXPECT_EQ(gt::FieldChecked(gf::Form_Id, gf::Friedel_Box), 0);
  EXPECT_TRUE(gt::MenuState(0, gm::Cmd_Print).enabled);
  // clearing the K-vector keeps the DOMAIN choice
  ASSERT_TRUE(gt::TypeText(gf::Form_Id, gf::Kvector_Field, ""));
  ASSERT_TRUE(gf::get_red_form());
  EXPECT_FALSE(gd::document.kvec_given);
  EXPECT_TRUE(gd::document.k_domains);
  // a file that cannot be read: its message, and Save, Print and Run greyed
  std::ofstream(folder / "broken.red") << "TITLE broken\nKVEC 1 2\n";
  {
    gt::Responder open({{.kind = gt::RespondFile, .paths = {(folder / "broken.red").string()}},
                        {.kind = gt::RespondBox, .button = 1}});
    gm::red_menu_command(gm::Cmd_Open);
    ASSERT_EQ(open.seen().size(), 2u);
    EXPECT_EQ(open.seen()[1].text, "Error reading the propagation vector!");
  }
  EXPECT_FALSE(gt::MenuState(0, gm::Cmd_Print).enabled);
  gm::red_menu_command(gm::Cmd_New);
  EXPECT_EQ(gt::FieldText(gf::Form_Id, gf::Title_Field), "");
  EXPECT_EQ(gt::FieldText(gf::Form_Id, gf::Wavelength_Field), "1.00000");
  EXPECT_FALSE(gt::MenuState(0, gm::Cmd_Save).enabled);
  {
    gt::Responder about({{.kind = gt::RespondDialog, .button = 1}});
    gm::red_menu_command(gm::Cmd_About);
    ASSERT_EQ(about.seen().size(), 1u);
    EXPECT_EQ(about.seen()[0].dialog, gm::About_Dialog);
  }
  gm::help_dir = "/opt/quarvel";
  gm::red_menu_command(gm::Cmd_Manual);
  EXPECT_EQ(gt::HelpFile(), "/opt/quarvel/Html/corrinta.html");
}

}  // namespace
