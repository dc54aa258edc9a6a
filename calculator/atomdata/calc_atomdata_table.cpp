// The neutron and X-ray columns of the calculator's atomic data table and
// the fill protocol of the whole table.
#include "calc_atomdata.h"
#include "calc_atomdata_internal.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_atomdata {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

namespace detail {

std::string real_field(float v, int w, int d) {
  return rf::format_line("(F" + std::to_string(w) + "." + std::to_string(d) + ")", v);
}

std::string int_field(int v, int w) { return rf::format_line("(I" + std::to_string(w) + ")", v); }

void out(std::string_view line) { calc_shell::write_screen_and_log(lsu::trim(line)); }

}  // namespace detail

namespace {

// Per element: the coherent scattering length b (10^-12 cm), the incoherent
// and the absorption cross section for neutrons of 2200 m/s (barns), by atomic
// number, and deuterium in slot 201; 0 where there are no data. The values are
// those of Sears, Neutron News 3 (1992) 26; plutonium, which has no natural
// isotopic mixture, takes those of 239Pu, as the library's periodic table does.
struct Neutron_Row {
  int slot;
  float b_coherent, xs_incoherent, xs_absorption;
};
constexpr Neutron_Row Neutron_Rows[] = {
    {1, -0.3739f, 80.26f, 0.3326f},  // H
    {2, 0.326f, 0.0f, 0.00747f},  // He
    {3, -0.19f, 0.92f, 70.5f},  // Li
    {4, 0.779f, 0.0018f, 0.0076f},  // Be
    {5, 0.53f, 1.7f, 767.0f},  // B
    {6, 0.6646f, 0.001f, 0.0035f},  // C
    {7, 0.936f, 0.5f, 1.9f},  // N
    {8, 0.5803f, 0.0f, 0.00019f},  // O
    {9, 0.5654f, 0.0008f, 0.0096f},  // F
    {10, 0.4566f, 0.008f, 0.039f},  // Ne
    {11, 0.363f, 1.62f, 0.53f},  // Na
    {12, 0.5375f, 0.08f, 0.063f},  // Mg
    {13, 0.3449f, 0.0082f, 0.231f},  // Al
    {14, 0.41491f, 0.004f, 0.171f},  // Si
    {15, 0.513f, 0.005f, 0.172f},  // P
    {16, 0.2847f, 0.007f, 0.53f},  // S
    {17, 0.9577f, 5.3f, 33.5f},  // Cl
    {18, 0.1909f, 0.225f, 0.675f},  // Ar
    {19, 0.367f, 0.27f, 2.1f},  // K
    {20, 0.47f, 0.05f, 0.43f},  // Ca
    {21, 1.229f, 4.5f, 27.5f},  // Sc
    {22, -0.3438f, 2.87f, 6.09f},  // Ti
    {23, -0.03824f, 5.08f, 5.08f},  // V
    {24, 0.3635f, 1.837f, 3.05f},  // Cr
    {25, -0.373f, 0.4f, 13.3f},  // Mn
    {26, 0.945f, 0.4f, 2.56f},  // Fe
    {27, 0.249f, 4.8f, 37.18f},  // Co
    {28, 1.03f, 5.2f, 4.49f},  // Ni
    {29, 0.7718f, 0.55f, 3.78f},  // Cu
    {30, 0.568f, 0.077f, 1.11f},  // Zn
    {31, 0.7288f, 0.16f, 2.75f},  // Ga
    {32, 0.8185f, 0.18f, 2.2f},  // Ge
    {33, 0.658f, 0.06f, 4.5f},  // As
    {34, 0.797f, 0.32f, 11.7f},  // Se
    {35, 0.6795f, 0.1f, 6.9f},  // Br
    {36, 0.781f, 0.01f, 25.0f},  // Kr
    {37, 0.709f, 0.5f, 0.38f},  // Rb
    {38, 0.702f, 0.06f, 1.28f},  // Sr
    {39, 0.775f, 0.15f, 1.28f},  // Y
    {40, 0.716f, 0.02f, 0.185f},  // Zr
    {41, 0.7054f, 0.0024f, 1.15f},  // Nb
    {42, 0.6715f, 0.04f, 2.48f},  // Mo
    {43, 0.68f, 0.5f, 20.0f},  // Tc
    {44, 0.703f, 0.4f, 2.56f},  // Ru
    {45, 0.588f, 0.3f, 144.8f},  // Rh
    {46, 0.591f, 0.093f, 6.9f},  // Pd
    {47, 0.5922f, 0.58f, 63.3f},  // Ag
    {48, 0.487f, 3.46f, 2520.0f},  // Cd
    {49, 0.4065f, 0.54f, 193.8f},  // In
    {50, 0.6225f, 0.022f, 0.626f},  // Sn
    {51, 0.557f, 0.0f, 4.91f},  // Sb
    {52, 0.58f, 0.09f, 4.7f},  // Te
    {53, 0.528f, 0.31f, 6.15f},  // I
    {54, 0.492f, 0.0f, 23.9f},  // Xe
    {55, 0.542f, 0.21f, 29.0f},  // Cs
    {56, 0.507f, 0.15f, 1.1f},  // Ba
    {57, 0.824f, 1.13f, 8.97f},  // La
    {58, 0.484f, 0.0f, 0.63f},  // Ce
    {59, 0.458f, 0.015f, 11.5f},  // Pr
    {60, 0.769f, 9.2f, 50.5f},  // Nd
    {61, 1.26f, 1.3f, 168.4f},  // Pm
    {62, 0.08f, 39.0f, 5922.0f},  // Sm
    {63, 0.722f, 2.5f, 4530.0f},  // Eu
    {64, 0.65f, 151.0f, 49700.0f},  // Gd
    {65, 0.738f, 0.004f, 23.4f},  // Tb
    {66, 1.69f, 54.4f, 994.0f},  // Dy
    {67, 0.801f, 0.36f, 64.7f},  // Ho
    {68, 0.779f, 1.1f, 159.0f},  // Er
    {69, 0.707f, 0.1f, 100.0f},  // Tm
    {70, 1.243f, 4.0f, 34.8f},  // Yb
    {71, 0.721f, 0.7f, 74.0f},  // Lu
    {72, 0.777f, 2.6f, 104.1f},  // Hf
    {73, 0.691f, 0.01f, 20.6f},  // Ta
    {74, 0.486f, 1.63f, 18.3f},  // W
    {75, 0.92f, 0.9f, 89.7f},  // Re
    {76, 1.07f, 0.3f, 16.0f},  // Os
    {77, 1.06f, 0.0f, 425.0f},  // Ir
    {78, 0.96f, 0.13f, 10.3f},  // Pt
    {79, 0.763f, 0.43f, 98.65f},  // Au
    {80, 1.2692f, 6.6f, 372.3f},  // Hg
    {81, 0.8776f, 0.21f, 3.43f},  // Tl
    {82, 0.9405f, 0.003f, 0.171f},  // Pb
    {83, 0.8532f, 0.0084f, 0.0338f},  // Bi
    {84, 0.0f, 0.0f, 0.0f},  // Po
    {85, 0.0f, 0.0f, 0.0f},  // At
    {86, 0.0f, 0.0f, 0.0f},  // Rn
    {87, 0.0f, 0.0f, 0.0f},  // Fr
    {88, 1.0f, 0.0f, 12.8f},  // Ra
    {89, 0.0f, 0.0f, 0.0f},  // Ac
    {90, 1.031f, 0.0f, 7.37f},  // Th
    {91, 0.91f, 0.1f, 200.6f},  // Pa
    {92, 0.8417f, 0.005f, 7.57f},  // U
    {93, 1.055f, 0.5f, 175.9f},  // Np
    {94, 0.77f, 0.2f, 1017.3f},  // Pu
    {95, 0.83f, 0.3f, 75.3f},  // Am
    {96, 0.95f, 0.0f, 16.2f},  // Cm
    {201, 0.6671f, 2.05f, 0.00052f},  // D
};

}  // namespace

void set_neutron_data_table() {
  for (int i = 1; i <= 200; ++i) {
    Element_Record& r = atomic_data_table(i);
    r.b_coherent = r.xs_incoherent = r.xs_absorption = 0.0f;
  }
  for (const Neutron_Row& n : Neutron_Rows) {
    Element_Record& r = atomic_data_table(n.slot);
    r.b_coherent = n.b_coherent;
    r.xs_incoherent = n.xs_incoherent;
    r.xs_absorption = n.xs_absorption;
  }
}

void set_rare_earth_scattering_tables() {
  static const char* const labels[14] = {"Sm_nat", "Sm_149", "Eu_nat", "Eu_151", "Gd_nat", "Gd_155", "Gd_157",
                                         "Dy_164", "Er_nat", "Er_167", "Yb_nat", "Yb_168", "Yb_174", "Lu_176"};
  int first = 0;
  for (int t = 0; t < 14; ++t) {
    Rare_Earth_Table& table = rare_earth_tables[std::size_t(t)];
    table.label = lsu::fit_width(labels[t], 12);
    table.rows.clear();
    for (int i = 0; i < detail::rare_earth_counts[t]; ++i) {
      const detail::Rare_Earth_Point& p = detail::rare_earth_points[first + i];
      table.rows.push_back({p.e, p.re, p.im, p.mod});
    }
    first += detail::rare_earth_counts[t];
  }
}

void set_X_rays_attenuation_table() {
  for (int i = 1; i <= atomic_table_slots; ++i) {
    atomic_data_table(i).mass_attenuation.fill(-1.0f);
    atomic_data_table(i).xs_total_xray.fill(-1.0f);
  }
  for (int z = 1; z <= 98; ++z) {
    Element_Record& r = atomic_data_table(z);
    for (std::size_t k = 0; k < 7; ++k) {
      r.mass_attenuation[k] = detail::xray_rows[z - 1].mac[k];
      r.xs_total_xray[k] = detail::xray_rows[z - 1].tics[k];
    }
  }
  // Deuterium takes the values of hydrogen.
  atomic_data_table(deuterium_slot).mass_attenuation = atomic_data_table(1).mass_attenuation;
  atomic_data_table(deuterium_slot).xs_total_xray = atomic_data_table(1).xs_total_xray;
}

void fill_atomic_data_table() {
  calc_elements::fill_element_names_and_weights();
  if (!neutron_filled) set_neutron_data_table(), set_rare_earth_scattering_tables(), neutron_filled = true;
  if (!xray_filled) set_X_rays_attenuation_table(), xray_filled = true;
}

void reset_atomic_data_flags() {
  names_filled = numeric_filled = neutron_filled = xray_filled = false;
  magnetic_tables_filled = ionic_radii_filled = false;
}

}  // namespace calc_atomdata
