// Magnetic phase blocks read from text files, the listing of a magnetic
// phase, and moments induced by an applied field.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace ms = latx_magnetic_structures;
namespace mg = latx_magnetic_groups;
namespace cs = latx_crystallographic_symmetry;
using latx_math_3d::cmpl_sp;
using latx_string_utilities::trim;

std::string message() { return trim(latx_string_utilities::adjustl(mg::err_magnetic_mess)); }

ms::File_List_Type fixture_lines() {
  ms::File_List_Type lines;
  latx_structure_files::Read_File_Lines(std::string(SUITE_TEST_DATA) + "/phase_blocks.txt", lines);
  return lines;
}

ms::File_List_Type lines_of(const std::vector<std::string>& text) {
  ms::File_List_Type lines;
  lines.nlines = static_cast<int>(text.size());
  lines.line = latx::barray1<std::string>(lines.nlines);
  for (int k = 1; k <= lines.nlines; ++k) {
    lines.line(k) = text[static_cast<std::size_t>(k - 1)];
    lines.line(k).resize(256, ' ');
  }
  return lines;
}

ms::Cell_Type cubic(float a) {
  ms::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, cell);
  return cell;
}

// The phase block found from line first on.
struct Phase {
  int first = 0, last = 0;
  mg::Magnetic_Structure_Type mgp;
  ms::mAtom_List_Type am;
  mg::S_Domain_Set_Type domains;
  mg::Shubnikov_Group_Type shub;
};

Phase read_block(const ms::File_List_Type& lines, int first, bool with_domains = true, bool with_shub = false,
                 const ms::Cell_Type* cell = nullptr) {
  Phase p;
  p.first = first;
  ms::Read_Magnetic_Structure(lines, p.first, p.last, p.mgp, p.am, with_shub ? &p.shub : nullptr,
                              with_domains ? &p.domains : nullptr, cell);
  return p;
}

TEST(MagneticPhaseReader, OperatorsAtomsAndDomains) {
  const ms::File_List_Type lines = fixture_lines();
  const Phase p = read_block(lines, 0);
  ASSERT_FALSE(mg::err_magnetic) << message();
  EXPECT_EQ(p.first, 3);
  EXPECT_EQ(p.last, 21);
  const mg::Magnetic_Structure_Type& m = p.mgp;
  EXPECT_EQ(trim(m.model_name), "afm_test");
  EXPECT_EQ(m.lattice_symbol, "C");
  EXPECT_EQ(m.centre_code, 2);
  EXPECT_EQ(m.mag_centre_code, 2);
  EXPECT_EQ(m.kvec_count, 2);
  EXPECT_FLOAT_EQ(m.kvectors(2, 2), 0.5f);
  EXPECT_EQ(m.reduced_op_count, 2);
  EXPECT_EQ(m.mag_ops_per_op, 1);
  EXPECT_EQ(m.lattice_point_count, 2);
  EXPECT_FLOAT_EQ(m.lattice_translations(1, 2), 0.5f);
  EXPECT_EQ(m.multiplicity, 8);
  EXPECT_FLOAT_EQ(m.mag_ops(2, 1).phase, 0.5f);
  EXPECT_EQ(m.mag_ops(2, 1).rotation(1, 1), -1);
  // The inverses: rotation negated, magnetic operators kept (magcent).
  EXPECT_EQ(m.ops(4).Rot_Mat(2, 2), -1);
  EXPECT_EQ(trim(m.op_texts(4)), "x,-y,z");
  EXPECT_EQ(m.mag_ops(4, 1).rotation, m.mag_ops(2, 1).rotation);

  ASSERT_EQ(p.am.natoms, 2);
  const auto& fe = p.am.atoms(1);
  EXPECT_EQ(trim(fe.label), "Fe1");
  EXPECT_EQ(trim(fe.scat_symbol), "MFE3");
  EXPECT_FLOAT_EQ(fe.x[2], 0.3f);
  EXPECT_FLOAT_EQ(fe.biso, 0.5f);
  EXPECT_EQ(fe.fourier_count, 2);
  EXPECT_EQ(fe.fourier_kvec[1], 2);
  EXPECT_FLOAT_EQ(fe.fc_real(3, 1), 2.0f);
  EXPECT_FLOAT_EQ(fe.fc_imag(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(fe.fc_phase[0], 0.25f);
  EXPECT_EQ(fe.chi_kind, "isotr");
  latx_atomic_tables::Fill_Magnetic_FF_Tables();
  ASSERT_GT(fe.aux_index[0], 0);
  EXPECT_EQ(latx_atomic_tables::Magnetic_j0(fe.aux_index[0]).Symb, "MFE3");
  EXPECT_EQ(p.am.atoms(2).aux_index[0], 0);  // "O" names no magnetic ion

  const mg::S_Domain_Set_Type& d = p.domains;
  EXPECT_EQ(d.domain_count, 2);
  EXPECT_TRUE(d.twin);
  EXPECT_FALSE(d.chirality);  // the last domain line decides
  EXPECT_FALSE(d.xyz_form);
  EXPECT_FLOAT_EQ(d.population(1, 1), 0.6f);
  EXPECT_FLOAT_EQ(d.population(2, 1), 0.4f);
  EXPECT_EQ(d.domain_matrix(1), (latx_math_3d::mat3<int>{{-1, 0, 0, 0, -1, 0, 0, 0, -1}}));
  EXPECT_EQ(d.domain_matrix(2), latx_math_3d::identity3<int>());
  EXPECT_EQ(trim(d.domain_label(1, 1)), "magdom01");
  EXPECT_EQ(trim(d.domain_label(2, 1)), "magdom02");
  EXPECT_EQ(trim(d.domain_label(1, 2)), "magdom03");
}

TEST(MagneticPhaseReader, BasisFunctionsShubnikovGroupFieldAndSphericalComponents) {
  const ms::File_List_Type lines = fixture_lines();
  Phase p = read_block(lines, 22);
  ASSERT_FALSE(mg::err_magnetic) << message();
  const mg::Magnetic_Structure_Type& m = p.mgp;
  EXPECT_EQ(m.irrep_count, 2);
  EXPECT_EQ(m.basis_counts(1), -2);
  EXPECT_EQ(m.basis_counts(2), 1);
  EXPECT_EQ(m.coef_indicators(2, 1), 1);
  EXPECT_EQ(m.coef_indicators(1, 2), 0);
  EXPECT_EQ(m.basis_functions(1, 1, 2)[1], cmpl_sp(1.0f, 0.0f));
  EXPECT_EQ(m.basis_functions(1, 1, 1)[2], cmpl_sp(0.0f, 1.0f));
  EXPECT_EQ(m.basis_functions(2, 2, 1)[2], cmpl_sp(-1.0f, 0.0f));
  const auto& ho = p.am.atoms(1);
  EXPECT_EQ(ho.fourier_count, 2);
  EXPECT_FLOAT_EQ(ho.basis_coef(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(ho.basis_coef(1, 2), 1.5f);
  EXPECT_FLOAT_EQ(ho.fc_phase[1], 0.25f);
  EXPECT_EQ(ho.fourier_kvec[1], 2);

  // The Shubnikov line: its group, the lines before it kept, the operators after it ignored.
  p = read_block(lines, 39, true, true);
  ASSERT_FALSE(mg::err_magnetic) << message();
  EXPECT_EQ(p.shub.space_group.Multiplicity, 8);
  EXPECT_EQ(trim(p.shub.symbol), "P n' m a'");
  EXPECT_EQ(trim(p.mgp.model_name), "shub_model");
  EXPECT_EQ(p.mgp.reduced_op_count, 0);
  EXPECT_EQ(p.am.atoms(1).fourier_count, 1);
  // Without a Shubnikov line the group asked for is missing, the rest read.
  p = read_block(lines, 0, true, true);
  EXPECT_EQ(message(), "Shubnikov Group has not been provided");
  EXPECT_EQ(p.mgp.reduced_op_count, 2);

  // A field-induced structure takes the operators of the file's space group.
  p = read_block(lines, 48);
  ASSERT_FALSE(mg::err_magnetic) << message();
  EXPECT_TRUE(p.am.suscept);
  EXPECT_FLOAT_EQ(p.am.field_strength, 2.0f);
  EXPECT_EQ(p.mgp.reduced_op_count, 24);
  EXPECT_EQ(p.mgp.centre_code, 2);
  EXPECT_EQ(p.mgp.multiplicity, 48);
  EXPECT_EQ(p.mgp.kvec_count, 1);
  EXPECT_EQ(trim(p.mgp.mag_op_texts(1, 1)), "u,v,w, 0.0");

  // Spherical components (2, 90, 90) in a cubic cell of edge 5: crystal components times the edge.
  const ms::Cell_Type cell = cubic(5.0f);
  p = read_block(lines, 54, true, false, &cell);
  ASSERT_FALSE(mg::err_magnetic) << message();
  const auto& co = p.am.atoms(1);
  EXPECT_NEAR(co.fc_real(1, 1), 0.0f, 1.0e-5f);
  EXPECT_NEAR(co.fc_real(2, 1), 2.0f, 1.0e-5f);
  EXPECT_NEAR(co.fc_real(3, 1), 0.0f, 1.0e-5f);
  EXPECT_FLOAT_EQ(co.fc_real_spher(2, 1), 90.0f);
  // Without a cell the message is left, the reading goes on.
  p = read_block(lines, 54);
  EXPECT_EQ(message(), "Cell argument is needed when Spherical components are used for Fourier Coefficients!");
  EXPECT_EQ(p.am.atoms(1).fourier_count, 1);
}

TEST(MagneticPhaseReader, MagneticOperatorsAcrossCommentLines) {
  const Phase p = read_block(lines_of({"mag_structure", "symm x,y,z", "msym u,v,w,0.0", "! second operator",
                                       "msym -u,-v,-w,0.5", "symm -x,-y,z", "msym -u,-v,w,0.0",
                                       "msym u,v,-w,0.5", "end_mag"}),
                             0);
  ASSERT_FALSE(mg::err_magnetic) << message();
  EXPECT_EQ(p.mgp.mag_ops_per_op, 2);
  EXPECT_EQ(p.mgp.reduced_op_count, 2);
  EXPECT_FLOAT_EQ(p.mgp.mag_ops(1, 2).phase, 0.5f);
  EXPECT_EQ(p.mgp.mag_ops(2, 2).rotation(3, 3), -1);
}

TEST(MagneticPhaseReader, BadBlocksRaiseTheirMessages) {
  struct bad_case {
    std::vector<std::string> body;
    std::string message;
  };
  const std::vector<bad_case> cases = {
      {{"magmod"}, "Error reading magnetic model name in magnetic phase"},
      {{"mag_field two 0 0 1"}, "Error reading magnetic field in magnetic phase"},
      {{"kvect 0.5 0"}, "Error reading propagation vectors"},
      {{"irreps x"}, "Error reading number of irreducible representations"},
      {{"irreps 5 1 1 1 1 1"}, "Error reading number of irreducible representations"},
      {{"irreps 2 1"}, "Error reading number of basis functions of irreducible representations"},
      {{"irreps 1 2", "icomp 0 x"}, "Error reading real/imaginary indicators of BF coeff. of irreducible representations"},
      {{"irreps 1 2", "symm x,y,z", "basr 1 0 0 0 1"}, "Error reading basis fuctions (BASR) of irrep   1 for symmetry operator #   1"},
      {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "! comment", "basi 0 0 1"},
       "Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
      {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "basi 0 0"}, "Error reading basis fuctions (BASI) of irrep   1 for symmetry operator #   1"},
      {{"matom Fe1 MFE3 0.1 0.2"}, "Error reading magnetic atom #   1"},
      {{"matom Fe1 MFE3 0 0 0 0 1", "skp 1 1 1 0 0 0 0"}, "Error reading Fourier Coefficient #  1"},
      {{"matom Fe1 MFE3 0 0 0 0 1", "skp 13 1 1 0 0 0 0 0 0"}, "Error reading Fourier Coefficient #  1"},
      {{"matom Fe1 MFE3 0 0 0 0 1", "chi 1 1"}, "Error reading Local Susceptibility Coefficient for atom #  1"},
      {{"chi 1 1 1 0 0 0"}, "Error reading Local Susceptibility Coefficient for atom #  0"},
      {{"irreps 1 2", "matom Fe1 MFE3 0 0 0 0 1", "bfcoef 1 1 2.0"},
       "Error reading Coefficient of Basis Functions #  1"},
      {{"irreps 1 2", "matom Fe1 MFE3 0 0 0 0 1", "bfcoef 1 3 2.0 1.0 0"},
       "Error reading Coefficient of Basis Functions #  1"},
      {{"magdom u,v,w,0 : x"}, "Error reading magnetic S-domains"},
      {{"magdom u,v,w,0 0.5"}, "Error reading magnetic S-domains"},
      {{"symm x,y,q", "msym u,v,w,0.0"}, "Error reading symmetry:"},
      {{"symm x,y,z", "msym u,v,t,0.0"}, "Error reading symmetry:"},
      {{"shubnikov Q 2'"}, "Error reading the Shubnikov group symbol: Q 2'"},
  };
  for (const bad_case& c : cases) {
    std::vector<std::string> text = {"mag_structure"};
    text.insert(text.end(), c.body.begin(), c.body.end());
    text.push_back("end_mag");
    Phase p = read_block(lines_of(text), 0);
    EXPECT_TRUE(mg::err_magnetic) << c.body.back();
    EXPECT_EQ(message().substr(0, c.message.size()), c.message) << c.body.back();
  }
  // Thirteen coefficient sets for one atom.
  std::vector<std::string> text = {"mag_structure", "matom Fe1 MFE3 0 0 0 0 1"};
  for (int k = 1; k <= 13; ++k) text.push_back("skp " + std::to_string(std::min(k, 12)) + " 1 1 0 0 0 0 0 0");
  text.push_back("end_mag");
  read_block(lines_of(text), 0);
  EXPECT_EQ(message(), "Too many Fourier Coefficients, the maximum allowed is 12!");
  // No block, or an end before the start.
  for (const std::vector<std::string>& t : {std::vector<std::string>{"mag_structure", "kvect 0 0 0"},
                                            std::vector<std::string>{"end_mag", "mag_structure"}}) {
    const Phase p = read_block(lines_of(t), 0);
    EXPECT_EQ(message(), "No magnetic phase found in file!");
    EXPECT_EQ(p.first == 0 || p.last == 0, true);
  }
}

std::vector<std::string> listing(const std::function<void(int)>& write) {
  const std::string path = suite_testing::scratch_file("phase.txt");
  runtime_units::open_options options;
  options.status = "replace";
  EXPECT_EQ(runtime_units::open(45, path, options), 0);
  write(45);
  runtime_units::close(45);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MagneticPhaseListing, SymmetryAtomsPrimitiveCellAndDomains) {
  const Phase p = read_block(fixture_lines(), 0);
  ASSERT_FALSE(mg::err_magnetic);
  const std::vector<std::string> lines =
      listing([&](int u) { ms::write_magnetic_phase(u, p.mgp, p.am, &p.domains); });
  const std::vector<std::string> head = {
      "",
      "===================================",
      "== Magnetic Symmetry Information ==",
      "===================================",
      "",
      " => Magnetic  model name: afm_test",
      " => Crystal lattice type: C",
      " => Number of Magnetic operators/Crystallographic operator:  1",
      " => The crystallographic structure is centric (-1 at origin) ",
      " => The magnetic structure is centric ",
      " => Number of propagation vectors:  2",
      " => Propagation vectors # 1 = (  0.5000  0.0000  0.0000 )",
      " => Propagation vectors # 2 = (  0.0000  0.5000  0.0000 )",
      " => Centring vectors:  1",
      " => Latt( 1): (1/2,1/2,0)" + std::string(75, ' '),
      "",
      " => List of all Symmetry Operators and Symmetry Symbols",
      "",
      // The operator texts are columns 5 to 44 of their lines.
      " => SYMM(  1):   x,y,z" + std::string(27, ' ') + "Symbol: 1",
      "    MSYMM( 1, 1):   u,v,w,0.0",
      " => SYMM(  2):   -x,y,-z" + std::string(25, ' ') + "Symbol: 2 0,y,0",
      "    MSYMM( 2, 1):   -u,v,-w,0.5",
  };
  ASSERT_GT(lines.size(), head.size());
  for (std::size_t k = 0; k < head.size(); ++k) EXPECT_EQ(lines[k], head[k]) << k;
  EXPECT_TRUE(has(lines, "   Atom Fe1       MFE3   0.10000   0.20000   0.30000   0.50000   1.00000"));
  // k1 = (1/2,0,0) is not equivalent to -k1 in a C lattice; k2 = (0,1/2,0) neither.
  EXPECT_TRUE(has(lines, "     Sk( 1) = 1/2 {(    1.00000    0.00000    2.00000) + i (    0.00000    0.50000    0.00000)}"
                         "  exp { -2pi i   0.25000}  -> MagMatrix #   1"));
  // Image 2 of Fe1: S = R (Rk + i Ik) exp(2 pi i 0.5) exp(-2 pi i 0.25).
  const auto image = std::find(lines.begin(), lines.end(), " =>  Atom Fe1       ( 2) :-0.10000 0.20000-0.30000");
  ASSERT_NE(image, lines.end());
  EXPECT_EQ(image[1], "     Sk( 1) = 1/2 {(  -0.00000  -0.50000  -0.00000) + i (  -1.00000   0.00000  -2.00000)}");
  EXPECT_EQ(image[-2], "     Sk( 1) = 1/2 {(   0.00000   0.50000   0.00000) + i (  -1.00000   0.00000  -2.00000)}");
  EXPECT_TRUE(has(lines, " => Magnetic S-Domains are present"));
  EXPECT_TRUE(has(lines, "      Matrix of Magnetic Domain #: 2 -> Population:       0.4000"));
  EXPECT_EQ(lines.back(), std::string(20, ' ') + "   0   0   1");
}

TEST(MagneticPhaseListing, InducedMomentsAndBasisFunctions) {
  const ms::File_List_Type lines = fixture_lines();
  const ms::Cell_Type cell = cubic(4.0f);
  Phase p = read_block(lines, 48);
  ASSERT_FALSE(mg::err_magnetic);
  std::vector<std::string> out = listing([&](int u) { ms::write_magnetic_phase(u, p.mgp, p.am, nullptr, &cell); });
  EXPECT_TRUE(has(out, "  The magnetic structure is induced by an applied magnetic field of    2.000 Tesla"));
  EXPECT_TRUE(has(out, "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (   0.10000   0.10000   0.10000"
                       "   0.00000   0.00000   0.00000)"));
  // The atom at the origin has one image; its moment is chi H with H = 2 (0,0,1)/4.
  EXPECT_TRUE(has(out, " =>  Atom Ni1       ( 1) :    0.00000    0.00000    0.00000   Induced moment: [    0.00000"
                       "    0.00000    0.05000 ]"));
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find("Induced moment") != l.npos; }),
            1);

  p = read_block(lines, 22);
  out = listing([&](int u) { ms::write_magnetic_phase(u, p.mgp, p.am); });
  EXPECT_TRUE(has(out, " => Number of Irreducible Representations:  2"));
  EXPECT_TRUE(has(out, " => Number of basis functions of Irreducible Representation #  1 : -2  Indicators for "
                       "real(0)/imaginary(1):  0 1"));
  EXPECT_TRUE(has(out, "    BASI( 1, 1):    0.0000   0.0000   1.0000     0.0000   0.0000   0.0000"));
  EXPECT_TRUE(has(out, "  Coef_BasF( 1) = 1/2 {(    2.00000    0.50000)}  exp { -2pi i   0.00000}  -> Irrep #   1"));
  EXPECT_TRUE(has(out, "  Coef_BasF( 2) = 1/2 {(    1.50000)}  exp { -2pi i   0.25000}  -> Irrep #   2"));
  // S = 2 Basf(1) + i 0.5 Basf(2), Basf(1) = (1, 0, i), Basf(2) = (0, 1, 0); then 1.5 (0, 0, 1) exp(-i pi/2).
  EXPECT_TRUE(has(out, "     Sk( 1) = 1/2 {(    2.00000    0.00000    0.00000) + i (    0.00000    0.50000    2.00000)}"));
  EXPECT_TRUE(has(out, "     Sk( 2) = 1/2 {(    0.00000    0.00000    0.00000) + i (    0.00000    0.00000   -1.50000)}"));
}

TEST(InducedMoments, FieldTensorAndSiteSymmetry) {
  cs::Space_Group_Type p1;
  cs::Set_SpaceGroup("P 1", p1);
  ms::mAtom_List_Type am;
  latx_atoms::Allocate_mAtom_List(2, am);
  am.atoms(1).chi = {0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f};
  am.atoms(2).chi = {2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f};
  am.atoms(2).x = {0.1f, 0.2f, 0.3f};
  am.atoms(1).fourier_count = 2;
  const ms::Cell_Type cell = cubic(4.0f);
  const std::vector<std::string> out =
      listing([&](int u) { ms::calc_induced_moments(cell, p1, 1.5f, {0.0f, 0.0f, 2.0f}, am, u); });
  // |direction| = 8 angstrom: H = 1.5 (0, 0, 2) / 8.
  EXPECT_EQ(out[0], " => Applied Magnetic Field:   0.0000  0.0000  0.3750");
  EXPECT_FLOAT_EQ(am.atoms(1).fc_real(1, 1), 3.0f * 0.375f);
  EXPECT_FLOAT_EQ(am.atoms(1).fc_real(3, 1), 0.0f);
  EXPECT_FLOAT_EQ(am.atoms(2).fc_real(3, 1), 2.0f * 0.375f);
  EXPECT_EQ(am.atoms(1).fourier_count, 2);
  EXPECT_EQ(out[1], " Atom #   1 Chi      values:   0.0000  0.0000  0.0000  0.0000  3.0000  0.0000");
  EXPECT_EQ(out[3], "            Induced  Moment:   1.1250  0.0000  0.0000");

  // In a cubic group a site on the fourfold axis keeps chi33 = chi11 ... : an anisotropic
  // tensor at the origin of P m -3 m becomes isotropic.
  cs::Space_Group_Type pm3m;
  cs::Set_SpaceGroup("P m -3 m", pm3m);
  ms::mAtom_List_Type cubic_atoms;
  latx_atoms::Allocate_mAtom_List(1, cubic_atoms);
  cubic_atoms.atoms(1).chi = {1.0f, 2.0f, 3.0f, 0.5f, 0.0f, 0.0f};
  ms::calc_induced_moments(cell, pm3m, 1.0f, {1.0f, 0.0f, 0.0f}, cubic_atoms);
  const auto& chi = cubic_atoms.atoms(1).chi;
  EXPECT_FLOAT_EQ(chi[1], chi[0]);
  EXPECT_FLOAT_EQ(chi[2], chi[0]);
  EXPECT_FLOAT_EQ(chi[3], 0.0f);
  EXPECT_FLOAT_EQ(cubic_atoms.atoms(1).fc_real(1, 1), chi[0] * 0.25f);
}

}  // namespace
