// Loading a structure file into a new job: the name the file dialog proposes,
// the job's code and the last directory taken from the file chosen, the
// imported model, and Cancel changing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control_model.h"
#include "editor_sections.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
using namespace control_model;
using editor_test_support::write_file;

class StructureLoading : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    editor_main_window::Open_Main_Window();
  }
  static kt::Response choose(const std::string& path) {
    return {.kind = kt::RespondFile, .paths = {path}};
  }
};

TEST_F(StructureLoading, FreeFormatFileBecomesTheJob) {
  std::filesystem::create_directories("in.dir");
  write_file("in.dir/spinel", "Title  Spinel\ncell 8.08 8.08 8.08 90 90 90\nspgr F d -3 m\natom Mg1 Mg 0.125 0.125 0.125\n"
                              "atom O1 O 0.26 0.26 0.26 0.5\n");
  const std::string folder = suite_testing::scratch_file("in.dir");
  std::filesystem::create_directories("last");
  const std::string last = suite_testing::scratch_file("last");
  lsu::set_text(editor_settings::LastDirectory, last);
  const kt::Responder file(std::vector<kt::Response>{choose(folder + "/spinel")});
  editor_sections::Load_Ascii_Dialog();
  ASSERT_EQ(file.seen().size(), 1u);
  EXPECT_EQ(file.seen()[0].directory, last) << "the last directory proposed";
  EXPECT_EQ(Phases(1).Nat, 2);
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "F d -3 m");
  EXPECT_EQ(lsu::trim(editor_settings::LastDirectory), folder);
  // A name without extension stays whole: the dot of its folder does not cut it.
  EXPECT_EQ(editor_state::Code(), folder + "/spinel");
}

TEST_F(StructureLoading, CancelChangesNothing) {
  lsu::set_text(editor_settings::LastDirectory, "/kept");
  editor_state::Set_File_Code("job");
  Job_Options.Nph = 2;
  for (void (*load)() : {editor_sections::Load_Cif_Dialog, editor_sections::Load_Shelx_Dialog,
                         editor_sections::Load_Ascii_Dialog}) {
    const kt::Responder file(std::vector<kt::Response>{{.kind = kt::RespondFile, .confirm = false}});
    load();
    EXPECT_EQ(file.seen().size(), 1u);
    EXPECT_EQ(lsu::trim(editor_settings::LastDirectory), "/kept");
    EXPECT_EQ(editor_state::Code(), "job");
    EXPECT_EQ(Job_Options.Nph, 2);
  }
}

// With no last directory the dialog starts where the editor works, not at the root.
TEST_F(StructureLoading, ShelxProposesTheLastDirectoryOrNoName) {
  struct Case {
    std::string directory, shown;
  };
  std::filesystem::create_directories("last");
  const std::string last = suite_testing::scratch_file("last");
  for (const Case& c : {Case{"", std::filesystem::current_path().string()}, Case{last, last}}) {
    lsu::set_text(editor_settings::LastDirectory, c.directory);
    const kt::Responder file(std::vector<kt::Response>{{.kind = kt::RespondFile, .confirm = false}});
    editor_sections::Load_Shelx_Dialog();
    ASSERT_EQ(file.seen().size(), 1u);
    EXPECT_EQ(file.seen()[0].directory, c.shown) << c.directory;
    EXPECT_EQ(file.seen()[0].proposed, "");
  }
}

}  // namespace
