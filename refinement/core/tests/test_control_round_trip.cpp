// Round trips of the control file: every fixture read, written, read again
// gives the same model, field by field; a file in the writer's layout is
// written back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codewords.h"
#include "control_model.h"
#include "control_reader.h"
#include "control_writer.h"
#include "latx_string_utilities.h"
#include "reader_test_support.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;
namespace rf = run_files;
namespace wa = work_arrays;
using namespace control_model;
using reader_test_support::error_report;
using reader_test_support::read_file;

namespace {

// The whole model as the reader leaves it.
struct Model {
  Head_Type head;
  Job_Options_Type job;
  Search_Type search;
  Sxtal_Type sxtal;
  // The decltype members take their type from the model's own variables, so a change of type there
  // needs no edit here.
  decltype(Lin_Restraints) lin;
  decltype(Patterns) patterns;
  decltype(Pattern_Inputs) inputs;
  decltype(Phases) phases;
  decltype(Phase_Patterns) phase_patterns;
  decltype(Atoms) atoms;
  latx::barray1<Mag_Domain_Type> domains;
  Form_Factor_Type form_factors;
  Irrep_Basis_Type basis;
  latx::barray2<Vmode_Type> vmodes;
  decltype(Phase_MGp) magnetic_groups;
  int npatt = 0;
  decltype(rf::Data_File_Name) data_files;
  latx::barray1<std::string> data_exts;
  decltype(rf::Resolution_File_Name) irf_files;
  latx::barray1<std::string> nampar;
  latx::barray1<int> ili, jpout, numpar;
  latx::barray1<float> vlim1, vlim2, dvx, vx;
  // Element p - 1 belongs to pattern p: the vector counts from 0, the patterns from 1.
  std::vector<latx::barray1<float>> weights;
  std::vector<bool> refine_weights;

  // The braces fill the members by position, so the list must keep the order of the declarations
  // above. Two neighbours of one type, such as VLIM1 and VLIM2, would change places without a
  // compile error. A new member needs its place in this list and a check in differences(), or a
  // loss of it in the round trip goes unseen.
  static Model taken() {
    Model m{Head, Job_Options, Search, Sxtal, Lin_Restraints, Patterns, Pattern_Inputs, Phases, Phase_Patterns, Atoms,
            Mag_Domains, Form_Factors, Irrep_Basis, Vmode_Table, Phase_MGp, rd::NUM_PATT, rf::Data_File_Name, rf::Data_File_Ext,
            rf::Resolution_File_Name, wa::NAMPAR, wa::ILI, wa::JPOUT, wa::NUMPAR, wa::VLIM1, wa::VLIM2, wa::DVX, wa::VX,
            {}, {}};
    // The weighting is held in one WGHT record per pattern, so its two fields are gathered here
    // into the vectors that the list above left empty.
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      m.weights.push_back(wa::WGHT(p).Wght_Coef);
      m.refine_weights.push_back(wa::WGHT(p).Wght_Refine);
    }
    return m;
  }
};

// The records in which two models differ, one per line.
std::string differences(const Model& a, const Model& b) {
  // The text stays empty when the models agree, so a test compares it with "" and a failure prints
  // the names of the records that differ.
  std::ostringstream out;
  const auto check = [&](bool same, const std::string& what) {
    if (!same) out << what << "\n";
  };
  check(a.head == b.head, "Head");
  check(a.job == b.job, "Job_Options");
  check(a.search == b.search && a.sxtal == b.sxtal, "Search, Sxtal");
  check(a.lin == b.lin, "Lin_Restraints");
  // The bounds here and below are the extents of the arrays of a, not the counts in use such as
  // npatt.
  for (int p = 1; p <= a.patterns.extent(1); ++p) {
    check(a.patterns(p) == b.patterns(p), "Patterns(" + std::to_string(p) + ")");
    check(a.inputs(p) == b.inputs(p), "Pattern_Inputs(" + std::to_string(p) + ")");
  }
  for (int k = 1; k <= a.phases.extent(1); ++k) {
    check(a.phases(k) == b.phases(k), "Phases(" + std::to_string(k) + ")");
    // Phase_Patterns is indexed by phase, then pattern, hence the second extent for p.
    for (int p = 1; p <= a.phase_patterns.extent(2); ++p)
      check(a.phase_patterns(k, p) == b.phase_patterns(k, p),
            "Phase_Patterns(" + std::to_string(k) + ", " + std::to_string(p) + ")");
  }
  for (int i = 1; i <= a.atoms.extent(1); ++i) check(a.atoms(i) == b.atoms(i), "Atoms(" + std::to_string(i) + ")");
  for (int k = 1; k <= a.magnetic_groups.extent(1); ++k)
    check(a.magnetic_groups(k) == b.magnetic_groups(k), "Phase_MGp(" + std::to_string(k) + ")");
  check(a.domains == b.domains, "Mag_Domains");
  check(a.form_factors == b.form_factors, "Form_Factors");
  check(a.basis == b.basis && a.vmodes == b.vmodes, "Irrep_Basis, Vmode_Table");
  check(a.npatt == b.npatt && a.data_files == b.data_files && a.data_exts == b.data_exts && a.irf_files == b.irf_files,
        "run files");
  check(a.nampar == b.nampar && a.ili == b.ili && a.jpout == b.jpout && a.numpar == b.numpar && a.vlim1 == b.vlim1 &&
            a.vlim2 == b.vlim2 && a.dvx == b.dvx && a.vx == b.vx,
        "limits");
  // Comparing the vectors compares their lengths too, so models with different numbers of patterns
  // differ here as well as under "run files".
  check(a.weights == b.weights && a.refine_weights == b.refine_weights, "WGHT");
  return out.str();
}

class Control_Round_Trip : public reader_test_support::Reader_Test {
 protected:
  // Writes the model to a file through unit 1, as the refinement program rewrites its control file.
  static void write_control(const std::string& name) {
    // ASSERT macros can stand only in functions that return void, and a failure leaves just the
    // function it is in. The helpers of this class are void for that reason.
    ASSERT_EQ(runtime_units::open(1, name, {.status = "replace"}), 0);
    control_writer::Write_Control_File();
    // The unit is closed before anyone reads the file by name, so that the whole text is on disk
    // and unit 1 is free again.
    runtime_units::close(1);
    ASSERT_EQ(lsu::findfmt_error, 0) << error_report();
  }

  // Read, write, read: the same model; written again: the same bytes.
  void round_trip(const std::string& fixture) {
    // The fixture is copied into the scratch directory first, so the reading and writing work
    // beside the copy and not in the fixture directory.
    copy_fixtures({fixture.c_str()});
    round_trip_in_place(fixture);
  }
  // The same with a file already in the scratch directory.
  void round_trip_in_place(const std::string& fixture) {
    ASSERT_EQ(read_control(fixture), 0) << fixture << "\n" << error_report();
    // Calc is not part of Model and is set by hand: the chi-square just read becomes the current
    // one before each of the two writes, so both start from the value their own reading gave. A
    // previous value of 1.0e8 or more is not carried over.
    if (Head.Chi2_Previous < 1.0e8f) Calc.Chi2_Current = Head.Chi2_Previous;
    // The copy has to be taken before the next read, which fills the same global variables.
    const Model first = Model::taken();
    write_control("first.pcr");
    ASSERT_EQ(read_control("first.pcr"), 0) << fixture << "\n" << error_report() << read_file("first.pcr");
    const Model second = Model::taken();
    // On failure the message holds the differing records and the whole written file, since the
    // scratch copy may be gone by then.
    EXPECT_EQ(differences(first, second), "") << fixture << "\n" << read_file("first.pcr");
    if (Head.Chi2_Previous < 1.0e8f) Calc.Chi2_Current = Head.Chi2_Previous;
    write_control("second.pcr");
    // The two written files are compared with each other and not with the fixture, because a
    // fixture need not be in the writer's layout.
    EXPECT_EQ(read_file("second.pcr"), read_file("first.pcr")) << fixture;
  }
};

}  // namespace

// WithParamInterface adds the parameter to a class that is already a test fixture; TestWithParam
// would bring in a second testing::Test base.
class Fixture_Round_Trip : public Control_Round_Trip, public testing::WithParamInterface<const char*> {};

TEST_P(Fixture_Round_Trip, ReadWriteRead) {
  // The same five files are copied for each parameter. A new control file that needs another data
  // or resolution file must have it added here.
  copy_fixtures({"multi_n.dat", "multi_x.xy", "tof.irf", "laue_1.int", "laue_2.int"});
  round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Fixture_Round_Trip,
                         testing::Values("nuclear.pcr", "multi.pcr", "tof.pcr", "magnetic.pcr", "molecule.pcr",
                                         "operators.pcr", "restraints.pcr", "special.pcr", "modes.pcr", "mixed.pcr",
                                         "magnetic_lines.pcr", "laue.pcr", "annealing.pcr", "domains.pcr",
                                         "broadening.pcr", "backgrounds.pcr"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so the name
                           // is cut at the first dot: "tof.pcr" becomes "tof". Two fixtures that
                           // differ only after the dot would get the same name, which GoogleTest
                           // refuses.
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Cry -3 runs the annealing search as 3 does: its settings lines are read
// (they were taken for the next block), kept and written back.
TEST_F(Control_Round_Trip, NegativeSearchCodeReadsTheSearchSettings) {
  std::string text = read_file(reader_test_support::fixture_path("annealing.pcr"));
  const std::string job = "   0   5   1   0   0   0   0   0   0   0   0   0   0   2   3   0   0   0   0";
  // The line must match the fixture to the blank. Without this check a changed fixture would end
  // in an out_of_range exception from replace() instead of a clear failure.
  ASSERT_NE(text.find(job), std::string::npos);
  text.replace(text.find(job), job.size(), "   0   5   1   0   0   0   0   0   0   0   0   0   0   2  -3   0   0   0   0");
  reader_test_support::write_file("negative.pcr", text);
  round_trip_in_place("negative.pcr");
  // The last file read was first.pcr, so the values checked here have passed through the writer as
  // well as the reader.
  EXPECT_EQ(Job_Options.Cry, -3);
  EXPECT_FLOAT_EQ(Search.Accept, 0.2f);
  EXPECT_TRUE(Search.Accept_Neg);
  EXPECT_EQ(Search.Seed_Table[7], 1234);
  EXPECT_EQ(Job_Options.Nconfg, 30);
  EXPECT_EQ(Job_Options.N_Refined, 2);
}

// Two patterns weighted by WGHT lines: each keeps its own line, read back
// from the file the writer wrote.
TEST_F(Control_Round_Trip, EachWeightedPatternKeepsItsOwnWeightingLine) {
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  std::string text = read_file(reader_test_support::fixture_path("multi.pcr"));
  const std::string first = "   1   5  -5   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
  const std::string wght = "WGHT  0.1000   0.0000   0.0000   0.0000   0.0000   0.3333 refine";
  ASSERT_NE(text.find(first), std::string::npos);
  ASSERT_NE(text.find(wght), std::string::npos);
  // The seventh number of the line of pattern 1 goes from 0 to 3, so that this pattern has a WGHT
  // line to read too.
  text.replace(text.find(first), first.size(), "   1   5  -5   0   0   0   3   0   0   0   0   0   0   0  !-> Patt#: 1");
  // The new line goes in front of the old one, so pattern 1 takes 0.5, 0.25 and "fixed", while
  // pattern 2 keeps 0.1, 0.3333 and "refine". All three differ, so a swapped or shared record
  // would show.
  text.replace(text.find(wght), wght.size(),
               "WGHT  0.5000   0.0000   0.0000   0.0000   0.0000   0.2500 fixed\n" + wght);
  reader_test_support::write_file("two_weights.pcr", text);
  round_trip_in_place("two_weights.pcr");
  EXPECT_FLOAT_EQ(wa::WGHT(1).Wght_Coef(1), 0.5f);
  EXPECT_FLOAT_EQ(wa::WGHT(1).Wght_Coef(6), 0.25f);
  EXPECT_FALSE(wa::WGHT(1).Wght_Refine);
  EXPECT_FLOAT_EQ(wa::WGHT(2).Wght_Coef(1), 0.1f);
  EXPECT_TRUE(wa::WGHT(2).Wght_Refine);
}

TEST_F(Control_Round_Trip, SphericalMomentsOfAMagneticGroup) {
  std::string text = read_file(reader_test_support::fixture_path("magnetic_lines.pcr"));
  // Both texts are 20 characters long, so the columns after them stay in place; only the sign of
  // the 10 changes. If the line is not found, replace() throws and the test fails.
  text.replace(text.find("  10   0   2   0   0"), 20, " -10   0   2   0   0");
  reader_test_support::write_file("spherical.pcr", text);
  round_trip_in_place("spherical.pcr");
}

TEST_F(Control_Round_Trip, ExampleOfTheMainJob) {
  const std::string dir = std::string(SUITE_TEST_DATA) + "/../../../../examples/pbso4/";
  // The copies go to the working directory under the same names; overwrite_existing lets copy_file
  // succeed when one is already there.
  for (const char* name : {"pbso4.pcr", "PBSO4.CWN"})
    std::filesystem::copy_file(dir + name, name, std::filesystem::copy_options::overwrite_existing);
  lsu::assign_text(rf::codfil, "pbso4");
  ASSERT_EQ(read_control("pbso4.pcr"), 0) << error_report();
  // The name and the extension are kept apart in blank-padded texts, hence the two trims before
  // joining them.
  EXPECT_EQ(lsu::trim(rf::Data_File_Name(1)) + lsu::trim(rf::Data_File_Ext(1)), "PBSO4.CWN");
  EXPECT_EQ(Patterns(1).Ins, 12);
  EXPECT_FLOAT_EQ(Patterns(1).Lambda(1), 1.909f);
  EXPECT_EQ(Phases(1).Space_Group.SG_Num, 62);
  EXPECT_EQ(Phases(1).Nat, 5);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(2), 0.0f);  // y of S on the mirror
  // A file in the writer's layout is written back byte for byte.
  write_control("again.pcr");
  // Unlike round_trip_in_place, this compares the writer's output with the file that was read,
  // which holds only for a source already in the writer's layout.
  EXPECT_EQ(read_file("again.pcr"), read_file("pbso4.pcr"));
  round_trip_in_place("pbso4.pcr");
  // The refined parameters after the automatic numbering: as many as the distinct numbers the codewords carry.
  codewords::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0) << error_report();
  // A set, because several codewords may carry the same number: 1, 2, 2, 3 count as three
  // parameters.
  std::set<int> numbers;
  // Atoms are numbered on through the phases, so those of phase 1 are 1 to Nat without an offset.
  // A zero in the code lists is no parameter number and is left out.
  for (int a = 1; a <= Phases(1).Nat; ++a)
    for (const int n : Atoms(a).Atom_Lcode)
      if (n != 0) numbers.insert(n);
  for (const int n : Phase_Patterns(1, 1).Prof_Lcode)
    if (n != 0) numbers.insert(n);
  for (const int n : Patterns(1).Glb_Lcode)
    if (n != 0) numbers.insert(n);
  EXPECT_EQ(Job_Options.N_Refined, 5);  // the first stage: scale, zero point and three background terms
  EXPECT_EQ(static_cast<int>(numbers.size()), Job_Options.N_Refined);
  // The set is sorted, so rbegin gives the largest number. Five distinct positive numbers with 5
  // as the largest can only be 1 to 5, so the numbering has no gap.
  EXPECT_EQ(*numbers.rbegin(), Job_Options.N_Refined);
}
