// The state of the symmetry calculator.
#include "symtool_state.h"

#include "latx_string_utilities.h"

namespace symtool_state {

void reset() {
  current_group = {};
  setting_group = {};
  setting_text = std::string(90, ' ');
  setting_matrix = {};
  origin_shift = {};
  output_text.clear();
}

void set_output(std::string_view text) {
  output_text.assign(text.substr(0, output_capacity));
}

void append_output(std::string_view text) {
  output_text = latx_string_utilities::trim(output_text);
  // The inner min keeps the unsigned subtraction from wrapping when the text held exceeds the
  // capacity. With 65495 characters held, 5 more fit; with 65500, none.
  output_text.append(text.substr(0, output_capacity - std::min(output_capacity, output_text.size())));
}

}  // namespace symtool_state
