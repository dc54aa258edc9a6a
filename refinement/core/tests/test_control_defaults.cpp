// The reset of the control-file model: every default as the model lists it,
// what a previous job leaves behind and what the reset keeps of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "work_arrays.h"

namespace cd = control_defaults;
namespace rf = run_files;
namespace wa = work_arrays;
namespace lsu = latx_string_utilities;
using namespace control_model;

namespace {

// A field: what a previous job left there, and its value after the reset.
struct Default_Case {
  // Label streamed into the failure message. All cases are checked in one loop, so this text is
  // what tells a failing field from the others.
  std::string field;
  // Writes a value that differs from the expected default. If the two were equal, the case would
  // pass even when the reset did not touch the field.
  std::function<void()> previous_job;
  // Reads the field when called, not when the case is built, so the same object can be asked after
  // the reset. Integers, flags and floats all convert to double, which lets one type hold every
  // case.
  std::function<double()> value;
  // Default after the reset, as a double: a flag that must be false is 0, a text that must be
  // blank is 1 (see blank), and a float default such as 0.1f is narrowed back before the
  // comparison.
  double expected;
};

// Texts count as 1 when blank.
double blank(const std::string& text) { return lsu::is_blank(text) ? 1.0 : 0.0; }

// Cases of single job options, plus a few phase fields whose defaults are not all zero. The
// lambdas need no captures because the model is reached through namespace-scope objects. Phase 16
// stands for a high phase index: its Last_Prof_Slot goes from 120 back to 97, not to 0.
std::vector<Default_Case> job_cases() {
  return {
      {"Run_Error_Flag", [] { rf::Run_Error_Flag = -1; }, [] { return rf::Run_Error_Flag; }, 0},
      {"Run_Error_Text", [] { lsu::assign_text(rf::Run_Error_Text, "old failure"); },
       [] { return blank(rf::Run_Error_Text); }, 1},
      {"Nph", [] { Job_Options.Nph = 5; }, [] { return Job_Options.Nph; }, 1},
      {"Pcr", [] { Job_Options.Pcr = 2; }, [] { return Job_Options.Pcr; }, 1},
      {"NCY", [] { Job_Options.NCY = 20; }, [] { return Job_Options.NCY; }, 1},
      {"NLI", [] { Job_Options.NLI = 3; }, [] { return Job_Options.NLI; }, 0},
      {"Sym", [] { Job_Options.Sym = 1; }, [] { return Job_Options.Sym; }, 0},
      {"Dum", [] { Job_Options.Dum = 3; }, [] { return Job_Options.Dum; }, 0},
      {"Ias", [] { Job_Options.Ias = 1; }, [] { return Job_Options.Ias; }, 0},
      {"Sho", [] { Job_Options.Sho = 1; }, [] { return Job_Options.Sho; }, 0},
      {"Cry", [] { Job_Options.Cry = 3; }, [] { return Job_Options.Cry; }, 0},
      {"Nre", [] { Job_Options.Nre = 4; }, [] { return Job_Options.Nre; }, 0},
      {"Mat", [] { Job_Options.Mat = 1; }, [] { return Job_Options.Mat; }, 0},
      {"Rpa", [] { Job_Options.Rpa = -1; }, [] { return Job_Options.Rpa; }, 0},
      {"Nconfg", [] { Job_Options.Nconfg = 9; }, [] { return Job_Options.Nconfg; }, 0},
      {"Nsolu", [] { Job_Options.Nsolu = 9; }, [] { return Job_Options.Nsolu; }, 0},
      {"Num_Ref", [] { Job_Options.Num_Ref = 9; }, [] { return Job_Options.Num_Ref; }, 0},
      {"Nscalef", [] { Job_Options.Nscalef = 9; }, [] { return Job_Options.Nscalef; }, 0},
      {"ISwap", [] { Job_Options.ISwap = 2; }, [] { return Job_Options.ISwap; }, 0},
      {"Var-Real/Imag", [] { Job_Options.Var_Real_Imag = 2; }, [] { return Job_Options.Var_Real_Imag; }, 0},
      {"Eps", [] { Job_Options.Eps = 0.5f; }, [] { return Job_Options.Eps; }, 0.1f},
      {"R_at", [] { Job_Options.R_at = 0.3f; }, [] { return Job_Options.R_at; }, 1},
      {"R_an", [] { Job_Options.R_an = 0.3f; }, [] { return Job_Options.R_an; }, 1},
      {"R_pr", [] { Job_Options.R_pr = 0.3f; }, [] { return Job_Options.R_pr; }, 1},
      {"R_gl", [] { Job_Options.R_gl = 0.3f; }, [] { return Job_Options.R_gl; }, 1},
      {"pattern to plot", [] { Job_Options.Plot_Pattern = 3; }, [] { return Job_Options.Plot_Pattern; }, 1},
      {"Codes_Decoded", [] { Job_Options.Codes_Decoded = true; }, [] { return Job_Options.Codes_Decoded; }, 0},
      {"N_Refined", [] { Job_Options.N_Refined = 12; }, [] { return Job_Options.N_Refined; }, 0},
      {"Last_Further_Slot of phase 16", [] { Phases(16).Last_Prof_Slot = 120; },
       [] { return Phases(16).Last_Prof_Slot; }, 97},
      {"Max_Amplitude of phase 16", [] { Phases(16).Max_Amplitude = 5; }, [] { return Phases(16).Max_Amplitude; }, 2},
      {"Max_dst(dist) of phase 16", [] { Phases(16).Max_dst = 3; }, [] { return Phases(16).Max_dst; }, 2.5},
      {"second value of the Max_dst line", [] { Phases(3).Max_ang = 10; }, [] { return Phases(3).Max_ang; }, 0},
  };
}

// Builds the same set of cases for patterns 1, 2 and 80, so a reset that handles just the first
// pattern, or stops early, fails with the pattern's number in the label. The patterns share their
// expected values except for the wavelengths and their ratios, where pattern 1 differs.
std::vector<Default_Case> pattern_cases() {
  // Grows while the two helper lambdas below append to it by reference. They are used within the
  // loop body that defines them, so their references to this vector and to the label suffix stay
  // valid.
  std::vector<Default_Case> cases;
  for (const int p : {1, 2, 80}) {
    const std::string of = " of pattern " + std::to_string(p);
    // Adds a case for an integer member chosen by pointer to member. The outer lambda may capture
    // by reference, but the two stored ones must copy the pattern number, the member pointer and
    // the previous value: they run after this function has returned. For example, Job of pattern
    // 80 is set to 0 and must come back as 2.
    const auto integer = [&](const char* name, int Pattern_Type::*field, int previous, int expected) {
      cases.push_back({name + of, [=] { Patterns(p).*field = previous; },
                       [=] { return Patterns(p).*field; }, double(expected)});
    };
    // The same for float members, with one previous value for all: -7 equals none of the defaults
    // passed below, so a member that is skipped by the reset shows up.
    const auto real = [&](const char* name, float Pattern_Type::*field, float expected) {
      cases.push_back({name + of, [=] { Patterns(p).*field = -7.0f; }, [=] { return Patterns(p).*field; },
                       double(expected)});
    };
    // These five have non-zero defaults, so clearing the whole pattern record to zero would not
    // satisfy them. Their previous values are given one by one to keep each different from its
    // default.
    integer("Job", &Pattern_Type::Job, 0, 2);
    integer("Npr", &Pattern_Type::Npr, 5, 7);
    integer("Prf", &Pattern_Type::Prf, 0, 1);
    integer("Ioc", &Pattern_Type::Ioc, 0, 1);
    integer("Iabscor", &Pattern_Type::Iabscor, 1, 2);
    // Integer switches whose default is 0, all starting from 4. The first entry is written as a
    // std::pair because it fixes the element type of the list; the plain braces after it are
    // converted to that type.
    for (auto [name, field] : {std::pair{"Nba", &Pattern_Type::Nba}, {"Nex", &Pattern_Type::Nex},
                               {"Nsc", &Pattern_Type::Nsc}, {"Nor", &Pattern_Type::Nor}, {"Iwg", &Pattern_Type::Iwg},
                               {"Ilo", &Pattern_Type::Ilo}, {"Res", &Pattern_Type::Res}, {"Ste", &Pattern_Type::Ste},
                               {"Uni", &Pattern_Type::Uni}, {"Cor", &Pattern_Type::Cor}, {"Anm", &Pattern_Type::Anm},
                               {"Ana", &Pattern_Type::Ana}, {"Ins", &Pattern_Type::Ins}, {"Ipr", &Pattern_Type::Ipr},
                               {"Ppl", &Pattern_Type::Ppl}, {"Ls1", &Pattern_Type::Ls1}, {"Ls2", &Pattern_Type::Ls2},
                               {"Ls3", &Pattern_Type::Ls3}, {"Hkl", &Pattern_Type::Hkl}, {"Fou", &Pattern_Type::Fou}})
      integer(name, field, 4, 0);
    // Unlike the wavelengths further down, these defaults hold for every pattern tested: Thmax
    // must be 150 in pattern 80 just as in pattern 1.
    real("Thmin", &Pattern_Type::Thmin, 1.0f);
    real("Step", &Pattern_Type::Step, 0.02f);
    real("Thmax", &Pattern_Type::Thmax, 150.0f);
    real("PSD", &Pattern_Type::PSD, 0);
    real("Sent0", &Pattern_Type::Sent0, 0);
    real("Bkpos", &Pattern_Type::Bkpos, 40.0f);
    real("Wdt", &Pattern_Type::Wdt, 8.0f);
    real("Cthm", &Pattern_Type::Cthm, 0.91f);
    real("AsyLim", &Pattern_Type::AsyLim, 0);
    real("Rpolarz", &Pattern_Type::Rpolarz, 0);
    real("factor of weighting scheme 1", &Pattern_Type::Var_Counts_Factor, 1.0f);
    // Selects the expected wavelengths and ratios, which are non-zero for pattern 1 alone among
    // the patterns tested.
    const bool first = p == 1;
    for (const int i : {1, 2}) {
      const std::string n = std::to_string(i);
      cases.push_back({"muR " + n + of, [=] { Patterns(p).muR(i) = 3; }, [=] { return Patterns(p).muR(i); }, 0});
      // With p = 1 the two entries must return to 1.54056 and 1.54439. With p = 2 or p = 80 both
      // must be 0, so copying the defaults of pattern 1 to the other patterns would fail here.
      cases.push_back({"Lambda" + n + of, [=] { Patterns(p).Lambda(i) = 0.7f; },
                       [=] { return Patterns(p).Lambda(i); }, first ? (i == 1 ? 1.54056f : 1.54439f) : 0.0f});
      // Follows the wavelengths: 1 and 0.5 for the two entries of pattern 1, and 0 for both
      // entries of the other patterns.
      cases.push_back({"intensity ratio " + n + of, [=] { Patterns(p).Lambda_Ratio(i) = 0.3f; },
                       [=] { return Patterns(p).Lambda_Ratio(i); }, first ? (i == 1 ? 1.0f : 0.5f) : 0.0f});
    }
    // A high index into the list rather than its first entry, so clearing a few leading regions is
    // not enough. The background point and the global code below are chosen in the same way.
    cases.push_back({"excluded region 30" + of, [=] { Patterns(p).Excl_High(30) = 90; },
                     [=] { return Patterns(p).Excl_High(30); }, 0});
    cases.push_back({"background point 277" + of, [=] { Patterns(p).Bck_Pos(277) = 90; },
                     [=] { return Patterns(p).Bck_Pos(277); }, 0});
    // This value has no member of its own: it is slot 1 of the pattern's global parameters, so the
    // case also covers the start of that array.
    cases.push_back({"Zero" + of, [=] { Patterns(p).Glb_Par(1) = 0.1f; }, [=] { return Patterns(p).Glb_Par(1); }, 0});
    cases.push_back({"global code 300" + of, [=] { Patterns(p).Glb_Code(300) = 31; },
                     [=] { return Patterns(p).Glb_Code(300); }, 0});
    cases.push_back({"Dtt1 instrument shift" + of, [=] { Patterns(p).Dtt1_Eff = 5; },
                     [=] { return Patterns(p).Dtt1_Eff; }, 0});
  }
  return cases;
}

// Cases of the phase records and, nested inside, of the records held for a phase in a pattern.
// Three phases and three patterns give nine combinations, and the pair of phase 1 and pattern 1 is
// the one with starting values of its own.
std::vector<Default_Case> phase_cases() {
  std::vector<Default_Case> cases;
  for (const int k : {1, 2, 16}) {
    const std::string of = " of phase " + std::to_string(k);
    // Integer members that go from 3 to 0 in each phase tested. The stored lambdas capture the
    // structured binding by value, which the language allows from C++20 on.
    for (auto [name, field] :
         {std::pair{"Nat", &Phase_Type::Nat}, {"Dis", &Phase_Type::Dis}, {"Ang", &Phase_Type::Ang},
          {"Mom_Restr", &Phase_Type::Mom_Restr}, {"Jbt", &Phase_Type::Jbt}, {"Isy", &Phase_Type::Isy},
          {"Str", &Phase_Type::Str}, {"Furth", &Phase_Type::Furth}, {"Nvk", &Phase_Type::Nvk},
          {"More", &Phase_Type::More}, {"Jvi", &Phase_Type::Jvi}, {"Jdi", &Phase_Type::Jdi}, {"Hel", &Phase_Type::Hel},
          {"Sol", &Phase_Type::Sol}, {"Mom", &Phase_Type::Mom}, {"Ter", &Phase_Type::Ter},
          {"N_Domains", &Phase_Type::N_Domains}, {"Nsym", &Phase_Type::Nsym}, {"Cen", &Phase_Type::Cen},
          {"Laue", &Phase_Type::Laue}, {"MagMat", &Phase_Type::MagMat}, {"DepMat", &Phase_Type::DepMat},
          {"Ireps", &Phase_Type::Ireps}, {"N_Bas", &Phase_Type::N_Bas}, {"ModS", &Phase_Type::ModS},
          {"Dom_Set", &Phase_Type::Dom_Set}, {"N_cations", &Phase_Type::N_cations}})
      cases.push_back({name + of, [=] { Phases(k).*field = 3; }, [=] { return Phases(k).*field; }, 0});
    cases.push_back({"ATZ" + of, [=] { Phases(k).ATZ = 3; }, [=] { return Phases(k).ATZ; }, 0});
    // For a text the case compares the result of blank, not the text itself: "PbSO4" gives 0
    // before the reset, and the expected 1 means that nothing but blanks is left.
    cases.push_back({"phase name" + of, [=] { lsu::assign_text(Phases(k).Phase_Name, "PbSO4"); },
                     [=] { return blank(Phases(k).Phase_Name); }, 1});
    cases.push_back({"command line 20" + of, [=] { lsu::assign_text(Phases(k).Cmd_Lines(20), "VARY xyz"); },
                     [=] { return blank(Phases(k).Cmd_Lines(20)); }, 1});
    cases.push_back({"symmetry line 7680" + of, [=] { lsu::assign_text(Phases(k).Sym_Lines(7680), "x,y,z"); },
                     [=] { return blank(Phases(k).Sym_Lines(7680)); }, 1});
    cases.push_back({"space-group symbol" + of, [=] { lsu::assign_text(Phases(k).SpG_Symbol, "P n m a"); },
                     [=] { return blank(Phases(k).SpG_Symbol); }, 1});
    cases.push_back({"cell text" + of, [=] { lsu::assign_text(Phases(k).Cell_Info, "# a cell"); },
                     [=] { return blank(Phases(k).Cell_Info); }, 1});
    // One member stands for the nested space-group record here; a multiplicity of 8 left from an
    // earlier job must drop to 0.
    cases.push_back({"space-group record" + of, [=] { Phases(k).Space_Group.Multiplicity = 8; },
                     [=] { return Phases(k).Space_Group.Multiplicity; }, 0});
    // From here the cases pick elements deep inside the arrays of a phase, such as row 384, column
    // 3. A loop with too small a bound or the wrong dimension would leave the old value there.
    cases.push_back({"propagation vector 384" + of, [=] { Phases(k).PVK(384, 3) = 0.5f; },
                     [=] { return Phases(k).PVK(384, 3); }, 0});
    cases.push_back({"cell transformation" + of, [=] { Phases(k).Cell_Transform(1, 1) = 1; },
                     [=] { return Phases(k).Cell_Transform(1, 1); }, 0});
    cases.push_back({"shift condition" + of, [=] { Phases(k).Shift_Cond(5, 10) = 2; },
                     [=] { return Phases(k).Shift_Cond(5, 10); }, 0});
    cases.push_back({"further parameter name 1703" + of, [=] { lsu::assign_text(Phases(k).Furth_Name(1703), "T11"); },
                     [=] { return blank(Phases(k).Furth_Name(1703)); }, 1});
    cases.push_back({"distance restraint" + of, [=] { Phases(k).Dist_Restraints(500).Dist_Value = 2; },
                     [=] { return Phases(k).Dist_Restraints(500).Dist_Value; }, 0});
    cases.push_back({"angle restraint label" + of, [=] { lsu::assign_text(Phases(k).Ang_Restraints(1).Ang_Label2, "O1"); },
                     [=] { return blank(Phases(k).Ang_Restraints(1).Ang_Label2); }, 1});
    // Checks the key of a moment restraint and no other member, because the reset does not clear
    // the whole record: WhatTheResetKeeps expects the value of such a restraint to survive.
    cases.push_back({"moment restraint key" + of, [=] { lsu::assign_text(Phases(k).Mom_Restraints(7).Mom_Key, "M"); },
                     [=] { return blank(Phases(k).Mom_Restraints(7).Mom_Key); }, 1});
    cases.push_back({"bond-valence cation" + of, [=] { lsu::assign_text(Phases(k).Cation_Name(16), "Pb+2"); },
                     [=] { return blank(Phases(k).Cation_Name(16)); }, 1});
    // The label suffix now names both indices, for instance " of phase 2 in pattern 80", since a
    // default can be right for one pair and wrong for another.
    for (const int p : {1, 2, 80}) {
      const std::string in = of + " in pattern " + std::to_string(p);
      for (auto [name, field] : {std::pair{"Cont", &Phase_Pattern_Type::Cont}, {"Irf", &Phase_Pattern_Type::Irf},
                                 {"Npr", &Phase_Pattern_Type::Npr}, {"Nsp_Ref", &Phase_Pattern_Type::Nsp_Ref},
                                 {"Ph_Shift", &Phase_Pattern_Type::Ph_Shift}})
        cases.push_back({name + in, [=] { Phase_Patterns(k, p).*field = 3; },
                         [=] { return Phase_Patterns(k, p).*field; }, 0});
      // The default depends on both indices: 2 for phase 1 in pattern 1, and 0 for phase 1 in
      // pattern 2 as well as for phase 2 in pattern 1.
      cases.push_back({"Jtyp" + in, [=] { Phase_Patterns(k, p).Jtyp = 3; }, [=] { return Phase_Patterns(k, p).Jtyp; },
                       k == 1 && p == 1 ? 2.0 : 0.0});
      cases.push_back({"RMuc" + in, [=] { Phase_Patterns(k, p).RMuc = 3; }, [=] { return Phase_Patterns(k, p).RMuc; }, 0});
      cases.push_back({"Pr3" + in, [=] { Phase_Patterns(k, p).PO_Axis(3, 1) = 1; },
                       [=] { return Phase_Patterns(k, p).PO_Axis(3, 1); }, 0});
      cases.push_back({"hkl file" + in, [=] { lsu::assign_text(Phase_Patterns(k, p).File_Hkl, "x.hkl"); },
                       [=] { return blank(Phase_Patterns(k, p).File_Hkl); }, 1});
      const bool start = k == 1 && p == 1;
      // Slot numbers of the profile parameters with their starting values. Slot 1800 is listed
      // with 0 to show that, even in the pair that has starting values, a slot far up the array is
      // cleared.
      const std::pair<const char*, std::pair<int, float>> starting[] = {
          {"Scale", {1, 0.001f}}, {"U", {3, 0.004133f}}, {"V", {4, -0.007618f}}, {"W", {5, 0.006255f}},
          {"X", {15, 0.018961f}}, {"slot 1800", {1800, 0.0f}}};
      for (const auto& [name, slot_value] : starting) {
        // Copies the slot and the value out of the table. The lambdas below then hold their own
        // slot number and do not depend on the table, which is gone when this pattern's iteration
        // ends.
        const auto [slot, value] = slot_value;
        // Each slot is overwritten with 9. For U, slot 3, the reset must give 0.004133 in phase 1
        // of pattern 1 and 0 in the other eight pairs.
        cases.push_back({std::string(name) + in, [=] { Phase_Patterns(k, p).Prof_Par(slot) = 9; },
                         [=] { return Phase_Patterns(k, p).Prof_Par(slot); }, start ? value : 0.0f});
        // The code of a slot is expected to be 0 even where its parameter has a starting value, so
        // a default is never refined until the user's file asks for it.
        cases.push_back({std::string("code of ") + name + in, [=] { Phase_Patterns(k, p).Prof_Code(slot) = 41; },
                         [=] { return Phase_Patterns(k, p).Prof_Code(slot); }, 0});
      }
    }
  }
  return cases;
}

// Cases of the atoms, form factors, corrections, magnetic domains and working cell. Most defaults
// are 0 or blank, but the intensity-correction switch and table return to 1, so filling everything
// with zeros would fail on those two.
std::vector<Default_Case> structure_cases() {
  return {
      {"parameter of atom 830", [] { Atoms(830).Atom_Par(64) = 1; }, [] { return Atoms(830).Atom_Par(64); }, 0},
      {"code of atom 1", [] { Atoms(1).Atom_Code(1) = 21; }, [] { return Atoms(1).Atom_Code(1); }, 0},
      {"parameter number of atom 1", [] { Atoms(1).Atom_Lcode(5) = 2; }, [] { return Atoms(1).Atom_Lcode(5); }, 0},
      {"label of atom 830", [] { lsu::assign_text(Atoms(830).Atom, "O10"); }, [] { return blank(Atoms(830).Atom); }, 1},
      {"comment of atom 2", [] { lsu::assign_text(Atoms(2).Atom_Comment, "# conn"); },
       [] { return blank(Atoms(2).Atom_Comment); }, 1},
      {"N_t of atom 3", [] { Atoms(3).N_t = 2; }, [] { return Atoms(3).N_t; }, 0},
      {"SASH count", [] { Form_Factors.Sash_Count = 4; }, [] { return Form_Factors.Sash_Count; }, 0},
      {"SASH kind 50", [] { lsu::assign_text(Form_Factors.Sash(50).kind, "ylmp"); },
       [] { return blank(Form_Factors.Sash(50).kind); }, 1},
      {"orbital count", [] { Form_Factors.Orbital_Count = 4; }, [] { return Form_Factors.Orbital_Count; }, 0},
      {"orbital frame text", [] { lsu::assign_text(Form_Factors.Orbital(1).Local_Frame_Text, "1 2 Fe1"); },
       [] { return blank(Form_Factors.Orbital(1).Local_Frame_Text); }, 1},
      {"intensity-correction switch 160", [] { Corrections.Cor_Switch(160) = 0; },
       [] { return Corrections.Cor_Switch(160); }, 1},
      {"intensity-correction table", [] { Corrections.Cor_Table(150, 160) = 0.5f; },
       [] { return Corrections.Cor_Table(150, 160); }, 1},
      {"domains of set 3", [] { Mag_Domains(3).N_Dom = 4; }, [] { return Mag_Domains(3).N_Dom; }, 0},
      {"population code", [] { Mag_Domains(1).Pop_Code(2, 24) = 31; }, [] { return Mag_Domains(1).Pop_Code(2, 24); }, 0},
      {"working cell", [] { Calc.Cell_Work(6) = 120; }, [] { return Calc.Cell_Work(6); }, 0},
      {"reciprocal metric", [] { Calc.Metric_Coefficients(1, 3) = 0.2f; },
       [] { return Calc.Metric_Coefficients(1, 3); }, 0},
  };
}

// The model lives in namespace-scope objects shared by the tests, and this fixture does not reset
// them beforehand. Each test therefore calls the reset itself or sets the values that it checks.
class Control_Defaults : public testing::Test {
 protected:
  // Runs after a failed assertion too. It releases what a test allocated, so the next one starts
  // without work arrays, which AllocatedWorkArraysAreCleared relies on for its first reset.
  void TearDown() override { wa::Deallocate_Work_Arrays(); }
};

}  // namespace

// Works in three passes over the full list: spoil all fields, reset once, then compare all fields.
// EXPECT rather than ASSERT lets one run report every wrong field.
TEST_F(Control_Defaults, EveryFieldGetsItsDefault) {
  std::vector<Default_Case> cases = job_cases();
  // The loop variable is a pointer to function, as the three builders share one signature. Each
  // builder is called once, and its cases are moved out of the temporary vector, which lives until
  // the inner loop ends.
  for (auto* more : {pattern_cases, phase_cases, structure_cases})
    for (Default_Case& c : more()) cases.push_back(std::move(c));
  // All fields are spoiled before the single reset, which imitates a finished job. Resetting after
  // each case would hide a default that is computed from another field still holding its old
  // value.
  for (const Default_Case& c : cases) c.previous_job();
  cd::Reset_Control_Defaults();
  // Both sides are narrowed to float because the model stores floats: 0.1f widened to double is
  // not 0.1, but it returns exactly when narrowed again. EXPECT_FLOAT_EQ then allows four units in
  // the last place.
  for (const Default_Case& c : cases) EXPECT_FLOAT_EQ(float(c.value()), float(c.expected)) << c.field;
}

// The counterpart of the previous test: these values must survive a full reset. A reset that
// replaced whole structures with fresh ones would pass the default cases but fail here.
TEST_F(Control_Defaults, WhatTheResetKeeps) {
  run_dimensions::NUM_PATT = 3;
  lsu::assign_text(Head.Title, "PbSO4 D1A");
  // The flag is set to 0 for one pattern, so the check sees whether the reset preserves the choice
  // of patterns in use.
  Head.Patt_Flag(2) = 0;
  Head.W_PAT(3) = 0.25f;
  Head.Chi2_Previous = 3.5f;
  lsu::assign_text(rf::codfil, "pbso4");
  lsu::assign_text(rf::Data_File_Name(1), "pbso4_d1a");
  lsu::assign_text(rf::Data_File_Ext(1), ".dat");
  lsu::assign_text(rf::Resolution_File_Name(2), "d1a.irf");
  lsu::assign_text(Pattern_Inputs(2).Spr_File, "pbso4.spr");
  // Entry 4 lies beyond the three patterns set above, so the check also covers an input that does
  // not belong to a current pattern.
  Pattern_Inputs(4).Lambda_min = 0.8f;
  Search.T_ini = 500.0f;
  Search.NumTemps = 20;
  Search.Seed_Random = 12345;
  Sxtal.Lambda_Sx = 0.84f;
  lsu::assign_text(Lin_Restraints(3).Lin_Id, "occ_sum");
  // Value and sigma belong to the same restraint but are treated differently: after the reset the
  // value must still be 4.5 while the sigma must be 0.
  Phases(2).Mom_Restraints(5).Mom_Value = 4.5f;
  Phases(2).Mom_Restraints(5).Mom_Sigma = 0.1f;

  cd::Reset_Control_Defaults();

  EXPECT_EQ(run_dimensions::NUM_PATT, 3);
  // trim removes the trailing blanks of the stored text, so the comparison is on the content and
  // not on the width of the field.
  EXPECT_EQ(lsu::trim(Head.Title), "PbSO4 D1A");
  EXPECT_EQ(Head.Patt_Flag(2), 0);
  EXPECT_EQ(Head.W_PAT(3), 0.25f);
  EXPECT_EQ(Head.Chi2_Previous, 3.5f);
  EXPECT_EQ(lsu::trim(rf::codfil), "pbso4");
  EXPECT_EQ(lsu::trim(rf::Data_File_Name(1)), "pbso4_d1a");
  EXPECT_EQ(lsu::trim(rf::Data_File_Ext(1)), ".dat");
  EXPECT_EQ(lsu::trim(rf::Resolution_File_Name(2)), "d1a.irf");
  EXPECT_EQ(lsu::trim(Pattern_Inputs(2).Spr_File), "pbso4.spr");
  EXPECT_EQ(Pattern_Inputs(4).Lambda_min, 0.8f);
  EXPECT_EQ(Search.T_ini, 500.0f);
  EXPECT_EQ(Search.NumTemps, 20);
  EXPECT_EQ(Search.Seed_Random, 12345);
  EXPECT_EQ(Sxtal.Lambda_Sx, 0.84f);
  EXPECT_EQ(lsu::trim(Lin_Restraints(3).Lin_Id), "occ_sum");
  EXPECT_EQ(Phases(2).Mom_Restraints(5).Mom_Value, 4.5f);
  EXPECT_EQ(Phases(2).Mom_Restraints(5).Mom_Sigma, 0.0f);
  // The reset keeps NUM_PATT, as checked above, and the fixture does not restore it, so the test
  // sets it to 1 itself for the tests that follow.
  run_dimensions::NUM_PATT = 1;
}

TEST_F(Control_Defaults, AllocatedWorkArraysAreCleared) {
  cd::Reset_Control_Defaults();  // nothing allocated: nothing to clear
  // The sizes must be set before the allocation that uses them. They are kept small and different
  // from each other, so that the writes below can address the far ends of the arrays: point 10 of
  // pattern 2, reflection 5, parameter 4.
  run_dimensions::MaxPOINT = 10;
  run_dimensions::MaxREFLX = 5;
  run_dimensions::MaxPARAM = 4;
  run_dimensions::MaxOVERL = 3;
  run_dimensions::NUM_PATT = 2;
  wa::Allocate_Work_Arrays();
  lsu::assign_text(wa::NAMPAR(4), "Scale_ph1_pat1");
  wa::Set_Sx_Info(5, 2, "extra");
  // Set to 3 because the cleared value of this array is 1, not 0. Zeroing the memory would be as
  // wrong as leaving the 3.
  wa::Set_Phase_Code(5, 80, 3);
  wa::Y(10, 2) = 5.0f;
  wa::VAR(10, 2) = 5.0f;
  // Index 0 is a valid element of this array, so a clearing loop that starts at 1 would leave the
  // 1.0 behind.
  wa::VALX(0) = 1.0f;
  wa::RJAC(4, 4) = 2.0f;
  wa::SPEC_REF(1, 1) = true;
  wa::VL_Ch(2) = true;
  wa::ILI(3) = 3;
  wa::Mhv(3, 5) = {1.0f, 2.0f};
  wa::REFS(5, 6, 2) = 3.0f;
  // This array and the weighting coefficient below are given values for the opposite reason: the
  // reset must leave them as they are.
  wa::TXV(10, 2) = 7.0f;
  wa::WGHT(2).Wght_Coef(1) = 0.1f;

  cd::Reset_Control_Defaults();

  // Compared at full width, without trim: the entry must still be exactly 20 characters, all
  // blank. The reflection text below is checked in the same way with 60.
  EXPECT_EQ(wa::NAMPAR(4), std::string(20, ' '));
  EXPECT_EQ(wa::Sx_Info(5, 2), std::string(60, ' '));
  EXPECT_EQ(wa::Phase_Code(5, 80), 1);
  EXPECT_EQ(wa::Y(10, 2), 0.0f);
  EXPECT_EQ(wa::VAR(10, 2), 0.0f);
  EXPECT_EQ(wa::VALX(0), 0.0f);
  EXPECT_EQ(wa::RJAC(4, 4), 0.0f);
  EXPECT_FALSE(wa::SPEC_REF(1, 1));
  EXPECT_FALSE(wa::VL_Ch(2));
  EXPECT_EQ(wa::ILI(3), 0);
  // A default-constructed complex number is 0 + 0i, so both parts of the stored {1, 2} must be
  // cleared.
  EXPECT_EQ(wa::Mhv(3, 5), std::complex<float>());
  EXPECT_EQ(wa::REFS(5, 6, 2), 0.0f);
  EXPECT_EQ(wa::TXV(10, 2), 7.0f);                 // the scattering variable stays
  EXPECT_EQ(wa::WGHT(2).Wght_Coef(1), 0.1f);       // and the weighting lines
  run_dimensions::NUM_PATT = 1;
}

// Separates the job group from the full reset. The complete reset comes first to give a known
// state, then fields of both groups are changed and only the job group is reset.
TEST_F(Control_Defaults, TheJobGroupAlone) {
  cd::Reset_Control_Defaults();
  Patterns(7).Ipr = 3;
  Patterns(7).Ioc = 0;
  // Differs from the default of 2 on purpose. Still finding 0 afterwards shows that the call left
  // this member alone, although it resets Ipr and Ioc of the same pattern.
  Patterns(7).Job = 0;
  Phases(4).Last_Prof_Slot = 101;
  Job_Options.Nph = 3;
  rf::Run_Error_Flag = -1;
  Form_Factors.Sash_Count = 2;
  cd::Reset_Job_Defaults();
  EXPECT_EQ(Patterns(7).Ipr, 0);
  EXPECT_EQ(Patterns(7).Ioc, 1);
  EXPECT_EQ(Patterns(7).Job, 0);  // the pattern group is step 2's
  // The job group reaches into the phases as well: 101 goes back to 97, the same default that the
  // full reset gives.
  EXPECT_EQ(Phases(4).Last_Prof_Slot, 97);
  EXPECT_EQ(Job_Options.Nph, 1);
  EXPECT_EQ(rf::Run_Error_Flag, 0);
  EXPECT_EQ(Form_Factors.Sash_Count, 0);
}
