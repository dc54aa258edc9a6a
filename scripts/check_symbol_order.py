#!/usr/bin/env python3
"""Checks that a program linked with a symbol ordering file has its listed
functions together at the start of its code: the program's entry first, and
between the start of the code and the end of the last listed function, less
than a quarter of the bytes belonging to functions the list does not name (those
that share a section with a listed one). Prints what is wrong; exits 1 then.

usage: check_symbol_order.py NM PROGRAM ORDER_FILE
"""
import subprocess
import sys


def main():
    nm, program, order_file = sys.argv[1:4]
    listed = [line.strip() for line in open(order_file) if line.strip()]
    names = set(listed)
    table = subprocess.run([nm, '-S', '-n', program], capture_output=True, text=True, check=True).stdout
    functions = []
    for line in table.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in 'tTwW':
            functions.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
    present = [f for f in functions if f[2] in names]
    if not present:
        print(f'{program}: none of the listed functions found')
        return 1
    start = functions[0][0]
    entry = next((f[0] for f in functions if f[2] == listed[0]), -1)
    end = max(address + size for address, size, _ in present)
    inside = [f for f in functions if f[0] < end]
    unlisted = sum(size for _, size, name in inside if name not in names)
    total = sum(size for _, size, _ in inside)
    failed = False
    if entry != start:
        print(f'{program}: {listed[0]} is not at the start of the code ({entry:#x} against {start:#x})')
        failed = True
    if unlisted * 4 >= total:
        print(f'{program}: the listed functions are spread over {end - start:#x} bytes, '
              f'{100 * unlisted / total:.0f} % of them in functions not listed')
        failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
