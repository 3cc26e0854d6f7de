#!/usr/bin/python3
"""Touchstone reading and writing beside scikit-rf (Debian's python3-scikit-rf), on the same files.

Writes a 10,001-point two-port RI file with LF line ends and a copy with CR LF, reads both with
scikit-rf and with bench_data (Release), in wall and CPU time, times scikit-rf's write of the same
network against bench_data's BM_WriteS2P (RI, the same size): in wall time with scikit-rf's file
and folder synced to disk as ours are before the rename, unsynced, and in CPU time; and prints the
times and how many times faster bench_data is. On a shared machine CPU time is the steadier figure.

Usage: bench/data/touchstone_vs_scikit_rf.py build-release/bin/bench_data
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

import skrf

POINTS = 10001
REPEATS = 15


def best_seconds(fn, repeats=REPEATS, clock=time.perf_counter):
    best = float("inf")
    for _ in range(repeats):
        t0 = clock()
        fn()
        best = min(best, clock() - t0)
    return best


def durable(write, path):
    """write, then the file and its folder synced to disk, as our writer does before it is done."""
    def run():
        write()
        fd = os.open(path, os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)
        fd = os.open(os.path.dirname(path), os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)
    return run


def write_ri_file(path):
    rng = random.Random(3)
    lines = ["! 10,001-point two-port test data", "# GHZ S RI R 50"]
    for k in range(POINTS):
        f = (1e6 + k * (6e9 - 1e6) / (POINTS - 1)) / 1e9
        values = " ".join(repr(rng.uniform(-1, 1)) for _ in range(8))
        lines.append(f"{f!r} {values}")
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    bench = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        lf = os.path.join(folder, "lf.s2p")
        crlf = os.path.join(folder, "crlf.s2p")
        write_ri_file(lf)
        with open(lf, "rb") as f:
            data = f.read()
        with open(crlf, "wb") as f:
            f.write(data.replace(b"\n", b"\r\n"))

        reads = (("lf", lf), ("crlf", crlf))
        skrf_read = {name: best_seconds(lambda p=path: skrf.Network(p)) for name, path in reads}
        skrf_read_cpu = {name: best_seconds(lambda p=path: skrf.Network(p), clock=time.process_time)
                         for name, path in reads}
        network = skrf.Network(lf)
        network_out = os.path.join(folder, "skrf_out")
        write = lambda: network.write_touchstone(network_out, form="ri")
        skrf_write = best_seconds(write, 5)
        skrf_write_cpu = best_seconds(write, 5, clock=time.process_time)
        skrf_write_durable = best_seconds(durable(write, network_out + ".s2p"), 5)

        env = dict(os.environ, TORVAN_TOUCHSTONE_FILES=f"{lf}:{crlf}")
        run = subprocess.run(
            [bench, "--benchmark_filter=BM_ReadTouchstoneFile|BM_WriteS2P/0", "--benchmark_format=json",
             "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
            env=env, check=True, capture_output=True, text=True)
        ours, ours_cpu = {}, {}
        for b in json.loads(run.stdout)["benchmarks"]:
            if b.get("aggregate_name") != "median":
                continue
            scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9}[b["time_unit"]]
            ours[b["run_name"]] = b["real_time"] * scale
            ours_cpu[b["run_name"]] = b["cpu_time"] * scale

        print(f"file: {len(data)} bytes, {POINTS} points, two-port RI; scikit-rf {skrf.__version__}")
        print("best of scikit-rf's runs; median of five runs of bench_data")
        print(f"{'':30}{'bench_data':>12}{'scikit-rf':>12}{'faster':>9}")
        for name in ("lf", "crlf"):
            mine = ours[f"BM_ReadTouchstoneFile/{name}.s2p"]
            cpu = ours_cpu[f"BM_ReadTouchstoneFile/{name}.s2p"]
            print(f"read {name:<25}{mine * 1e3:10.2f}ms{skrf_read[name] * 1e3:10.2f}ms{skrf_read[name] / mine:8.1f}x")
            print(f"read {name + ', CPU time':<25}{cpu * 1e3:10.2f}ms{skrf_read_cpu[name] * 1e3:10.2f}ms"
                  f"{skrf_read_cpu[name] / cpu:8.1f}x")
        mine = ours["BM_WriteS2P/0"]
        # Our writer syncs the file and its folder to disk before it renames it into place, so that a
        # save is never lost; scikit-rf does not. Compared at the same durability, and as it stands.
        print(f"{'write RI, both synced':<30}{mine * 1e3:10.2f}ms{skrf_write_durable * 1e3:10.2f}ms"
              f"{skrf_write_durable / mine:8.1f}x")
        print(f"{'write RI, scikit-rf unsynced':<30}{mine * 1e3:10.2f}ms{skrf_write * 1e3:10.2f}ms{skrf_write / mine:8.1f}x")
        cpu = ours_cpu["BM_WriteS2P/0"]
        print(f"{'write RI, CPU time':<30}{cpu * 1e3:10.2f}ms{skrf_write_cpu * 1e3:10.2f}ms{skrf_write_cpu / cpu:8.1f}x")

if __name__ == "__main__":
    main()
