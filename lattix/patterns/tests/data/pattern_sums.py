#!/usr/bin/python3
"""Points, x range and sums of the pattern files of this folder, parsed from
their layouts alone, for the tests that read them through the programs.

  python3 pattern_sums.py --layouts   writes the made-up files laid out as
                                      real ones (SOURCES.md)
  python3 pattern_sums.py             writes pattern_sums.txt

Each line of pattern_sums.txt: a file, a bank, the rules its values follow,
the number of points, the first and last x, the sum of the intensities and
the sum of their standard deviations. The rules:
  pattern  the pattern as read: intensities as the file gives them, the
           deviations of the file, or the root of the counts (divided by the
           counter count of a GSAS STD point) where it gives none;
  floored  the same with floors: a GSAS STD or FXYE intensity below 1e-5
           counts as 1, and so does a deviation of 1e-5 or less (of a GSAS
           or XRDML file, or of an X,Y file of three columns; below 1e-5 for
           FXYE), as the fits of the older plotter take them;
  rooted   the pattern as read, a root of the counts of 1e-5 or less (where
           the file gives no deviations) taken as 1, the deviations that the
           file gives as they are;
  isis     an ISIS bank: intensities and deviations times 1000.
  positions  a GSAS RALF bank as the older plotter reads it: every position
           a point, the last intensity (and deviation) divided by the
           interval before it, the others by the interval after them.
"""
import math
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent


def lines_of(name):
    return (HERE / name).read_bytes().decode("latin-1").replace("\r\n", "\n").split("\n")


def is_number(word):
    return re.fullmatch(r"[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?", word) is not None


def fixed(text, start, width):
    """A fixed field (columns from 0): blanks ignored, empty is 0."""
    field = text[start:start + width].replace(" ", "")
    return float(field) if field else 0.0


def least_one(root):
    """A root of the counts taken as a deviation: 1 where it is 1e-5 or less."""
    return root if root > 1e-5 else 1.0


# ----------------------------------------------------------------- readers

def xy_columns(name):
    """Lines of two or three numbers; any other line is a header line."""
    points = []
    for line in lines_of(name):
        words = line.split()
        if 2 <= len(words) <= 3 and all(is_number(w) for w in words):
            points.append([float(w) for w in words])
    x = [p[0] for p in points]
    y = [p[1] for p in points]
    s = [p[2] if len(p) == 3 else math.sqrt(abs(p[1])) for p in points]
    floored = [p[2] if len(p) == 3 and p[2] > 1e-5 else (1.0 if len(p) == 3 else math.sqrt(abs(p[1])))
               for p in points]
    rooted = [p[2] if len(p) == 3 else least_one(math.sqrt(abs(p[1]))) for p in points]
    return x, y, s, floored, rooted


def gsas_banks(name):
    """The banks of a GSAS file: dicts of x, y, s and the floored y, s."""
    lines = lines_of(name)
    banks = []
    k = 0
    while k < len(lines):
        if not lines[k].startswith("BANK"):
            k += 1
            continue
        f = lines[k][4:80].split()
        n, bintyp, c1, c2 = int(f[1]), f[3], float(f[4]), float(f[5])
        kind = f[8] if len(f) > 8 else "STD"
        records = []
        k += 1
        while k < len(lines) and lines[k].strip() and not lines[k].startswith("BANK"):
            records.append(lines[k][:80])
            k += 1
        x, y, s = [], [], []
        if kind == "STD":
            counts = []
            for r in records:
                for j in range(10):
                    if 8 * j >= len(r.rstrip()) or len(y) == n:
                        break
                    c = fixed(r, 8 * j, 2)
                    counts.append(c if c != 0 else 1.0)
                    y.append(fixed(r, 8 * j + 2, 6))
            x = [c1 / 100 + i * c2 / 100 for i in range(len(y))]
            s = [math.sqrt(abs(v) / c) for v, c in zip(y, counts)]
            fy = [v if v >= 1e-5 else 1.0 for v in y]
            fs = [math.sqrt(abs(v) / (c if c >= 1e-5 else 1.0)) for v, c in zip(fy, counts)]
            rs = [least_one(v) for v in s]
        elif kind == "ESD":
            for r in records:
                for j in range(5):
                    if 16 * j >= len(r.rstrip()) or len(y) == n:
                        break
                    y.append(fixed(r, 16 * j, 8))
                    s.append(fixed(r, 16 * j + 8, 8))
            x = [c1 / 100 + i * c2 / 100 for i in range(len(y))]
            fy, fs = y, [v if v > 1e-5 else 1.0 for v in s]
        elif kind == "ALT" and bintyp == "RALF":
            # bin edges: each intensity is that of the bin up to the next edge
            edges, counts, devs = [], [], []
            for r in records:
                for j in range(4):
                    if 20 * j >= len(r.rstrip()) or len(edges) == n:
                        break
                    edges.append(fixed(r, 20 * j, 8) / 32)
                    counts.append(fixed(r, 20 * j + 8, 7))
                    devs.append(fixed(r, 20 * j + 15, 5))
            for i in range(len(edges) - 1):
                w = edges[i + 1] - edges[i]
                x.append(edges[i])
                y.append(1000 * counts[i] / w)
                s.append(1000 * devs[i] / w)
            fy = y
            fs = [1000 * (d if d > 1e-5 else 1.0) / (edges[i + 1] - edges[i]) for i, d in enumerate(devs[:-1])]
            widths = [edges[i + 1] - edges[i] for i in range(len(edges) - 1)]
            widths.append(widths[-1])
            positions = {"x": edges, "y": [1000 * c / w for c, w in zip(counts, widths)],
                         "s": [1000 * d / w for d, w in zip(devs, widths)]}
        elif kind == "FXYE":
            # a point a line: position (hundredths of a degree in a bank of constant steps,
            # microseconds in the others, of time of flight), intensity, deviation
            for r in records[:n]:
                a, b, c = (float(w) for w in r.split()[:3])
                x.append(a / 100 if bintyp in ("CONS", "CONST") else a)
                y.append(b)
                s.append(c)
            fy = [v if v >= 1e-5 else 1.0 for v in y]
            fs = [v if v >= 1e-5 else 1.0 for v in s]
        else:
            continue
        bank = {"x": x, "y": y, "s": s, "fy": fy, "fs": fs, "rs": rs if kind == "STD" else s}
        if kind == "ALT" and bintyp == "RALF":
            bank["positions"] = positions
        banks.append(bank)
    return banks


def isis_banks(name):
    """The banks of an ISIS file: lines of x, y, sigma after each BANK line, times 1000."""
    banks = []
    for line in lines_of(name)[1:]:
        if line.startswith("BANK"):
            banks.append({"x": [], "y": [], "s": []})
        elif banks and line.strip() and line[0] not in "!#":
            x, y, s = (float(w) for w in line.split()[:3])
            banks[-1]["x"].append(x)
            banks[-1]["y"].append(1000 * y)
            banks[-1]["s"].append(1000 * s)
    return banks


def uxd_counts(name):
    """_2THETACOUNTS: lines of angle and counts after the keyword."""
    lines = lines_of(name)
    start = next(i for i, l in enumerate(lines) if l.strip() == "_2THETACOUNTS")
    x, y = [], []
    for line in lines[start + 1:]:
        words = line.split()
        if len(words) >= 2:
            x.append(float(words[0]))
            y.append(float(words[1]))
    return x, y, [math.sqrt(abs(v)) for v in y]


def xrdml_scan(name):
    text = (HERE / name).read_text()
    axis = text.index('<positions axis="2Theta" unit="deg">')
    first = float(re.search(r"<startPosition>([^<]*)<", text[axis:]).group(1))
    last = float(re.search(r"<endPosition>([^<]*)<", text[axis:]).group(1))
    # the counts of the scan: <intensities> up to version 1.5, <counts> from 2.0 on
    y = [float(v) for v in re.search(r'<(?:intensities|counts) unit="counts">([^<]*)<', text).group(1).split()]
    x = [first + i * (last - first) / (len(y) - 1) for i in range(len(y))]
    return x, y, [math.sqrt(abs(v)) for v in y]


def gr_rows(name):
    """The lines after the last line that begins with "#L": r, G(r), dr, dG(r)."""
    lines = lines_of(name)
    start = max(i for i, l in enumerate(lines) if l.startswith("#L")) + 1
    rows = [[float(w) for w in l.split()] for l in lines[start:] if l.strip()]
    return [r[0] for r in rows], [r[1] for r in rows], [r[3] for r in rows]


def csv_points(name):
    lines = lines_of(name)
    start = lines.index("[Scan points]") + 2
    x, y = [], []
    for line in lines[start:]:
        if line.strip():
            a, b = line.split(",")[:2]
            x.append(float(a))
            y.append(float(b))
    return x, y, [math.sqrt(abs(v)) for v in y]


def hrpt_blocks(name):
    """Title, a text line, the range line, then the intensities (10F8.0) and their deviations."""
    lines = lines_of(name)
    first, step, last = (float(w) for w in lines[2].split()[:3])
    n = int((last - first) / step + 1.005)
    values = []
    for line in lines[3:]:
        for j in range(10):
            if len(values) < 2 * n and 8 * j < len(line.rstrip()):
                values.append(fixed(line, 8 * j, 8))
    y, s = values[:n], values[n:2 * n]
    return [first + i * step for i in range(n)], y, s


def j4p_pairs(name):
    """Title, the step (columns 17-24), the first angle, the monitors, then lines of ten pairs of a
    counter count (2 columns) and an intensity (6 columns) up to the line whose first intensity is
    -1000; the ten points of the last line before it are not data."""
    lines = lines_of(name)
    step, first = fixed(lines[1], 16, 8), fixed(lines[2], 0, 8)
    m1, m2 = fixed(lines[3], 0, 8), fixed(lines[3], 8, 8)
    factor = m1 / m2 if m2 >= 1 else 1.0
    counts, y = [], []
    for line in lines[4:]:
        if fixed(line, 2, 6) == -1000:
            break
        for j in range(10):
            counts.append(fixed(line, 8 * j, 2) or 1.0)
            y.append(fixed(line, 8 * j + 2, 6))
    n = len(y) - 10
    return ([first + i * step for i in range(n)], y[:n],
            [math.sqrt(factor * abs(v) / c) for v, c in zip(y[:n], counts[:n])])


# ---------------------------------------------------------------- the table

def rows():
    for name in ["x3lactos.xye", "two_columns.xye", "reduced_tof.xye"]:
        x, y, s, fs, rs = xy_columns(name)
        yield name, 1, "pattern", x, y, s
        yield name, 1, "floored", x, y, fs
        yield name, 1, "rooted", x, y, rs
    for name in ["FAP.XRA", "garnet.raw", "Quinoli.gda", "short_bank.gda", "beamline_cons.gsa"]:
        b = gsas_banks(name)[0]
        yield name, 1, "pattern", b["x"], b["y"], b["s"]
        yield name, 1, "floored", b["x"], b["fy"], b["fs"]
        yield name, 1, "rooted", b["x"], b["y"], b["rs"]
    b = gsas_banks("../../../../refinement/console/program/tests/data/gem05984_bank2.gss")[0]
    yield "gem05984_bank2.gss", 1, "pattern", b["x"], b["y"], b["s"]
    yield "gem05984_bank2.gss", 1, "floored", b["x"], b["fy"], b["fs"]
    p = b["positions"]
    yield "gem05984_bank2.gss", 1, "positions", p["x"], p["y"], p["s"]
    for k, b in enumerate(isis_banks("two_banks_fxye.gda"), 1):
        yield "two_banks_fxye.gda", k, "isis", b["x"], b["y"], b["s"]
    for k, b in enumerate(isis_banks("single_bank2.gsa"), 1):
        yield "single_bank2.gsa", k, "isis", b["x"], b["y"], b["s"]
    for name in ["two_banks_fxye.gda", "reduced_tof.gsa", "single_bank2.gsa", "beamline_fxye.gsa",
                 "tof_zero_counts.gda"]:
        for k, b in enumerate(gsas_banks(name), 1):
            yield name, k, "pattern", b["x"], b["y"], b["s"]
            yield name, k, "floored", b["x"], b["fy"], b["fs"]
    yield ("BT86_.UXD", 1, "pattern") + uxd_counts("BT86_.UXD")
    for name in ["empyrean.xrdml", "test_scan.xrdml", "m54313_om2th_10.xrdml"]:
        yield (name, 1, "pattern") + xrdml_scan(name)
    x, y, s = xrdml_scan("m54313_om2th_10.xrdml")  # zero counts, whose deviation the older plotter takes as 1
    yield "m54313_om2th_10.xrdml", 1, "floored", x, y, [v if v > 1e-5 else 1.0 for v in s]
    yield ("210520step1_30min.csv", 1, "pattern") + csv_points("210520step1_30min.csv")
    yield ("PSI_DMC.dat", 1, "pattern") + hrpt_blocks("PSI_DMC.dat")
    yield ("short_pair_line.dat", 1, "pattern") + j4p_pairs("short_pair_line.dat")
    for name in ["pdf_fit.gr", "pdf_data.gr", "pdf_tables.gr"]:
        yield (name, 1, "pattern") + gr_rows(name)


def write_table():
    out = ["# file bank rules points first_x last_x sum_y sum_sigma (pattern_sums.py)"]
    for name, bank, rules, x, y, s in rows():
        out.append(f"{name} {bank} {rules} {len(x)} {x[0]:.8f} {x[-1]:.8f} {sum(y):.12e} {sum(s):.12e}")
    (HERE / "pattern_sums.txt").write_text("\n".join(out) + "\n")


# ------------------------------------------------------ the made-up layouts

def write_layouts():
    # Two columns, no header, CRLF and a blank last line: angle (F7.2) and counts (F6.0) with
    # two trailing blanks.
    text = ""
    for i in range(61):
        x = 4.0 + 0.05 * i
        text += f"{x:7.2f}{80 + round(40 * math.exp(-((x - 5.0) / 0.2) ** 2)):6d}.  \r\n"
    (HERE / "two_columns.xye").write_bytes((text + "\r\n").encode())
    # Six header lines that begin with an apostrophe, then time of flight (crossing 100000
    # microseconds), counts and deviations, LF.
    text = ("' File generated by a data-reduction program:\n' Instrument: time-of-flight diffractometer\n"
            "' The X-axis unit is: Time-of-flight\n' The Y-axis unit is: Counts per microAmp.hour\n"
            "' Data for spectra :4\n' Time-of-flight              Y                 E\n")
    for i in range(150):
        x = 25984.0073 * 1.01 ** i
        y = 16.0 + 9.0 * math.exp(-((i - 90) / 3.0) ** 2)
        text += f"{x:15.5f}{y:18.8f}{math.sqrt(y) / 4:18.8f}\n"
    (HERE / "reduced_tof.xye").write_text(text)
    # A title, sixteen "#" lines, then a bank of the bin type CONS in the ESD layout.
    text = "Powder pattern of a made-up sample\n"
    text += "".join(f"# header line {k}: instrument and sample information\n" for k in range(1, 17))
    n = 200
    text += f"{'BANK 1 ' + str(n) + ' 40 CONS 500.0 1.0 0 0 ESD':80s}\n"
    record = ""
    for i in range(n):
        y = 1000.0 + 5000.0 * math.exp(-((i - 120) / 4.0) ** 2)
        record += f"{y:8.2f}{math.sqrt(y):8.2f}"
        if i % 5 == 4 or i == n - 1:
            text += record + "\n"
            record = ""
    (HERE / "beamline_cons.gsa").write_text(text)
    # A title, twelve "#" lines, the BANK line on line 14, data of the FXYE type.
    text = "Time-of-flight pattern of a made-up sample\n"
    text += "".join(f"# header line {k}\n" for k in range(1, 13))
    text += f"{'BANK 1 20 20 SLOG 5000.0 60000.0 1.0e-03 0.0e+00 FXYE':80s}\n"
    for i in range(20):
        text += f"{5000.0 * 1.001 ** i:15.5f}{100.0 + i:15.5f}{10.0:15.5f}\n"
    (HERE / "reduced_tof.gsa").write_text(text)
    # A title, eight "#" lines of the histogram, instrument and flight paths, then one bank of the
    # FXYE type numbered 2, as a data-reduction program writes the one spectrum it saves.
    text = "Time-of-flight pattern of a made-up sample, one spectrum\n"
    text += ("# 1 Histograms\n# File generated by a data-reduction program:\n# Instrument: made-up\n"
             "# From workspace named : focussed\n# with Y multiplied by the bin widths.\n"
             "# Primary flight path 14.0m \n# Total flight path 15.5m, tth 90deg, DIFC 10398.8\n"
             "# Data for spectrum :1\n")
    text += f"{'BANK 2 60 60 SLOG 5000.0 60000.0 2.0e-03 0.0e+00 FXYE':80s}\n"
    for i in range(60):
        y = 40.0 + 160.0 * math.exp(-((i - 30) / 3.0) ** 2)
        text += f"{5000.0 * 1.002 ** i:15.5f}{y:15.5f}{math.sqrt(y):15.5f}\n"
    (HERE / "single_bank2.gsa").write_text(text)
    # A title, six header lines, then two banks of the FXYE type, the BANK line on line 8.
    text = "No title\nInstrument parameter file: made-up.prm\n"
    text += "".join(f"#header line {k}\n" for k in range(1, 6))
    for bank in (1, 2):
        text += f"{f'BANK {bank} 30 30 SLOG 5000.0 60000.0 1.0e-03 0.0e+00 FXYE':80s}\n"
        for i in range(30):
            text += f"{5000.0 + 5.0 * i:12.1f}{bank * 0.01 + 0.0001 * i:12.4f}{0.001 * bank:12.4f}\n"
    (HERE / "two_banks_fxye.gda").write_text(text)
    # A title, five "#" lines, then an FXYE bank of the bin type CONS whose positions are
    # hundredths of a degree, from 0.5 to 0.9 degrees in steps of 0.001, CRLF.
    text = "Synchrotron powder pattern of a made-up sample (0.5 to 0.9 degrees)\r\n"
    text += ("# Beamline: high-resolution powder diffractometer, 12 analyser crystals\r\n"
             "# Wavelength (A): 0.458940\r\n# Sample temperature (K): 295.0\r\n"
             "# Data binned in steps of 0.001 degrees 2theta, positions in centidegrees\r\n"
             "# Counts normalised to the monitor; deviations from the counting statistics\r\n")
    text += f"{'BANK 1 401 401 CONS 50.00000 0.10000 0 0 FXYE':80s}\r\n"
    for i in range(401):
        t = 0.5 + 0.001 * i
        y = 40.0 + 1500.0 * math.exp(-4 * math.log(2) * ((t - 0.7) / 0.004) ** 2) + 20.0 * math.exp(-10 * (t - 0.5))
        text += f"{50.0 + 0.1 * i:14.5f}{y:14.5f}{math.sqrt(y / 4):14.5f}\r\n"
    (HERE / "beamline_fxye.gsa").write_bytes(text.encode())
    # The layout of two_banks_fxye.gda, its banks of 60 points starting with 20 points of no counts
    # and no deviation, as the low times of flight of such files are, and holding more such points.
    text = "No title\nInstrument parameter file: made-up.prm\n"
    text += "".join(f"#header line {k}\n" for k in range(1, 6))
    for bank in (1, 2):
        text += f"{f'BANK {bank} 60 60 SLOG 5000.0 60000.0 1.0e-03 0.0e+00 FXYE':80s}\n"
        for i in range(60):
            counts = 0 if i < 20 or i % 7 == 3 else bank * (1 + (3 * i) % 8) + (40 * bank if 38 <= i <= 42 else 0)
            text += f"{5000.0 * 1.001 ** i:12.1f}{counts:12.1f}{math.sqrt(counts):12.2f}\n"
    (HERE / "tof_zero_counts.gda").write_text(text)
    # The J4P layout: title, step, first angle, monitors, then twelve lines of ten pairs, a line
    # of four pairs and the end line, CRLF.
    text = "Made-up pattern of a multidetector diffractometer\r\n" + " " * 16 + f"{0.1:8.3f}\r\n"
    text += f"{10.0:8.3f}\r\n" + f"{50000.0:8.0f}{50000.0:8.0f}\r\n"
    for line in range(13):
        pairs = range(10 * line, 10 * line + (4 if line == 12 else 10))
        text += "".join(f"{1:2d}{200 + round(300 * math.exp(-((i - 60) / 5.0) ** 2)):6d}" for i in pairs) + "\r\n"
    text += f"{0:2d}{-1000:6d}\r\n"
    (HERE / "short_pair_line.dat").write_bytes(text.encode())
    # The G(r) files of the pair-distribution programs: a header of text lines, not all of them
    # comments, ended by the column line "#L", then r, G(r), dr and dG(r) from 0.5 to 20 A in steps
    # of 0.05 A (four decimals, as an export writes them); the result of a fit names its
    # columns plainly, the transformed data in TeX.
    rows = ""
    for i in range(391):
        r = 0.5 + 0.05 * i
        g = 4.0 * math.exp(-0.15 * r) * math.sin(2.6 * r) - 0.3 * r * math.exp(-((r - 2.1) / 0.1) ** 2)
        rows += f"{r:.5f} {g:.4f} {0.0:.4f} {0.01 + 0.002 * r:.4f}\n"
    text = ("# PDF fit result of a made-up sample\n[structure]\nscale = 1.0\nqmax = 25.0\nqdamp = 0.04\n"
            "#### start data\n#S 1\n#L r G(r) dr dG(r)\n")
    (HERE / "pdf_fit.gr").write_text(text + rows)
    text = ("[DEFAULT]\nversion = 2.0\ntitle= Made-up sample\ndataformat = QA\nqmin = 0.5\nqmax = 25.0\n"
            "rmin = 0.5\nrmax = 20.0\nrstep = 0.05\n\n#### start data\n#S 1\n"
            "#L r($\\AA$)  G($\\AA^{-2}$)  dr($\\AA$)  dG($\\AA^{-2}$)\n")
    (HERE / "pdf_data.gr").write_text(text + rows)
    # The G(r) files of an older pair-distribution program: a history of text lines and of
    # tables, each table under its own "#S" and "#L" lines (the raw counts of the sample and of
    # its container, the corrections), then "#### start data", "#S", "#P0" and the column line
    # "#L r(A)  G(r)  d_r  d_Gr", then r, G(r), dr and dG(r).
    text = ("History written: Thu Mar 15 10:37:49 2007\nproduced by a made-up user\n##### Run information\n"
            "title=Made-up nanoparticles, 3 nm\nwavelength=0.1370\nqmax=20.0\n")
    for number, what, columns, count in [(1, "Sample", "2theta  I(2theta)", 12),
                                         (2, "Container", "2theta  I(2theta)", 12),
                                         (3, "Corrections", "Q  A(Q)  P(Q)", 8)]:
        text += f"##### {what}\n#S {number} - {what}\n#L {columns}\n"
        for i in range(count):
            values = [1.0 + 0.5 * i] + [round(100.0 * k * math.exp(-0.1 * i), 3) for k in range(1, len(columns.split()))]
            text += " ".join(f"{v:.3f}" for v in values) + "\n"
    text += "#### start data\n#S 1 - PDF\n#P0  -22.61988  1.09115  0.50000  20.00000\n#L r(A)  G(r)  d_r  d_Gr\n"
    (HERE / "pdf_tables.gr").write_text(text + rows)


if __name__ == "__main__":
    if "--layouts" in sys.argv:
        write_layouts()
    else:
        write_table()
