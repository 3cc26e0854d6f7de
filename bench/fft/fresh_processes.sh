#!/bin/sh
# FFT2Time against an FFTW measure-mode plan in separate processes: runs BM_VsFftwMeasure of
# bench_fft (Release) in each of RUNS fresh processes and prints, per size and placement of the
# arrays, the worst and the median ratio over the runs.
# Usage: bench/fft/fresh_processes.sh build-release/bin/bench_fft [RUNS]
set -eu
bench=${1:?path to bench_fft}
runs=${2:-10}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
i=1
while [ "$i" -le "$runs" ]; do
  "$bench" --benchmark_filter=BM_VsFftwMeasure --benchmark_format=json >"$out/run$i.json" 2>/dev/null
  i=$((i + 1))
done
python3 - "$out" <<'PY'
import glob, json, statistics, sys
ratios = {}
for path in sorted(glob.glob(sys.argv[1] + "/run*.json")):
    for b in json.load(open(path))["benchmarks"]:
        n = b["name"].split("/")[1]
        ratios.setdefault((int(n), b["label"]), []).append(b["vs_measure"])
print(f"{'N':>6} {'placement':<9} {'worst':>6} {'median':>6}  runs")
for (n, label), r in sorted(ratios.items()):
    print(f"{n:>6} {label:<9} {max(r):6.3f} {statistics.median(r):6.3f}  {len(r)}")
PY
