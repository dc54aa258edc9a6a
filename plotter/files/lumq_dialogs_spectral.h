// The wavelengths of the tube's spectral lines that the Tools > Spectral Lines
// markers use: K-alpha1, K-alpha2 and K-beta of profile 1, chosen from a table
// of anodes or typed.
#ifndef LUMQ_DIALOGS_SPECTRAL_H
#define LUMQ_DIALOGS_SPECTRAL_H

#include <array>

namespace lumq_dialogs {

inline constexpr int Spectral_Dialog = 191;  // "Wavelengths for Spectral Lines"

struct Anode {
  const char* symbol;
  float kalpha1, kalpha2, kbeta;  // angstroms
};
// The anodes in the order of the dialog's list (entries 2 to 8).
inline constexpr std::array<Anode, 7> Anode_Lines = {{{"CR", 2.28988f, 2.29428f, 2.08480f},
                                                      {"FE", 1.93631f, 1.94043f, 1.75650f},
                                                      {"CU", 1.54059f, 1.54431f, 1.39220f},
                                                      {"MO", 0.70932f, 0.71360f, 0.63225f},
                                                      {"AG", 0.55942f, 0.56380f, 0.49708f},
                                                      {"CO", 1.78919f, 1.79321f, 1.62083f},
                                                      {"NI", 1.65805f, 1.66199f, 1.50017f}}};
inline constexpr float Tungsten_Lalpha1 = 1.4763f;

// The dialog: OK stores the three wavelengths in profile 1 once all are numbers above zero.
void SpectralLines_Settings();

}  // namespace lumq_dialogs

#endif
