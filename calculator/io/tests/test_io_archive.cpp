// The archive completion run by tabulon on a small hand-written archive in
// P 21/c: the completed file is read by an independent CIF reader
// (python3-gemmi) and its re-aligned rows are checked column by column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

const char* archive_cif =
    "#  CIF files read  : job.cif\n"
    "data_global\n"
    "_chemical_formula_moiety 'C6 H6'\n"
    "_chemical_formula_sum\n"
    "'C6 H6'\n"
    "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
    "_cell_length_a 5.0(1)\n_cell_length_b 6.0(1)\n_cell_length_c 7.0(1)\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 100.0(1)\n_cell_angle_gamma 90\n"
    "_exptl_absorpt_coefficient_mu 0.123\n"
    "_exptl_absorpt_correction_type multi-scan\n"
    "_refine_ls_hydrogen_treatment constr\n"
    "_atom_sites_solution_hydrogens geom\n"
    "\n"
    // The atom types as SHELXL writes them: the source on a line of its own.
    "loop_\n_atom_type_symbol\n_atom_type_description\n_atom_type_scat_dispersion_real\n"
    "_atom_type_scat_dispersion_imag\n_atom_type_scat_source\n"
    " 'C'  'C'   0.0033   0.0016\n 'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'\n"
    " 'H'  'H'   -0.0000   0.0000\n 'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'\n"
    "\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"
    "_atom_site_symmetry_multiplicity\n_atom_site_calc_flag\n_atom_site_refinement_flags_posn\n"
    "_atom_site_disorder_assembly\n_atom_site_disorder_group\n"
    "C1 C 0.1234(5) -0.0567(4) 0.2345(3) 0.0234(6) Uani 1 1 d . . .\n"
    "H1 H 0.2000 0.1000 0.3000 0.030 Uiso 1 1 d . . .\n"
    "\n"
    "loop_\n_geom_torsion_atom_site_label_1\n_geom_torsion_atom_site_label_2\n_geom_torsion_atom_site_label_3\n"
    "_geom_torsion_atom_site_label_4\n_geom_torsion\n_geom_torsion_site_symmetry_1\n"
    "_geom_torsion_site_symmetry_2\n_geom_torsion_site_symmetry_3\n_geom_torsion_site_symmetry_4\n"
    "_geom_torsion_publ_flag\n"
    "C1 C1 C1 H1 -179.9(2) . . . . ?\n"
    "C1 C1 C1 H1 5.3(2) . . . . ?\n"
    "\n"
    "_refine_diff_density_rms 0.05\n";

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

const std::string* line_starting(const std::vector<std::string>& lines, const std::string& head) {
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) return &l;
  return nullptr;
}

// Two independent readers of a CIF file as a list of blocks, each a map of
// its items (lower case) to their values as text, a loop's to its column:
// gemmi, with the unknown "?" read as an empty text, and iotbx's strict reader.
const char* cif_readers =
    "import gemmi, iotbx.cif, json, sys\n"
    "def by_gemmi(path):\n"
    "    blocks = []\n"
    "    for b in gemmi.cif.read_file(path):\n"
    "        d = {}\n"
    "        for it in b:\n"
    "            if it.pair is not None:\n"
    "                d[it.pair[0].lower()] = gemmi.cif.as_string(it.pair[1])\n"
    "            elif it.loop is not None:\n"
    "                L = it.loop\n"
    "                for j, tag in enumerate(L.tags):\n"
    "                    d[tag.lower()] = [gemmi.cif.as_string(L.val(i, j)) for i in range(L.length())]\n"
    "        blocks.append(d)\n"
    "    return blocks\n"
    "def by_iotbx(path):\n"
    "    m = iotbx.cif.reader(file_path=path, strict=True).model()\n"
    "    return [{k.lower(): (v if isinstance(v, str) else list(v)) for k, v in m[n].items()} for n in m.keys()]\n";

// Runs tabulon's archive completion in a folder; its exit status.
int complete_in(const fs::path& folder) {
  return std::system(("cd '" + folder.string() + "' && env -u TABULON HOME=\"$PWD\" XDG_CONFIG_HOME=\"$PWD\" " +
                      std::string(TABULON_PROGRAM) + " archive.cif > run.txt 2>&1 < /dev/null")
                         .c_str());
}

TEST(Archive_Completion, CompletedArchiveReadsAsCifWithTheCalculatorsValues) {
  suite_testing::in_scratch_dir scratch;
  const fs::path folder = fs::current_path() / "mysample_20261219";
  fs::create_directory(folder);
  std::ofstream(folder / "archive.cif") << archive_cif;
  const std::string command =
      "cd '" + folder.string() + "' && " + std::string(TABULON_PROGRAM) + " archive.cif > run.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path out = folder / "archive_tabulon.cif";
  ASSERT_TRUE(fs::exists(out));
  const std::vector<std::string> lines = lines_of(out);

  // The re-aligned atom rows: 80 characters, the minus sign of y in place of a
  // blank, so that the decimal points of both rows stand in the same columns.
  const std::string* c1 = line_starting(lines, "C1   C");
  const std::string* h1 = line_starting(lines, "H1   H");
  ASSERT_TRUE(c1 && h1);
  EXPECT_EQ(*c1, "C1   C   0.1234(5)   -0.0567(4)    0.2345(3)    0.0234(6)   Uani 1 1 d    .  . .");
  auto dots = [](const std::string& row) {
    std::vector<std::size_t> at;
    for (std::size_t i = row.find('.'); i != std::string::npos && at.size() < 4; i = row.find('.', i + 1)) at.push_back(i);
    return at;
  };
  EXPECT_EQ(dots(*c1), dots(*h1));
  // Torsion rows: the decimal points of -179.9 and 5.3 in one column.
  const std::string* t1 = line_starting(lines, "C1   C1   C1   H1   -179.9");
  const std::string* t2 = line_starting(lines, "C1   C1   C1   H1      5.3");
  ASSERT_TRUE(t1 && t2);
  EXPECT_EQ(t1->find('.'), t2->find('.'));
  EXPECT_EQ(lines.back(), "#" + std::string(76, '-') + "#");
  const std::string end = "#===END OF CIF FILE FOR MYSAMPLE";
  EXPECT_EQ(lines[lines.size() - 2], end + std::string(77 - end.size(), ' ') + "#");
  EXPECT_NE(line_starting(lines, "#  Date of diffraction experiment : 20261219"), nullptr);
  // No absorption block of the run stands in its place: the archive keeps its correction type.
  EXPECT_NE(line_starting(lines, "_exptl_absorpt_correction_type multi-scan"), nullptr);

  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream(folder / "check.py")
      << "import gemmi, sys\n"
         "d = gemmi.cif.read_file(sys.argv[1])\n"
         "assert [b.name for b in d] == ['MYSAMPLE'], [b.name for b in d]\n"
         "b = d.sole_block()\n"
         "ops = list(b.find_loop('_space_group_symop_operation_xyz'))\n"
         "assert len(ops) == 4, ops\n"
         "g = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(o)) for o in ops]))\n"
         "assert g.number == 14, g\n"
         // A "constr" of the archive whose atom loop holds a refined hydrogen atom is "mixed".
         "assert b.find_value('_refine_ls_hydrogen_treatment') == 'mixed'\n"
         "assert gemmi.cif.as_string(b.find_value('_chemical_formula_sum')) == 'C6 H6'\n"
         "assert gemmi.cif.as_string(b.find_value('_chemical_formula_moiety')) == 'C6 H6'\n"
         "x = list(b.find_loop('_atom_site_fract_y'))\n"
         "assert x == ['-0.0567(4)', '0.1000'], x\n"
         "assert len(b.find_loop('_geom_torsion')) == 2\n"
         "assert list(b.find_loop('_atom_type_symbol')) == ['C', 'H'], list(b.find_loop('_atom_type_symbol'))\n"
         "t = b.find('_atom_type_', ['symbol', 'scat_dispersion_real', 'scat_source'])\n"
         "assert [r[1] for r in t] == ['0.0033', '-0.0000'], [list(r) for r in t]\n"
         "assert gemmi.cif.as_string(t[0][2]).startswith('International Tables'), list(t[0])\n"
         // No absorption computed in the run: the archive keeps its own coefficient.
         "assert b.find_value('_exptl_absorpt_coefficient_mu') == '0.123'\n";
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" + out.string() + "'").c_str()), 0);
}

// The data block of the archive is its first line whose first word begins
// with data_: comment lines that name blocks (a header's data_global, an
// indented "# data_job") stand before it and are copied as they are, and the
// one block that gemmi reads is the sample's, with the archive's items. A
// comment holding data_ was taken for the block's line: the archive began
// with an empty block MYSAMPLE and kept data_global after it.
TEST(Archive_Completion, TheBlockIsTheFirstDataLineNotAComment) {
  suite_testing::in_scratch_dir scratch;
  const fs::path folder = fs::current_path() / "mysample_20261219";
  fs::create_directory(folder);
  const std::string comments = "# the blocks of this file: data_global, then data_job\n   # data_job follows\n";
  std::ofstream(folder / "archive.cif") << comments << archive_cif;
  ASSERT_EQ(complete_in(folder), 0) << suite_testing::read_file(folder / "run.txt");
  const fs::path out = folder / "archive_tabulon.cif";
  const std::vector<std::string> lines = lines_of(out);
  std::vector<std::string> blocks;
  for (const std::string& l : lines)
    if (l.starts_with("data_")) blocks.push_back(l);
  EXPECT_EQ(blocks, std::vector<std::string>{"data_MYSAMPLE"});
  const std::string text = suite_testing::read_file(out);
  EXPECT_NE(text.find(comments), std::string::npos) << text;
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream(folder / "check.py") << "import gemmi, sys\n"
                                        "d = gemmi.cif.read_file(sys.argv[1])\n"
                                        "assert [b.name for b in d] == ['MYSAMPLE'], [b.name for b in d]\n"
                                        "assert d[0].find_value('_cell_length_a') == '5.0(1)'\n";
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" + out.string() + "'").c_str()), 0);
}

// A published archive as journals write it (cu3182sup1.cif of iotbx's
// regression data): its loops end at the next item or "loop_", not at an
// empty line, text fields stand among its values, and its hydrogen-bond
// header goes on after the line that marks it. The completed archive holds
// every item and loop value of the input as the input gives it, its programs
// too, read by gemmi and by iotbx's strict reader; the anisotropic rows are
// laid out with their decimal points in columns.
TEST(Archive_Completion, PublishedArchiveIsCompletedWhole) {
  suite_testing::in_scratch_dir scratch;
  const fs::path folder = fs::current_path() / "cu3182_20220413";
  fs::create_directory(folder);
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  fs::copy_file(root / "lattix/structfiles/tests/data/real/cu3182sup1.cif", folder / "archive.cif");
  const std::string command =
      "cd '" + folder.string() + "' && " + std::string(TABULON_PROGRAM) + " archive.cif > run.txt 2>&1 < /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << suite_testing::read_file(folder / "run.txt");
  const std::string run = suite_testing::read_file(folder / "run.txt");
  EXPECT_EQ(run.find("is no number"), std::string::npos) << run;
  const std::vector<std::string> lines = lines_of(folder / "archive_tabulon.cif");
  const std::string* c11 = line_starting(lines, "C11C  0.0075(12)");
  const std::string* c12 = line_starting(lines, "C12C  0.0224(15)");
  ASSERT_TRUE(c11 && c12);
  for (std::size_t at = c11->find('.'); at != std::string::npos; at = c11->find('.', at + 1)) EXPECT_EQ((*c12)[at], '.') << *c11;
  EXPECT_EQ(lines.back(), "#" + std::string(76, '-') + "#");

  if (std::system("/usr/bin/python3 -c 'import gemmi, iotbx.cif' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  std::ofstream(folder / "check.py")
      << cif_readers << "for read in (by_gemmi, by_iotbx):\n"
         "    given, completed = read('archive.cif'), read('archive_tabulon.cif')\n"
         "    assert len(given) == len(completed) == 2, (read, len(completed))\n"
         "    assert sum(len(b) for b in given) == 177, read\n"
         "    for a, b in zip(given, completed):\n"
         "        assert set(b) == set(a), (read, set(a) ^ set(b))\n"
         "        changed = {k for k in a if a[k] != b[k]}\n"
         "        assert not changed, (read, changed)\n"
         "    assert len(completed[0]['_geom_hbond_angle_dha']) == 10, read\n";
  EXPECT_EQ(std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py").c_str()), 0);
}

// The CIF reports that qvrun writes of the bundled PbSO4 jobs, neutron and
// X-ray, complete into archives that gemmi and iotbx's strict reader read,
// holding every item and loop value of the report as the report gives it,
// but the unknown values ("?") of the items the pass fills. The atom types of
// the neutron report (a scattering length and its source) stopped the run
// ("'V.F._Sears_Neutr' is no number"), and each row of those of the X-ray
// report (nine form-factor coefficients and two dispersion corrections over
// three lines) lost its imaginary correction. In a folder named after the
// phase (pbso4_20240101), the first block keeps its name, where it took the
// phase block's (two blocks of one name, which no reader takes).
TEST(Archive_Completion, ReportsOfQvrunCompleteIntoArchivesTheReadersRead) {
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  const struct {
    const char* code;
    std::vector<const char*> files;
    const char* atom_type_item;  // a column of the report's atom-type loop
  } jobs[] = {{"pbso4", {"PBSO4.CWN"}, "_atom_type_scat_length_neutron"},
              {"pbso4x", {"PBSO4.XRA", "INST_XRY.PRM"}, "_atom_type_scat_dispersion_imag"}};
  const bool oracles = std::system("/usr/bin/python3 -c 'import gemmi, iotbx.cif' >/dev/null 2>&1") == 0;
  for (const auto& job : jobs) {
    suite_testing::in_scratch_dir scratch;
    const fs::path folder = fs::current_path() / (std::string(job.code) + "_20240101");
    fs::create_directory(folder);
    for (const char* file : job.files) fs::copy_file(root / "examples/pbso4" / file, folder / file);
    // The job as bundled, with its CIF report asked for (Rpa -1).
    std::ofstream pcr(folder / (std::string(job.code) + ".pcr"));
    bool rpa_next = false;
    for (const std::string& line : lines_of(root / "examples/pbso4" / (std::string(job.code) + ".pcr"))) {
      if (!rpa_next) {
        pcr << line << "\n";
        rpa_next = line.find("Rpa") != std::string::npos;
        continue;
      }
      std::istringstream in(line);
      std::vector<int> v(6);
      for (int& x : v) in >> x;
      v[3] = -1;
      for (int x : v) pcr << std::setw(4) << x;
      pcr << "\n";
      rpa_next = false;
    }
    pcr.close();
    ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {job.code}, {.output = (folder / "qvrun.txt").string(),
                                                                     .directory = folder.string()}),
              0)
        << job.code;
    fs::copy_file(folder / (std::string(job.code) + ".cif"), folder / "archive.cif");
    ASSERT_EQ(complete_in(folder), 0) << job.code << "\n" << suite_testing::read_file(folder / "run.txt");
    if (!oracles) continue;
    std::ofstream(folder / "check.py")
        << cif_readers
        << "for read in (by_gemmi, by_iotbx):\n"
           "    given, completed = read('archive.cif'), read('archive_tabulon.cif')\n"
           "    assert len(given) == len(completed) == 2, (read, len(completed))\n"
           "    for a, b in zip(given, completed):\n"
           "        assert set(b) == set(a), (read, set(a) ^ set(b))\n"
           "        changed = {k for k in a if a[k] != b[k]}\n"
           "        assert all(a[k] in ('', '?') for k in changed), (read, {k: (a[k], b[k]) for k in changed})\n"
           "    types = completed[1][sys.argv[1].lower()]\n"
           "    assert len(types) == 3 and all(types), (read, types)\n";
    EXPECT_EQ(std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py " + job.atom_type_item).c_str()), 0)
        << job.code;
  }
  if (!oracles) GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
}

// A value the archive gives stays as it is given: a formula the program does
// not read ('C10 H14 N2 O2 S, 0.5(H2 O)' lost a blank), the programs of the
// authors (SHELXS-97 became the built-in SIR97) and the hydrogen treatment
// (but a "constr" that a refined hydrogen atom contradicts);
// the built-in values and the treatment of the atoms (a refined hydrogen:
// mixed) fill the items the archive leaves unknown. Read by gemmi and iotbx.
TEST(Archive_Completion, GivenValuesStayAndUnknownOnesAreFilled) {
  const struct {
    const char* what;
    const char* formula;  // the archive's formula, moiety and sum
    const char* solution;
    const char* publication;
    const char* hydrogens;
    std::vector<std::string> expected;  // formula, solution, publication (its start), treatment as read
  } cases[] = {
      {"given", "'C10 H14 N2 O2 S, 0.5(H2 O)'", "'SHELXS-97 (Sheldrick, 1990)'", "'SHELXL-97 (Sheldrick, 2008)'", "refall",
       {"C10 H14 N2 O2 S, 0.5(H2 O)", "SHELXS-97 (Sheldrick, 1990)", "SHELXL-97 (Sheldrick, 2008)", "refall"}},
      {"unknown", "?", "?", "?", "?", {"", "SIR97 (Altomare et al., 1999)", "WinGX publication routines", "mixed"}},
  };
  const bool oracles = std::system("/usr/bin/python3 -c 'import gemmi, iotbx.cif' >/dev/null 2>&1") == 0;
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir scratch;
    const fs::path folder = fs::current_path() / "mysample_20261219";
    fs::create_directory(folder);
    std::string text = archive_cif;
    const std::string given = "_chemical_formula_moiety 'C6 H6'\n_chemical_formula_sum\n'C6 H6'\n";
    text.replace(text.find(given), given.size(),
                 std::string("_chemical_formula_moiety ") + c.formula + "\n_chemical_formula_sum " + c.formula + "\n" +
                     "_computing_structure_solution " + c.solution + "\n_computing_publication_material " +
                     c.publication + "\n");
    const std::string treatment = "_refine_ls_hydrogen_treatment constr\n";
    text.replace(text.find(treatment), treatment.size(), std::string("_refine_ls_hydrogen_treatment ") + c.hydrogens + "\n");
    std::ofstream(folder / "archive.cif") << text;
    ASSERT_EQ(complete_in(folder), 0) << c.what << "\n" << suite_testing::read_file(folder / "run.txt");
    if (!oracles) continue;
    std::ofstream(folder / "check.py")
        << cif_readers
        << "expected = json.loads(sys.argv[1])\n"
           "for read in (by_gemmi, by_iotbx):\n"
           "    b = read('archive_tabulon.cif')[0]\n"
           "    unknown = '?' if read is by_iotbx else ''\n"
           "    formula = expected[0] or unknown\n"
           "    assert b['_chemical_formula_moiety'] == b['_chemical_formula_sum'] == formula, (read, b['_chemical_formula_sum'])\n"
           "    assert b['_computing_structure_solution'] == expected[1], (read, b['_computing_structure_solution'])\n"
           "    assert b['_computing_publication_material'].strip().startswith(expected[2]), read\n"
           "    assert b['_refine_ls_hydrogen_treatment'] == expected[3], (read, b['_refine_ls_hydrogen_treatment'])\n";
    std::string json = "[";
    for (const std::string& e : c.expected) json += (json.size() > 1 ? ", \"" : "\"") + e + "\"";
    json += "]";
    EXPECT_EQ(std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py '" + json + "'").c_str()), 0)
        << c.what << "\n" << suite_testing::read_file(folder / "archive_tabulon.cif");
  }
  if (!oracles) GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
}

// The hydrogen treatment of the atoms, which the archive lacks, is written
// after the last refinement item; the programs of the settings are no facts
// of a structure whose archive names none, and are not added (SIR97 and the
// WinGX routines were written into every archive); a value the archive gives stays with its value and
// place: the hydrogen treatment of a refinement without hydrogen atoms (the
// "mixed" of a qvrun CIF was dropped), a formula of blank-separated species
// as written (O2.50 became O2.5). A single block is named for the job; among
// several blocks each keeps its own name (data_global became data_MYSAMPLE).
// Read back by gemmi and iotbx.
TEST(Archive_Completion, ItemsGivenStayAndItemsLackingAreFilled) {
  const std::string lacking = [] {
    std::string text = archive_cif;
    for (const std::string cut : {"_refine_ls_hydrogen_treatment constr\n"}) text.erase(text.find(cut), cut.size());
    const std::string sum = "_chemical_formula_sum\n'C6 H6'\n";
    text.replace(text.find(sum), sum.size(),
                 "_chemical_formula_sum\n 'C10 H15 N2 O2.50 S'\n_computing_structure_refinement 'SHELXL-97'\n");
    return text;
  }();
  const std::string two_blocks =
      "data_global\n_computing_structure_refinement 'qvrun'\n_refine_ls_hydrogen_treatment mixed\n"
      "_atom_sites_solution_hydrogens geom\n_chemical_formula_sum 'Pb1 S1 O4'\n\n"
      "data_PbSO4\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P n m a'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\nPb Pb 0.188 0.25 0.167\nS S 0.063 0.25 0.686\n";
  const struct {
    const char* what;
    std::string archive;
    const char* expected;  // a JSON list of [block, item, value] read back; value null for an item absent
  } cases[] = {
      {"a SHELXL archive lacking the items", lacking,
       "[[\"MYSAMPLE\", \"_refine_ls_hydrogen_treatment\", \"mixed\"],"
       " [\"MYSAMPLE\", \"_computing_structure_solution\", null],"
       " [\"MYSAMPLE\", \"_computing_publication_material\", null],"
       " [\"MYSAMPLE\", \"_computing_structure_refinement\", \"SHELXL-97\"],"
       " [\"MYSAMPLE\", \"_chemical_formula_sum\", \"C10 H15 N2 O2.50 S\"]]"},
      {"a refinement's global block and phase", two_blocks,
       "[[\"global\", \"_refine_ls_hydrogen_treatment\", \"mixed\"],"
       " [\"global\", \"_atom_sites_solution_hydrogens\", \"geom\"],"
       " [\"global\", \"_computing_structure_solution\", null],"
       " [\"global\", \"_chemical_formula_sum\", \"Pb1 S1 O4\"],"
       " [\"PbSO4\", \"_computing_structure_solution\", null], [\"PbSO4\", \"_cell_length_a\", \"8.48\"]]"},
  };
  const bool oracles = std::system("/usr/bin/python3 -c 'import gemmi, iotbx.cif' >/dev/null 2>&1") == 0;
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir scratch;
    const fs::path folder = fs::current_path() / "mysample_20261219";
    fs::create_directory(folder);
    std::ofstream(folder / "archive.cif") << c.archive;
    ASSERT_EQ(complete_in(folder), 0) << c.what << "\n" << suite_testing::read_file(folder / "run.txt");
    const std::string completed = suite_testing::read_file(folder / "archive_tabulon.cif");
    // Each item once: a filled item is not written a second time.
    for (const char* item : {"\n_refine_ls_hydrogen_treatment ", "\n_computing_structure_solution ",
                             "\n_computing_publication_material "})
      EXPECT_EQ(completed.find(item), completed.rfind(item)) << c.what << item << "\n" << completed;
    if (!oracles) continue;
    std::ofstream(folder / "check.py")
        << cif_readers
        << "expected = json.loads(sys.argv[1])\n"
           "for read in (by_gemmi, by_iotbx):\n"
           "    blocks = read('archive_tabulon.cif')\n"
           "    names = [n for n in (gemmi.cif.read_file('archive_tabulon.cif')[i].name for i in range(len(blocks)))]\n"
           "    for block, item, value in expected:\n"
           "        assert block in names, (block, names)\n"
           "        b = blocks[names.index(block)]\n"
           "        got = b.get(item)\n"
           "        if value is None:\n"
           "            assert got is None, (read, block, item, got)\n"
           "        else:\n"
           "            assert got is not None and got.strip().startswith(value), (read, block, item, got)\n";
    EXPECT_EQ(std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py '" + c.expected + "'").c_str()), 0)
        << c.what << "\n" << completed;
  }
  if (!oracles) GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
}

// The formulas of the archive, in every form CIF gives a value (quoted on
// the item's line or the next, bare, a text field over one line or two,
// after an empty line or blanks), are each written as one value that reads
// back as the formula (gemmi, and iotbx's strict reader), where a text field
// left its lines behind a value of ';'; a sum written without blanks is
// written species by species, each symbol in its own case.
TEST(Archive_Completion, FormulasOfEveryFormReadBackAsOneValue) {
  const struct {
    const char* what;
    const char* moiety;  // the item lines as the archive gives them
    const char* sum;
    const char* moiety_value;
    const char* sum_value;
  } cases[] = {
      {"text fields", "_chemical_formula_moiety\n;\nC6 H5 Cl, H2 O\n;\n", "_chemical_formula_sum\n;\nC6 H7 Cl O\n;\n",
       "C6 H5 Cl, H2 O", "C6 H7 Cl O"},
      {"on the opening line", "_chemical_formula_moiety\n;C6 H5 Cl, H2 O\n;\n", "_chemical_formula_sum 'C6 H7 Cl O'\n",
       "C6 H5 Cl, H2 O", "C6 H7 Cl O"},
      {"over two lines", "_chemical_formula_moiety\n;\nC6 H5 Cl,\nH2 O\n;\n", "_chemical_formula_sum\n'C6 H7 Cl O'\n",
       "C6 H5 Cl, H2 O", "C6 H7 Cl O"},
      {"after an empty line and blanks", "_chemical_formula_moiety\n;\n\n   C6 H5 Cl, H2 O   \n;\n",
       "_chemical_formula_sum C6H7ClO\n", "C6 H5 Cl, H2 O", "C6 H7 Cl O"},
      {"an apostrophe in the value", "_chemical_formula_moiety \"C6 H5 Cl' H2 O\"\n", "_chemical_formula_sum \"C6 H7 Cl O\"\n",
       "C6 H5 Cl' H2 O", "C6 H7 Cl O"},
  };
  suite_testing::in_scratch_dir scratch;
  const bool oracles = std::system("/usr/bin/python3 -c 'import gemmi, iotbx.cif' >/dev/null 2>&1") == 0;
  for (const auto& c : cases) {
    const fs::path folder = fs::current_path() / "mysample_20261219";
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::string text = archive_cif;
    const std::string given = "_chemical_formula_moiety 'C6 H6'\n_chemical_formula_sum\n'C6 H6'\n";
    text.replace(text.find(given), given.size(), std::string(c.moiety) + c.sum);
    std::ofstream(folder / "archive.cif") << text;
    const std::string command =
        "cd '" + folder.string() + "' && " + std::string(TABULON_PROGRAM) + " archive.cif > run.txt 2>&1 < /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << c.what;
    const std::string archive = suite_testing::read_file(folder / "archive_tabulon.cif");
    // No line of the formulas' text fields is left behind (the publication
    // material that the pass fills is a text field of its own).
    EXPECT_EQ(archive.substr(0, archive.find("_symmetry_space_group_name_H-M")).find("\n;\n"), std::string::npos)
        << c.what << "\n" << archive;
    if (!oracles) continue;
    std::ofstream(folder / "check.py")
        << "import gemmi, iotbx.cif, sys\n"
           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
           "m = gemmi.cif.as_string(b.find_value('_chemical_formula_moiety'))\n"
           "s = gemmi.cif.as_string(b.find_value('_chemical_formula_sum'))\n"
           "assert (m, s) == (sys.argv[2], sys.argv[3]), (m, s)\n"
           "iotbx.cif.reader(file_path=sys.argv[1], strict=True)\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" +
                           (folder / "archive_tabulon.cif").string() + "' \"" + c.moiety_value + "\" '" + c.sum_value + "'")
                              .c_str()),
              0)
        << c.what << "\n" << archive;
  }
  if (!oracles) GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
}

// The dispersion corrections of the atom types are numbers read whole: one
// that is not fails the run, which keeps no completed archive; one wider
// than its column is written whole and reads back as it was.
TEST(Archive_Completion, DispersionCorrectionsAreNumbersReadWhole) {
  suite_testing::in_scratch_dir scratch;
  const fs::path folder = fs::current_path() / "mysample_20261219";
  const auto complete_with = [&](const std::string& imaginary) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::string text = archive_cif;
    text.replace(text.find("0.0033   0.0016"), 15, "0.0033   " + imaginary);
    std::ofstream(folder / "archive.cif") << text;
    const std::string command =
        "cd '" + folder.string() + "' && " + std::string(TABULON_PROGRAM) + " archive.cif > run.txt 2>&1 < /dev/null";
    return std::system(command.c_str());
  };
  for (const char* bad : {"1.2.3", "1/0", "0.0016x"}) {
    EXPECT_NE(complete_with(bad), 0) << bad;
    const std::string run = suite_testing::read_file(folder / "run.txt");
    EXPECT_NE(run.find(std::string("_atom_type_scat_dispersion_imag '") + bad + "' is no number"), std::string::npos)
        << run;
    EXPECT_FALSE(fs::exists(folder / "archive_tabulon.cif")) << bad;
    EXPECT_EQ(run.find("Results in CIF format are stored in archive_tabulon"), std::string::npos) << run;
  }
  // Nor when there is no archive to complete.
  fs::remove(folder / "archive.cif");
  EXPECT_NE(std::system(("cd '" + folder.string() + "' && " + std::string(TABULON_PROGRAM) +
                         " archive.cif > run.txt 2>&1 < /dev/null").c_str()),
            0);
  EXPECT_EQ(suite_testing::read_file(folder / "run.txt").find("Results in CIF format are stored in archive_tabulon"),
            std::string::npos)
      << suite_testing::read_file(folder / "run.txt");
  ASSERT_EQ(complete_with("0.00160(12)"), 0) << suite_testing::read_file(folder / "run.txt");
  const std::vector<std::string> lines = lines_of(folder / "archive_tabulon.cif");
  ASSERT_NE(line_starting(lines, "C   C    0.0033  0.00160(12)"), nullptr);
  ASSERT_NE(line_starting(lines, "H   H   -0.0000  0.0000"), nullptr);
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream(folder / "check.py")
      << "import gemmi, sys\n"
         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
         "t = [list(r) for r in b.find('_atom_type_', ['symbol', 'scat_dispersion_real', 'scat_dispersion_imag'])]\n"
         "assert t == [['C', '0.0033', '0.00160(12)'], ['H', '-0.0000', '0.0000']], t\n";
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" +
                         (folder / "archive_tabulon.cif").string() + "'").c_str()),
            0);
}

}  // namespace

// The completion pass run in the test process on small hand-written archives:
// diffractometer lines, author blocks and the embedded SHELXL files.
#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "runtime_units.h"

namespace {

namespace st = calc_settings;

const char* device_archive =
    "data_global\n"
    "_diffrn_radiation_monochromator graphite\n"
    "_diffrn_ambient_temperature 150\n"
    "_refine_diff_density_rms 0.05\n";

std::vector<std::string> complete(const std::string& archive) {
  std::ofstream("archive.cif") << archive;
  runtime_units::open(11, "archive.cif", {.status = "old", .action = "read"});
  calc_io::READ_AND_MODIF_ARCHIVE(11);
  runtime_units::close_all_units();
  return lines_of(st::options.include_hkl_file ? "archive_tabulon_hkl.cif" : "archive_tabulon.cif");
}

std::vector<std::string> items_before(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> items;
  for (const std::string& l : lines) {
    if (l.rfind(head, 0) == 0) break;
    if (l.rfind("_diffrn", 0) == 0) items.push_back(l.substr(0, l.find(' ')));
  }
  return items;
}

TEST(Archive_Completion, DeviceLinesStandBeforeTheTemperature) {
  struct Case {
    const char* name;
    bool st::Device_Settings::* kind;
    std::vector<std::string> items;  // the _diffrn items before the temperature
    const char* monochromator = "?";  // the settings' text
  } cases[] = {
      {"APEX", &st::Device_Settings::device_APEX,
       {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method",
        "_diffrn_detector"}},
      {"KCCD", &st::Device_Settings::device_KCCD,
       {"_diffrn_radiation_monochromator", "_diffrn_source", "_diffrn_detector", "_diffrn_detector_area_resol_mean",
        "_diffrn_measurement_device", "_diffrn_measurement_device_type", "_diffrn_measurement_method"}},
      // A D8 VENTURE writes its own monochromator line and drops the archive's;
      // one whose settings know none keeps the archive's (it was dropped, or
      // replaced by "?").
      {"D8", &st::Device_Settings::device_D8_VENTURE,
       {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method",
        "_diffrn_detector", "_diffrn_radiation_source"}},
      {"D8 Cu", &st::Device_Settings::device_D8_VENTURE_Cu,
       {"_diffrn_measurement_device_type", "_diffrn_measurement_method", "_diffrn_detector",
        "_diffrn_radiation_source", "_diffrn_radiation_monochromator"},
       "'multilayer monochromator'"},
      {"none", nullptr, {"_diffrn_radiation_monochromator"}},
  };
  for (const Case& c : cases) {
    suite_testing::in_scratch_dir scratch;
    calc_shell::init_global_defaults();
    st::device = {};
    if (c.kind) st::device.*c.kind = true;
    st::current_CIF_texts[12] = c.monochromator;
    const auto lines = complete(device_archive);
    EXPECT_EQ(items_before(lines, "_diffrn_ambient_temperature"), c.items) << c.name;
    ASSERT_NE(line_starting(lines, "_diffrn_ambient_temperature"), nullptr) << c.name;
    // An archive that names its device type gets no device lines.
    std::string typed = device_archive;
    typed.insert(typed.find("_diffrn_ambient"), "_diffrn_measurement_device_type 'own'\n");
    const auto kept = complete(typed);
    // (a D8 VENTURE that knows its monochromator writes it in place of the archive's).
    EXPECT_EQ(items_before(kept, "_diffrn_ambient_temperature").size(), 2u) << c.name;
    if (const std::string* own = line_starting(kept, "_diffrn_radiation_monochromator"))
      EXPECT_EQ(*own, std::string(c.kind == &st::Device_Settings::device_D8_VENTURE_Cu
                                      ? "_diffrn_radiation_monochromator         'multilayer monochromator'"
                                      : "_diffrn_radiation_monochromator graphite")) << c.name;
    else ADD_FAILURE() << c.name << ": no monochromator";
    // A device item that the archive gives stays, once (it was written twice).
    std::string own_method = device_archive;
    own_method.insert(own_method.find("_diffrn_ambient"), "_diffrn_measurement_method 'own scans'\n");
    const auto once = complete(own_method);
    EXPECT_EQ(std::count_if(once.begin(), once.end(), [](const std::string& l) { return l.starts_with("_diffrn_measurement_method"); }), 1)
        << c.name;
    EXPECT_NE(line_starting(once, "_diffrn_measurement_method 'own scans'"), nullptr) << c.name;
  }
  st::device = {};
}

TEST(Archive_Completion, AuthorAndTextBlocksFollowTheFilesReadLine) {
  struct Case {
    bool cifdep, acta, authors_in_archive;
    bool author_block, text_block;
  } cases[] = {
      {true, true, false, true, true}, {true, false, false, true, false}, {false, true, false, false, false},
      {true, true, true, false, false},  // the archive holds its authors already
  };
  for (const Case& c : cases) {
    suite_testing::in_scratch_dir scratch;
    calc_shell::init_global_defaults();
    calc_cifout::CIFDEP = c.cifdep;
    calc_io::ACTA_mode = c.acta;
    std::string archive = std::string("#  CIF files read  : job.cif\n") + device_archive;
    if (c.authors_in_archive) archive += "#  AUTHORS DETAILS\n";
    const auto lines = complete(archive);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    const std::size_t read = text.find("#  CIF files read  :"), data = text.find("CIF file completed");
    ASSERT_NE(read, std::string::npos);
    ASSERT_NE(data, std::string::npos);
    // The blocks are written between the files-read line and the header box.
    const std::string between = text.substr(read, data - read);
    const bool author = between.find("_publ_contact_author_name") != std::string::npos;
    EXPECT_EQ(author, c.author_block) << c.cifdep << c.acta << c.authors_in_archive << "\n" << between;
    EXPECT_EQ(between.find("_publ_section_") != std::string::npos, c.text_block)
        << c.cifdep << c.acta << c.authors_in_archive << "\n" << between;
  }
  calc_cifout::CIFDEP = false;
  calc_io::ACTA_mode = false;
}

// The user's texts of the settings, accented letters in Latin-1 or UTF-8,
// reach the author blocks of the completed archive and of the results file
// in their CIF codes; an independent CIF reader takes both files.
TEST(Archive_Completion, AccentedUserTextsTakeTheirCifCodes) {
  suite_testing::in_scratch_dir scratch;
  const fs::path folder = fs::current_path() / "mysample_20261219";
  fs::create_directory(folder);
  std::ofstream(folder / "archive.cif") << archive_cif;
  std::ofstream(folder / "tabulon.ini") << "[USER]\nname = L\xe9v\xe8que\nfirst_name = Fran\xc3\xa7oise\n"
                                        << "address = Lab \xe9, 12 rue X, Rennes\nemail = f@lab.org\n";
  const std::string command = "cd '" + folder.string() + "' && env -u TABULON HOME='" + folder.string() + "' " +
                              std::string(TABULON_PROGRAM) + " archive.cif cifdep > run.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << suite_testing::read_file(folder / "run.txt");
  for (const char* file : {"archive_tabulon.cif", "tabulon.cif"}) {
    const std::string text = suite_testing::read_file(folder / file);
    EXPECT_NE(text.find("\n_publ_contact_author_name          'L\\'ev\\`eque, Fran\\,coise'\n"), std::string::npos)
        << file << "\n" << text;
    EXPECT_NE(text.find("\n     Lab \\'e\n     12 rue X\n"), std::string::npos) << file;
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
        << file;
  }
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream(folder / "check.py") << "import gemmi, sys\n"
                                        "for f in sys.argv[1:]:\n"
                                        "    g = gemmi.cif.read_file(f).find_block('global')\n"
                                        "    assert g.find_value('_publ_contact_author_email') == 'f@lab.org', f\n";
  EXPECT_EQ(std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py archive_tabulon.cif tabulon.cif").c_str()),
            0);
}

// A .res file named by the settings but missing only leaves its block out:
// the run says so, ends well and keeps the completed archive.
TEST(Archive_Completion, MissingResFileLeavesOnlyItsBlockOut) {
  suite_testing::in_scratch_dir scratch;
  const fs::path folder = fs::current_path() / "mysample_20261219";
  fs::create_directory(folder);
  std::ofstream(folder / "archive.cif") << archive_cif;
  std::ofstream(folder / "tabulon.ini") << "[OPTIONS]\ninclude_RES_file = 1\ninclude_HKL_file = 1\n";
  std::ofstream(folder / "wingx.ini") << "StructureDirectory=" << folder.string() << "\nStructureName=nothere\n";
  const std::string command = "cd '" + folder.string() + "' && env -u TABULON HOME=\"$PWD\" XDG_CONFIG_HOME=\"$PWD\" WINGXDIR=\"$PWD\" " +
                              std::string(TABULON_PROGRAM) + " archive.cif < /dev/null > run.txt 2>&1";
  const std::string screen = [&] {
    EXPECT_EQ(std::system(command.c_str()), 0);
    return suite_testing::read_file(folder / "run.txt");
  }();
  EXPECT_NE(screen.find("nothere.res does not exist !"), std::string::npos) << screen;
  EXPECT_NE(screen.find("   >> archive_tabulon_hkl.cif file has been created."), std::string::npos) << screen;
  const std::vector<std::string> lines = lines_of(folder / "archive_tabulon_hkl.cif");
  ASSERT_FALSE(lines.empty()) << screen;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "_iucr_refine_instructions_details"), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "_iucr_refine_reflections_details"), 0);
  EXPECT_NE(line_starting(lines, "_refine_diff_density_rms"), nullptr);
}

TEST(Archive_Completion, ResAndHklFilesAreEmbeddedAfterTheRmsLine) {
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  const std::string here = fs::current_path().string();
  std::ofstream("wingx.ini") << "StructureDirectory=" << here << "\nStructureName=job\n";
  std::ofstream("job.res") << "TITL job\nEND\n";
  std::ofstream("job.hkl") << "   1   0   0  100.00    1.00\n";
  ::setenv("WINGXDIR", here.c_str(), 1);
  st::options.include_res_file = true;
  for (bool hkl : {false, true}) {
    st::options.include_hkl_file = hkl;
    const auto lines = complete(device_archive);
    std::vector<std::string> tail;
    bool after = false;
    for (const std::string& l : lines) {
      if (l.rfind("_refine_diff_density_rms", 0) == 0) after = true;
      else if (after) tail.push_back(l);
    }
    ASSERT_GE(tail.size(), 8u) << hkl;
    EXPECT_EQ(tail[0], "");
    EXPECT_EQ(tail[1], "_iucr_refine_instructions_details");
    EXPECT_EQ(tail[2], ";");
    EXPECT_EQ(tail[3], " .res SHELXL file: job.res");
    EXPECT_EQ(tail[4], std::string(65, '.'));
    EXPECT_EQ(tail[5], "TITL job");
    EXPECT_EQ(tail[6], "END");
    EXPECT_EQ(tail[7], ";");
    EXPECT_EQ(tail[8], "# End of res file");
    const bool has_hkl = std::find(tail.begin(), tail.end(), "_iucr_refine_reflections_details") != tail.end();
    EXPECT_EQ(has_hkl, hkl);
    if (hkl) {
      EXPECT_NE(std::find(tail.begin(), tail.end(), "   1   0   0  100.00    1.00"), tail.end());
    }
  }
  st::options.include_res_file = st::options.include_hkl_file = false;
  ::unsetenv("WINGXDIR");
}

}  // namespace

namespace {

// Atom-type rows with the source on the row or on the next line (as SHELXL
// writes it) both give one value per item; an archive of no known group gets
// no empty operator loop. Read back by gemmi.
TEST(Archive_Completion, AtomTypeRowsOfBothFormsAndNoEmptyOperatorLoop) {
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  const auto lines = complete(
      "data_global\n_cell_length_a 5\n\nloop_\n_atom_type_symbol\n_atom_type_description\n"
      "_atom_type_scat_dispersion_real\n_atom_type_scat_dispersion_imag\n_atom_type_scat_source\n"
      "'C' 'C' 0.0033 0.0016 'Intl Tables Vol C'\nO O -0.0106 0.0060 'Intl Tables'\n"
      " 'N' 'N' 0.0061 0.0033\n 'Intl Tables N'\n\n_refine_diff_density_rms 0.05\n");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "loop_"), 1);
  ASSERT_NE(line_starting(lines, "C   C    0.0033  0.0016  'Intl Tables Vol C'"), nullptr);
  ASSERT_NE(line_starting(lines, "O   O   -0.0106  0.0060  'Intl Tables'"), nullptr);
  ASSERT_NE(line_starting(lines, "N   N    0.0061  0.0033"), nullptr);
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream("check.py") << "import gemmi\n"
                               "b = gemmi.cif.read_file('archive_tabulon.cif').sole_block()\n"
                               "t = [[gemmi.cif.as_string(v) for v in r] for r in b.find('_atom_type_', ['symbol', 'scat_source'])]\n"
                               "assert t == [['C', 'Intl Tables Vol C'], ['O', 'Intl Tables'], ['N', 'Intl Tables N']], t\n";
  EXPECT_EQ(std::system("/usr/bin/python3 check.py"), 0);
}

}  // namespace

namespace {

// An archive whose values CIF allows in every form: loops that end at the
// next item, at "loop_", at a data block or at the file's end, a comment
// and a text field among the rows, values on the line after their item and
// in text fields. Each item the pass rewrites or drops takes its value with
// it, and the absorption block of the run's results file takes the place of
// the archive's items it gives, once each; without such a block the archive
// keeps them. Read by iotbx's strict reader and by gemmi.
const char* every_form_archive =
    "data_global\n"
    "_computing_structure_solution\n;\nSHELXS (Sheldrick, 2008)\n;\n"
    "_computing_publication_material\n;\nSHELXL (Sheldrick, 2008)\n;\n"
    "_exptl_absorpt_coefficient_mu 0.123\n"
    "_exptl_absorpt_correction_type multi-scan\n"
    "_exptl_absorpt_correction_T_min\n0.8\n"
    "_exptl_absorpt_correction_T_max 0.9\n"
    "_refine_ls_hydrogen_treatment\nconstr\n"
    "_atom_sites_solution_hydrogens\n;\ngeom\n;\n"
    "loop_\n_atom_type_symbol\n_atom_type_description\n_atom_type_scat_dispersion_real\n"
    "_atom_type_scat_dispersion_imag\n_atom_type_scat_source\n"
    " 'C' 'C' 0.0033 0.0016\n 'Intl Tables Vol C'\n"
    " 'O' 'O' 0.0106 0.0060\n;\nIntl Tables Vol C\n;\n"
    "_diffrn_ambient_temperature 150\n"
    "loop_\n_geom_hbond_atom_site_label_D\n_geom_hbond_atom_site_label_H\n_geom_hbond_atom_site_label_A\n"
    "_geom_hbond_site_symmetry_A\n_geom_hbond_distance_DH\n_geom_hbond_distance_HA\n_geom_hbond_distance_DA\n"
    "_geom_hbond_angle_DHA\n"
    "O1 H1 O2 1_555 0.84 1.90 2.721(3) 164.3\n"
    "# the hydrogen bonds of the water\n"
    "O3 H3 O1 . 0.96 1.84 2.801(3) 175.2\n"
    "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
    "_geom_bond_site_symmetry_2\n_geom_bond_publ_flag\n"
    "C1 O1 1.396(4) . ?\n"
    "_refine_diff_density_rms\n0.05\n"
    "loop_\n_geom_angle_atom_site_label_1\n_geom_angle_atom_site_label_2\n_geom_angle_atom_site_label_3\n"
    "_geom_angle\n_geom_angle_site_symmetry_1\n_geom_angle_site_symmetry_3\n_geom_angle_publ_flag\n"
    "O1 C1 O2 118.0(2) . . ?\n"
    "data_second\n"
    "loop_\n_geom_torsion_atom_site_label_1\n_geom_torsion_atom_site_label_2\n_geom_torsion_atom_site_label_3\n"
    "_geom_torsion_atom_site_label_4\n_geom_torsion\n_geom_torsion_site_symmetry_1\n_geom_torsion_site_symmetry_2\n"
    "_geom_torsion_site_symmetry_3\n_geom_torsion_site_symmetry_4\n_geom_torsion_publ_flag\n"
    "O1 C1 O2 C2 -179.8(3) . . . . ?\n"
    "O1 C1 O2 C3 5.3(2) . . . . ?";

TEST(Archive_Completion, ValuesOfEveryFormGoWithTheirItems) {
  const struct {
    const char* what;
    const char* results;  // tabulon.cif of the run; nullptr for none
    const char* absorption;  // mu, correction type, T min, T max as the completed archive gives them
  } cases[] = {
      {"no absorption block", nullptr, "0.123 multi-scan 0.8 0.9"},
      {"the run's absorption block",
       "data_tabulon\n#---- ABSORPTION CORRECTION\n_exptl_absorpt_coefficient_mu   0.456\n"
       "_exptl_absorpt_correction_type  analytical\n_exptl_absorpt_correction_T_min 0.7\n#----------\n",
       "0.456 analytical 0.7 0.9"},
  };
  const bool oracles = std::system("/usr/bin/python3 -c 'import gemmi, iotbx.cif' >/dev/null 2>&1") == 0;
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir scratch;
    calc_shell::init_global_defaults();
    if (c.results) std::ofstream("tabulon.cif") << c.results;
    const auto lines = complete(every_form_archive);
    ASSERT_FALSE(lines.empty()) << c.what;
    // The rows of each loop are laid out, the comment among them kept.
    EXPECT_NE(line_starting(lines, "O1   H1   O2   1_555       0.84        1.90        2.721(3)    164.3"), nullptr) << c.what;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "# the hydrogen bonds of the water"), lines.end()) << c.what;
    EXPECT_NE(line_starting(lines, "O1   C1   O2   C3      5.3(2)"), nullptr) << c.what;
    if (!oracles) continue;
    std::ofstream("check.py")
        << "import gemmi, iotbx.cif, sys\n"
           "m = iotbx.cif.reader(file_path='archive_tabulon.cif', strict=True).model()\n"
           "d = gemmi.cif.read_file('archive_tabulon.cif')\n"
           "assert [b.name for b in d] == list(m.keys()) == ['global', 'second'], list(m.keys())\n"
           "b, i = d[0], m['global']\n"
           "v = lambda tag: gemmi.cif.as_string(b.find_value(tag))\n"
           "mu = [v('_exptl_absorpt_coefficient_mu'), v('_exptl_absorpt_correction_type'),\n"
           "      v('_exptl_absorpt_correction_T_min'), v('_exptl_absorpt_correction_T_max')]\n"
           "assert ' '.join(mu) == sys.argv[1], mu\n"
           // The programs the archive gives, in text fields, stay as they are.
           "assert v('_computing_structure_solution').strip() == 'SHELXS (Sheldrick, 2008)'\n"
           "assert v('_computing_publication_material').strip() == 'SHELXL (Sheldrick, 2008)'\n"
           // No hydrogen atom: the hydrogen items the archive gives stay all the same.
           "assert v('_refine_ls_hydrogen_treatment') == 'constr'\n"
           "assert v('_atom_sites_solution_hydrogens').strip() == 'geom'\n"
           "assert v('_refine_diff_density_rms') == '0.05' and v('_diffrn_ambient_temperature') == '150'\n"
           "t = [[gemmi.cif.as_string(x).strip() for x in r] for r in b.find('_atom_type_', ['symbol', 'scat_source'])]\n"
           "assert t == [['C', 'Intl Tables Vol C'], ['O', 'Intl Tables Vol C']], t\n"
           "assert list(i['_geom_hbond_distance_da']) == ['2.721(3)', '2.801(3)']\n"
           "assert list(i['_geom_bond_distance']) == ['1.396(4)'] and list(i['_geom_angle']) == ['118.0(2)']\n"
           "assert list(m['second']['_geom_torsion']) == ['-179.8(3)', '5.3(2)']\n";
    EXPECT_EQ(std::system((std::string("/usr/bin/python3 check.py '") + c.absorption + "'").c_str()), 0)
        << c.what << "\n" << suite_testing::read_file("archive_tabulon.cif");
  }
  if (!oracles) GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
}

// The date line takes the date from the folder's own name, after its last
// "_", and there is none when that name has no "_" (in walk_tab/q/an the
// line read "tab\q\an"); the closing message names the file as it is
// written. A "?" in a text field or between quotes is a text, which stays
// (it was taken for the unknown: the programs and the hydrogen treatment of
// the calculator were written over it, and the quoted moiety lost its quotes).
TEST(Archive_Completion, DateOfTheFoldersNameAndTextsOfAQuestionMarkStay) {
  const struct {
    const char* folder;
    const char* date;  // the date line's date, or nullptr for no line
  } cases[] = {{"walk_tab/q/an", nullptr}, {"walk_tab/mysample_20261219", "20261219"}};
  const bool oracle = std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") == 0;
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir scratch;
    const fs::path folder = fs::current_path() / c.folder;
    fs::create_directories(folder);
    std::string text = archive_cif;
    for (const auto& [given, as_text] :
         {std::pair<std::string, std::string>{"_chemical_formula_moiety 'C6 H6'\n",
                                              "_chemical_formula_moiety '?'\n_computing_structure_solution\n;\n?\n;\n"},
          {"_refine_ls_hydrogen_treatment constr\n", "_refine_ls_hydrogen_treatment\n;\n?\n;\n"}})
      text.replace(text.find(given), given.size(), as_text);
    std::ofstream(folder / "archive.cif") << text;
    ASSERT_EQ(complete_in(folder), 0) << c.folder << "\n" << suite_testing::read_file(folder / "run.txt");
    EXPECT_NE(suite_testing::read_file(folder / "run.txt")
                  .find("   Results in CIF format are stored in archive_tabulon.cif file. \n"),
              std::string::npos)
        << suite_testing::read_file(folder / "run.txt");
    const std::vector<std::string> lines = lines_of(folder / "archive_tabulon.cif");
    const std::string* date = line_starting(lines, "#  Date of diffraction experiment : ");
    if (c.date) {
      ASSERT_NE(date, nullptr) << c.folder;
      EXPECT_TRUE(date->starts_with(std::string("#  Date of diffraction experiment : ") + c.date + " ")) << *date;
    } else {
      EXPECT_EQ(date, nullptr) << c.folder << " " << *date;
    }
    if (!oracle) continue;
    std::ofstream(folder / "check.py")
        << "import gemmi, sys\n"
           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
           "for tag in ('_chemical_formula_moiety', '_computing_structure_solution', '_refine_ls_hydrogen_treatment'):\n"
           "    v = b.find_value(tag)\n"
           "    assert not gemmi.cif.is_null(v) and gemmi.cif.as_string(v).strip() == '?', (tag, v)\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" +
                           (folder / "archive_tabulon.cif").string() + "'")
                              .c_str()),
              0)
        << suite_testing::read_file(folder / "archive_tabulon.cif");
  }
  if (!oracle) GTEST_SKIP() << "python3-gemmi absent";
}

// The program completes an archive of a D8 VENTURE: the monochromator the
// archive gives stays where the settings know none ('graphite' was dropped
// with nothing in its place, or made "?"), that of a D8 VENTURE with copper
// takes its place; with SQUEEZE results, the correction type stays among the
// absorption items and the SQUEEZE box follows it. Read back by gemmi.
TEST(Archive_Completion, MonochromatorAndSqueezeBoxOfTheProgram) {
  const struct {
    const char* settings;
    const char* device_type;  // inserted before the temperature
    const char* monochromator;
  } cases[] = {{"diffractometer = D8 VENTURE", "", "graphite"},
               {"diffractometer = D8 VENTURE", "_diffrn_measurement_device_type 'own'\n", "graphite"},
               {"diffractometer = D8V CU", "", "multilayer monochromator"},
               {"diffractometer = D8V CU", "_diffrn_measurement_device_type 'own'\n", "multilayer monochromator"}};
  const bool gemmi = suite_testing::have_python_module("gemmi");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + c.device_type);
    suite_testing::in_scratch_dir scratch;
    const fs::path folder = fs::current_path() / "mysample_20261219";
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::string text = archive_cif;
    text.insert(text.find("_refine_diff_density_rms"),
                std::string(c.device_type) + "_diffrn_radiation_monochromator graphite\n_diffrn_ambient_temperature 150\n");
    std::ofstream(folder / "archive.cif") << text;
    std::ofstream(folder / "tabulon.ini") << "[DEVICE]\n" << c.settings << "\n";
    std::ofstream(folder / "platon.sqf") << "# SQUEEZE RESULTS (APPEND TO CIF)\nloop_\n  _platon_squeeze_void_nr\n"
                                            "  _platon_squeeze_void_volume\n   1  234\n"
                                            "_platon_squeeze_void_probe_radius 1.20\n";
    ASSERT_EQ(complete_in(folder), 0) << suite_testing::read_file(folder / "run.txt");
    const std::vector<std::string> lines = lines_of(folder / "archive_tabulon.cif");
    const auto at = [&](const std::string& head) {
      return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); }) - lines.begin();
    };
    EXPECT_LT(at("_exptl_absorpt_coefficient_mu"), at("_exptl_absorpt_correction_type"));
    EXPECT_LT(at("_exptl_absorpt_correction_type"), at("#                   SQUEEZE RESULTS"));
    EXPECT_LT(at("#                   SQUEEZE RESULTS"), at("_platon_squeeze_void_probe_radius"));
    if (!gemmi) continue;
    std::ofstream(folder / "check.py")
        << "import gemmi, sys\n"
           "b = gemmi.cif.read_file('archive_tabulon.cif').sole_block()\n"
           "v = lambda t: gemmi.cif.as_string(b.find_value(t))\n"
           "assert v('_diffrn_radiation_monochromator') == sys.argv[1], v('_diffrn_radiation_monochromator')\n"
           "assert v('_exptl_absorpt_correction_type') == 'multi-scan'\n"
           "assert v('_platon_squeeze_void_probe_radius') == '1.20'\n";
    EXPECT_EQ(std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py '" + c.monochromator + "'").c_str()), 0)
        << suite_testing::read_file(folder / "archive_tabulon.cif");
  }
  if (!gemmi) GTEST_SKIP() << "python3-gemmi absent";
}

// Loop headers in the forms CIF allows are read: names several to a line, a
// comment or a blank line between them (both were refused: "Error reading
// atoms", "its last row (line 33) holds 4 of 9"); the atoms read back by
// gemmi are the archive's. An archive that is refused writes no completed
// one (an empty archive_tabulon.cif was left) and leaves one there as it was.
TEST(Archive_Completion, LoopHeadersOfEveryFormAndARefusedArchive) {
  const std::string head = "data_pbso4\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n"
                           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                           "_symmetry_space_group_name_H-M 'P n m a'\nloop_\n";
  const std::string rows = "Pb1 Pb 0.18738(5) 0.2500 0.16728(6) 0.0191(2)\nS1 S 0.0648(3) 0.2500 0.6824(4) 0.0058(5)\n";
  const struct {
    const char* what;
    std::string header;
  } cases[] = {
      {"names on one line", "_atom_site_label _atom_site_type_symbol _atom_site_fract_x _atom_site_fract_y\n"
                            "_atom_site_fract_z _atom_site_U_iso_or_equiv\n"},
      {"a comment and a blank line among the names",
       "_atom_site_label\n_atom_site_type_symbol\n# the coordinates follow\n\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"},
  };
  const bool gemmi = suite_testing::have_python_module("gemmi");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir scratch;
    const fs::path folder = fs::current_path() / "pbso4_20261219";
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::ofstream(folder / "archive.cif") << head + c.header + rows;
    ASSERT_EQ(complete_in(folder), 0) << suite_testing::read_file(folder / "run.txt");
    if (!gemmi) continue;
    std::ofstream(folder / "check.py")
        << "import gemmi\n"
           "a = gemmi.cif.read_file('archive.cif').sole_block()\n"
           "b = gemmi.cif.read_file('archive_tabulon.cif').sole_block()\n"
           "for t in ('label', 'type_symbol', 'fract_x', 'fract_y', 'fract_z', 'U_iso_or_equiv'):\n"
           "    x, y = list(a.find_loop('_atom_site_' + t)), list(b.find_loop('_atom_site_' + t))\n"
           "    assert len(x) == 2 and x == y, (t, x, y)\n";
    EXPECT_EQ(std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py").c_str()), 0)
        << suite_testing::read_file(folder / "archive_tabulon.cif");
  }
  // A last row cut short: refused, said, and no completed archive written or changed.
  for (const bool before : {false, true}) {
    suite_testing::in_scratch_dir scratch;
    const fs::path folder = fs::current_path() / "pbso4_20261219";
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::ofstream(folder / "archive.cif") << head + cases[1].header + rows.substr(0, rows.rfind(" 0.6824"));
    if (before) std::ofstream(folder / "archive_tabulon.cif") << "kept\n";
    EXPECT_NE(complete_in(folder), 0);
    EXPECT_NE(suite_testing::read_file(folder / "run.txt").find("its last row (line 19) holds 4 of 6"), std::string::npos)
        << suite_testing::read_file(folder / "run.txt");
    EXPECT_EQ(fs::exists(folder / "archive_tabulon.cif"), before);
    // The end of the run does not announce the archive it did not write.
    EXPECT_EQ(suite_testing::read_file(folder / "run.txt").find("Results in CIF format are stored in archive_tabulon"),
              std::string::npos)
        << suite_testing::read_file(folder / "run.txt");
    if (before) {
      EXPECT_EQ(suite_testing::read_file(folder / "archive_tabulon.cif"), "kept\n");
    }
  }
  if (!gemmi) GTEST_SKIP() << "python3-gemmi absent";
}

}  // namespace
