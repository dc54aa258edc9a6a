#pragma once
// The sections of lumeo's guide shown beside the dialogs they explain.

#include <string>

namespace lmo_ins {

// The guide lumeo.ins: in the docs folder of the LUMEO folder, else in the current folder.
std::string guide_path();

// Shows in the instructions window the lines of the guide from the first whose text (leading
// blanks aside) begins with `begin` up to, not including, the first after it beginning with
// `end`, or to the end of the guide. Without the guide the window is only closed.
void lumeo_ins_text(const std::string& begin, const std::string& end);

}  // namespace lmo_ins
