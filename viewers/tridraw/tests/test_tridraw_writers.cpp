// The viewer files and CFL files that the suite's other programs write for the
// structure viewer, each program run on its bundled example (the refinement
// program also on a magnetic phase and on a nuclear and magnetic one), and
// tridraw then started on what it wrote, driven by the kit's event script: the
// file opens without a message box (a box would keep the script's Save as from
// the window, and the run would end in failure), an atom's note that holds the
// viewer's keywords makes no rule and changes no atom, and the document tridraw
// saves holds the cell, box, group, atoms, connection rules, polyhedra, propagation
// vectors and magnetic atoms with their Fourier terms that the writer put in
// the file, each read back from the writer's own lines. The VESTA files written
// beside a viewer file import a structure file that is there and that gemmi
// reads as the viewer file's cell and atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<double> numbers(const std::vector<std::string>& words, std::size_t from, std::size_t count) {
  std::vector<double> v;
  for (std::size_t i = from; i < words.size() && v.size() < count; ++i) v.push_back(std::stod(words[i]));
  return v;
}

// The element a species word names: its first two letters, the second dropped when it is no
// letter (O-2, S+6), in capitals.
std::string element(const std::string& species) {
  std::string e = upper(species.substr(0, 2));
  if (e.size() == 2 && !std::isalpha(static_cast<unsigned char>(e[1]))) e.resize(1);
  return e;
}

struct Atom {
  std::string label, element;
  std::vector<double> x;
};

struct Conn {
  std::string species1, species2;
  double dmin = 0, dmax = 0;
};

// One Fourier term of a magnetic atom: the vector and operator numbers, the real and imaginary
// components and the phase.
struct Term {
  std::string magnetic_atom;
  std::vector<double> values;
};

// What a viewer or CFL file says, read from its lines by their first word (the last BOX and group win);
// a file without ATOM lines shows its magnetic atoms as atoms.
struct Structure {
  std::vector<double> cell, box;
  std::string group;
  std::vector<Atom> atoms, magnetic_atoms;
  std::vector<Conn> conns;
  std::vector<std::string> polyhedra;
  std::vector<std::vector<double>> kvectors;
  std::vector<Term> terms;
};

Structure read_viewer_file(const fs::path& file) {
  Structure s;
  std::ifstream in(file);
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words_of(line);
    if (w.empty() || w[0][0] == '!' || w[0][0] == '#') continue;
    const std::string key = upper(w[0]);
    if (key == "{") in_block = true;
    if (key == "}") in_block = false;
    if (in_block) {
      if (key == "K") s.kvectors.push_back(numbers(w, 1, 3));
      if (key == "MATOM") s.magnetic_atoms.push_back({w[1], element(w[2]), numbers(w, 3, 3)});
      if (key == "SKP" && !s.magnetic_atoms.empty()) {
        // Operator set 0 with no moment: the term of an atom that carries none.
        const std::vector<double> v = numbers(w, 1, 9);
        if (v[1] != 0 || std::any_of(v.begin() + 2, v.begin() + 8, [](double x) { return x != 0; }))
          s.terms.push_back({s.magnetic_atoms.back().label, v});
      }
      continue;
    }
    if (key == "CELL") s.cell = numbers(w, 1, 6);
    if (key == "BOX") s.box = numbers(w, 1, 6);
    if (key == "SPACEG" || key == "SPGR") {
      s.group.clear();
      for (std::size_t i = 1; i < w.size(); ++i) s.group += upper(w[i]);
    }
    if (key == "ATOM") s.atoms.push_back({w[1], element(w[2]), numbers(w, 3, 3)});
    if (key == "CONN") s.conns.push_back({upper(w[1]), upper(w[2]), std::stod(w[3]), std::stod(w[4])});
    if (key == "POLY") s.polyhedra.push_back(w[1]);
  }
  if (s.atoms.empty()) s.atoms = s.magnetic_atoms;
  std::erase_if(s.magnetic_atoms, [&](const Atom& a) {
    return std::none_of(s.terms.begin(), s.terms.end(), [&](const Term& t) { return t.magnetic_atom == a.label; });
  });
  return s;
}

// The difference of two fractional coordinates, whole cells apart counting as none.
double cell_difference(double a, double b) {
  const double d = a - b;
  return std::fabs(d - std::round(d));
}

void expect_same(const Structure& written, const Structure& held) {
  ASSERT_EQ(held.cell.size(), 6u);
  ASSERT_EQ(written.cell.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(held.cell[i], written.cell[i], 1e-4) << "cell " << i;
  ASSERT_EQ(held.box.size(), 6u);
  for (std::size_t i = 0; i < written.box.size(); ++i) EXPECT_NEAR(held.box[i], written.box[i], 1e-6) << "box " << i;
  EXPECT_EQ(held.group, written.group);
  ASSERT_EQ(held.atoms.size(), written.atoms.size());
  for (std::size_t i = 0; i < written.atoms.size(); ++i) {
    const Atom &w = written.atoms[i], &h = held.atoms[i];
    EXPECT_EQ(h.label, w.label);
    EXPECT_EQ(h.element, w.element) << w.label;
    for (int k = 0; k < 3; ++k) EXPECT_LT(cell_difference(h.x[k], w.x[k]), 1e-5) << w.label << " " << k;
  }
  ASSERT_EQ(held.conns.size(), written.conns.size());
  for (std::size_t i = 0; i < written.conns.size(); ++i) {
    EXPECT_EQ(held.conns[i].species1, written.conns[i].species1);
    EXPECT_EQ(held.conns[i].species2, written.conns[i].species2);
    EXPECT_NEAR(held.conns[i].dmin, written.conns[i].dmin, 1e-6);
    EXPECT_NEAR(held.conns[i].dmax, written.conns[i].dmax, 1e-6);
  }
  EXPECT_EQ(held.polyhedra, written.polyhedra);
  EXPECT_EQ(held.kvectors, written.kvectors);
  ASSERT_EQ(held.magnetic_atoms.size(), written.magnetic_atoms.size());
  for (std::size_t i = 0; i < written.magnetic_atoms.size(); ++i) {
    EXPECT_EQ(held.magnetic_atoms[i].label, written.magnetic_atoms[i].label);
    EXPECT_EQ(held.magnetic_atoms[i].element, written.magnetic_atoms[i].element);
  }
  ASSERT_EQ(held.terms.size(), written.terms.size());
  for (std::size_t i = 0; i < written.terms.size(); ++i) {
    EXPECT_EQ(held.terms[i].magnetic_atom, written.terms[i].magnetic_atom);
    ASSERT_EQ(held.terms[i].values.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k)
      EXPECT_NEAR(held.terms[i].values[k], written.terms[i].values[k], 1e-3) << i << " " << k;
  }
}

// The VESTA files a writer left beside its viewer file import a structure file that is there, and
// gemmi reads from it the cell and atoms of the viewer file.
void expect_vesta_imports_the_same(const fs::path& dir, const Structure& written) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".vesta") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    std::string line, imported;
    while (std::getline(in, line))
      if (line == "IMPORT_STRUCTURE") std::getline(in, imported);
    ASSERT_FALSE(imported.empty());
    ASSERT_TRUE(fs::exists(dir / imported)) << imported;
    if (!suite_testing::have_python_module("gemmi")) continue;
    std::ostringstream check;
    check << "import sys, gemmi\n"
             "s = gemmi.make_small_structure_from_block(gemmi.cif.read(sys.argv[1]).sole_block())\n"
             "cell = ["
          << written.cell[0] << ", " << written.cell[1] << ", " << written.cell[2] << ", " << written.cell[3] << ", "
          << written.cell[4] << ", " << written.cell[5]
          << "]\n"
             "assert all(abs(u - v) < 1e-3 for u, v in zip(s.cell.parameters, cell)), s.cell\n"
             "atoms = [";
    for (const Atom& a : written.atoms)
      check << "('" << a.label << "', " << a.x[0] << ", " << a.x[1] << ", " << a.x[2] << "), ";
    check << "]\n"
             "assert [site.label for site in s.sites] == [a[0] for a in atoms], [site.label for site in s.sites]\n"
             "for site, a in zip(s.sites, atoms):\n"
             "    assert all(abs(site.fract[k] - a[k + 1]) < 1e-4 for k in range(3)), (site.label, site.fract)\n";
    EXPECT_EQ(suite_testing::python_check(check.str(), (dir / imported).string()), "");
  }
}

const std::string examples = EXAMPLES_DIR;

TEST(TridrawWriters, EachProgramsViewerFileOpensWithoutABoxAndHoldsWhatItWrote) {
  struct Case {
    std::string what, program;
    std::vector<std::string> copies;  // example files, "folder/name", or "@name" of the viewer's fixtures
                                      // (">name" after it: copied under that name)
    std::string added;                // lines appended to the first copy
    std::vector<std::string> args;
    std::string viewer_file;
    std::vector<std::string> elements{};  // the elements of the atoms, when the species words hide them
    std::vector<std::pair<std::string, std::string>> replaced{};  // lines of the first copy changed before the run
    std::vector<std::string> absent{};  // texts that the document tridraw saves must not hold
    std::vector<std::string> kept{};    // lines that the viewer file must hold
  };
  const Case cases[] = {
      {"the calculator's CREATE_TDW", TABULON_PROGRAM, {"structure/pbso4.cfl"},
       "ATOM O3long O 0.1 0.2 0.3 1.0\nCONN S\nCREATE_TDW POLY\n", {"pbso4.cfl"}, "tabulon.TDW"},
      {"the calculator's CREATE_CFL", TABULON_PROGRAM, {"structure/pbso4.cfl"}, "CREATE_CFL\n", {"pbso4.cfl"},
       "tabulon_.CFL"},
      {"the annealing program's best structure", THERMEX_PROGRAM, {"annealing/pbso4.cfl"}, "", {"pbso4"},
       "pbso4.tdw"},
      {"the annealing program's best structure, its atoms' notes holding viewer keywords",
       THERMEX_PROGRAM,
       {"annealing/pbso4.cfl"},
       "",
       {"pbso4"},
       "pbso4.tdw",
       {},
       {{"0.60000  1.90  0.5", "0.60000  1.90  0.5  # bond valence sum 1.9 2.1"},
        {"0.54300  1.60  0.5", "0.54300  1.60  0.5  # radius 3 nodisplay, color 1 0 0"}},
       {"BOND", "NODISPLAY", "RADIUS 3.000", " COLOR 1.000 0.000 0.000"},
       {"\n! bond valence sum 1.9 2.1\n", "\n! radius 3 nodisplay, color 1 0 0\n"}},
      {"the annealing program's best structure as a CFL file", THERMEX_PROGRAM, {"annealing/pbso4.cfl"}, "",
       {"pbso4"}, "pbso4_sol.cfl"},
      {"the stacking-fault program's stacked crystal", FAULTS_PROGRAM, {"faults/zns.flts"}, "", {"zns.flts"},
       "zns1.tdw"},
      {"the refinement program's phase", QVRUN_PROGRAM, {"pbso4/pbso4.pcr", "pbso4/PBSO4.CWN"}, "", {"pbso4"},
       "pbso41.tdw"},
      {"the refinement program's magnetic phase", QVRUN_PROGRAM, {"@mn_afm.pcr", "@mn_afm.dat"}, "", {"mn_afm"},
       "mn_afm1.tdw", {"MN", "MN"}},  // atoms of the magnetic form factor MMN2
      {"the refinement program's nuclear and magnetic phase", QVRUN_PROGRAM,
       {"@feo_mixed.pcr", "@mn_afm.dat>feo_mixed.dat"}, "", {"feo_mixed"}, "feo_mixed1.tdw", {"FE", "O"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = suite_testing::scratch_path() / ("writer" + std::to_string(++n));
    fs::create_directories(dir);
    for (const std::string& copy : c.copies) {
      const std::size_t renamed = copy.find('>');
      const std::string source = copy.substr(0, renamed);
      const bool fixture = source[0] == '@';
      const std::string name = renamed == std::string::npos ? fs::path(source).filename().string().substr(fixture)
                                                            : copy.substr(renamed + 1);
      fs::copy_file(fixture ? fs::path(TDW_FILES_DATA) / source.substr(1) : fs::path(examples) / source, dir / name);
    }
    const fs::path first = dir / fs::path(c.copies[0]).filename();
    if (!c.added.empty()) std::ofstream(first, std::ios::app) << c.added;
    if (!c.replaced.empty()) {
      std::string text = suite_testing::read_file(first);
      for (const auto& [from, to] : c.replaced) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
      }
      std::ofstream(first) << text;
    }
    suite_testing::program_run how;
    how.directory = dir.string();
    how.output = (dir / "writer.txt").string();
    ASSERT_EQ(suite_testing::run_program(c.program, c.args, how), 0) << suite_testing::read_file(how.output);
    ASSERT_TRUE(fs::exists(dir / c.viewer_file));
    fs::copy_file(dir / c.viewer_file, suite_testing::scratch_path() / c.viewer_file, fs::copy_options::overwrite_existing);
    fs::remove(suite_testing::scratch_file("held.tdw"));
    const suite_testing::scripted_run run = suite_testing::run_scripted(TRIDRAW_PROGRAM,
                                                                        "timeout 30\n"
                                                                        "wait window 0\n"
                                                                        "command 0 40120\n"
                                                                        "file held.tdw\n"
                                                                        "close window 0\n"
                                                                        "wait exit\n",
                                                                        {c.viewer_file},
                                                                        {"HOME=" + suite_testing::scratch_path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const Structure written = read_viewer_file(dir / c.viewer_file);
    ASSERT_FALSE(written.atoms.empty());
    const Structure held = read_viewer_file(suite_testing::scratch_file("held.tdw"));
    expect_same(written, held);
    for (std::size_t i = 0; i < c.elements.size() && i < held.atoms.size(); ++i)
      EXPECT_EQ(held.atoms[i].element, c.elements[i]) << held.atoms[i].label;
    const std::string saved = suite_testing::read_file(suite_testing::scratch_file("held.tdw"));
    for (const std::string& text : c.absent) EXPECT_EQ(saved.find(text), std::string::npos) << text << "\n" << saved;
    const std::string viewer_text = suite_testing::read_file(dir / c.viewer_file);
    for (const std::string& line : c.kept) EXPECT_NE(viewer_text.find(line), std::string::npos) << line << viewer_text;
    if (fs::path(c.viewer_file).extension() == ".tdw") expect_vesta_imports_the_same(dir, written);
  }
}

}  // namespace
