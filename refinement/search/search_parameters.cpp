/*
 * Finds, reads and changes the model places that belong to a search parameter, and files good
 * configurations in the shared store. Build_Occurrence_Lists has to run for a phase before
 * Apply_Parameter_Shift, which works through the pointers gathered there and ignores its own
 * pattern and phase arguments. The functions that read or set a first occurrence walk the model
 * afresh and do not need the lists. Occurrences and Dependent_Population are global and describe
 * one phase at a time.
 */
#include "search_parameters.h"

#include <string>

#include "control_model.h"
#include "run_messages.h"
#include "search_common.h"
#include "work_arrays.h"

namespace search_parameters {

namespace cm = control_model;
namespace wa = work_arrays;
namespace sc = search_common;

void Build_Occurrence_Lists(int p, int n, int offset) {
  const int nre = cm::Job_Options.Nre;
  const int nat = cm::Phases(n).Nat;
  Occurrences.assign(static_cast<std::size_t>(std::max(nre, 0)), Occurrence_List{});
  cm::Mag_Domain_Type* set = sc::Domain_Set(n);
  Dependent_Population = nullptr;
  // Pop row 2 holds the chirality populations, so a chiral set gives up its last one, otherwise
  // the last domain's own population. The pointer stays null for an empty set.
  if (set && set->N_Dom >= 1) Dependent_Population = &set->Pop(set->Chiral ? 2 : 1, set->N_Dom);
  for (int k = 1; k <= nre; ++k) {
    const int u = wa::ILI(k);
    Occurrence_List& list = Occurrences[static_cast<std::size_t>(k - 1)];
    const auto collect = [&](int group) {
      sc::Visit_Places(p, n, offset, nat, group, [&](float& value, int number, float multiplier) {
        // The address is kept, not the value, so the lists are valid only while the model's
        // storage stays in place.
        if (number == u) list.places.push_back({&value, multiplier});
      });
      return !list.places.empty();
    };
    const int found = static_cast<int>(list.places.size());
    // The chain stops at the first group with a match, so a number found among the atoms is not
    // looked for in the later groups.
    if (collect(1)) {
      list.kind = Atom_Slots;
      list.count = static_cast<int>(list.places.size()) - found;
    } else if (collect(2)) {
      list.kind = Phase_Slots;
      list.count = -static_cast<int>(list.places.size());
    } else if (collect(4)) {
      list.kind = Domain_Populations;
      list.count = -static_cast<int>(list.places.size());
    }
  }
}

float First_Occurrence_Value(int p, int n, int offset, int k) {
  const int u = wa::ILI(k);
  bool found = false;
  float first = 0.0f;
  sc::Visit_Places(p, n, offset, cm::Phases(n).Nat, sc::All_Places, [&](float& value, int number, float) {
    // A flag is needed because the first value may itself be 0, which is also the result when
    // nothing matches.
    if (!found && number == u) {
      first = value;
      found = true;
    }
  });
  return first;
}

void Set_First_Occurrence(int p, int n, int offset, int k, float x) {
  const int u = wa::ILI(k);
  // Only this parameter's mark is cleared; the marks of others play no part, since their places
  // are skipped.
  wa::IANA(u) = 0;
  sc::Visit_Places(p, n, offset, cm::Phases(n).Nat, sc::All_Places, [&](float& value, int number, float multiplier) {
    if (number != u) return;
    if (wa::IANA(u) == 0) {
      wa::DERIV(u) = value;
      wa::SHF(u) = x - value;
      value = x;
      wa::IANA(u) = 1;
    } else {
      value += multiplier * wa::SHF(u);
    }
  });
}

bool Apply_Parameter_Shift(int, int, int k, float& d, bool undo) {
  if (k < 1 || k > static_cast<int>(Occurrences.size())) return false;
  Occurrence_List& list = Occurrences[static_cast<std::size_t>(k - 1)];
  switch (list.kind) {
    case Atom_Slots:
    case Phase_Slots:
      // Here undo changes nothing: the sign of d is not turned round, so a reversal needs the
      // negated shift from the caller.
      for (Place& place : list.places) *place.value += place.multiplier * d;
      return false;
    case Domain_Populations: {
      if (!Dependent_Population) return false;
      // The list cannot be empty, because this kind is set only after a place was found.
      Place& place = list.places.front();
      const float v = *Dependent_Population;
      bool shortened = false;
      float B = place.multiplier * d;
      float delta = v - B;
      if (!undo) {
        int halvings = 0;
        // With v = 0.25, multiplier 1 and d = 1, the remainders are -0.75, -0.25 and 0, so d ends
        // at 0.25. The negated test also sends a NaN into the loop, where the halving limit ends
        // it.
        while (!(delta >= 0.0f && delta <= 1.0f)) {
          shortened = true;
          // Halving cannot help when v itself lies well outside the range; the move is then
          // dropped and the dependent population keeps v.
          if (++halvings > Max_Halvings) {
            d = 0.0f;
            B = 0.0f;
            delta = v;
            break;
          }
          d *= 0.5f;
          B = place.multiplier * d;
          delta = v - B;
        }
      }
      *Dependent_Population = delta;
      *place.value += B;
      return shortened;
    }
    case None:
      return false;
  }
  return false;
}

void Store_Solution(int p, int s, int c, int n, int offset, int nat, float cost, int show) {
  const int nsolu = std::min(cm::Job_Options.Nsolu, sc::NSOL);
  // The shift comes first, as place s is overwritten next; cost and values are then written
  // together so that they describe the same configuration.
  sc::Shift_Solutions_Down(s, nsolu);
  sc::BEST_RF(s) = cost;
  sc::Store_Solution_Values(p, n, offset, nat, s);
  if (show == 0) return;
  if (c != 1) run_messages::Put_Message_Values(" -> Parameters of configuration no.: ", c, 0.0f, 1);
  std::string numbers, values;
  for (int g = 1; g <= cm::Job_Options.Nre / 8 + 1; ++g) {
    sc::Solution_Group_Lines(g, s, numbers, values);
    run_messages::Put_Message(numbers);
    run_messages::Put_Message(values);
  }
}

void Apply_Best_Solution(int p, int n, int offset, int nat) { sc::Apply_Solution(p, n, offset, nat, 1, sc::All_Places); }

}  // namespace search_parameters
