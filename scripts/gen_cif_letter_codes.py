#!/usr/bin/python3
"""Writes calculator/cifout/calc_cifout_letter_codes.cpp, the table of the
characters beyond ASCII that the calculator writes into a CIF file as the CIF
1.1 text conventions code them (IUCr, "Common Crystallographic Information
File", text conventions):

- an accented letter as a backslash, the mark and the letter: \\' acute,
  \\` grave, \\^ circumflex, \\" diaeresis, \\~ tilde, \\, cedilla, \\; ogonek,
  \\> double acute, \\= macron, \\. dot above, \\< caron, \\( breve;
- the special letters \\%a (a ring), \\/o (o slash), \\?i (dotless i),
  \\&s (sharp s), \\/l (l stroke), \\/d (d stroke), and their capitals;
- the Greek letters \\a ... \\w and their capitals, \\% (degree), +- (plus
  or minus), \\times (multiplication), \\m (micro), ^2^ (superscript);
- every other character of Latin-1 (U+00A0 to U+00FF) and of Latin
  Extended-A (U+0100 to U+017F), and the dashes, quotes, ellipsis, bullet
  and euro sign of general punctuation, by a transliteration in ASCII;
- for a text in Windows-1252 (the Latin-1 of many editors), the characters
  that its bytes 80 to 9F stand for.

The marks come from the Unicode decomposition of each letter (Python's
unicodedata), so that the table is the conventions applied to the standard,
not a list typed by hand.

Run: /usr/bin/python3 scripts/gen_cif_letter_codes.py (the build uses only the
committed output).
"""
import os
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'calculator', 'cifout', 'calc_cifout_letter_codes.cpp')

# The combining marks of the decompositions and their CIF marks.
MARKS = {
    0x0300: '`', 0x0301: "'", 0x0302: '^', 0x0303: '~', 0x0308: '"', 0x0327: ',', 0x0328: ';',
    0x030B: '>', 0x0304: '=', 0x0307: '.', 0x030C: '<', 0x0306: '(',
}
# Letters of their own in the conventions, or with a mark that they have no code for.
SPECIAL = {
    0x00C5: '\\%A', 0x00E5: '\\%a', 0x00D8: '\\/O', 0x00F8: '\\/o', 0x0131: '\\?i', 0x00DF: '\\&s',
    0x0141: '\\/L', 0x0142: '\\/l', 0x0110: '\\/D', 0x0111: '\\/d',
}
# Transliterations of the characters that the conventions give no code.
TRANSLITERATED = {
    0x00A0: ' ', 0x00A1: '!', 0x00A2: 'c', 0x00A3: 'GBP', 0x00A4: '', 0x00A5: 'JPY', 0x00A6: '|', 0x00A7: 'S',
    0x00A8: '"', 0x00A9: '(C)', 0x00AA: 'a', 0x00AB: '<<', 0x00AC: '-', 0x00AD: '', 0x00AE: '(R)', 0x00AF: '-',
    0x00B4: "'", 0x00B6: 'P', 0x00B7: '.', 0x00B8: ',', 0x00BA: 'o', 0x00BB: '>>', 0x00BC: '1/4', 0x00BD: '1/2',
    0x00BE: '3/4', 0x00BF: '?', 0x00C6: 'AE', 0x00E6: 'ae', 0x00D0: 'D', 0x00F0: 'd', 0x00DE: 'Th', 0x00FE: 'th',
    0x00F7: '/', 0x0126: 'H', 0x0127: 'h', 0x0132: 'IJ', 0x0133: 'ij', 0x0138: 'k', 0x013F: 'L', 0x0140: 'l',
    0x0149: "'n", 0x014A: 'Ng', 0x014B: 'ng', 0x0152: 'OE', 0x0153: 'oe', 0x0166: 'T', 0x0167: 't', 0x017F: 's',
}
PUNCTUATION = {0x2010: '-', 0x2011: '-', 0x2012: '-', 0x2013: '-', 0x2014: '--', 0x2015: '--', 0x2018: "'",
               0x2019: "'", 0x201A: ',', 0x201B: "'", 0x201C: '"', 0x201D: '"', 0x201E: '"', 0x2022: '*',
               0x2026: '...', 0x2030: 'o/oo', 0x2039: '<', 0x203A: '>', 0x20AC: 'EUR', 0x2122: '(TM)', 0x2020: '+',
               0x2021: '++', 0x02C6: '^', 0x02DC: '~', 0x0192: 'f', 0x0178: '\\"Y'}
SYMBOLS = {0x00B0: '\\%', 0x00B1: '+-', 0x00D7: '\\times', 0x00B5: '\\m', 0x00B2: '^2^', 0x00B3: '^3^', 0x00B9: '^1^',
           0x212B: '\\%A'}
# The Greek letters of the conventions: alpha to omega by their CIF letter.
GREEK = 'abgdezhqiklmnxoprstufcyw'
GREEK_NAMES = ['ALPHA', 'BETA', 'GAMMA', 'DELTA', 'EPSILON', 'ZETA', 'ETA', 'THETA', 'IOTA', 'KAPPA', 'LAMDA', 'MU',
               'NU', 'XI', 'OMICRON', 'PI', 'RHO', 'SIGMA', 'TAU', 'UPSILON', 'PHI', 'CHI', 'PSI', 'OMEGA']


def code_of(cp):
    if cp in SPECIAL:
        return SPECIAL[cp]
    if cp in SYMBOLS:
        return SYMBOLS[cp]
    if cp in TRANSLITERATED:
        return TRANSLITERATED[cp]
    parts = unicodedata.decomposition(chr(cp)).split()
    if len(parts) == 2 and not parts[0].startswith('<'):
        base, mark = int(parts[0], 16), int(parts[1], 16)
        if base < 0x80 and chr(base).isalpha():
            # A mark of no CIF code (the ring of u, the comma below of s) leaves the letter alone.
            return '\\' + MARKS[mark] + chr(base) if mark in MARKS else chr(base)
        if base in SPECIAL or base in (0x0131,):
            return code_of(base)
    raise SystemExit('no code for U+%04X %s' % (cp, unicodedata.name(chr(cp), '?')))


def rows():
    table = {}
    for cp in range(0x00A0, 0x0180):
        table[cp] = code_of(cp)
    for i, letter in enumerate(GREEK):
        for case, cif in (('SMALL', letter), ('CAPITAL', letter.upper())):
            table[ord(unicodedata.lookup('GREEK %s LETTER %s' % (case, GREEK_NAMES[i])))] = '\\' + cif
    table[ord(unicodedata.lookup('GREEK SMALL LETTER FINAL SIGMA'))] = '\\s'
    table[0x212B] = SYMBOLS[0x212B]
    for cp, text in PUNCTUATION.items():
        table.setdefault(cp, text)
    return sorted(table.items())


def windows_1252():
    """The code points of the bytes 80 to 9F in Windows-1252, 0 for a byte it leaves undefined."""
    points = []
    for b in range(0x80, 0xA0):
        try:
            points.append(ord(bytes([b]).decode('cp1252')))
        except UnicodeDecodeError:
            points.append(0)
    return points


def cpp_text(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main():
    entries = rows()
    lines = ['// Generated by scripts/gen_cif_letter_codes.py: do not edit.',
             '// The characters beyond ASCII that a CIF file holds by their CIF 1.1 codes',
             '// (accented and special letters, Greek letters, a few symbols), or by an',
             '// ASCII transliteration where the conventions give none: Latin-1, Latin',
             '// Extended-A, the Greek letters, the angstrom sign and the punctuation of',
             '// Windows-1252, in code point order; then the characters of the bytes 80',
             '// to 9F of Windows-1252 (0 for a byte it leaves undefined).',
             '#include "calc_cifout.h"', '', 'namespace calc_cifout {', '', 'namespace {', '',
             'constexpr CIF_Letter_Code letter_codes[] = {']
    row = []
    for cp, code in entries:
        row.append('{0x%04X, %s}' % (cp, cpp_text(code)))
        if len(row) == 6:
            lines.append('    ' + ', '.join(row) + ',')
            row = []
    if row:
        lines.append('    ' + ', '.join(row) + ',')
    lines += ['};', '']
    points = windows_1252()
    lines.append('constexpr char32_t windows_1252_high[32] = {')
    for i in range(0, 32, 8):
        lines.append('    ' + ', '.join('0x%04X' % p for p in points[i:i + 8]) + ',')
    lines += ['};', '', '}  // namespace', '', 'const std::span<const CIF_Letter_Code> CIF_letter_codes(letter_codes);',
              'const std::span<const char32_t, 32> Windows_1252_high(windows_1252_high);', '',
              '}  // namespace calc_cifout', '']
    missing = [p for p in points if p and p not in dict(entries)]
    if missing:
        raise SystemExit('no code for Windows-1252 ' + ', '.join('U+%04X' % p for p in missing))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines))
    print(OUT, len(entries), 'codes')


if __name__ == '__main__':
    main()
