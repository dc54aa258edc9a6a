// The cost of one configuration of a phase in the simulated-annealing search:
// the calculated intensities of the phase's reflections by the value-only
// structure factors, optionally rescaled so that calculated and observed
// totals agree, compared with the observations as an agreement factor in
// percent or a reduced chi-squared, over clusters of integrated intensities or
// over the points of the profile-intensity file.
//
// Before the first cost of a phase, Annealing_Form_Factor_Table computes once
// the scattering factor of every atom for every reflection (column 1 of VAR),
// the magnetic form factor of its magnetic atoms (column 2) and the
// extinction factor of every reflection (CORR), so that a cost needs no
// form-factor work.
//
// Integrated branch: reflections are scanned from last down to first, those
// with ICOD 0 skipped; calculated values S CORR FF accumulate until a
// reflection with FOBS >= 0 closes the cluster with its observation (FOBS is
// negative on the other members). R = 100 sum |O - G| / sum obs; chi-squared
// = sum q (O - G)^2 / V over (observations - refined atom parameters).
// Profile branch (Ipr -1 or -2): ycalc of a point = S sum profile(j) FF(r0 +
// n - j); R = 100 sum |yobs - ycalc| / sum y; chi-squared over (Np - Nre).
#ifndef ANNEALING_COST_H
#define ANNEALING_COST_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace annealing_cost {

// The calculated values of the points of the profile-intensity file
// (control_reader::Spr_Group), written by every cost of the profile branch.
inline std::vector<float> Profile_Ycalc;

// The scattering-factor table and the extinction factors of reflections last
// down to first_all of phase n (atoms offset+1..offset+Nat) in pattern p; a
// table larger than MaxPOINT entries stops the run.
void Annealing_Form_Factor_Table(int p, int n, int offset, int first_all, int last);

// cost = agreement of the configuration now in the model for phase n in
// pattern p over reflections first..last with the normaliser sum_obs; with a
// plot request the observed and calculated values go into Y, YC, TXV.
void Annealing_Cost(int p, int n, int offset, int last, int first, float sum_obs, float& cost,
                    std::optional<std::string_view> plot = std::nullopt);

// True when the cost has a value routine for the kind of phase n in pattern p
// (crystal, rigid-body, magnetic, conical, symmetry-mode phases, the routine
// installed); text receives what is missing otherwise.
bool Cost_Routine_Available(int p, int n, std::string& text);

}  // namespace annealing_cost

#endif
