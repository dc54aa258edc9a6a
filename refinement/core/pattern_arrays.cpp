// The fixed pattern slots of the control-file model: deleting and copying a
// pattern over every record and array indexed by the pattern number.
#include "pattern_arrays.h"

#include <string>

#include "array_slots.h"
#include "control_model.h"
#include "resolution_file.h"
#include "run_files.h"
#include "run_messages.h"

namespace pattern_arrays {

namespace {

namespace cm = control_model;
namespace rd = run_dimensions;
namespace rf = run_files;
namespace rs = resolution_file;

// Calls f(slot) for every array of the model indexed by the pattern number,
// slot(p) being the array's element, record or column of pattern p.
template <class F>
void for_each_pattern_array(F&& f) {
  f([](int p) -> auto& { return rf::Resolution_File_Name(p); });
  f([](int p) -> auto& { return rf::Data_File_Name(p); });
  f([](int p) -> auto& { return rf::Data_File_Ext(p); });
  f([](int p) -> auto& { return rf::Hkl_From_Data_File(p); });
  f([](int p) -> auto& { return cm::Head.Patt_Flag(p); });
  f([](int p) -> auto& { return cm::Head.W_PAT(p); });
  f([](int p) -> auto& { return cm::Patterns(p); });
  f([](int p) -> auto& { return cm::Pattern_Inputs(p); });
  f([](int p) -> auto& { return cm::Lsq_Patterns(p); });
  for (int k = 1; k <= rd::NPHT; ++k) {
    f([k](int p) -> auto& { return cm::Phase_Patterns(k, p); });
    f([k](int p) -> auto& { return cm::Lsq_Phase_Patterns(k, p); });
  }
  f([](int p) -> auto& { return rs::Resolution_Data(p); });
  f([](int p) -> auto& { return rs::Irf_Lists(p); });
}

}  // namespace

bool Delete_Pattern(int ip) {
  // The work columns first: when they cannot be rebuilt nothing has changed.
  if (!Decrease_Patterns(ip)) return false;
  for_each_pattern_array([&](auto slot) { array_slots::shift_down(ip, rd::NUM_PATT, slot); });
  return true;
}

bool Copy_Pattern(int i) {
  const int n = rd::NUM_PATT + 1;
  if (rd::NUM_PATT > Pattern_Limit - 1) {
    run_messages::Put_Message(
        " => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  if (i < 1 || i > rd::NUM_PATT) {
    run_messages::Put_Message(" => Error copying the Pattern. There is no pattern number " + std::to_string(i));
    return false;
  }
  if (!Increase_Patterns()) return false;
  for_each_pattern_array([&](auto slot) { slot(n) = slot(i); });
  Copy_Work_Column(i, n);
  return true;
}

}  // namespace pattern_arrays
