// Helpers shared by the sources of the export module.
#ifndef CELFIND_EXPORTS_INTERNAL_H
#define CELFIND_EXPORTS_INTERNAL_H

#include <string>
#include <string_view>

namespace celfind_exports {

inline constexpr int settings_unit = 30;
inline constexpr int pcr_unit = 31;
inline constexpr int expo_unit = 32;
inline constexpr int cry_unit = 33;
inline constexpr int summary_unit = 34;
inline constexpr int irf_unit = 35;
inline constexpr int background_unit = 36;
inline constexpr int plotter_unit = 37;

// The code line of a cell file for a crystal-system word; empty for another word.
std::string system_code_line(std::string_view system);
// Reads a solution line of the condensed results into the current solution;
// the volume and, on request, M(N), F(N) and N.
void read_solution_line(const std::string& line, float& volume, float* m = nullptr, float* f = nullptr,
                        int* n = nullptr);

namespace detail {

// One answer from the keyboard; false when none can be read.
bool read_answer(std::string& line);
// A prompt, the cursor left on its line.
void prompt(std::string_view text);
bool open_new(int unit, const std::string& name);
bool open_old(int unit, const std::string& name);
// The text after the first "=" of a settings line.
std::string value_of(const std::string& line);
// The first free-format item of a value.
std::string first_item(const std::string& value);

}  // namespace detail

}  // namespace celfind_exports

#endif
