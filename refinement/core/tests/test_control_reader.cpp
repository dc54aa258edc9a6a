// The control-file reader on small control files, each showing one part of
// the grammar: what lands in the model, and the report of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "latx_string_utilities.h"
#include "reader_test_support.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_format.h"
#include "work_arrays.h"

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
  EXPECT_EQ(rd::NUM_PATT, 1);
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

// A process that reads a control file, as a run does (the reader allocates the
// work arrays, the thread's derivatives among them), and then ends normally
// exits 0: every array is released once, by its own end.
TEST_F(Control_Reader, AProcessThatReadAControlFileEndsNormally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (read_fixture("nuclear.pcr") != 0) std::exit(2);
        if (!work_arrays::Work_Arrays_Allocated || !work_arrays::DERIV.allocated()) std::exit(3);
        work_arrays::DERIV(1) = 1.0f;
        work_arrays::RJAC(1, 1) = 1.0f;
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Control_Reader, TwoPatternsOfOnePhase) {
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  ASSERT_EQ(read_fixture("multi.pcr"), 0) << error_report();
  EXPECT_FALSE(Head.Single_Layout);
  EXPECT_EQ(rd::NUM_PATT, 2);
  EXPECT_FLOAT_EQ(Head.W_PAT(1), 0.25f);
  EXPECT_FLOAT_EQ(Head.W_PAT(2), 0.75f);
  EXPECT_EQ(lsu::trim(run_files::Data_File_Name(2)), "multi_x");
  EXPECT_EQ(lsu::trim(run_files::Data_File_Ext(2)), ".xy");
  const Pattern_Type& n = Patterns(1);
  const Pattern_Type& x = Patterns(2);
  EXPECT_EQ(n.Nba, 5);
  EXPECT_EQ(n.Nba_Sign, -1);
  EXPECT_FLOAT_EQ(n.Wdt, 3.0f);
  EXPECT_FLOAT_EQ(n.Glb_Par(14), 100.0f);
  EXPECT_FLOAT_EQ(n.Glb_Par(15), 1.0f);
  EXPECT_TRUE(work_arrays::WGHT(2).Wght_Refine);
  EXPECT_FLOAT_EQ(work_arrays::WGHT(2).Wght_Coef(1), 0.1f);
  EXPECT_EQ(x.Ratio_Neg, 1);
  EXPECT_FLOAT_EQ(x.Lambda_Ratio(2), 0.5f);
  EXPECT_EQ(x.Iabscor, 4);
  EXPECT_FLOAT_EQ(x.muR(1), 1.2f);
  EXPECT_FLOAT_EQ(x.muR(2), 1.2f);
  EXPECT_TRUE(x.Has_Vary);
  EXPECT_FLOAT_EQ(x.Glb_Par(13), 0.5f);  // VARY ratio
  EXPECT_FLOAT_EQ(x.Glb_Code(13), 1.0f);
  EXPECT_FLOAT_EQ(x.Glb_Code(14), 1.0f);  // VARY backgd: the point outside the excluded region
  EXPECT_FLOAT_EQ(x.Glb_Code(15), 0.0f);
  EXPECT_FLOAT_EQ(Job_Options.Eps, 0.01f);
  EXPECT_FLOAT_EQ(x.Thmin, 15.0f);
  EXPECT_EQ(lsu::trim(x.Sf_Name(1)), "O2-");
  EXPECT_FLOAT_EQ(x.Sf_Coef(9, 1), 0.0f);
  EXPECT_FLOAT_EQ(x.Glb_Par(1), 0.01f);
  EXPECT_EQ(Phase_Patterns(1, 1).Jtyp, 1);
  EXPECT_EQ(Phase_Patterns(1, 2).Jtyp, 0);
  EXPECT_EQ(Phase_Patterns(1, 2).Npr, 7);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).PO_Axis(3, 1), 1.0f);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 2).Prof_Par(43), 0.01f);  // U of the second wavelength
  EXPECT_EQ(Phases(1).Space_Group.SG_Num, 225);
  EXPECT_EQ(Job_Options.Plot_Pattern, 1);
  EXPECT_EQ(x.Ls2, 4);
}

TEST_F(Control_Reader, TimeOfFlightPatternWithResolutionFile) {
  copy_fixtures({"tof.irf"});
  ASSERT_EQ(read_fixture("tof.pcr"), 0) << error_report();
  const Pattern_Type& p = Patterns(1);
  EXPECT_EQ(p.Uni, 1);
  EXPECT_EQ(p.Res, 5);
  EXPECT_EQ(p.Ioc, 1);  // a resolution file asks for the reflection list
  EXPECT_EQ(p.Prf, 3);
  EXPECT_FLOAT_EQ(p.Thmin, 3000.0f);  // the larger of the range line and the resolution file
  EXPECT_FLOAT_EQ(p.Step, 5.0f);
  EXPECT_FLOAT_EQ(p.Thmax, 19000.0f);
  EXPECT_FLOAT_EQ(p.Bank_2Theta, 145.0f);
  EXPECT_NEAR(p.Glb_Par(9), 2.0 * std::sin(72.5 * 3.14159265358979 / 180.0), 1e-5);
  EXPECT_FLOAT_EQ(p.Dtt1_Eff, 7463.21f + 1.5f);
  EXPECT_FLOAT_EQ(p.Glb_Code(2), 21.0f);
  EXPECT_FLOAT_EQ(p.Glb_Par(14), 120.0f);
  EXPECT_FLOAT_EQ(p.Glb_Code(14), 11.0f);
  const Phase_Pattern_Type& kp = Phase_Patterns(1, 1);
  EXPECT_FLOAT_EQ(kp.Prof_Par(1), 0.05f);
  EXPECT_FLOAT_EQ(kp.Cell_Par(1), 5.431f);
}

// A resolution file that does not exist stops the refinement's reading; the
// editor's reading goes on without it: the pattern keeps its type and the
// file's name, and the lines of the control file stand as written (the bank
// and the range of the file, not those of a resolution file).
TEST_F(Control_Reader, AMissingResolutionFileIsNamedAndTheEditorReadsWithoutIt) {
  const std::string message = " The IRF file: tof.irf does not exist! -> Pattern#  1";
  ASSERT_NE(read_fixture("tof.pcr"), 0);
  EXPECT_NE(error_report().find(lsu::trim(message)), std::string::npos) << error_report();

  control_reader::Need_Resolution_Files = false;
  latx_string_utilities::findfmt_error = 0;
  const int status = read_fixture("tof.pcr");
  control_reader::Need_Resolution_Files = true;
  ASSERT_EQ(status, 0) << error_report();
  ASSERT_EQ(control_reader::Missing_Resolution_Files.size(), 1u);
  EXPECT_EQ(control_reader::Missing_Resolution_Files[0].Pattern, 1);
  EXPECT_EQ(control_reader::Missing_Resolution_Files[0].Message, message);
  const Pattern_Type& p = Patterns(1);
  EXPECT_EQ(p.Res, 5);
  EXPECT_EQ(lsu::trim(run_files::Resolution_File_Name(1)), "tof.irf");
  EXPECT_FLOAT_EQ(p.Bank_2Theta, 100.0f);
  EXPECT_FLOAT_EQ(p.Thmin, 2500.0f);
  EXPECT_FLOAT_EQ(p.Thmax, 18000.0f);
  EXPECT_FLOAT_EQ(p.Dtt1_Eff, 1.5f);

  // a later reading that finds it lists nothing
  copy_fixtures({"tof.irf"});
  ASSERT_EQ(read_fixture("tof.pcr"), 0) << error_report();
  EXPECT_TRUE(control_reader::Missing_Resolution_Files.empty());
  EXPECT_FLOAT_EQ(Patterns(1).Bank_2Theta, 145.0f);
}

TEST_F(Control_Reader, MagneticPhaseWithMoments) {
  ASSERT_EQ(read_fixture("magnetic.pcr"), 0) << error_report();
  const Phase_Type& ph = Phases(1);
  EXPECT_EQ(ph.Jbt, 1);
  EXPECT_EQ(ph.Mom_Restr, 1);
  EXPECT_EQ(ph.Ang, 0);
  const Atom_Type& mn2 = Atoms(2);
  EXPECT_EQ(mn2.N_t, 1);
  EXPECT_EQ(mn2.Mag, 1);
  EXPECT_EQ(mn2.Vek, 1);
  EXPECT_FLOAT_EQ(mn2.Atom_Par(6), -4.5f);
  EXPECT_FLOAT_EQ(mn2.Atom_Code(6), -21.0f);
  EXPECT_FLOAT_EQ(mn2.Atom_Par(12), 0.1f);  // MagPh, the seventh value of the second line
  EXPECT_EQ(ph.Kvec_Used(1), 1);
  EXPECT_FLOAT_EQ(ph.PVK(1, 3), 0.5f);
  EXPECT_EQ(Phase_Patterns(1, 1).Irf, -1);  // a magnetic phase with vectors
  EXPECT_EQ(lsu::trim(ph.Mom_Restraints(1).Mom_Key), "Mn");
  EXPECT_FLOAT_EQ(ph.Mom_Restraints(1).Mom_Sigma, 0.01f);
}

TEST_F(Control_Reader, MoleculesInInternalCoordinates) {
  ASSERT_EQ(read_fixture("molecule.pcr"), 0) << error_report();
  const Atom_Type& c1 = Atoms(1);
  EXPECT_EQ(c1.Vek, 1);  // DEG
  EXPECT_EQ(c1.Mag, 0);  // KIND
  EXPECT_FLOAT_EQ(c1.Atom_Par(12), 0.25f);
  EXPECT_FLOAT_EQ(c1.Atom_Code(12), 31.0f);
  EXPECT_FLOAT_EQ(c1.Atom_Par(15), 10.0f);
  EXPECT_EQ(Atoms(3).Vek, 1);  // C1a continues the group of C1
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(11), 120.0f);
  const Atom_Type& n2 = Atoms(5);
  EXPECT_EQ(n2.Mag, 1);  // spherical coordinates turned Cartesian
  EXPECT_FLOAT_EQ(n2.Atom_Par(9), 0.0f);  // r = 2 on the polar axis
  EXPECT_FLOAT_EQ(n2.Atom_Par(10), 0.0f);
  EXPECT_FLOAT_EQ(n2.Atom_Par(11), 2.0f);
  const Atom_Type& o = Atoms(6);
  EXPECT_EQ(o.N_t, 2);
  EXPECT_FLOAT_EQ(o.Atom_Par(15), 0.006f);
  EXPECT_EQ(lsu::trim(Phases(1).Furth_Name(1)), "Tls_T11");
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(98), 0.01f);
  EXPECT_EQ(Phases(1).Last_Prof_Slot, 98);
}

TEST_F(Control_Reader, SymmetryGivenByOperators) {
  ASSERT_EQ(read_fixture("operators.pcr"), 0) << error_report();
  const Phase_Type& m = Phases(1);
  EXPECT_EQ(m.Hall_Flag, 2);
  EXPECT_EQ(m.Nsym, 2);
  EXPECT_EQ(m.MagMat, 1);
  EXPECT_EQ(m.N_Sym_Lines, 4);
  EXPECT_EQ(lsu::trim(m.Sym_Op_Text(2)), "-x,y+1/2,-z+1/2");
  EXPECT_FLOAT_EQ(m.Mag_Phase(1, 2), 0.5f);
  EXPECT_NE(m.Mag_Rot(1, 2), 0);
  EXPECT_EQ(m.Space_Group.Multiplicity, 4);  // the operators with their inversion partners
  const Phase_Type& n = Phases(2);
  EXPECT_EQ(n.Nsym, 2);
  EXPECT_EQ(n.Space_Group.Multiplicity, 8);  // C centring added
  EXPECT_EQ(n.Sym_Rot_Index(2), Phases(2).Sym_Rot_Index(2));
  EXPECT_EQ(lsu::trim(n.Sym_Op_Text(2)), "-x,y,-z");
}

TEST_F(Control_Reader, SoftRestraintsAndLinearRestraints) {
  ASSERT_EQ(read_fixture("restraints.pcr"), 0) << error_report();
  const Phase_Type& ph = Phases(1);
  EXPECT_TRUE(Job_Options.Restraints_Present);
  EXPECT_EQ(ph.Dist_Restraints(1).Dist_Atom1, 1);
  EXPECT_EQ(ph.Dist_Restraints(2).Dist_Atom2, 3);
  EXPECT_FLOAT_EQ(ph.Dist_Restraints(1).Dist_Sigma, 1.0e-5f);
  EXPECT_FLOAT_EQ(ph.Dist_Restraints(2).Dist_Sigma, 0.01f);
  EXPECT_EQ(ph.Ang_Restraints(1).Ang_Atom3, 3);
  EXPECT_FLOAT_EQ(ph.Ang_Restraints(1).Ang_Value, 109.47f);
  EXPECT_EQ(lsu::trim(Lin_Restraints(1).Lin_Id), "DIST_SUM");
  EXPECT_EQ(Lin_Restraints(1).Lin_N_Coef, 2);
  EXPECT_EQ(Lin_Restraints(1).Lin_Par(2), 2);
}

TEST_F(Control_Reader, SpecialReflectionsShiftsAndPropagationVectors) {
  ASSERT_EQ(read_fixture("special.pcr"), 0) << error_report();
  const Phase_Type& ph = Phases(1);
  const Phase_Pattern_Type& kp = Phase_Patterns(1, 1);
  EXPECT_EQ(ph.Nvk, 2);  // the vector and its opposite
  EXPECT_EQ(ph.Nvk_Neg, "Y");
  EXPECT_FLOAT_EQ(ph.PVK(1, 3), 0.3333333f);
  EXPECT_FLOAT_EQ(ph.PVK(2, 3), -0.3333333f);
  EXPECT_EQ(kp.Nsp_Ref, 2);
  EXPECT_EQ(kp.Spec_Ref_Hkl(4, 2), -1);
  EXPECT_FLOAT_EQ(kp.Prof_Par(97 + 5 + 3), -0.001f);  // Shift of the second special reflection
  EXPECT_FLOAT_EQ(kp.Prof_Par(95), 0.01f);
  EXPECT_EQ(kp.naxes, 2);
  EXPECT_FLOAT_EQ(kp.Prof_Par(85), 0.9f);
  EXPECT_FLOAT_EQ(kp.Prof_Par(87), 1.0f);          // MD-r of 0 read as 1
  EXPECT_FLOAT_EQ(kp.Prof_Code(88), 0.0f);         // the last fraction is not refined
  EXPECT_NEAR(kp.PO_Axis(4, 2), 1.0 / 9.0, 1e-6);  // squared reciprocal length of [100]
  EXPECT_EQ(ph.ModS, -2);
  EXPECT_EQ(ph.Shift_Cond(5, 2), 1);
  EXPECT_FLOAT_EQ(kp.Prof_Par(65), -0.02f);
}

namespace {

// The nuclear fixture with one text replaced (the first occurrence), or cut
// before the given text.
std::string edited(const std::string& from, const std::string& to) {
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path("nuclear.pcr"));
  const std::size_t k = text.find(from);
  EXPECT_NE(k, std::string::npos) << from;
  return text.replace(k, from.size(), to);
}
std::string cut_before(const std::string& at) {
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path("nuclear.pcr"));
  return text.substr(0, text.find(at));
}

struct Bad_Input {
  const char* what;
  std::string text;
  int code;              // the error code, or 0 for any non-zero code
  const char* message;   // a part of the report
};

}  // namespace

// The records the reader keeps of one file are not those of the next: a
// shorter file read after a whole one ends where it ends, and the whole one
// read again is taken as the first time.
TEST_F(Control_Reader, EachFileIsReadOnItsOwnRecords) {
  const std::string whole = reader_test_support::read_file(reader_test_support::fixture_path("nuclear.pcr"));
  ASSERT_EQ(read_text(whole), 0) << error_report();
  EXPECT_EQ(read_text(cut_before("O1     O")), -1);
  EXPECT_NE(error_report().find("ends before its line:     44"), std::string::npos) << error_report();
  EXPECT_EQ(read_text("TITLE\n! a head of comments only\n"), 100);
  EXPECT_NE(error_report().find("ends in its head, at line:      3"), std::string::npos) << error_report();
  latx_string_utilities::findfmt_error = 0;
  ASSERT_EQ(read_text(edited("P n m a                  <--", "HALL -P 2ac 2n           <--")), 0) << error_report();
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "-P 2ac 2n");
  EXPECT_EQ(Phases(1).Nat, 3);
  EXPECT_EQ(Job_Options.NCY, 10);
  // After the whole file, a block read on its own from another file on the unit reads that file.
  reader_test_support::write_file("block.pcr",
                                  "Zn     ZN      0.10000  0.20000  0.30000  0.70000   0.25000   0   0   0    0\n"
                                  "                  0.00     0.00     0.00     0.00     0.00\n");
  runtime_units::open(1, "block.pcr", {.status = "old", .action = "read"});
  latx_string_utilities::findfmt_error = 0;
  control_reader::Read_Atom_Block(1, 1);
  runtime_units::close(1);
  ASSERT_EQ(latx_string_utilities::findfmt_error, 0) << error_report();
  EXPECT_EQ(lsu::trim(Atoms(1).Atom), "Zn");
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(3), 0.3f);
}

TEST_F(Control_Reader, HallSymbol) {
  ASSERT_EQ(read_text(edited("P n m a                  <--", "HALL -P 2ac 2n           <--")), 0) << error_report();
  EXPECT_EQ(Phases(1).Hall_Flag, 1);
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "-P 2ac 2n");
  EXPECT_EQ(Phases(1).Space_Group.SG_Num, 62);
}

TEST_F(Control_Reader, BadInputGivesTheErrorReport) {
  const std::string atom_line = "S      S       0.06500  0.25000  0.68400  0.40000   0.50000   0   0   0    0\n";
  const Bad_Input cases[] = {
      {"empty file", "", -2, "Error reading the *.PCR at the first line"},
      {"end of file inside the atoms", cut_before("O1     O"), -1, "ends before its line:     44"},
      {"missing line of the cell", cut_before("   8.480000   5.398000"), -1, "ends before its line"},
      {"wrong count of atoms", edited("   3   0   0 0.0 0.0 0.0   0", "   4   0   0 0.0 0.0 0.0   0"), 0,
       "Please check your input file at line:"},
      {"text in a number field", edited(" 10  0.10  1.00", " 10  0.1O  1.00"), 7, "at line:     14"},
      {"unknown space-group symbol", edited("P n m a                  <--", "P q r s                  <--"), 100,
       "Unknown space group of phase  1: P q r s"},
      {"line too long", edited("PbSO4 with an anisotropic oxygen", std::string(520, 'x')), 100,
       "longer than 512 characters"},
      {"end of file in the command block", cut_before("!\n!Nat Dis") + "COMMANDS\nCONTENT Pb 4 S 4\n", 100,
       "Error reading the command lines of Phase:   1"},
      {"too many command lines",
       edited("PbSO4 with an anisotropic oxygen\n", "PbSO4\nCOMMANDS\n" + [] {
         std::string lines;
         for (int i = 0; i < 21; ++i) lines += "EFF_MOMENT\n";
         return lines;
       }() + "END\n"),
       100, "Too many command lines for Phase:   1 # limited to:  20"},
      {"too many phases", edited("   1   5   1   4   1", "   1   5  17   4   1"), 100, "Number of phases:"},
      {"too many background points", edited("   1   5   1   4   1", "   1   5   1 278   1"), 100,
       "Too many background points"},
      // A count checked once the reading has gone past its line names the line and field it was read from.
      {"background count beyond limits", edited("   1   5   1   4   1", "   1   5   1 2147483647   1"), 100,
       "The value was read at line: 5, field 4"},
      {"excluded-region count beyond limits", edited("   1   5   1   4   1", "   1   5   1   4 2147483647"), 100,
       "The value was read at line: 5, field 5"},
      {"negative excluded-region count", edited("   1   5   1   4   1", "   1   5   1   4  -5"), 100,
       "A negative number of excluded regions (Nex): give 0 or the number of regions that follow\n"
       " => The value was read at line: 5, field 5"},
      {"scattering-factor count beyond limits", edited("   1   5   1   4   1   0", "   1   5   1   4   1  99"), 100,
       "The value was read at line: 5, field 6"},
      {"linear-restraint count beyond limits",
       edited("   0   0   1   0   1   0   0   0   0   3", "   0   0   1   0   1   0   0   0 2147483647   3"), 100,
       "Error reading the 2147483647 linear restraints#"},
      {"soft-restraint count beyond limits", edited("   3   0   0 0.0 0.0", "   3  -1   0 0.0 0.0"), 100,
       "The value was read at line: 36, field 2"},
      {"a switch that changes the lines to come", edited("   3   0   0 0.0 0.0 0.0   0   0   0   0   0      1213.524   0   5   0",
                                                          "   3   0   0 0.0 0.0 0.0   0   0   0   0   0      1213.524   0   5   1"),
       0, "Please check your input file at line:"},
      {"zero widths without a resolution file",
       edited("   0.150000  -0.450000   0.400000", "   0.000000   0.000000   0.000000"), 100,
       "Zero half-width parameters for phase 1 and NO resolution-file provided!"},
      {"atom lines short of the count", edited(atom_line, ""), 0, "Please check your input file"},
  };
  for (const Bad_Input& c : cases) {
    const int code = read_text(c.text);
    if (c.code != 0)
      EXPECT_EQ(code, c.code) << c.what << "\n" << error_report();
    else
      EXPECT_NE(code, 0) << c.what;
    EXPECT_NE(error_report().find(c.message), std::string::npos) << c.what << "\n" << error_report();
  }
}

// A fixture with one text replaced.
std::string fixture_edited(const std::string& fixture, const std::string& from, const std::string& to) {
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path(fixture));
  const std::size_t k = text.find(from);
  EXPECT_NE(k, std::string::npos) << fixture << ": " << from;
  return k == std::string::npos ? text : text.replace(k, from.size(), to);
}

// The contributions line holds a field for each pattern the layout can hold
// and two more, all of them checked: values past the job's patterns are read
// and passed over, one that cannot be read is still an error of the line.
TEST_F(Control_Reader, ContributionsLineIsCheckedToItsLastField) {
  struct Case {
    const char* line;
    int code;  // 0: read; else the error code, or 1 for any non-zero code
    const char* message;
  };
  const Case cases[] = {
      {" 1 1", 0, ""},
      {" 1 1 0 0 0 0 0 0", 0, ""},
      {" 1\t1", 0, ""},
      {" 1\t1\t0\t0\t0\t0", 0, ""},
      {" 1\t1\t0\t0\t0\tx", 7, "line:     65"},
      {" 1 1 0 0 0 7", 0, ""},
      {" 1 1 0 x", 7, " 1 1 0 x"},
      {" 1 1 0 0 0 0 x", 7, " 1 1 0 0 0 0 x"},
      {" 1 1 0 0 0 1.5", 3, " 1 1 0 0 0 1.5"},
      {" 1 1 0 0 0 -2147483648", 1, "Field 6 of this line"},
  };
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  for (const Case& c : cases) {
    const int code = read_text(fixture_edited("multi.pcr", "patterns\n 1 1\n", std::string("patterns\n") + c.line + "\n"));
    if (c.code == 0) {
      ASSERT_EQ(code, 0) << c.line << "\n" << error_report();
      EXPECT_EQ(Phase_Patterns(1, 1).Cont, 1) << c.line;
      EXPECT_EQ(Phase_Patterns(1, 2).Cont, 1) << c.line;
      continue;
    }
    if (c.code == 1)
      EXPECT_NE(code, 0) << c.line;
    else
      EXPECT_EQ(code, c.code) << c.line << "\n" << error_report();
    EXPECT_NE(error_report().find(c.message), std::string::npos) << c.line << "\n" << error_report();
    EXPECT_NE(error_report().find("line:     65"), std::string::npos) << c.line << "\n" << error_report();
  }
}

// A number given where a number goes but that cannot be read, or that is
// beyond what any quantity can be (a real that overflows or is not finite,
// the integer -2^31) or its quantity can be (a pattern weight below 0, the
// weights of the patterns refined all 0, which left the least squares
// nothing to weigh), is an error of the line, never a default (a word of
// text begins a note after the values given, as a multi-pattern line may
// have): the report
// names the line's number, the field or value, and the control file. A table
// of such values through each section of the reader.
TEST_F(Control_Reader, ValuesThatCannotBeTakenAreErrorsNamingTheLineAndTheFile) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<const char*> fixtures;  // data files the control file names
    const char* message;                // a part of the report
    int line;                           // the line the report points at
  };
  const std::string atom_pb = "Pb     PB      0.18750  0.25000  0.16700  1.40000   0.50000   0   0   0    0";
  const std::string cell = "   8.480000   5.398000   6.958000";
  const std::vector<const char*> multi_data{"multi_n.dat", "multi_x.xy"};
  const auto multi = [](const std::string& from, const std::string& to) { return fixture_edited("multi.pcr", from, to); };
  const Case cases[] = {
      // file head of a multi-pattern file
      {"pattern count of 0", multi("NPATT      2", "NPATT      0"), multi_data,
       "The NPATT line must give a number of patterns from 1 to  80", 2},
      {"pattern count beyond 80", multi("NPATT      2", "NPATT      81"), multi_data,
       "The NPATT line must give a number of patterns from 1 to  80", 2},
      {"pattern count not a number, after comment lines",
       multi("NPATT      2", "! a comment\n! another\nNPATT      two"), multi_data,
       "The NPATT line must give a number of patterns from 1 to  80", 4},
      {"pattern flag", multi("       1 1 <-", "       1 1.2.3 <-"), multi_data,
       "NPATT line, pattern flags: Bad integer for item 2 of list input: '1.2.3'", 2},
      {"pattern weight", multi("W_PAT   2.000 6.000", "W_PAT   2.0.0 6.000"), multi_data,
       "W_PAT line, pattern weights: Bad real number for item 1 of list input: '2.0.0'", 3},
      {"weight not finite", multi("W_PAT   2.000 6.000", "W_PAT   2.000 nan"), multi_data,
       "W_PAT line, pattern weights: Bad real number (not finite, or beyond range) for item 2 of list input: 'nan'", 3},
      {"weight beyond a real", multi("W_PAT   2.000 6.000", "W_PAT   1e39 6.000"), multi_data,
       "Bad real number (not finite, or beyond range) for item 1 of list input: '1e39'", 3},
      {"negative weight", multi("W_PAT   2.000 6.000", "W_PAT   2.000 -6"), multi_data,
       "W_PAT line, pattern weight 2 is -6: a weight must be 0 or more", 3},
      {"negative weight of a pattern excluded",
       multi("       1 1 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT   2.000 6.000", "       1 0\nW_PAT 1 -1"),
       multi_data, "W_PAT line, pattern weight 2 is -1: a weight must be 0 or more", 3},
      {"weights all 0", multi("W_PAT   2.000 6.000", "W_PAT   0 0.0"), multi_data,
       "W_PAT line, pattern weights 1 and 2 are all 0: one pattern refined at least must have a weight above 0", 3},
      {"the weight of the one pattern refined 0",
       multi("       1 1 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT   2.000 6.000", "       0 1\nW_PAT 2 0"),
       multi_data, "W_PAT line, pattern weight 2 is 0: the pattern refined must have a weight above 0", 3},
      // job lines
      {"weighting coefficient", multi("WGHT  0.1000", "WGHT  0.1x00"), multi_data,
       "WGHT line, weighting coefficients: Bad real number for item 1 of list input: '0.1x00'", 10},
      {"number of phases of -2^31", edited("   1   5   1   4   1   0", "   1   5 -2147483648   4   1   0"), {},
       "Field 3 of this line is beyond what its number can be: '-2147483648'", 5},
      {"integer beyond 32 bits", edited("   1   5   1   4   1   0", "   1   5   1   99999999999   1   0"), {},
       "A field of this line cannot be read: Bad integer (out of range)", 5},
      // instrument, cycle and range lines
      {"wavelength beyond a real", edited(" 1.909000 1.909000", " 1e39 1.909000"), {},
       "Bad real number (not finite, or beyond range) in field F5.0 at column 1: ' 1e39'", 11},
      {"range beyond a real", edited("    10.0000   0.050000", "    1e300   0.050000"), {},
       "Bad real number (not finite, or beyond range) in field F9.0 at column 34: '    1e300'", 14},
      // phase, atoms and profile
      {"thermal type of -2^31", edited(atom_pb, atom_pb.substr(0, atom_pb.size() - 9) + " -2147483648    0"), {},
       "Field 10 of this line is beyond what its number can be: '-2147483648'", 40},
      {"coordinate beyond reach", edited(atom_pb, "Pb     PB      0.18750  1.0e30  0.16700  1.40000   0.50000   0   0   0    0"),
       {}, "Fractional coordinate of atom Pb is beyond +-1000", 40},
      {"cell edge beyond a real", edited(cell, "   8.4e99   5.398000   6.958000"), {},
       "Bad real number (not finite, or beyond range) in field F9.0 at column 1: '   8.4e99'", 56},
      // parameters that make no cell, or one whose reciprocal metric is beyond a real
      {"cell edge of 0", edited(cell, "   8.480000   0.0   6.958000"), {},
       "The cell parameters of this line make no cell: b = 0.000000 is not a length above 0", 56},
      {"cell edge of 1e-30", edited(cell, "   8.480000   1e-30   6.958000"), {},
       "The cell parameters of this line make no cell: the metric of the cell is beyond the range of a real",
       56},
      {"angles that close no cell", edited(cell + "  90.000000  90.000000  90.000000", cell + "  60.0  60.0  179.0"), {},
       "The cell parameters of this line make no cell: the three angles close no cell", 56},
      {"plot range", edited("      10.000      155.000       1", "      10.000      abc       1"), {},
       "Plot range line: Bad real number for item 2 of list input: 'abc'", 62},
      // phase commands and the optional lines of symmetry modes
      {"content count", fixture_edited("domains.pcr", "CONTENT Fe 4 O 6 /", "CONTENT Fe 4 O six /"), {},
       "CONTENT line of phase  1, count of O: Bad integer for item 1 of list input: 'six'", 0},
      {"domain population", fixture_edited("domains.pcr", "0.60000   11.00", "inf   11.00"), {},
       "Error reading population of magnetic domains. Phase:   1", 0},
      {"maximum amplitude", fixture_edited("modes.pcr", "Max_Amplitude    1.5000", "Max_Amplitude    1.5OOO"), {},
       "MAX_AMPLITUDE line: Bad real number", 45},
      // the refinement words of a VARY line
      {"background count of a VARY line",
       multi("   80.00    0.0000  0.0000\n!\n! Lambda1", "   80.00    0.0000  0.0000\nVARY back_x\n!\n! Lambda1"),
       multi_data, "back_ of a VARY or FIX line: Bad integer for item 1 of list input: 'x'", 0},
  };
  for (const Case& c : cases) {
    for (const char* f : c.fixtures) copy_fixtures({f});
    const int code = read_text(c.text);
    const std::string report = error_report();
    EXPECT_NE(code, 0) << c.what;
    EXPECT_NE(report.find(c.message), std::string::npos) << c.what << "\n" << report;
    if (c.line > 0) {
      EXPECT_NE(report.find(runtime_format::format_line("(a,i6,a)", "at line: ", c.line, " !")), std::string::npos)
          << c.what << "\n" << report;
    }
    EXPECT_NE(report.find(" => Control file: test.pcr"), std::string::npos) << c.what << "\n" << report;
  }
  // A flag or weight that is not given takes its default, 1 or 1.0, the
  // values given keeping theirs, each line that left some out noted with its
  // line, the patterns and the value they take.
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  const struct {
    const char* what;
    std::string head;  // for the flags and weights of the file
    int flag1, flag2;
    float w1, w2;  // the weights divided by their sum over the patterns refined
    std::vector<std::string> notes;
  } given[] = {
      {"neither flags nor weights", "\nW_PAT", 1, 1, 0.5f, 0.5f,
       {" => Line 2 (NPATT) gives no flag for patterns 1 and 2: each takes 1 (refined)",
        " => Line 3 (W_PAT) gives no weight for patterns 1 and 2: each takes 1.0"}},
      {"a flag and a weight", "       0 <- Flags\nW_PAT   6.000", 0, 1, 6.0f, 1.0f,
       {" => Line 2 (NPATT) gives no flag for pattern 2: it takes 1 (refined)",
        " => Line 3 (W_PAT) gives no weight for pattern 2: it takes 1.0"}},
      {"a weight left null", "       1 1 <- Flags\nW_PAT   , 6.000", 1, 1, 1.0f / 7.0f, 6.0f / 7.0f,
       {" => Line 3 (W_PAT) gives no weight for pattern 1: it takes 1.0"}},
      {"a note where the flags stand", "       <- Flags\nW_PAT   2.000 6.000", 1, 1, 0.25f, 0.75f,
       {" => Line 2 (NPATT) gives no flag for patterns 1 and 2: each takes 1 (refined)"}},
      {"a note where the weights stand", "       1 1 <- Flags\nW_PAT   weights of the patterns", 1, 1, 0.5f, 0.5f,
       {" => Line 3 (W_PAT) gives no weight for patterns 1 and 2: each takes 1.0"}},
      {"every value and a note", "       1 1 <- Flags\nW_PAT   2.000 6.000 <- weights", 1, 1, 0.25f, 0.75f, {}},
  };
  for (const auto& c : given) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read_text(multi("       1 1 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT   2.000 6.000", c.head)),
              0)
        << error_report();
    EXPECT_EQ(Head.Patt_Flag(1), c.flag1);
    EXPECT_EQ(Head.Patt_Flag(2), c.flag2);
    EXPECT_FLOAT_EQ(Head.W_PAT(1), c.w1);
    EXPECT_FLOAT_EQ(Head.W_PAT(2), c.w2);
    EXPECT_EQ(control_reader::Default_Notes, c.notes);
  }
}

// A tab is white space wherever a blank separates values, and a line indented
// by blanks or tabs is the same line: the NPATT line gives its count and then
// its flags however they are laid out (a flag within the first columns too,
// where one was taken for the comment), and an indented W_PAT line its
// weights.
TEST_F(Control_Reader, PatternCountFlagsAndWeightsReadWhateverTheirLayout) {
  const std::string written = "NPATT      2       1 1 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT   2.000 6.000";
  const struct {
    const char* what;
    const char* head;
    int flag2;
  } cases[] = {
      {"tabs", "NPATT\t2\t1\t0 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT\t2.000\t6.000", 0},
      {"a tab in the comment", "NPATT 2 1 1 <-\tFlags for patterns\nW_PAT 2.000 6.000", 1},
      {"flags close to the count", "NPATT 2 1 0\nW_PAT 2.000 6.000", 0},
      {"W_PAT indented by a tab", "NPATT      2       1 1 <- Flags\n\tW_PAT 2.000 6.000", 1},
      {"W_PAT indented by a blank", "NPATT      2       1 1 <- Flags\n W_PAT   2.000 6.000", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    copy_fixtures({"multi_n.dat", "multi_x.xy"});
    ASSERT_EQ(read_text(fixture_edited("multi.pcr", written, c.head)), 0) << error_report();
    EXPECT_EQ(rd::NUM_PATT, 2);
    EXPECT_EQ(Head.Patt_Flag(1), 1);
    EXPECT_EQ(Head.Patt_Flag(2), c.flag2);
    EXPECT_FLOAT_EQ(Head.W_PAT(2), c.flag2 ? 0.75f : 3.0f);  // the sum runs over the refined patterns
  }
}

// An atom line cut before the occupancy, in a nuclear, a magnetic and a mixed
// phase, is refused naming the first field it lacks (the coordinates,
// displacement and occupancy it lacked were once taken as 0); a line that
// stops after the occupancy reads, the integers after it taking 0.
TEST_F(Control_Reader, AtomLinesCutBeforeTheOccupancyAreRefused) {
  const std::string pb = "Pb     PB      0.18750  0.25000  0.16700  1.40000   0.50000   0   0   0    0  # lead site";
  const std::string mn = "Mn1    MMN2   1  0 0.00000 0.00000 0.00000 0.50000 1.00000   4.500   0.000   0.000";
  const std::string fe = "Fe1    MFE3      1  0   0.00000   0.00000   0.00000   0.50000   0.50000    3    0";
  const struct {
    const char* fixture;
    const std::string& line;
    std::size_t kept;     // characters of the line kept
    const char* message;  // empty: the line reads
  } cases[] = {
      {"nuclear.pcr", pb, 31, "The atom line ends before its field 5 (Z)"},
      {"nuclear.pcr", pb, 49, "The atom line ends before its field 7 (Occ)"},
      {"nuclear.pcr", pb, 2, "The atom line ends before its field 2 (Typ)"},
      {"nuclear.pcr", pb, 58, ""},
      {"magnetic.pcr", mn, 42, "The atom line ends before its field 8 (Biso)"},
      {"magnetic.pcr", mn, 58, ""},
      {"mixed.pcr", fe, 61, "The atom line ends before its field 9 (Occ)"},
  };
  for (const auto& c : cases) {
    const std::string cut = c.line.substr(0, c.kept);
    SCOPED_TRACE(cut);
    const int code = read_text(fixture_edited(c.fixture, c.line, cut));
    const std::string report = error_report();
    if (*c.message == '\0') {
      ASSERT_EQ(code, 0) << report;
      continue;
    }
    EXPECT_NE(code, 0);
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    EXPECT_NE(report.find("'" + cut + "'"), std::string::npos) << report;
    EXPECT_NE(report.find("Please check your input file at line:"), std::string::npos) << report;
  }
  // The line that stops after its occupancy keeps its values.
  ASSERT_EQ(read_text(fixture_edited("nuclear.pcr", pb, pb.substr(0, 58))), 0) << error_report();
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(5), 0.5f);
  EXPECT_EQ(Atoms(1).N_t, 0);
}

TEST_F(Control_Reader, SymmetryModesCellTransformationAndConnectivity) {
  ASSERT_EQ(read_fixture("modes.pcr"), 0) << error_report();
  const Phase_Type& ph = Phases(1);
  EXPECT_TRUE(Job_Options.Modes_Present);
  EXPECT_EQ(ph.N_Vmodes, 2);
  EXPECT_EQ(lsu::trim(Vmode_Table(2, 1).Atm), "O1");
  EXPECT_FLOAT_EQ(Vmode_Table(2, 1).Vz, -1.0f);
  EXPECT_EQ(ph.N_Amodes, 5);
  EXPECT_EQ(ph.Furth, 5);
  EXPECT_EQ(ph.Last_Prof_Slot, 102);
  // the list form "3 1 -3 4": amplitude 1 refined, 3 fixed, 4 refined, the others not given
  EXPECT_EQ(ph.Amode_Flag(1), 1);
  EXPECT_EQ(ph.Amode_Flag(2), -1);
  EXPECT_EQ(ph.Amode_Flag(3), 0);
  EXPECT_EQ(ph.Amode_Flag(4), 1);
  EXPECT_EQ(ph.Amode_Flag(5), -1);
  EXPECT_TRUE(ph.Has_Max_Amplitude);
  EXPECT_FLOAT_EQ(ph.Max_Amplitude, 1.5f);
  EXPECT_EQ(lsu::trim(ph.Furth_Name(3)), "A3_GM5-");
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Code(100), 11.0f);
  EXPECT_FLOAT_EQ(ph.Cell_Transform(3, 3), 2.0f);
  EXPECT_FLOAT_EQ(ph.Origin_Shift[2], 0.5f);
  EXPECT_EQ(lsu::trim(Atoms(1).Atom_Comment), "# conn Fe   O   2.1");
  EXPECT_NE(lsu::trim(ph.Phase_Name).find("FIX xyz"), std::string::npos);  // positions through the modes
}

// Time-reversal signs whose operators make no magnetic group (a product whose
// sign contradicts the product of the signs) are refused naming the line of
// the signs and a product they contradict, where they were taken as given;
// signs that make a group are read.
TEST_F(Control_Reader, TimeReversalSignsThatMakeNoGroupAreRefused) {
  const struct {
    const char* symbol;
    const char* signs;
    const char* message;  // empty: read
  } cases[] = {
      {"P 2/m", "  1 -1  1", ""},
      {"P 2/m", "  1 -1 -1", ""},
      {"P 2 2 2", "  1 -1 -1  1", ""},
      {"P 2/m", " -1  1  1", "The magnetic operators do not form a group: x,y,z,-1 * x,y,z,-1 = x,y,z,+1 is missing"},
      {"P 2 2 2", "  1 -1 -1 -1",
       "The magnetic operators do not form a group: x,-y,-z,-1 * -x,y,-z,-1 = -x,-y,z,+1 is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " |" + c.signs);
    const std::string symmetry = "Mag   Magnetic symmetry below\n! Time Reversal Operations on Crystal Space Group\n";
    const int code = read_text(fixture_edited("mixed.pcr", "P 2/m                " + symmetry + "  1 -1  1\n",
                                              lsu::fit_width(c.symbol, 21) + symmetry + c.signs + "\n"));
    const std::string report = error_report();
    if (std::string(c.message).empty()) {
      EXPECT_EQ(code, 0) << report;
      continue;
    }
    EXPECT_NE(code, 0);
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    EXPECT_NE(report.find(runtime_format::format_line("(a,i6,a)", "at line: ", 30, " !")), std::string::npos) << report;
  }
}

TEST_F(Control_Reader, MixedPhaseWithTimeReversalMultipolesAndSash) {
  ASSERT_EQ(read_fixture("mixed.pcr"), 0) << error_report();
  const Phase_Type& ph = Phases(1);
  EXPECT_EQ(ph.Mag_Symbol_Flag, 1);
  EXPECT_EQ(ph.MagMat, 1);
  EXPECT_EQ(ph.Time_Rev(2), -1);
  EXPECT_EQ(ph.Mag_Rot(1, 2), -std::abs(ph.Sym_Rot_Index(2)));  // the primed operator
  const Atom_Type& fe1 = Atoms(1);
  EXPECT_EQ(fe1.N_t, 3);
  EXPECT_FLOAT_EQ(fe1.Atom_Par(7), 2.0f);
  EXPECT_FLOAT_EQ(fe1.Atom_Par(17), 0.0004f);
  const Atom_Type& fe2 = Atoms(2);
  EXPECT_FLOAT_EQ(fe2.Atom_Par(50), 4.0f);  // Zed(4), the last value of the fifth multipole pair
  EXPECT_EQ(fe2.Spc, 1);
  const Orbital_Record_Type& orbital = Form_Factors.Orbital(1);
  EXPECT_TRUE(orbital.Local_Frame_By_Atoms);
  EXPECT_EQ(lsu::trim(orbital.Local_Frame_Text), "  1  2  Fe2   O1    Fe2   O2");
  EXPECT_EQ(orbital.Orb_Ints[4], 4);
  EXPECT_EQ(Form_Factors.Sash_Count, 1);
  EXPECT_EQ(lsu::trim(Form_Factors.Sash(1).kind), "ylmp");
  EXPECT_EQ(Form_Factors.Sash(1).terms(1, 2), 4);
  EXPECT_FLOAT_EQ(Form_Factors.Sash(1).frame(3, 3), 1.0f);
}

TEST_F(Control_Reader, MagneticGroupLinesAndChirality) {
  ASSERT_EQ(read_fixture("magnetic_lines.pcr"), 0) << error_report();
  const Phase_Type& m = Phases(1);
  EXPECT_EQ(m.N_Sym_Lines, 6);
  EXPECT_EQ(Phase_MGp(1).multiplicity, 4);
  EXPECT_EQ(m.Space_Group.Multiplicity, 4);
  EXPECT_EQ(m.Cen, 2);
  const Atom_Type& co = Atoms(1);
  EXPECT_EQ(co.Atom_Code(7), 0.0f);  // the moment along the 2' axis is fixed
  EXPECT_NE(co.Atom_Code(6), 0.0f);
  EXPECT_NE(co.Atom_Code(8), 0.0f);
  EXPECT_FLOAT_EQ(co.Atom_Par(7), 0.0f);
  const Phase_Type& helix = Phases(2);
  EXPECT_EQ(helix.Chir_Flag, -1);
  EXPECT_FLOAT_EQ(Phase_Patterns(2, 1).Prof_Par(39), 0.6f);
  EXPECT_EQ(helix.Nvk, 2);
}

TEST_F(Control_Reader, SingleVectorNotEquivalentToItsOpposite) {
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path("magnetic_lines.pcr"));
  text.replace(text.find("0.000  -1   5   0"), 17, "0.000   1   5   0");
  EXPECT_EQ(read_text(text), -2);
  EXPECT_EQ(error_report(), "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!\n"
                            " => Control file: test.pcr, read up to line 74\n");
}

TEST_F(Control_Reader, LaueLines) {
  copy_fixtures({"laue_1.int", "laue_2.int"});
  ASSERT_EQ(read_fixture("laue.pcr"), 0) << error_report();
  EXPECT_EQ(Job_Options.Cry, 1);
  const Pattern_Input_Type& in = Pattern_Inputs(1);
  const Pattern_Type& p = Patterns(1);
  EXPECT_EQ(in.Laue_Sets, 2);
  EXPECT_EQ(lsu::trim(in.Int_File(2)), "laue_2.int");
  EXPECT_FLOAT_EQ(in.Lambda_min, 0.8f);
  EXPECT_FLOAT_EQ(in.Lambda_max, 2.4f);
  EXPECT_FLOAT_EQ(p.Thmax, 0.6f);
  EXPECT_FLOAT_EQ(p.Glb_Code(1), 1.0f);   // VARY eff_3
  EXPECT_FLOAT_EQ(p.Glb_Code(3), 1.0f);
  EXPECT_FLOAT_EQ(p.Glb_Code(4), 0.0f);
  EXPECT_FLOAT_EQ(p.Glb_Code(41), 1.0f);  // VARY flux_2
  EXPECT_FLOAT_EQ(p.Glb_Code(42), 1.0f);
  EXPECT_FLOAT_EQ(p.Glb_Code(43), 11.0f);
  EXPECT_FLOAT_EQ(p.Glb_Code(44), 0.0f);  // FIX flux_4
  EXPECT_FLOAT_EQ(p.Glb_Par(13), 0.1f);
  EXPECT_EQ(Phase_Patterns(1, 1).Irf, 4);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(13), 0.1f);  // Ext1
}

TEST_F(Control_Reader, AnnealingSettingsAndLimits) {
  ASSERT_EQ(read_fixture("annealing.pcr"), 0) << error_report();
  EXPECT_EQ(Job_Options.N_Refined, 2);
  EXPECT_EQ(work_arrays::ILI(1), 1);
  EXPECT_FLOAT_EQ(work_arrays::DVX(1), 0.5f);
  EXPECT_FLOAT_EQ(work_arrays::VX(1), 1.0f);
  EXPECT_EQ(work_arrays::JPOUT(1), 1);
  EXPECT_EQ(lsu::trim(work_arrays::NAMPAR(2)), "Y_O1");
  EXPECT_EQ(work_arrays::NUMPAR(2), 1);
  EXPECT_FLOAT_EQ(Search.Accept, 0.2f);
  EXPECT_TRUE(Search.Accept_Neg);
  EXPECT_EQ(Search.Seed_Table[7], 1234);
  EXPECT_EQ(Job_Options.Nconfg, 30);
}

// The name of a limits line is the word after its numbers, whole up to the
// 20 characters of a parameter name.
TEST_F(Control_Reader, LimitNamesAreReadWhole) {
  const std::string given = reader_test_support::read_file(reader_test_support::fixture_path("annealing.pcr"));
  const auto with_names = [&](const std::string& first, const std::string& second) {
    std::string text = given;
    text.replace(text.find("X_O1"), 4, first);
    text.replace(text.find("Y_O1"), 4, second);
    return text;
  };
  ASSERT_EQ(read_text(with_names("Scale_ph3_pat3", "Pop_Chir_MagD_12_ph10")), 0) << error_report();
  EXPECT_EQ(work_arrays::NAMPAR(1), "Scale_ph3_pat3      ");
  EXPECT_EQ(work_arrays::NAMPAR(2), "Pop_Chir_MagD_12_ph1");
  ASSERT_EQ(read_text(with_names("X_O1  ! a note", "")), 0) << error_report();
  EXPECT_EQ(lsu::trim(work_arrays::NAMPAR(1)), "X_O1");
  EXPECT_EQ(work_arrays::NAMPAR(2), std::string(20, ' '));
  EXPECT_FLOAT_EQ(work_arrays::VLIM2(2), 1.0f);
}

TEST_F(Control_Reader, CommandsDomainsAndDependentSets) {
  ASSERT_EQ(read_fixture("domains.pcr"), 0) << error_report();
  const Content_Type& content = Job_Options.Content;
  EXPECT_EQ(content.N_Species, 2);
  EXPECT_EQ(content.Z(1), 26);
  EXPECT_EQ(content.Count(2), 6);
  EXPECT_TRUE(Phases(1).Content_Given);
  EXPECT_EQ(Phases(1).Dom_Set, 1);
  const Mag_Domain_Type& d = Mag_Domains(1);
  EXPECT_EQ(d.N_Dom, 2);
  EXPECT_FALSE(d.Chiral);
  EXPECT_EQ(d.Dom_Rot(1, 1, 1), -1);
  EXPECT_FLOAT_EQ(d.Pop(1, 1), 0.6f);
  EXPECT_FLOAT_EQ(d.Pop_Code(1, 1), 11.0f);
  const Atom_Type& co = Atoms(2);
  EXPECT_EQ(co.Nki, 1);
  EXPECT_FLOAT_EQ(co.Atom_Par(20), 0.2f);
  EXPECT_EQ(co.Dvek(1), 1);
  EXPECT_EQ(Phases(2).Dep_Kvec_Used(1), 1);
  const Phase_Pattern_Type& kp = Phase_Patterns(2, 1);
  EXPECT_EQ(Phases(2).N_Domains, 8);
  EXPECT_FLOAT_EQ(kp.Prof_Par(12), 0.1f);  // Dom_x5
  EXPECT_FLOAT_EQ(kp.Prof_Par(21), 0.1f);  // Dom_x7, from the continuation line
}

TEST_F(Control_Reader, SizeStrainAndPeakShiftModels) {
  ASSERT_EQ(read_fixture("broadening.pcr"), 0) << error_report();
  ASSERT_EQ(Job_Options.Nph, 6);
  const auto prof = [](int k, int s) { return Phase_Patterns(k, 1).Prof_Par(s); };
  // phase 1: three size conditions (the first with its three reals zero), an axial strain
  // vector, three shift conditions, the March-Dollase-Wright model with two axes
  const Phase_Type& p1 = Phases(1);
  const Phase_Pattern_Type& k1 = Phase_Patterns(1, 1);
  EXPECT_EQ(p1.Size_Model, -3);
  EXPECT_EQ(p1.Size_Cond_Zero, 1);
  EXPECT_EQ(p1.Size_Cond_Hkl(3, 2), 1);
  EXPECT_FLOAT_EQ(p1.Size_Cond_N(4, 3), 2.0f);
  EXPECT_FLOAT_EQ(prof(1, 51), 1.5f);  // the size parameter of condition 1 replaces LorSiz
  EXPECT_FLOAT_EQ(prof(1, 53), 3.5f);
  EXPECT_FLOAT_EQ(p1.Strain_Axis(3), 1.0f);
  EXPECT_FLOAT_EQ(p1.Strain_Axis(4), 1.0f / 25.0f);  // its squared reciprocal length
  EXPECT_EQ(p1.ModS, -3);
  EXPECT_EQ(p1.Shift_Cond(5, 2), 1);
  EXPECT_FLOAT_EQ(prof(1, 66), 0.03f);
  EXPECT_EQ(k1.naxes, 2);
  EXPECT_EQ(k1.N_Int_steps, 20);           // 0 on the file
  EXPECT_FLOAT_EQ(prof(1, 85), 1.0f);      // MD-r 0 on the file
  EXPECT_FLOAT_EQ(k1.Prof_Code(88), 0.0f);  // the last fraction is never refined
  EXPECT_FLOAT_EQ(prof(1, 33), 0.12f);     // LorStr of a strain model with Npr 7
  // phase 2: the quartic strain of Laue class -1 in three pairs, harmonic size 15, cubic shifts
  EXPECT_FLOAT_EQ(prof(2, 18), 0.10f);
  EXPECT_FLOAT_EQ(prof(2, 32), 0.24f);
  EXPECT_FLOAT_EQ(prof(2, 56), 6.0f);
  EXPECT_FLOAT_EQ(prof(2, 59), 9.0f);
  EXPECT_FLOAT_EQ(prof(2, 64), 0.001f);
  EXPECT_FLOAT_EQ(prof(2, 71), 0.003f);
  // phase 3: harmonic strain in two pairs, the second of one number; size form 30; shift axis
  EXPECT_FLOAT_EQ(prof(3, 23), 0.35f);
  EXPECT_FLOAT_EQ(prof(3, 24), 0.0f);
  EXPECT_FLOAT_EQ(prof(3, 56), 1.6f);
  EXPECT_FLOAT_EQ(Phases(3).Shift_Axis(3), 1.0f);
  // phase 4: the size form first, then the 4/m quartic strain; platelet axis; shifts 2/m || c
  EXPECT_FLOAT_EQ(Phases(4).Size_Axis(1), 1.0f);
  EXPECT_FLOAT_EQ(Phases(4).Size_Axis(4), 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(prof(4, 51), 2.1f);
  EXPECT_FLOAT_EQ(prof(4, 21), 0.43f);
  EXPECT_FLOAT_EQ(prof(4, 67), 0.04f);
  EXPECT_FLOAT_EQ(prof(4, 78), 0.13f);
  // phase 5: Str 3 reads the size form twice, the second overwriting the first; no LorStr
  EXPECT_FLOAT_EQ(prof(5, 51), 3.1f);
  EXPECT_FLOAT_EQ(prof(5, 32), 0.62f);
  EXPECT_FLOAT_EQ(prof(5, 33), 0.0f);
  // phase 6: five additional strains before the size form; the triclinic shift set
  EXPECT_FLOAT_EQ(prof(6, 25), 0.25f);
  EXPECT_FLOAT_EQ(prof(6, 56), 4.6f);
  EXPECT_FLOAT_EQ(prof(6, 84), 0.84f);
  EXPECT_FLOAT_EQ(prof(6, 33), 0.66f);
}

TEST_F(Control_Reader, BackgroundModelsMicroabsorptionAndAdditionalProfiles) {
  copy_fixtures({"multi_x.xy"});
  ASSERT_EQ(read_fixture("backgrounds.pcr"), 0) << error_report();
  ASSERT_EQ(rd::NUM_PATT, 4);
  const auto glb = [](int p, int k) { return Patterns(p).Glb_Par(k); };
  const auto code = [](int p, int k) { return Patterns(p).Glb_Code(k); };
  // pattern 1: Debye-like background (its zero scales Bck_23, Bck_24 become 1), microabsorption, VARY P0 Cp
  EXPECT_FLOAT_EQ(glb(1, 14), 100.0f);
  EXPECT_FLOAT_EQ(glb(1, 27), 2.5f);  // Bck_14
  EXPECT_FLOAT_EQ(glb(1, 36), 1.0f);
  EXPECT_FLOAT_EQ(glb(1, 37), 1.0f);
  EXPECT_FLOAT_EQ(glb(1, 10), 0.8f);
  EXPECT_FLOAT_EQ(code(1, 10), 1.0f);   // P0 asked for by the VARY line
  EXPECT_FLOAT_EQ(code(1, 11), 41.0f);  // Cp keeps its codeword
  // pattern 2: two additional profiles with their identifiers, the Fourier window
  const Pattern_Type& p2 = Patterns(2);
  EXPECT_EQ(p2.N_Add_Back, 2);
  EXPECT_FLOAT_EQ(glb(2, 292), 0.75f);
  EXPECT_FLOAT_EQ(code(2, 291), 1.0f);
  EXPECT_FLOAT_EQ(code(2, 292), 31.0f);
  EXPECT_EQ(lsu::trim(p2.Add_Back_Id(1)), "amorphous");
  EXPECT_EQ(lsu::trim(p2.Add_Back_Id(2)), "glass");
  EXPECT_FLOAT_EQ(p2.Window_Fourier, 0.5f);
  // pattern 3: both blocks, no identifiers line; FIX back_3 Microabs
  EXPECT_EQ(Patterns(3).N_Add_Back, 1);
  EXPECT_TRUE(lsu::is_blank(Patterns(3).Add_Back_Id(1)));
  EXPECT_FLOAT_EQ(glb(3, 291), 2.0f);
  for (const int k : {10, 11, 12, 14, 15, 16}) EXPECT_FLOAT_EQ(code(3, k), 0.0f) << k;
  EXPECT_FLOAT_EQ(code(3, 17), 121.0f);  // Bck_4 is not among the first three
  EXPECT_FLOAT_EQ(glb(3, 16), 1.0f);
  // pattern 4: Fourier cosine series of two pairs (the comment line ends it), VARY back_2,
  // a tabulated scattering factor of three rows
  EXPECT_FLOAT_EQ(glb(4, 14), 150.0f);
  EXPECT_FLOAT_EQ(code(4, 14), 1.0f);
  EXPECT_FLOAT_EQ(code(4, 15), 1.0f);
  EXPECT_FLOAT_EQ(code(4, 16), 0.0f);
  const Pattern_Type& p4 = Patterns(4);
  EXPECT_EQ(lsu::trim(p4.Sf_Name(1)), "Ox");
  EXPECT_EQ(p4.Sf_Count(1), 3);
  EXPECT_FLOAT_EQ(p4.Sf_X(3, 1), 0.4f);
  EXPECT_FLOAT_EQ(p4.Sf_Coef(3, 1), 4.1f);
  EXPECT_EQ(Phases(1).Nat, 0);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 4).Cell_Par(1), 3.9f);
}

TEST_F(Control_Reader, SphericalMomentsTakeTheGroupLinesToo) {
  // Jbt -10 (moments as Rm, Rphi, Rtheta) with Isy 2: the same magnetic-group lines as Jbt 10.
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path("magnetic_lines.pcr"));
  text.replace(text.find("  10   0   2   0   0"), 20, " -10   0   2   0   0");
  ASSERT_EQ(read_text(text), 0) << error_report();
  EXPECT_EQ(Phases(1).N_Sym_Lines, 6);
  EXPECT_EQ(Phase_MGp(1).multiplicity, 4);
  EXPECT_EQ(Phases(1).Space_Group.Multiplicity, 4);
  EXPECT_EQ(Phases(1).Cen, 2);
}

// Two phases whose moments are given by basis functions: the representations
// are numbered through the run, so the second phase's basis vectors follow the
// first phase's representations instead of overwriting them.
TEST_F(Control_Reader, BasisFunctionsOfTwoPhasesKeepTheirOwnRepresentations) {
  const auto phase = [](int n, const char* basis) {
    return std::string(
               "!-------------------------------------------------------------------------------\n"
               "!  Data for PHASE number:   ") + std::to_string(n) + "  ==> Current R_Bragg for Pattern#  1:     0.00\n"
           "!-------------------------------------------------------------------------------\n"
           "Basis phase\n"
           "!\n"
           "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
           "   1   0   0 0.0 0.0 0.0   1   0  -2   0   0         0.000   1   5   0\n"
           "!\n"
           "P 1                      <--Space group symbol for hkl generation\n"
           "! Nsym   Cen  Laue Ireps N_Bas\n"
           "     1     1     1     1     1\n"
           "! Real(0)-Imaginary(1) indicator for Ci\n"
           "  0\n"
           "!\n"
           "SYMM x,y,z\n"
           "BASR " + basis + "\n"
           "!\n"
           "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      C1      C2      C3\n"
           "!     C4     C5     C6     C7     C8     C9    MagPh\n"
           "Mn1    MMN2   1  1 0.00000 0.00000 0.00000 0.50000 1.00000   4.500   0.000   0.000\n"
           "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
           "     0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
           "      0.00    0.00    0.00    0.00    0.00    0.00     0.00\n"
           "!-------> Profile Parameters for Pattern #  1\n"
           "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
           "  0.2000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
           "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
           "!       U         V          W           X           Y        GauSiz   LorSiz Size-Model\n"
           "   0.200000  -0.300000   0.200000   0.000000   0.000000   0.000000   0.000000    0\n"
           "       0.000     0.000     0.000     0.000     0.000     0.000     0.000\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   4.445000   4.445000   4.445000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
           "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00\n"
           "! Propagation vectors:\n"
           "   0.5000000   0.5000000   0.5000000          Propagation Vector  1\n"
           "    0.000000    0.000000    0.000000\n";
  };
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path("magnetic.pcr"));
  text = text.substr(0, text.find("!-------------------------------------------------------------------------------\n"));
  text.replace(text.find("   1   5   1   0"), 16, "   1   5   2   0");
  const std::string refined = "       2    !Number of refined parameters";
  text.replace(text.find(refined), refined.size(), "       0    !Number of refined parameters");
  ASSERT_EQ(read_text(text + phase(1, "  1.0 0.0 0.0") + phase(2, "  0.0 0.0 1.0")), 0) << error_report();
  ASSERT_EQ(Job_Options.Nph, 2);
  EXPECT_EQ(Phases(2).Ireps, 1);
  const auto& b = Irrep_Basis.Bas_Real;
  EXPECT_FLOAT_EQ(b(1, 1, 1)[0], 1.0f) << "phase 1 keeps its representation";
  EXPECT_FLOAT_EQ(b(1, 1, 1)[2], 0.0f);
  EXPECT_FLOAT_EQ(b(1, 2, 1)[2], 1.0f) << "phase 2 takes the next representation";
  EXPECT_FLOAT_EQ(b(1, 2, 1)[0], 0.0f);
  // a later job without basis functions sees none of them, nor does the one after it
  const auto zero = [](const latx::barray3<vec3<float>>& t) {
    return std::all_of(t.begin(), t.end(), [](const vec3<float>& v) { return v == vec3<float>{}; });
  };
  for (int job = 1; job <= 2; ++job) {
    ASSERT_EQ(read_fixture("nuclear.pcr"), 0) << error_report();
    EXPECT_TRUE(zero(Irrep_Basis.Bas_Real)) << job;
    EXPECT_TRUE(zero(Irrep_Basis.Bas_Imag)) << job;
  }
  // nor does a job after a copy of the basis was put back in place of a later
  // job's (as the editor gives its model back after a file it could not take)
  ASSERT_EQ(read_text(text + phase(1, "  1.0 0.0 0.0") + phase(2, "  0.0 0.0 1.0")), 0) << error_report();
  const Irrep_Basis_Type kept = Irrep_Basis;
  ASSERT_EQ(read_fixture("nuclear.pcr"), 0) << error_report();
  Irrep_Basis = kept;
  EXPECT_FLOAT_EQ(Irrep_Basis.Bas_Real(1, 2, 1)[2], 1.0f);
  ASSERT_EQ(read_fixture("nuclear.pcr"), 0) << error_report();
  EXPECT_TRUE(zero(Irrep_Basis.Bas_Real));
  EXPECT_TRUE(zero(Irrep_Basis.Bas_Imag));
}

// The values that the rules of the reading may replace keep what the file gave,
// and the rules of the writer's check make of it what the reading made: for
// every fixture, the file's Ls2, Irf, Pr1 to Pr3 and Shape1 give the model's. In
// the magnetic job the rules replace four of them (the plotted pattern's Ls2 0,
// the magnetic phase's Irf 0 and direction 0 0 0, profile 5's Shape1 0); in the
// Laue job its Ls2, marked 4 after it was put to 0 for the integrated phase.
TEST_F(Control_Reader, ValuesReplacedByTheRulesOfTheReadingKeepWhatTheFileGave) {
  copy_fixtures({"multi_n.dat", "multi_x.xy", "tof.irf", "laue_1.int", "laue_2.int"});
  for (const char* fixture : {"nuclear.pcr", "multi.pcr", "tof.pcr", "magnetic.pcr", "molecule.pcr", "operators.pcr",
                              "restraints.pcr", "special.pcr", "modes.pcr", "mixed.pcr", "magnetic_lines.pcr",
                              "laue.pcr", "annealing.pcr", "domains.pcr", "broadening.pcr", "backgrounds.pcr"}) {
    ASSERT_EQ(read_fixture(fixture), 0) << fixture << "\n" << error_report();
    ASSERT_TRUE(Job_Options.Dum_In_File.value && Job_Options.Ias_In_File.value) << fixture;
    EXPECT_EQ(control_reader::Dum_As_Read(*Job_Options.Dum_In_File.value), Job_Options.Dum) << fixture;
    EXPECT_EQ(control_reader::Ias_As_Read(*Job_Options.Ias_In_File.value), Job_Options.Ias) << fixture;
    if (Head.W_PAT_In_File.value) {
      EXPECT_EQ(control_reader::W_PAT_As_Read(*Head.W_PAT_In_File.value),
                std::vector<float>(&Head.W_PAT(1), &Head.W_PAT(1) + rd::NUM_PATT))
          << fixture;
    }
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      const Pattern_Type& pat = Patterns(p);
      if (pat.Wdt_In_File.value) {
        EXPECT_EQ(control_reader::Wdt_As_Read(*pat.Wdt_In_File.value), pat.Wdt) << fixture << " " << p;
        EXPECT_EQ(control_reader::muR2_As_Read(p, *pat.muR2_In_File.value), pat.muR(2)) << fixture << " " << p;
      }
      ASSERT_TRUE(pat.Ls2_In_File.value) << fixture << " " << p;
      EXPECT_EQ(control_reader::Ls2_As_Read(p, *pat.Ls2_In_File.value), pat.Ls2) << fixture << " " << p;
    }
    for (int k = 1; k <= Job_Options.Nph; ++k)
      for (int p = 1; p <= rd::NUM_PATT; ++p) {
        const Phase_Pattern_Type& kp = Phase_Patterns(k, p);
        const std::string where = std::string(fixture) + " phase " + std::to_string(k) + " pattern " + std::to_string(p);
        if (kp.Irf_In_File.value) {
          EXPECT_EQ(control_reader::Irf_As_Read(k, p, *kp.Irf_In_File.value), kp.Irf) << where;
        }
        if (kp.Brind_In_File.value) {
          EXPECT_EQ(control_reader::Brind_As_Read(*kp.Brind_In_File.value), kp.Brind) << where;
        }
        if (kp.Jtyp_In_File.value) {
          EXPECT_EQ(control_reader::Jtyp_As_Read(k, p, *kp.Jtyp_In_File.value), kp.Jtyp) << where;
        }
        if (kp.Pr_In_File.value) {
          EXPECT_EQ(control_reader::Pr_As_Read(*kp.Pr_In_File.value),
                    (std::array<float, 3>{kp.PO_Axis(1, 1), kp.PO_Axis(2, 1), kp.PO_Axis(3, 1)}))
              << where;
        }
        if (kp.Shape1_In_File.value) {
          EXPECT_EQ(control_reader::Shape1_As_Read(k, p, *kp.Shape1_In_File.value), kp.Prof_Par(17)) << where;
        }
        EXPECT_EQ(kp.Irf_In_File.value.has_value(), kp.Cont != 0) << where;
      }
    if (std::string(fixture) == "magnetic.pcr") {
      const Phase_Pattern_Type& magnetic = Phase_Patterns(1, 1);
      EXPECT_EQ(*Patterns(1).Ls2_In_File.value, 0);
      EXPECT_EQ(Patterns(1).Ls2, 4);
      EXPECT_EQ(*magnetic.Irf_In_File.value, 0);
      EXPECT_EQ(magnetic.Irf, -1);
      EXPECT_EQ(*magnetic.Pr_In_File.value, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
      EXPECT_FLOAT_EQ(magnetic.PO_Axis(3, 1), 1.0f);
      EXPECT_EQ(*magnetic.Shape1_In_File.value, 0.0f);
      EXPECT_FLOAT_EQ(magnetic.Prof_Par(17), 1.0e-5f);
    }
    if (std::string(fixture) == "multi.pcr") {
      // weights 2 and 6, made 0.25 and 0.75; the Wdt 2 of the neutrons made 3, the X-rays' 2nd-muR 0 their
      // muR and the phase's Brind 0 in the neutron pattern 1
      EXPECT_EQ(*Head.W_PAT_In_File.value, (std::vector<float>{2.0f, 6.0f}));
      EXPECT_FLOAT_EQ(Head.W_PAT(2), 0.75f);
      EXPECT_EQ(*Patterns(1).Wdt_In_File.value, 2.0f);
      EXPECT_FLOAT_EQ(Patterns(1).Wdt, 3.0f);
      EXPECT_EQ(*Patterns(2).muR2_In_File.value, 0.0f);
      EXPECT_FLOAT_EQ(Patterns(2).muR(2), 1.2f);
      EXPECT_EQ(*Phase_Patterns(1, 1).Brind_In_File.value, 0.0f);
      EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Brind, 1.0f);
    }
    if (std::string(fixture) == "laue.pcr") {
      EXPECT_EQ(*Patterns(1).Ls2_In_File.value, 0);
      EXPECT_EQ(Patterns(1).Ls2, 4);
    }
  }
}
