// Buffer files from the File menu: a list of data files with its header of
// comments and titles read in one format, the files named bare taken from the
// buffer's own folder, a list written from the data profiles and read back to
// the same profiles, an unreadable listed file emptying the store, and a
// buffer re-opened from the recent-files menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace gt = gui::testing;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;
using plotter_testing::Responses;

// A free-format data file of twelve points with its title after the range.
void write_free(const fs::path& path, const std::string& title, float scale) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  out << "10.0 0.1 11.1 " << title << "\n";
  for (int i = 1; i <= 12; ++i) out << " " << scale * i;
  out << "\n";
}

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class Buffers : public Plotter {
 protected:
  // Opens a buffer file through the File menu in the free format (the first of dialog 104).
  static void open_buffer(const fs::path& path) {
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {path.string()}}, {.kind = gt::RespondDialog, .button = 1}});
    ASSERT_TRUE(command(40015));
    EXPECT_EQ(answers.pending(), 0);
  }
};

TEST_F(Buffers, BufferFilesLoadTheirListAndAreWrittenFromTheDataProfiles) {
  const fs::path here = fs::current_path();
  write_free(here / "sub" / "a.dat", "ABC COMM T=300K", 1.0f);
  write_free(here / "buf" / "b.dat", "second", 2.0f);
  write_free(here / "buf" / "c.dat", "after the blank line", 3.0f);
  const fs::path buffer = here / "buf" / "series.buf";
  write(buffer.string(), {"! a comment", "  TITLE Heating series", (here / "sub" / "a.dat").string(), "b.dat", "",
                          "c.dat"});
  start();
  open_buffer(buffer);
  ASSERT_EQ(lpr::nprof, 2);
  EXPECT_EQ(lsu::trim(lumq_preferences::Prefs.G2D_Title_Multi), "Heating series");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_name), "a.dat");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_dir), (here / "sub").string());
  EXPECT_EQ(lsu::trim(lpr::profiles(1).title), "T=300K");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(2).source_name), "b.dat");
  EXPECT_TRUE(lsu::is_blank(lpr::profile_refl(2).source_dir));  // a bare name keeps a blank folder
  EXPECT_FLOAT_EQ(lpr::profiles(2).y(12), 24.0f);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(2).kind), "DATA");
  EXPECT_EQ(lsu::trim(lumq_initialize::Recent_Files[0]), buffer.string());

  // Only the data profiles are written; the bare name reads back from the buffer's folder.
  ASSERT_TRUE(command(40102));  // a copy of profile 1
  ASSERT_EQ(lpr::nprof, 3);
  const fs::path saved = here / "buf" / "saved.buf";
  {
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {saved.string()}}});
    ASSERT_TRUE(command(40009));
  }
  EXPECT_EQ(lines_of(saved), (std::vector<std::string>{(here / "sub" / "a.dat").string(), "/b.dat"}));
  {
    // No to replacing it writes nothing.
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {saved.string()}}, {.kind = gt::RespondBox, .button = 2}});
    ASSERT_TRUE(command(40009));
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].title, "Over Write BUF file?");
  }
  ASSERT_TRUE(command(40019));  // reset
  open_buffer(saved);
  ASSERT_EQ(lpr::nprof, 2);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_name), "a.dat");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(2).source_name), "b.dat");
  EXPECT_FLOAT_EQ(lpr::profiles(2).y(12), 24.0f);

  // Re-opened from the recent-files menu, the buffer appends its profiles again.
  EXPECT_EQ(lsu::trim(lumq_initialize::Recent_Files[0]), saved.string());
  {
    gt::Responder answers(Responses{{.kind = gt::RespondDialog, .button = 1}});
    ASSERT_TRUE(command(40038));
  }
  EXPECT_EQ(lpr::nprof, 4);
}

TEST_F(Buffers, AnUnreadableListedFileEmptiesTheStore) {
  const fs::path here = fs::current_path();
  write_free(here / "one.dat", "one", 1.0f);
  write((here / "broken.buf").string(), {"one.dat", "missing.dat", "one.dat"});
  write("first.xy", {"first", "10 1", "11 2", "12 3"});
  start({"first.xy"});
  ASSERT_EQ(lpr::nprof, 1);
  gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {(here / "broken.buf").string()}},
                                  {.kind = gt::RespondDialog, .button = 1},
                                  {.kind = gt::RespondBox}});
  ASSERT_TRUE(command(40015));
  ASSERT_EQ(answers.seen().size(), 3u);
  EXPECT_EQ(answers.seen()[2].text.rfind("ERROR Opening file: missing.dat\r", 0), 0u) << answers.seen()[2].text;
  EXPECT_EQ(lpr::nprof, 0);
}

}  // namespace
