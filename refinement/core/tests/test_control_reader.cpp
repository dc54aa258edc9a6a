// The control-file reader on small control files, each showing one part of
// the grammar: what lands in the model, and the report of bad input.
#include <gtest/gtest.h>

#include <string>

#include "control_model.h"
#include "control_reader.h"
#include "latx_string_utilities.h"
#include "reader_test_support.h"
#include "run_dimensions.h"

namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;
using namespace control_model;
using reader_test_support::error_report;

namespace {

class Control_Reader : public reader_test_support::Reader_Test {};

}  // namespace

TEST_F(Control_Reader, NuclearPhaseWithIsotropicAndAnisotropicAtoms) {
  ASSERT_EQ(read_fixture("nuclear.pcr"), 0) << error_report();
  EXPECT_EQ(lsu::trim(Head.Title), "COMM Nuclear phase: isotropic and anisotropic atoms");
  EXPECT_FLOAT_EQ(Head.Chi2_Previous, 3.21f);
  EXPECT_TRUE(Head.Single_Layout);
  EXPECT_EQ(rd::NPATT, 1);
  const Pattern_Type& p = Patterns(1);
  EXPECT_EQ(p.Job, 1);
  EXPECT_EQ(p.Npr, 5);
  EXPECT_EQ(p.Nba, 4);
  EXPECT_TRUE(p.Shift_Form_Flag);
  EXPECT_FLOAT_EQ(p.Lambda(1), 1.909f);
  EXPECT_FLOAT_EQ(p.Wdt, 8.0f);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(p.Thmax, 155.0f);
  EXPECT_EQ(Job_Options.NCY, 10);
  EXPECT_FLOAT_EQ(p.Bck_Pos(2), 60.0f);
  EXPECT_FLOAT_EQ(p.Glb_Par(15), 210.0f);
  EXPECT_FLOAT_EQ(p.Glb_Code(15), 21.0f);
  EXPECT_TRUE(p.Bck_Refined);
  EXPECT_FLOAT_EQ(p.Excl_High(1), 10.0f);
  EXPECT_EQ(Job_Options.N_Refined, 11);
  EXPECT_FLOAT_EQ(p.Glb_Par(1), -0.14f);
  EXPECT_FLOAT_EQ(p.Glb_Code(1), 11.0f);
  const Phase_Type& ph = Phases(1);
  EXPECT_EQ(lsu::trim(ph.Phase_Name), "PbSO4 with an anisotropic oxygen");
  EXPECT_EQ(ph.Nat, 3);
  EXPECT_EQ(lsu::trim(ph.SpG_Symbol), "P n m a");
  EXPECT_EQ(ph.Space_Group.SG_Num, 62);
  EXPECT_EQ(ph.Laue, 3);
  EXPECT_EQ(ph.Nsym, 4);
  EXPECT_EQ(ph.Cen, 2);
  EXPECT_FLOAT_EQ(ph.ATZ, 1213.524f);
  const Atom_Type& pb = Atoms(1);
  EXPECT_EQ(lsu::trim(pb.Atom), "Pb");
  EXPECT_EQ(lsu::trim(pb.Typ), "PB");
  EXPECT_FLOAT_EQ(pb.Atom_Par(1), 0.1875f);
  EXPECT_FLOAT_EQ(pb.Atom_Code(3), 41.0f);
  EXPECT_EQ(lsu::trim(pb.Atom_Comment), "# lead site");
  const Atom_Type& o1 = Atoms(3);
  EXPECT_EQ(o1.N_t, 2);
  EXPECT_FLOAT_EQ(o1.Atom_Par(13), 0.005f);
  EXPECT_FLOAT_EQ(o1.Atom_Par(17), 0.001f);
  const Phase_Pattern_Type& kp = Phase_Patterns(1, 1);
  EXPECT_EQ(kp.Cont, 1);
  EXPECT_FLOAT_EQ(kp.Prof_Par(1), 1.5f);
  EXPECT_FLOAT_EQ(kp.Prof_Code(1), 101.0f);
  EXPECT_FLOAT_EQ(kp.Prof_Par(3), 0.15f);
  EXPECT_FLOAT_EQ(kp.Cell_Par(1), 8.48f);
  EXPECT_FLOAT_EQ(kp.Cell_Par(6), 90.0f);
  EXPECT_NEAR(kp.Prof_Par(6), 1.0 / (8.48 * 8.48), 1e-7);  // a*^2 of the orthorhombic cell
  EXPECT_FLOAT_EQ(kp.Prof_Par(12), 1.0f);                  // Pref1 of the single-direction model
  EXPECT_EQ(lsu::trim(ph.Cell_Info), "#Cell PbSO4");
  EXPECT_EQ(Job_Options.Plot_Pattern, 1);
  EXPECT_FLOAT_EQ(p.Plot_Max, 155.0f);
  EXPECT_EQ(p.Ls2, 4);
}
