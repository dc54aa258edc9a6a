// parmora run as a program from its start to its exit, driven by the kit's
// event script (GUI_EVENT_SCRIPT): it opens the PbSO4 control file of its
// command line, shows its main window, the Refinement Information notebook
// with a pattern and a phase page, the atoms page of the phase, where it
// refines the positions, and the Pattern Contribution dialog, whose
// pictures it keeps, takes an edit of the cycles, saves and ends; the file it
// wrote holds the edit.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "control_reader.h"
#include "control_writer.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// The number of pixels of the picture that are not of its most common grey.
int drawn(const QImage& picture) {
  int n = 0;
  const QRgb background = picture.pixel(picture.width() / 2, picture.height() - 3);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) != background;
  return n;
}

// The picture of a window grabbed by the script shows something.
void expect_picture(const std::string& path) {
  const QImage picture(QString::fromStdString(path));
  ASSERT_FALSE(picture.isNull()) << path;
  EXPECT_GT(drawn(picture), 2000) << path;
}

// Runs parmora on the control file in dir (none when blank) by the event script dir/script.txt,
// HOME there; the exit code, -1 when it did not end, with its standard error.
int run_parmora(const fs::path& dir, const std::string& file, std::string& errors) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("GUI_EVENT_SCRIPT", QString::fromStdString((dir / "script.txt").string()));
  environment.insert("HOME", QString::fromStdString(dir.string()));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QString::fromStdString(dir.string()));
  process.start(PARMORA_PROGRAM, file.empty() ? QStringList() : QStringList{QString::fromStdString(file)});
  if (!process.waitForFinished(120000)) return -1;
  errors = process.readAllStandardError().toStdString();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

TEST(ParmoraProgram, OpensEditsSavesAndEndsByItsEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string examples = EDITOR_EXAMPLES;
  fs::copy_file(examples + "/pbso4/pbso4.pcr", dir / "pbso4.pcr");
  fs::copy_file(examples + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "grab window 0 " << shots << "/parmora_main.png\n"
                                       "button 181 1030\n"
                                       "wait dialog 104\n"
                                       "text 104 1045 7\n"
                                       "grab dialog 104 " << shots << "/parmora_refinement.png\n"
                                       "button 263 1034\n"
                                       "wait dialog 174\n"
                                       "button 174 1269\n"
                                       "grab dialog 174 " << shots << "/parmora_atoms.png\n"
                                       "button 174 1\n"
                                       "button 104 1\n"
                                       "button 181 1005\n"
                                       "wait dialog 101\n"
                                       "grab dialog 101 " << shots << "/parmora_phases.png\n"
                                       "button 101 1283\n"
                                       "wait dialog 168\n"
                                       "grab dialog 168 " << shots << "/parmora_contribution.png\n"
                                       "button 168 1\n"
                                       "button 101 1\n"
                                       "command 0 40008\n"
                                       "command 0 40012\n"
                                       "wait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  for (const char* name : {"parmora_main.png", "parmora_refinement.png", "parmora_phases.png", "parmora_contribution.png",
                           "parmora_atoms.png"}) {
    const QImage picture(QString::fromStdString(shots + "/" + name));
    ASSERT_FALSE(picture.isNull()) << name;
    EXPECT_GT(picture.width(), 300) << name;
    EXPECT_GT(drawn(picture), 2000) << name << ": something is drawn";
  }
  const std::string saved = suite_testing::read_file(dir / "pbso4.pcr");
  EXPECT_NE(saved.find("\n  7  0.10  1.00  1.00  1.00  1.00\n"), std::string::npos) << saved.substr(0, 1200);
  // The positions refined on the atoms page have parameter numbers; y of Pb, on a mirror, none.
  EXPECT_NE(saved.find("0   0   0    0  \n                 61.00     0.00    81.00     0.00      0.00\n"), std::string::npos)
      << saved;
  EXPECT_NE(suite_testing::read_file(dir / ".qvs/parmora.set").find("LastDirectory = "), std::string::npos);
}

// A control file that a run wrote, opened and saved: the save keeps the
// global Chi2 and the Bragg R-factor of each phase in each pattern that the
// file holds, where it wrote "Current R_Bragg ... 0.00" and dropped the
// "! Current global Chi2" line (5.18 and 99.85 lost once the file was saved).
TEST(ParmoraProgram, SaveKeepsTheAgreementFiguresTheFileHolds) {
  struct Case {
    std::string file, data;
    std::vector<std::pair<std::string, std::string>> edits;  // the text read: a line of the file replaced
    std::vector<std::string> kept;                            // lines the saved file holds
  };
  const std::string chi2 = "! Current global Chi2 (Bragg contrib.) = ";
  const std::string phase2 = "!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#";
  const std::vector<Case> cases = {
      {std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr", "",
       {{"NPATT ", chi2 + "     5.252    \nNPATT "},
        {"Pattern#  1:     0.00", "Pattern#  1:     5.18"}},
       {chi2 + "     5.252    ", "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     5.18"}},
      // three patterns: the figure of each pattern its own, none written 0.00
      {std::string(EDITOR_DATA) + "/pbso4-multi.pcr", "PBSO4.XRA",
       {{"NPATT ", chi2 + "     99.85    \nNPATT "},
        {phase2 + "  1:     0.00", phase2 + "  1:     1.11\n" + phase2 + "  2:    22.22\n" + phase2 + "  3:   333.33"}},
       {chi2 + "     99.85    ", phase2 + "  1:     1.11", phase2 + "  2:    22.22", phase2 + "  3:   333.33",
        "!  Data for PHASE number:   3  ==> Current R_Bragg for Pattern#  3:     0.00"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path dir = suite_testing::scratch_path() / fs::path(c.file).stem();
    fs::create_directories(dir);
    std::string pcr = suite_testing::read_file(c.file);
    for (const auto& [from, to] : c.edits) {
      ASSERT_NE(pcr.find(from), std::string::npos) << from;
      pcr.replace(pcr.find(from), from.size(), to);
    }
    std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
    for (const std::string& data : {std::string("PBSO4.CWN"), c.data})
      if (!data.empty()) fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/" + data, dir / data);
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
    std::string errors;
    ASSERT_EQ(run_parmora(dir, "job.pcr", errors), 0) << errors;
    const std::string saved = suite_testing::read_file(dir / "job.pcr");
    for (const std::string& line : c.kept) EXPECT_NE(saved.find("\n" + line + "\n"), std::string::npos) << line << "\n" << saved.substr(0, 3000);
  }
}

// A control file whose resolution file does not exist opens with a warning
// that names the file, so that the user can mend it: the save keeps the
// resolution type and the name as the file gave them, and the lines of the
// file that a resolution file would have overridden.
TEST(ParmoraProgram, AControlFileWhoseResolutionFileIsMissingOpensWithAWarning) {
  const fs::path dir = suite_testing::scratch_path();
  std::string pcr = suite_testing::read_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr");
  const std::string job = "\n   1   5   0   2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n";
  const std::string flags = "\n!Mat Pcr NLI Rpa Sym Sho\n";
  ASSERT_NE(pcr.find(job), std::string::npos);
  pcr.replace(pcr.find(job), job.size(), "\n   1   5   0   2   0   0   0   0   1   0   0   0   0   0  !-> Patt#: 1\n");
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.insert(pcr.find(flags), "\n!  Resolution file for Pattern#   1\nmyres.irf\n!");
  std::ofstream(dir / "missing.pcr", std::ios::binary) << pcr;
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait dialog \"Warning Message\"\n"
                                       "grab dialog \"Warning Message\" " << (dir / "warning.png").string() << "\n"
                                       "button \"Warning Message\" 1\n"
                                       "command 0 40008\n"
                                       "command 0 40012\n"
                                       "wait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "missing.pcr", errors), 0) << errors;
  expect_picture((dir / "warning.png").string());
  const std::string saved = suite_testing::read_file(dir / "missing.pcr");
  EXPECT_NE(saved.find("   1   5   0   2   0   0   0   0   1   0"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nmyres.irf\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("   8.480000   5.398000   6.958000"), std::string::npos) << saved;

  // the one-pattern file that pcrmake writes for a resolution file (Res 1,
  // no widths of its own), chosen by File > Open: its range and wavelengths
  // are saved as it gave them, not widened to the editor's defaults
  const fs::path made = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_DATA) + "/pcrmake-missing-irf.pcr", made / "made.pcr");
  std::ofstream(made / "script.txt") << "timeout 60\n"
                                        "wait window 0\n"
                                        "command 0 40007\n"
                                        "file made.pcr\n"
                                        "wait dialog \"Warning Message\"\n"
                                        "button \"Warning Message\" 1\n"
                                        "command 0 40008\n"
                                        "command 0 40012\n"
                                        "wait exit\n";
  ASSERT_EQ(run_parmora(made, "", errors), 0) << errors;
  const std::string resaved = suite_testing::read_file(made / "made.pcr");
  EXPECT_NE(resaved.find("   0   7   1  -5   2   0   1   0   0   0   0   1   0"), std::string::npos) << resaved;
  EXPECT_NE(resaved.find("\nmissing.irf\n"), std::string::npos) << resaved;
  EXPECT_NE(resaved.find(" 1.540560 1.544390  0.50000"), std::string::npos) << resaved;
  EXPECT_NE(resaved.find("      4.0000   0.020000   120.0000"), std::string::npos) << resaved;
  EXPECT_NE(resaved.find("P n m a"), std::string::npos) << resaved;
}

// The atoms pages of the other kinds of phase, each opened by its event
// script from the notebook of a control file of the suite, a column button
// pressed, OK, the file saved: the saved file holds what the button did.
TEST(ParmoraProgram, AtomsPagesOfOtherPhasesByTheirEventScripts) {
  struct Case {
    const char* file;
    int dialog, button;
    std::string held, gone;  // a text the saved file holds, one it no longer holds
  };
  const std::string zeros = "\n                          0.00      0.00      0.00      0.00      0.00\n";
  const std::vector<Case> cases = {
      // (the centres and angles of the two blocks, the internal coordinates of their five atoms and the
      // position of the free atom: 27 parameters besides the file's 4)
      {"molecule", 167, 1269, "\n      31    !Number of refined parameters\n", "\n       4    !Number of refined"},
      {"modes", 115, 1060, "A1_GM4-", " 0.100000      0.000000\n"},
      {"mixed", 185, 1509, "\nFe1    MFE3 ", zeros},
  };
  const fs::path base = suite_testing::scratch_path();
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : base.string();
  for (const Case& c : cases) {
    const fs::path dir = base / c.file;
    fs::create_directories(dir);
    const std::string pcr = std::string(c.file) + ".pcr";
    fs::copy_file(std::string(EDITOR_DATA) + "/" + pcr, dir / pcr);
    ASSERT_NE(suite_testing::read_file(dir / pcr).find(c.gone), std::string::npos) << c.file;
    const std::string shot = shots + "/parmora_atoms_" + c.file + ".png";
    std::ofstream(dir / "script.txt") << "timeout 60\n"
                                         "wait window 0\n"
                                         "button 181 1030\n"
                                         "wait dialog 104\n"
                                         "button 263 1034\n"
                                         "wait dialog " << c.dialog << "\n"
                                         "button " << c.dialog << " " << c.button << "\n"
                                         "grab dialog " << c.dialog << " " << shot << "\n"
                                         "button " << c.dialog << " 1\n"
                                         "button 104 1\n"
                                         "command 0 40008\n"
                                         "command 0 40012\n"
                                         "wait exit\n";
    std::string errors;
    ASSERT_EQ(run_parmora(dir, pcr, errors), 0) << c.file << ": " << errors;
    const QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull()) << shot;
    EXPECT_GT(drawn(picture), 2000) << shot;
    const std::string saved = suite_testing::read_file(dir / pcr);
    EXPECT_NE(saved.find(c.held), std::string::npos) << c.file << "\n" << saved;
    EXPECT_EQ(saved.find(c.gone), std::string::npos) << c.file << "\n" << saved;
  }
}

// The constraints dialog opened by the panel's button shows the background
// coefficients that share a number as one line of its global tab; New adds a
// line of its own and changes no codeword; OK and the save keep the tie. The
// restraints dialog opens from its button and closes by Cancel.
TEST(ParmoraProgram, ConstraintsAndRestraintsDialogsByTheirEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  std::string pcr = suite_testing::read_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr");
  const std::string codes = "\n        1.00        1.00        1.00        0.00        0.00        0.00\n";
  const std::string tied = "\n       11.00       11.00        0.00        0.00        0.00        0.00\n";
  ASSERT_NE(pcr.find(codes), std::string::npos);
  pcr.replace(pcr.find(codes), codes.size(), tied);
  std::ofstream(dir / "tied.pcr", std::ios::binary) << pcr;
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "button 181 1457\n"
                                       "wait dialog 129\n"
                                       "grab dialog 129 " << shots << "/parmora_constraints.png\n"
                                       "button 129 1449\n"
                                       "wait dialog 246\n"
                                       "option 246 1046 2\n"
                                       "text 246 1444 2.5\n"
                                       "button 246 1\n"
                                       "button 129 1\n"
                                       "button 181 1006\n"
                                       "wait dialog 139\n"
                                       "grab dialog 139 " << shots << "/parmora_restraints.png\n"
                                       "button 139 2\n"
                                       "command 0 40008\n"
                                       "command 0 40012\n"
                                       "wait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "tied.pcr", errors), 0) << errors;
  for (const char* name : {"parmora_constraints.png", "parmora_restraints.png"}) {
    const QImage picture(QString::fromStdString(shots + "/" + name));
    ASSERT_FALSE(picture.isNull()) << name;
    EXPECT_GT(drawn(picture), 2000) << name;
  }
  const std::string saved = suite_testing::read_file(dir / "tied.pcr");
  EXPECT_NE(saved.find(tied), std::string::npos) << saved;
}

// The output dialog opened by the panel's button: the symmetry-operator file
// and the summary of refined parameters asked for, OK, the file saved: its
// switches line holds both.
TEST(ParmoraProgram, OutputDialogByItsEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr", dir / "pbso4.pcr");
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "button 181 1008\n"
                                       "wait dialog 326\n"
                                       "check 326 1018\n"
                                       "check 326 1019\n"
                                       "grab dialog 326 " << shots << "/parmora_output.png\n"
                                       "button 326 1\n"
                                       "command 0 40008\n"
                                       "command 0 40012\n"
                                       "wait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  expect_picture(shots + "/parmora_output.png");
  const std::string saved = suite_testing::read_file(dir / "pbso4.pcr");
  EXPECT_NE(saved.find("!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   1   1   0\n"), std::string::npos) << saved.substr(0, 800);
}

// The resolution-file tool of the Templates menu: a type, a title and the
// monochromator factor typed, Save, Exit: the file holds them.
TEST(ParmoraProgram, ResolutionFileToolByItsEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "command 0 40045\n"
                                       "wait dialog 305\n"
                                       "text 305 1460 d1a\n"
                                       "text 305 1463 \"D1A script\"\n"
                                       "text 305 1488 3\n"
                                       "check 310 1494\n"
                                       "text 310 1497 0.75\n"
                                       "grab dialog 305 " << shots << "/parmora_irf_tool.png\n"
                                       "button 305 1458\n"
                                       "button 305 1486\n"
                                       "command 0 40012\n"
                                       "wait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "", errors), 0) << errors;
  expect_picture(shots + "/parmora_irf_tool.png");
  EXPECT_EQ(suite_testing::read_file(dir / "d1a.irf"),
            "D1A script ireso    3\n!       Cos(TwoThetaMonochromator)^2\nCTHM       0.7500\n");
}

// CIF -> PCR of the Conversions menu: PbSO4 from its CIF, made a neutron
// calculation with a resolution file in the template, saved under the CIF's
// name; the refinement program calculates its pattern.
TEST(ParmoraProgram, CalculationTemplateByItsEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_DATA) + "/pbso4-start.cif", dir / "pbso4-start.cif");
  std::ofstream(dir / "d1a.irf") << "D1A ireso 3\nWAVE 1.909 1.909 0\nTHRG 10 0.05 155.9\n 0.1 -0.2 0.3 0 0 0\n";
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "command 0 40015\n"
                                       "file pbso4-start.cif\n"
                                       "wait dialog 213\n"
                                       "check 213 1379\n"
                                       "check 213 1450\n"
                                       "text 213 1370 d1a.irf\n"
                                       "grab dialog 213 " << shots << "/parmora_template.png\n"
                                       "button 213 1\n"
                                       "command 0 40008\n"
                                       "command 0 40012\n"
                                       "wait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "", errors), 0) << errors;
  expect_picture(shots + "/parmora_template.png");
  const std::string saved = suite_testing::read_file(dir / "pbso4-start.pcr");
  EXPECT_NE(saved.find("d1a.irf"), std::string::npos) << saved;
  QProcess qvrun;
  qvrun.setWorkingDirectory(QString::fromStdString(dir.string()));
  qvrun.start(QVRUN_PROGRAM, {"pbso4-start"});
  ASSERT_TRUE(qvrun.waitForFinished(60000));
  EXPECT_EQ(qvrun.exitCode(), 0) << qvrun.readAllStandardOutput().toStdString();
  EXPECT_TRUE(fs::exists(dir / "pbso4-start.prf"));
}

// The refinement program on the control file `code` in dir; its exit code.
int run_qvrun(const fs::path& dir, const std::string& code) {
  QProcess qvrun;
  qvrun.setWorkingDirectory(QString::fromStdString(dir.string()));
  qvrun.start(QVRUN_PROGRAM, {QString::fromStdString(code)});
  if (!qvrun.waitForFinished(60000)) return -1;
  return qvrun.exitStatus() == QProcess::NormalExit ? qvrun.exitCode() : -2;
}

// The parameters a run's listing says it varies, by number: their names and starting values.
std::map<int, std::pair<std::string, std::string>> varied_parameters(const std::string& listing) {
  std::map<int, std::pair<std::string, std::string>> varied;
  static const std::regex line(R"(->  Parameter number +(\d+) +-> Symbolic Name: +(\S+) +(\S+))");
  for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it)
    varied[std::stoi((*it)[1])] = {(*it)[2], (*it)[3]};
  return varied;
}

// The names of the parameters that the limit lines and the linear restraints of a run's listing name.
std::vector<std::string> limited_and_restrained(const std::string& listing,
                                                const std::map<int, std::pair<std::string, std::string>>& varied) {
  std::vector<std::string> names;
  const auto name_of = [&](int n) { return varied.count(n) ? varied.at(n).first : "#" + std::to_string(n); };
  static const std::regex limit(R"(-> Parameter no\.: +(\d+) Limits:)"), term(R"(\* Par\( *(\d+)\))");
  for (std::sregex_iterator it(listing.begin(), listing.end(), limit), end; it != end; ++it)
    names.push_back("limit " + name_of(std::stoi((*it)[1])));
  const std::size_t set = listing.find("linear restraints have been provided:");
  const std::string restraints = set == std::string::npos ? "" : listing.substr(set, listing.find("\n\n", set) - set);
  for (std::sregex_iterator it(restraints.begin(), restraints.end(), term), end; it != end; ++it)
    names.push_back("restraint " + name_of(std::stoi((*it)[1])));
  return names;
}

// A parameter name after phase or pattern `gone` of its kind (marker "_ph" or "_pat") was
// deleted: blank when it belonged to it, the later numbers one lower.
std::string after_deletion(const std::string& name, const std::string& marker, int gone) {
  const std::regex owner(marker + R"((\d+)(_|$))");
  std::smatch m;
  if (!std::regex_search(name, m, owner)) return name;
  const int n = std::stoi(m[1]);
  if (n == gone) return "";
  return m.prefix().str() + marker + std::to_string(n > gone ? n - 1 : n) + m[2].str() + m.suffix().str();
}

// A control file whose data file is not beside it opens with a warning that
// names the file (the window is no longer left empty); saved, and the data
// file put in place, the refinement program runs it as it runs the example.
TEST(ParmoraProgram, AControlFileWhoseDataFileIsMissingOpensWithAWarning) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr", dir / "pbso4.pcr");
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait dialog \"Warning Message\"\n"
                                       "grab dialog \"Warning Message\" " << (dir / "warning.png").string() << "\n"
                                       "button \"Warning Message\" 1\n"
                                       "command 0 40008\n"
                                       "command 0 40012\n"
                                       "wait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  expect_picture((dir / "warning.png").string());
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  const fs::path example = dir / "example";
  fs::create_directories(example);
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
    fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/" + file, example / file);
  ASSERT_EQ(run_qvrun(dir, "pbso4"), 0) << suite_testing::read_file(dir / "pbso4.pcr");
  ASSERT_EQ(run_qvrun(example, "pbso4"), 0);
  const auto last_r_factors = [](const fs::path& sum) {
    const std::string text = suite_testing::read_file(sum);
    const std::size_t at = text.rfind(" => Rp:");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  EXPECT_FALSE(last_r_factors(example / "pbso4.sum").empty());
  EXPECT_EQ(last_r_factors(dir / "pbso4.sum"), last_r_factors(example / "pbso4.sum"));
}

// The window of a Fourier-filtered background typed with three decimals
// (40.125) is kept by its spin field and saved as typed, where the line's
// two decimals made it 40.13; the refinement program reads the saved file as
// it reads the same window written with six decimals, and otherwise than
// 40.13, and writes it as it took it, where the file it wrote made it 40.12
// for the next run. Opened and saved again, the file keeps the window.
TEST(ParmoraProgram, AFourierWindowIsSavedAsTyped) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
    fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/" + file, dir / file);
  // the starting background that a Fourier-filtered background begins from
  std::string flat = "flat background\n";
  for (int i = 0; i < 4000; ++i) flat += i % 10 == 9 ? "200.0\n" : "200.0 ";
  std::ofstream(dir / "pbso4.bac") << flat;
  const std::string dialog = "button 107 1133\nwait dialog 118\n";
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\nbutton 181 1004\nwait dialog 107\n" << dialog
                                    << "check 118 1174\ntext 118 1112 40.125\nbutton 118 1\n" << dialog
                                    << "grab dialog 118 " << (dir / "window.png").string()
                                    << "\nbutton 118 1\nbutton 107 1\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  expect_picture((dir / "window.png").string());
  const std::string saved = suite_testing::read_file(dir / "pbso4.pcr");
  const std::string line = "\n    40.125    Window for Fourier filtering for Pattern#  1\n";
  ASSERT_NE(saved.find(line), std::string::npos) << saved;
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  EXPECT_NE(suite_testing::read_file(dir / "pbso4.pcr").find(line), std::string::npos);

  // The summary of a run on the file with its window written as given, its dates and times left out.
  const auto summary = [&](const std::string& name, const std::string& window) {
    const fs::path run = dir / name;
    fs::create_directories(run);
    std::string pcr = saved;
    pcr.replace(pcr.find(line) + 1, 10, window);
    std::ofstream(run / "pbso4.pcr") << pcr;
    for (const char* file : {"PBSO4.CWN", "pbso4.bac"}) fs::copy_file(dir / file, run / file);
    EXPECT_EQ(run_qvrun(run, "pbso4"), 0) << name;
    // The run writes the window as it took it for its next start (40.12 in the file it wrote).
    if (window != "     40.13") {
      EXPECT_NE(suite_testing::read_file(run / "pbso4.new").find(line), std::string::npos) << name;
    }
    std::istringstream in(suite_testing::read_file(run / "pbso4.sum"));
    std::string kept;
    for (std::string l; std::getline(in, l);)
      if (l.find("Date") == std::string::npos && l.find("Time") == std::string::npos &&
          l.find("minutes") == std::string::npos && l.find("Window for Fourier") == std::string::npos)
        kept += l + "\n";
    return kept;
  };
  const std::string as_saved = summary("as saved", "    40.125"), six = summary("six decimals", " 40.125000"),
                    two = summary("two decimals", "     40.13");
  EXPECT_NE(as_saved.find(" => Rp:"), std::string::npos) << as_saved;
  EXPECT_EQ(as_saved, six);
  EXPECT_NE(as_saved, two);
}

// Patterns and phases deleted in their dialogs of a control file of three of
// each, the file saved: the refinement program reads and runs it and varies
// the parameters it varied before less those of the deleted pattern or
// phase, from the same starting values, the later patterns and phases one
// number lower; the limit and the linear restraint follow their parameters,
// and go with them, the limit line under the name that the run gives its
// parameter. The soft restraint stays with its phase. So too in the file as
// the refinement program rewrites it, its codes numbered, numbering them
// itself (Aut 0): the higher numbers move down into those of the parameters
// deleted, which the run would refuse as holes, and the number of refined
// parameters follows, where it was left as it was.
TEST(ParmoraProgram, PatternsAndPhasesDeletedInTheirDialogsRunAsBefore) {
  struct Case {
    const char* name;
    std::string steps;
    std::string marker;  // "_pat" or "_ph"
    int gone;
  };
  const std::string patterns = "button 181 1004\nwait dialog 107\n", phases = "button 181 1005\nwait dialog 101\n";
  const std::vector<Case> cases = {
      // a pattern added and deleted again first
      {"pattern 2", patterns + "button 107 1138\nbutton 107 1139\nbutton 107 1136\nbutton 107 1140\nbutton 107 1139\nbutton 107 1\n",
       "_pat", 2},
      {"pattern 1", patterns + "button 107 1139\nbutton 107 1\n", "_pat", 1},
      {"pattern 3", patterns + "button 107 1141\nbutton 107 1139\nbutton 107 1\n", "_pat", 3},
      {"phase 2", phases + "button 101 1140\nbutton 101 1139\nbutton 101 1\n", "_ph", 2},
      {"phase 1", phases + "button 101 1139\nbutton 101 1\n", "_ph", 1},
  };
  const fs::path base = suite_testing::scratch_path();
  const auto prepare = [&](const fs::path& dir, const std::string& pcr) {
    fs::create_directories(dir);
    std::ofstream(dir / "multi.pcr", std::ios::binary) << pcr;
    for (const char* data : {"PBSO4.CWN", "PBSO4.XRA"}) fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/" + data, dir / data);
  };
  const std::string fixture = suite_testing::read_file(std::string(EDITOR_DATA) + "/pbso4-multi.pcr");
  prepare(base / "original", fixture);
  ASSERT_EQ(run_qvrun(base / "original", "multi"), 0);
  const std::string aut = "!Nph Dum Ias Nre Cry Opt Aut\n   3   0   0   1   0   0   ";
  std::string numbered = suite_testing::read_file(base / "original/multi.pcr");
  ASSERT_NE(numbered.find(aut + "1\n"), std::string::npos) << numbered;
  numbered.replace(numbered.find(aut + "1\n"), aut.size() + 1, aut + "0");
  for (const auto& [job, pcr] : std::vector<std::pair<std::string, std::string>>{{"Aut 1", fixture}, {"Aut 0", numbered}}) {
    prepare(base / job, pcr);
    ASSERT_EQ(run_qvrun(base / job, "multi"), 0) << job;
    const std::string original = suite_testing::read_file(base / job / "multi.out");
    const auto before = varied_parameters(original);
    ASSERT_EQ(before.size(), 19u) << original;
    ASSERT_EQ(limited_and_restrained(original, before),
              (std::vector<std::string>{"limit Scale_ph3_pat3", "restraint Cell_B_ph3_pat1", "restraint Cell_C_ph3_pat1"}))
        << job;
    for (const Case& c : cases) {
      const std::string name = job + ", " + c.name;
      const fs::path dir = base / (job + c.marker + std::to_string(c.gone));
      prepare(dir, pcr);
      std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << c.steps << "command 0 40008\ncommand 0 40012\nwait exit\n";
      std::string errors;
      ASSERT_EQ(run_parmora(dir, "multi.pcr", errors), 0) << name << ": " << errors;
      const std::string saved = suite_testing::read_file(dir / "multi.pcr");
      ASSERT_EQ(run_qvrun(dir, "multi"), 0) << name << "\n" << saved;
      const std::string listing = suite_testing::read_file(dir / "multi.out");
      std::multiset<std::pair<std::string, std::string>> expected, varied;
      for (const auto& [n, parameter] : before)
        if (const std::string kept = after_deletion(parameter.first, c.marker, c.gone); !kept.empty())
          expected.insert({kept, parameter.second});
      const auto after = varied_parameters(listing);
      for (const auto& [n, parameter] : after) varied.insert(parameter);
      EXPECT_EQ(varied, expected) << name;
      std::ostringstream count;
      count << "\n" << std::setw(8) << after.size() << "    !Number of refined parameters\n";
      EXPECT_NE(saved.find(count.str()), std::string::npos) << name << "\n" << saved;
      std::vector<std::string> followed;
      for (const std::string& reference : limited_and_restrained(original, before)) {
        const std::size_t blank = reference.find(' ');
        const std::string kept = after_deletion(reference.substr(blank + 1), c.marker, c.gone);
        if (!kept.empty()) followed.push_back(reference.substr(0, blank + 1) + kept);
      }
      EXPECT_EQ(limited_and_restrained(listing, after), followed) << name << "\n" << saved;
      // The saved limit lines name their parameters as the run names them.
      std::vector<std::string> limits_named;
      const std::size_t block = saved.find("! Limits for selected parameters");
      std::istringstream limit_lines(block == std::string::npos ? "" : saved.substr(saved.find('\n', block) + 1));
      for (std::string line; std::getline(limit_lines, line) && !line.starts_with("!");) {
        std::istringstream words(line);
        std::string word, last;
        while (words >> word) last = word;
        limits_named.push_back("limit " + last);
      }
      std::vector<std::string> limits_followed;
      for (const std::string& f : followed)
        if (f.starts_with("limit ")) limits_followed.push_back(f);
      EXPECT_EQ(limits_named, limits_followed) << name << "\n" << saved;
      EXPECT_NE(listing.find("Distance between S    and O1   is   1.4700"), std::string::npos) << name;
    }
  }
}

// A job that numbers its refined parameters itself (Aut 0) has a parameter
// deleted or fixed: a phase deleted in the Phases dialog, atoms deleted by
// the count of the atoms page, the background's codes cleared by Fix All.
// The file saved numbers the parameters left from 1 without a hole, the
// higher numbers moved down into those left unused, with their limit lines,
// and says how many they are; the refinement program refines them, each
// under the limits its line gave it, where it refused the holes or the count
// of the parameters gone ("Hole in the matrix!, missing element: 6"). In
// every job the limit line of a parameter gone goes with it.
TEST(ParmoraProgram, ParametersDeletedOrFixedInAJobThatNumbersItsCodesLeaveAFileThatRuns) {
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" to replace");
    return text.replace(at, from.size(), to);
  };
  const std::string pbso4 = suite_testing::read_file(fs::path(EDITOR_EXAMPLES) / "pbso4/pbso4.pcr");
  const std::string scale_codes = "     1.00000     0.000     0.000     0.000     0.000     0.000\n";
  const std::string cell = "   8.480000   5.398000   6.958000";
  // PbSO4 three times, its second copy of another cell: the zero 11, the
  // background 21 31 41, the scales of the second and third phases and a
  // limit line of each of them.
  const auto three_phases = [&](const std::string& second_scale, const std::string& third_scale,
                                const std::string& limits) {
    const std::size_t begin = pbso4.find("!-------------------------------------------------------------------------------\n!  Data");
    const std::size_t end = pbso4.find("!  2Th1/TOF1");
    std::string head = replaced(replaced(replaced(pbso4.substr(0, begin), "   1   0   0   0   0   0   1\n", "   3   0   0   2   0   0   0\n"),
                                         "       0    !Number of refined parameters", "       6    !Number of refined parameters"),
                                "  0.00000    1.0  0.00000", "  0.00000   11.0  0.00000");
    head = replaced(head, "        1.00        1.00        1.00        0.00", "       21.00       31.00       41.00        0.00");
    std::string text = head;
    const std::vector<std::string> names = {"first", "second", "third"}, scales = {"1.00000", second_scale, third_scale};
    for (std::size_t k = 0; k < 3; ++k) {
      std::string phase = replaced(replaced(pbso4.substr(begin, end - begin), "\nPbSO4\n", "\nPbSO4 " + names[k] + "\n"),
                                   "PHASE number:   1", "PHASE number:   " + std::to_string(k + 1));
      phase = replaced(phase, scale_codes, std::string(12 - scales[k].size(), ' ') + scales[k] + scale_codes.substr(12));
      if (k == 1) phase = replaced(phase, cell, "   8.550000   5.440000   7.010000");
      text += phase;
    }
    return text + "! Limits for selected parameters :\n" + limits + pbso4.substr(end);
  };
  const std::string limits = "   5      0.0300      7.0000      0.0000   0  Scale_ph3_pat1\n"
                             "   6      0.2000      3.0000      0.0000   0  Scale_ph2_pat1\n";
  const std::string swapped = "   5      0.0300      7.0000      0.0000   0  Scale_ph2_pat1\n"
                              "   6      0.2000      3.0000      0.0000   0  Scale_ph3_pat1\n";
  const std::string numbered = suite_testing::read_file(fs::path(EDITOR_DATA) / "pbso4-numbered.pcr");
  // the x of O3 refined as parameter 3, the background's third coefficient and the scale moved up
  const std::string o3 = replaced(replaced(replaced(numbered, "       21.00       31.00       41.00", "       21.00       41.00       61.00"),
                                           "       5    !Number of refined parameters", "       6    !Number of refined parameters"),
                                  "O3     O       0.08500  0.02600  0.80600  0.79000   1.00000   0   0   0    0  \n"
                                  "                  0.00",
                                  "O3     O       0.08500  0.02600  0.80600  0.79000   1.00000   0   0   0    0  \n"
                                  "                 31.00");
  const std::string delete_phase_2 = "button 181 1005\nwait dialog 101\nbutton 101 1140\nbutton 101 1139\nbutton 101 1\n";
  struct Case {
    const char* name;
    std::string file, steps;
    int refined;                       // the parameters of the file saved
    std::vector<std::string> held;     // lines the file saved holds
    std::vector<std::string> listing;    // lines of the run's listing
    std::vector<std::string> gone = {};  // texts the file saved holds no more
  };
  // The example numbered by the save (Aut 1) with a limit line on its
  // background's second coefficient, the third of its five parameters.
  std::string limited = replaced(pbso4, "   1   0   0   0   0   0   1\n!Job", "   1   0   0   1   0   0   1\n!Job");
  limited = replaced(limited, "!  2Th1/TOF1", "! Limits for selected parameters :\n"
                                              "   3    -50.0000     50.0000      0.0000   0  Bck_1_pat1\n!  2Th1/TOF1");
  const std::string fix_background =
      "button 181 1030\nwait dialog 104\nbutton 124 1125\nwait dialog 128\nbutton 128 1343\nbutton 128 1\nbutton 104 1\n";
  const std::vector<Case> cases = {
      {"phase 2 holding the highest number deleted", three_phases("61.00000", "51.00000", limits), delete_phase_2, 5,
       {"\n   2   0   0   1   0   0   0\n", "\n   5      0.0300      7.0000      0.0000   0  Scale_ph2_pat1"},
       {"  -> Parameter no.:    5 Limits:        0.03000       7.00000"}},
      {"phase 2 holding a lower number deleted", three_phases("51.00000", "61.00000", swapped), delete_phase_2, 5,
       {"\n   2   0   0   1   0   0   0\n", "\n    51.00000     0.000", "\n   5      0.2000      3.0000      0.0000   0  Scale_ph2_pat1"},
       {"  -> Parameter no.:    5 Limits:        0.20000       3.00000"}},
      {"atoms deleted", o3,
       "button 181 1030\nwait dialog 104\nbutton 263 1034\nwait dialog 174\ntext 174 1356 4\nbutton 174 1\nbutton 104 1\n", 5,
       {"\n       21.00       41.00       31.00        0.00", "\n    51.00000     0.000"}, {}},
      {"background fixed", numbered, fix_background, 2, {"\n    21.00000     0.000"}, {}},
      // the limit line goes with its parameter, where it stayed naming the third of two
      {"limited background fixed in a job the save numbers", limited, fix_background, 2,
       {"\n   1   0   0   0   0   0   1\n"}, {}, {"Limits for selected parameters", "Bck_1_pat1"}},
  };
  for (const Case& c : cases) {
    const fs::path dir = suite_testing::scratch_path() / c.name;
    fs::create_directories(dir);
    std::ofstream(dir / "job.pcr", std::ios::binary) << c.file;
    fs::copy_file(fs::path(EDITOR_EXAMPLES) / "pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << c.steps << "command 0 40008\ncommand 0 40012\nwait exit\n";
    std::string errors;
    ASSERT_EQ(run_parmora(dir, "job.pcr", errors), 0) << c.name << ": " << errors;
    const std::string saved = suite_testing::read_file(dir / "job.pcr");
    std::ostringstream count;
    count << "\n" << std::setw(8) << c.refined << "    !Number of refined parameters\n";
    EXPECT_NE(saved.find(count.str()), std::string::npos) << c.name << "\n" << saved;
    for (const std::string& line : c.held) EXPECT_NE(saved.find(line), std::string::npos) << c.name << ": " << line << "\n" << saved;
    for (const std::string& text : c.gone) EXPECT_EQ(saved.find(text), std::string::npos) << c.name << ": " << text;
    ASSERT_EQ(run_qvrun(dir, "job"), 0) << c.name << "\n" << saved;
    const std::string listing = suite_testing::read_file(dir / "job.out");
    const auto varied = varied_parameters(listing);
    EXPECT_EQ(varied.size(), static_cast<std::size_t>(c.refined)) << c.name;
    EXPECT_EQ(varied.rbegin()->first, c.refined) << c.name;
    for (const std::string& line : c.listing) EXPECT_NE(listing.find(line), std::string::npos) << c.name << ": " << line;
  }
}

// The step and boundary condition of a limit line, which a search (Cry 3)
// takes, are written alike by a save of the editor and by a run of the
// refinement program, whatever the job's Cry: a least-squares job (Cry 0)
// saved or run keeps them for a later search (0.1000 and 0; -0.0005 with 1,
// a search's step at least 0.001 in size), where the run wrote 0.0000 and 0
// and the save the values. A second run reads and writes them again.
TEST(ParmoraProgram, ALimitLineIsWrittenAlikeBySaveAndRun) {
  std::string pcr = suite_testing::read_file(fs::path(EDITOR_EXAMPLES) / "pbso4/pbso4.pcr");
  const std::string job = "   1   0   0   0   0   0   1\n!Job", plot = "!  2Th1/TOF1";
  ASSERT_NE(pcr.find(job), std::string::npos);
  pcr.replace(pcr.find(job), job.size(), "   1   0   0   2   0   0   1\n!Job");
  pcr.replace(pcr.find(plot), plot.size(),
              "! Limits for selected parameters :\n"
              "   1     -0.1000      0.1000     -0.0005   1  Zero_pat1\n"
              "   2    100.0000    300.0000      0.1000   0  Bck_0_pat1\n" + plot);
  const auto limits = [](const std::string& text) {
    const std::size_t begin = text.find("! Limits for selected parameters");
    return begin == std::string::npos ? std::string() : text.substr(begin, text.find("!  2Th1", begin) - begin);
  };
  const std::string expected = "! Limits for selected parameters :\n"
                               "   1     -0.1000      0.1000     -0.0010   1  Zero_pat1           \n"
                               "   2    100.0000    300.0000      0.1000   0  Bck_0_pat1          \n";
  const fs::path dir = suite_testing::scratch_path();
  for (const char* where : {"editor", "run"}) {
    fs::create_directories(dir / where);
    std::ofstream(dir / where / "pbso4.pcr", std::ios::binary) << pcr;
    fs::copy_file(fs::path(EDITOR_EXAMPLES) / "pbso4/PBSO4.CWN", dir / where / "PBSO4.CWN");
  }
  std::ofstream(dir / "editor/script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir / "editor", "pbso4.pcr", errors), 0) << errors;
  EXPECT_EQ(limits(suite_testing::read_file(dir / "editor/pbso4.pcr")), expected);
  ASSERT_EQ(run_qvrun(dir / "run", "pbso4"), 0);
  EXPECT_EQ(limits(suite_testing::read_file(dir / "run/pbso4.pcr")), expected);
  ASSERT_EQ(run_qvrun(dir / "run", "pbso4"), 0);
  EXPECT_EQ(limits(suite_testing::read_file(dir / "run/pbso4.pcr")), expected);
  const std::string listing = suite_testing::read_file(dir / "run/pbso4.out");
  EXPECT_NE(listing.find("  -> Parameter no.:    1 Limits:       -0.10000       0.10000 Step for SA & BoundaryCond:    0.00100  1"),
            std::string::npos) << listing;
  EXPECT_NE(listing.find("  -> Parameter no.:    2 Limits:      100.00000     300.00000 Step for SA & BoundaryCond:    0.10000  0"),
            std::string::npos);
}

// Parameters chosen by their names in the restraints dialog's grids: each
// range limit limits the parameter named, of the pattern, phase, atom or
// propagation vector the name gives, and each term of a linear restraint
// takes the parameter named; a limit or a term left without a parameter is
// refused, the dialog stays open until it has one. The refinement program
// reads the saved limits and restraint.
TEST(ParmoraProgram, LimitsNameTheirParametersInTheRestraintsGrid) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_DATA) + "/pbso4-multi.pcr", dir / "multi.pcr");
  for (const char* data : {"PBSO4.CWN", "PBSO4.XRA"}) fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/" + data, dir / data);
  const std::string row2 = "cell 294 1215 2 2 0.15\ncell 294 1215 3 2 0.22\ncell 294 1215 4 2 0\n";
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n"
                                       "button 181 1006\n"
                                       "wait dialog 139\n"
                                       "text 294 1214 3\n"  // the variables of every row start blank again
                                       "cell 294 1215 1 1 Scale_ph3_pat3\n" << row2 <<
                                       "cell 294 1215 2 3 -0.1\ncell 294 1215 3 3 0.1\ncell 294 1215 4 3 0\n"
                                       "button 139 1\n"
                                       "wait dialog \"Information Message\"\n"
                                       "button \"Information Message\" 1\n"
                                       "cell 294 1215 1 2 X_Pb_ph3\n"
                                       "cell 294 1215 1 3 Zero_pat1\n"
                                       "tab 139 1508 296\n"
                                       "cell 296 1427 8 1 \" \"\n"  // the second term of the linear restraint
                                       "button 139 1\n"
                                       "wait dialog \"Information Message\"\n"
                                       "button \"Information Message\" 1\n"
                                       "cell 296 1427 8 1 Cell_A_ph3_pat1\n"
                                       "button 139 1\n"
                                       "command 0 40008\ncommand 0 40012\nwait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "multi.pcr", errors), 0) << errors;
  const std::string saved = suite_testing::read_file(dir / "multi.pcr");
  ASSERT_EQ(run_qvrun(dir, "multi"), 0) << saved;
  const std::string listing = suite_testing::read_file(dir / "multi.out");
  EXPECT_EQ(limited_and_restrained(listing, varied_parameters(listing)),
            (std::vector<std::string>{"limit Scale_ph3_pat3", "limit X_Pb_ph3", "limit Zero_pat1",
                                      "restraint Cell_B_ph3_pat1", "restraint Cell_A_ph3_pat1"}))
      << saved;
  for (const char* bounds : {"Limits:        0.50000       1.50000", "Limits:        0.15000       0.22000",
                             "Limits:       -0.10000       0.10000"})
    EXPECT_NE(listing.find(bounds), std::string::npos) << bounds << "\n" << saved;

  // A component of a propagation vector, refined as parameter 3 of a magnetic phase.
  const fs::path magnetic = dir / "magnetic";
  fs::create_directories(magnetic);
  std::string pcr = suite_testing::read_file(std::string(EDITOR_DATA) + "/magnetic.pcr");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\n    0.000000    0.000000    0.000000\n! Soft moment",
                                                                     "\n    0.000000    0.000000   31.000000\n! Soft moment"},
                                 {"\n       2    !Number of refined", "\n       3    !Number of refined"}}) {
    ASSERT_NE(pcr.find(from), std::string::npos) << from;
    pcr.replace(pcr.find(from), from.size(), to);
  }
  std::ofstream(magnetic / "magnetic.pcr") << pcr;
  std::ofstream(magnetic / "script.txt") << "timeout 60\nwait window 0\nbutton 181 1006\nwait dialog 139\ntext 294 1214 1\n"
                                            "cell 294 1215 1 1 Kz_1_ph1\ncell 294 1215 2 1 0.4\ncell 294 1215 3 1 0.6\n"
                                            "cell 294 1215 4 1 0\nbutton 139 1\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
  ASSERT_EQ(run_parmora(magnetic, "magnetic.pcr", errors), 0) << errors;
  const std::string vector = suite_testing::read_file(magnetic / "magnetic.pcr");
  EXPECT_NE(vector.find("\n   3      0.4000      0.6000      0.0000   0  Kz_1_ph1"), std::string::npos) << vector;
  EXPECT_NE(vector.find("\n    0.000000    0.000000   31.000000\n"), std::string::npos) << vector;
}

// A control file opened and saved keeps the names of its limits lines whole,
// and saved again stays as it is.
TEST(ParmoraProgram, OpenAndSaveKeepsTheNamesOfTheLimits) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_DATA) + "/pbso4-multi.pcr", dir / "multi.pcr");
  for (const char* data : {"PBSO4.CWN", "PBSO4.XRA"}) fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/" + data, dir / data);
  const std::string limit = "\n  19      0.5000      1.5000      0.0000   0  Scale_ph3_pat3";
  ASSERT_NE(suite_testing::read_file(dir / "multi.pcr").find(limit + "\n"), std::string::npos);
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "multi.pcr", errors), 0) << errors;
  const std::string saved = suite_testing::read_file(dir / "multi.pcr");
  EXPECT_NE(saved.find(limit + "      \n"), std::string::npos) << saved;
  ASSERT_EQ(run_parmora(dir, "multi.pcr", errors), 0) << errors;
  EXPECT_EQ(suite_testing::read_file(dir / "multi.pcr"), saved);
}

// The simulated-annealing options of the PbSO4 annealing job edited through
// the General Information dialog, both dialogs confirmed, the file saved:
// the annealing line holds the edit and every other value of the job stands
// as read, its Aut 0, its Ls2 0 (the reading marks the pattern of the plot
// window 4) and its Npr 5 too (the reading clears it in a job that is not a
// powder profile, which was saved 0). Opened and saved again, the file stays
// as it is.
TEST(ParmoraProgram, AnnealingOptionsEditedThroughTheGeneralDialogChangeOnlyTheirLine) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(ANNEALING_JOB, dir / "anneal.pcr");
  const std::string read = suite_testing::read_file(dir / "anneal.pcr");
  const std::string annealing = "\n 10.00000   0.8500  0.00300      100        2        0         4711\n";
  ASSERT_NE(read.find(annealing), std::string::npos);
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n"
                                       "button 181 1002\nwait dialog 103\n"
                                       "button 103 1040\nwait dialog 146\n"
                                       "text 146 1221 9.5\ntext 146 1224 120\n"
                                       "button 146 1\nbutton 103 1\n"
                                       "command 0 40008\ncommand 0 40012\nwait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "anneal.pcr", errors), 0) << errors;
  const std::string saved = suite_testing::read_file(dir / "anneal.pcr");
  EXPECT_NE(saved.find("\n  9.50000   0.8500  0.00300      120        2        0         4711\n"), std::string::npos) << saved;
  for (const char* kept : {"\n   0   5   1   0   0   0   0   0   0   0   0   0   0   8   3   0   0   0   0\n",
                           "\n   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n",
                           "\n      20       3       0       1       0\n", "\n   8      0.0000      1.0000      0.1000   1  Z_O2",
                           "\nPb     PB      0.18820  0.25000  0.16700  0.79000   0.50000   0   0   0    0"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
  ASSERT_EQ(run_parmora(dir, "anneal.pcr", errors), 0) << errors;
  EXPECT_EQ(suite_testing::read_file(dir / "anneal.pcr"), saved);
}

// Leaving the program with edits that were not saved asks first, by the menu
// and by the window's close box: Yes saves them, No drops them, Cancel stays.
// Without edits (a dialog confirmed as it stood, a fresh New model, the file
// just saved) it leaves without a word.
TEST(ParmoraProgram, LeavingWithUnsavedEditsAsksFirst) {
  const std::string edit = "button 181 1030\nwait dialog 104\ntext 104 1045 7\nbutton 104 1\n";
  const std::string ask = "wait dialog \"Unsaved changes\"\nbutton \"Unsaved changes\" ";
  struct Case {
    const char* name;
    std::string steps;
    bool edited;  // the file ends with the edit
  };
  const std::vector<Case> cases = {
      {"untouched", "button 181 1030\nwait dialog 104\nbutton 104 1\nbutton 181 1002\nwait dialog 103\nbutton 103 1\ncommand 0 40012\n", false},
      {"dropped", edit + "command 0 40012\n" + ask + "2\n", false},
      {"saved by yes", edit + "close window 0\n" + ask + "3\ncommand 0 40005\n" + ask + "1\n", true},
      {"saved first", edit + "command 0 40008\ncommand 0 40012\n", true},
      {"new model", edit + "command 0 40006\ncommand 0 40012\n", false},
  };
  const std::string edited = "\n  7  0.10  1.00  1.00  1.00  1.00\n";
  for (const Case& c : cases) {
    const fs::path dir = suite_testing::scratch_path() / c.name;
    fs::create_directories(dir);
    fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr", dir / "pbso4.pcr");
    fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
    const std::string original = suite_testing::read_file(dir / "pbso4.pcr");
    ASSERT_EQ(original.find(edited), std::string::npos);
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << c.steps << "wait exit\n";
    std::string errors;
    ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << c.name << ": " << errors;
    const std::string saved = suite_testing::read_file(dir / "pbso4.pcr");
    if (c.edited)
      EXPECT_NE(saved.find(edited), std::string::npos) << c.name;
    else
      EXPECT_EQ(saved, original) << c.name;
  }
}

// What a dialog stores is what the saved file reads back: a model edited by
// the event script and saved, then opened and saved again, holds the edit
// both times (the reader took the first file whole), and where asked the
// refinement program runs on it. A value the file cannot hold is refused in
// its dialog, which stays open, and the model keeps what it had.
TEST(ParmoraProgram, WhatIsSavedReadsBack) {
  struct Case {
    const char* name;
    const char* file;  // a file of the examples' PbSO4 folder or of the editor's test data
    std::string steps;
    std::vector<std::string> held;  // texts of both saved files
    bool run = false;               // the refinement program runs on the saved file
  };
  const std::string error = "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\n";
  const std::string notebook = "button 181 1030\nwait dialog 104\n";
  const std::string scattering = "button 181 1004\nwait dialog 107\nbutton 107 1129\nwait dialog 122\n";
  const std::string tabulated =
      "check 122 1192\ntext 122 1297 1\ncell 122 1194 1 1 Cu\ncell 122 1194 2 1 0.1\ncell 122 1194 3 1 0.2\n"
      "cell 122 1194 4 1 0.0\ncell 122 1194 5 1 29.0\ncell 122 1194 4 2 0.5\ncell 122 1194 5 2 20.0\n"
      "cell 122 1194 4 3 1.0\ncell 122 1194 5 3 12.0\n";
  const std::string table = "Cu      0.10000    0.20000   1\n   0.000     29.00000\n   0.500     20.00000\n"
                            "   1.000     12.00000\n  -100.0\n";
  const std::vector<Case> cases = {
      // A tabulated form factor of a neutron pattern, alone and after a scattering length and an
      // anomalous-only set, which have no table.
      {"tabulated set", "pbso4.pcr", scattering + tabulated + "button 122 1\nbutton 107 1\n",
       {"   1   5   0   2  -1   0", "! Additional scattering factors for Pattern#  1\n" + table}, true},
      {"tabulated after others", "pbso4.pcr",
       scattering + "check 122 1189\ntext 122 1186 2\ncell 122 1193 1 1 Pb\ncell 122 1193 2 1 9.405\n"
                    "cell 122 1193 1 2 Sx\ncell 122 1193 2 2 0.1\ncell 122 1193 3 2 0.2\n" +
           tabulated + "button 122 1\nbutton 107 1\n",
       {"   1   5   0   2  -3   0", "Pb      9.40500    0.00000   0\nSx      0.10000    0.20000   2\n" + table}},
      // HKL shifts of a phase without its further-options line: the line with Sol comes with them.
      {"hkl shifts", "pbso4.pcr",
       notebook + "button 263 1383\nwait dialog 199\ncheck 199 1386\ncell 199 1259 1 1 0.1\ncell 199 1259 3 1 0.2\n"
                  "cell 199 1259 5 1 0.3\ntab 199 1204 130\ncell 130 1260 1 1 0\ncell 130 1260 2 1 0\n"
                  "cell 130 1260 3 1 1\nbutton 199 1\nbutton 104 1\n",
       {"       1213.0400   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   0   0   1   0   0      0\n",
        "   0.10000   0.20000   0.30000      -1\n", "  0.0000  0.0000  1.0000 "},
       true},
      // The reflection source chosen for a profile-matching phase.
      {"profile matching", "pbso4.pcr",
       "button 181 1005\nwait dialog 101\noption 101 1270 4\nbutton 101 1283\nwait dialog 168\noption 216 1308 3\n"
       "button 168 1\nbutton 101 1\n",
       {"   5   0   0   2   0", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   1   5"}},
      // The step of a limit, used by simulated annealing, in a least-squares file too.
      {"limit step", "pbso4-multi.pcr",
       "button 181 1006\nwait dialog 139\ntext 294 1214 1\ncell 294 1215 1 1 Scale_ph3_pat3\ncell 294 1215 2 1 0.5\n"
       "cell 294 1215 3 1 1.5\ncell 294 1215 4 1 0.1\nbutton 139 1\n",
       {"      0.5000      1.5000      0.1000   0  Scale_ph"}, true},
      // Further parameters: a rigid-body phase keeps them; a crystal phase, whose file has no
      // place for them, refuses them.
      {"further parameters", "molecule.pcr",
       notebook + "button 263 1396\nwait dialog 172\ntext 172 1274 2\ncell 172 1350 1 2 Cd\ncell 172 1350 2 2 -3.5\n"
                  "button 172 1\nbutton 104 1\n",
       {" 0.0   4   0   0   0   2   ", "\n! TLS parameters: \nTls_T11             0.010000      0.000000\n"
                                             "Cd                 -3.500000      0.000000\n"}},
      {"further parameter name too long", "molecule.pcr",
       notebook + "button 263 1396\nwait dialog 172\ncell 172 1350 1 1 Tls_T11_long\nbutton 172 1\n" + error +
           "button 172 2\nbutton 104 1\n",
       {"\nTls_T11             0.010000      0.000000\n"}},
      {"further parameters refused", "pbso4.pcr",
       notebook + "button 263 1396\nwait dialog 172\ntext 172 1274 1\ncell 172 1350 1 1 Ab\ncell 172 1350 2 1 1.25\n"
                  "button 172 1\n" + error + "button 172 2\nbutton 104 1\n",
       {"\n   5   0   0   0   0   0   0       1213.0400   0   0\n"}},
      // Cubic splines with fewer than 6 points would be another background (Nba -3): refused when
      // chosen and on OK; the linear background of 10 points stays.
      {"cubic splines refused", "pbso4.pcr",
       "button 181 1004\nwait dialog 107\nbutton 107 1133\nwait dialog 118\ncheck 118 1173\nbutton 118 1\nbutton 107 1\n" +
           notebook + "button 124 1125\nwait dialog 127\ntext 127 1200 3\ncheck 127 1199\n" + error + "button 127 1\n" +
           error + "button 127 2\nbutton 104 1\n",
       {"\n   1   5  10   2   0   0"}},
      // A one-pattern file whose title does not begin with "COMM": saved in the multi-pattern layout,
      // it names the data file of the code; the General dialog's OK gives the title its "COMM ".
      {"title without COMM", "lower.pcr", "", {"\n!File names of data(patterns) files\nlower.dat\n"}},
      {"title given COMM", "lower.pcr", "button 181 1002\nwait dialog 103\nbutton 103 1\n",
       {"COMM comm lower title\n! Files => DAT-file: "}},
  };
  const fs::path base = suite_testing::scratch_path();
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = base / std::to_string(++n);
    fs::create_directories(dir);
    const std::string file = c.file;
    const std::string code = file.substr(0, file.size() - 4);
    if (file == "lower.pcr") {
      std::string pcr = suite_testing::read_file(std::string(EDITOR_DATA) + "/magnetic.pcr");
      pcr.replace(0, pcr.find('\n'), "comm lower title");
      std::ofstream(dir / file, std::ios::binary) << pcr;
      std::ofstream(dir / "lower.dat") << "\n";
    } else {
      const fs::path examples = fs::path(EDITOR_EXAMPLES) / "pbso4" / file;
      fs::copy_file(fs::exists(examples) ? examples : fs::path(EDITOR_DATA) / file, dir / file);
    }
    for (const char* data : {"PBSO4.CWN", "PBSO4.XRA"}) fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/" + data, dir / data);
    std::string errors;
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << c.steps << "command 0 40008\ncommand 0 40012\nwait exit\n";
    ASSERT_EQ(run_parmora(dir, file, errors), 0) << c.name << ": " << errors;
    const std::string saved = suite_testing::read_file(dir / file);
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40012\nwait exit\n";
    if (run_parmora(dir, file, errors) != 0) {
      ADD_FAILURE() << c.name << ": the saved file does not open again\n" << errors << saved;
      continue;
    }
    const std::string again = suite_testing::read_file(dir / file);
    for (const std::string& text : c.held) {
      EXPECT_NE(saved.find(text), std::string::npos) << c.name << ": " << text << "\n" << saved;
      EXPECT_NE(again.find(text), std::string::npos) << c.name << ": " << text << "\n" << again;
    }
    if (c.run) {
      EXPECT_EQ(run_qvrun(dir, code), 0) << c.name << "\n" << suite_testing::read_file(dir / (code + ".out"));
    }
  }
}

// The job as the refinement program runs it: its rewritten control file,
// the parameters its listing varies and the lines that give its chi-square.
// A job without data (`calculate`) is run as a calculation of its pattern.
struct Run_Result {
  int status = 0;
  std::string rewritten;
  std::string new_file;  // CODE.new, which a job that keeps its control file has the run write
  std::string profile;   // CODE.prf: the pattern observed and calculated
  std::map<int, std::pair<std::string, std::string>> varied;
  std::vector<std::string> chi2;
};
Run_Result run_job(const fs::path& dir, const std::string& code, const std::string& pcr, bool calculate) {
  std::string text = pcr;
  if (calculate) {
    const std::size_t line = text.find('\n', text.find("!Job")) + 1, job = text.find_first_not_of(' ', line);
    text[job] = text[job] == '0' ? '2' : '3';
  }
  std::ofstream(dir / (code + ".pcr"), std::ios::binary) << text;
  Run_Result r;
  r.status = run_qvrun(dir, code);
  r.rewritten = suite_testing::read_file(dir / (code + ".pcr"));
  if (fs::exists(dir / (code + ".new"))) r.new_file = suite_testing::read_file(dir / (code + ".new"));
  if (fs::exists(dir / (code + ".prf"))) r.profile = suite_testing::read_file(dir / (code + ".prf"));
  const std::string listing = suite_testing::read_file(dir / (code + ".out"));
  r.varied = varied_parameters(listing);
  std::istringstream lines(listing);
  for (std::string l; std::getline(lines, l);)
    if (l.find("Chi2") != std::string::npos) r.chi2.push_back(l);
  return r;
}

// The values of a control file, line by line: its lines other than blank and
// comment lines, each as its words, a number as the number it writes (0.2000
// and 0.20000 are one value); a line of them.
std::vector<std::string> values_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::istringstream words(l);
    std::string word, values;
    while (words >> word) {
      if (values.empty() && (word[0] == '!' || word[0] == '#')) break;
      std::size_t used = 0;
      double number = 0.0;
      try {
        number = std::stod(word, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      std::ostringstream v;
      if (used == word.size()) v << std::setprecision(9) << number;
      else v << word;
      values += (values.empty() ? "" : " ") + v.str();
    }
    if (!values.empty()) lines.push_back(values);
  }
  return lines;
}

// Every dialog of the main window's panel, and each one that their buttons
// open, confirmed by OK without a change in a job of each kind: the file saved
// after it is the file saved with no dialog opened. That file is the file as
// read; or, where the writer lays out the job in its own way, it opens and
// saves again to itself, and the refinement program runs it as it runs the
// file as read: the same parameters from the same values, the same chi-square
// and the same rewritten file, or the same CODE.new beside the file it leaves
// alone. A job that numbers its refined parameters itself keeps doing so: the
// PbSO4 stage with "VARY xyz" on its phase line refines its 5 parameters, not
// the 16 of the instruction, the stage that marks its background and scale
// for later with multipliers alone (1.00) keeps those and refines its 1, and
// the Laue job its 1 (its VARY line asks for 6); a profile-matching job that leaves the numbering to the program keeps
// that too, and refines its 13. The file saved holds the values of the file
// read, where the reading completes or marks them: the Laue job's Ls2 0 (its
// pattern is plotted, marked 4 by the reading) and the magnetic job's Ls2 0,
// Irf 0 and Pr1-Pr3 0 0 0 of its magnetic phase (-1 and 0 0 1 when read) and the
// Shape1 0 of its profile 5 (0.00001 when read) are saved as they were, and
// so are the Dum and Ias 0 of the profile-matching job (1 when read), the
// Jtyp 0 of the numbered job's phase (read as its pattern's Job, 1), the
// weights and wavelength lines of a job of two patterns, the rigid block of
// the molecule job in spherical coordinates (KIND -1, read as Cartesian), the
// Furth 0 of the symmetry-mode job (its 5 amplitudes when read) and the Spc 0
// of the multipole and SASH atoms of the mixed job (their records' numbers).
TEST(ParmoraProgram, DialogsConfirmedWithoutAChangeSaveTheJobAsRead) {
  struct Dialog {
    const char* name;
    std::string steps;
  };
  const auto panel = [](int button, int dialog) {
    return "button 181 " + std::to_string(button) + "\nwait dialog " + std::to_string(dialog) + "\nbutton " +
           std::to_string(dialog) + " 1\n";
  };
  // Dialog `dialog` opened by `button` of the dialog or page `from` that the panel's `panel_button` opens as `first`.
  const auto inner = [](int panel_button, int first, int from, int button, int dialog) {
    const std::string d = std::to_string(dialog);
    return "button 181 " + std::to_string(panel_button) + "\nwait dialog " + std::to_string(first) + "\nbutton " +
           std::to_string(from) + " " + std::to_string(button) + "\nwait dialog " + d + "\nbutton " + d + " 1\nbutton " +
           std::to_string(first) + " 1\n";
  };
  const auto pattern_page = [&](int button, int dialog) { return inner(1030, 104, 124, button, dialog); };
  const auto phase_page = [&](int button, int dialog) { return inner(1030, 104, 263, button, dialog); };
  // A dialog of the notebook's page `page` of a later pattern (tab 1051) or phase (tab 1093).
  const auto later_page = [](int tab, int page, int button, int dialog) {
    const std::string d = std::to_string(dialog), p = std::to_string(page);
    return "button 181 1030\nwait dialog 104\ntab 104 " + std::to_string(tab) + " " + p + "\nbutton " + p + " " +
           std::to_string(button) + "\nwait dialog " + d + "\nbutton " + d + " 1\nbutton 104 1\n";
  };
  const std::map<std::string, std::string> dialogs = {
      {"General", panel(1002, 103)},
      {"Simulated Annealing", inner(1002, 103, 103, 1040, 146)},
      {"Patterns", panel(1004, 107)},
      {"Profile Data", inner(1004, 107, 107, 1022, 300)},
      {"Diffraction Geometry", inner(1004, 107, 107, 1039, 302)},
      {"Scattering Sets", inner(1004, 107, 107, 1129, 122)},
      {"Background mode", inner(1004, 107, 107, 1133, 118)},
      {"Excluded Regions", inner(1004, 107, 107, 1134, 119)},
      {"Phases", panel(1005, 101)},
      {"Pattern Contribution", inner(1005, 101, 101, 1283, 168)},
      {"Symmetry", inner(1005, 101, 101, 1232, 148)},
      {"Refinement Information", panel(1030, 104)},
      {"Background coefficients", pattern_page(1125, 128)},
      {"Background points", pattern_page(1125, 127)},
      {"Instrumental", pattern_page(1127, 131)},
      {"Micro-absorption", pattern_page(1126, 132)},
      {"Atoms of a crystal phase", phase_page(1034, 174)},
      {"Atoms of a magnetic phase", phase_page(1034, 178)},
      {"Atoms of a rigid-body phase", phase_page(1034, 167)},
      {"Atoms of a symmetry-mode phase", phase_page(1034, 115)},
      {"Atoms of a nuclear and magnetic phase", phase_page(1034, 185)},
      {"Propagation vectors", phase_page(1273, 170)},
      {"Profile parameters", phase_page(1271, 200)},
      {"Integrated intensities", phase_page(1271, 194)},
      {"Size and strain", phase_page(1346, 198)},
      {"HKL shifts", phase_page(1383, 199)},
      {"Further parameters", phase_page(1396, 172)},
      {"Constraints", panel(1457, 129)},
      {"Restraints", panel(1006, 139)},
      {"Output", panel(1008, 326)},
      {"Atoms of phase 2", later_page(1093, 262, 1034, 174)},
      {"Atoms of phase 3", later_page(1093, 264, 1034, 174)},
      {"Profile parameters of phase 3", later_page(1093, 264, 1271, 200)},
      {"Background coefficients of pattern 2", later_page(1051, 125, 1125, 128)},
      {"Instrumental of pattern 2", later_page(1051, 125, 1127, 131)},
      {"Instrumental of pattern 3", later_page(1051, 151, 1127, 131)},
  };
  // The dialogs that every job offers; a job adds those of its kind.
  const std::vector<std::string> every = {
      "General", "Patterns", "Profile Data", "Diffraction Geometry", "Scattering Sets", "Excluded Regions", "Phases",
      "Pattern Contribution", "Symmetry", "Refinement Information", "Propagation vectors", "HKL shifts",
      "Further parameters", "Restraints", "Output"};
  const std::vector<std::string> powder = {"Background mode", "Instrumental", "Size and strain", "Profile parameters"};
  struct Job {
    const char* name;
    fs::path file;
    std::vector<std::string> data = {};  // beside it: files of the examples' PbSO4 folder or of the file's own
    std::vector<std::string> dialogs = {};  // those of its kind
    bool powder = true;     // a powder pattern: its background, instrument and profile
    bool calculate = false; // without data: the refinement program calculates its pattern
    bool runs = true;
    int refined = -1;  // the parameters it refines, where the job's VARY instructions would refine others
    // saved with every value of its lines as read (the others have their codewords numbered, their
    // pattern weights summed to 1 or their lines in the writer's own forms)
    bool values_kept = false;
    std::vector<std::string> kept = {};  // value lines of the file read that the file saved holds (values_of)
  };
  const fs::path examples = fs::path(EDITOR_EXAMPLES) / "pbso4", data = EDITOR_DATA, runs = RUN_DATA, core = CORE_DATA;
  const std::vector<std::string> crystal = {"Background coefficients", "Atoms of a crystal phase", "Constraints"};
  const std::vector<Job> jobs = {
      {.name = "neutron", .file = examples / "pbso4.pcr", .data = {"PBSO4.CWN"}, .dialogs = crystal},
      {.name = "x-ray", .file = examples / "pbso4x.pcr", .data = {"PBSO4.XRA", "INST_XRY.PRM"}, .dialogs = crystal},
      {.name = "numbered", .file = data / "pbso4-numbered.pcr", .data = {"PBSO4.CWN"}, .dialogs = crystal, .refined = 5,
       .values_kept = true},
      {.name = "marked", .file = data / "pbso4-marked.pcr", .data = {"PBSO4.CWN"}, .dialogs = crystal, .refined = 1,
       .values_kept = true},
      {.name = "multi", .file = data / "pbso4-multi.pcr", .data = {"PBSO4.CWN", "PBSO4.XRA"},
       .dialogs = {"Background coefficients", "Atoms of a crystal phase", "Constraints", "Atoms of phase 2",
                   "Atoms of phase 3", "Profile parameters of phase 3", "Background coefficients of pattern 2",
                   "Instrumental of pattern 2", "Instrumental of pattern 3"}},
      // (its Nph Dum Ias Nre Cry Opt Aut: Dum and Ias 0, read as 1 for the profile-matching phase)
      {.name = "profile matching", .file = data / "pbso4-matching.pcr", .data = {"PBSO4.CWN"},
       .dialogs = {"Background coefficients", "Constraints"}, .refined = 13, .kept = {"1 0 0 0 0 0 1"}},
      {.name = "new file", .file = runs / "cw_neutron.pcr", .data = {"cw.dat"},
       .dialogs = {"Background coefficients", "Atoms of a crystal phase", "Constraints"}},
      {.name = "new file, intensities", .file = runs / "sxtal.pcr", .data = {"sxtal.int"},
       .dialogs = {"Atoms of a crystal phase", "Integrated intensities", "Constraints"}, .powder = false},
      {.name = "laue", .file = runs / "laue.pcr", .data = {"laue_1.int", "laue_2.int"},
       .dialogs = {"Atoms of a crystal phase", "Integrated intensities", "Constraints"}, .powder = false, .refined = 1,
       .values_kept = true},
      // (its data files are too short for a run; its weights 2 and 6, and the wavelength lines with a Wdt 2 and a
      // 2nd-muR 0, which the reading makes 3 and the first muR, are saved as they were)
      {.name = "two patterns", .file = core / "multi.pcr", .data = {"multi_n.dat", "multi_x.xy"},
       .dialogs = {"Atoms of a crystal phase"}, .runs = false,
       .kept = {"W_PAT 2 6", "1.909 1.909 0 70 2 0 0 80 0 0", "1.54056 1.54439 -0.5 40 10 0.91 -1.2 40 0 0"}},
      // (its Npr 5, which the reading clears in a job that is not a powder profile)
      {.name = "annealing", .file = ANNEALING_JOB, .data = {"annealing1.hkl"},
       .dialogs = {"Simulated Annealing", "Atoms of a crystal phase", "Integrated intensities", "Constraints"},
       .powder = false, .kept = {"0 5 1 0 0 0 0 0 0 0 0 0 0 8 3 0 0 0 0"}},
      {.name = "magnetic", .file = data / "magnetic.pcr",
       .dialogs = {"Background coefficients", "Atoms of a magnetic phase", "Constraints"}, .calculate = true,
       .values_kept = true},
      {.name = "molecule", .file = data / "molecule.pcr",
       .dialogs = {"Background points", "Micro-absorption", "Atoms of a rigid-body phase", "Constraints"}, .calculate = true,
       .values_kept = true},
      // (its name without the "FIX xyz" that the reading adds, its connectivity note with the charges as written)
      {.name = "modes", .file = data / "modes.pcr",
       .dialogs = {"Background coefficients", "Micro-absorption", "Atoms of a symmetry-mode phase", "Constraints"},
       .calculate = true, .values_kept = true,
       .kept = {"Distorted perovskite by symmetry modes", "Ti TI 0 0 0 0.5 1 0 0 0 0 # conn FE+3 o-2 2.1"}},
      // (no parameter refined: no constraints; its form-factor atom has no table: the refinement program does not run it;
      // its space-group line in the writer's words)
      {.name = "mixed", .file = data / "mixed.pcr", .dialogs = {"Background coefficients", "Atoms of a nuclear and magnetic phase"},
       .calculate = true, .runs = false,
       .kept = {"Fe2 MULT 0 0 0.5 0 0 0.5 0.5 4 0", "O1 SASH 0 0 0 0.5 0 0.5 0.5 4 0"}},
  };
  const fs::path base = suite_testing::scratch_path();
  const std::string save = "command 0 40008\ncommand 0 40012\nwait exit\n";
  for (const Job& job : jobs) {
    const std::string code = job.file.stem().string(), pcr = code + ".pcr";
    const std::string read = suite_testing::read_file(job.file);
    // Saved from a folder of its own after the event script's steps.
    const auto saved_after = [&](const std::string& name, const std::string& steps, const std::string& given) {
      const fs::path dir = base / job.name / name;
      fs::create_directories(dir);
      std::ofstream(dir / pcr, std::ios::binary) << given;
      for (const std::string& d : job.data)
        fs::copy_file(fs::exists(examples / d) ? examples / d : job.file.parent_path() / d, dir / d);
      std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << steps << save;
      std::string errors;
      const int status = run_parmora(dir, pcr, errors);
      EXPECT_EQ(status, 0) << job.name << ", " << name << ": " << errors;
      return status == 0 ? suite_testing::read_file(dir / pcr) : std::string();
    };
    const std::string saved = saved_after("unedited", "", read);
    ASSERT_FALSE(saved.empty()) << job.name;
    if (job.values_kept) {
      EXPECT_EQ(values_of(saved), values_of(read)) << job.name << "\n" << saved;
    }
    const std::vector<std::string> values_saved = values_of(saved);
    for (const std::string& line : job.kept)
      EXPECT_NE(std::find(values_saved.begin(), values_saved.end(), line), values_saved.end()) << job.name << ": " << line;
    std::vector<std::string> offered = every;
    if (job.powder) offered.insert(offered.end(), powder.begin(), powder.end());
    offered.insert(offered.end(), job.dialogs.begin(), job.dialogs.end());
    for (const std::string& d : offered)
      EXPECT_EQ(saved_after(d, dialogs.at(d), read), saved) << job.name << ": " << d;
    if (saved == read) continue;
    EXPECT_EQ(saved_after("saved again", "", saved), saved) << job.name;
    if (!job.runs) continue;
    const fs::path as_read = base / job.name / "run as read", as_saved = base / job.name / "run as saved";
    for (const fs::path& dir : {as_read, as_saved}) {
      fs::create_directories(dir);
      for (const std::string& d : job.data)
        fs::copy_file(fs::exists(examples / d) ? examples / d : job.file.parent_path() / d, dir / d);
    }
    const Run_Result first = run_job(as_read, code, read, job.calculate), second = run_job(as_saved, code, saved, job.calculate);
    EXPECT_EQ(first.status, 0) << job.name;
    EXPECT_EQ(second.status, first.status) << job.name;
    EXPECT_EQ(second.varied, first.varied) << job.name;
    EXPECT_EQ(second.chi2, first.chi2) << job.name;
    // A job that has the run leave its control file alone keeps it so.
    if (first.rewritten == read)
      EXPECT_EQ(second.rewritten, saved) << job.name;
    else
      EXPECT_EQ(second.rewritten, first.rewritten) << job.name;
    EXPECT_EQ(second.new_file, first.new_file) << job.name;
    if (job.refined >= 0) {
      EXPECT_EQ(second.varied.size(), static_cast<std::size_t>(job.refined)) << job.name;
    }
  }
}

// A dialog whose OK is refused, then closed by Cancel, leaves the job as it
// was read: the file saved is the file saved with no dialog opened, and so it
// opens again. Refused: a count raised over rows left blank (atoms of a
// magnetic or crystal phase, the rigid-body phase's further parameters,
// propagation vectors, excluded regions), an atom without label, a further
// parameter given a value and no name, which the file would read as its
// name ("0.750000" with the values after it one place on).
TEST(ParmoraProgram, ADialogWhoseOKIsRefusedAndThenCancelledSavesTheJobAsRead) {
  const fs::path examples = fs::path(EDITOR_EXAMPLES) / "pbso4", data = EDITOR_DATA;
  // The dialog opened by button `button` of the notebook's first phase page, edited, its OK refused
  // by an error box, then Cancel.
  const auto phase_page = [](int button, int dialog, const std::string& edit) {
    const std::string d = std::to_string(dialog);
    return "button 181 1030\nwait dialog 104\nbutton 263 " + std::to_string(button) + "\nwait dialog " + d + "\n" +
           edit + "button " + d + " 1\nwait dialog \"Error Message\"\nbutton \"Error Message\" 1\nbutton " + d +
           " 2\nbutton 104 1\n";
  };
  struct Case {
    const char* name;
    fs::path file;
    std::vector<std::string> data;
    std::string steps;
  };
  const std::vector<Case> cases = {
      {"magnetic atoms raised", data / "magnetic.pcr", {}, phase_page(1034, 178, "text 178 1356 3\n")},
      {"magnetic atom without label", data / "magnetic.pcr", {}, phase_page(1034, 178, "cell 178 1357 1 2 \"\"\n")},
      {"crystal atoms raised", examples / "pbso4.pcr", {"PBSO4.CWN"}, phase_page(1034, 174, "text 174 1356 6\n")},
      {"crystal atom without label", examples / "pbso4.pcr", {"PBSO4.CWN"},
       phase_page(1034, 174, "cell 174 1353 1 1 \"\"\n")},
      {"further parameters raised", data / "molecule.pcr", {}, phase_page(1396, 172, "text 172 1274 3\n")},
      {"further parameter without name", data / "molecule.pcr", {},
       phase_page(1396, 172, "text 172 1274 2\ncell 172 1350 2 2 0.75\n")},
      {"propagation vectors raised", data / "magnetic.pcr", {}, phase_page(1273, 170, "text 170 1347 2\n")},
      {"excluded regions raised", examples / "pbso4.pcr", {"PBSO4.CWN"},
       "button 181 1004\nwait dialog 107\nbutton 107 1134\nwait dialog 119\ntext 119 1181 4\nbutton 119 1\n"
       "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\nbutton 119 2\nbutton 107 1\n"},
  };
  const fs::path base = suite_testing::scratch_path();
  const auto saved_after = [&](const Case& c, const std::string& folder, const std::string& steps) {
    const fs::path dir = base / c.name / folder;
    fs::create_directories(dir);
    const std::string pcr = c.file.filename().string();
    fs::copy_file(c.file, dir / pcr, fs::copy_options::overwrite_existing);
    for (const std::string& d : c.data) fs::copy_file(examples / d, dir / d, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << steps
                                      << "command 0 40008\ncommand 0 40012\nwait exit\n";
    std::string errors;
    EXPECT_EQ(run_parmora(dir, pcr, errors), 0) << c.name << ", " << folder << ": " << errors;
    return suite_testing::read_file(dir / pcr);
  };
  for (const Case& c : cases) {
    const std::string unedited = saved_after(c, "unedited", "");
    ASSERT_FALSE(unedited.empty()) << c.name;
    EXPECT_EQ(saved_after(c, "refused", c.steps), unedited) << c.name;
  }
}

// A background switched to another kind, in the background type dialog or
// the points dialog, leaves the codes of the coefficients or heights that
// the new kind has not: the first save is the file that opening it and saving
// again gives, numbered without them (the scale was saved as parameter 5 of
// 5 after a switch of the refined polynomial to Fourier filtering), and the
// refinement program runs it with the number of parameters it says. A job
// that numbers its codes itself has its higher numbers moved down into those
// of the codes dropped, which the run would refuse as holes.
TEST(ParmoraProgram, ABackgroundSwitchedToAnotherKindSavesTheCodesItKeeps) {
  const fs::path examples = fs::path(EDITOR_EXAMPLES) / "pbso4";
  const std::string pbso4 = suite_testing::read_file(examples / "pbso4.pcr");
  const std::string polynomial =
      "     210.000       0.000       0.000       0.000       0.000       0.000\n"
      "        1.00        1.00        1.00        0.00        0.00        0.00\n";
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" to replace");
    return text.replace(at, from.size(), to);
  };
  const std::string job_line = "   1   5   0   2   0";
  // the 12-coefficient polynomial, five of its coefficients refined
  const std::string twelve = replaced(replaced(pbso4, job_line, "   1   5  -3   2   0"), polynomial,
                                      polynomial + "       0.000       0.000       0.000       0.000       0.000       0.000\n"
                                                   "        1.00        1.00        0.00        0.00        0.00        0.00\n");
  // eight points joined by lines, three of their heights refined
  std::string points = "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
  for (int i = 0; i < 8; ++i)
    points += "      " + std::to_string(20 + 18 * i) + ".0000       210.0000" + (i % 3 == 0 ? "          1.00\n" : "          0.00\n");
  const std::string linear =
      replaced(replaced(replaced(pbso4, job_line, "   1   5   8   2   0"), "! Excluded regions", points + "! Excluded regions"),
               "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n" + polynomial, "");
  const std::string mode = "button 181 1004\nwait dialog 107\nbutton 107 1133\nwait dialog 118\n";
  const std::string to_fourier = mode + "check 118 1174\ntext 118 1112 40.125\nbutton 118 1\nbutton 107 1\n";
  struct Case {
    const char* name;
    std::string file, steps;
    int refined;  // the parameters of the file saved
  };
  const std::vector<Case> cases = {
      {"polynomial to Fourier filtering", pbso4, to_fourier, 2},
      {"codes of the file's numbers to Fourier filtering",
       suite_testing::read_file(fs::path(EDITOR_DATA) / "pbso4-numbered.pcr"), to_fourier, 2},
      {"12 coefficients to 6", twelve, mode + "check 118 1171\nbutton 118 1\nbutton 107 1\n", 5},
      {"points joined by lines to cubic splines", linear,
       "button 181 1030\nwait dialog 104\nbutton 124 1125\nwait dialog 127\ncheck 127 1199\nbutton 127 1\n"
       "button 104 1\n", 2},
  };
  const std::string save = "command 0 40008\ncommand 0 40012\nwait exit\n";
  std::string flat = "flat background\n";
  for (int i = 0; i < 4000; ++i) flat += i % 10 == 9 ? "200.0\n" : "200.0 ";
  for (const Case& c : cases) {
    const fs::path dir = suite_testing::scratch_path() / c.name;
    fs::create_directories(dir);
    fs::copy_file(examples / "PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / "pbso4.bac") << flat;
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << c.file;
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << c.steps << save;
    std::string errors;
    ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << c.name << ": " << errors;
    const std::string saved = suite_testing::read_file(dir / "pbso4.pcr");
    EXPECT_NE(saved, c.file) << c.name;
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << save;
    ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << c.name << ": " << errors;
    EXPECT_EQ(suite_testing::read_file(dir / "pbso4.pcr"), saved) << c.name;
    const std::string count = std::to_string(c.refined) + "    !Number of refined parameters";
    EXPECT_NE(saved.find("\n" + std::string(8 - std::to_string(c.refined).size(), ' ') + count), std::string::npos)
        << c.name;
    const Run_Result run = run_job(dir, "pbso4", saved, false);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.varied.size(), static_cast<std::size_t>(c.refined)) << c.name;
  }
}

// The PbSO4 powder job turned to simulated annealing in the General
// Information dialog and saved is written as a job of integrated intensities
// is read: without the range, wavelength and excluded-region lines, with no
// excluded regions counted, its phase in the scale, extinction and cell
// lines, its atoms and its Npr as they were. Its scale factors are the scale
// and zeros, its extinction zeros: the widths and the shape of the profile
// are no scale factors and no extinction (they were written as Sc3 to Sc5 and
// Ext5). parmora opens it again, and the refinement program reads it whole
// and stops on the parameters an annealing needs. It was saved with its range
// line, which the reading took for the next block (integer field found real),
// its phase in the profile lines and its two excluded regions counted.
TEST(ParmoraProgram, APowderJobTurnedToAnnealingIsSavedAsItsReadingTakesIt) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr", dir / "pbso4.pcr");
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  const std::string save = "command 0 40008\ncommand 0 40012\nwait exit\n";
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\nbutton 181 1002\nwait dialog 103\n"
                                       "check 103 1003\nbutton 103 1\n" << save;
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  const std::string saved = suite_testing::read_file(dir / "pbso4.pcr");
  const std::vector<std::string> values = values_of(saved);
  const auto holds = [&](const std::string& line) { return std::find(values.begin(), values.end(), line) != values.end(); };
  for (const char* kept : {"1 0 0 0 3 0 1", "1 5 0 0 0 0 0 0 0 0 0 0 0 0 !-> Patt#: 1", "25 0.1 1 1 1 1",
                           "O3 O 0.085 0.026 0.806 0.79 1 0 0 0 0", "8.48 5.398 6.958 90 90 90", "1 0 0 0 0 0",
                           "0 0 0 0 0 0 0 0"})
    EXPECT_TRUE(holds(kept)) << kept << "\n" << saved;
  for (const char* dropped : {"10 0.05 155.9 0 0", "1.909 1.909 0 80 10 0 0 60 0 0", "0 19", "153 180",
                              "1 0 0.0354 -0.076 0.0652 0", "0 0 0 0 0.1 0 0 0"})
    EXPECT_FALSE(holds(dropped)) << dropped << "\n" << saved;
  EXPECT_NE(saved.find("\n!  Scale Factors"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Profile Parameters"), std::string::npos) << saved;

  // Opened again and saved, then once more: the second save is the first settled.
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << save;
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  const std::string again = suite_testing::read_file(dir / "pbso4.pcr");
  ASSERT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
  EXPECT_EQ(suite_testing::read_file(dir / "pbso4.pcr"), again);

  const fs::path run = dir / "run";
  fs::create_directories(run);
  fs::copy_file(dir / "PBSO4.CWN", run / "PBSO4.CWN");
  std::ofstream(run / "pbso4.pcr", std::ios::binary) << saved;
  EXPECT_EQ(run_qvrun(run, "pbso4"), 1);
  const std::string listing = suite_testing::read_file(run / "pbso4.out");
  EXPECT_EQ(listing.find("Error reading"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" => Simulated Annealing for a number of   0 parameters"), std::string::npos) << listing;
}

// The PbSO4 powder job turned to simulated annealing and back to a powder
// profile, or its phase turned to integrated intensities and back, is saved
// as the job opened and saved unchanged: its widths, shape and asymmetry are
// kept apart while the phase is integrated (they were its scale factors and
// extinction there; the profile button opens the dialog of the integrated
// intensities then, as it does once the file is opened again, and the dialog
// of the profile after the job turned back) and come back with the profile,
// and so does the size
// model of the job given one (a platelet axis). Turned to annealing, the job
// of the size model is saved without it, as the reading of a job of
// integrated intensities takes it, and the refinement program reads it whole;
// it was saved with the axis line, which the reading took for the next block.
TEST(ParmoraProgram, APhaseTurnedToIntegratedIntensitiesAndBackKeepsItsProfile) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  const std::string pbso4 = suite_testing::read_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr");
  std::string platelet = pbso4;
  const std::string widths = "   0.035400  -0.076000   0.065200   0.000000   0.000000   0.000000   0.000000    0\n";
  const std::string orientation = "     0.00     0.00     0.00     0.00     0.00     0.00\n!  2Th1/TOF1";
  ASSERT_NE(platelet.find(widths), std::string::npos);
  ASSERT_NE(platelet.find(orientation), std::string::npos);
  platelet.replace(platelet.find(widths), widths.size(), widths.substr(0, widths.size() - 2) + "1\n");
  platelet.insert(platelet.find(orientation) + orientation.find('!'), "  0.0000  0.0000  1.0000             Platelet-Needle vector (Size)\n");
  const std::string save = "command 0 40008\ncommand 0 40012\nwait exit\n";
  const auto saved_after = [&](const std::string& pcr, const std::string& edits) {
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << edits << save;
    std::string errors;
    EXPECT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
    return suite_testing::read_file(dir / "pbso4.pcr");
  };
  const std::string general = "button 181 1002\nwait dialog 103\n";
  const std::string contribution = "button 181 1005\nwait dialog 101\nbutton 101 1283\nwait dialog 168\n";
  const std::string annealing = general + "check 103 1003\nbutton 103 1\n";
  const std::string integrated = contribution + "option 216 1308 6\nbutton 168 1\nbutton 101 1\n";
  // the phase page's profile button, which opens the dialog given and confirms it
  const auto profile_button = [](int dialog) {
    const std::string d = std::to_string(dialog);
    return "button 181 1030\nwait dialog 104\nbutton 263 1271\nwait dialog " + d + "\nbutton " + d + " 1\nbutton 104 1\n";
  };
  for (const std::string& pcr : {pbso4, platelet}) {
    const std::string unchanged = saved_after(pcr, "");
    for (const std::string& edits :
         {annealing + general + "check 103 1001\nbutton 103 1\n",
          // the dialogs of the integrated intensities and of the profile confirmed on the way
          annealing + profile_button(194) + general + "check 103 1001\nbutton 103 1\n" + profile_button(200),
          general + "check 103 1002\nbutton 103 1\n" + general + "check 103 1001\nbutton 103 1\n",
          integrated + contribution + "option 216 1308 1\nbutton 168 1\nbutton 101 1\n"})
      EXPECT_EQ(saved_after(pcr, edits), unchanged) << edits;
  }

  // The phase of integrated intensities in the powder job: zeros in its scale factors and extinction.
  const std::vector<std::string> values = values_of(saved_after(pbso4, integrated));
  EXPECT_NE(std::find(values.begin(), values.end(), "0 0 0 0 0 0 0 0"), values.end());
  EXPECT_EQ(std::find(values.begin(), values.end(), "0 0 0 0 0.1 0 0 0"), values.end());

  const std::string annealed = saved_after(platelet, annealing);
  EXPECT_EQ(annealed.find("Platelet"), std::string::npos) << annealed;
  const fs::path run = dir / "run";
  fs::create_directories(run);
  fs::copy_file(dir / "PBSO4.CWN", run / "PBSO4.CWN");
  std::ofstream(run / "pbso4.pcr", std::ios::binary) << annealed;
  EXPECT_EQ(run_qvrun(run, "pbso4"), 1);
  const std::string listing = suite_testing::read_file(run / "pbso4.out");
  EXPECT_NE(listing.find(" => Simulated Annealing for a number of   0 parameters"), std::string::npos) << listing;
}

// The values of `after` that differ from those of `before` (values_of), line by line; "layout" when
// the two do not hold as many lines and values.
std::vector<std::string> changed_values(const std::string& before, const std::string& after) {
  const std::vector<std::string> b = values_of(before), a = values_of(after);
  if (a.size() != b.size()) return {"layout"};
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::istringstream was(b[i]), is(a[i]);
    std::vector<std::string> old_words, new_words;
    for (std::string w; was >> w;) old_words.push_back(w);
    for (std::string w; is >> w;) new_words.push_back(w);
    if (old_words.size() != new_words.size()) return {"layout"};
    for (std::size_t k = 0; k < new_words.size(); ++k)
      if (new_words[k] != old_words[k]) changed.push_back(new_words[k]);
  }
  return changed;
}

// The PbSO4 powder job turned to simulated annealing and saved, opened again
// and saved unedited, keeps the Int 0 of its job line and the Rmua 0 of its
// phase, which its reading makes 1 (a job that is no powder profile reads its
// first pattern integrated, and an integrated phase weighs 1 for none); only
// the numbering of its automatic codes renews the count and the scale's
// number (the scale is all it refines), and the refinement program reads it
// as it read the file before. Turned back to a powder profile, the job line
// takes the Npr 5 and the Int 0 of the file again (the reading had cleared
// Npr for the annealing), its phase the profile layout, and turned to
// annealing once more it is saved as unedited. It was saved with Int 1 and
// Rmua 1, and turned to the powder profile with Npr 0 and the first pattern
// still integrated.
TEST(ParmoraProgram, AnAnnealingJobSavedUneditedKeepsItsSwitchesAndTurnsBackToItsProfile) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr", dir / "pbso4.pcr");
  fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
  const std::string save = "command 0 40008\ncommand 0 40012\nwait exit\n";
  const auto saved_after = [&](const std::string& pcr, const std::string& edits) {
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << edits << save;
    std::string errors;
    EXPECT_EQ(run_parmora(dir, "pbso4.pcr", errors), 0) << errors;
    return suite_testing::read_file(dir / "pbso4.pcr");
  };
  const auto kind = [](int button) {
    return "button 181 1002\nwait dialog 103\ncheck 103 " + std::to_string(button) + "\nbutton 103 1\n";
  };
  const std::string annealed = saved_after(suite_testing::read_file(dir / "pbso4.pcr"), kind(1003));
  const std::string again = saved_after(annealed, "");
  EXPECT_EQ(changed_values(annealed, again), (std::vector<std::string>{"1", "11"})) << again;
  const auto holds = [](const std::string& pcr, const std::string& line) {
    const std::vector<std::string> values = values_of(pcr);
    return std::find(values.begin(), values.end(), line) != values.end();
  };
  const std::string job_line = "1 5 0 0 0 0 0 0 0 0 0 0 0 0 !-> Patt#: 1";
  for (const std::string& kept : {std::string("1 0 0 0 3 0 1"), job_line, std::string("0 5 1 0 0"), std::string("0 0 1 1 0 0 0")})
    EXPECT_TRUE(holds(again, kept)) << kept << "\n" << again;
  // The refinement program reads the two as one job: listings alike but for their date.
  std::vector<std::string> listings;
  for (const std::string& pcr : {annealed, again}) {
    const fs::path run = dir / ("run" + std::to_string(listings.size()));
    fs::create_directories(run);
    fs::copy_file(dir / "PBSO4.CWN", run / "PBSO4.CWN");
    std::ofstream(run / "pbso4.pcr", std::ios::binary) << pcr;
    EXPECT_EQ(run_qvrun(run, "pbso4"), 1);
    const std::string listing = suite_testing::read_file(run / "pbso4.out");
    EXPECT_NE(listing.find(" => Simulated Annealing for a number of   0 parameters"), std::string::npos) << listing;
    listings.push_back(std::regex_replace(listing, std::regex("Date: .*"), ""));
  }
  EXPECT_EQ(listings[1], listings[0]);

  const std::string powder = saved_after(again, kind(1001));
  for (const std::string& kept : {std::string("1 0 0 0 0 0 1"), job_line, std::string("0 5 1 0 0"), std::string("0 0 1 1 0 0 0")})
    EXPECT_TRUE(holds(powder, kept)) << kept << "\n" << powder;
  EXPECT_NE(powder.find("Profile Parameters"), std::string::npos) << powder;
  EXPECT_EQ(powder.find("Scale Factors"), std::string::npos) << powder;
  EXPECT_EQ(saved_after(again, kind(1001) + kind(1003)), again);
}

// One value edited on the atoms page of a rigid-body, a magnetic and a
// symmetry-mode phase, the page and the notebook confirmed, the file saved:
// the file saved is the one saved unedited with that value alone changed (the
// rigid blocks keep their codewords, their tied parameter with its
// multipliers and signs, the atoms their order and labels, the further
// atoms of the Z-matrix block the atoms they are placed from), it saves
// again as it is, and the refinement program calculates from it what it
// calculates from the file read with that one value changed.
TEST(ParmoraProgram, AnEditOfOneValueOfAnAtomsPageChangesThatValueAlone) {
  struct Case {
    const char* name;
    const char* file;  // of the editor's test data
    int page;
    std::string cell;                // GRID COLUMN ROW TEXT of the page
    std::string value;               // as values_of gives it
    std::string read, read_edited;   // a text of the file read, and that text with the edit
  };
  const std::vector<Case> cases = {
      {"free atom of a rigid-body phase", "molecule-tied.pcr", 167, "1361 9 1 0.7", "0.7",
       "\nO      O       0.10000  0.20000  0.30000  0.50000", "\nO      O       0.10000  0.20000  0.30000  0.70000"},
      {"centre of a rigid block", "molecule-tied.pcr", 167, "1407 3 2 0.55", "0.55", "  0.50000  0.10000  0.20000",
       "  0.55000  0.10000  0.20000"},
      {"internal coordinate", "molecule-tied.pcr", 167, "1408 2 2 1.6", "1.6", "\n    1.50000  109.500    0.000\n",
       "\n    1.60000  109.500    0.000\n"},
      {"magnetic atom", "magnetic.pcr", 178, "1357 11 1 0.7", "0.7", "0.00000 0.00000 0.00000 0.50000",
       "0.00000 0.00000 0.00000 0.70000"},
      {"magnetic moment", "magnetic.pcr", 178, "1358 5 2 12", "12", "-4.500   0.000  15.000", "-4.500   0.000  12.000"},
      {"atom of a symmetry-mode phase", "modes.pcr", 115, "1028 9 1 0.7", "0.7",
       "\nTi     TI      0.00000  0.00000  0.00000  0.50000", "\nTi     TI      0.00000  0.00000  0.00000  0.70000"},
      {"mode amplitude", "modes.pcr", 115, "1066 2 2 0.2", "0.2", "A2_GM4-           0.000000",
       "A2_GM4-           0.200000"},
      {"polarisation vector", "modes.pcr", 115, "1065 7 1 0.6", "0.6", "  1.000000    0.500000", "  1.000000    0.600000"},
  };
  const fs::path base = suite_testing::scratch_path();
  const std::string save = "command 0 40008\ncommand 0 40012\nwait exit\n";
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = base / std::to_string(++n);
    const std::string code = fs::path(c.file).stem().string();
    const std::string read = suite_testing::read_file(fs::path(EDITOR_DATA) / c.file);
    ASSERT_NE(read.find(c.read), std::string::npos) << c.name;
    ASSERT_EQ(read.find(c.read, read.find(c.read) + 1), std::string::npos) << c.name << ": not the value's text alone";
    // The file saved from a folder of its own after the script's steps.
    const auto saved_after = [&](const std::string& name, const std::string& steps, const std::string& given) {
      fs::create_directories(dir / name);
      std::ofstream(dir / name / c.file, std::ios::binary) << given;
      std::ofstream(dir / name / "script.txt") << "timeout 60\nwait window 0\n" << steps << save;
      std::string errors;
      EXPECT_EQ(run_parmora(dir / name, c.file, errors), 0) << c.name << ", " << name << ": " << errors;
      return suite_testing::read_file(dir / name / c.file);
    };
    const std::string page = std::to_string(c.page);
    const std::string unedited = saved_after("unedited", "", read);
    const std::string steps = "button 181 1030\nwait dialog 104\nbutton 263 1034\nwait dialog " + page + "\ncell " +
                              page + " " + c.cell + "\nbutton " + page + " 1\nbutton 104 1\n";
    const std::string edited = saved_after("edited", steps, read);
    EXPECT_EQ(changed_values(unedited, edited), std::vector<std::string>{c.value}) << c.name << "\n" << edited;
    EXPECT_EQ(saved_after("saved again", "", edited), edited) << c.name;
    std::string read_with_the_edit = read;
    read_with_the_edit.replace(read.find(c.read), c.read.size(), c.read_edited);
    for (const char* run : {"run as read", "run as saved"}) fs::create_directories(dir / run);
    const Run_Result first = run_job(dir / "run as read", code, read_with_the_edit, true);
    const Run_Result second = run_job(dir / "run as saved", code, edited, true);
    EXPECT_EQ(first.status, 0) << c.name;
    EXPECT_EQ(second.status, 0) << c.name;
    EXPECT_EQ(second.varied, first.varied) << c.name;
    EXPECT_EQ(second.chi2, first.chi2) << c.name;
    EXPECT_EQ(second.rewritten, first.rewritten) << c.name;
    EXPECT_FALSE(first.profile.empty()) << c.name;
    EXPECT_TRUE(second.profile == first.profile) << c.name << ": the patterns calculated differ";
  }
}

// An annealing job of one pattern turned to a powder profile in the General
// dialog and saved: its file has the wavelength line of a powder profile, a
// phase of no profile values (the reflection list Irf 0, which the annealing
// reads as integrated intensities) the starting profile of a new job, U, V, W
// and X 0.004133 -0.007618 0.006255 0.018961, with its own scale, and a phase
// of integrated intensities (Irf 4) its scale factors and extinction; the
// editor opens the file saved and saves it as it is, and the refinement
// program calculates its pattern. It was saved without the wavelength line,
// and with widths 0 that both programs refuse ("Zero half-width parameters").
TEST(ParmoraProgram, AnAnnealingJobTurnedToAPowderProfileRuns) {
  struct Case {
    const char* name;
    std::string pcr;
    std::string held;
  };
  const std::string annealing = suite_testing::read_file(CORE_DATA "/annealing.pcr");
  const std::string irf4 = "\n   1   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0\n";
  ASSERT_NE(annealing.find(irf4), std::string::npos);
  std::string irf0 = annealing;
  irf0.replace(irf0.find(irf4), irf4.size(), "\n   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n");
  const std::vector<Case> cases = {
      {"a phase of no profile values", irf0,
       "\n  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n     0.00000     0.000     0.000     0.000"
       "     0.000     0.000\n!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
       "   0.004133  -0.007618   0.006255   0.018961   0.000000   0.000000   0.000000    0\n"},
      {"a phase of integrated intensities", annealing,
       "\n   1.000       0.000       0.000       0.000       0.000       0.000    \n"},
  };
  const fs::path base = suite_testing::scratch_path();
  const std::string save = "command 0 40008\ncommand 0 40012\nwait exit\n";
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = base / std::to_string(++n);
    fs::create_directories(dir / "run");
    const auto saved_after = [&](const std::string& given, const std::string& steps) {
      std::ofstream(dir / "annealing.pcr", std::ios::binary) << given;
      std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << steps << save;
      std::string errors;
      EXPECT_EQ(run_parmora(dir, "annealing.pcr", errors), 0) << c.name << ": " << errors;
      return suite_testing::read_file(dir / "annealing.pcr");
    };
    const std::string powder = saved_after(c.pcr, "button 181 1002\nwait dialog 103\ncheck 103 1001\nbutton 103 1\n");
    EXPECT_NE(powder.find("\n   0   5   1   0   0   0   0   0   0   0   0   0   0   2   0   0   0   0   0\n"), std::string::npos)
        << c.name << "\n" << powder;
    EXPECT_NE(powder.find("\n 1.540560 1.544390  0.00000   40.000  8.0000  0.9100  0.0000    0.00    0.0000  0.0000\n"),
              std::string::npos)
        << c.name << "\n" << powder;
    EXPECT_NE(powder.find(c.held), std::string::npos) << c.name << "\n" << powder;
    EXPECT_EQ(saved_after(powder, ""), powder) << c.name;
    if (c.pcr == annealing) continue;  // (its intensities are a reflection file's, which the test data have not)
    const Run_Result run = run_job(dir / "run", "annealing", powder, true);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << suite_testing::read_file(dir / "run" / "annealing.out");
    EXPECT_FALSE(run.profile.empty()) << c.name;
  }
}

// Values that the reading of a control file converts or replaces are saved as
// the file gave them while the user leaves them: the rigid block of
// molecule-tied.pcr given in spherical coordinates with KIND -1 (read as
// Cartesian coordinates, KIND 1), the Furth 0 of the symmetry-mode phase (read
// as its 5 amplitudes) and the Spc 0 of the multipole and SASH atoms of a mixed
// phase (read as the numbers of their records), and the atom codes of the
// profile-matching phase of pbso4-matching.pcr with its count of refined
// parameters (read fixed, 14 counted), and the values that the reading
// replaces by those a run takes: a March-Dollase G1 of 0 (read 1), the 0
// integration steps of a March-Dollase-Wright model (read 20), the Ioc 0 and
// Prf 1 of a time-of-flight pattern with a resolution file (read 1 and 3), and
// the codes that a FIX line of backgrounds.pcr fixes (read 0) and its
// Debye-like distances 0 (read 1), the range of that time-of-flight pattern
// and the 2ThetaBank of its zero line (read as its resolution file's 3000 to
// 19000 and 145), an Eps of 0.0005 (read 0.01), a distance restraint of
// deviation 0 (read 1e-05), the count 8 of the operator lines of a C 1 2/m 1
// that lists its centring copies (read as its 4 operators, and saved with the
// 8 lines, which a reading then took for 4 operators and an atom), and of
// broadening.pcr the Str1 to Str3 and the
// LorSiz of the lines that the strain and size lines of their models give
// again, the first of its two quadratic-form size lines, and of its
// multi-axial orientation the MD-r 0 (read 1) and the code 21 of the last
// fraction (read 0, fixed); the refinement program calculates from the
// file saved what it calculates from the file read. A
// coordinate of the block edited, the block is saved as the model holds it,
// KIND 1 and Cartesian coordinates, with the edit, and the other block as the
// file gave it; the refinement program calculates from it what it calculates
// from the file read with that block so written.
TEST(ParmoraProgram, ValuesThatTheReadingConvertsAreSavedAsTheFileGaveThem) {
  struct Case {
    const char* name;
    const char* file;  // of the editor's test data, or a path
    std::string steps;
    std::vector<std::string> held;
    bool values_kept;              // every value of the file read (values_of)
    std::string reference = "";    // what the run of the file saved is compared with: the file read with this
    std::string replaced = "";     // text in place of `reference`
    bool runs = true;
  };
  const std::string n1 = "    0.00000    0.000    0.000  0.50000  0.10000  0.20000    0.000    0.000     1    -1\n";
  const std::string n2 = "\n    2.00000    0.000    0.000\n";
  const std::string block = n1 + "       0.00     0.00     0.00    30.50    61.00    71.00     0.00\n"
                            "N2     N       0.00000  0.00000  0.00000  1.00000  1.00000  0.00000  0.00000  0.00000  0"
                            "\n                  0.00     0.00     0.00     0.00     0.00" + n2;
  const std::string cartesian = "    0.00000  0.00000  0.00000  0.50000  0.10000  0.20000    0.000    0.000     1     1\n"
                                "       0.00     0.00     0.00    30.50    61.00    71.00     0.00\n"
                                "N2     N       0.00000  0.00000  0.00000  1.00000  1.00000  0.00000  0.00000  0.00000  0"
                                "\n                  0.00     0.00     0.00     0.00     0.00\n    0.50000  0.00000  2.00000\n";
  const std::vector<Case> cases = {
      {"rigid block in spherical coordinates", "molecule-tied.pcr", "", {"  " + n1, "\n  " + n2.substr(1)}, true},
      {"amplitudes of a symmetry-mode phase", "modes.pcr", "",
       {"\n   2   0   0 0.0 0.0 1.0   6   0   0   0   0          0.000   0   5   1\n"}, true},
      {"multipole and SASH atoms", "mixed.pcr", "",
       {"\nFe2    MULT      0  0    0.50000   0.00000   0.00000   0.50000   0.50000    4    0  \n",
        "\nO1     SASH      0  0    0.00000   0.50000   0.00000   0.50000   0.50000    4    0  \n"},
       false, "", "", false},
      {"atom codes and count of a profile-matching phase", "pbso4-matching.pcr", "",
       {"\n      30    !Number of refined parameters\n", "\n                151.00     0.00   161.00   261.00      0.00\n"},
       true, "", "", false},
      {"a March-Dollase G1 of 0", "nuclear.pcr", "", {"Asy4  \n  0.00000  0.00000"}, false},
      {"integration steps 0 of a March-Dollase-Wright model", "broadening.pcr", "",
       {"(naxes, N_Int_steps)\n     2     0\n"}, false, "", "", false},
      {"output flags, range and bank of a time-of-flight pattern with a resolution file", "tof.pcr", "",
       {"Ana\n   0   0   0   0   1   0   0   0   0   1   0", "    2500.0000      4.0000  18000.0000\n",
        "    0.00   100.000\n"},
       false, "", "", false},
      {"values of lines that later lines give again, and the axes of a multi-axial orientation", "broadening.pcr", "",
       {"   0.01000   0.02000   0.03000       1\n", "   0.01000   0.02000   0.03000       4\n",
        "   0.000000   0.050000   -3\n", "   0.000000   0.050000   15\n", "   0.000000   0.050000    1\n",
        "\n   9.1000       9.2000       9.3000       9.4000       9.5000       9.6000",
        "\n  0.00  0.00  1.00      0.0000    0.000      0.6000    0.000\n",
        "\n  1.00  0.00  0.00      0.9000    0.000      0.4000   21.000\n"},
       false, "", "", false},
      {"an Eps below 0.001", CORE_DATA "/multi.pcr", "", {"\n  5  0.0005  1.00  1.00  1.00  1.00\n"}, false, "", "", false},
      {"operators listed with their centring copies", CONVERTERS_DATA "/c_by_operators.pcr", "",
       {"\n   8   1   2   0\n!\nSYMM x,y,z\nSYMM -x,y,-z\nSYMM -x,-y,-z\nSYMM x,-y,z\nSYMM x+1/2,y+1/2,z\n"
        "SYMM -x+1/2,y+1/2,-z\nSYMM -x-1/2,-y-1/2,-z\nSYMM x+1/2,-y+1/2,z\n!\n"},
       false, "", "", false},
      {"restraints of no deviation", CORE_DATA "/restraints.pcr", "",
       {"\nS    O1     0    0.00000    0.00000    0.00000    1.47000    0.00000\n"}, true},
      {"codes that a FIX line fixes and Debye-like distances 0", "backgrounds.pcr", "",
       {"\n  0.9000   51.00  0.3000   61.00  0.2000   71.00\n", "\n       91.00      101.00      111.00      121.00",
        "Pattern#  1\n       5.000       2.500       0.000       0.000       0.000       0.000\n"
        "        0.00        0.00        0.00        0.00        0.00        0.00\n       0.000       0.000       0.000"
        "       0.000       0.000       0.000\n"},
       false, "", "", false},
      {"rigid block edited", "molecule-tied.pcr",
       "button 181 1030\nwait dialog 104\nbutton 263 1034\nwait dialog 167\ncell 167 1408 2 5 0.5\nbutton 167 1\nbutton 104 1\n",
       {"\n      0.00000  0.00000  0.00000  0.50000  0.10000  0.20000    0.000    0.000     1     1\n",
        "\n      0.50000  0.00000  2.00000\n", "\n      1.50000  109.500  120.000\n"},
       false, block, cartesian},
  };
  const fs::path base = suite_testing::scratch_path();
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = base / std::to_string(++n);
    fs::create_directories(dir);
    const fs::path source = fs::path(EDITOR_DATA) / c.file, file = source.filename();
    const std::string code = file.stem().string();
    const std::string read = suite_testing::read_file(source);
    fs::copy_file(source, dir / file);
    // the pattern that a profile-matching phase is opened with
    if (read.find("\nPBSO4.CWN\n") != std::string::npos)
      fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
    for (const char* beside : {"tof.irf", "multi_x.xy", "multi_n.dat", "c_by_operators.dat"})
      if (read.find("\n" + std::string(beside) + "\n") != std::string::npos && !fs::exists(dir / beside))
        fs::copy_file(fs::exists(source.parent_path() / beside) ? source.parent_path() / beside : fs::path(EDITOR_DATA) / beside,
                      dir / beside);
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << c.steps << "command 0 40008\ncommand 0 40012\nwait exit\n";
    std::string errors;
    ASSERT_EQ(run_parmora(dir, file.string(), errors), 0) << c.name << ": " << errors;
    const std::string saved = suite_testing::read_file(dir / file);
    for (const std::string& text : c.held) EXPECT_NE(saved.find(text), std::string::npos) << c.name << ": " << text << "\n" << saved;
    if (c.values_kept) {
      EXPECT_EQ(values_of(saved), values_of(read)) << c.name << "\n" << saved;
    }
    if (!c.runs) continue;
    std::string reference = read;
    if (!c.reference.empty()) {
      ASSERT_NE(reference.find(c.reference), std::string::npos) << c.name;
      reference.replace(reference.find(c.reference), c.reference.size(), c.replaced);
    }
    for (const char* run : {"run as read", "run as saved"}) fs::create_directories(dir / run);
    const Run_Result first = run_job(dir / "run as read", code, reference, true);
    const Run_Result second = run_job(dir / "run as saved", code, saved, true);
    EXPECT_EQ(first.status, 0) << c.name;
    EXPECT_EQ(second.status, 0) << c.name;
    EXPECT_EQ(second.varied, first.varied) << c.name;
    EXPECT_EQ(second.chi2, first.chi2) << c.name;
    EXPECT_FALSE(first.profile.empty()) << c.name;
    EXPECT_TRUE(second.profile == first.profile) << c.name << ": the patterns calculated differ";
  }
}

// A background of Chebychev polynomials (Nba -5, as the refinement program
// reads it and as pcrmake writes it): the pattern page's Background button
// opens its 24 coefficients, not a dialog of 5 points that refuses OK; the
// 19th edited, the file saved holds that edit alone, and the refinement
// program refines the PbSO4 example from it as from the file read with that
// edit. The Background Type dialog offers no mode for it, so that OK keeps
// it, and cubic splines chosen there make it a background of 10 points.
TEST(ParmoraProgram, ChebychevBackgroundOpensItsCoefficients) {
  const std::string example = suite_testing::read_file(std::string(EDITOR_EXAMPLES) + "/pbso4/pbso4.pcr");
  const std::string job = "\n   1   5   0   2";
  const std::string pair = "       0.000       0.000       0.000       0.000       0.000       0.000\n"
                           "        0.00        0.00        0.00        0.00        0.00        0.00\n";
  const std::string first_pair = "\n        1.00        1.00        1.00        0.00        0.00        0.00\n";
  ASSERT_NE(example.find(job), std::string::npos);
  ASSERT_NE(example.find(first_pair), std::string::npos);
  // The example with the background coefficient 19 given.
  const auto chebychev = [&](const std::string& c19) {
    std::string pcr = example;
    pcr.replace(pcr.find(job), job.size(), "\n   1   5  -5   2");
    const std::string fourth = "      " + c19 + pair.substr(11);
    pcr.insert(pcr.find(first_pair) + first_pair.size(), pair + pair + fourth);
    return pcr;
  };
  const std::string read = chebychev("0.000"), read_edited = chebychev("5.500");
  const fs::path base = suite_testing::scratch_path();
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : base.string();
  const auto saved_after = [&](const std::string& name, const std::string& steps) {
    const fs::path dir = base / name;
    fs::create_directories(dir);
    std::ofstream(dir / "cheb.pcr", std::ios::binary) << read;
    fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << steps << "command 0 40008\ncommand 0 40012\n"
                                                                                   "wait exit\n";
    std::string errors;
    EXPECT_EQ(run_parmora(dir, "cheb.pcr", errors), 0) << name << ": " << errors;
    return suite_testing::read_file(dir / "cheb.pcr");
  };
  const std::string unedited = saved_after("unedited", "");
  const std::string background = "button 181 1030\nwait dialog 104\nbutton 124 1125\nwait dialog 128\n";
  const std::string edited = saved_after("coefficient 19", background + "cell 128 1042 1 2 5.5\ngrab dialog 128 " +
                                                               shots + "/parmora_chebychev.png\nbutton 128 1\nbutton 104 1\n");
  expect_picture(shots + "/parmora_chebychev.png");
  EXPECT_EQ(changed_values(unedited, edited), std::vector<std::string>{"5.5"}) << edited;
  const std::string mode = "button 181 1004\nwait dialog 107\nbutton 107 1133\nwait dialog 118\n";
  EXPECT_EQ(saved_after("mode kept", mode + "button 118 1\nbutton 107 1\n"), unedited);
  const std::string splines = saved_after("splines chosen", mode + "check 118 1175\nbutton 118 1\nbutton 107 1\n");
  EXPECT_NE(splines.find("\n   1   5 -10   2"), std::string::npos) << splines;
  for (const char* run : {"run as read", "run as saved"}) {
    fs::create_directories(base / run);
    fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", base / run / "PBSO4.CWN");
  }
  const Run_Result first = run_job(base / "run as read", "cheb", read_edited, false);
  const Run_Result second = run_job(base / "run as saved", "cheb", edited, false);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(first.varied.size(), 5u) << "the scale, the zero and the first three coefficients";
  EXPECT_EQ(second.varied, first.varied);
  EXPECT_FALSE(first.chi2.empty());
  EXPECT_EQ(second.chi2, first.chi2);
}

// After File > New, without a pattern or a phase, the Refinement Information
// notebook shows its first pattern page and its first phase page, all their
// controls disabled.
TEST(ParmoraProgram, NotebookOfANewFileShowsItsFirstPages) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("PARMORA_SHOTS") ? std::getenv("PARMORA_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40006\nbutton 181 1030\nwait dialog 104\n"
                                       "wait dialog 124\nwait dialog 263\ngrab dialog 104 " << shots
                                    << "/parmora_new_notebook.png\nbutton 104 2\ncommand 0 40012\nwait exit\n";
  std::string errors;
  ASSERT_EQ(run_parmora(dir, "", errors), 0) << errors;
  expect_picture(shots + "/parmora_new_notebook.png");
}

// The control file that the refinement program's reader and writer give of dir/file, read and
// written again without a run, as dir/console.pcr; the reader's message when it fails.
std::string rewritten_by_the_console(const fs::path& dir, const std::string& file) {
  namespace lsu = latx_string_utilities;
  struct In_Dir {
    fs::path previous = fs::current_path();
    explicit In_Dir(const fs::path& dir) { fs::current_path(dir); }
    ~In_Dir() { fs::current_path(previous); }
  } here(dir);
  control_reader::Ask_Data_File = false;
  lsu::findfmt_error = 0;
  lsu::assign_text(run_files::codfil, fs::path(file).stem().string());
  const auto failure = [&] {
    std::string text = "the console's reader or writer failed: " + lsu::trim(run_files::Run_Error_Text);
    for (int i = 0; i < lsu::findfmt_messages.nlines; ++i) text += "\n" + lsu::trim(lsu::findfmt_messages.lines[i]);
    return text;
  };
  if (runtime_units::open(1, file, {.status = "old", .action = "read"}) != 0) return failure();
  control_reader::Read_Control_File();
  runtime_units::close(1);
  if (lsu::findfmt_error != 0 || run_files::Run_Error_Flag != 0) return failure();
  if (runtime_units::open(1, "console.pcr", {.status = "replace"}) != 0) return failure();
  control_writer::Write_Control_File();
  runtime_units::close(1);
  if (lsu::findfmt_error != 0) return failure();
  return suite_testing::read_file(dir / "console.pcr");
}

// Edits of a job that numbers its refined parameters itself (Aut 0) leave it doing so: a phase
// added in the Phases dialog leaves Aut, the number of refined parameters and the phase line's
// VARY instruction as they were; the positions refined by the atoms page's column button are
// numbered after the job's own, as their sites allow (y of the four atoms on the mirror stays
// fixed), and the refinement program refines the 5 + 11 parameters. The codes such a job marks
// for a later stage with a multiplier alone (1.00), which its run leaves fixed, stay as the file
// gives them, unedited, through the Constraints dialog, beside the positions refined and after a
// Refine All cancelled: the file saved unedited is the one that the refinement program's reader
// and writer give. Ticked by Refine All, they are numbered and refined as every tick is, the
// scale as the background, and the cell as its Laue class allows: the angles of the orthorhombic
// cell stay fixed, so that every parameter numbered is one the refinement program refines.
TEST(ParmoraProgram, EditsOfAJobThatNumbersItsCodesKeepItSo) {
  struct Case {
    const char* name;
    const char* file;  // of the editor's test data, or a path
    std::string steps;
    std::vector<std::string> held;
    int refined;  // by the refinement program; -1: not run (the phase added is empty)
    bool console = false;  // the file saved is the one the refinement program rewrites of it
  };
  const std::string positions = "button 181 1030\nwait dialog 104\nbutton 263 1034\nwait dialog 174\nbutton 174 1269\n"
                                "button 174 1\nbutton 104 1\n";
  const std::string marks = "\n        1.00        1.00        1.00        0.00        0.00        0.00\n";
  const std::string background = "button 181 1030\nwait dialog 104\nbutton 124 1125\nwait dialog 128\n";
  const std::string scale_mark = "\n  1.0000       0.10000   0.00000   0.00000   0.00000   0.00000       0\n"
                                 "     1.00000     0.000     0.000     0.000     0.000     0.000\n";
  const std::vector<Case> cases = {
      {"phase added", "pbso4-numbered.pcr", "button 181 1005\nwait dialog 101\nbutton 101 1138\nbutton 101 1\n",
       {"!Nph Dum Ias Nre Cry Opt Aut\n   2   0   0   0   0   0   0\n", "\n       5    !Number of refined parameters\n",
        "\nPbSO4 VARY xyz\n"},
       -1},
      {"positions refined", "pbso4-numbered.pcr", positions,
       {"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n", "\n      16    !Number of refined parameters\n",
        "\nPb     PB      0.18820  0.25000  0.16700  0.79000   0.50000   0   0   0    0  \n"
        "                 61.00     0.00    81.00     0.00      0.00\n"},
       16},
      {"marks unedited", "pbso4-marked.pcr", "", {marks, scale_mark, "\n       1    !Number of refined parameters\n"}, 1, true},
      {"marks through the Constraints dialog", "pbso4-marked.pcr", "button 181 1457\nwait dialog 129\nbutton 129 1\n",
       {marks, scale_mark}, 1, true},
      {"marks after a Refine All cancelled", "pbso4-marked.pcr",
       background + "button 128 1342\nbutton 128 2\nbutton 124 1125\nwait dialog 128\nbutton 128 1\nbutton 104 1\n",
       {marks, scale_mark}, 1, true},
      {"background marks ticked by Refine All", "pbso4-marked.pcr", background + "button 128 1342\nbutton 128 1\nbutton 104 1\n",
       {"\n       21.00       31.00       41.00       51.00       61.00       71.00\n",
        "\n       7    !Number of refined parameters\n"},
       7},
      {"scale mark and cell ticked by Refine All", "pbso4-marked.pcr",
       "button 181 1030\nwait dialog 104\nbutton 263 1271\nwait dialog 200\ntab 200 1441 266\nbutton 200 1342\n"
       "button 200 1\nbutton 104 1\n",
       {marks, "\n    31.00000     0.000    41.000     0.000     0.000     0.000\n",
        "\n   21.00000   51.00000   61.00000    0.00000    0.00000    0.00000\n",
        "\n     0.00     0.00    71.00    81.00    91.00   101.00\n", "\n      10    !Number of refined parameters\n"},
       10},
      {"marks beside positions refined", "pbso4-marked.pcr", positions,
       {marks, scale_mark, "\n      12    !Number of refined parameters\n",
        "\nPb     PB      0.18820  0.25000  0.16700  0.79000   0.50000   0   0   0    0  \n"
        "                 21.00     0.00    41.00     0.00      0.00\n"},
       12},
  };
  for (const Case& c : cases) {
    const fs::path dir = suite_testing::scratch_path() / c.name;
    fs::create_directories(dir);
    const std::string code = fs::path(c.file).stem().string();
    fs::copy_file(std::string(EDITOR_DATA) + "/" + c.file, dir / c.file);
    fs::copy_file(std::string(EDITOR_EXAMPLES) + "/pbso4/PBSO4.CWN", dir / "PBSO4.CWN");
    const std::string console = c.console ? rewritten_by_the_console(dir, c.file) : "";
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\n" << c.steps << "command 0 40008\ncommand 0 40012\nwait exit\n";
    std::string errors;
    ASSERT_EQ(run_parmora(dir, c.file, errors), 0) << c.name << ": " << errors;
    const std::string saved = suite_testing::read_file(dir / c.file);
    for (const std::string& text : c.held) EXPECT_NE(saved.find(text), std::string::npos) << c.name << ": " << text << "\n" << saved;
    if (c.console) {
      EXPECT_EQ(saved, console) << c.name;
    }
    if (c.refined < 0) continue;
    ASSERT_EQ(run_qvrun(dir, code), 0) << c.name;
    EXPECT_EQ(varied_parameters(suite_testing::read_file(dir / (code + ".out"))).size(), static_cast<std::size_t>(c.refined))
        << c.name;
  }
}

}  // namespace
