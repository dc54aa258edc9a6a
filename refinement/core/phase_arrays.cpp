// Deleting and copying a phase over every per-phase and per-atom record of
// the control-file model.
#include "phase_arrays.h"

#include <algorithm>
#include <string>

#include "array_slots.h"
#include "control_model.h"
#include "run_messages.h"

namespace phase_arrays {

namespace {

namespace cm = control_model;
using cm::Max_Patterns;
using cm::NATS;
using cm::NPHT;

// Calls f(slot) for every array indexed by the phase number, slot(k) being
// the element of phase k in one combination of the other indices. The phase
// columns of Vmode_Table, sized by the reader, are handled apart.
template <class F>
void for_each_phase_array(F&& f) {
  f([](int k) -> auto& { return cm::Phases(k); });
  for (int p = 1; p <= Max_Patterns; ++p) {
    f([p](int k) -> auto& { return cm::Phase_Patterns(k, p); });
    f([p](int k) -> auto& { return cm::Lsq_Phase_Patterns(k, p); });
  }
  f([](int k) -> auto& { return cm::Lsq_Phases(k); });
  f([](int k) -> auto& { return cm::Cells.Phase_Cell(k); });
  f([](int k) -> auto& { return cm::Cells.Phase_Cell_Set(k); });
  f([](int k) -> auto& { return cm::Phase_MGp(k); });
  f([](int k) -> auto& { return cm::Calc.MOM_DONE(k); });
  f([](int k) -> auto& { return cm::Calc.POS_DONE(k); });
  f([](int k) -> auto& { return cm::Calc.MagPh_Reduced(k); });
}

// Calls f(slot) for every array indexed by the atom slot, slot(g) being the
// element of atom g in one combination of the other indices.
template <class F>
void for_each_atom_array(F&& f) {
  f([](int g) -> auto& { return cm::Atoms(g); });
  f([](int g) -> auto& { return cm::Lsq_Atoms(g); });
  for (int p = 1; p <= Max_Patterns; ++p) {
    f([p](int g) -> auto& { return cm::Patterns(p).ATOM_SPE(g); });         // species of the atom
    f([p](int g) -> auto& { return cm::Patterns(p).ATOM_SPE(NATS + g); });  // its magnetic species
  }
  for (int j = 1; j <= 3; ++j) {
    f([j](int g) -> auto& { return cm::Calc.Moment(j, g); });
    f([j](int g) -> auto& { return cm::Calc.Moment_Dphi(j, g); });
    f([j](int g) -> auto& { return cm::Calc.Moment_Dtheta(j, g); });
    f([j](int g) -> auto& { return cm::Calc.MODE_POS(j, g); });
    f([j](int g) -> auto& { return cm::Calc.SIM_POS(j, g); });
  }
}

// The atoms of phases 1 .. k-1.
int atoms_before(int k) {
  int n = 0;
  for (int j = 1; j < k && j <= NPHT; ++j) n += std::max(cm::Phases(j).Nat, 0);
  return n;
}

int atoms_of(int k) { return std::max(cm::Phases(k).Nat, 0); }

void refuse(const std::string& text) { run_messages::Put_Message(text); }

// Gives Vmode_Table at least n phase columns, the present ones kept.
void widen_vmode_table(int n) {
  latx::barray2<cm::Vmode_Type>& t = cm::Vmode_Table;
  if (!t.allocated() || t.extent(2) >= n) return;
  latx::barray2<cm::Vmode_Type> wider(t.extent(1), n);
  for (int k = 1; k <= t.extent(2); ++k)
    for (int c = 1; c <= t.extent(1); ++c) wider(c, k) = t(c, k);
  t = std::move(wider);
}

}  // namespace

bool Delete_Phase(int i) {
  const int nph = cm::Job_Options.Nph;
  if (nph <= 0) {
    refuse(" => Error deleting Phase. None phase is defined at the moment!");
    return false;
  }
  if (i < 1 || i > std::min(nph, NPHT)) {
    refuse(" => Error deleting Phase. There is no phase number " + std::to_string(i));
    return false;
  }
  const int last = std::min(nph, NPHT);
  // The atom bounds from the entry values, before Nat moves.
  const int before = std::min(atoms_before(i), NATS);
  const int through = std::min(before + atoms_of(i), NATS);

  for_each_phase_array([&](auto slot) { array_slots::shift_down(i, last, slot); });
  if (cm::Vmode_Table.allocated()) {
    const int columns = std::min(last, cm::Vmode_Table.extent(2));
    for (int c = 1; c <= cm::Vmode_Table.extent(1); ++c)
      array_slots::shift_down(i, columns, [c](int k) -> auto& { return cm::Vmode_Table(c, k); });
  }
  for_each_atom_array([&](auto slot) { array_slots::remove_block(before, through - before, NATS, slot); });
  return true;
}

bool Copy_Phase(int i) {
  const int nph = cm::Job_Options.Nph;
  if (nph > NPHT - 1) {
    refuse(" => Error copying the Phase. You already have the maximum number of phases allowed!");
    return false;
  }
  if (i < 1 || i > nph) {
    refuse(" => Error copying the Phase. There is no phase number " + std::to_string(i));
    return false;
  }
  const int total = atoms_before(nph + 1), before = atoms_before(i), n = atoms_of(i);
  if (total + n > NATS) {
    refuse(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return false;
  }
  const int to = nph + 1;
  for_each_phase_array([&](auto slot) { slot(to) = slot(i); });
  if (cm::Vmode_Table.allocated() && i <= cm::Vmode_Table.extent(2)) {
    widen_vmode_table(to);
    for (int c = 1; c <= cm::Vmode_Table.extent(1); ++c) cm::Vmode_Table(c, to) = cm::Vmode_Table(c, i);
  }
  for_each_atom_array([&](auto slot) {
    for (int k = 1; k <= n; ++k) slot(total + k) = slot(before + k);
  });
  return true;
}

}  // namespace phase_arrays
