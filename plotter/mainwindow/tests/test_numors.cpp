// File > Open Vestrand Instrument + Numors on a tree of numor files: the range
// read into profiles in order, the recent-files list, a damaged numor named and
// ending the import, the save-only input file, and that input file run by Numfetch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "instrument_test_support.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_io_numors.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace gt = gui::testing;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;
using plotter_testing::Responses;
using plotter_testing::Steps;
constexpr int dialog = lumq_io_files::Numors_Dialog;

// A J4Q numor: start angle 10, step 0.1, five cells of counts 10 numor + cell.
std::string j4q_numor(int numor) {
  std::vector<int> ints(31, 0);
  ints[7] = 42;
  std::vector<float> reals(50, 0.0f);
  reals[0] = 1000.0f;  // monitor
  reals[1] = 60.0f;
  reals[2] = 10.0f;
  reals[16] = 12.0f;
  reals[17] = 2.52f;
  std::vector<float> counts;
  for (int c = 1; c <= 5; ++c) counts.push_back(static_cast<float>(10 * (numor % 100) + c));
  instrument_test::numor_writer w;
  w.r(numor).a("J4Q exp_name  31-Jan-24 10:00:00").a("numor title").s(1).i(ints).f(reals).f(counts);
  return w.text();
}

// The tree data/001234 .. data/001236; its directory.
std::string numor_tree() {
  for (const int n : {1234, 1235, 1236}) instrument_test::write_file("data/00" + std::to_string(n), j4q_numor(n));
  return (suite_testing::scratch_path() / "data").string();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Plotter, ARangeOfNumorsBecomesProfilesAndADamagedOneEndsTheImport) {
  start();
  const std::string dir = numor_tree();
  Steps steps({{dialog, [&] {
                  gt::TypeText(dialog, 1659, dir);
                  gt::TypeText(dialog, 1661, "1234");
                  gt::TypeText(dialog, 1662, "1236");
                  gt::PressButton(dialog, 1);
                }}});
  ASSERT_TRUE(command(40211));
  ASSERT_TRUE(steps.done());
  ASSERT_EQ(lpr::nprof, 3);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(lsu::trim(lpr::profile_refl(k).source_name), dir + "/00123" + std::to_string(3 + k));
  const auto& p = lpr::profiles(3);
  ASSERT_EQ(p.npts, 5);
  EXPECT_NEAR(p.x(1), 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.y(5), 365.0f);
  EXPECT_EQ(lsu::trim(lumq_initialize::Recent_Files[0]), dir + "/001236");
  EXPECT_EQ(lsu::trim(lumq_initialize::Recent_Files[1]), dir + "/001235");
  EXPECT_TRUE(lumq_io_files::Uniform_Profiles);

  // Numor 1235 damaged (a count that is not a number): its message names it and the import ends
  // there; the numor before it stays, the one after it is not read.
  std::string text = read_file(dir + "/001235");
  text.replace(text.rfind("  0.35300000E+03"), 16, "             abc");
  std::ofstream(dir + "/001235") << text;
  lumq_io_files::Uniform_Profiles = false;
  Steps again({{dialog, [&] {
                  gt::TypeText(dialog, 1659, dir);
                  gt::TypeText(dialog, 1661, "1234");
                  gt::TypeText(dialog, 1662, "1236");
                  gt::PressButton(dialog, 1);
                }}});
  gt::Responder box(Responses{{.kind = gt::RespondBox}});
  ASSERT_TRUE(command(40211));
  ASSERT_TRUE(again.done());
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_NE(box.seen()[0].text.find(dir + "/001235"), std::string::npos) << box.seen()[0].text;
  ASSERT_EQ(lpr::nprof, 1);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_name), dir + "/001234");
  EXPECT_EQ(lsu::trim(lumq_initialize::Recent_Files[0]), dir + "/001234");
  EXPECT_FALSE(lumq_io_files::Uniform_Profiles);
}

TEST_F(Plotter, TheSaveOnlyInputFileRunsThroughNumfetch) {
  write("p.xy", {"p", "10 1", "20 2", "30 1"});
  start({"p.xy"});
  const std::string dir = numor_tree();
  Steps steps({{dialog, [&] {
                  gt::TypeText(dialog, 1659, dir);
                  gt::TypeText(dialog, 1661, "1234");
                  gt::TypeText(dialog, 1662, "1236");
                  gt::ClickCheck(dialog, 1680);
                  gt::ClickCheck(dialog, 1675);
                  gt::TypeText(dialog, 1676, "run");
                  gt::ClickCheck(dialog, 1683);
                  gt::PressButton(dialog, 1);
                }}});
  gt::Responder box(Responses{{.kind = gt::RespondBox}});
  ASSERT_TRUE(command(40211));
  ASSERT_TRUE(steps.done());
  EXPECT_EQ(lpr::nprof, 1);  // nothing read; the profile loaded before stays
  const std::string line = "-ins J4Q -dir \"" + dir + "\" -num 1234    1236 -nor 10000.00 -fmt 1 -cod \"run\" -add";
  EXPECT_EQ(read_file(suite_testing::scratch_path() / "numfetch.inp"), line + "\n");
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Input File for Numfetch: numfetch.inp has been created \rThe written command line is: \r" + line);

  QProcess numfetch;
  numfetch.setWorkingDirectory(QString::fromStdString(suite_testing::scratch_path().string()));
  numfetch.start(NUMFETCH_PROGRAM, QStringList{"-fil", "numfetch.inp"});
  numfetch.closeWriteChannel();
  ASSERT_TRUE(numfetch.waitForFinished(20000));
  EXPECT_EQ(numfetch.exitCode(), 0) << numfetch.readAllStandardOutput().toStdString();
  // The three numors added into one file, normalised to the monitor 10000 from 3000.
  std::istringstream xys(read_file(suite_testing::scratch_path() / "run_0001.xys"));
  std::vector<std::vector<double>> points;
  for (std::string l; std::getline(xys, l);) {
    std::istringstream values(l);
    std::vector<double> v;
    for (double x; values >> x;) v.push_back(x);
    if (v.size() == 3 && l.find_first_not_of(" 0123456789.-+Ee") == std::string::npos) points.push_back(v);
  }
  ASSERT_EQ(points.size(), 5u);
  for (int c = 1; c <= 5; ++c) {
    const double added = (340 + c) + (350 + c) + (360 + c);
    EXPECT_NEAR(points[c - 1][1], added * 10000.0 / 3000.0, 1e-2) << c;
  }

  // TOVRA is passed as its first four characters; a monitor of 99 or less is not written.
  Steps again({{dialog, [&] {
                  gt::ChooseOption(dialog, 1664, 6);
                  gt::TypeText(dialog, 1661, "5");
                  gt::TypeText(dialog, 1662, "7");
                  gt::TypeText(dialog, 1668, "99");
                  gt::ClickCheck(dialog, 1680);
                  gt::PressButton(dialog, 1);
                }}});
  gt::Responder box2(Responses{{.kind = gt::RespondBox}});
  ASSERT_TRUE(command(40211));
  ASSERT_TRUE(again.done());
  EXPECT_EQ(read_file(suite_testing::scratch_path() / "numfetch.inp"), "-ins TOVR -dir \"\" -num 5       7 -fmt 1\n");
}

// The numors of the tree compressed (gzip content under the ".Z" name), the plain files gone.
void compress_tree(const std::string& dir) {
  for (const int n : {1234, 1235, 1236})
    ASSERT_EQ(QProcess::execute("gzip", QStringList{"-S", ".Z", QString::fromStdString(dir + "/00" + std::to_string(n))}), 0);
}

// The dialog's answers for the compressed numors 1234 to 1236 of the directory.
Steps compressed_range(const std::string& dir) {
  return Steps({{dialog, [dir] {
                   gt::TypeText(dialog, 1659, dir);
                   gt::TypeText(dialog, 1661, "1234");
                   gt::TypeText(dialog, 1662, "1236");
                   gt::ClickCheck(dialog, 1021);
                   gt::PressButton(dialog, 1);
                 }}});
}

// Compressed numors with the decompression program of the preferences as the program starts:
// each is decompressed in a folder of its own in the scratch directory (here the data folder
// itself) and read; the compressed numors stay and nothing else is left behind.
TEST_F(Plotter, CompressedNumorsAreReadAndTheirFilesKept) {
  start();
  const std::string dir = numor_tree();
  compress_tree(dir);
  setenv("TEMP", dir.c_str(), 1);
  Steps steps = compressed_range(dir);
  gt::Responder box(Responses{{.kind = gt::RespondBox}});
  ASSERT_TRUE(command(40211));
  unsetenv("TEMP");
  ASSERT_TRUE(steps.done());
  for (const auto& seen : box.seen()) ADD_FAILURE() << seen.text;
  ASSERT_EQ(lpr::nprof, 3);
  EXPECT_FLOAT_EQ(lpr::profiles(3).y(5), 365.0f);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_name), dir + "/001234.Z");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"001234.Z", "001235.Z", "001236.Z"}));
}

// Compressed numors with no scratch directory in the environment: the message, then the first
// numor is looked for under its decompressed name without a directory, its reader's message ends
// the import, and the compressed numors stay as they were.
TEST_F(Plotter, CompressedNumorsWithoutAScratchDirectoryEndTheImportWithTheReadersMessage) {
  start();
  const std::string dir = numor_tree();
  compress_tree(dir);
  // The environment's scratch directories are put back when the test ends.
  struct Unset {
    std::string name;
    std::optional<std::string> kept;
    explicit Unset(const char* n) : name(n) {
      if (const char* v = std::getenv(n)) kept = v;
      unsetenv(n);
    }
    ~Unset() {
      if (kept) setenv(name.c_str(), kept->c_str(), 1);
    }
  } temp("TEMP"), tmp("TMP"), profile("USERPROFILE");
  Steps steps = compressed_range(dir);
  gt::Responder box(Responses{{.kind = gt::RespondBox}, {.kind = gt::RespondBox}, {.kind = gt::RespondBox}});
  ASSERT_TRUE(command(40211));
  ASSERT_TRUE(steps.done());
  ASSERT_EQ(box.seen().size(), 2u);
  EXPECT_EQ(box.seen()[0].text, "No temporary directory was found in your system");
  EXPECT_EQ(box.seen()[1].text.rfind("ERROR reading the numor " + dir + "/001234.Z\r", 0), 0u) << box.seen()[1].text;
  EXPECT_GT(box.seen()[1].text.size(), ("ERROR reading the numor " + dir + "/001234.Z\r").size());
  EXPECT_EQ(lpr::nprof, 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"001234.Z", "001235.Z", "001236.Z"}));
}

TEST(NumorPaths, TheInstrumentIsTheFolderAfterADataOrCycleFolder) {
  const struct {
    const char* path;
    const char* instrument;
  } cases[] = {{"/store/data/j4q/012345", "j4q"},    {"/store/data-1/J5Q/012345", "J5Q"},
               {"/store/123/J53/000001", "J53"},     {"/store/000/J53/000001", ""},
               {"/store/1234/J53/000001", ""},       {"/store/data/TOVRA-x/000001", "TOVR"},
               {"/home/user/numors/000001", ""},     {"/store/data", ""}};
  for (const auto& c : cases) EXPECT_EQ(lumq_io_files::Instrument_From_Path(c.path), c.instrument) << c.path;
}

// The numors store/data/j4q/001234 .. 001236; their directory.
std::string j4q_store() {
  for (const int n : {1234, 1235, 1236}) instrument_test::write_file("store/data/j4q/00" + std::to_string(n), j4q_numor(n));
  return (suite_testing::scratch_path() / "store" / "data" / "j4q").string();
}

// The profiles read are the numors 001236, 001234, 001235 in that order, as the recent files.
void expect_chosen_order() {
  ASSERT_EQ(lpr::nprof, 3);
  const char* order[] = {"001236", "001234", "001235"};
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(lsu::trim(lpr::profile_refl(k).source_name), order[k - 1]) << k;
  EXPECT_FLOAT_EQ(lpr::profiles(1).y(1), 361.0f);
  EXPECT_EQ(lsu::trim(lumq_initialize::Recent_Files[0]), "001235");
  EXPECT_EQ(lsu::trim(lumq_initialize::Recent_Files[2]), "001236");
}

TEST_F(Plotter, NumorFilesChosenTogetherBecomeProfilesInTheirOrder) {
  start();
  const std::string dir = j4q_store();
  gt::Responder files(Responses{{.kind = gt::RespondFile, .paths = {dir + "/001236", dir + "/001234", dir + "/001235"}}});
  ASSERT_TRUE(command(40212));
  expect_chosen_order();
}

// The file dialog reads its listing in the background; when the listing comes in after the
// choice is confirmed but before the dialog has closed (a busy machine), the order stays.
TEST_F(Plotter, TheOrderOfNumorsChosenTogetherHoldsWhenTheListingComesInLate) {
  start();
  const std::string dir = j4q_store();
  bool listed = false, answered = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (answered || !files || !files->isVisible()) return;
    answered = true;
    auto* model = files->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& loaded) {
      listed = listed || loaded.toStdString() == dir;
    });
    gt::ChooseInFileDialog(*files, {dir + "/001236", dir + "/001234", dir + "/001235"});
    QElapsedTimer waited;
    waited.start();
    while (!listed && waited.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  });
  answer.start(5);
  ASSERT_TRUE(command(40212));
  EXPECT_TRUE(listed);
  expect_chosen_order();
}

TEST_F(Plotter, APathThatDoesNotTellAsksForTheInstrument) {
  start();
  const std::string path = instrument_test::write_file("numors/001234", j4q_numor(1234));
  std::vector<std::string> types, names;
  constexpr int d = lumq_io_files::Instrument_Dialog;
  const auto shows = [](int field, const std::string& text) {
    return [field, text] { return gt::FieldText(d, field) == text; };
  };
  // A change of the group puts its types and the names of its first type; a change of the type its names.
  Steps steps({{d, [] { gt::ChooseOption(d, 1642, 4); }},
               {d, [&] {
                  types.push_back(gt::FieldText(d, 1643));
                  names.push_back(gt::FieldText(d, 1644));
                  gt::ChooseOption(d, 1642, 1);
                }, shows(1643, "Three-axis Spectrometers")},
               {d, [] { gt::ChooseOption(d, 1643, 2); }, shows(1643, "Powder Diffractometers")},
               {d, [&] {
                  gt::ChooseOption(d, 1644, 8);
                  names.push_back(gt::FieldText(d, 1644));
                  gt::PressButton(d, 1);
                }, shows(1644, "J41")}});
  gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {path}}, {.kind = gt::RespondBox}});
  ASSERT_TRUE(command(40212));
  ASSERT_TRUE(steps.done());
  EXPECT_EQ(types, std::vector<std::string>{"Three-axis Spectrometers"});
  EXPECT_EQ(names, (std::vector<std::string>{"UX4", "SwiftCrossing"}));
  // Swif is no powder instrument: the numor is named in the message and nothing is loaded.
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_NE(answers.seen()[1].text.find(path), std::string::npos) << answers.seen()[1].text;
  EXPECT_EQ(lpr::nprof, 0);
}

// The text of the header viewer once it is open; the viewer is then closed.
std::string viewed_headers(const std::function<bool(int)>& command) {
  std::string text;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&text, poll] {
    if (lumq_io_files::Header_Viewer_Window == 0) return;
    text = gt::EditorText(lumq_io_files::Header_Viewer_Window);
    gt::RequestClose(lumq_io_files::Header_Viewer_Window);
    poll->stop();
  });
  poll->start(10);
  EXPECT_TRUE(command(40210));
  delete poll;
  return text;
}

TEST_F(Plotter, TheHeadersOfTheChosenNumorsAreShownAndTheirFileDeleted) {
  start();
  const auto run = [](int id) { return command(id); };
  // The start directory is taken once a program run: in this test's own scratch directory.
  lumq_io_files::Numor_Start_Dir = suite_testing::scratch_path().string() + "/";
  for (const int n : {1234, 1235}) instrument_test::write_file("store/data/J4Q/00" + std::to_string(n), j4q_numor(n));
  const std::string dir = (suite_testing::scratch_path() / "store" / "data" / "J4Q").string();
  {
    gt::Responder files(Responses{{.kind = gt::RespondFile, .paths = {dir + "/001234", dir + "/001235"}}});
    const std::string text = viewed_headers(run);
    EXPECT_NE(text.find("NUMOR: "), std::string::npos) << text;
    const std::size_t first = text.find("1234"), second = text.find("1235");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "headerinfo.tmp"));
  }
  {
    // An instrument whose numors are not read here: said so, and the (empty) listing shown.
    const std::string path = instrument_test::write_file("store/data/UX4/000001", j4q_numor(1));
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {path}}, {.kind = gt::RespondBox}});
    EXPECT_EQ(viewed_headers(run), "");
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text, "Impossible to read Numor of Instrument UX4");
  }
  {
    // A damaged numor: its name in the message, no viewer.
    const std::string path = instrument_test::write_file("store/data/J4Q/000002", "not a numor\n");
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {path}}, {.kind = gt::RespondBox}});
    ASSERT_TRUE(command(40210));
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_NE(answers.seen()[1].text.find(path), std::string::npos) << answers.seen()[1].text;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "headerinfo.tmp"));
  }
}

}  // namespace
