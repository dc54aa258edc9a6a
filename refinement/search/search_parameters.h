// The search parameters of the simulated-annealing search and its kept
// solutions.
//
// A search parameter k (1..Nre) is the parameter number u = ILI(k); the same
// number can stand at several places of a phase (constraints by shared
// numbers, each place with its multiplier). The occurrence list of k holds
// its places in the first group where u is found, in visiting order (atom
// slots, else phase slots, else domain populations); its signed count o(k) is
// + the number of atom places, - the number of phase or domain places, 0 when
// u occurs nowhere in the phase.
//
// A move of a domain population keeps the populations of the set summing to
// the same total: only the first place of k moves, by B = A d, and the set's
// dependent population (its last domain's chirality population when the set
// has them, else its last domain's population) takes v - B; d is halved until
// v - B lies in [0, 1], at most Max_Halvings times, after which the move is
// refused (d = 0).
//
// The kept solutions: BEST_RF(s) and the columns SOLUC(., s), s = 1..Nsolu,
// the best first.
#ifndef SEARCH_PARAMETERS_H
#define SEARCH_PARAMETERS_H

#include <vector>

namespace search_parameters {

inline constexpr int Max_Halvings = 40;

// The kinds of a search parameter's places.
enum Occurrence_Kind { None = 0, Atom_Slots = 1, Phase_Slots = 2, Domain_Populations = 3 };

// One place of the model: its value and multiplier.
struct Place {
  float* value = nullptr;
  float multiplier = 0.0f;
};

struct Occurrence_List {
  Occurrence_Kind kind = None;
  std::vector<Place> places;
  int count = 0;  // the signed count o(k)
};

// The lists of the phase being searched, k = 1..Nre at index k - 1, and the
// dependent population of its domain set (null without one).
inline std::vector<Occurrence_List> Occurrences;
inline float* Dependent_Population = nullptr;

// Builds the occurrence lists of phase n (atoms offset+1..offset+Nat) in pattern p.
void Build_Occurrence_Lists(int p, int n, int offset);

// The current value of search parameter k at its first place in the visiting
// order (atoms, phase slots, domain populations); 0 when it has none.
float First_Occurrence_Value(int p, int n, int offset, int k);

// Gives search parameter k the value x: its first place takes x (DERIV keeps
// the old value, SHF the change), every later place moves by its multiplier
// times the change.
void Set_First_Occurrence(int p, int n, int offset, int k, float x);

// Moves the model by the change d of search parameter k; returns true when d
// was shortened (domain populations), the shortened d in place. undo: the
// reverse of a forward move, made without the population test.
bool Apply_Parameter_Shift(int p, int n, int k, float& d, bool undo = false);

// The configuration now in the model becomes kept solution s with the cost,
// the solutions from s on moving down one place; with show, the stored values
// are shown (after the configuration number c, unless c is 1).
void Store_Solution(int p, int s, int c, int n, int offset, int nat, float cost, int show);

// The model receives kept solution 1.
void Apply_Best_Solution(int p, int n, int offset, int nat);

}  // namespace search_parameters

#endif
