// densivue as a program on an X server, driven by the kit's event script:
// started on the Fourier control file that qvrun writes for the bundled PbSO4
// example, it runs fourier on it, reads the map back and shows it in each of
// the plot window's views; the input dialog is shown; Quit ends it. A garbage
// binary map is said so in a message box.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// The control file of the example with the Fourier output (Fou 4) switched on and no refinement cycles.
void fourier_output_without_cycles(const fs::path& pcr) {
  std::ifstream in(pcr);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::istringstream words(lines[i + 1]);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (lines[i].starts_with("!Ipr")) w[9] = "4";
    else if (lines[i].starts_with("!NCY")) w[0] = "0";
    else continue;
    std::string row;
    for (const auto& word : w) row += "  " + word;
    lines[i + 1] = row;
  }
  std::ofstream out(pcr);
  for (const auto& l : lines) out << l << "\n";
}

// Pixels that are neither the black background nor the white of the frame.
int coloured(const QImage& picture) {
  int n = 0;
  for (int y = 0; y < picture.height(); y += 2)
    for (int x = 0; x < picture.width(); x += 2) {
      const QColor c = picture.pixelColor(x, y);
      n += c.saturation() > 80 && c.value() > 60;
    }
  return n;
}

TEST(DensivueProgram, RunsFourierOnTheJobAndShowsEveryViewOfItsMap) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, dir / file);
  fourier_output_without_cycles(dir / "pbso4.pcr");
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "qvrun.log", &status));
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(fs::exists("pbso4.inp"));
  fs::create_directories(dir / "home");
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << picture("contour.png") << "\n"
                                       "command 0 40074\n"
                                       "grab window 0 " << picture("filled.png") << "\n"
                                       "command 0 40075\n"
                                       "grab window 0 " << picture("surface.png") << "\n"
                                       "command 0 40076\n"
                                       "grab window 0 " << picture("isosurface.png") << "\n"
                                       "command 0 40072\n"
                                       "command 0 40049\n"
                                       "grab window 0 " << picture("legend.png") << "\n"
                                       "command 0 40033\n"
                                       "command 0 40010\n"
                                       "wait dialog 116\n"
                                       "grab dialog 116 " << picture("input.png") << "\n"
                                       "button 116 2\n"
                                       "grab window 0 " << picture("main.png") << "\n"
                                       "command 0 40024\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  ASSERT_TRUE(runtime_system::execute_program_to_file(DENSIVUE_PROGRAM, {"pbso4.inp"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_NE(suite_testing::read_file(dir / "pbso4.fout").find("Fourier Program finished OK"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "pbso4.bin"));
  for (const char* view : {"contour.png", "filled.png", "surface.png", "isosurface.png", "legend.png"}) {
    const QImage shown(QString::fromStdString(picture(view)));
    ASSERT_FALSE(shown.isNull()) << view;
    EXPECT_GT(coloured(shown), 300) << view;
  }
  EXPECT_FALSE(QImage(QString::fromStdString(picture("input.png"))).isNull());
  EXPECT_FALSE(QImage(QString::fromStdString(picture("main.png"))).isNull());
}

// A map whose space-group record is garbage (a count of 2139062143 centring vectors) and one with
// an atom count of 2^30: the program says so in a message box, shows no map and ends normally.
TEST(DensivueProgram, AGarbageBinaryMapIsSaidSoAndTheProgramGoesOn) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream("wave.fou") << " 1 0 0 1 1 0\n 0 1 0 0.5 0.5 0\n 0 0 1 0.25 0.25 0\n";
  std::ofstream("wave.inp") << "Title t\nCell 4 4 4 90 90 90\nSpgr P 1\nAtom C1 0.1 0.2 0.3\nFourier fobs\nGrid 8 8 8\n"
                               "File fou wave.fou\nFile bin\nEnd\n";
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(FOURIER_PROGRAM, {"wave"}, "fourier.log", &status));
  ASSERT_EQ(status, 0);
  const std::string good = suite_testing::read_file("wave.bin");
  fs::create_directories(dir / "home");
  // Title and version, the cell record, then the space group of P 1 (465 bytes) and the atom count.
  for (const auto& [at, value] : {std::pair{85 + 297 + 164, 0x7f7f7f7f}, std::pair{85 + 297 + 465, 1 << 30}}) {
    std::string bad = good;
    const std::int32_t v = value;
    bad.replace(static_cast<std::size_t>(at), 4, reinterpret_cast<const char*>(&v), 4);
    std::ofstream("bad.bin", std::ios::binary) << bad;
    const std::string box = (dir / ("box" + std::to_string(at) + ".png")).string();
    std::ofstream("script.txt") << "timeout 120\n"
                                   "wait dialog \"Error Message\"\n"
                                   "grab dialog \"Error Message\" " << box << "\n"
                                   "button \"Error Message\" 1\n"
                                   "wait window 0\n"
                                   "command 0 40024\n"
                                   "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    unsetenv("QUARVEL");
    ASSERT_TRUE(runtime_system::execute_program_to_file(DENSIVUE_PROGRAM, {"bad.bin"}, "screen.log", &status));
    EXPECT_EQ(status, 0) << at << "\n" << suite_testing::read_file(dir / "screen.log");
    EXPECT_FALSE(QImage(QString::fromStdString(box)).isNull()) << at;
  }
}

// densivue run in the scratch folder by an event script; its exit status (-1 when it could not run).
int densivue_with_script(const std::string& script, const std::vector<std::string>& arguments = {}) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "home");
  std::ofstream(dir / "script.txt") << "timeout 60\n" << script;
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  int status = -1;
  if (!runtime_system::execute_program_to_file(DENSIVUE_PROGRAM, arguments, "screen.log", &status)) return -1;
  return status;
}

// Started without a file by a user whose last directory lies in the home folder itself
// (HOME/.densivue_dir), densivue works in that directory and leaves it, at its exit, in the file of
// the settings folder (it started in the folder it was run from, the file passed over).
TEST(DensivueProgram, StartsInTheLastDirectoryOfTheHomeFolderFile) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "last work");
  fs::remove(dir / "home" / ".qvs" / ".densivue_dir");
  std::ofstream(dir / "home" / ".densivue_dir") << (dir / "last work").string() << "\n";
  ASSERT_EQ(densivue_with_script("wait window 0\ncommand 0 40024\nwait exit\n"), 0)
      << suite_testing::read_file(dir / "screen.log");
  EXPECT_EQ(suite_testing::read_file(dir / "home" / ".qvs" / ".densivue_dir"), (dir / "last work").string() + "\n");
}

// The numbers of a line after its keyword.
std::vector<double> numbers_after(const std::string& line, std::size_t skip_words) {
  std::istringstream words(line);
  std::string word;
  for (std::size_t k = 0; k < skip_words; ++k) words >> word;
  std::vector<double> found;
  for (double v; words >> v;) found.push_back(v);
  return found;
}

// The lines of a file that begin, after their blanks, with a keyword.
std::vector<std::string> lines_of(const fs::path& file, const std::string& keyword) {
  std::ifstream in(file);
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, keyword.size(), keyword) == 0) found.push_back(line);
  }
  return found;
}

// A job opened, edited and saved again keeps what the user wrote and the edit left alone: the title
// in its case and whole, beyond the 80 characters of the title field, and the decimals of the cell
// and the coordinates beyond those that the pages show; what the edit changed is saved as typed.
TEST(DensivueProgram, ASavedJobKeepsWhatTheEditLeftAsItWas) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  const std::string title =
      "PbSO4 D1A neutron 1.909 A: IUCr Rietveld round robin (R.J. Hill 1992), model of the starting CIF";
  std::ofstream("job.inp") << "! A job written by hand\n"
                              "Titl  " << title << "\n"
                              "Cell      8.46685    5.38953    6.94872   90.0000   90.0000   90.0000\n"
                              "Atom  Pb       0.18738   0.25000   0.16728   1.00000\n"
                              "Atom  O3       0.08081   0.02706   0.80929   0.50000\n"
                              "Spgr P n m a\n"
                              "Fourier Fobs\n"
                              "File  fou job.fou\n"
                              "Form    h k l fo fc phase\n"
                              "List   dist  0.65  2.625\n"
                              "File   bin\n"
                              "End\n";
  const std::vector<double> cell{8.46685, 5.38953, 6.94872, 90, 90, 90};
  const std::vector<std::vector<double>> atoms{{0.18738, 0.25, 0.16728, 1.0}, {0.08081, 0.02706, 0.80929, 0.5}};
  const struct {
    const char* what;
    const char* edit;  // the command and what is typed in the dialog
    std::string title;
    std::vector<double> cell;
    std::vector<std::vector<double>> atoms;
  } cases[] = {
      {"the title left as it was", "command 0 40010\nwait dialog \"Input Data\"\n", title, cell, atoms},
      {"a cell edge typed", "command 0 40013\nwait dialog \"Input Data\"\ntext 103 1008 \"8.5\"\n", title,
       {8.5, 5.38953, 6.94872, 90, 90, 90}, atoms},
      {"a coordinate typed", "command 0 40009\nwait dialog \"Input Data\"\ncell 118 1007 2 2 \"0.123456\"\n", title,
       cell, {{0.18738, 0.25, 0.16728, 1.0}, {0.123456, 0.02706, 0.80929, 0.5}}},
      {"a new title typed", "command 0 40010\nwait dialog \"Input Data\"\ntext \"Input Data\" 1147 \"A Short Title\"\n",
       "A Short Title", cell, atoms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "saved.inp");
    ASSERT_EQ(densivue_with_script(std::string("wait window 0\n"
                                               "command 0 40026\n"
                                               "wait dialog \"Load Input File\"\n"
                                               "file job.inp\n") +
                                   c.edit +
                                   "button \"Input Data\" 1\n"
                                   "command 0 40027\n"
                                   "wait dialog \"Save Input Data\"\n"
                                   "file saved.inp\n"
                                   "command 0 40024\n"
                                   "wait dialog \"\"\n"
                                   "button \"\" 2\n"
                                   "wait exit\n"),
              0)
        << suite_testing::read_file(dir / "screen.log");
    const fs::path saved = dir / "saved.inp";
    ASSERT_TRUE(fs::exists(saved));
    const std::vector<std::string> titles = lines_of(saved, "Title");
    ASSERT_EQ(titles.size(), 1u);
    std::string written = titles[0].substr(titles[0].find("Title") + 5);
    written = written.substr(written.find_first_not_of(' '));
    written = written.substr(0, written.find_last_not_of(' ') + 1);
    EXPECT_EQ(written, c.title);
    const std::vector<std::string> cells = lines_of(saved, "Cell");
    ASSERT_EQ(cells.size(), 1u);
    const std::vector<double> read_cell = numbers_after(cells[0], 1);
    ASSERT_EQ(read_cell.size(), 6u) << cells[0];
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(read_cell[k], c.cell[k], 1e-6) << cells[0];
    const std::vector<std::string> atom_lines = lines_of(saved, "Atom");
    ASSERT_EQ(atom_lines.size(), c.atoms.size());
    for (std::size_t a = 0; a < c.atoms.size(); ++a) {
      const std::vector<double> read_atom = numbers_after(atom_lines[a], 2);
      ASSERT_EQ(read_atom.size(), 4u) << atom_lines[a];
      for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(read_atom[k], c.atoms[a][k], 1e-6) << atom_lines[a];
    }
    const std::vector<std::string> distances = lines_of(saved, "List dist");
    ASSERT_EQ(distances.size(), 1u);
    EXPECT_EQ(numbers_after(distances[0], 2), (std::vector<double>{0.65, 2.625, 0.0})) << distances[0];
  }
  // fourier takes the saved job, its widened numbers and its long title line.
  std::ofstream("job.fou") << " 1 0 0 1 1 0\n 0 1 0 0.5 0.5 0\n 0 0 1 0.25 0.25 0\n";
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(FOURIER_PROGRAM, {"saved.inp"}, "fourier.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "saved.fout");
}

// The space group of a new job is given one way at a time: by its number, its Hermann-Mauguin
// symbol or its Hall symbol, each radio button taking the choice from the others, and the job
// written takes the group of the way chosen.
// The job template qvrun writes, its atom O3 renamed to a label of six characters, opened in
// densivue, its atoms page shown and accepted, and saved: the saved job holds the template's atoms,
// each label whole and each coordinate as written.
TEST(DensivueProgram, TheJobTemplateOfQvrunKeepsItsAtomsThroughASave) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, dir / file);
  fourier_output_without_cycles(dir / "pbso4.pcr");
  std::string pcr = suite_testing::read_file(dir / "pbso4.pcr");
  const std::size_t o3 = pcr.find("\nO3 ");
  ASSERT_NE(o3, std::string::npos);
  pcr.replace(o3 + 1, 6, "O3_gen");
  std::ofstream(dir / "pbso4.pcr") << pcr;
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "qvrun.log", &status));
  ASSERT_EQ(status, 0);
  ASSERT_EQ(densivue_with_script("wait window 0\n"
                                 "command 0 40026\n"
                                 "wait dialog \"Load Input File\"\n"
                                 "file pbso4.inp\n"
                                 "command 0 40009\n"
                                 "wait dialog \"Input Data\"\n"
                                 "button \"Input Data\" 1\n"
                                 "command 0 40027\n"
                                 "wait dialog \"Save Input Data\"\n"
                                 "file saved.inp\n"
                                 "command 0 40024\n"
                                 "wait dialog \"\"\n"
                                 "button \"\" 2\n"
                                 "wait exit\n"),
            0)
      << suite_testing::read_file(dir / "screen.log");
  const std::vector<std::string> written = lines_of(dir / "pbso4.inp", "Atom");
  const std::vector<std::string> saved = lines_of(dir / "saved.inp", "Atom");
  ASSERT_EQ(written.size(), 5u);
  ASSERT_EQ(saved.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    std::istringstream w(written[i]), s(saved[i]);
    std::string keyword, written_label, saved_label;
    w >> keyword >> written_label;
    s >> keyword >> saved_label;
    EXPECT_EQ(saved_label, written_label);
    const std::vector<double> x = numbers_after(written[i], 2), y = numbers_after(saved[i], 2);
    ASSERT_GE(y.size(), 3u) << saved[i];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(y[k], x[k], 1e-6) << saved[i];
  }
  EXPECT_EQ(saved[4].find("O3_gen"), saved[4].find_first_not_of(' ') + 6) << saved[4];
}

TEST(DensivueProgram, TheSpaceGroupOfANewJobIsGivenOneWayAtATime) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream("new.fou") << " 1 0 0 1 1 0\n";
  const struct {
    const char* way;
    const char* group;
  } cases[] = {
      {"check 104 1022\noption 104 1017 126\n", "P 21/C"},         // the symbol's list, rows of the table
      {"check 104 1023\noption 104 1018 130\n", "P 21/N"},         // the Hall list: -P 2yn
      {"check 104 1022\ncheck 104 1021\ntext 104 1020 \"62\"\n", "P N M A"},  // back to the number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    fs::remove(dir / "new.inp");
    ASSERT_EQ(densivue_with_script(std::string("wait window 0\n"
                                               "command 0 40025\n"
                                               "wait dialog \"Input Data\"\n"
                                               "text 102 1028 \"new\"\n"
                                               "tab \"Input Data\" 1002 103\n"
                                               "text 103 1008 \"5\"\ntext 103 1009 \"6\"\ntext 103 1010 \"7\"\n"
                                               "text 103 1011 \"90\"\ntext 103 1012 \"95\"\ntext 103 1013 \"90\"\n"
                                               "tab \"Input Data\" 1002 104\n") +
                                   c.way +
                                   "tab \"Input Data\" 1002 115\n"
                                   "button 115 1271\n"
                                   "wait dialog \"Load Reflections File\"\n"
                                   "file new.fou\n"
                                   "button \"Input Data\" 1\n"
                                   "wait dialog \"Save Input Data\"\n"
                                   "file new.inp\n"
                                   "command 0 40024\n"
                                   "wait exit\n"),
              0)
        << suite_testing::read_file(dir / "screen.log");
    const std::vector<std::string> groups = lines_of(dir / "new.inp", "Spgr");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], " Spgr " + std::string(c.group) + std::string(20 - std::string(c.group).size(), ' '));
  }
}

// Each Fourier job opened, its title page confirmed without an edit, saved, and the saved job
// opened and saved the same way: the two saves are one file, and fourier gives the same listing,
// map, peaks and exports for the saved job as for the job as read (a List dist line of two
// distances stays without the angle limit that a third number would set; a job that names no
// column order keeps fourier's own; a grid division, an F000 or a distance wider than its field
// is written in a wider one, apart from the value before it). The saved job opened again, run by
// fourier and its map shown, then saved: the job keeps its title and its atoms, in their order and
// with their values, and gains no atom of the peaks that fourier found off the atoms, where it
// took fourier's lower-case title, the occupancies of the sites and the peaks as atoms; it differs
// from the first save by the grid of the map alone, and fourier gives the same for it. The job
// given on the command line is saved as that one, where it was saved with the default title, no
// space group and no atoms, and asked for a reflection file that the job named.
TEST(DensivueProgram, AnUneditedSaveKeepsTheJob) {
  const fs::path fourier_data = FOURIER_TEST_DATA;
  const fs::path pbso4 = fs::path(EXAMPLES_DIR) / "fourier";
  struct Job {
    std::string code;
    fs::path file, reflections;
    std::string from{}, to{};  // a line of the file replaced
  };
  const std::vector<Job> jobs = {
      {"pbso4", pbso4 / "pbso4.inp", pbso4 / "pbso4.fou"},
      {"peaks", pbso4 / "pbso4.inp", pbso4 / "pbso4.fou", "Scan   5", "Scan  12"},  // seven peaks off the atoms
      {"two_atoms", fourier_data / "two_atoms.inp", fourier_data / "two_atoms.fou"},
      {"small", fourier_data / "exports/small.inp", fourier_data / "exports/small.fou"},
      {"wide_values", fs::path(DENSIVUE_TEST_DATA) / "wide_values.inp", fourier_data / "two_atoms.fou"},
  };
  const suite_testing::in_scratch_dir here;
  const fs::path dir = suite_testing::scratch_path();
  const auto lines_without_grid = [](const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);)
      if (!line.starts_with(" Grid ")) kept.push_back(line);
    return kept;
  };
  for (const Job& job : jobs) {
    const std::string& code = job.code;
    SCOPED_TRACE(code);
    std::string text = suite_testing::read_file(job.file);
    if (!job.from.empty()) text.replace(text.find(job.from), job.from.size(), job.to);
    std::ofstream(dir / (code + ".inp"), std::ios::binary) << text;
    fs::copy_file(job.reflections, dir / job.reflections.filename(), fs::copy_options::overwrite_existing);
    for (const char* name : {"first.inp", "second.inp", "shown.inp"}) fs::remove(dir / name);
    const auto save = [&](const std::string& from, const std::string& to) {
      return densivue_with_script("wait window 0\ncommand 0 40026\nwait dialog \"Load Input File\"\nfile " + from +
                                  "\ncommand 0 40010\nwait dialog \"Input Data\"\nbutton \"Input Data\" 1\n"
                                  "command 0 40027\nwait dialog \"Save Input Data\"\nfile " + to +
                                  "\ncommand 0 40024\nwait dialog \"\"\nbutton \"\" 2\nwait exit\n");
    };
    ASSERT_EQ(save(code + ".inp", "first.inp"), 0) << suite_testing::read_file(dir / "screen.log");
    ASSERT_EQ(save("first.inp", "second.inp"), 0) << suite_testing::read_file(dir / "screen.log");
    const std::string first = suite_testing::read_file(dir / "first.inp");
    EXPECT_EQ(suite_testing::read_file(dir / "second.inp"), first);
    // The saved job run by fourier from densivue, its map shown and left, and the job saved.
    ASSERT_EQ(densivue_with_script("wait window 0\ncommand 0 40026\nwait dialog \"Load Input File\"\nfile first.inp\n"
                                   "command 0 40005\ncommand 0 40033\ncommand 0 40027\nwait dialog \"Save Input Data\"\n"
                                   "file shown.inp\ncommand 0 40024\nwait exit\n"),
              0)
        << suite_testing::read_file(dir / "screen.log");
    const std::string shown = suite_testing::read_file(dir / "shown.inp");
    EXPECT_EQ(lines_without_grid(shown), lines_without_grid(first)) << shown;
    EXPECT_EQ(shown.find("Pk_"), std::string::npos) << shown;
    // The saved job given on the command line, its map shown and left, saved; and the same with
    // fourier run on it once more first: the job given is the job opened.
    for (const char* again : {"", "command 0 40005\ncommand 0 40033\n"}) {
      SCOPED_TRACE(again);
      fs::remove(dir / "given.inp");
      ASSERT_EQ(densivue_with_script(std::string("wait window 0\ncommand 0 40033\n") + again +
                                         "command 0 40027\nwait dialog \"Save Input Data\"\nfile given.inp\n"
                                         "command 0 40024\nwait exit\n",
                                     {"first.inp"}),
                0)
          << suite_testing::read_file(dir / "screen.log");
      EXPECT_EQ(suite_testing::read_file(dir / "given.inp"), shown);
    }
    // fourier on the job as read and on the saved jobs, each in a folder of its own under the job's name.
    std::vector<std::string> results[3];
    int n = 0;
    for (const auto& [folder, saved] : {std::pair<const char*, std::string>{"as read", text},
                                        {"as saved", first}, {"saved with its map shown", shown}}) {
      const fs::path run = dir / code / folder;
      fs::create_directories(run);
      std::ofstream(run / (code + ".inp"), std::ios::binary) << saved;
      fs::copy_file(job.reflections, run / job.reflections.filename(), fs::copy_options::overwrite_existing);
      fs::current_path(run);
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(FOURIER_PROGRAM, {code + ".inp"}, "fourier.log", &status));
      results[n].push_back(std::to_string(status));
      // The listing without the date, time and processor time of its run, without the name of
      // the binary map, which a job saved by densivue always asks for (it shows the map from it),
      // and without the note of a grid too small for the indices, which the grid of the map, saved
      // with the job whose map was shown, no longer gives.
      std::istringstream listing(suite_testing::read_file(code + ".fout"));
      std::string undated;
      for (std::string line; std::getline(listing, line);)
        if (line.find("Date:") == std::string::npos && line.find("Cpu Time:") == std::string::npos &&
            line.find("Binary Data:") == std::string::npos && line.find("Modifying your Grid") == std::string::npos)
          undated += line + "\n";
      results[n].push_back(undated);
      // The other files that the job as read has fourier write.
      for (const char* extension : {".bin", ".pks", ".pdb", ".pgrid", ".vts"})
        if (fs::exists(dir / code / "as read" / (code + extension)))
          results[n].push_back(fs::exists(code + extension) ? suite_testing::read_file(code + extension) : "none");
      ++n;
      fs::current_path(dir);
    }
    EXPECT_EQ(results[0][0], "0") << results[0][1];
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
  }
}

// A job given on the command line that fourier refuses (its reflection file is missing): the
// program says in a box that the run failed, and why, and goes on with no map shown.
TEST(DensivueProgram, AJobThatFourierRefusesIsSaidInABox) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::string job = suite_testing::read_file(fs::path(EXAMPLES_DIR) / "fourier" / "pbso4.inp");
  job.replace(job.find("pbso4.fou"), 9, "missing.fou");
  std::ofstream("refused.inp") << job;
  const std::string box = (dir / "refused.png").string();
  EXPECT_EQ(densivue_with_script("wait dialog \"Error Message\"\ngrab dialog \"Error Message\" " + box +
                                     "\nbutton \"Error Message\" 1\ncommand 0 40024\nwait exit\n",
                                 {"refused.inp"}),
            0)
      << suite_testing::read_file(dir / "screen.log");
  EXPECT_FALSE(QImage(QString::fromStdString(box)).isNull());
  EXPECT_NE(suite_testing::read_file(dir / "refused.fout").find("Fourier Program finished in Error"), std::string::npos);
}

}  // namespace
