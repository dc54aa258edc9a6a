// lumeo: the pattern plotter of the Quarvel suite.
#include "lmo_calc.h"
#include "lmo_cyc.h"
#include "lmo_mic.h"
#include "lmo_peakmoss.h"
#include "lmo_plot.h"
#include "lmo_seq_mic.h"
#include "lumeo_commands.h"

int main(int argc, char** argv) {
  lmo_plot::install();
  lmo_calc::install();
  lmo_peakmoss::install();
  lmo_mic::install();
  lmo_cyc::install();
  lmo_seq_mic::install();
  return lumeo_commands::lumeo_main(argc, argv);
}
