// lumeo's crystallographic tools through its dispatcher: the hkl lists against
// the Miller sets of an independent crystallographic package, the space-group
// reports against its group tables, the cell volumes against its unit cells,
// the molecular weights against published molar masses.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "lmo_tools.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "read_pcr.h"
#include "second_kit_testing.h"
#include "suite_testing.h"
#include "tools_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace skt = second_kit::testing;
namespace lt = lmo_tools;

// Types the lines, one each time the program waits for an answer in the window that handle
// names; before typing line k it calls before(k).
class LineFeeder {
 public:
  // The window is given as a function because the command opens it after the feeder is built, so
  // its number is not known yet. The command blocks while it waits for input, and the timer gets
  // its turn from the event loop that runs meanwhile.
  LineFeeder(std::function<int()> handle, std::vector<std::string> lines, std::function<void(std::size_t)> before = {})
      : handle_(std::move(handle)), lines_(std::move(lines)), before_(std::move(before)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(2);
  }
  // Comparing this with the number of lines given shows whether the dialogue asked for all of them
  // or ended early.
  std::size_t typed() const { return next_; }

 private:
  // A tick that finds no window, no visible input or no new text does nothing, and the next tick
  // tries again.
  void Poll() {
    if (next_ >= lines_.size()) return;
    QWidget* window = skt::WindowWidget(handle_());
    if (!window) return;
    auto* input = window->findChild<QLineEdit*>();
    // After a line is typed, the window must show more text than it did at that moment before the
    // next one follows. Otherwise a quick tick could type two answers to one question.
    const std::size_t shown = skt::TextLines(handle_()).size();
    if (!input || !input->isVisible() || (typed_once_ && shown <= shown_at_type_)) return;
    // The callback runs before the text is entered, so it still sees what the window shows in
    // reply to the previous answer.
    if (before_) before_(next_);
    // The count, the flag and next_ are all updated before the signal is emitted, so a tick that
    // arrives while the answer is being handled does not type the same line again.
    shown_at_type_ = shown;
    typed_once_ = true;
    input->setText(QString::fromStdString(lines_[next_++]));
    emit input->returnPressed();
  }
  std::function<int()> handle_;
  std::vector<std::string> lines_;
  std::function<void(std::size_t)> before_;
  QTimer timer_;
  std::size_t next_ = 0, shown_at_type_ = 0;
  // Lets the first line go in however much text the window shows, since there is no earlier count
  // to compare with.
  bool typed_once_ = false;
};

// Tests start commands by number through run, answer the dialogs with responders or a LineFeeder,
// and then check the message, the module variables or the files written.
class LumeoTools : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUARVEL");
    lumeo_tools_testing::start_lumeo(suite_testing::scratch_path().string());
    // The hkl dialog proposes the values of its last use, so they are cleared here to keep one
    // test from feeding the next.
    lt::hkl_gen_module = {};
    // Zero stands for no window; a test below relies on it to see that none was opened.
    lt::spg_report_window = lt::spg_prompt_window = lt::mw_window = 0;
    lp::cell_parameters = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
  }
  void TearDown() override { lumeo_tools_testing::stop_lumeo(); }
  void run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
  // The tests name gen_hkl.out, sg.out and job.pcr without a folder, so these are looked for in
  // the working directory.
  suite_testing::in_scratch_dir here_;
};

// A file that cannot be opened gives an empty list, so callers check the size before they index.
std::vector<std::string> file_lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The reflection lines of gen_hkl.out: number, h, k, l, multiplicity, stl, d, 2theta.
struct listed {
  int n, h, k, l, mult;
  double stl, d, tt;
};
std::vector<listed> reflections() {
  std::vector<listed> out;
  const auto lines = file_lines("gen_hkl.out");
  // The first 15 lines are the heading. A later line that does not hold all eight numbers is left
  // out.
  for (std::size_t i = 15; i < lines.size(); ++i) {
    listed r{};
    std::istringstream in(lines[i]);
    if (in >> r.n >> r.h >> r.k >> r.l >> r.mult >> r.stl >> r.d >> r.tt) out.push_back(r);
  }
  return out;
}

// A stream writes six significant digits by default: 1.5406 stays as it is, but 123.4567 would
// reach the dialog as 123.457.
std::string f(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// The hkl dialog answered: cell, wavelength, range and the group's line, then OK.
skt::ItemAnswer hkl_answer(const std::array<double, 6>& cell, double wave, double low, double high, int group,
                           std::function<void(QDialog*)> look = {}) {
  skt::ItemAnswer a{.look = std::move(look)};
  // The six cell fields are the even items from 4 to 14, so gamma, with k = 5, is item 14.
  for (int k = 0; k < 6; ++k) a.texts.push_back({4 + 2 * k, f(cell[std::size_t(k)])});
  a.texts.insert(a.texts.end(), {{16, f(wave)}, {18, f(low)}, {20, f(high)}});
  // The position in the list equals the space group number: 194 selects P 63/m m c.
  a.positions = {{22, group}};
  a.clicks = {23};
  return a;
}

// Each case in the data file holds the word case, the group number, six cell values, the
// wavelength, the range and a count, followed by that many pairs of 2theta and multiplicity.
TEST_F(LumeoTools, HklListsEqualTheMillerSetsOfTheOracle) {
  std::ifstream in(fs::path(SUITE_TEST_DATA) / "hkl_cases.txt");
  std::string word;
  int cases = 0;
  while (in >> word) {
    // If a count does not fit its pairs, the reading gets out of step, and this stops the test
    // there instead of comparing wrong numbers.
    ASSERT_EQ(word, "case");
    int number = 0, count = 0;
    std::array<double, 6> cell{};
    double wave = 0, low = 0, high = 0;
    in >> number >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5] >> wave >> low >> high >> count;
    std::vector<std::pair<double, int>> expected;
    expected.resize(std::size_t(count));
    for (auto& [tt, m] : expected) in >> tt >> m;
    SCOPED_TRACE("group " + std::to_string(number));
    {
      skt::ItemResponder responder({hkl_answer(cell, wave, low, high, number)});
      run(1006);
    }
    EXPECT_NE(lp::message.find("hkl list stored in the "), std::string::npos) << lp::message;
    const std::vector<listed> got = reflections();
    ASSERT_EQ(got.size(), expected.size());
    // Marks the listed reflections already matched, so that two expected entries cannot both be
    // satisfied by one line.
    std::vector<bool> used(got.size());
    // Angle alone is not enough for a match: in a cubic cell 333 and 511 share one 2theta but can
    // differ in multiplicity. Three decimals mean a rounding error of up to 0.0005, and the
    // tolerance of 0.0006 leaves a little room above that.
    for (const auto& [tt, m] : expected) {
      bool found = false;
      // The file gives 2theta with three decimals.
      for (std::size_t i = 0; i < got.size() && !found; ++i)
        if (!used[i] && got[i].mult == m && std::fabs(got[i].tt - tt) <= 6e-4) used[i] = found = true;
      EXPECT_TRUE(found) << "2theta " << tt << " multiplicity " << m;
    }
    for (std::size_t i = 1; i < got.size(); ++i) EXPECT_LE(got[i - 1].stl, got[i].stl) << "sorted by stl";
    EXPECT_EQ(file_lines("gen_hkl_out.txt").size(), got.size() + 15);
    ++cases;
  }
  // If the data file were missing, the loop would not run and nothing would be compared; the count
  // makes that a failure.
  EXPECT_EQ(cases, 8);
}

TEST_F(LumeoTools, HklListTakesTheLatticeOfTheGroupAndRepairsTheRange) {
  {
    // Group 221 is cubic, so the typed axes 4, 5 and 6 conflict with it, and the list must use a
    // for all three.
    skt::ItemResponder responder({hkl_answer({4, 5, 6, 90, 90, 90}, 1.5406, 0, 180, 221)});
    run(1006);
  }
  auto lines = file_lines("gen_hkl.out");
  ASSERT_GT(lines.size(), 15u);
  EXPECT_EQ(lines[8], " Cell parameters:    4.00000   4.00000   4.00000");
  // For 1 0 0 with a = 4, stl is 1 / (2 x 4) = 0.125, and 2theta is twice the arcsine of 1.5406 x
  // 0.125, which is 22.206 degrees.
  EXPECT_EQ(lines[15], "     1    1   0   0     6       0.12500     4.00000         22.206");
  EXPECT_EQ(file_lines("gen_hkl_out.txt")[15], " 22.206   (   1   0   0)");
  EXPECT_EQ(lp::cell_parameters[1], 5.0f) << "the current cell keeps the values as typed";

  // Hexagonal: gamma becomes 120 in the list, the current cell keeps 90; a maximum of 0 is 180,
  // and a reversed range becomes 0 to 180.
  for (const auto& [low, high] : {std::pair{0.0, 0.0}, std::pair{50.0, 40.0}}) {
    {
      // The typed b of 3.3 also conflicts with the hexagonal group 194 and must be replaced by a,
      // 3.2.
      skt::ItemResponder responder({hkl_answer({3.2, 3.3, 5.2, 90, 90, 90}, 1.5406, low, high, 194)});
      run(1006);
    }
    lines = file_lines("gen_hkl.out");
    EXPECT_EQ(lines[9], " Cell angles:       90.00000  90.00000 120.00000");
    EXPECT_EQ(lines[8], " Cell parameters:    3.20000   3.20000   5.20000");
    EXPECT_EQ(lines[5], " 2theta_min:     0.00000");
    EXPECT_EQ(lines[6], " 2theta_max:   180.00000");
    EXPECT_EQ(lines[7], " Space group: P 63/m m c          ");
    EXPECT_EQ(lp::cell_parameters[5], 90.0f);
  }

  // A second use shows the title, range and group of the first; a cell value below 1e-6 ends
  // the command without a file.
  {
    skt::ItemAnswer titled = hkl_answer({4, 4, 4, 90, 90, 90}, 1.5406, 10, 60, 225);
    titled.texts.push_back({2, "NaCl type"});
    skt::ItemResponder responder({titled});
    run(1006);
  }
  // The first use wrote this file, so it has to go before its absence can show that the second use
  // ended early.
  fs::remove("gen_hkl.out");
  std::string title, group, high;
  {
    // The title and the maximum are read from the dialog as proposed; just the cell value a is
    // typed, as 0, to force the refusal.
    skt::ItemResponder responder({{.look =
                                       [&](QDialog* d) {
                                         title = skt::ItemWidget(d, 2)->property("text").toString().toStdString();
                                         high = skt::ItemWidget(d, 20)->property("text").toString().toStdString();
                                       },
                                   .texts = {{4, "0"}},
                                   .clicks = {23}}});
    run(1006);
  }
  EXPECT_EQ(title, "NaCl type");
  // Compared as a number, so the format in which the field shows 60 does not matter.
  EXPECT_EQ(std::stod(high), 60.0) << high;
  EXPECT_EQ(lt::hkl_gen_module.spg_number, 225);
  EXPECT_FALSE(fs::exists("gen_hkl.out"));
}

// The value after the label in the first line holding it.
std::string value(const std::vector<std::string>& lines, const std::string& label) {
  // Returns what follows the label, without the blanks around it. A label that is not found gives
  // (none), which keeps it apart from a label with nothing after it.
  for (const auto& l : lines)
    if (auto at = l.find(label); at != std::string::npos)
      return macros::trimmed(macros::left_adjusted(l.substr(at + label.size())));
  return "(none)";
}

TEST_F(LumeoTools, SpaceGroupReportsEqualTheGroupTablesOfTheOracle) {
  std::ifstream in(fs::path(SUITE_TEST_DATA) / "sg_cases.txt");
  struct group_case {
    std::string symbol, laue;
    int number = 0, multiplicity = 0;
  };
  std::vector<group_case> cases;
  for (std::string l; std::getline(in, l);) {
    group_case c;
    // The symbol stands in quotes because it contains blanks. The search starts at 1 to pass the
    // opening quote, so a line starting with "P n m a" has its closing quote at 8 and yields the 7
    // characters between.
    const auto q = l.find('"', 1);
    c.symbol = l.substr(1, q - 1);
    std::istringstream(l.substr(q + 1)) >> c.number >> c.laue >> c.multiplicity;
    cases.push_back(c);
  }
  ASSERT_EQ(cases.size(), 12u);
  std::vector<std::string> typed;
  for (const auto& c : cases) typed.push_back(c.symbol);
  // The empty line ends the dialogue; without it the command would go on waiting for a symbol.
  typed.push_back("");
  std::vector<std::vector<std::string>> reports;
  {
    // Before line k is typed, the window holds the report on symbol k - 1, so nothing is taken at
    // k = 0 and the closing empty line collects the last one. Twelve symbols thus need 13 lines.
    // Reading after the command would be too late, as its windows are closed by then.
    LineFeeder feeder([] { return lt::spg_prompt_window; }, typed, [&](std::size_t k) {
      if (k > 0) reports.push_back(skt::TextLines(lt::spg_report_window));
    });
    run(1005);
    EXPECT_EQ(feeder.typed(), typed.size());
  }
  ASSERT_EQ(reports.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].symbol);
    EXPECT_EQ(value(reports[k], "Number of Space group: "), std::to_string(cases[k].number));
    // The oracle names the trigonal class -3m1 as -3m.
    const std::string laue = value(reports[k], "Laue Class: ");
    EXPECT_EQ(laue == "-3m1" ? "-3m" : laue, cases[k].laue);
    EXPECT_EQ(value(reports[k], "General multiplicity: "), std::to_string(cases[k].multiplicity));
    EXPECT_NE(value(reports[k], "Special Wyckoff Positions for "), "(none)") << "the full report";
  }
  EXPECT_FALSE(second_kit::window_exists(lt::spg_prompt_window));
  EXPECT_FALSE(second_kit::window_exists(lt::spg_report_window));
  // This command leaves no sg.out behind, unlike the report on the control file's group, which
  // does.
  EXPECT_FALSE(fs::exists("sg.out"));
}

// The order matters: the first call must come before any control file is read, since the group
// found by read_pcr_file is what the later calls report.
TEST_F(LumeoTools, ControlFileSpaceGroupIsReportedOnceOneWasRead) {
  run(1004);
  EXPECT_EQ(lt::spg_report_window, 0) << "no control file read: nothing";
  std::ofstream("job.pcr") << "COMM PbSO4\n P n m a                  <--Space group symbol\n";
  read_pcr::read_pcr_file("job.pcr", "SPACE_GROUP");
  run(1004);
  // The old number is kept because the command stores a new one in the same variable. The old
  // window must be gone while the new one exists, so the two numbers have to differ.
  const int first = lt::spg_report_window;
  ASSERT_TRUE(second_kit::window_exists(first));
  run(1004);
  EXPECT_FALSE(second_kit::window_exists(first)) << "the window is replaced";
  ASSERT_TRUE(second_kit::window_exists(lt::spg_report_window));
  EXPECT_EQ(value(skt::TextLines(lt::spg_report_window), "Number of Space group: "), "62");
  EXPECT_TRUE(fs::exists("sg.out"));
}

TEST_F(LumeoTools, CellVolumesEqualThoseOfTheOracle) {
  std::ifstream in(fs::path(SUITE_TEST_DATA) / "volume_cases.txt");
  int n = 0;
  // Each row holds the six cell values and then the expected volume. n counts the rows, so a
  // missing or shortened file fails the check after the loop.
  for (std::array<double, 7> v{}; in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6]; ++n) {
    skt::ItemAnswer a{.clicks = {13}};
    for (int k = 0; k < 6; ++k) a.texts.push_back({2 + 2 * k, f(v[std::size_t(k)])});
    {
      skt::ItemResponder responder({a});
      run(1007);
    }
    // The tolerance is relative, one part in a million, so small and large cells are tested
    // equally strictly.
    EXPECT_NEAR(lp::cell_volume, v[6], 1e-6 * v[6]) << n;
    char shown[64];
    std::snprintf(shown, sizeof shown, ">>>> VOLUME (A3) = %15.3f", lp::cell_volume);
    EXPECT_NE(lp::message.find(shown), std::string::npos) << lp::message;
  }
  EXPECT_EQ(n, 6);
  // The message is still that of the last row, so this text depends on which cell ends the data
  // file.
  EXPECT_NE(lp::message.find("     b (A) =      5.39800               beta  (deg) =       90.000"), std::string::npos)
      << lp::message;

  // An unreadable b after a valid a: a kept, nothing shown; angles that admit no cell: no NaN.
  lp::message.clear();
  {
    // The fields are taken in order and a is stored before b is found unreadable. The message was
    // cleared above, so an empty one shows that no volume was reported.
    skt::ItemResponder responder({{.texts = {{2, "7.5"}, {4, "x"}}, .clicks = {13}}});
    run(1007);
  }
  EXPECT_EQ(lp::cell_parameters[0], 7.5f);
  EXPECT_TRUE(lp::message.empty()) << lp::message;
  {
    // Gamma of 170 exceeds alpha plus beta, 20, so no such cell exists. The term under the
    // volume's square root is 1 - 2.91 - 1.91 = -3.82, and the command must show 0.000 instead of
    // the root of a negative number.
    skt::ItemResponder responder({{.texts = {{4, "5"}, {8, "10"}, {10, "10"}, {12, "170"}}, .clicks = {13}}});
    run(1007);
  }
  EXPECT_NE(lp::message.find("VOLUME (A3) =           0.000"), std::string::npos) << lp::message;
  EXPECT_EQ(lp::message.find("NaN"), std::string::npos);

  // The accepted cell opens the hkl dialog.
  {
    skt::ItemResponder responder({{.texts = {{2, "3"}, {4, "3"}, {6, "5"}, {8, "90"}, {10, "90"}, {12, "120"}},
                                   .clicks = {13}}});
    run(1007);
  }
  std::string a, gamma;
  {
    // Only the proposed texts are of interest, so the dialog is left through item 24 and not
    // through item 23, which starts the list.
    skt::ItemResponder responder({{.look =
                                       [&](QDialog* d) {
                                         a = skt::ItemWidget(d, 4)->property("text").toString().toStdString();
                                         gamma = skt::ItemWidget(d, 14)->property("text").toString().toStdString();
                                       },
                                   .clicks = {24}}});
    run(1006);
  }
  EXPECT_EQ(a, "   3.00000");
  EXPECT_EQ(gamma, "   120.000");
}

// The molecular-weight dialogue with the answers; the lines of its window before the last answer.
std::vector<std::string> weigh(const std::vector<std::string>& answers) {
  std::vector<std::string> shown;
  // The last answer closes the window, so the lines are copied just before it is typed, when the
  // result is on display. The answers must therefore end with the one that finishes the dialogue.
  LineFeeder feeder([] { return lt::mw_window; }, answers, [&](std::size_t k) {
    if (k + 1 == answers.size()) shown = skt::TextLines(lt::mw_window);
  });
  lumeo_commands::rw_control(1008, menu_module::main_window, 0, 0);
  // Fails when the dialogue ended before it had asked for all the answers.
  EXPECT_EQ(feeder.typed(), answers.size());
  return shown;
}

// Gives the whole first line that contains the text, so column positions can be checked too, or
// (none) when there is no such line.
std::string line_with(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return l;
  return "(none)";
}

TEST_F(LumeoTools, MolecularWeightsEqualPublishedMolarMasses) {
  // Formula, its atom types and counts, and the molar mass of the published atomic weights of the
  // program's own table (germanium 72.59 and tin 118.69 among them, not today's 72.630 and 118.71).
  struct formula_case {
    // The labels in atoms are typed in mixed case on purpose, such as fe, CA and SN, while formula
    // has the spelling the window must show.
    std::string formula;
    std::vector<std::pair<std::string, std::string>> atoms;
    double mass;
  };
  const std::vector<formula_case> cases = {
      {"Fe2O3", {{"fe", "2"}, {"O", "3"}}, 159.69},     {"D2O1", {{"D", "2"}, {"O", "1"}}, 20.03},
      {"H2O1", {{"H", "2"}, {"O", "1"}}, 18.015},        {"Na1Cl1", {{"Na", "1"}, {"cl", "1"}}, 58.443},
      {"Ca1C1O3", {{"CA", "1"}, {"C", "1"}, {"O", "3"}}, 100.087}, {"Pb1S1O4", {{"Pb", "1"}, {"S", "1"}, {"O", "4"}}, 303.26},
      {"Y3Al5O12", {{"Y", "3"}, {"Al", "5"}, {"O", "12"}}, 593.62}, {"Lw1", {{"lw", "1"}}, 260.0},
      {"Ge1O2", {{"Ge", "1"}, {"O", "2"}}, 104.589},     {"Sn1O2", {{"SN", "1"}, {"o", "2"}}, 150.689},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    // The answers follow the questions: the number of types, a label and a count for each, and an
    // empty line to finish. Fe2O3 gives 2, fe, 2, O, 3 and the empty line.
    std::vector<std::string> answers = {std::to_string(c.atoms.size())};
    for (const auto& [label, count] : c.atoms) answers.insert(answers.end(), {label, count});
    answers.push_back("");
    const auto lines = weigh(answers);
    // The formula is right-aligned in 22 columns, so the five characters of Fe2O3 follow 17
    // blanks.
    EXPECT_EQ(line_with(lines, ">> Molecular formula"), " >> Molecular formula   :  " +
                                                            std::string(22 - c.formula.size(), ' ') + c.formula);
    const std::string weight = line_with(lines, ">> Molecular weight (g):");
    ASSERT_NE(weight, "(none)");
    // Position 27 lies behind the label, which is 25 characters long. The weight is shown with two
    // decimals, so the tolerance must allow for rounding: 18.015 cannot appear exactly.
    EXPECT_NEAR(std::stod(weight.substr(27)), c.mass, 0.011) << weight;
    EXPECT_FALSE(second_kit::window_exists(lt::mw_window));
  }
  const auto fe2o3 = weigh({"2", "fe", "2", "O", "3", ""});
  // The row gives the atomic weight, the count, the percentage of atoms and the percentage of
  // mass. Iron is 2 of 5 atoms, 40 %, and 2 x 55.847 = 111.694 of 159.691 in mass, 69.94 %. Oxygen
  // has the remaining 30.06 %.
  EXPECT_EQ(line_with(fe2o3, "      Fe "),
            "      Fe           55.8470          2.00           40.00           69.94");
  EXPECT_NE(line_with(fe2o3, "       O "), "(none)");
  EXPECT_NE(line_with(fe2o3, "30.06"), "(none)");
}

TEST_F(LumeoTools, MolecularWeightAsksAgainAndRefusesUnknownSymbols) {
  // An empty label and a count of 0 are asked again; 2.5 is weighed as 2.5 and written as 2.
  const auto lines = weigh({"1", "", "O", "0", "abc", "2.5", ""});
  EXPECT_NE(line_with(lines, "Molecular formula   :                      O2"), "(none)");
  EXPECT_NE(line_with(lines, "Molecular weight (g):                   40.00"), "(none)") << "2.5 x 15.999";
  // The table of symbols has Lw, weighed in the test above, but not Lr.
  const auto unknown = weigh({"1", "Lr", "1", ""});
  EXPECT_NE(line_with(unknown, " >>> incorrect atomic symbol !!"), "(none)");
  EXPECT_EQ(line_with(unknown, "Molecular weight (g)"), "(none)");
  // Eleven types end the dialogue at once; ten are asked for.
  weigh({"11"});
  EXPECT_FALSE(second_kit::window_exists(lt::mw_window));
  std::vector<std::string> ten = {"10"};
  // Ten is the largest number of types accepted. With two atoms of each the formula has 24
  // characters, more than its 22 columns, and must still be shown in full.
  for (const char* s : {"H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne"}) ten.insert(ten.end(), {s, "2"});
  ten.push_back("");
  EXPECT_NE(line_with(weigh(ten), "Molecular formula   :  H2He2Li2Be2B2C2N2O2F2Ne2"), "(none)");
}

}  // namespace
