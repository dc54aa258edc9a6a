// Deleting and copying a phase over every per-phase and per-atom record of
// the control-file model.
#include "phase_arrays.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// ------------------------------------------------------- form-factor records

// The form-factor records (SASH and orbital) follow the atoms that own them:
// the reader numbers them in atom order and gives each owner its record
// number as Spc, and the writer writes them back in atom order. A deletion
// drops the records of the deleted atoms and a copy appends copies of the
// copied atoms' records, the owners' Spc following their records.

bool is_orbital_type(std::string_view typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

// The atom slot of the owner of each record 1 .. count of one table, over the
// atoms in use.
template <class Owns>
std::vector<int> record_owners(int atoms, int count, Owns owns) {
  std::vector<int> owner;
  for (int g = 1; g <= atoms && int(owner.size()) < count; ++g)
    if (owns(cm::Atoms(g)) && cm::Atoms(g).Spc == int(owner.size()) + 1) owner.push_back(g);
  return owner;
}

struct Record_Table {
  std::vector<int> owner;  // atom slot of the owner of record r, entry r - 1
  int& count;
  std::function<void(int, int)> copy;  // record to <- record from
  std::function<void(int)> clear;
};

int owned_between(const std::vector<int>& owner, int a, int b) {
  return int(std::count_if(owner.begin(), owner.end(), [&](int g) { return g > a && g <= b; }));
}

template <class F>
void for_each_record_table(int atoms, F&& f) {
  cm::Form_Factor_Type& ff = cm::Form_Factors;
  f(Record_Table{record_owners(atoms, ff.Sash_Count, [](const cm::Atom_Type& a) { return a.Typ == "SASH"; }),
                 ff.Sash_Count, [&ff](int to, int from) { ff.Sash(to) = ff.Sash(from); },
                 [&ff](int r) { ff.Sash(r) = cm::Sash_Record_Type{}; }});
  f(Record_Table{record_owners(atoms, ff.Orbital_Count, [](const cm::Atom_Type& a) { return is_orbital_type(a.Typ); }),
                 ff.Orbital_Count, [&ff](int to, int from) { ff.Orbital(to) = ff.Orbital(from); },
                 [&ff](int r) { ff.Orbital(r) = cm::Orbital_Record_Type{}; }});
}

// Drops the records of the atoms before+1 .. through, renumbering the owners behind them.
void drop_records(int atoms, int before, int through) {
  for_each_record_table(atoms, [&](Record_Table t) {
    const int first = owned_between(t.owner, 0, before), n = owned_between(t.owner, before, through);
    if (n == 0) return;
    for (int r = first + 1; r + n <= t.count; ++r) t.copy(r, r + n);
    for (int r = t.count - n + 1; r <= t.count; ++r) t.clear(r);
    for (const int g : t.owner)
      if (g > through) cm::Atoms(g).Spc -= n;
    t.count -= n;
  });
}

// True when the records of the atoms before+1 .. before+n fit a second time.
bool records_fit(int atoms, int before, int n) {
  bool fit = true;
  for_each_record_table(atoms, [&](Record_Table t) {
    fit = fit && t.count + owned_between(t.owner, before, before + n) <= cm::Max_Form_Records;
  });
  return fit;
}

// Appends copies of the records of the atoms before+1 .. before+n, owned by
// their copies in the atom slots from total+1.
void append_records(int atoms, int before, int n, int total) {
  for_each_record_table(atoms, [&](Record_Table t) {
    for (const int g : t.owner) {
      if (g <= before || g > before + n) continue;
      t.copy(++t.count, cm::Atoms(g).Spc);
      cm::Atoms(total + g - before).Spc = t.count;
    }
  });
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

  drop_records(atoms_before(last + 1), before, through);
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
  if (!records_fit(total, before, n)) {
    refuse(" => Error copying the Phase. Its atoms' form-factor records pass the limit of the SASH or orbital records");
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
  append_records(total, before, n, total);
  return true;
}

}  // namespace phase_arrays
