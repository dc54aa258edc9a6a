// The atom and domain lines of a magnetic phase block: magnetic atoms, their
// Fourier coefficients, local susceptibilities and basis-function
// coefficients, the magnetic S-domains, and the form-factor rows of the atoms.
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_magnetic_structures_internal.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_magnetic_structures::detail {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using latx_math_3d::mat3;

namespace {

// Fills magnetic atoms and S-domains from the lines of a phase block. All readers share one
// phase_reading, whose counters say which atom, coefficient set, domain and label come next. An
// atom line must come first: it moves to the next atom and opens the flags for Fourier and
// basis-function blocks, and later lines fill that atom until the next one. Block readers hand a
// per-line function to run_block and close their flag on success. Form-factor rows are looked up
// from the scattering symbols, so that step belongs after the atoms are read.
constexpr int max_sets = 12;
constexpr int max_domains = 24;

bool read_ok(int iostat) { return iostat == runtime_iostat::iostat_ok; }

// The layout fixes the width of the number: (i4) with 7 appends three blanks and the 7.
std::string numbered(std::string_view message, std::string_view layout, int n) {
  return std::string(message) + runtime_format::format_line(layout, n);
}

// The crystal components, times the cell edges, of spherical components (modulus, phi, theta) in degrees.
vec3<float> from_spherical(const vec3<float>& spherical) {
  vec3<float> cartesian{};
  // The text order is modulus, phi, theta, but the call takes theta before phi, hence indices 0,
  // 2, 1.
  latx_math_3d::get_cart_from_spher_sp(spherical[0], spherical[2], spherical[1], cartesian, "D");
  // Uses the shared reader_cell, which must hold the right cell before any spherical component is
  // converted.
  vec3<float> w = latx_math_3d::matmul(reader_cell.orth_cr, cartesian);
  for (int j = 0; j < 3; ++j) w[j] *= reader_cell.lengths[j];
  return w;
}

// The magnetic-domain label "magdom" followed by n in two digits.
std::string domain_label(int n) { return lsu::fit_width("magdom" + runtime_format::format_line("(i2.2)", n), 10); }

// One domain line into domain d.
bool read_domain_line(phase_reading& r, int l) {
  S_Domain_Set_Type& dom = *r.domains;
  // The counter advances before the test, so the 25th domain is the first refused.
  if (++r.n_dom > max_domains) return fail(" Too many magnetic S-domains, the maximum allowed is 24! ");
  // Labels are counted apart from domains because a chiral domain uses two: if the first domain is
  // chiral it takes magdom01 and magdom02, and the second starts at magdom03.
  ++r.n_lab;
  const int d = r.n_dom;
  const std::string line = current_line(r, l);
  if (line.find("twin") != std::string::npos) dom.twin = true;
  // The position counts from 1 and 0 means no colon; the operator lies before the colon, the
  // populations after it.
  const int p = lsu::text_index(line, ":");
  if (p == 0) return fail(" Error reading magnetic S-domains");
  float value = 0.0f;
  mat3<int>& matrix = dom.domain_matrix(d);
  if (line.find("magdomt") != std::string::npos) {
    // The operator fills columns 9 to p-1. In "magdomt x,y,z:1" the colon is at 14, so five
    // characters from offset 8 give x,y,z. A colon placed too early gives length 0 instead of a
    // negative one.
    std::string text = lsu::trim(line.substr(8, static_cast<std::size_t>(std::max(p - 9, 0))));
    std::vector<int> commas(5);
    int count = 0;
    lsu::get_separator_pos(text, ',', commas, count);
    // Three commas mean a number follows the operator. In x,y,z,1 the third comma is at position
    // 6, so offset 6 starts the number and cutting to 5 characters leaves x,y,z for read_xsym.
    if (count == 3) {
      const std::size_t third = static_cast<std::size_t>(commas[2]);
      if (runtime_format::read_list(text.substr(third), value) != runtime_iostat::iostat_ok) value = 0.0f;
      text.resize(third - 1);
    }
    vec3<float> shift{};
    lcs::read_xsym(text, 1, matrix, &shift);
    dom.xyz_form = true;
  } else {
    const std::string text = line.substr(7, static_cast<std::size_t>(std::max(p - 8, 0)));
    int ignored = 0;
    lcs::read_msymm(text, matrix, ignored);
    // In this form the number after the last comma is read from the same text that read_msymm
    // receives whole; when absent or unreadable it counts as 0.
    const std::size_t comma = text.rfind(',');
    if (comma == std::string::npos || runtime_format::read_list(text.substr(comma + 1), value) != runtime_iostat::iostat_ok)
      value = 0.0f;
    dom.xyz_form = false;
  }
  lcs::init_err_symm();
  for (int i = 1; i <= 3; ++i) dom.domain_shift(i, d) = 0.0f;
  // A number above 0.001 marks a chiral domain, whose line must then give two populations;
  // otherwise one is read.
  dom.chirality = value > 0.001f;
  const std::string populations = from_column(r, l, p + 1);
  if (dom.chirality) {
    if (!read_ok(runtime_format::read_list(populations, dom.population(1, d), dom.population(2, d))))
      return fail(" Error reading magnetic S-domains");
    dom.domain_label(1, d) = domain_label(r.n_lab);
    ++r.n_lab;
    dom.domain_label(2, d) = domain_label(r.n_lab);
  } else {
    if (!read_ok(runtime_format::read_list(populations, dom.population(1, d))))
      return fail(" Error reading magnetic S-domains");
    dom.domain_label(1, d) = domain_label(r.n_lab);
  }
  // Set only once the whole line has been read, so a failing line never raises the count.
  dom.domain_count = d;
  return true;
}

}  // namespace

bool read_atom_line(phase_reading& r, int l) {
  ++r.n_atom;
  // Coefficient sets are numbered afresh for each atom.
  r.n_set = 0;
  const std::string failure = numbered(" Error reading magnetic atom #", "(i4)", r.n_atom);
  // The atom list must already have its full size, since this reader fills records and never adds
  // any.
  if (r.n_atom > r.am.natoms) return fail(failure);
  latx_atoms::mAtom_Record_Type& a = r.am.atoms(r.n_atom);
  const std::string text = preserved_line(r, l);
  std::string label(10, ' '), symbol(4, ' ');
  vec3<float> x{};
  float biso = 0.0f, occ = 0.0f;
  // Values start at column 6. A shorter line gives an empty text, which leaves the items unread,
  // and the record is assigned only after a successful read.
  if (!read_ok(runtime_format::read_list(text.size() > 5 ? text.substr(5) : std::string(), label, symbol, x[0], x[1],
                                         x[2], biso, occ)))
    return fail(failure);
  a.label = label;
  a.scat_symbol = symbol;
  a.x = x;
  a.biso = biso;
  a.occ = occ;
  // Each new atom may again have a Fourier block and a coefficient block; the readers of those
  // blocks withdraw the permission when done.
  r.fourier_allowed = true;
  r.coef_allowed = true;
  return true;
}

// Works on the current atom, so an atom line must have been read before.
bool read_fourier_block(phase_reading& r, int& l) {
  latx_atoms::mAtom_Record_Type& a = r.am.atoms(r.n_atom);
  const bool spherical = lsu::trim(r.mgp.moment_frame) == "Spherical_Frame";
  auto handle = [&](int k) {
    // n_set counts the lines while s, read from the line, selects the slot filled, so sets may
    // come in any order. Both are held to 12.
    if (++r.n_set > max_sets) return fail(" Too many Fourier Coefficients, the maximum allowed is 12! ");
    const std::string failure = numbered(" Error reading Fourier Coefficient #", "(i3)", r.n_set);
    int s = 0, m = 0;
    vec3<float> re{}, im{};
    float phase = 0.0f;
    if (!read_ok(runtime_format::read_list(from_column(r, k, 4), s, m, re[0], re[1], re[2], im[0], im[1], im[2],
                                           phase)) ||
        s < 1 || s > max_sets)
      return fail(failure);
    a.fourier_count = r.n_set;
    // The plain arrays count from 0 and the component tables from 1, hence s-1 here and s below.
    a.fourier_kvec[static_cast<std::size_t>(s - 1)] = m;
    a.fc_phase[static_cast<std::size_t>(s - 1)] = phase;
    // The spherical values are kept as given, then replaced by crystal components, so fc_real and
    // fc_imag hold the same kind of value whichever frame the block uses.
    if (spherical) {
      for (int c = 1; c <= 3; ++c) {
        a.fc_real_spher(c, s) = re[static_cast<std::size_t>(c - 1)];
        a.fc_imag_spher(c, s) = im[static_cast<std::size_t>(c - 1)];
      }
      re = from_spherical(re);
      im = from_spherical(im);
    }
    for (int c = 1; c <= 3; ++c) {
      a.fc_real(c, s) = re[static_cast<std::size_t>(c - 1)];
      a.fc_imag(c, s) = im[static_cast<std::size_t>(c - 1)];
    }
    return true;
  };
  if (!run_block(r, l, "skp", handle)) return false;
  a.fourier_count = r.n_set;
  r.fourier_allowed = false;
  return true;
}

bool read_chi_line(phase_reading& r, int l) {
  const std::string failure = numbered(" Error reading Local Susceptibility Coefficient for atom #", "(i3)", r.n_atom);
  // Tested here because the line needs a current atom, and index 0 would select none.
  if (r.n_atom < 1) return fail(failure);
  latx_atoms::mAtom_Record_Type& a = r.am.atoms(r.n_atom);
  std::array<float, 6> chi{};
  if (!read_ok(runtime_format::read_list(from_column(r, l, 4), std::span<float>(chi)))) return fail(failure);
  a.chi = chi;
  // Isotropic means three equal diagonal terms and vanishing off-diagonal ones, within 1e-5.
  // Values 0.5 0.5 0.5 0 0 0 give isotr; changing the third to 0.6 gives aniso.
  const bool isotropic = std::fabs(chi[0] - chi[1]) < 1.0e-5f && std::fabs(chi[1] - chi[2]) < 1.0e-5f &&
                         std::fabs(chi[3]) + std::fabs(chi[4]) + std::fabs(chi[5]) < 1.0e-5f;
  a.chi_kind = isotropic ? "isotr" : "aniso";
  return true;
}

bool read_coefficient_block(phase_reading& r, int& l) {
  latx_atoms::mAtom_Record_Type& a = r.am.atoms(r.n_atom);
  auto handle = [&](int k) {
    if (++r.n_set > max_sets) return fail(" Too many sets of Coefficients, the maximum allowed is 12! ");
    const std::string failure = numbered(" Error reading Coefficient of Basis Functions #", "(i3)", r.n_set);
    const std::string text = from_column(r, k, 7);
    int s = 0, rep = 0;
    // A first pass reads only s and rep, because the number of coefficients depends on rep. Both
    // start at 0, so a line that leaves them unset fails the range test.
    runtime_format::read_list(text, s, rep);
    if (rep < 1 || rep > std::min(r.mgp.irrep_count, 4) || s < 1 || s > max_sets) return fail(failure);
    // The count may be stored with a minus sign, so -3 still means three coefficients; the cap is
    // the size of the local array.
    const int n = std::min(std::abs(r.mgp.basis_counts(rep)), 12);
    std::array<float, 12> coefficients{};
    float phase = 0.0f;
    // The second pass reads the line from its start again, now with n known, so that the phase is
    // taken from the value right after the last coefficient.
    if (!read_ok(runtime_format::read_list(text, s, rep,
                                           std::span<float>(coefficients.data(), static_cast<std::size_t>(n)), phase)))
      return fail(failure);
    a.fourier_count = r.n_set;
    // For basis functions this slot holds the representation number, where a Fourier block stores
    // the vector number.
    a.fourier_kvec[static_cast<std::size_t>(s - 1)] = rep;
    for (int b = 1; b <= n; ++b) a.basis_coef(b, s) = coefficients[static_cast<std::size_t>(b - 1)];
    a.fc_phase[static_cast<std::size_t>(s - 1)] = phase;
    return true;
  };
  if (!run_block(r, l, "bfcoef", handle, true)) return false;
  a.fourier_count = r.n_set;
  r.coef_allowed = false;
  return true;
}

// The domain and label counters live in r, and the flag is cleared only when the whole block was
// read.
bool read_domain_block(phase_reading& r, int& l) {
  if (!run_block(r, l, "magdom", [&r](int k) { return read_domain_line(r, k); })) return false;
  r.domain_allowed = false;
  return true;
}

void set_form_factor_rows(mAtom_List_Type& am) {
  for (int i = 1; i <= am.natoms; ++i) {
    latx_atoms::mAtom_Record_Type& a = am.atoms(i);
    // The symbol is brought to four upper-case characters before the lookup, so the case used in
    // the input does not matter.
    a.aux_index[0] = magnetic_form_row(lsu::u_case(lsu::fit_width(a.scat_symbol, 4)));
  }
}

// Writes to unit 6, with k right-aligned in six columns before the trimmed line.
void echo_line(const phase_reading& r, int k) {
  runtime_io::write_formatted(6, "(i6,a)", k, "  -> " + lsu::trim(current_line(r, k)));
}

}  // namespace latx_magnetic_structures::detail
