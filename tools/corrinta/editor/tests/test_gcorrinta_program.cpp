// The program gcorrinta started as its own process on the X server the test
// runs under, driven by the kit's event script from its start to its exit:
// the file of its command line, Run, which starts Corrinta and shows its
// listing, Save under a new name, and a start on a file that is not there or
// that holds no line of a control file.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;

// Runs the editor in the scratch folder with the script and the arguments, HOME the scratch folder.
suite_testing::scripted_run run_scripted(const std::string& script, const std::vector<std::string>& args) {
  return suite_testing::run_scripted(GCORRINTA_PROGRAM, script, args, {"HOME=" + suite_testing::scratch_path().string()});
}

// The number of pixels that differ from the colour of the picture's top left corner.
int inked(const std::string& png) {
  const QImage picture(QString::fromStdString(png));
  if (picture.isNull()) return 0;
  const QColor background = picture.pixelColor(0, 0);
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y) != background;
  return n;
}

TEST(GcorrintaProgram, RunsCorrintaOnItsFileShowsTheListingAndSavesUnderANewName) {
  const fs::path folder = suite_testing::scratch_path() / "crystal";
  fs::create_directories(folder);
  fs::copy_file(std::string(EDITOR_TEST_DATA) + "/pbso4.red", folder / "pbso4.red");
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_all.hkl", folder / "pbso4_all.hkl");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait window 0\n"
                                        "grab window 0 " + shots + "form.png\n"
                                        "command 0 40008\n"
                                        "wait window \"Corrinta Text Editor\"\n"
                                        "grab window \"Corrinta Text Editor\" " + shots + "listing.png\n"
                                        "close window \"Corrinta Text Editor\"\n"
                                        "text 102 1002 \"PbSO4 saved again\"\n"
                                        "command 0 40005\n"
                                        "file again.red\n"
                                        "command 0 40007\n"
                                        "wait exit\n",
                                        {(folder / "pbso4.red").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // Corrinta ran in the folder of the file
  EXPECT_NE(read_file(folder / "pbso4.out").find(" Control file: pbso4.red"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "pbso4.int"));
  EXPECT_GT(inked(shots + "form.png"), 20000);
  EXPECT_GT(inked(shots + "listing.png"), 5000);
  const std::string saved = read_file(folder / "again.red");
  EXPECT_EQ(saved.substr(0, saved.find("CELL")), "TITLE PbSO4 saved again\nINPFIL pbso4_all.hkl\nOUTFIL again\n");
}

TEST(GcorrintaProgram, AStartFileThatIsNotThereIsSaidSoAndEndsTheProgram) {
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                        "wait dialog \"Error Message\"\n"
                                        "button \"Error Message\" 1\n"
                                        "wait exit\n",
                                        {"missing"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, 3) << run.output;  // the script was carried out
}

TEST(GcorrintaProgram, AStartFileOfNoControlFileLineIsSaidSoAndEndsTheProgram) {
  std::ofstream(suite_testing::scratch_file("garbage.red"), std::ios::binary) << std::string("\x7f\x45\x4c\x46\x02\x01", 6)
                                                                              << "\nno keyword here\n";
  const std::string shot = suite_testing::scratch_file("box.png");
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                                       "wait dialog \"Error Message\"\n"
                                                       "grab dialog \"Error Message\" " + shot + "\n"
                                                       "button \"Error Message\" 1\n"
                                                       "wait exit\n",
                                                       {"garbage.red"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, 3) << run.output;  // the script was carried out
  EXPECT_GT(inked(shot), 500);
}

}  // namespace
