// The state of the symmetry calculator for the whole run: the group on
// display, the group in the user's setting, the setting read from the form
// and the text that every listing assembles for the output field.
#ifndef SYMTOOL_STATE_H
#define SYMTOOL_STATE_H

#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace symtool_state {

inline constexpr std::size_t output_capacity = 65500;  // longest text of the output field
inline constexpr const char* identity_setting = "a,b,c;0,0,0";

inline latx_crystallographic_symmetry::Space_Group_Type current_group;     // the group on display
inline latx_crystallographic_symmetry::NS_Space_Group_Type setting_group;  // it in the user's setting
inline std::string setting_text(90, ' ');                 // the setting field, blanks removed
inline latx_math_3d::mat3<float> setting_matrix{};        // from get_transf
inline latx_math_3d::vec3<float> origin_shift{};          // from get_transf
inline std::string output_text;                           // the text for the output field
inline const std::string line_break = "\r\n";             // the output field's line separator

// Forgets every group and text: the state at start-up.
void reset();

// output_text without its trailing blanks, then the appended text; cut to output_capacity.
void append_output(std::string_view text);
// output_text replaced by text, cut to output_capacity.
void set_output(std::string_view text);

}  // namespace symtool_state

#endif
