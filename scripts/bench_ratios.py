#!/usr/bin/env python3
"""Runs benchmark pairs interleaved and prints each ratio (ours / baseline) as median and spread.

usage: scripts/bench_ratios.py <bench binary> <ours>:<baseline> [<ours>:<baseline> ...]
       [--runs N] [--min-time S]

Each run executes every named benchmark once, in random order (--benchmark_enable_random_
interleaving), so both sides of a pair see the same machine load; the ratio is taken per run.
"""
import argparse
import json
import statistics
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("pairs", nargs="+")
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--min-time", default="0.2")
    a = ap.parse_args()
    pairs = [p.split(":") for p in a.pairs]
    names = sorted({n for p in pairs for n in p})
    flt = "^(" + "|".join(names) + ")$"
    out = subprocess.run(
        [a.binary, f"--benchmark_filter={flt}", f"--benchmark_repetitions={a.runs}",
         "--benchmark_enable_random_interleaving=true", f"--benchmark_min_time={a.min_time}",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        times.setdefault(b["run_name"], []).append((b["repetition_index"], b["cpu_time"]))
    status = 0
    for ours, base in pairs:
        o = dict(times.get(ours, [])); r = dict(times.get(base, []))
        ratios = sorted(o[i] / r[i] for i in o if i in r and r[i] > 0)
        if not ratios:
            print(f"{ours} / {base}: no figures"); status = 1; continue
        print(f"{ours} / {base}: median {statistics.median(ratios):.3f}  "
              f"range {ratios[0]:.3f}-{ratios[-1]:.3f}  runs {len(ratios)}")
    return status


if __name__ == "__main__":
    sys.exit(main())
