// The profile store: clearing, copying, trimming, exchanging and sorting slots.
#include "lumq_profiles.h"

#include <filesystem>
#include <utility>

#include "latx_string_utilities.h"

namespace lumq_profiles {

namespace lsu = latx_string_utilities;

namespace {

// Cuts an allocated array to its first n values.
void cut_array(latx::barray1<float>& a, int n) {
  // An array that was not allocated stays so, instead of becoming an allocated empty one.
  if (!a.allocated()) return;
  // A count below 1 gives an empty array. A larger one must not exceed the values a holds, since
  // the loop reads that many.
  const int keep = n < 1 ? 0 : n;
  latx::barray1<float> cut(keep);
  for (int i = 1; i <= keep; ++i) cut(i) = a(i);
  a = std::move(cut);
}

// Whether neighbours j and j+1 are to change places under the option.
bool out_of_order(int option, float left, float right) {
  // Option 1 sorts upwards, the other downwards. Equal keys do not change places, so their
  // profiles keep their order.
  return option == 1 ? left > right : right > left;
}

}  // namespace

void Clear_Profile(Diffraction_Pattern& p) {
  lsu::assign_text(p.title, "");
  lsu::assign_text(p.scat_var, "");
  // With no points the slot is passed over by code that tests npts before it reads the arrays
  // released below.
  p.npts = 0;
  p.xmin = p.xmax = p.ymin = p.ymax = 0.0f;
  p.conv.fill(0.0f);
  p.x.deallocate();
  p.y.deallocate();
  p.ycalc.deallocate();
  p.sigma.deallocate();
  p.bgr.deallocate();
  p.has_x = p.has_y = p.has_ycalc = p.has_bgr = p.has_sigma = false;
}

void Split_Source_Path(const std::string& path, std::string& directory, std::string& name) {
  std::error_code error;
  std::filesystem::path whole = std::filesystem::absolute(path, error);
  // If no absolute path can be formed, the path is used as given and no error is raised.
  if (error) whole = path;
  // Dots are resolved in the text without looking at the disk: /data/run/../a.dat becomes
  // /data/a.dat, which splits into /data and a.dat.
  const std::string text = whole.lexically_normal().string();
  const std::size_t separator = text.find_last_of('/');
  directory = separator == std::string::npos ? std::string() : text.substr(0, separator);
  name = separator == std::string::npos ? text : text.substr(separator + 1);
}

void Clear_Profile_Refl(Profile_Refl_Type& r) {
  lsu::assign_text(r.source_name, "");
  lsu::assign_text(r.source_dir, "");
  lsu::assign_text(r.kind, "");
  lsu::assign_text(r.format_name, "");
  // The counts go to zero together with the arrays, so a loop up to nref does not touch released
  // storage.
  r.nphases = r.nref = r.nexcl = 0;
  r.excl_low.fill(0.0f);
  r.excl_high.fill(0.0f);
  r.nkvec_phase.deallocate();
  r.kvec.deallocate();
  r.ref_code.deallocate();
  r.ref_kvec.deallocate();
  r.ref_phase.deallocate();
  r.ref_pos.deallocate();
  r.ref_label.deallocate();
}

void Copy_Profile(const Diffraction_Pattern& source, Diffraction_Pattern& target) { target = source; }

void Copy_Profile_Refl(const Profile_Refl_Type& source, Profile_Refl_Type& target) { target = source; }

// npts must be set before this call, as it decides how many values remain.
void Store_New_Profile(Diffraction_Pattern& p) {
  cut_array(p.x, p.npts);
  cut_array(p.y, p.npts);
  cut_array(p.ycalc, p.npts);
}

void Swap_Profiles(Diffraction_Pattern& a, Diffraction_Pattern& b) { std::swap(a, b); }

void Swap_Profile_Refl(Profile_Refl_Type& a, Profile_Refl_Type& b) { std::swap(a, b); }

// A bubble sort over neighbours: with option 1 the keys 3, 1, 2 become 1, 2, 3 in the first pass.
// keys must hold at least nprof values and comes back sorted too.
void Sort_Profiles(int option, latx::barray1<float>& keys) {
  if (option != 1 && option != 2) return;
  for (int pass = 1; pass <= nprof; ++pass)
    for (int j = 1; j <= nprof - 1; ++j) {
      if (!out_of_order(option, keys(j), keys(j + 1))) continue;
      // Profile, reflections and key move together, so that a slot number still names matching
      // data.
      Swap_Profiles(profiles(j), profiles(j + 1));
      Swap_Profile_Refl(profile_refl(j), profile_refl(j + 1));
      std::swap(keys(j), keys(j + 1));
    }
}

}  // namespace lumq_profiles
