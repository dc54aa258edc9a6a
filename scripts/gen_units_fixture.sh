#!/bin/sh
# Regenerates platform/runtime/tests/data/units_gfortran_records.bin: a file of
# unformatted sequential records written by gfortran's run time, which the unit
# tests read back and compare byte for byte with what the units write.  The file
# is kept in the tree; the tests never need gfortran.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../platform/runtime/tests/data/units_gfortran_records.bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/records.f90" <<'F90'
program records
  implicit none
  character(len=512) :: path
  integer :: u, i
  integer(4) :: counts(3) = [1, -2, 300000]
  call get_command_argument(1, path)
  open(newunit=u, file=trim(path), form='unformatted', access='sequential', &
       status='replace', action='write')
  write(u) 42_4, 1.5_4, 2.25_8
  write(u) 'ABCDEFGH', counts
  write(u)
  write(u) (0.5_8 * i, i = 1, 100)
  close(u)
end program records
F90
gfortran -O0 -o "$work/records" "$work/records.f90"
"$work/records" "$out"
