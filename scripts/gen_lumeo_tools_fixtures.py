#!/usr/bin/python3
"""Writes the reference lists of oldplotter/tools/tests/data/ from Debian's
python3-cctbx:
- hkl_cases.txt: for each case a line "case NUMBER a b c alpha beta gamma
  wavelength 2theta_min 2theta_max count", then one line "2theta multiplicity"
  per unique reflection that is not systematically absent (Friedel mates
  equivalent), sorted by 2theta then multiplicity;
- sg_cases.txt: per symbol (as typed, then cctbx's own symbol) the group
  number, the Laue class and the general multiplicity;
- volume_cases.txt: six cell parameters and unit_cell.volume().
"""
import math
import os

from cctbx import crystal, miller, sgtbx, uctbx

HERE = os.path.join(os.path.dirname(__file__), "..", "oldplotter", "tools", "tests", "data")

HKL_CASES = [
    (221, "P m -3 m", (4.0, 4.0, 4.0, 90, 90, 90), 1.5406, 0.0, 180.0),
    (14, "P 1 21/c 1", (5.1, 7.3, 9.2, 90, 104.5, 90), 1.5406, 10.0, 60.0),
    (227, "F d -3 m :1", (8.1, 8.1, 8.1, 90, 90, 90), 0.7093, 5.0, 40.0),
    (194, "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120), 1.5406, 0.0, 120.0),
    (141, "I 41/a m d :1", (3.78, 3.78, 9.51, 90, 90, 90), 1.5406, 20.0, 100.0),
    (166, "R -3 m :H", (4.9, 4.9, 13.9, 90, 90, 120), 1.5406, 10.0, 90.0),
    (62, "P n m a", (8.48, 5.398, 6.959, 90, 90, 90), 1.5406, 10.0, 70.0),
    (2, "P -1", (5.0, 6.0, 7.0, 80, 95, 100), 1.5406, 10.0, 50.0),
]

SG_SYMBOLS = [("P 21/c", "P 1 21/c 1"), ("227", "F d -3 m :1"), ("P n m a", "P n m a"),
              ("I 41/a m d", "I 41/a m d :1"), ("R -3 c", "R -3 c :H"), ("P 63/m m c", "P 63/m m c"),
              ("F m -3 m", "F m -3 m"), ("P -1", "P -1"), ("C 2/c", "C 1 2/c 1"), ("P 4 2 2", "P 4 2 2"),
              ("I -4 3 d", "I -4 3 d"), ("P 31 2 1", "P 31 2 1")]

VOLUME_CELLS = [(10, 10, 10, 90, 90, 90), (3, 3, 5, 90, 90, 120), (5.1, 7.3, 9.2, 90, 104.5, 90),
                (5.0, 6.0, 7.0, 80, 95, 100), (4.9, 4.9, 4.9, 60, 60, 60), (8.48, 5.398, 6.959, 90, 90, 90)]


def main():
    with open(os.path.join(HERE, "hkl_cases.txt"), "w") as out:
        for number, symbol, cell, wave, tt_min, tt_max in HKL_CASES:
            cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
            d_min = wave / (2 * math.sin(math.radians(tt_max / 2))) if tt_max < 180 else wave / 2
            ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min * 0.999999).remove_systematic_absences()
            rows = []
            for h, m in zip(ms.indices(), ms.multiplicities().data()):
                x = wave / (2 * cs.unit_cell().d(h))
                tt = 2 * math.degrees(math.asin(x)) if x < 1 else 180.0
                if tt_min - 1e-6 <= tt <= tt_max + 1e-6:
                    rows.append((round(tt, 5), m))
            rows.sort()
            out.write("case %d %s %.5f %.5f %.5f %d\n" % (number, " ".join("%g" % v for v in cell), wave,
                                                             tt_min, tt_max, len(rows)))
            for tt, m in rows:
                out.write("%.5f %d\n" % (tt, m))
    with open(os.path.join(HERE, "sg_cases.txt"), "w") as out:
        for typed, symbol in SG_SYMBOLS:
            g = sgtbx.space_group_info(symbol).group()
            out.write('"%s" %d %s %d\n' % (typed, g.type().number(), g.laue_group_type(), g.order_z()))
    with open(os.path.join(HERE, "volume_cases.txt"), "w") as out:
        for cell in VOLUME_CELLS:
            out.write("%s %.6f\n" % (" ".join("%g" % v for v in cell), uctbx.unit_cell(cell).volume()))


if __name__ == "__main__":
    main()
