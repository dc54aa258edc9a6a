// The LATT and SYMM cards the calculator writes (the operator listing, the
// instruction file, the structure-solution input and the transformed file)
// give, as SHELX reads them, the group the calculator holds: the cards of
// every tabulated setting are turned into a group by cctbx with SHELX's
// rules (a positive LATT adds the inversion at the origin, its number the
// centring; SHELX closes nothing, so every other operator is on a card) and
// compared with cctbx's group of the setting's Hall symbol; the files are
// read back by iotbx's SHELX reader and by the calculator itself. Without a
// group no card and no instruction file is written, and the atoms of an
// instruction file carry names that SHELX reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "latx_symmetry_tables.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
namespace lst = latx_symmetry_tables;

int run_tabulon(const std::string& job_lines, const std::string& output = "run.txt") {
  std::ofstream("job.cfl") << job_lines;
  const int status = std::system((std::string(TABULON_PROGRAM) + " job.cfl > " + output + " 2>&1").c_str());
  return WEXITSTATUS(status);
}

std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Checks each line "<group>|<file>" of the list given (the group as cctbx
// reads a symbol, "Hall: " and a Hall symbol): the group that the LATT and
// SYMM cards of the file make under SHELX's rules is that group, and it needs
// no operator that no card gives.
const char* cards_check = R"(import sys
from cctbx import sgtbx
bad = []
for line in open(sys.argv[1]):
    hall, name = line.rstrip('\n').split('|')
    ref = sgtbx.space_group_info(hall).group()
    g = sgtbx.space_group()
    latt, symm = None, []
    for card in open(name):
        w = card.split(None, 1)
        if not w: continue
        if w[0] == 'LATT': latt = int(w[1].split('!')[0])
        if w[0] == 'SYMM': symm.append(w[1].strip())
    if latt is None:
        bad.append('%s: no LATT card' % name); continue
    if latt > 0: g.expand_inv(sgtbx.tr_vec((0, 0, 0)))
    g.expand_conventional_centring_type('*PIRFABC'[abs(latt)])
    for s in symm: g.expand_smx(sgtbx.rt_mx(s))
    centrings = (1, 1, 2, 3, 4, 2, 2, 2)[abs(latt)]
    listed = (1 + len(symm)) * (2 if latt > 0 else 1) * centrings
    if g.order_z() != ref.order_z() or not all(ref.contains(op) for op in g) or listed != ref.order_z():
        bad.append('%s (%s): LATT %d with %d SYMM gives order %d (listed %d), the group has %d'
                   % (name, hall, latt, len(symm), g.order_z(), listed, ref.order_z()))
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)";

// The cards of each setting, as the operator listing gives them.
TEST(ShelxCards, TheListingOfEverySettingGivesItsGroup) {
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  suite_testing::in_scratch_dir scratch;
  std::vector<std::pair<std::string, std::string>> settings;  // H-M symbol, Hall symbol
  std::set<std::string> seen;
  for (int h = 1; h <= lst::num_spgr_settings; ++h) {
    const lst::Spgr_Row_View row = lst::spgr_row(h);
    if (seen.insert(std::string(row.Spg_HM)).second) settings.emplace_back(row.Spg_HM, row.Spg_Hall);
  }
  std::string job = "TITL every setting\n";
  for (const auto& s : settings) job += "SPGR " + s.first + "\nWRITE_SYM_OP SHELX\n";
  ASSERT_EQ(run_tabulon(job), 0);
  std::ifstream out("run.txt");
  std::ofstream list("cards.txt");
  std::size_t k = 0;
  std::ofstream cards;
  // Listed with the centre off the origin; Hall symbols with "-1" after the
  // axes (not in a change of basis, "(0 0 -1)").
  int off_origin = 0, shifted_centre = 0;
  for (const auto& s : settings) shifted_centre += s.second.substr(0, s.second.find('(')).find(" -1") != std::string::npos;
  for (std::string line; std::getline(out, line);) {
    const std::string t = trimmed(line);
    if (t.starts_with("> SPACE GROUP :")) {
      ASSERT_LT(k, settings.size());
      EXPECT_EQ(trimmed(t.substr(15)), settings[k].first);
      cards.close();
      const std::string name = "setting_" + std::to_string(++k) + ".ins";
      cards.open(name);
      list << "Hall: " << settings[k - 1].second << "|" << name << "\n";
    } else if (t.starts_with("LATT ") || t.starts_with("SYMM ")) {
      cards << t << "\n";
      if (t.starts_with("LATT ") && t.find("(centric, -1 off the origin)") != std::string::npos) ++off_origin;
    }
    EXPECT_EQ(t.find("Erroneous"), std::string::npos) << settings[k - 1].first;
  }
  cards.close();
  list.close();
  EXPECT_EQ(k, settings.size());
  EXPECT_EQ(off_origin, shifted_centre);
  EXPECT_GE(off_origin, 30);
  EXPECT_EQ(suite_testing::python_check(cards_check, "cards.txt"), "");
}

// A structure in the settings whose centre lies off the origin, and in a few
// others, written as an instruction file (from keywords and from a CIF), as
// the structure-solution input and in a transformed cell: iotbx's SHELX
// reader finds the group of the setting, and the calculator reads its own
// file back as the same group.
TEST(ShelxCards, WrittenFilesCarryTheGroup) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  suite_testing::in_scratch_dir scratch;
  struct Case {
    const char* symbol;
    const char* cell;
  };
  const Case cases[] = {
      {"P 4/n:1", "6 6 8 90 90 90"},        {"P n n n:1", "6 7 8 90 90 90"},    {"I 41/a m d:1", "6 6 9 90 90 90"},
      {"F d -3 m:1", "8 8 8 90 90 90"},     {"F d -3 c:2", "8 8 8 90 90 90"},   {"P 21/c", "6 7 8 90 100 90"},
      {"C 2/c", "9 7 8 90 110 90"},         {"R -3 c", "5 5 13 90 90 120"},     {"P 21 21 21", "6 7 8 90 90 90"},
  };
  std::ofstream("x.hkl") << "   1   0   0   10.00    1.00\n   1   1   1   80.00    2.00\n   0   0   0    0.00    0.00\n";
  const char* reader_check = R"(import sys
from iotbx.shelx import crystal_symmetry_from_ins
from cctbx import sgtbx
bad = []
for line in open(sys.argv[1]):
    hall, name = line.rstrip('\n').split('|')
    try:
        g = crystal_symmetry_from_ins.extract_from(name).space_group()
    except Exception as e:
        bad.append('%s: %s' % (name, e)); continue
    if g != sgtbx.space_group_info(hall).group():
        bad.append('%s: %s, not %s' % (name, g.info(), hall))
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)";
  std::ofstream list("files.txt");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const std::string tag = std::to_string(++n);
    const std::string structure = std::string("TITL case\nCELL ") + c.cell + "\nSPGR " + c.symbol +
                                  "\nCHEM Fe2 O3\nZ 4\nFILE x.hkl\nATOM Fe1 Fe 0.11 0.21 0.31\nATOM O1 O 0.31 0.12 0.23\n";
    ASSERT_EQ(run_tabulon("ACTA\n" + structure + "CREATE_INS\nCREATE_SOLVE\n"), 0);
    fs::rename("tabulon.ins", "keywords_" + tag + ".ins");
    fs::rename("tabulon_SHELXS.ins", "solve_" + tag + ".ins");
    list << c.symbol << "|keywords_" << tag << ".ins\n" << c.symbol << "|solve_" << tag << ".ins\n";
    // The CIF of the run read back and written as an instruction file.
    fs::rename("tabulon.cif", "case_" + tag + ".cif");
    ASSERT_EQ(run_tabulon("READ_CIF case_" + tag + ".cif\nCREATE_INS\n"), 0);
    list << c.symbol << "|case_" << tag << "_CIF.INS\n";
    // The file read back and turned into a cyclic permutation of its axes.
    ASSERT_EQ(run_tabulon("READ_INS keywords_" + tag + ".ins\nMATR 0 0 1 1 0 0 0 1 0\n"), 0);
    fs::rename("TABULO_transf.ins", "transf_" + tag + ".ins");
    // The calculator's own reading of what it wrote.
    ASSERT_EQ(run_tabulon("READ_INS keywords_" + tag + ".ins\nWRITE_SYM_OP SHELX\n", "reread.txt"), 0);
    const std::string reread = suite_testing::read_file("reread.txt");
    EXPECT_EQ(reread.find("Unknown space group"), std::string::npos) << reread;
  }
  list.close();
  EXPECT_EQ(suite_testing::python_check(reader_check, "files.txt"), "");
  // The transformed files: the permuted setting's group, whose Hall symbol
  // cctbx gives for the change of basis; checked as the listing is.
  const char* transformed_check = R"(import sys
from cctbx import sgtbx
out = open('transformed.txt', 'w')
for line in open(sys.argv[1]):
    hall, name = line.rstrip('\n').split('|')
    if not name.startswith('keywords_'): continue
    g = sgtbx.space_group_info(hall).change_basis(sgtbx.change_of_basis_op('c,a,b'))
    out.write('Hall: %s|%s\n' % (g.type().hall_symbol(), name.replace('keywords_', 'transf_')))
)";
  ASSERT_EQ(suite_testing::python_check(transformed_check, "files.txt"), "");
  EXPECT_EQ(suite_testing::python_check(cards_check, "transformed.txt"), "");
}

// A group the calculator refuses gives no symmetry to the files after it:
// the run fails and keeps no instruction file.
TEST(ShelxCards, ARefusedGroupFailsTheRun) {
  suite_testing::in_scratch_dir scratch;
  EXPECT_NE(run_tabulon("TITL refused\nCELL 5 5 7 90 90 90\nSPGR Q 9 9\nATOM O1 O 0.1 0.2 0.3\nCREATE_INS\n"), 0);
  EXPECT_NE(suite_testing::read_file("run.txt").find("Erroneous space group"), std::string::npos);
  EXPECT_FALSE(fs::exists("tabulon.ins"));
}

// With no group known (none given, a refused one) no instruction file is written, which
// SHELX would read as P -1 for want of a LATT card, and the operator listing
// gives no card: said on the screen, in a keyword file and typed; the
// keyword file fails, and a typed session ends as its user ends it, well at
// the menu's stop as when its input ends at the menu.
TEST(ShelxCards, NoGroupGivesNoShelxCards) {
  const std::string structure = "CELL 8 8 6 90 90 90\n", atom = "ATOM C1 C 0.1 0.2 0.3 1.0\n";
  const std::string unknown_cif = "data_u\n_cell_length_a 8\n_cell_length_b 8\n_cell_length_c 6\n_cell_angle_alpha 90\n"
                                  "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 4/q'\n"
                                  "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                  "_atom_site_fract_y\n_atom_site_fract_z\nC1 C 0.1 0.2 0.3\n";
  const struct {
    const char* what;
    std::string job, typed;  // a keyword file job.cfl when job is not empty
    const char* ins;
    int status;
  } cases[] = {
      {"refused group, typed", "",
       structure + "SPGR P 4/q\n" + atom + "CREATE_INS\nWRITE_SYM_OP SHELX\nWRITE_SYM_OP ONE_LINE\nEND\n0\n", "tabulon.ins", 0},
      {"refused group, typed and stopped", "", structure + "SPGR P 4/q\n" + atom + "CREATE_INS\nWRITE_SYM_OP SHELX\nexit\n0\n",
       "tabulon.ins", 0},
      {"no group, keyword file", structure + atom + "CREATE_INS\n", "", "tabulon.ins", 1},
      {"no group, typed", "", structure + atom + "CREATE_INS\nWRITE_SYM_OP SHELX\nWRITE_SYM_OP ONE_LINE\nEND\n0\n", "tabulon.ins", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir scratch;
    tabulon_runs::empty_folder();
    std::ofstream("u.cif") << unknown_cif;
    if (!c.job.empty()) std::ofstream("job.cfl") << c.job;
    const int status = tabulon_runs::run_tabulon(c.job.empty() ? std::vector<std::string>{} : std::vector<std::string>{"job.cfl"},
                                                 c.typed);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(status, c.status) << screen;
    EXPECT_FALSE(fs::exists(c.ins)) << screen;
    EXPECT_NE(screen.find("  >>> No space group is known: " + std::string(c.ins) + " is not written <<<\n"), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("file has been created"), std::string::npos) << screen;
    if (!c.typed.empty()) {
      EXPECT_NE(screen.find("     No space group is defined: no LATT or SYMM card.\n"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("! Bravais"), std::string::npos) << screen;
      if (c.typed.find("ONE_LINE") != std::string::npos) {
        EXPECT_NE(screen.find("     No space group is defined: no operators.\n"), std::string::npos) << screen;
      }
    }
  }
  // A refused group after a good one leaves the good one: its cards are
  // written (where the refusal dropped the group and no file was written).
  suite_testing::in_scratch_dir scratch;
  tabulon_runs::empty_folder();
  EXPECT_EQ(tabulon_runs::run_tabulon({}, structure + "SPGR P 21/c\n" + atom + "SPGR P 4/q\nCREATE_INS\nEND\n0\n"), 0);
  EXPECT_NE(suite_testing::read_file("screen.txt").find(">>> Erroneous space group !!!"), std::string::npos);
  const std::string ins = suite_testing::read_file("tabulon.ins");
  EXPECT_NE(ins.find("\nLATT      1\nSYMM -x,y+1/2,-z+1/2 "), std::string::npos) << ins;
  EXPECT_EQ(tabulon_runs::count_of(ins, "\nSYMM "), 1) << ins;

  // The atoms of a CIF whose symbol names no group, without operators, are
  // refused as the file is read: no structure is taken for another group.
  tabulon_runs::empty_folder();
  std::ofstream("u.cif") << unknown_cif;
  std::ofstream("job.cfl") << "READ_CIF u.cif\nCREATE_INS\n";
  EXPECT_EQ(tabulon_runs::run_tabulon({"job.cfl"}), 1);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_FALSE(fs::exists("u_CIF.INS")) << screen;
  EXPECT_NE(screen.find("  > No space group in u.cif: Unknown space-group symbol: P 4/q\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("file has been created"), std::string::npos) << screen;
}

// The atoms of an instruction file carry names that SHELX reads: cctbx's
// reader finds every atom, at its place and of its species, under a name of
// at most four characters, no two alike; a label that is such a name is
// kept, the others are listed on the screen with the name they are given.
TEST(ShelxCards, AtomNamesAreShelxNames) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  suite_testing::in_scratch_dir scratch;
  const char* atoms[][2] = {{"Na101", "Na"}, {"Cl101", "Cl"}, {"Cl102", "Cl"}, {"O1_10", "O"}, {"O110", "O"},
                            {"Si_long1", "Si"}, {"Si_long2", "Si"}, {"1O", "O"}, {"Cl10", "Cl"}};
  std::string job = "CELL 8 8 6 90 90 90\nSPGR P 1\nSFAC Na Cl O Si\nUNIT 1 3 3 2\n";
  std::ofstream expected("atoms.txt");
  int n = 0;
  for (const auto& a : atoms) {
    const std::string x = "0." + std::to_string(++n) + "1";
    job += std::string("ATOM ") + a[0] + " " + a[1] + " " + x + " 0.2 0.3\n";
    expected << a[1] << " " << x << "\n";
  }
  expected.close();
  ASSERT_EQ(run_tabulon(job + "CREATE_INS\n"), 0) << suite_testing::read_file("run.txt");
  const char* check = R"(import sys
from iotbx import shelx, builders
b = builders.crystal_structure_builder()
p = shelx.crystal_symmetry_parser(shelx.command_stream(file=open(sys.argv[1])), builder=b)
p = shelx.atom_parser(p.filtered_commands(), builder=b, strictly_shelxl=False)
p.parse()
got = b.structure.scatterers()
want = [l.split() for l in open('atoms.txt')]
assert len(got) == len(want), [s.label for s in got]
for s, (species, x) in zip(got, want):
    assert s.scattering_type == species and abs(s.site[0] - float(x)) < 1e-6, (s.label, s.scattering_type, s.site)
names = [s.label.upper() for s in got]
assert len(set(names)) == len(names) and all(len(x) <= 4 for x in names), names
assert names[4] == 'O110' and names[8] == 'CL10', names
)";
  EXPECT_EQ(suite_testing::python_check(check, "tabulon.ins"), "");
  const std::string screen = suite_testing::read_file("run.txt");
  const std::string ins = suite_testing::read_file("tabulon.ins");
  // Each label changed is listed with the name of its atom line.
  EXPECT_EQ(tabulon_runs::count_of(screen, "   > Atom "), 7) << screen;
  for (const char* label : {"NA101", "CL101", "CL102", "O1_10", "SI_LONG1", "SI_LONG2", "1O"}) {
    const std::size_t at = screen.find(std::string("   > Atom ") + label + " is ");
    ASSERT_NE(at, std::string::npos) << label << "\n" << screen;
    const std::size_t from = screen.find(" is ", at) + 4;
    const std::string name = screen.substr(from, screen.find(' ', from) - from);
    EXPECT_NE(ins.find("\n" + name + std::string(8 - name.size(), ' ') + " "), std::string::npos) << name << "\n" << ins;
  }
}

// Without species given (SFAC and UNIT, CHEM or CONT) the instruction file
// takes those of its atoms, the chemical symbol of each atom's type or else of
// its label, and counts them in the cell as SHELX reads UNIT: cctbx's reader
// finds every atom of its species and the cell content of the UNIT card. An
// atom of no species, or one of a species that a given SFAC lacks, leaves no
// file and fails the run, naming the atom.
TEST(ShelxCards, SpeciesComeFromTheAtomsWhenNoneAreGiven) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  suite_testing::in_scratch_dir scratch;
  const std::string cell = "CELL 8.4669 5.3895 6.9487 90 90 90\nSPGR P n m a\n";
  const std::string atoms = "ATOM Pb1 Pb2+ 0.18738 0.25 0.16728\nATOM S S 0.06480 0.25 0.68241\n"
                            "ATOM O1 O2- -0.09249 0.25 0.59558\nATOM O2w Ow 0.19404 0.25 0.54368\n"
                            "ATOM O3 O 0.08081 0.02706 0.80929 0.5 1.0\n";
  ASSERT_EQ(run_tabulon(cell + atoms + "CREATE_INS\n"), 0) << suite_testing::read_file("run.txt");
  const std::string ins = suite_testing::read_file("tabulon.ins");
  EXPECT_EQ(ins.find('?'), std::string::npos) << ins;
  const char* check = R"(import sys
from iotbx import shelx, builders
b = builders.crystal_structure_builder()
p = shelx.crystal_symmetry_parser(shelx.command_stream(file=open(sys.argv[1])), builder=b)
p = shelx.atom_parser(p.filtered_commands(), builder=b, strictly_shelxl=False)
p.parse()
got = [s.scattering_type for s in b.structure.scatterers()]
assert got == ['Pb', 'S', 'O', 'O', 'O'], got
unit = [l.split()[1:] for l in open(sys.argv[1]) if l.startswith('UNIT')][0]
sfac = [l.split()[1:] for l in open(sys.argv[1]) if l.startswith('SFAC')][0]
assert dict(zip(sfac, map(float, unit))) == {'Pb': 4.0, 'S': 4.0, 'O': 16.0}, (sfac, unit)
content = b.structure.unit_cell_content()
assert all(abs(content[k] - v) < 1e-6 for k, v in {'Pb': 4, 'S': 4, 'O': 16}.items()), content
)";
  EXPECT_EQ(suite_testing::python_check(check, "tabulon.ins"), "");

  struct refused {
    std::string job, fault;
  };
  const refused cases[] = {
      {cell + atoms + "ATOM Qx1 Qq 0.3 0.25 0.1\n", "atom QX1 (type QQ) is of no chemical species"},
      {cell + "SFAC Pb O\nUNIT 4 16\n" + atoms, "atom S (type S) is S, which SFAC does not list"},
  };
  for (const refused& c : cases) {
    fs::remove("tabulon.ins");
    EXPECT_NE(run_tabulon(c.job + "CREATE_INS\n"), 0) << c.fault;
    const std::string screen = suite_testing::read_file("run.txt");
    EXPECT_NE(screen.find(">>> The species of the instruction file are not known: " + c.fault +
                          ". tabulon.ins is not written <<<"),
              std::string::npos)
        << screen;
    EXPECT_FALSE(fs::exists("tabulon.ins")) << c.fault;
  }
}

}  // namespace
