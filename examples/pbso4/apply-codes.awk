# Replaces code lines of a control file by those of a stage file (see the
# stage files for their layout); a heading that no line begins with fails.
# Usage: awk -f apply-codes.awk stage2.codes code.pcr > next.pcr
BEGIN { FS = "|" }
NR == FNR {
  if ($0 ~ /^#/ || $0 == "") next
  n++; head[n] = $1; below[n] = $2; repl[n] = $3
  next
}
{ line[FNR] = $0; count = FNR }
END {
  for (k = 1; k <= n; k++) {
    found = 0
    for (i = 1; i <= count && !found; i++)
      if (index(line[i], head[k]) == 1 && i + below[k] <= count) { line[i + below[k]] = repl[k]; found = 1 }
    if (!found) { printf "no line of the control file begins with \"%s\"\n", head[k] > "/dev/stderr"; exit 1 }
  }
  for (i = 1; i <= count; i++) print line[i]
}
