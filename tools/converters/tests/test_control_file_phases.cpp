// A control file gives tabulon (READ_PCR) and pcrmake (a buffer file naming
// it) the phase that qvrun reads of it: the group, the cell and the atoms
// with their site multiplicities of qvrun's reader (and, in the control file
// pcrmake writes, their Biso and betas), for the control files of every kind
// of phase that the reader's tests and the run's tests hold, with their
// comments and without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "control_reader.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "run_dimensions.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace cm = control_model;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace sf = latx_structure_files;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program in the scratch directory; its exit status and console text.
int run(const std::string& program, const std::vector<std::string>& args, std::string& console) {
  suite_testing::in_scratch_dir here;
  int status = -1;
  runtime_system::execute_program_to_file(program, args, "console.txt", &status);
  console = read_file("console.txt");
  return status;
}

struct Atom {
  std::string label;
  std::array<double, 3> x{};
  int mult = 0;
  double biso = 0;
  std::array<double, 6> betas{};
};

// Phase 1 of a control file: its group (the operators in a text of their
// own, translations in twelfths modulo the cell, sorted), its cell for the
// first pattern it contributes to, its atoms.
struct Phase {
  int multiplicity = 0;
  std::vector<std::string> operators;
  std::array<double, 6> cell{};
  std::vector<Atom> atoms;
  std::vector<std::string> types;  // the atoms' Typ as the file writes them
};

std::vector<std::string> operator_set(const sym::Space_Group_Type& g) {
  std::vector<std::string> set;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const sym::Sym_Oper_Type& op = g.SymOp(k);
    std::ostringstream text;
    for (int e : op.Rot_Mat.e) text << e << ' ';
    for (float t : op.Transl) text << std::lround(12.0 * (t - std::floor(t + 1e-4))) % 12 << ' ';
    set.push_back(text.str());
  }
  std::sort(set.begin(), set.end());
  return set;
}

// Reads the file as qvrun's reader reads it; false on a reading error.
bool read_with_qvrun(const fs::path& path) {
  suite_testing::in_scratch_dir here;  // where the files it names are
  control_reader::Ask_Data_File = false;
  if (runtime_units::open(1, path.string(), {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok)
    return false;
  lsu::findfmt_error = 0;
  control_defaults::Reset_Control_Defaults();
  control_reader::Read_Control_File();
  runtime_units::close(1);
  for (int k = 0; k < lsu::findfmt_messages.nlines; ++k)
    ADD_FAILURE() << lsu::trim(lsu::findfmt_messages.lines[static_cast<std::size_t>(k)]);
  return lsu::findfmt_error == 0;
}

// Phase k of the file qvrun's reader read last.
Phase qvrun_phase_read(int k) {
  Phase phase;
  const cm::Phase_Type& ph = cm::Phases(k);
  phase.multiplicity = ph.Space_Group.Multiplicity;
  phase.operators = operator_set(ph.Space_Group);
  for (int p = 1; p <= run_dimensions::NUM_PATT && phase.cell[0] == 0.0; ++p)
    if (cm::Phase_Patterns(k, p).Cont != 0) {
      for (int e = 0; e < 6; ++e) phase.cell[e] = cm::Phase_Patterns(k, p).Cell_Par(e + 1);
    }
  for (int i = 1; i <= ph.Nat; ++i) {
    const cm::Atom_Type& a = cm::Atoms(cm::Atom_Offset(k) + i);
    Atom atom{lsu::trim(a.Atom), {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, 0, a.Atom_Par(4), {}};
    atom.mult = sym::get_multip_pos({a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, ph.Space_Group);
    // the betas the structure factor applies: those of the kinds that read them
    if (a.N_t >= 2 && std::abs(ph.Jbt) != 1 && std::abs(ph.Jbt) != 5)
      for (int e = 0; e < 6; ++e) atom.betas[e] = a.Atom_Par(13 + e);
    phase.atoms.push_back(atom);
    phase.types.push_back(lsu::trim(a.Typ));
  }
  return phase;
}

// Phase 1 as qvrun's reader reads the file; false on a reading error.
bool qvrun_phase(const fs::path& path, Phase& phase) {
  if (!read_with_qvrun(path)) return false;
  phase = qvrun_phase_read(1);
  return true;
}

// The cell and the atoms that tabulon lists of the control file (its
// "CELL PARAMETERS" line and its table of LST_ATOMS), and its general
// multiplicity.
Phase tabulon_phase(const std::string& screen) {
  Phase phase;
  std::istringstream lines(screen);
  std::string line;
  bool table = false;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string w1, w2, w3;
    if (line.find("> CELL PARAMETERS:") != std::string::npos) {
      std::istringstream numbers(line.substr(line.find(':') + 1));
      for (double& c : phase.cell) numbers >> c;
    } else if (line.find("general multiplicity :") != std::string::npos) {
      phase.multiplicity = std::stoi(line.substr(line.find(':') + 1));
    } else if (line.find("NAME     LABEL") != std::string::npos) {
      table = true;
    } else if (table) {
      int n = 0;
      Atom a;
      std::string species;
      double biso = 0, occ = 0, share = 0;
      if (words >> n >> a.label >> species >> a.x[0] >> a.x[1] >> a.x[2] >> biso >> occ >> share >> a.mult)
        phase.atoms.push_back(a);
      else if (!phase.atoms.empty())
        table = false;
    }
  }
  return phase;
}

void expect_same_atoms(const std::vector<Atom>& got, const std::vector<Atom>& want, const std::string& what,
                       bool displacements = false) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].label, want[i].label) << what;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[i].x[c], want[i].x[c], 1e-5) << what << " " << want[i].label;
    EXPECT_EQ(got[i].mult, want[i].mult) << what << " " << want[i].label;
    if (!displacements) continue;
    EXPECT_NEAR(got[i].biso, want[i].biso, 1e-5) << what << " " << want[i].label;
    for (int e = 0; e < 6; ++e) EXPECT_NEAR(got[i].betas[e], want[i].betas[e], 1e-6) << what << " " << want[i].label;
  }
}

void expect_same_cell(const std::array<double, 6>& got, const std::array<double, 6>& want, const std::string& what) {
  for (int e = 0; e < 6; ++e) EXPECT_NEAR(got[e], want[e], 1e-4) << what << " cell value " << e + 1;
}

// A control file of the reader's tests as a calculation (Job 0 or 1 made 2
// or 3), which qvrun runs without data.
std::string calculation(std::string text) {
  const std::size_t line = text.find('\n', text.find("!Job")) + 1;
  const std::size_t job = text.find_first_not_of(' ', line);
  text[job] = text[job] == '0' ? '2' : '3';
  return text;
}

struct Case {
  std::string file;
  std::vector<std::string> types;  // the atoms' Typ that pcrmake writes, the element qvrun takes
  bool reads_comments = false;     // qvrun takes some of its comment lines as lines of the file
};

// The text without its comment lines and without the marks of its symbol lines.
std::string without_comments(const std::string& text) {
  std::istringstream lines(text);
  std::string bare;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] == '!') continue;
    if (const std::size_t mark = line.find("<--Space group symbol"); mark != std::string::npos) line.erase(mark);
    bare += line + "\n";
  }
  return bare;
}

// Phase 1 of the control file in tabulon and in the control file that
// pcrmake writes of it, against qvrun's reading.
void check_phase(const std::string& text, const std::vector<std::string>& types) {
  std::ofstream(suite_testing::scratch_file("phase.pcr")) << text;
  Phase truth;
  ASSERT_TRUE(qvrun_phase(suite_testing::scratch_path() / "phase.pcr", truth));
  ASSERT_GT(truth.multiplicity, 0);
  ASSERT_FALSE(truth.atoms.empty());

  std::ofstream(suite_testing::scratch_file("job.cfl")) << "READ_PCR phase.pcr\nLST_ATOMS\nEND\n";
  std::string screen;
  EXPECT_EQ(run(TABULON_PROGRAM, {"job.cfl"}, screen), 0) << screen;
  const Phase tabulon = tabulon_phase(screen);
  EXPECT_EQ(tabulon.multiplicity, truth.multiplicity);
  expect_same_cell(tabulon.cell, truth.cell, "tabulon");
  expect_same_atoms(tabulon.atoms, truth.atoms, "tabulon");

  std::ofstream(suite_testing::scratch_file("made.buf")) << "phase.pcr\n";
  fs::remove(suite_testing::scratch_path() / "made.pcr");
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"made.buf"}, screen), 0) << screen;
  Phase made;
  ASSERT_TRUE(qvrun_phase(suite_testing::scratch_path() / "made.pcr", made));
  EXPECT_EQ(made.operators, truth.operators);
  expect_same_cell(made.cell, truth.cell, "pcrmake");
  expect_same_atoms(made.atoms, truth.atoms, "pcrmake", true);
  if (!types.empty()) {
    EXPECT_EQ(made.types, types);
  }
}

// The data and resolution files that the control files of the tests name, into the scratch directory.
void copy_data_files() {
  for (const char* folder : {CONTROL_TEST_DATA, DRIVER_TEST_DATA, SUITE_TEST_DATA})
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".dat" || entry.path().extension() == ".xy" ||
          entry.path().extension() == ".int" || entry.path().extension() == ".irf")
        fs::copy_file(entry.path(), suite_testing::scratch_path() / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

// The control files of the reader's tests (phase 1 of each: nuclear, with
// and without the comment above its cell line, magnetic, mixed with
// multipole and SASH atoms, operator lines, symmetry modes, integrated
// intensities, several patterns, domains, restraints), those of the run's
// single-crystal and flipping-ratio jobs, which have no comment before their
// phase, a C-centred phase by all its operators, with the copies by its
// centring, P 1 21/c 1 by numeric operator lines under the symbol P 1, P 1
// 2/m 1 by operator lines under a blank symbol and a phase of a Hall symbol;
// each as written and, but those whose comments qvrun reads, without its
// comments.
TEST(ControlFilePhases, TabulonAndPcrmakeReadThePhaseQvrunReads) {
  const std::vector<Case> cases{
      {"nuclear.pcr", {}},
      {"multi.pcr", {}, true},  // a comment in place of an optional pair of background lines
      {"tof.pcr", {}},
      {"magnetic.pcr", {}},
      {"magnetic_lines.pcr", {"Co"}, true},  // the magnetic group's "!Nsym" heading
      {"mixed.pcr", {"Fe", "Fe", "O"}},
      {"operators.pcr", {"Fe"}},
      {"restraints.pcr", {}},
      {"special.pcr", {}},
      {"modes.pcr", {}},
      {"laue.pcr", {}},
      {"annealing.pcr", {}},
      {"domains.pcr", {}},
      {"sxtal.pcr", {}},
      {"flipping.pcr", {"Fe"}},
      {"c_by_operators.pcr", {}},
      {"numeric_operators.pcr", {}},
      {"blank_symbol_operators.pcr", {}},
      {"hall_symbol.pcr", {}},
  };
  copy_data_files();
  for (const Case& c : cases) {
    std::string text;
    for (const char* folder : {SUITE_TEST_DATA, CONTROL_TEST_DATA, DRIVER_TEST_DATA})
      if (text.empty() && fs::exists(fs::path(folder) / c.file)) text = read_file(fs::path(folder) / c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    {
      SCOPED_TRACE(c.file);
      check_phase(text, c.types);
    }
    if (c.reads_comments) continue;
    SCOPED_TRACE(c.file + " without its comments");
    check_phase(without_comments(text), c.types);
  }
}

// Every phase of a file of several phases is the one qvrun reads: the
// library's reader asked for phase k gives qvrun's group, cell and atoms of
// phase k, and its list of phases puts each where qvrun reads its name
// (phases of six size, strain and shift models, of domains, of operator
// lines, of a magnetic group before a helix, and two phases written by hand).
TEST(ControlFilePhases, EveryPhaseOfAFileIsTheOneQvrunReads) {
  copy_data_files();
  for (const fs::path& source :
       {fs::path(CONTROL_TEST_DATA) / "broadening.pcr", fs::path(CONTROL_TEST_DATA) / "domains.pcr",
        fs::path(CONTROL_TEST_DATA) / "operators.pcr", fs::path(CONTROL_TEST_DATA) / "magnetic_lines.pcr",
        fs::path(STRUCTFILES_TEST_DATA) / "two_phases.pcr"}) {
    SCOPED_TRACE(source.filename().string());
    const fs::path file = suite_testing::scratch_path() / "phases.pcr";
    fs::copy_file(source, file, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(read_with_qvrun(file));
    const int count = cm::Job_Options.Nph;
    ASSERT_GE(count, 2);
    std::vector<std::string> names(static_cast<std::size_t>(count), std::string(80, ' '));
    latx::barray2<int> ranges(latx::bounds{1, 2}, latx::bounds{1, count});
    int listed = 0;
    sf::Get_Phases_PCR(file.string(), listed, names, ranges);
    EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    ASSERT_EQ(listed, count);
    for (int k = 1; k <= count; ++k) {
      SCOPED_TRACE("phase " + std::to_string(k));
      EXPECT_EQ(lsu::trim(names[static_cast<std::size_t>(k - 1)]), lsu::trim(cm::Phases(k).Phase_Name));
      const Phase truth = qvrun_phase_read(k);
      sf::Cell_Type cell;
      sf::Space_Group_Type spg;
      sf::Atom_List_Type atoms;
      sf::Read_Structure_File(file.string(), cell, spg, atoms, "pcr", k);
      ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
      EXPECT_EQ(operator_set(spg), truth.operators);
      expect_same_cell({cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0], cell.angles[1],
                        cell.angles[2]},
                       truth.cell, "library");
      std::vector<Atom> read;
      for (int i = 1; i <= atoms.natoms; ++i) {
        const sf::Atom_Record_Type& a = atoms.atoms(i);
        read.push_back({lsu::trim(a.label), {a.x[0], a.x[1], a.x[2]}, a.site_mult, 0.0, {}});
      }
      expect_same_atoms(read, truth.atoms, "library");
    }
  }
}

// A phase of rigid groups: the file that qvrun writes of the calculation
// holds the positions its groups give their atoms, which tabulon and pcrmake
// read as qvrun reads them back; the file as written by hand, whose group
// atoms all lie at the origin, gives no structure (its atoms were read from
// its lines of internal coordinates and codes, labels 0.0000 among them).
TEST(ControlFilePhases, RigidGroupsArePlacedByQvrun) {
  std::ofstream(suite_testing::scratch_file("phase.pcr"))
      << calculation(read_file(fs::path(CONTROL_TEST_DATA) / "molecule.pcr"));
  std::ofstream(suite_testing::scratch_file("job.cfl")) << "READ_PCR phase.pcr\nLST_ATOMS\nEND\n";
  std::string screen;
  EXPECT_EQ(run(TABULON_PROGRAM, {"job.cfl"}, screen), 1);
  EXPECT_NE(screen.find(" => The rigid group of atom C1 on PCR file is not placed: its atoms C1 and C2 (lines 33 "
                        "and 37) share one position"),
            std::string::npos)
      << screen;
  std::ofstream(suite_testing::scratch_file("made.buf")) << "phase.pcr\n";
  EXPECT_EQ(run(PCRMAKE_PROGRAM, {"made.buf"}, screen), 1) << screen;

  ASSERT_EQ(run(QVRUN_PROGRAM, {"phase"}, screen), 0) << screen;
  Phase truth;
  ASSERT_TRUE(qvrun_phase(suite_testing::scratch_path() / "phase.pcr", truth));
  ASSERT_EQ(truth.atoms.size(), 6u);
  EXPECT_GT(std::abs(truth.atoms[1].x[0] - truth.atoms[0].x[0]) + std::abs(truth.atoms[1].x[1] - truth.atoms[0].x[1]),
            0.05);
  ASSERT_EQ(run(TABULON_PROGRAM, {"job.cfl"}, screen), 0) << screen;
  const Phase tabulon = tabulon_phase(screen);
  expect_same_cell(tabulon.cell, truth.cell, "tabulon");
  expect_same_atoms(tabulon.atoms, truth.atoms, "tabulon");
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"made.buf"}, screen), 0) << screen;
  Phase made;
  ASSERT_TRUE(qvrun_phase(suite_testing::scratch_path() / "made.pcr", made));
  EXPECT_EQ(made.operators, truth.operators);
  expect_same_atoms(made.atoms, truth.atoms, "pcrmake");
}

}  // namespace
