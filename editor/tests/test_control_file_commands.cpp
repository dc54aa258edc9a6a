// The control-file commands: files read with the refinement program's reader
// and written with its writer, the editor's own forms of Nba and Nvk, the
// editor state around them, and the model kept whole when a file cannot be
// read or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codewords.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "editor_main_window.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "model_reset.h"
#include "pattern_arrays.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"

namespace {

namespace cf = control_file_commands;
namespace es = editor_state;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
using namespace control_model;
using editor_test_support::read_file;
using editor_test_support::write_file;

class ControlFileCommands : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    editor_main_window::Open_Main_Window();
  }
  // Opens a control file as Load does at start-up.
  static void load(const std::string& code) {
    es::Set_File_Code(code);
    cf::Load_Control_File();
  }
};

// The refinement program numbers the refinement codes it reads (Aut) before it
// writes them back; the editor writes the same file, and again the same on
// a second save.
TEST_F(ControlFileCommands, ExamplesSavedUnchangedAreWhatTheRefinementProgramWrites) {
  for (const char* data : {"pbso4/PBSO4.CWN", "pbso4/PBSO4.XRA", "pbso4/INST_XRY.PRM"}) copy_example(data);
  for (const char* name : {"pbso4/pbso4.pcr", "pbso4/pbso4x.pcr"}) {
    copy_example(name);
    const std::string file = std::filesystem::path(name).filename().string();
    ASSERT_EQ(read_with_reader(file), 0) << name << editor_test_support::reader_report();
    codewords::Codes_To_Parameters();
    write_with_writer("expected.pcr");
    const kt::Responder quiet({});
    load(std::filesystem::path(file).stem().string());
    ASSERT_TRUE(kt::MenuState(0, editor_main_window::Cmd_Save).enabled) << name << ": read";
    cf::Save_Control_File();
    EXPECT_TRUE(es::File_Saved);
    EXPECT_EQ(read_file(file), read_file("expected.pcr")) << name;
    cf::Load_Control_File();
    cf::Save_Control_File();
    EXPECT_EQ(read_file(file), read_file("expected.pcr")) << name << ": saved twice";
    EXPECT_TRUE(quiet.seen().empty()) << name << ": " << quiet.seen().front().text;
  }
}

}  // namespace

namespace {

// The PbSO4 example with its data file, read into the editor.
class PbSO4 : public ControlFileCommands {
 protected:
  void SetUp() override {
    ControlFileCommands::SetUp();
    copy_example("pbso4/pbso4.pcr");
    copy_example("pbso4/PBSO4.CWN");
    const kt::Responder quiet({});
    load("pbso4");
    ASSERT_TRUE(quiet.seen().empty());
  }
};

// Nba and Nvk in the editor's form: signed Nba; Nvk counting the added -k
// vectors. Saving writes the file's form, any number of times, and leaves the
// editor's form behind.
TEST_F(PbSO4, NegativeBackgroundTypeAndMinusKVectorsKeepTheirForms) {
  Patterns(1).Nba = -3;
  Phases(1).Nvk = 2;
  Phases(1).Nvk_Neg = "Y";
  Phases(1).PVK(1, 1) = 0.5f;
  for (int save = 1; save <= 2; ++save) {
    cf::Save_Control_File();
    ASSERT_TRUE(es::File_Saved);
    EXPECT_EQ(Patterns(1).Nba, -3) << save;
    EXPECT_EQ(Phases(1).Nvk, 2) << save;
    const std::string text = read_file("pbso4.pcr");
    EXPECT_NE(text.find("   1   5  -3   2"), std::string::npos) << save << "\n" << text;
    EXPECT_NE(text.find("1213.0400  -1   0"), std::string::npos) << save;
  }
  cf::Load_Control_File();
  EXPECT_EQ(Patterns(1).Nba, -3) << "the dialogs see the signed value";
  EXPECT_EQ(Phases(1).Nvk, 2);
  EXPECT_FLOAT_EQ(Phases(1).PVK(2, 1), -0.5f);
}

// A control file whose data file is not there opens, with a warning that
// names the file and the place it was looked for; the model keeps its name,
// and the save writes what it writes of the file with its data beside it.
TEST_F(ControlFileCommands, AControlFileWhoseDataFileIsMissingOpensWithAWarningNamingIt) {
  copy_example("pbso4/pbso4.pcr");
  copy_example("pbso4/PBSO4.CWN");
  std::string with_data;
  {
    const kt::Responder quiet({});
    load("pbso4");
    cf::Save_Control_File();
    with_data = read_file("pbso4.pcr");
    ASSERT_TRUE(quiet.seen().empty());
  }
  copy_example("pbso4/pbso4.pcr");
  std::filesystem::remove("PBSO4.CWN");
  const kt::Responder user({kt::Response{.kind = kt::RespondBox}});
  load("pbso4");
  ASSERT_EQ(user.seen().size(), 1u);
  EXPECT_EQ(user.seen()[0].title, "Warning Message");
  EXPECT_EQ(user.seen()[0].icon, QMessageBox::Warning);  // the file opens: a warning, not an error
  const std::string where = (std::filesystem::current_path() / "PBSO4.CWN").lexically_normal().string();
  for (const std::string& said : {std::string("The data file: PBSO4.CWN does not exist! -> Pattern#  1"),
                                  "(looked for as " + where + ")", std::string("a refinement needs it in place")})
    EXPECT_NE(user.seen()[0].text.find(said), std::string::npos) << "[" << user.seen()[0].text << "]";
  EXPECT_EQ(run_dimensions::NUM_PATT, 1);
  EXPECT_EQ(Phases(1).Nat, 5);
  EXPECT_EQ(lsu::trim(run_files::Data_File_Name(1)), "PBSO4");
  cf::Save_Control_File();
  EXPECT_EQ(read_file("pbso4.pcr"), with_data);
}

// A file the reader refuses, or one with more patterns than the editor
// handles, is reported; the model, its unsaved edits and its name stay.
void expect_refused(const std::string& file, const std::string& message) {
  lsu::assign_text(Head.Title, "edited title");
  const kt::Responder user({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file(file)}},
                            {.kind = kt::RespondBox}});
  cf::Open_Control_File();
  ASSERT_EQ(user.seen().size(), 2u) << file;
  EXPECT_NE(user.seen()[1].text.find(message), std::string::npos) << "[" << user.seen()[1].text << "]";
  EXPECT_EQ(user.seen()[1].title, "Error Message");
  EXPECT_EQ(es::Code(), "pbso4") << file;
  EXPECT_EQ(lsu::trim(Head.Title), "edited title") << file;
  EXPECT_EQ(run_dimensions::NUM_PATT, 1);
  EXPECT_EQ(Phases(1).Nat, 5);
  EXPECT_FALSE(es::File_Saved);
}

TEST_F(PbSO4, ControlFileTheReaderRefusesLeavesTheModelAsItWas) {
  write_file("broken.pcr", read_file("pbso4.pcr").substr(0, 900));
  expect_refused("broken.pcr", "The control file ends before its line:     24");
}

TEST_F(PbSO4, ControlFileOfMorePatternsThanTheEditorHandlesIsRefused) {
  pattern_arrays::Pattern_Limit = run_dimensions::Max_Patterns;
  for (int p = 2; p <= 8; ++p) {
    ASSERT_TRUE(pattern_arrays::Copy_Pattern(1));
    ++run_dimensions::NUM_PATT;
  }
  Head.Single_Layout = false;
  write_with_writer("eight.pcr");
  model_reset::Set_Editor_Limits();
  load("pbso4");
  expect_refused("eight.pcr", "eight.pcr holds  8 patterns: the editor handles at most 7.");
}

// Close writes a file not saved and keeps a model that could not be saved;
// New drops the model held without writing it.
TEST_F(PbSO4, CloseSavesWhatWasNotSavedAndNewDropsTheModel) {
  const std::string original = read_file("pbso4.pcr");
  cf::Close_Control_File();
  EXPECT_NE(read_file("pbso4.pcr"), original) << "written back, with its codes numbered";
  EXPECT_EQ(es::Code(), "");
  EXPECT_EQ(run_dimensions::NUM_PATT, 0);
  EXPECT_FALSE(kt::MenuState(0, editor_main_window::Cmd_Save).enabled);

  load("pbso4");
  cf::Save_Control_File();
  write_file("pbso4.pcr", "changed elsewhere");
  cf::Close_Control_File();
  EXPECT_EQ(read_file("pbso4.pcr"), "changed elsewhere") << "saved: Close writes nothing";

  write_file("pbso4.pcr", original);
  load("pbso4");
  cf::New_Control_File();
  EXPECT_EQ(read_file("pbso4.pcr"), original);
  EXPECT_TRUE(es::New_File_Flag);
  EXPECT_EQ(run_dimensions::NUM_PATT, 0);
  EXPECT_EQ(Job_Options.Nph, 0);
  EXPECT_EQ(lsu::trim(Head.Title), "COMM");
  EXPECT_TRUE(kt::MenuState(0, editor_main_window::Cmd_Save).enabled);

  const kt::Responder cancel(std::vector<kt::Response>{{.kind = kt::RespondFile, .confirm = false}});
  cf::Close_Control_File();
  ASSERT_EQ(cancel.seen().size(), 1u);
  EXPECT_TRUE(cancel.seen()[0].save);
  EXPECT_FALSE(es::File_Saved);
  EXPECT_TRUE(kt::MenuState(0, editor_main_window::Cmd_Save).enabled) << "the new model is kept";
}

// Save As: a name chosen writes there; a cancelled dialog writes the file held.
TEST_F(PbSO4, SaveAsWritesTheChosenFileOrTheFileHeld) {
  const kt::Responder user({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("copy.pcr")}},
                            {.kind = kt::RespondFile, .confirm = false}});
  cf::Save_Control_File_As();
  EXPECT_EQ(es::Code(), suite_testing::scratch_file("copy"));
  EXPECT_FALSE(es::File_Saved) << "Save As leaves the flag";
  const std::string copy = read_file("copy.pcr");
  EXPECT_NE(copy.find("P n m a"), std::string::npos);
  write_file("copy.pcr", "");
  cf::Save_Control_File_As();
  EXPECT_EQ(read_file("copy.pcr"), copy);
}

// A model without a phase is not written: the file would be read with one.
TEST_F(PbSO4, AModelWithoutAPhaseIsNotWritten) {
  Job_Options.Nph = 0;
  es::Set_File_Code("nophase");
  const kt::Responder user(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  cf::Save_Control_File();
  ASSERT_EQ(user.seen().size(), 1u);
  EXPECT_NE(user.seen()[0].text.find("nophase.pcr is not written: it needs one phase at least"), std::string::npos)
      << user.seen()[0].text;
  EXPECT_FALSE(es::File_Saved);
  EXPECT_FALSE(std::filesystem::exists("nophase.pcr"));
}

// A file that cannot be written is named in an error box and left as it was.
TEST_F(PbSO4, FailedWriteIsReportedAndCommitsNothing) {
  std::filesystem::create_directory("locked.pcr");
  es::Set_File_Code("locked");
  const kt::Responder user(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  cf::Save_Control_File();
  ASSERT_EQ(user.seen().size(), 1u);
  EXPECT_NE(user.seen()[0].text.find("locked.pcr"), std::string::npos) << user.seen()[0].text;
  EXPECT_FALSE(es::File_Saved);
  EXPECT_TRUE(std::filesystem::is_directory("locked.pcr"));
  EXPECT_EQ(Patterns(1).Nba, 0);
}

}  // namespace

namespace {

// A stop of the refinement modules inside the editor shows its text and
// returns: the editor keeps running with the model it holds.
TEST_F(PbSO4, StopOfTheRefinementModulesIsShownAndReturns) {
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  run_messages::Stop_Warning(" => Error reading the resolution file", 1);
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].title, "Error Message");
  EXPECT_EQ(box.seen()[0].text, " => Error reading the resolution file");
  EXPECT_EQ(Phases(1).Nat, 5);
}

// Reload of a file that cannot be read any more says so and keeps the model.
TEST_F(PbSO4, ReloadOfAFileThatCannotBeReadKeepsTheModel) {
  lsu::assign_text(Head.Title, "edited title");
  write_file("pbso4.pcr", "COMM broken\n");
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  cf::Reload_Control_File();
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_NE(box.seen()[0].text.find("pbso4.pcr"), std::string::npos) << box.seen()[0].text;
  EXPECT_EQ(lsu::trim(Head.Title), "edited title");
  EXPECT_EQ(Phases(1).Nat, 5);
}

}  // namespace

namespace {

TEST_F(PbSO4, PrintWritesTheChosenFileToThePrinter) {
  const std::string pdf = suite_testing::scratch_file("printed.pdf");
  kt::PrintToFile(pdf);
  const kt::Responder user(std::vector<kt::Response>{{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("pbso4.pcr")}}});
  cf::Print_File();
  kt::PrintToFile("");
  ASSERT_EQ(user.seen().size(), 1u);
  EXPECT_EQ(user.seen()[0].title, "Print Quarvel Files");
  EXPECT_EQ(read_file(pdf).substr(0, 5), "%PDF-");
}

}  // namespace
