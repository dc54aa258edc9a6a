// The structural report of `tabulon report` read as a reader of its CIF and
// of its files reads them: the atom and geometry tables take their columns
// by name and the operators of their own data block, the space-group symbol
// is typeset as the axes it names however it is written, the cell sentence
// of a rhombohedral cell, one encoding in each report file, the formulas of
// the LaTeX report in math mode, the data collection that the settings give
// a CIF that says nothing of it, the routines of the debug trace, and a CIF
// whose name holds a backslash.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "html_reader_check.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::python_check;
using suite_testing::read_file;
using tabulon_runs::run_tabulon;

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

bool gemmi_present() { return suite_testing::have_python_module("gemmi"); }

// The lines of the text that lie between the first line holding from and
// the next line holding to.
std::string section(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A published CIF whose atom loop begins with the type symbol, whose aniso,
// bond and hydrogen-bond loops put their columns in another order than
// SHELXL: every row of its loops is in Tables 2 to 7, each value under its
// own heading, as gemmi reads the loops by name (Table 2 was empty, Table 3
// lost its rows when its loop began with the type symbol too).
TEST(ReportReading, TablesTakeTheColumnsOfARealCifByName) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  const std::string cif = read_file(fixture("cu3182sup1.cif"));
  // The same file with its aniso loop led by a type-symbol column.
  std::string typed;
  {
    std::istringstream in(cif);
    bool head = false, rows = false;
    for (std::string l; std::getline(in, l);) {
      if (l == "    _atom_site_aniso_label") typed += "    _atom_site_aniso_type_symbol\n", head = true;
      else if (head && !l.starts_with("    _")) head = false, rows = true;
      if (rows && (!l.starts_with("    ") || l.starts_with("    _"))) rows = false;
      if (rows) l = "    " + l.substr(4, l.find_first_of("0123456789", 4) - 4) + " " + l.substr(4);
      typed += l + "\n";
    }
  }
  std::ofstream("cu.cif") << cif;
  std::ofstream("typed.cif") << typed;
  const char* const check = R"(import gemmi, sys
block = gemmi.cif.read_file(sys.argv[1]).find_block('I')
text = open(sys.argv[2], encoding='latin-1').read()
def f(v, w=12): return (v + ' ' * w)[:w]
def rows(tag, names, form):
    return [form(r) for r in block.find(tag, names)]
def part(start, end):
    a = text.index(start)
    b = text.find(end, a)
    return text[a:b if b >= 0 else len(text)].split('\n')
atoms = rows('_atom_site_', ['label', 'fract_x', 'fract_y', 'fract_z', 'occupancy', 'U_iso_or_equiv'],
             lambda r: ' ' * 10 + ''.join(f(r[i]) + '   ' for i in range(6)))
table2 = [l for l in part('Table 2.', 'Table 3.') if l in atoms]
assert table2 == atoms, (len(table2), len(atoms))
aniso = rows('_atom_site_aniso_', ['label', 'U_11', 'U_22', 'U_33', 'U_23', 'U_13', 'U_12'],
             lambda r: ' ' * 10 + ''.join(f(r[i]) + '   ' for i in range(7)))
table3 = [l for l in part('Table 3.', 'Table 4.') if l in aniso]
assert table3 == aniso and len(aniso) == 52, (len(table3), len(aniso))
bonds = rows('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2', 'distance', 'site_symmetry_2'], lambda r: r)
table4 = [l for l in part('Table 4.', 'Table 5.') if ' - ' in l and ' = ' in l]
assert len(table4) == len(bonds), (len(table4), len(bonds))
for line, b in zip(table4, bonds):
    assert line.startswith(' ' * 10 + f(b[0], 4) + ' - ' + b[1]) and line.endswith(' = ' + b[2]), (line, b)
    assert ('_#' in line) == (b[3] != '.'), (line, b)
hbonds = rows('_geom_hbond_', ['atom_site_label_D', 'atom_site_label_H', 'atom_site_label_A', 'distance_DH',
              'distance_HA', 'distance_DA', 'angle_DHA'], lambda r: r)
table7 = [l for l in part('Table 7.', '@@') if '.... ' in l]
assert len(table7) == len(hbonds), (len(table7), len(hbonds))
for line, h in zip(table7, hbonds):
    assert line.startswith(' ' * 10 + f(h[0], 4) + ' - ' + f(h[1], 4) + '.... ' + f(h[2], 4)), (line, h)
    assert line.rstrip().split()[-4:] == [h[i] for i in range(3, 7)], (line, h)
)";
  for (const char* name : {"cu", "typed"}) {
    ASSERT_EQ(run_tabulon({"report_txt", std::string(name) + ".cif"}), 0) << read_file("screen.txt");
    const std::string report = std::string(name) + "_structural_report.txt";
    EXPECT_EQ(python_check(check, "cu.cif " + report), "") << name;
  }
  // The HTML and LaTeX reports hold the same rows.
  ASSERT_EQ(run_tabulon({"report", "cu.cif"}), 0);
  ASSERT_EQ(run_tabulon({"report_latex", "cu.cif"}), 0);
  for (const char* report : {"cu_structural_report.html", "cu_structural_report.ltx"}) {
    const std::string text = read_file(report);
    EXPECT_NE(text.find("C11C           0.1273(3)      0.1164(2)      0.86156(6)     1              0.0122(5)"),
              std::string::npos)
        << report;
    EXPECT_NE(text.find("C11C           0.0075(12)     0.0134(13)     0.0155(12)     -0.0015(11)    0.0009(9)      "
                        "-0.0018(11)"),
              std::string::npos)
        << report;
  }
}

// Two data blocks, each with its own operators (under the older item name
// and under the current one with an identifier column first) and its own
// order of columns: each row is read under its own block's names, and a
// symmetry code points at the operator of its own block, the same code of
// two blocks giving two footnotes (the lists were joined end to end, so a
// code of the second block showed the first block's operator).
TEST(ReportReading, EachDataBlockReadsItsOwnColumnsAndOperators) {
  suite_testing::in_scratch_dir here;
  std::ofstream("two.cif") << "data_one\nloop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n"
                              "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "_atom_site_U_iso_or_equiv\n_atom_site_occupancy\nA1 0.1 0.2 0.3 0.011 1\n"
                              "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
                              "_geom_bond_site_symmetry_2\nA1 B1 1.100(1) 2_655\n"
                              "loop_\n_geom_angle_atom_site_label_1\n_geom_angle_atom_site_label_2\n"
                              "_geom_angle_atom_site_label_3\n_geom_angle\n_geom_angle_site_symmetry_1\n"
                              "_geom_angle_site_symmetry_3\nB1 A1 B1 109.5(1) 2_655 .\n"
                              "loop_\n_geom_torsion_atom_site_label_1\n_geom_torsion_atom_site_label_2\n"
                              "_geom_torsion_atom_site_label_3\n_geom_torsion_atom_site_label_4\n_geom_torsion\n"
                              "B1 A1 B1 A1 10.0(1)\n"
                              "\ndata_two\nloop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 'x, y, z'\n"
                              "2 'x+1/2, y, -z'\n3 'x, y+1/2, z'\n"
                              "loop_\n_atom_site_type_symbol\n_atom_site_occupancy\n_atom_site_label\n_atom_site_U_iso_or_equiv\n"
                              "_atom_site_fract_z\n_atom_site_fract_y\n_atom_site_fract_x\nC 0.5 C1 0.022 0.6 0.5 0.4\n"
                              "loop_\n_atom_site_aniso_type_symbol\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n"
                              "_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
                              "_atom_site_aniso_U_23\nC C1 0.011 0.022 0.033 0.012 0.013 0.023\n"
                              "loop_\n_geom_bond_atom_site_label_2\n_geom_bond_site_symmetry_2\n_geom_bond_atom_site_label_1\n"
                              "_geom_bond_distance\nD1 2_556 C1 1.300(1)\nD2 3_555 C1 1.400(1)\nD3 2_655 C1 1.500(1)\n"
                              "loop_\n_geom_angle_atom_site_label_2\n_geom_angle_site_symmetry_1\n_geom_angle_atom_site_label_1\n"
                              "_geom_angle_site_symmetry_3\n_geom_angle_atom_site_label_3\n_geom_angle\n"
                              "C1 2_655 D1 2_556 D2 99.9(1)\n";
  ASSERT_EQ(run_tabulon({"report_txt", "two.cif"}), 0) << read_file("screen.txt");
  const std::string text = read_file("two_structural_report.txt");
  const auto row = [](std::vector<std::string> cells) {
    std::string line(10, ' ');
    for (const std::string& c : cells) line += (c + std::string(12, ' ')).substr(0, 12) + "   ";
    return line + "\n";
  };
  for (const std::string& line :
       {row({"A1", "0.1", "0.2", "0.3", "1", "0.011"}), row({"C1", "0.4", "0.5", "0.6", "0.5", "0.022"}),
        row({"C1", "0.011", "0.022", "0.033", "0.023", "0.013", "0.012"}),
        std::string(10, ' ') + "A1   - B1_#1    = 1.100(1)\n", std::string(10, ' ') + "C1   - D1_#2    = 1.300(1)\n",
        std::string(10, ' ') + "C1   - D2_#3    = 1.400(1)\n", std::string(10, ' ') + "C1   - D3_#4    = 1.500(1)\n",
        std::string(10, ' ') + "B1_#1    - A1       - B1       = 109.5(1)\n",
        std::string(10, ' ') + "D1_#2    - C1       - D2_#3    = 99.9(1)\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // Each table's title names the blocks whose rows it holds, where it named
  // the last block of the file.
  for (const auto& [title, blocks] : {std::pair{"           parameters (", "^2) for one and two.\n"},
                                      std::pair{"  Table 3. Anisotropic displacement", "^2) for two.\n"},
                                      std::pair{"  Table 4. Bond lengths [", "] for one and two.\n"},
                                      std::pair{"  Table 5. Angles [deg]", " for one and two.\n"},
                                      std::pair{"  Table 6. Torsion angles [deg]", " for one.\n"}}) {
    const std::size_t at = text.find(title), end = text.find('\n', at);
    ASSERT_NE(at, std::string::npos) << title << text;
    EXPECT_TRUE(text.substr(at, end + 1 - at).ends_with(blocks)) << text.substr(at, end + 1 - at);
  }
  const std::string bonds = section(text, "Table 4.", "Table 5.");
  for (const char* note : {"           #1   -x, -y, -z                T = [ 1,  0,  0]\n",
                           "           #2   x+1/2, y, -z              T = [ 0,  0,  1]\n",
                           "           #3   x, y+1/2, z               T = [ 0,  0,  0]\n",
                           "           #4   x+1/2, y, -z              T = [ 1,  0,  0]\n"})
    EXPECT_NE(bonds.find(note), std::string::npos) << note << bonds;
  const std::string angles = section(text, "Table 5.", "@@");
  for (const char* note : {"           #1   -x, -y, -z                T = [ 1,  0,  0]\n",
                           "           #2   x+1/2, y, -z              T = [ 1,  0,  0]\n",
                           "           #3   x+1/2, y, -z              T = [ 0,  0,  1]\n"})
    EXPECT_NE(angles.find(note), std::string::npos) << note << angles;
}

// The fixed columns of the tables count characters: a label of a UTF-8 CIF
// (Ö1, two bytes for its first letter) and a label of a Latin-1 one take the
// columns of A1, in each form and in its own encoding, and so does a
// bond of that label, where the row after it stood one column short.
TEST(ReportReading, TableColumnsCountCharactersOfEveryEncoding) {
  suite_testing::in_scratch_dir here;
  for (const std::string& o : {std::string("\xc3\x96"), std::string("\xd6")}) {
    std::ofstream("t.cif") << "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                              "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                              "_atom_site_fract_y\n_atom_site_fract_z\nA1 0.1 0.2 0.3\n" + o + "1 0.4 0.5 0.6\n"
                              "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
                              "A1 " + o + "1 1.5(1)\nA1 A1 1.6(1)\n";
    const struct {
      const char* form;
      const char* file;
      bool utf8;
    } forms[] = {{"report_txt", "t_structural_report.txt", false},
                 {"report", "t_structural_report.html", true},
                 {"report_latex", "t_structural_report.ltx", false}};
    for (const auto& f : forms) {
      ASSERT_EQ(run_tabulon({f.form, "t.cif"}), 0) << read_file("screen.txt");
      const std::string report = read_file(f.file), label = f.utf8 ? "\xc3\x96" : "\xd6";
      // The column of a value in characters of the report's encoding.
      const auto column = [&](const std::string& row_head, const std::string& value) {
        const std::size_t row = report.find(row_head);
        if (row == std::string::npos) return std::size_t(0);
        const std::size_t start = report.rfind('\n', row) + 1, at = report.find(value, row);
        return at - start - (f.utf8 ? std::size_t(std::count(report.begin() + std::ptrdiff_t(start), report.begin() + std::ptrdiff_t(at), '\xc3')) : 0);
      };
      EXPECT_NE(column("A1 ", "0.1"), 0u) << f.form << report;
      EXPECT_EQ(column(label + "1 ", "0.4"), column("A1 ", "0.1")) << f.form << report;
      EXPECT_EQ(column("A1   - " + label, "1.5(1)"), column("A1   - A1", "1.6(1)")) << f.form << report;
    }
  }
}

// A symmetry code n names the operator whose id is n: a loop that lists its
// ids 1, 4, 3, 2 (after the operator, under either item name) gives the
// footnotes of the same operators listed in id order, where the n-th row was
// taken; an id that no row has gives "?".
TEST(ReportReading, SymmetryCodeNamesTheOperatorOfItsId) {
  suite_testing::in_scratch_dir here;
  const std::string rest = "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                           "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nC1 C 0.1 0.2 0.3 0.01\nC2 C 0.2 0.3 0.4 0.01\n"
                           "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
                           "_geom_bond_site_symmetry_2\nC1 C2 1.5(1) 2_655\nC1 C2 1.6(1) 3_565\nC1 C2 1.7(1) 4_556\n"
                           "C1 C2 1.8(1) 5_555\n";
  const std::string head = "data_symid\n_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n"
                           "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\nloop_\n";
  const struct {
    const char* name;
    std::string operators;
  } cases[] = {
      {"ids", "_space_group_symop_operation_xyz\n_space_group_symop_id\n'x, y, z' 1\n'x, -y+1/2, z+1/2' 4\n"
              "'-x, -y, -z' 3\n'-x, y+1/2, -z+1/2' 2\n"},
      {"old", "_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n1 'x, y, z'\n4 'x, -y+1/2, z+1/2'\n"
              "3 '-x, -y, -z'\n2 '-x, y+1/2, -z+1/2'\n"},
      {"ordered", "_space_group_symop_operation_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n"
                  "'x, -y+1/2, z+1/2'\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(std::string(c.name) + ".cif") << head + c.operators + rest;
    ASSERT_EQ(run_tabulon({"report_txt", std::string(c.name) + ".cif"}), 0) << read_file("screen.txt");
    const std::string text = read_file(std::string(c.name) + "_structural_report.txt");
    for (const char* note : {"           #1   -x, y+1/2, -z+1/2         T = [ 1,  0,  0]\n",
                             "           #2   -x, -y, -z                T = [ 0,  1,  0]\n",
                             "           #3   x, -y+1/2, z+1/2          T = [ 0,  0,  1]\n",
                             "           #4   ?                         T = [ 0,  0,  0]\n"})
      EXPECT_NE(text.find(note), std::string::npos) << c.name << "\n" << note << text;
  }
}

// The Hermann-Mauguin symbol of each of the 230 groups as gemmi writes it,
// spaced and compact (its blanks taken out, as many CIFs write it), and the
// full monoclinic symbols: in the HTML and LaTeX reports each screw axis has its
// translation as a subscript, and in LaTeX each rotoinversion its bar (-6
// too), where the digit pairs of a compact symbol were taken for screw axes
// (P422 read P 4_2 2, P4232 P 4_2 3_2) and -6 kept no bar.
TEST(ReportReading, SpaceGroupSymbolsAreTheAxesTheyName) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  const char* const write = R"(import gemmi
seen, cases = set(), []
symbols = [gemmi.find_spacegroup_by_number(n).hm for n in range(1, 231)]
symbols += [gemmi.find_spacegroup_by_number(n).xhm() for n in range(3, 16)]
for hm in symbols:
    hm = hm.split(':')[0]
    for symbol in (hm, hm.replace(' ', '')):
        if symbol not in seen:
            seen.add(symbol)
            cases.append((symbol, hm))
with open('r.cfl', 'w') as cfl, open('cases.txt', 'w') as out:
    for i, (symbol, hm) in enumerate(cases):
        open('g%d.cif' % i, 'w').write("data_g%d\n_symmetry_cell_setting triclinic\n"
                                       "_symmetry_space_group_name_H-M '%s'\n" % (i, symbol))
        cfl.write('REPORT g%d.cif\nREPORT LATEX g%d.cif\n' % (i, i))
        out.write('%s\t%s\n' % (symbol, hm))
)";
  ASSERT_EQ(python_check(write, ""), "");
  ASSERT_EQ(run_tabulon({"r.cfl"}), 0) << read_file("screen.txt").substr(0, 2000);
  // The expected typesetting from the axes of gemmi's spaced symbol, laid
  // on the characters of the symbol as written.
  const char* const check = R"(import re
def expected(symbol, hm, latex):
    roles = []
    for axis in hm.split():
        roles += ['screw' if i and c.isdigit() and axis[i - 1].isdigit() else 'bar' if c == '-' else '' for i, c in enumerate(axis)]
    out, k = '', 0
    for c in symbol:
        if c == ' ':
            continue
        out += {'screw': '_' + c, 'bar': '~' if latex else c}.get(roles[k], c)
        k += 1
    return out
cases = [l.rstrip('\n').split('\t') for l in open('cases.txt')]
assert len(cases) > 450, len(cases)
bad = []
for i, (symbol, hm) in enumerate(cases):
    html = open('g%d_structural_report.html' % i, encoding='utf-8').read()
    row = [l for l in html.split('\n') if 'Crystal system, space group' in l][0].split('triclinic, ', 1)[1]
    got = re.sub(r'<[^>]*>', '', re.sub(r'<sub>(.)</sub>', r'_\1', row)).replace('&nbsp;', '')
    if got.replace(' ', '') != expected(symbol, hm, False):
        bad.append(('html', symbol, got))
    ltx = open('g%d_structural_report.ltx' % i, encoding='latin-1').read()
    row = [l for l in ltx.split('\n') if 'Crystal system, space group' in l][0]
    got = row.split('triclinic, \\(', 1)[1].rsplit('\\)', 1)[0]
    got = re.sub(r'\\overline\{(.)\}', r'~\1', re.sub(r'\\sb\{(.)\}', r'_\1', got))
    if got.replace(' ', '') != expected(symbol, hm, True) or got.replace('_', '').replace('~', '-') != symbol:
        bad.append(('latex', symbol, got))
    study = [l for l in ltx.split('\n') if '(I.T.' in l][0]
    if study.count('\\overline') != got.count('~') or study.count('\\sb{') != got.count('_'):
        bad.append(('paragraph', symbol, study))
assert not bad, bad[:20]
)";
  EXPECT_EQ(python_check(check, ""), "");
}

// The cell sentence of a rhombohedral cell, real (a heazlewoodite of a
// mineral database, given with its crystal system) and spelled either way,
// and of a trigonal cell on rhombohedral axes: a and alpha, where the
// dictionary's spelling gave the volume alone and the trigonal cell a and c;
// a trigonal cell on hexagonal axes keeps a and c. Its empty sum formula
// stands as "?" in the paragraph, no "($$)" (display mathematics) in LaTeX.
TEST(ReportReading, RhombohedralCellsGiveAAndAlpha) {
  const std::string real = read_file(fixture("real_rhombohedral_axes.cif"));
  const std::string A = "\xC3\x85", deg = "\xC2\xB0";
  const struct {
    std::string system, cell;
    bool rhombohedral;
  } cases[] = {
      {"rhombohedral", "", true},
      {"rhomboedral", "", true},
      {"trigonal", "", true},
      {"trigonal",
       "_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 12.0\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
       "_cell_angle_gamma 120\n",
       false},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("r.cif") << real << "_symmetry_cell_setting " << c.system << "\n" << c.cell;
    ASSERT_EQ(run_tabulon({"report", "r.cif"}), 0) << read_file("screen.txt");
    ASSERT_EQ(run_tabulon({"report_latex", "r.cif"}), 0) << read_file("screen.txt");
    const std::string html = read_file("r_structural_report.html"), ltx = read_file("r_structural_report.ltx");
    const std::string about = c.system + (c.rhombohedral ? "" : " (hexagonal axes)");
    if (c.rhombohedral) {
      EXPECT_NE(html.find("\na = 4.0821 " + A + ", \n&alpha; = 89.475 " + deg + ", \n<i>V</i> = 68.014 "), std::string::npos)
          << about << html;
      EXPECT_NE(ltx.find("\n$a = 4.0821$ \\AA, \n$\\alpha = 89.475$ \\degre, \n$V = 68.014$"), std::string::npos) << about;
    } else {
      EXPECT_NE(html.find("\na = 5.0, \nc = 12.0 " + A + ", \n<i>V</i> = "), std::string::npos) << about << html;
      EXPECT_EQ(html.find("\n&alpha; ="), std::string::npos) << about;
    }
    EXPECT_NE(html.find("\n(?); <i>M</i> = "), std::string::npos) << about;
    EXPECT_NE(ltx.find("\n($?$); $M = "), std::string::npos) << about;
    EXPECT_EQ(ltx.find("$$"), std::string::npos) << about;
  }
}

// The formulas of the LaTeX report stand in math mode, where the characters
// that LaTeX gives a meaning (& % # _ $ \ { } ^) are written escaped: a moiety
// with "&" was written raw, which stops LaTeX. The report body keeps its
// "$" paired, holds no "$$" and no raw "&", in the paragraph and in Table 1.
TEST(ReportReading, LatexFormulasAreEscapedInMathMode) {
  const struct {
    const char* moiety;
    const char* paragraph;
  } cases[] = {
      {"'C6 H6 <solv> & Cl-'", "($C_{6}~H_{6}~<solv_{>}~\\&~Cl_{-}$)"},
      {"'C2 H4 O2, 50% H2O #2'", "($C_{2}~H_{4}~O_{2},~50\\%~H_{2}O~\\#_{2}$)"},
      {"'Cu_a \\\\ Y'", "($Cu\\_a~\\backslash{}\\backslash{}~Y$)"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("m.cif") << read_file(fixture("job.cif")) << "_chemical_formula_moiety " << c.moiety << "\n";
    ASSERT_EQ(run_tabulon({"report_latex", "m.cif"}), 0) << read_file("screen.txt");
    const std::string ltx = read_file("m_structural_report.ltx");
    EXPECT_NE(ltx.find("\n" + std::string(c.paragraph) + "; $M = "), std::string::npos) << c.moiety << "\n" << ltx;
    EXPECT_EQ(python_check("import re, sys\n"
                           "t = open(sys.argv[1], encoding='latin-1').read()\n"
                           "t = t[t.index('\\\\begin{document}'):]\n"
                           "t = re.sub(r'\\\\begin\\{verbatim\\}.*?\\\\end\\{verbatim\\}', '', t, flags=re.S)\n"
                           "t = re.sub(r'\\\\[&%#$_{}]', '', t)\n"
                           "t = re.sub(r'%.*', '', t)\n"
                           "assert '$$' not in t and '&' not in t, t\n"
                           "for paragraph in t.split('\\n\\n'):\n"
                           "    assert paragraph.count('$') % 2 == 0, paragraph\n"
                           "    assert paragraph.count('\\\\(') == paragraph.count('\\\\)'), paragraph\n"
                           "depth = 0\n"
                           "for ch in t:\n"
                           "    depth += {'{': 1, '}': -1}.get(ch, 0)\n"
                           "    assert depth >= 0\n"
                           "assert depth == 0\n",
                           "m_structural_report.ltx"),
              "")
        << c.moiety;
  }
}

// One encoding in each report file, whatever the CIF's: the HTML report,
// whose head says UTF-8, in UTF-8, the text and LaTeX reports in Latin-1
// (their angstrom a byte of it, the LaTeX preamble reading it so). A CIF in
// Latin-1 (a label of the robustness files) and one in UTF-8 (a block name
// and a colour) give the same letters in each form, where the HTML report
// held the CIF's Latin-1 bytes among its UTF-8.
TEST(ReportReading, EachReportFileHasOneEncoding) {
  if (!suite_testing::have_python_module("html.parser")) GTEST_SKIP();
  const std::string utf8_cif = read_file(fixture("job.cif"));
  const struct {
    std::string cif;
    const char* letters;  // the letters the reports show, as Python writes them
  } cases[] = {
      {read_file(fixture("cif_latin1_label.cif")), "\\u00d61"},
      {"data_compos\xC3\xA9\n" + utf8_cif.substr(utf8_cif.find('\n') + 1) + "_exptl_crystal_colour 'ros\xC3\xA9'\n",
       "compos\\u00e9 ros\\u00e9"},
      {"data_compos\xE9\n" + utf8_cif.substr(utf8_cif.find('\n') + 1) + "_exptl_crystal_colour 'ros\xE9'\n",
       "compos\\u00e9 ros\\u00e9"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("e.cif") << c.cif;
    for (const char* form : {"report_long", "report_txt", "report_latex"}) ASSERT_EQ(run_tabulon({form, "e.cif"}), 0);
    EXPECT_EQ(python_check(html_reader_check() +
                               "letters = '" + c.letters + "'.split()\n"
                               "html = open('e_structural_report.html', 'rb').read().decode('utf-8')\n"
                               "page = html_reader.Page('e_structural_report.html')\n"
                               "text = open('e_structural_report.txt', 'rb').read()\n"
                               "ltx = open('e_structural_report.ltx', 'rb').read()\n"
                               "for name, data in (('txt', text), ('ltx', ltx)):\n"
                               "    try:\n"
                               "        data.decode('utf-8')\n"
                               "        raise AssertionError(name + ' holds UTF-8')\n"
                               "    except UnicodeDecodeError:\n"
                               "        pass\n"
                               "for l in letters:\n"
                               "    assert l in html, l\n"
                               "    assert l in text.decode('latin-1'), l\n"
                               "    assert l in ltx.decode('latin-1'), l\n"
                               "assert '\\u00c5' in html and '\\u00c5' in text.decode('latin-1')\n",
                           ""),
              "")
        << c.letters;
  }
}

// A CIF that gives no radiation, wavelength or temperature of its data
// collection: the report states those of the settings' [DEVICE] section (a
// diffractometer of no preset, or an APEX, with copper radiation at
// 1.54178: the anode line of that wavelength), or the wavelength of a WAVE
// line of the same keyword file; a CIF's own values stand. The study
// paragraph said "? radiation (lambda = ? A)" though WRITE_DEVICE listed the
// wavelength.
TEST(ReportReading, DataCollectionOfTheSettingsFillsWhatTheCifLacks) {
  std::string cif = read_file(fixture("job.cif"));
  for (const char* item : {"_diffrn_radiation_type", "_diffrn_radiation_wavelength", "_diffrn_ambient_temperature"}) {
    const std::size_t at = cif.find(item);
    ASSERT_NE(at, std::string::npos) << item;
    cif.erase(at, cif.find('\n', at) + 1 - at);
  }
  const std::string A = " \xC3\x85";
  const struct {
    const char* settings;
    const char* lines;  // before the REPORT line of the keyword file
    std::string cif, radiation, temperature;
  } cases[] = {
      {"[DEVICE]\ndiffractometer = MyLab 3000\nradiation = X_Cu\nwave_A = 1.54178\ntemperature = 150(2)\n", "", cif,
       "Cu-K&alpha; radiation (&lambda; = 1.54178" + A + "),", "150(2)"},
      {"[DEVICE]\ndiffractometer = APEX\nradiation = X_Cu\nwave_A = 1.54178\n", "", cif,
       "Cu-K&alpha; radiation (&lambda; = 1.54178" + A + "),", "?"},
      {"", "WAVE 0.71073\n", cif, "? radiation (&lambda; = 0.71073" + A + "),", "?"},
      {"", "", cif, "? radiation (&lambda; = ?" + A + "),", "?"},
      {"[DEVICE]\nradiation = X_Cu\nwave_A = 1.54178\ntemperature = 120(2)\n", "", read_file(fixture("job.cif")),
       "Mo-K&alpha; radiation (&lambda; = 0.71073" + A + "),", "150(2)"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    if (*c.settings) std::ofstream("tabulon.ini") << c.settings;
    std::ofstream("n.cif") << c.cif;
    std::ofstream("r.cfl") << c.lines << "REPORT n.cif LONG\n";
    ASSERT_EQ(run_tabulon({"r.cfl"}), 0) << read_file("screen.txt");
    const std::string html = read_file("n_structural_report.html");
    const std::string about = std::string(c.settings) + c.lines;
    EXPECT_NE(html.find(c.radiation + "\n<i>T</i> = " + c.temperature + " K;"), std::string::npos) << about << html;
    const std::string wave = c.radiation.substr(c.radiation.find("= ") + 2, c.radiation.find(A) - c.radiation.find("= ") - 2);
    EXPECT_NE(html.find("          Wavelength" + std::string(29, ' ') + wave + A + " \n"), std::string::npos) << about;
  }
}

// The debug trace names the routines of a report in the order they run,
// the run first and its body after the heads, on the command line and by
// keyword alike, each once; the archive's author block names its address
// writer (the trace had no CREATE_STRUCTURAL_REPORT and no WRITE_CIF_ADDRESS).
TEST(ReportReading, TheTraceNamesTheRoutinesOfTheReport) {
  const std::vector<std::string> order = {"CREATE_STRUCTURAL_REPORT", "GET_CIF_PARAMETER", "CREATE_REPORT_HEADER",
                                          "LATEX_PREAMBULE", "CREATE_REPORT", "LATEX_END"};
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"report_latex", "job.cif", "debug_2"}, {"r.cfl", "debug_2"}}) {
    suite_testing::in_scratch_dir here;
    fs::copy_file(fixture("job.cif"), "job.cif", fs::copy_options::overwrite_existing);
    std::ofstream("r.cfl") << "REPORT LATEX job.cif\n";
    ASSERT_EQ(run_tabulon(arguments), 0) << read_file("screen.txt");
    const std::string trace = read_file("tabulon_debug.txt");
    std::size_t at = 0;
    for (const std::string& routine : order) {
      const std::string line = ". debug_level 2 :  routine = " + routine + "\n";
      EXPECT_EQ(tabulon_runs::count_of(trace, line), 1) << routine << "\n" << trace;
      const std::size_t p = trace.find(line, at);
      EXPECT_NE(p, std::string::npos) << routine << " after " << at << "\n" << trace;
      if (p != std::string::npos) at = p;
    }
  }
  suite_testing::in_scratch_dir here;
  fs::copy_file(fixture("job.cif"), "job.cif", fs::copy_options::overwrite_existing);
  ASSERT_EQ(run_tabulon({"create_archive", "job", "cifdep", "debug_2"}), 0) << read_file("screen.txt");
  const std::string trace = read_file("tabulon_debug.txt");
  const std::size_t author = trace.find("routine = WRITE_CIF_AUTHOR\n");
  ASSERT_NE(author, std::string::npos) << trace;
  EXPECT_EQ(tabulon_runs::count_of(trace.substr(author), "routine = WRITE_CIF_ADDRESS\n"), 2) << trace;
}

// A CIF whose name holds a backslash is that file when it is there: its
// reports are written beside it, in the folder it is in, named from it; a
// backslash after a folder that is there still separates it (the name was
// taken for a file b_c.cif of a folder a, which did not exist).
TEST(ReportReading, ABackslashOfAFileNameThatIsThere) {
  suite_testing::in_scratch_dir here;
  fs::create_directory("sub");
  for (const char* name : {"a\\b_c.cif", "sub/job.cif", "sub/x\\y.cif"})
    fs::copy_file(fixture("job.cif"), name, fs::copy_options::overwrite_existing);
  const struct {
    const char* cif;
    const char* report;
  } cases[] = {
      {"a\\b_c.cif", "a\\b_c_structural_report.txt"},
      {"sub\\job.cif", "sub/job_structural_report.txt"},
      {"sub/x\\y.cif", "sub/x\\y_structural_report.txt"},
      {"sub\\x\\y.cif", "sub/x\\y_structural_report.txt"},
  };
  for (const auto& c : cases) {
    fs::remove(c.report);
    ASSERT_EQ(run_tabulon({"report_txt", c.cif}), 0) << c.cif << "\n" << read_file("screen.txt");
    EXPECT_EQ(read_file("screen.txt").find("does not exist"), std::string::npos) << c.cif;
    EXPECT_NE(read_file(c.report).find("Table 1. Crystal data and structure refinement for job."), std::string::npos)
        << c.cif;
  }
  EXPECT_FALSE(fs::exists("a"));
}

}  // namespace
