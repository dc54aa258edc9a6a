// The start values of Difsim's state.
#include "difsim_settings.h"

#include <algorithm>

#include "latx_math_general.h"
#include "latx_string_utilities.h"

namespace difsim_settings {

void Set_Default_Settings() {
  Pattern_Settings& s = settings;
  namespace lsu = latx_string_utilities;
  for (std::string* name : {&s.input_file, &s.base_name, &s.output_file, &s.work_dir}) lsu::assign_text(*name, "");
  lsu::assign_text(s.title, "Default Difsim (neutrons)");
  const Pattern_Settings start;
  s.radiation = start.radiation;
  s.lambda = start.lambda;
  s.U = start.U;
  s.V = start.V;
  s.W = start.W;
  s.X = start.X;
  s.lorentzian_size = start.lorentzian_size;
  s.gaussian_size = start.gaussian_size;
  s.tth_min = start.tth_min;
  s.tth_max = start.tth_max;
  s.step = start.step;
  s.background = start.background;
  s.occupancy_form = start.occupancy_form;
  Set_Max_Sinthl();
}

void Set_Max_Sinthl() {
  settings.max_sinthl = latx_math_general::sind_sp(std::min((settings.tth_max + 10.0f) * 0.5f, 90.0f)) / settings.lambda;
}

}  // namespace difsim_settings
