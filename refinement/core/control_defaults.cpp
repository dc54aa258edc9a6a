// The reset of the control-file model, step by step.
#include "control_defaults.h"

#include <complex>
#include <string>

#include "control_model.h"
#include "run_files.h"
#include "work_arrays.h"

namespace control_defaults {

namespace {

using namespace control_model;
namespace wa = work_arrays;

// Slots of the starting profile.
constexpr int Scale_Slot = 1, U_Slot = 3, V_Slot = 4, W_Slot = 5, X_Slot = 15;

// T is deduced from both arguments and must come out the same, so the value has to be written in
// the array's exact element type, as in std::int64_t{0} or 0.0f.
template <class T, int Rank>
void clear(latx::bounded_array<T, Rank>& a, const T& value) {
  // An array that is not allocated is skipped; one that is allocated keeps its size and storage
  // and only its elements change.
  if (a.allocated()) a.fill(value);
}

void reset_restraints(Phase_Type& phase) {
  phase.Dist_Restraints.clear();
  phase.Ang_Restraints.clear();
  // The moment records are blanked field by field instead of being cleared, because Mom_Value must
  // survive the reset.
  phase.Mom_Restraints.for_each_made([](Mom_Restraint_Type& r) {
    r.Mom_Key.assign(r.Mom_Key.size(), ' ');
    r.Mom_Sigma = 0.0f;
  });
}

// Repeats the initialisers of Phase_Type, so a default changed there must be changed here too:
// this step runs after the records are made fresh and would overwrite it.
void reset_bond_valence(Phase_Type& phase) {
  phase.Max_dst = Standard_Max_dst;
  phase.Max_ang = 0.0f;
  phase.BVS_Key.assign(phase.BVS_Key.size(), ' ');
  phase.N_cations = 0;
  phase.N_anions = 0;
  phase.Tolerance = 0.0f;
  phase.Cation_Name.fill(std::string(4, ' '));
  phase.Anion_Name.fill(std::string(4, ' '));
}

void clear_work_arrays() {
  clear(wa::NAMPAR, std::string(wa::Name_Width, ' '));
  clear(wa::extraSXinfo, std::string(wa::Sx_Info_Width, ' '));
  // The fill is the character with code 1, neither a blank nor the digit '1'.
  clear(wa::Code_ph, '\x01');
  clear(wa::KR, std::int64_t{0});
  // The pointers in one braced list must share a type, so a list can group only arrays of equal
  // element type and rank.
  for (auto* a : {&wa::IWW, &wa::MLT, &wa::ICOD, &wa::IHKL, &wa::IREFS}) clear(*a, 0);
  for (auto* a : {&wa::BK, &wa::YC, &wa::Y, &wa::VAR, &wa::CORR, &wa::SIGM, &wa::FOBS, &wa::BSFA, &wa::ASFA,
                  &wa::DL_I, &wa::SL_I, &wa::BETI, &wa::ALFI, &wa::CCI, &wa::GGI, &wa::GAM, &wa::HALFG,
                  &wa::HALFL, &wa::FHASEN, &wa::FF, &wa::SOLUC, &wa::DERSTO, &wa::RJAC})
    clear(*a, 0.0f);
  clear(wa::Mhv, std::complex<float>{});
  clear(wa::REFS, 0.0f);
  clear(wa::SPEC_REF, false);
  for (auto* a : {&wa::HSS, &wa::TANN, &wa::TANN2, &wa::VALX, &wa::SVALX, &wa::DVX, &wa::VX, &wa::DERIV,
                  &wa::VLIM1, &wa::VLIM2, &wa::SHF})
    clear(*a, 0.0f);
  clear(wa::VL_Ch, false);
  for (auto* a : {&wa::IANA, &wa::JPOUT, &wa::NUMPAR, &wa::ILI}) clear(*a, 0);
}

}  // namespace

// The order matters: steps 4 and 5 write single values into records that steps 2 and 3 have
// replaced. If step 3 ran after step 5, for example, the starting scale 0.001 would be lost.
void Reset_Control_Defaults() {
  Reset_Job_Defaults();
  Reset_Pattern_Defaults();
  Reset_Phase_Defaults();
  Reset_Structure_Defaults();
  Reset_Parameter_Defaults();
  Reset_Calculation_State();
}

void Reset_Job_Defaults() {
  run_files::Run_Error_Flag = 0;
  run_files::Run_Error_Text.assign(run_files::Name_Width, ' ');
  Job_Options = Job_Options_Type{};
  Patterns.for_each_made([](Pattern_Type& p) {
    p.Ipr = p.Ppl = p.Ls1 = p.Ls2 = p.Ls3 = p.Hkl = p.Fou = p.Nsc = p.Ins = p.Ana = 0;
    p.Ioc = 1;
  });
  Form_Factors = Form_Factor_Type{};
  Phases.for_each_made([](Phase_Type& k) { k.Last_Prof_Slot = First_Further_Slot - 1; });
}

void Reset_Pattern_Defaults() {
  Patterns.clear();
  // Set after the clear, which would otherwise discard them; other patterns keep the initial
  // wavelengths of 0.
  Patterns(1).Lambda(1) = 1.54056f;
  Patterns(1).Lambda(2) = 1.54439f;
  Patterns(1).Lambda_Ratio(1) = 1.0f;
  Patterns(1).Lambda_Ratio(2) = 0.5f;
  // Copying from a fresh record keeps these values tied to the initialisers, such as Eps 0.1, and
  // leaves the other job options alone.
  const Job_Options_Type fresh;
  Job_Options.Eps = fresh.Eps;
  Job_Options.R_at = fresh.R_at;
  Job_Options.R_an = fresh.R_an;
  Job_Options.R_pr = fresh.R_pr;
  Job_Options.R_gl = fresh.R_gl;
  Job_Options.Plot_Pattern = fresh.Plot_Pattern;
}

void Reset_Phase_Defaults() {
  Phases.for_each_made([](Phase_Type& k) {
    // The assignment below replaces the whole phase, restraint table included, so the moment
    // values are set aside first and put back afterwards.
    latx::barray1<float> moment_values(Max_Soft_Restraints);
    for (int j = 1; j <= Max_Soft_Restraints; ++j) moment_values(j) = k.Mom_Restraints(j).Mom_Value;
    k = Phase_Type{};
    for (int j = 1; j <= Max_Soft_Restraints; ++j) k.Mom_Restraints(j).Mom_Value = moment_values(j);
  });
  Phase_Patterns.clear();
  Atoms.clear();
  for (Mag_Domain_Type& s : Mag_Domains) s = Mag_Domain_Type{};
  // The fresh record has Stored false, so the next reset skips the tables unless a value has been
  // stored again.
  if (Irrep_Basis.Stored) Irrep_Basis = Irrep_Basis_Type{};
  Vmode_Table.deallocate();
  Phase_MGp.clear();
}

void Reset_Structure_Defaults() {
  Phases.for_each_made([](Phase_Type& k) {
    reset_restraints(k);
    reset_bond_valence(k);
  });
  // Has to follow the clearing of Phase_Patterns in step 3, as a fresh record has Jtyp 0.
  Phase_Patterns(1, 1).Jtyp = 2;
  Corrections = Correction_Type{};
  clear(wa::SPEC_REF, false);
}

void Reset_Parameter_Defaults() {
  Phase_Patterns.for_each_made([](Phase_Pattern_Type& kp) {
    kp.Prof_Par.fill(0.0f);
    kp.Prof_Code.fill(0.0f);
    kp.Prof_Lcode.fill(0);
  });
  Patterns.for_each_made([](Pattern_Type& p) {
    p.Glb_Par.fill(0.0f);
    p.Glb_Code.fill(0.0f);
    p.Glb_Lcode.fill(0);
  });
  // Must come after the loop above, which would zero these values again.
  Put_Starting_Profile(1, 1);
  clear_work_arrays();
  Phases.for_each_made([](Phase_Type& k) { k.Furth_Name.fill(std::string(Further_Name_Width, ' ')); });
}

// Writes only slots 1, 3, 4, 5 and 15 and leaves the codes as they are; after step 5 these are 0,
// so the values start out fixed.
void Put_Starting_Profile(int k, int p) {
  latx::barray1<float>& start = Phase_Patterns(k, p).Prof_Par;
  start(Scale_Slot) = 0.001f;
  start(U_Slot) = 0.004133f;
  start(V_Slot) = -0.007618f;
  start(W_Slot) = 0.006255f;
  start(X_Slot) = 0.018961f;
}

// Assigning a fresh record also drops the done flags, so no cached moment or position of an
// earlier job passes as current.
void Reset_Calculation_State() { Calc = Calculation_State_Type{}; }

}  // namespace control_defaults
