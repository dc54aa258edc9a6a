#!/usr/bin/python3
"""Writes calculator/atomdata/calc_atomdata_tables.cpp, the calculator's own
tables of published data:

- the effective ionic and crystal radii of Shannon (Acta Cryst. 1976, A32,
  751), as carried by Debian's python3-pymatgen (periodic_table.json), with
  the electronic configuration of each ion worked out from its electron count;
- the X-ray mass attenuation coefficients and total interaction cross sections
  of the elements for the K-alpha lines of Ag, Mo, Cu, Ni, Co, Fe and Cr
  (International Tables for Crystallography vol. C; elements with a quoted
  International Tables value take it, the others the NIST-based table of
  Debian's python3-cctbx, cctbx.eltbx.attenuation_coefficient), three
  significant digits;
- the energy-dependent neutron scattering lengths of fourteen rare-earth
  nuclides of Lynn and Seeger (Atomic Data and Nuclear Data Tables 44, 1990,
  191-207), as carried by Debian's python3-periodictable (nsf_tables).

Run: /usr/bin/python3 scripts/gen_calc_atomdata_tables.py
(needs python3-pymatgen, python3-cctbx and python3-periodictable; the build
uses only the committed output).
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'calculator', 'atomdata', 'calc_atomdata_tables.cpp')

# Rows of the radii table in their order: ion key, then its coordinations
# (and spin states).
SHANNON_ROWS = """
AC+3 VI; AG+1 II, IV, IVsq, V, VI, VII, VIII; AG+2 IVsq, VI; AG+3 IVsq, VI; AL+3 IV, V, VI; AM+2 VII, VIII, IX; AM+3 VI, VIII;
AM+4 VI, VIII; AS+3 VI; AS+5 IV, VI; AT+7 VI; AU+1 VI; AU+3 IVsq, VI; AU+5 VI; B+3 III, IV, VI;
BA+2 VI, VII, VIII, IX, X, XI, XII; BE+2 III, IV, VI; BI+3 V, VI, VIII; BI+5 VI; BK+3 VI; BK+4 VI, VIII; BR-1 VI;
BR+3 IVsq; BR+5 IIIpy; BR+7 IV, VI; C+4 III, IV, VI; CA+2 VI, VII, VIII, IX, X, XII; CD+2 IV, V, VI, VII, VIII, XII;
CE+3 VI, VII, VIII, IX, X, XII; CE+4 VI, VIII, X, XII; CF+3 VI; CF+4 VI, VIII; CL-1 VI; CL+5 IIIpy; CL+7 IV, VI;
CM+3 VI; CM+4 VI, VIII; CO+2 IV HS, V, VI LS, VI HS, VIII; CO+3 VI LS, VI HS; CO+4 IV, VI HS; CR+2 VI LS, VI HS;
CR+3 VI; CR+4 IV, VI; CR+5 IV, VI, VIII; CR+6 IV, VI; CS+1 VI, VIII, IX, X, XI, XII; CU+1 II, IV, VI;
CU+2 IV, IVsq, V, VI; CU+3 VI LS; D+1 II; DY+2 VI, VII, VIII; DY+3 VI, VII, VIII, IX; ER+3 VI, VII, VIII, IX;
EU+2 VI, VII, VIII, IX, X; EU+3 VI, VII, VIII, IX; F-1 II, III, IV, VI; F+7 VI;
FE+2 IV HS, IVsq HS, VI LS, VI HS, VIII HS; FE+3 IV HS, V, VI LS, VI HS, VIII HS; FE+4 VI; FE+6 IV; FR+1 VI;
GA+3 IV, V, VI; GD+3 VI, VII, VIII, IX; GE+2 VI; GE+4 IV, VI; H+1 I, II; HF+4 IV, VI, VII, VIII; HG+1 III, VI;
HG+2 II, IV, VI, VIII; HO+3 VI, VIII, IX, X; I-1 VI; I+5 IIIpy, VI; I+7 IV, VI; IN+3 IV, VI, VIII; IR+3 VI; IR+4 VI;
IR+5 VI; K+1 IV, VI, VII, VIII, IX, X, XII; LA+3 VI, VII, VIII, IX, X, XII; LI+1 IV, VI, VIII; LU+3 VI, VIII, IX;
MG+2 IV, V, VI, VIII; MN+2 IV HS, V HS, VI LS, VI HS, VII HS, VIII; MN+3 V, VI LS, VI HS; MN+4 IV, VI; MN+5 IV;
MN+6 IV; MN+7 IV, VI; MO+3 VI; MO+4 VI; MO+5 IV, VI; MO+6 IV, V, VI, VII; N-3 IV; N+3 VI; N+5 III, VI;
NA+1 IV, V, VI, VII, VIII, IX, XII; NB+3 VI; NB+4 VI, VIII; NB+5 IV, VI, VII, VIII; ND+2 VIII, IX;
ND+3 VI, VIII, IX, XII; NI+2 IV, IVsq, V, VI; NI+3 VI LS, VI HS; NI+4 VI LS; NO+2 VI; NP+2 VI; NP+3 VI;
NP+4 VI, VIII; NP+5 VI; NP+6 VI; NP+7 VI; O-2 II, III, IV, VI, VIII; OH-1 II, III, IV, VI; OS+4 VI; OS+5 VI;
OS+6 V, VI; OS+7 VI; OS+8 IV; P+3 VI; P+5 IV, V, VI; PA+3 VI; PA+4 VI, VIII; PA+5 VI, VIII, IX;
PB+2 IVpy, VI, VII, VIII, IX, X, XI, XII; PB+4 IV, V, VI, VIII; PD+1 II; PD+2 IVsq, VI; PD+3 VI; PD+4 VI;
PM+3 VI, VIII, IX; PO+4 VI, VIII; PO+6 VI; PR+3 VI, VIII, IX; PR+4 VI, VIII; PT+2 IVsq, VI; PT+4 VI; PT+5 VI;
PU+3 VI; PU+4 VI, VIII; PU+5 VI; PU+6 VI; RA+2 VIII, XII; RB+1 VI, VII, VIII, IX, X, XI, XII, XIV; RE+4 VI; RE+5 VI;
RE+6 VI; RE+7 IV, VI; RH+3 VI; RH+4 VI; RH+5 VI; RU+3 VI; RU+4 VI; RU+5 VI; RU+7 IV; RU+8 IV; S-2 VI; S+4 VI;
S+6 IV, VI; SB+3 IVpy, V, VI; SB+5 VI; SC+3 VI, VIII; SE-2 VI; SE+4 VI; SE+6 IV, VI; SI+4 IV, VI; SM+2 VII, VIII, IX;
SM+3 VI, VII, VIII, IX, XII; SN+4 IV, V, VI, VII, VIII; SR+2 VI, VII, VIII, IX, X, XII; TA+3 VI; TA+4 VI;
TA+5 VI, VII, VIII; TB+3 VI, VII, VIII, IX; TB+4 VI, VIII; TC+4 VI; TC+5 VI; TC+7 IV, VI; TE-2 VI; TE+4 III, IV, VI;
TE+6 IV, VI; TH+4 VI, VIII, IX, X, XI, XII; TI+2 VI; TI+3 VI; TI+4 IV, V, VI, VIII; TL+1 VI, VIII, XII;
TL+3 IV, VI, VIII; TM+2 VI, VII; TM+3 VI, VIII, IX; U+3 VI; U+4 VI, VII, VIII, IX, XII; U+5 VI, VII;
U+6 II, IV, VI, VII, VIII; V+2 VI; V+3 VI; V+4 V, VI, VIII; V+5 IV, V, VI; W+4 VI; W+5 VI; W+6 IV, V, VI; XE+8 IV, VI;
Y+3 VI, VII, VIII, IX; YB+2 VI, VII, VIII; YB+3 VI, VII, VIII, IX; ZN+2 IV, V, VI, VIII;
ZR+4 IV, V, VI, VII, VIII, IX
"""

# Rows of the published table that the pymatgen data do not carry
# (crystal radius, ionic radius).
SHANNON_EXTRA = {
    ('D+1', 'II', ''): (0.04, -0.10),
    ('OH-1', 'II', ''): (1.18, 1.32),
    ('OH-1', 'III', ''): (1.20, 1.34),
    ('OH-1', 'IV', ''): (1.21, 1.35),
    ('OH-1', 'VI', ''): (1.23, 1.37),
}

# Subshells in the order they fill.
MADELUNG = ['1s', '2s', '2p', '3s', '3p', '4s', '3d', '4p', '5s', '4d', '5p', '6s', '4f', '5d', '6p', '7s', '5f',
            '6d', '7p']
CAPACITY = {'s': 2, 'p': 6, 'd': 10, 'f': 14}
L_ORDER = 'spdf'


# Neutral ground states that depart from the filling order.
NEUTRAL_EXCEPTIONS = {
    24: {'4s': 1, '3d': 5}, 29: {'4s': 1, '3d': 10}, 41: {'5s': 1, '4d': 4}, 42: {'5s': 1, '4d': 5},
    44: {'5s': 1, '4d': 7}, 45: {'5s': 1, '4d': 8}, 46: {'5s': 0, '4d': 10}, 47: {'5s': 1, '4d': 10},
    57: {'4f': 0, '5d': 1}, 58: {'4f': 1, '5d': 1}, 64: {'4f': 7, '5d': 1}, 78: {'6s': 1, '5d': 9},
    79: {'6s': 1, '5d': 10}, 89: {'5f': 0, '6d': 1}, 90: {'5f': 0, '6d': 2}, 91: {'5f': 2, '6d': 1},
    92: {'5f': 3, '6d': 1}, 93: {'5f': 4, '6d': 1}, 96: {'5f': 7, '6d': 1},
}


def ion_configuration(z, charge):
    """Outer subshell of an ion, as the published radii table names it: a
    partly filled subshell, else a lone pair left in the valence shell, else
    the last filled subshell. Cations lose the valence-shell p and s electrons
    first, then d and f electrons in reverse filling order."""
    occ = {}
    left = z
    for sub in MADELUNG:
        if left <= 0:
            break
        occ[sub] = min(left, CAPACITY[sub[1]])
        left -= occ[sub]
    n_valence = max(int(sub[0]) for sub in occ if occ[sub] > 0)  # the period
    occ.update(NEUTRAL_EXCEPTIONS.get(z, {}))
    if charge < 0:
        extra = -charge
        for sub in MADELUNG:
            room = CAPACITY[sub[1]] - occ.get(sub, 0)
            if room > 0 and extra > 0:
                put = min(room, extra)
                occ[sub] = occ.get(sub, 0) + put
                extra -= put
    order = [f'{n_valence}p', f'{n_valence}s'] + [s for s in reversed(MADELUNG)]
    remove = max(charge, 0)
    for sub in order:
        while remove > 0 and occ.get(sub, 0) > 0:
            occ[sub] -= 1
            remove -= 1
    # In a cation a lone d electron beside an open f shell goes into it (Np+2: 5f5).
    for n in (5, 6):
        d, f = f'{n}d', f'{n - 1}f'
        if charge > 0 and occ.get(d, 0) > 0 and 0 < occ.get(f, 0) < 14:
            occ[f] += occ[d]
            occ[d] = 0
    subs = [s for s in MADELUNG if occ.get(s, 0) > 0]
    if not subs:
        return '1s0'
    partial = [s for s in subs if occ[s] < CAPACITY[s[1]]]
    valence = [s for s in subs if int(s[0]) == n_valence]
    sub = partial[-1] if partial else valence[-1] if valence else subs[-1]
    return f'{sub}{occ[sub]}'


def shannon_rows():
    data = json.load(open('/usr/lib/python3/dist-packages/pymatgen/core/periodic_table.json'))
    from cctbx.eltbx import tiny_pse
    rows = []
    for group in ' '.join(SHANNON_ROWS.split()).split(';'):
        group = group.strip()
        key, rest = group.split(' ', 1)
        sign = '+' if '+' in key else '-'
        symbol, q = key.split(sign)
        charge = int(q) if sign == '+' else -int(q)
        for item in rest.split(','):
            parts = item.split()
            cn = parts[0]
            spin = parts[1] if len(parts) > 1 else ''
            if (key, cn, spin) in SHANNON_EXTRA:
                cr, ir = SHANNON_EXTRA[(key, cn, spin)]
            else:
                name = symbol.capitalize()
                entries = data[name]['Shannon radii'][str(charge)][cn.upper()]
                wanted = {'HS': 'High Spin', 'LS': 'Low Spin', '': ''}[spin]
                if wanted in entries:
                    e = entries[wanted]
                elif len(entries) == 1:
                    e = next(iter(entries.values()))
                else:
                    sys.exit(f'no unique row for {key} {cn} {spin}: {entries}')
                cr, ir = e['crystal_radius'], e['ionic_radius']
            if symbol == 'OH':
                ec = ''
            else:
                z = 1 if symbol == 'D' else tiny_pse.table(symbol.capitalize()).atomic_number()
                ec = ion_configuration(z, charge)
            rows.append((key, ec, cn, spin, cr, ir))
    return rows


# K-alpha wavelengths (weighted mean of alpha1 and alpha2) of the seven anodes.
ANODES = [('Ag', 0.5608), ('Mo', 0.7107), ('Cu', 1.5418), ('Ni', 1.6591), ('Co', 1.7902), ('Fe', 1.9373),
          ('Cr', 2.2909)]
AVOGADRO_BARN = 0.602214  # N_A x 1e-24
# Records quoted from International Tables vol. C: mass attenuation (cm2/g)
# and total interaction cross section (barns), anodes Ag Mo Cu Ni Co Fe Cr.
ITC_QUOTED = {
    1: ([0.367, 0.373, 0.391, 0.394, 0.397, 0.400, 0.412], [0.614, 0.624, 0.655, 0.659, 0.664, 0.670, 0.689]),
    26: ([19.4, 37.6, 302, 362, 57.2, 71.0, 113], [1800, 3490, 28000, 33500, 5310, 6590, 10400]),
    29: ([25.6, 49.1, 51.8, 63.3, 78.0, 96.8, 153], [2710, 5180, 5470, 6680, 8230, 10200, 16100]),
    82: ([66.6, 122, 235, 283, 343, 420, 643], [22900, 41900, 79800, 96400, 117000, 148000, 222000]),
}


def three_digits(v):
    if v <= 0:
        return v
    return float(f'{v:.3g}')


def xray_rows():
    from cctbx.eltbx import attenuation_coefficient as ac, tiny_pse
    rows = []
    for z in range(1, 99):
        if z in ITC_QUOTED:
            rows.append(ITC_QUOTED[z])
            continue
        t = tiny_pse.table(z)
        try:
            table = ac.get_table(t.symbol())
            mac = [table.mu_rho_at_angstrom(w) for _, w in ANODES]
        except Exception:
            # Elements 93 to 98, which cctbx does not tabulate: the total
            # cross sections of xraylib (cm2/g) at the anode energies.
            import xraylib
            mac = [xraylib.CS_Total(z, 12.398419843320026 / w) for _, w in ANODES]
        tics = [m * t.weight() / AVOGADRO_BARN for m in mac]
        rows.append(([three_digits(m) for m in mac], [three_digits(s) for s in tics]))
    return rows


RARE_EARTHS = [('Sm', None), ('Sm', 149), ('Eu', None), ('Eu', 151), ('Gd', None), ('Gd', 155), ('Gd', 157),
               ('Dy', 164), ('Er', None), ('Er', 167), ('Yb', None), ('Yb', 168), ('Yb', 174), ('Lu', 176)]


def rare_earth_rows():
    from periodictable.nsf_tables import ENERGY_DEPENDENT_TABLES as T
    return [T[k] for k in RARE_EARTHS]


def real(v):
    text = repr(float(v))
    return text + 'f'


def main():
    shannon = shannon_rows()
    xray = xray_rows()
    rare = rare_earth_rows()
    out = []
    w = out.append
    w('// Generated by scripts/gen_calc_atomdata_tables.py: do not edit.')
    w('// Effective ionic radii of Shannon (1976); X-ray mass attenuation coefficients and')
    w('// total interaction cross sections for seven K-alpha lines (International Tables')
    w('// vol. C, elsewhere the NIST-based values, three digits); rare-earth scattering')
    w('// lengths against the neutron energy of Lynn and Seeger (1990).')
    w('#include "calc_atomdata_internal.h"')
    w('')
    w('namespace calc_atomdata::detail {')
    w('')
    w(f'const Ionic_Radius_Row shannon_rows[{len(shannon)}] = {{')
    for key, ec, cn, sp, cr, ir in shannon:
        w(f'    {{"{key}", "{ec}", "{cn}", "{sp}", {real(cr)}, {real(ir)}}},')
    w('};')
    w('')
    w('const Xray_Attenuation_Row xray_rows[98] = {')
    for z, (mac, tics) in enumerate(xray, 1):
        w(f'    {{{{{", ".join(real(v) for v in mac)}}},')
        w(f'     {{{", ".join(real(v) for v in tics)}}}}},  // {z}')
    w('};')
    w('')
    total = sum(len(t) for t in rare)
    w(f'const Rare_Earth_Point rare_earth_points[{total}] = {{')
    for (el, iso), table in zip(RARE_EARTHS, rare):
        w(f'    // {el} {iso if iso else "nat"}')
        for e, re, im, mod in table:
            w(f'    {{{real(e)}, {real(re)}, {real(im)}, {real(mod)}}},')
    w('};')
    w(f'const int rare_earth_counts[14] = {{{", ".join(str(len(t)) for t in rare)}}};')
    w('')
    w('}  // namespace calc_atomdata::detail')
    open(OUT, 'w').write('\n'.join(out) + '\n')
    print(f'{OUT}: {len(shannon)} radii rows, 98 X-ray rows, {total} rare-earth points')


if __name__ == '__main__':
    main()
