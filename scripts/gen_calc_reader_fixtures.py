#!/usr/bin/python3
"""Writes calculator/io/tests/data/readers/: one structure with atoms on
special positions, a partly occupied site and anisotropic displacements, in
every file form the calculator reads a structure from (CIF, SHELX .ins and
.res, CFL keywords, control file .pcr, PowderCELL .cel), and the structure
factors of its reflections computed independently by cctbx.

The structure (C 2/c, M = 8): Ca1 on 4e (2 along b), Fe1 on 4c (inversion
centre), Si1 on 8f, all three anisotropic; O1 and O2 isotropic on 8f, O2 half
occupied; Na1 isotropic on 4e, a quarter occupied.
Occupancies as each form gives them: chemical in the CIF, CFL and .cel files;
site occupation factor (chemical x m / M) in the control file and, plus 10,
in the SHELX files. The CFL and .cel files give the anisotropic atoms their
equivalent B.

origin_choice.cif: diamond named F d -3 m (origin choice 2 by default) with
the operators of origin choice 1; origin_choice_factors.txt its neutron |F|.

structure_factors.txt: h k l |F| for neutrons (coherent scattering lengths)
and for X-rays (International Tables form factors, no anomalous terms), each
atom with its isotropic or equivalent isotropic B, as the calculator's
structure-factor listing computes them; one line per reflection with
0 <= h, 0 <= k and d >= 1.2 A that the group allows.

Run with Debian's python3-cctbx: /usr/bin/python3 scripts/gen_calc_reader_fixtures.py
"""
import math
import os

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import neutron, xray_scattering

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'calculator', 'io', 'tests', 'data', 'readers')

CELL = (9.75, 8.90, 5.25, 90.0, 105.8, 90.0)
GROUP = 'C 1 2/c 1'
LAMBDA = 0.71073
# label, element, x, y, z, chemical occupancy, site multiplicity, Uiso or U11 U22 U33 U12 U13 U23
ATOMS = [
    ('Ca1', 'Ca', (0.0, 0.3011, 0.25), 1.0, 4, (0.0100, 0.0120, 0.0090, 0.0, 0.0030, 0.0)),
    ('Fe1', 'Fe', (0.25, 0.25, 0.0), 1.0, 4, (0.0080, 0.0070, 0.0060, 0.0010, 0.0020, -0.0005)),
    ('Si1', 'Si', (0.2870, 0.0930, 0.2290), 1.0, 8, (0.0060, 0.0070, 0.0050, 0.0002, 0.0015, 0.0003)),
    ('O1', 'O', (0.1150, 0.0870, 0.1420), 1.0, 8, 0.0110),
    ('O2', 'O', (0.3610, 0.2510, 0.3190), 0.5, 8, 0.0130),
    ('Na1', 'Na', (0.0, 0.8000, 0.25), 0.25, 4, 0.0150),
]
M = 8
Z_NUMBER = {'Ca': 20, 'Fe': 26, 'Si': 14, 'O': 8, 'Na': 11}
SPECIES = ['Ca', 'Fe', 'Si', 'O', 'Na']
EIGHT_PI2 = 8.0 * math.pi ** 2


def symmetry():
    return crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)


def u_equiv(uc, u):
    return adptbx.u_star_as_u_iso(uc, adptbx.u_cif_as_u_star(uc, u)) if isinstance(u, tuple) else u


def cell_contents():
    n = {s: 0.0 for s in SPECIES}
    for _, el, _, occ, m, _ in ATOMS:
        n[el] += m * occ
    return n


def isotropic_structure():
    cs = symmetry()
    uc = cs.unit_cell()
    scatterers = flex.xray_scatterer()
    for label, el, x, occ, _, u in ATOMS:
        scatterers.append(xray.scatterer(label=label, site=x, u=u_equiv(uc, u), occupancy=occ, scattering_type=el))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    for sc, (_, _, _, _, m, _) in zip(xs.scatterers(), ATOMS):
        assert sc.multiplicity() == m, sc.label
    return xs


def reflections(xs, d_min):
    uc = xs.unit_cell()
    indices = flex.miller_index()
    limit = [int(math.ceil(uc.parameters()[i] / d_min)) + 1 for i in range(3)]
    for h in range(0, limit[0] + 1):
        for k in range(0, limit[1] + 1):
            for l in range(-limit[2], limit[2] + 1):
                if (h, k, l) != (0, 0, 0) and uc.d((h, k, l)) >= d_min:
                    indices.append((h, k, l))
    ms = miller.set(xs.crystal_symmetry(), indices, anomalous_flag=False)
    return ms.select(~ms.sys_absent_flags().data())


def structure_factors(xs, ms, neutrons):
    x = xs.deep_copy_scatterers()
    if neutrons:
        elements = sorted(set(sc.scattering_type for sc in x.scatterers()))
        lengths = {e: neutron.neutron_news_1992_table(e).bound_coh_scatt_length().real / 10.0 for e in elements}
        x.scattering_type_registry(custom_dict={e: xray_scattering.gaussian(b) for e, b in lengths.items()})
    else:
        x.scattering_type_registry(table='it1992')
    return ms.structure_factors_from_scatterers(xray_structure=x, algorithm='direct').f_calc().data()


def write(name, text):
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(text)


def cif_text(b_values=False):
    """The CIF; with b_values the displacements as B (B = 8 pi^2 U), as some
    programs write them."""
    f = 8.0 * math.pi ** 2 if b_values else 1.0
    t = 'B' if b_values else 'U'
    a = ['data_special', "_publ_section_title 'Special positions and anisotropic sites'",
         "_chemical_formula_sum 'Ca Fe Si2 O3 Na0.25'"]
    a += ['_cell_length_a %.4f' % CELL[0], '_cell_length_b %.4f' % CELL[1], '_cell_length_c %.4f' % CELL[2],
          '_cell_angle_alpha %.3f' % CELL[3], '_cell_angle_beta %.3f' % CELL[4], '_cell_angle_gamma %.3f' % CELL[5],
          '_cell_formula_units_Z 4', '_diffrn_radiation_wavelength %.5f' % LAMBDA,
          "_symmetry_space_group_name_H-M 'C 2/c'", '',
          'loop_', '_atom_site_label', '_atom_site_type_symbol', '_atom_site_fract_x', '_atom_site_fract_y',
          '_atom_site_fract_z', '_atom_site_%s_iso_or_equiv' % t, '_atom_site_adp_type', '_atom_site_occupancy']
    uc = symmetry().unit_cell()
    for label, el, x, occ, _, u in ATOMS:
        kind = t + ('ani' if isinstance(u, tuple) else 'iso')
        a.append('%-4s %-2s %.4f %.4f %.4f %.5f %s %.4f' % (label, el, x[0], x[1], x[2], f * u_equiv(uc, u), kind, occ))
    a += ['', 'loop_', '_atom_site_aniso_label'] + ['_atom_site_aniso_%s_%s' % (t, ij)
                                                    for ij in ('11', '22', '33', '12', '13', '23')]
    for label, _, _, _, _, u in ATOMS:
        if isinstance(u, tuple):
            a.append('%-4s ' % label + ' '.join('%.6f' % (f * v) if b_values else '%.5f' % v for v in u))
    return '\n'.join(a) + '\n'


def shelx_text(res):
    n = cell_contents()
    a = ['TITL special in C2/c', 'CELL %.5f %.4f %.4f %.4f %.3f %.3f %.3f' % ((LAMBDA,) + CELL),
         'ZERR 4 0.001 0.001 0.001 0.000 0.010 0.000', 'LATT 7', 'SYMM -X, Y, 1/2-Z',
         'SFAC ' + ' '.join(SPECIES), 'UNIT ' + ' '.join('%g' % n[s] for s in SPECIES), 'L.S. 4', 'FVAR 1.0']
    for label, el, x, occ, m, u in ATOMS:
        sof = 10.0 + occ * m / M
        head = '%-4s %d %8.5f %8.5f %8.5f %8.5f' % (label, SPECIES.index(el) + 1, x[0], x[1], x[2], sof)
        if isinstance(u, tuple):
            # SHELX order U11 U22 U33 U23 U13 U12, continued on a second line
            a.append(head + ' %.5f %.5f =' % (u[0], u[1]))
            a.append('    %.5f %.5f %.5f %.5f' % (u[2], u[5], u[4], u[3]))
        else:
            a.append(head + ' %.5f' % u)
    a += ['HKLF 4', 'END']
    if res:
        a += ['Q1 1 0.5000 0.5000 0.5000 11.00000 0.05 0.91']
    return '\n'.join(a) + '\n'


def cfl_text():
    uc = symmetry().unit_cell()
    a = ['TITL special in C2/c', 'CELL ' + ' '.join('%.4f' % v for v in CELL), 'SPGR C 2/c',
         'WAVE %.5f' % LAMBDA]
    for label, el, x, occ, _, u in ATOMS:
        a.append('ATOM %-4s %-2s %.4f %.4f %.4f %.5f %.4f' % (label, el, x[0], x[1], x[2],
                                                             EIGHT_PI2 * u_equiv(uc, u), occ))
    return '\n'.join(a) + '\n'


def pcr_text():
    uc = symmetry().unit_cell()
    a = ['COMM special in C2/c', '!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut',
         '   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1',
         '!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana',
         '   0   0   1   0   1   0   4   0   0   1   6   1   1   0   0   1   1',
         '! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1',
         ' %.6f %.6f  1.00000   70.000  6.0000  0.7899  0.0000  160.00    0.0000  0.0000' % (LAMBDA, LAMBDA),
         '!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0',
         '  1  0.10  1.00  1.00  1.00  1.00    5.0000    0.0200  120.0000   0.000   0.000', '!',
         '       0    !Number of refined parameters', '!',
         '!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1',
         '  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0',
         '!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)',
         '    10.000       0.000       0.000       0.000       0.000       0.000',
         '      0.00        0.00        0.00        0.00        0.00        0.00',
         '!-------------------------------------------------------------------------------',
         '!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00',
         '!-------------------------------------------------------------------------------',
         'special in C2/c', '!',
         '!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More',
         '%4d   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0' % len(ATOMS),
         'C 2/c                <--Space group symbol',
         '!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes']
    for label, el, x, occ, m, u in ATOMS:
        aniso = isinstance(u, tuple)
        # The betas of an anisotropic atom carry its whole displacement: a
        # Biso beside them adds to it, as the refinement takes the two.
        a.append('%-6s %-4s %8.5f %8.5f %8.5f %8.5f %8.5f   0   0   %d    0' % (
            label, el, x[0], x[1], x[2], 0.0 if aniso else EIGHT_PI2 * u_equiv(uc, u), occ * m / M,
            2 if aniso else 0))
        a.append('                 0.00     0.00     0.00     0.00     0.00')
        if aniso:
            beta = adptbx.u_cif_as_beta(uc, u)  # b11 b22 b33 b12 b13 b23
            a.append('  ' + ' '.join('%.6f' % b for b in beta))
            a.append('     0.00     0.00     0.00     0.00     0.00     0.00')
    a += ['!-------> Profile Parameters for Pattern #  1',
          '!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model',
          '  1.0000       0.50000   0.00000   0.00000   0.00000   0.00000       0',
          '     0.00000     0.000     0.000     0.000     0.000     0.000',
          '!       U         V          W           X          Y        GauSiz   LorSiz Size-Model',
          '   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0',
          '      0.000      0.000      0.000      0.000      0.000      0.000      0.000',
          '!     a          b         c        alpha      beta       gamma',
          ' ' + ' '.join('%10.6f' % v for v in CELL),
          '    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000',
          '!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4',
          '  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000',
          '     0.00     0.00     0.00     0.00     0.00     0.00']
    return '\n'.join(a) + '\n'


def cel_text():
    uc = symmetry().unit_cell()
    a = ['CELL ' + ' '.join('%.4f' % v for v in CELL), 'natom %d' % len(ATOMS)]
    for label, el, x, occ, _, u in ATOMS:
        a.append('%-4s %3d %.5f %.5f %.5f %.4f %.5f' % (label, Z_NUMBER[el], x[0], x[1], x[2], occ,
                                                      EIGHT_PI2 * u_equiv(uc, u)))
    a.append('rgnr 15')
    return '\n'.join(a) + '\n'


def origin_choice_text():
    """Diamond with the symbol F d -3 m (origin choice 2 by default) and the
    192 operators of origin choice 1, carbon at 0 0 0: the operators decide."""
    from cctbx import sgtbx
    group = sgtbx.space_group_info('F d -3 m :1').group()
    a = ['data_diamond_origin_1', '_cell_length_a 3.56679', '_cell_length_b 3.56679', '_cell_length_c 3.56679',
         '_cell_angle_alpha 90', '_cell_angle_beta 90', '_cell_angle_gamma 90',
         "_symmetry_space_group_name_H-M 'F d -3 m'", 'loop_', '_space_group_symop_operation_xyz']
    a += ["'%s'" % op.as_xyz() for op in group]
    a += ['loop_', '_atom_site_label', '_atom_site_type_symbol', '_atom_site_fract_x', '_atom_site_fract_y',
          '_atom_site_fract_z', '_atom_site_U_iso_or_equiv', 'C1 C 0 0 0 0.0050']
    return '\n'.join(a) + '\n'


def origin_choice_factors():
    cs = crystal.symmetry(unit_cell=(3.56679, 3.56679, 3.56679, 90, 90, 90), space_group_symbol='F d -3 m :1')
    scatterers = flex.xray_scatterer()
    scatterers.append(xray.scatterer(label='C1', site=(0, 0, 0), u=0.005, scattering_type='C'))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    ms = reflections(xs, 0.7)
    fn = structure_factors(xs, ms, True)
    lines = ['# h k l |F| neutrons (1e-12 cm), diamond, origin choice 1; cctbx']
    for hkl, a in zip(ms.indices(), fn):
        lines.append('%3d %3d %3d %12.5f' % (hkl + (abs(a),)))
    return '\n'.join(lines) + '\n'


def check_b_form():
    # cctbx reads the B form of the CIF as the same U values.
    from cctbx import adptbx
    from iotbx import cif
    u_form = cif.reader(file_path=os.path.join(OUT, 'special.cif')).build_crystal_structures()['special']
    b_form = cif.reader(file_path=os.path.join(OUT, 'special_bij.cif')).build_crystal_structures()['special']
    for p, q in zip(u_form.scatterers(), b_form.scatterers()):
        assert p.flags.use_u_aniso() == q.flags.use_u_aniso(), p.label
        if p.flags.use_u_aniso():
            for x, y in zip(p.u_star, q.u_star):
                assert abs(x - y) < 1e-8, (p.label, p.u_star, q.u_star)
        else:
            assert abs(p.u_iso - q.u_iso) < 1e-7, p.label


def main():
    os.makedirs(OUT, exist_ok=True)
    write('special.cif', cif_text())
    write('special_bij.cif', cif_text(True))
    check_b_form()
    write('special.ins', shelx_text(False))
    write('special.res', shelx_text(True))
    write('special.cfl', cfl_text())
    write('special.pcr', pcr_text())
    write('special.cel', cel_text())
    xs = isotropic_structure()
    ms = reflections(xs, 1.2)
    fn = structure_factors(xs, ms, True)
    fx = structure_factors(xs, ms, False)
    lines = ['# h k l |F| neutrons (1e-12 cm) |F| X-rays (electrons); cctbx, isotropic or equivalent B']
    for hkl, a, b in zip(ms.indices(), fn, fx):
        lines.append('%3d %3d %3d %12.5f %12.5f' % (hkl + (abs(a), abs(b))))
    write('structure_factors.txt', '\n'.join(lines) + '\n')
    write('origin_choice.cif', origin_choice_text())
    write('origin_choice_factors.txt', origin_choice_factors())


if __name__ == '__main__':
    main()
