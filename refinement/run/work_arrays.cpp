// Allocation and release of the work arrays of a run.
#include "work_arrays.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"

namespace work_arrays {

namespace {

using latx::bounds;
using run_dimensions::MaxOVERL;
using run_dimensions::MaxPARAM;
using run_dimensions::MaxPOINT;
using run_dimensions::MaxREFLX;

// Element sizes in bytes, as the estimate counts them.
constexpr std::int64_t Real = 4, Integer = 4, Logical = 4, Complex = 8, Character = 1, Long = 8;
constexpr std::int64_t Weighting = Logical + 6 * Real;

std::int64_t run_bytes = 0;  // bytes of the work arrays of this run

int extent(int n) { return std::max(n, 0); }

// Bytes of an array of the bounds, or -1 when the size passes the ceiling.
template <class... B>
std::int64_t byte_size(std::int64_t element, B... b) {
  std::int64_t bytes = element;
  for (const bounds& d : {bounds(b)...}) {
    const std::int64_t n = d.extent();
    if (n != 0 && bytes > Work_Array_Ceiling / n) return -1;
    bytes *= n;
  }
  return bytes;
}

// Adds the bytes of an array of the bounds to the estimate; an array too
// large ends the program.
template <class... B>
void count(std::string_view name, std::int64_t element, B... b) {
  const std::int64_t bytes = byte_size(element, b...);
  if (bytes < 0 || bytes > Work_Array_Ceiling - run_bytes) Allocation_Error(name, Memory_Estimate);
  run_bytes += bytes;
  Memory_Estimate += bytes;
}

// Allocates the array with the bounds; one already allocated or refused by
// the system ends the program.
template <class T, int Rank, class... B>
void make(std::string_view name, latx::bounded_array<T, Rank>& a, B... b) {
  if (a.allocated()) Allocation_Error(name, Memory_Estimate);
  try {
    a.allocate(bounds(b)...);
  } catch (const std::bad_alloc&) {
    Allocation_Error(name, Memory_Estimate);
  }
}

// Allocates one array with the bounds and adds its bytes to the estimate.
template <class T, int Rank, class... B>
void allocate(std::string_view name, latx::bounded_array<T, Rank>& a, std::int64_t element, B... b) {
  if (a.allocated()) Allocation_Error(name, Memory_Estimate);
  count(name, element, b...);
  make(name, a, b...);
}

// The arrays of numbers share one mapping, made once their sizes are known:
// fresh pages read as zero, so that no array is cleared and the pages of an
// array are made only as the job writes them, and the run makes one mapping
// instead of one for every large array. Each array starts at a 64-byte line,
// an array of 64 KiB or more at a page. Should the mapping fail, the arrays
// are allocated one by one, so that the one the system refuses is reported.
constexpr std::size_t Line = 64, Page = 4096, Page_Start = 64 * 1024;

struct placement {
  std::string_view name;
  void* array;
  void (*place)(void* array, std::byte* at, const bounds* b);
  void (*make)(std::string_view name, void* array, const bounds* b);
  std::array<bounds, 3> dims;
  std::size_t offset;
  std::int64_t estimate;  // the estimate once the array is counted
};

std::array<placement, 64> placements;
int placed = 0;
std::size_t block_bytes = 0;
void* block = nullptr;  // the mapping, while the arrays are allocated

// Counts one array of numbers and gives it its place in the mapping.
template <class T, int Rank, class... B>
void plan(std::string_view name, latx::bounded_array<T, Rank>& a, std::int64_t element, B... b) {
  if (a.allocated()) Allocation_Error(name, Memory_Estimate);
  count(name, element, b...);
  const std::size_t bytes = sizeof(T) * static_cast<std::size_t>((bounds(b).extent() * ... * std::int64_t{1}));
  const std::size_t align = bytes >= Page_Start ? Page : Line;
  block_bytes = (block_bytes + align - 1) / align * align;
  placements[static_cast<std::size_t>(placed++)] = {
      name,
      &a,
      [](void* array, std::byte* at, const bounds* d) {
        auto& x = *static_cast<latx::bounded_array<T, Rank>*>(array);
        if constexpr (Rank == 1) x.place(reinterpret_cast<T*>(at), d[0]);
        else if constexpr (Rank == 2) x.place(reinterpret_cast<T*>(at), d[0], d[1]);
        else x.place(reinterpret_cast<T*>(at), d[0], d[1], d[2]);
      },
      [](std::string_view n, void* array, const bounds* d) {
        auto& x = *static_cast<latx::bounded_array<T, Rank>*>(array);
        if constexpr (Rank == 1) make(n, x, d[0]);
        else if constexpr (Rank == 2) make(n, x, d[0], d[1]);
        else make(n, x, d[0], d[1], d[2]);
      },
      {bounds(b)...},
      block_bytes,
      Memory_Estimate};
  block_bytes += bytes;
}

// Places the planned arrays in one fresh mapping, or else allocates them one
// by one with the estimate that each one's own allocation would report. A
// placed array never frees the mapping, not even when it ends: a process that
// ends with its arrays allocated leaves the mapping to the system.
void place_planned() {
  if (block_bytes > 0) {
    void* p = mmap(nullptr, block_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) block = p;
  }
  for (int k = 0; k < placed; ++k) {
    const placement& e = placements[static_cast<std::size_t>(k)];
    if (block != nullptr) {
      e.place(e.array, static_cast<std::byte*>(block) + e.offset, e.dims.data());
    } else {
      const std::int64_t total = Memory_Estimate;
      Memory_Estimate = e.estimate;
      e.make(e.name, e.array, e.dims.data());
      Memory_Estimate = total;
    }
  }
  placed = 0;
}

// Bounds of the tables made on their first value: rows and columns.
bounds sx_rows{1, 0}, sx_cols{1, 0}, code_rows{1, 0}, code_cols{1, 0};

bounds from_1(int n) { return {1, extent(n)}; }

template <class T, int Rank>
void free_array(latx::bounded_array<T, Rank>& a) {
  if (a.allocated()) a.deallocate();
}

}  // namespace

void Allocate_Work_Arrays() {
  const bounds par = from_1(MaxPARAM), par0{0, MaxPARAM < 0 ? -1 : MaxPARAM};
  const bounds ovl = from_1(MaxOVERL), refl = from_1(MaxREFLX), point = from_1(MaxPOINT);
  const bounds patt = from_1(run_dimensions::NUM_PATT);
  run_bytes = 0;
  block_bytes = 0;
  placed = 0;

  allocate("NAMPAR", NAMPAR, Name_Width * Character, par);
  NAMPAR.fill(std::string(Name_Width, ' '));
  plan("ILI", ILI, Integer, par);
  plan("NUMPAR", NUMPAR, Integer, par);
  plan("JPOUT", JPOUT, Integer, par);
  plan("IANA", IANA, Integer, par);
  plan("SHF", SHF, Real, par);
  plan("VLIM1", VLIM1, Real, par);
  plan("VLIM2", VLIM2, Real, par);
  plan("VL_Ch", VL_Ch, Logical, par);
  allocate("DERIV", DERIV, Real, par);
  plan("VX", VX, Real, par);
  plan("DVX", DVX, Real, par);
  plan("VALX", VALX, Real, par0);
  plan("SVALX", SVALX, Real, par0);
  plan("RJAC", RJAC, Real, par, par);

  plan("TANN", TANN, Real, ovl);
  plan("TANN2", TANN2, Real, ovl);
  plan("HSS", HSS, Real, ovl);
  plan("DERSTO", DERSTO, Real, ovl, par);
  plan("SOLUC", SOLUC, Real, par, from_1(run_dimensions::Max_Solutions));

  plan("SPEC_REF", SPEC_REF, Logical, refl, patt);
  plan("IREFS", IREFS, Integer, refl, patt);
  count("extraSXinfo", Sx_Info_Width * Character, refl, patt);
  sx_rows = refl, sx_cols = patt;
  allocate("WGHT", WGHT, Weighting, patt);
  plan("MLT", MLT, Integer, refl, patt);
  plan("ICOD", ICOD, Integer, refl, patt);
  plan("IHKL", IHKL, Integer, refl, patt);
  count("Code_ph", Character, refl, from_1(Code_ph_Length));
  code_rows = refl, code_cols = from_1(Code_ph_Length);
  plan("FF", FF, Real, refl, patt);
  plan("FHASEN", FHASEN, Real, refl, patt);
  plan("HALFL", HALFL, Real, refl, patt);
  plan("HALFG", HALFG, Real, refl, patt);
  plan("GAM", GAM, Real, refl, patt);
  plan("GGI", GGI, Real, refl, patt);
  plan("CCI", CCI, Real, refl, patt);
  plan("ALFI", ALFI, Real, refl, patt);
  plan("BETI", BETI, Real, refl, patt);
  plan("SL_I", SL_I, Real, refl, patt);
  plan("DL_I", DL_I, Real, refl, patt);
  plan("ASFA", ASFA, Real, refl, patt);
  plan("BSFA", BSFA, Real, refl, patt);
  plan("FOBS", FOBS, Real, refl, patt);
  plan("SIGM", SIGM, Real, refl, patt);
  plan("CORR", CORR, Real, refl, patt);
  plan("REFS", REFS, Real, refl, from_1(6), patt);
  plan("Mhv", Mhv, Complex, from_1(3), refl);

  // BK keeps the magnetic part of reflection n at MaxPOINT - MaxREFLX + n,
  // KR and IWW keep a value per reflection row of an integrated pattern:
  // with more reflections than points, these arrays reach below point 1 or
  // beyond MaxPOINT so that every reflection has its entry.
  const bounds magnetic{std::min(1, extent(MaxPOINT) - extent(MaxREFLX) + 1), extent(MaxPOINT)};
  const bounds point_or_reflection = from_1(std::max(MaxPOINT, MaxREFLX));
  plan("TXV", TXV, Real, point, patt);
  plan("Y", Y, Real, point, patt);
  plan("VAR", VAR, Real, point, from_1(std::max(run_dimensions::NUM_PATT, 2)));
  plan("YC", YC, Real, point, patt);
  plan("BK", BK, Real, magnetic, patt);
  plan("KR", KR, Long, point_or_reflection, patt);
  plan("IWW", IWW, Integer, point_or_reflection, patt);
  place_planned();
  Work_Arrays_Allocated = true;
}

int Magnetic_Row(int n) { return MaxPOINT - MaxREFLX + n; }

void Deallocate_Work_Arrays() {
  free_array(NAMPAR);
  free_array(ILI);
  free_array(NUMPAR);
  free_array(JPOUT);
  free_array(IANA);
  free_array(SHF);
  free_array(VLIM1);
  free_array(VLIM2);
  free_array(VL_Ch);
  free_array(DERIV);
  free_array(VX);
  free_array(DVX);
  free_array(VALX);
  free_array(SVALX);
  free_array(RJAC);
  free_array(TANN);
  free_array(TANN2);
  free_array(HSS);
  free_array(DERSTO);
  free_array(SOLUC);
  free_array(SPEC_REF);
  free_array(IREFS);
  free_array(extraSXinfo);
  free_array(MLT);
  free_array(ICOD);
  free_array(IHKL);
  free_array(Code_ph);
  free_array(FF);
  free_array(FHASEN);
  free_array(HALFL);
  free_array(HALFG);
  free_array(GAM);
  free_array(GGI);
  free_array(CCI);
  free_array(ALFI);
  free_array(BETI);
  free_array(SL_I);
  free_array(DL_I);
  free_array(ASFA);
  free_array(BSFA);
  free_array(FOBS);
  free_array(SIGM);
  free_array(CORR);
  free_array(REFS);
  free_array(Mhv);
  free_array(TXV);
  free_array(Y);
  free_array(VAR);
  free_array(YC);
  free_array(BK);
  free_array(KR);
  free_array(IWW);
  free_array(WGHT);
  if (block != nullptr) munmap(block, block_bytes);
  block = nullptr;
  block_bytes = 0;
  sx_rows = sx_cols = code_rows = code_cols = bounds{1, 0};
  Memory_Estimate -= run_bytes;  // the estimate counts the bytes in use
  run_bytes = 0;
  Work_Arrays_Allocated = false;
}

const std::string& Sx_Info(int i, int p) {
  static const std::string blank(Sx_Info_Width, ' ');
  return extraSXinfo.allocated() ? extraSXinfo(i, p) : blank;
}

void Set_Sx_Info(int i, int p, std::string_view text) {
  std::string rest(text.substr(0, Sx_Info_Width));
  rest.resize(Sx_Info_Width, ' ');
  if (!extraSXinfo.allocated()) {
    if (rest == Sx_Info(i, p)) return;
    make("extraSXinfo", extraSXinfo, sx_rows, sx_cols);
    extraSXinfo.fill(std::string(Sx_Info_Width, ' '));
  }
  extraSXinfo(i, p) = std::move(rest);
}

int Phase_Code(int i, int p) { return Code_ph.allocated() ? static_cast<int>(Code_ph(i, p)) : 1; }

void Set_Phase_Code(int i, int p, int phase) {
  if (!Code_ph.allocated()) {
    if (phase == 1) return;
    make("Code_ph", Code_ph, code_rows, code_cols);
    Code_ph.fill('\x01');
  }
  Code_ph(i, p) = static_cast<char>(phase);
}

void Allocate_Sa_Profile() {
  if (Y.allocated()) {
    const std::int64_t bytes = Real * std::int64_t(Y.size());
    Y.deallocate();
    run_bytes -= bytes;
    Memory_Estimate -= bytes;
  }
  allocate("Y_SimAnneal", Y, Real, from_1(MaxPOINT), from_1(2));
}

void Allocation_Error(std::string_view name, std::int64_t estimate) {
  run_messages::Put_Message(runtime_format::format_line("(a,a)", " => Error allocating ", name));
  run_messages::Put_Message(
      runtime_format::format_line("(a,i10,a)", "    Already allocated memory: ", estimate, " bytes"));
  run_messages::Put_Message("    Deallocation of memory and stop proceeds");
  Deallocate_Work_Arrays();
  run_messages::Stop_Program(runtime_format::format_line("(a,a)", "Error allocating ", name));
}

}  // namespace work_arrays
