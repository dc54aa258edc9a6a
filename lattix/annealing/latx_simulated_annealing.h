// Simulated annealing of the library: minimisation of any cost procedure over
// a vector of at most 80 bounded parameters, knowing nothing of what the
// parameters mean. The conditions of a run (temperature schedule, Monte Carlo
// cycles, step algorithm, number of configurations, cost threshold, seed,
// start) are read from the SIM_ANN block of an input file; the parameters come
// in a state vector of one configuration or of up to 30 configurations side by
// side. Three searches: one Metropolis chain with Corana's adaptive steps or
// constant steps (Simanneal_Gen), several chains under one temperature that
// retire when converged, unchanging or equal to another (SimAnneal_MultiConf),
// and the same with local optimisation of retiring and good configurations
// (SimAnneal_MultiConf_LocOpt); all polish with a local random-direction search.
//
// Moves: a parameter with periodic bounds wraps by one range in each
// direction; one with closed bounds keeps a trial inside its limits and takes a
// uniform random value within them for a trial that leaves them.
//
// Vectors handed to the cost procedure hold 80 values, element i - 1 being
// parameter i; entries beyond NPAR carry no meaning. Parameter numbers count
// from 1 in the records and in every listing.
//
// Console lines go through Write_Scroll_Text of the console message layer.
// The program may supply the viewer-file writer Write_TDW; the searches call it
// with the best configuration whenever the best cost improves, when the caller
// gave a viewer-file text.
//
// Module state: Anneal_Error / Anneal_Message, the working data of the
// searches and the random generator; one search at a time, from one thread.
#ifndef LATX_SIMULATED_ANNEALING_H
#define LATX_SIMULATED_ANNEALING_H

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_structure_files.h"

namespace latx_simulated_annealing {

using latx_structure_files::File_List_Type;

// Capacities of the state vectors.
inline constexpr int np_sav = 80;   // parameters
inline constexpr int np_conf = 30;  // configurations

// ----------------------------------------------------------------------- types

// How a run proceeds; the defaults are the values after the reset of the reader.
struct Anneal_Conditions_Type {
  float T_ini = 5.0f;        // temperature of the first temperature step
  float anneal = 0.9f;       // factor of the temperature from one step to the next
  float acc_min = 0.01f;     // acceptance (%) at which a run stops; convergence tolerance (%)
  float threshold = 0.0f;    // cost below which local optimisation starts
  int initial_conf = 0;      // 0 random start within the limits, 1 the supplied values
  int nalgor = 0;            // 0 Corana from the full ranges, 1 Corana from the steps, 2+ constant steps
  int nm_cycl = 0;           // Monte Carlo cycles per temperature
  int num_temps = 1;         // maximum number of temperatures
  int num_therm = 0;         // thermalisation cycles left out of the statistics
  int num_conf = 1;          // parallel configurations
  std::string cost_name = " Unnamed Cost Function" + std::string(38, ' ');  // 60 characters
  int seed = 0;              // seed of the random generator; 0 from the system clock
};

// One configuration: parameters 1..NPAR of 1..80.
struct Anneal_State_Vector_Type {
  int NPAR = 0;
  latx::barray1<int> code = latx::barray1<int>(np_sav);        // 0 fixed, else moved
  latx::barray1<int> bcond = latx::barray1<int>(np_sav);       // 0 closed bounds, else periodic
  latx::barray1<float> value = latx::barray1<float>(np_sav);
  latx::barray1<float> step = latx::barray1<float>(np_sav);
  latx::barray1<float> low_lim = latx::barray1<float>(np_sav);
  latx::barray1<float> high_lim = latx::barray1<float>(np_sav);
  latx::barray1<float> best_conf = latx::barray1<float>(np_sav);
  float cost = 0.0f;                                           // cost of best_conf
  latx::barray1<std::string> name = latx::barray1<std::string>(np_sav);  // 15 characters, right-adjusted
};

// Configurations 1..num_conf of parameters 1..NPAR, one column each.
struct Anneal_Multi_State_Vector_Type {
  int NPAR = 0;
  int num_conf = 0;
  latx::barray1<int> code = latx::barray1<int>(np_sav);
  latx::barray1<int> bcond = latx::barray1<int>(np_sav);
  latx::barray2<float> value = latx::barray2<float>(np_sav, np_conf);  // (parameter, configuration)
  latx::barray2<float> step = latx::barray2<float>(np_sav, np_conf);
  latx::barray1<float> cost = latx::barray1<float>(np_conf);
  latx::barray1<float> low_lim = latx::barray1<float>(np_sav);
  latx::barray1<float> high_lim = latx::barray1<float>(np_sav);
  latx::barray1<float> best_conf = latx::barray1<float>(np_sav);
  latx::barray1<float> sigma = latx::barray1<float>(np_sav);
  latx::barray1<std::string> name = latx::barray1<std::string>(np_sav);
};

// The cost of one configuration v (80 values); smaller is better.
using Anneal_Cost_Proc = std::function<void(std::span<const float> v, float& cost)>;

// The viewer-file writer a program may supply: the viewer-file text, the best
// configuration and its cost.
using Viewer_File_Writer = void (*)(std::string_view text, std::span<const float> vector, float cost);

// ---------------------------------------------------------------- module state

inline bool Anneal_Error = false;               // the last failing routine set it
inline std::string Anneal_Message(150, ' ');    // its message, blank-padded to 150
inline Viewer_File_Writer Write_TDW = nullptr;  // supplied by the program; none by default

// ------------------------------------------------------------- conditions

// Fills cond from the lines after the first line starting "SIM_ANN"; a
// missing block or TEMPARM or ALGOR_T line sets the error state.
void Read_Anneal_Conditions(const File_List_Type& lines, Anneal_Conditions_Type& cond);
// Lists the conditions on the unit.
void Write_Anneal_Conditions(int unit, const Anneal_Conditions_Type& cond);

// ------------------------------------------------------------ state vectors

// Fills vs from n parameters: boundary conditions, limits (lower, upper, step
// per parameter), names, values and optionally codes; more than 80 sets the
// error state and leaves vs alone.
void Set_Anneal_State_Vector(int n, const latx::barray1<int>& bcond_in, const latx::barray2<float>& limits,
                             const latx::barray1<std::string>& names, const latx::barray1<float>& values,
                             Anneal_State_Vector_Type& vs, const latx::barray1<int>* codes = nullptr);
// The same for nconf configurations that all start from the values.
void Set_Anneal_Multi_State_Vector(int n, int nconf, const latx::barray1<int>& bcond_in,
                                   const latx::barray2<float>& limits, const latx::barray1<std::string>& names,
                                   const latx::barray1<float>& values, Anneal_Multi_State_Vector_Type& mvs,
                                   const latx::barray1<int>* codes = nullptr);
// Lists the state vector on the unit under the title.
void Write_Anneal_State_Vector(int unit, const Anneal_State_Vector_Type& vs, std::string_view title);
// Lists the multi-state vector; with show_costs (its value unread) also the costs.
void Write_Anneal_Multi_State_Vector(int unit, const Anneal_Multi_State_Vector_Type& mvs, std::string_view title,
                                     const bool* show_costs = nullptr);
// The checks that open a run: no parameters or fewer than 2 cycles set the
// error state; out-of-range conditions take their defaults; parameters with
// equal limits are fixed and blank names named "Par_i".
void Check_Anneal_Input(Anneal_Conditions_Type& cond, Anneal_State_Vector_Type& vs);
void Check_Anneal_Multi_Input(Anneal_Conditions_Type& cond, Anneal_Multi_State_Vector_Type& mvs);
// Brings the first n values into their limits: periodic ones wrapped once,
// closed ones clamped.
void Apply_Boundary_Conditions(int n, latx::barray1<float>& v, const latx::barray1<float>& low,
                               const latx::barray1<float>& high, const latx::barray1<int>& bcond);

// ---------------------------------------------------------------- searches

// Seeds the random generator from the values, or from the system clock when the first is 0.
void Init_Random_Seed(std::span<const int> seeds);
// One configuration annealed; run_log names the ".anl" log, viewer_file is handed to Write_TDW.
void Simanneal_Gen(const Anneal_Cost_Proc& cost_proc, Anneal_Conditions_Type& cond, Anneal_State_Vector_Type& vs,
                   int unit, std::optional<std::string_view> run_log = std::nullopt,
                   std::optional<std::string_view> viewer_file = std::nullopt);
// Several configurations annealed side by side.
void SimAnneal_MultiConf(const Anneal_Cost_Proc& cost_proc, Anneal_Conditions_Type& cond,
                         Anneal_Multi_State_Vector_Type& mvs, int unit,
                         std::optional<std::string_view> run_log = std::nullopt,
                         std::optional<std::string_view> viewer_file = std::nullopt);
// The same with local optimisation of unchanging and good configurations.
void SimAnneal_MultiConf_LocOpt(const Anneal_Cost_Proc& cost_proc, Anneal_Conditions_Type& cond,
                                Anneal_Multi_State_Vector_Type& mvs, int unit,
                                std::optional<std::string_view> run_log = std::nullopt,
                                std::optional<std::string_view> viewer_file = std::nullopt);
// Downhill search along random unit directions from x (80 entries, the first
// NPAR of the state vector moved) within the limits; x and its cost f come
// back improved. Only NPAR of the state vector is read.
void Local_Random_Search(const Anneal_Cost_Proc& cost_proc, const Anneal_State_Vector_Type& vs, std::span<float> x,
                         float& f, std::span<const float> low_lim, std::span<const float> high_lim,
                         std::span<const int> bcond);
void Local_Random_Search(const Anneal_Cost_Proc& cost_proc, const Anneal_Multi_State_Vector_Type& mvs,
                         std::span<float> x, float& f, std::span<const float> low_lim, std::span<const float> high_lim,
                         std::span<const int> bcond);

}  // namespace latx_simulated_annealing

#endif
