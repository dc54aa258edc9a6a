// The cost that Thermex minimises: a weighted sum of up to twelve partial
// costs over the structure of the run (thermex_state), chosen and weighted by
// the OPTI line of the CFL file:
//   C0 f2obs-f2cal, C1 fobs-fcal: agreement with observed structure factors;
//   C2 dis-restr, C3 ang-restr, C4 tor-restr: distance, angle, torsion restraints;
//   C5 bond-valence, C6 bvs_coulomb: bond-valence sums, with the Coulomb energy;
//   C7 fofc-powder: groups of overlapping powder reflections;
//   C8 coordination, C9 anti_bump: coordination numbers, short-distance repulsion;
//   C10 powder_profile, C11 powder_wprofile: the points of a powder profile.
// General_Cost_Function puts a state vector into the atoms and evaluates the
// active costs; after a move of one parameter only what depends on the atom
// that owns it is recomputed.
//
// State: the records below, filled by Readn_Set_CostFunctPars; CostFun_Error
// / CostFun_Message report a failed set-up.
#ifndef THERMEX_COSTS_H
#define THERMEX_COSTS_H

#include <span>
#include <string>

#include "latx_bond_valence.h"
#include "latx_bounded_array.h"
#include "latx_structure_files.h"

namespace thermex_costs {

// ---------------------------------------------------------------- cost state

inline latx::barray1<int> Cost_Flags{latx::bounds{0, 11}};      // 1 active
inline latx::barray1<float> Cost_Weights{latx::bounds{0, 11}};  // normalised to a sum of 1
inline latx::barray1<float> Cost_Values{latx::bounds{0, 11}};   // value at the last evaluation
inline float Coord_Dmax = 3.2f;       // largest distance of the coordination record
inline float Coord_Norm = 0.0f;       // 100 / sum of the expected coordinations
inline float Bvs_Tolerance = 20.0f;   // percent, from a TOL line
inline bool Bvs_Tolerance_Given = false;
inline std::string Radiation_Code = "NUC";
inline float Sf_Wavelength = 0.0f;
inline int Max_Coor = 0;
inline int Anti_Bump_Count = 0;
inline latx::barray1<std::string> Anti_Bump_Species1;  // 2 characters
inline latx::barray1<std::string> Anti_Bump_Species2;
inline latx::barray1<float> Anti_Bump_Dmin;
inline latx::barray1<int> Anti_Bump_Power;
inline latx_bond_valence::BVS_Atom_List_Type Bvs_Atoms;
inline bool CostFun_Error = false;
inline std::string CostFun_Message(132, ' ');
inline float Scale_Factor = 1.0f;     // last scale between calculated and observed values
inline int Changed_Atom = 0;          // owner of the only parameter changed in the last evaluation

// Expected and calculated coordination in the free variables of an atom (slots 4 and 3).
inline constexpr std::size_t expected_coordination_slot = 3;
inline constexpr std::size_t calculated_coordination_slot = latx_bond_valence::coordination_slot;

// ------------------------------------------------------------------ set-up

// Fills the cost state from the lines of the CFL file; the structure is read before.
void Readn_Set_CostFunctPars(const latx_structure_files::File_List_Type& lines);
// The active costs and their weights.
void Write_CostFunctPars(int unit);
// The final value of each active cost.
void Write_FinalCost(int unit);

// ------------------------------------------------------------- the costs

// The weighted sum of the active costs of the configuration v (refinable parameters 1..n in v[0..n-1]).
void General_Cost_Function(std::span<const float> v, float& cost);

void Cost_F2obs_F2cal(float& cost);
void Cost_Fobs_Fcal(float& cost);
void Cost_FoFc_Powder(float& cost);
void Cost_Powder_Profile(float& cost);
void Cost_Dis_Restr(float& cost);
void Cost_Dis_Restr_Atom(int atom, float& cost);
void Cost_Ang_Restr(float& cost);
void Cost_Ang_Restr_Atom(int atom, float& cost);
void Cost_Tor_Restr(float& cost);
void Cost_Tor_Restr_Atom(int atom, float& cost);
void Cost_Coordination(float& cost);
void Cost_Anti_Bump(float& cost);

}  // namespace thermex_costs

#endif
