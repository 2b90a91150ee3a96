#!/usr/bin/env python3
"""Times the client from launch to its Lua "Main", as a whole process on the fixed clock.

usage: scripts/bench_launch.py [--runs N] [--build DIR]

Sets up what scripts/run.sh does (sample-server on free loopback ports, a copy of the packed
sample package pointed at it, the language tap), then launches mmoclient --fixed-clock with a
fresh writable folder N times. Each run gives the real time from the launch to the first line
Main prints, and beside it, interleaved, the launch floor: the same binary started and ended at
once (--help). Prints both and their ratio as median and range. Needs the release build.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAIN_LINE = "[sample] Main: "


def taps(path):
    with open(path, "w") as f:
        for frame in range(10, 450, 15):
            f.write(f"@{frame} touch 0 began 960 540\n@{frame + 2} touch 0 ended 960 540\n")


def launch_to_main(client, work, run):
    data = os.path.join(work, f"data{run}")
    os.makedirs(data)
    args = [client, "--package", os.path.join(work, "package"), "--data", data, "--input",
            os.path.join(work, "taps.txt"), "--fixed-clock", "--seconds", "3", "--log-level", "info"]
    start = time.monotonic()
    p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seen = None
    for line in p.stdout:
        if seen is None and MAIN_LINE in line:
            seen = time.monotonic() - start
    p.wait()
    shutil.rmtree(data, ignore_errors=True)
    if p.returncode != 0 or seen is None:
        raise RuntimeError(f"run {run}: exit status {p.returncode}, Main {'seen' if seen else 'not seen'}")
    return seen


def launch_floor(client):
    start = time.monotonic()
    subprocess.run([client, "--help"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def spread(values):
    s = sorted(values)
    return f"median {statistics.median(s):.4f}  range {s[0]:.4f}-{s[-1]:.4f}"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--build", default=os.path.join(root, "build", "release"))
    a = ap.parse_args()
    client = os.path.join(a.build, "src", "app", "mmoclient")
    server_bin = os.path.join(a.build, "src", "tools", "sample-server")
    with tempfile.TemporaryDirectory(prefix="mmoclient-launch.") as work:
        shutil.copytree(os.path.join(a.build, "package"), os.path.join(work, "package"))
        os.makedirs(os.path.join(work, "patches"))
        server = subprocess.Popen([server_bin, "--port", "0", "--root", os.path.join(work, "patches"),
                                   "--game-port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        try:
            port = server.stdout.readline().strip()
            server.stdout.readline()  # the game port
            if not port.isdigit():
                print("bench_launch: sample-server did not start", file=sys.stderr)
                return 1
            config = os.path.join(work, "package", "GameConfig.txt")
            with open(config) as f:
                text = f.read()
            text = re.sub(r'("webGameConfig"\s*:\s*"http://127\.0\.0\.1:)[0-9]+', r"\g<1>" + port, text)
            with open(config, "w") as f:
                f.write(text)
            taps(os.path.join(work, "taps.txt"))
            mains, floors = [], []
            for run in range(a.runs):
                if run % 2:  # interleaved, either first in turn
                    floors.append(launch_floor(client))
                    mains.append(launch_to_main(client, work, run))
                else:
                    mains.append(launch_to_main(client, work, run))
                    floors.append(launch_floor(client))
        finally:
            server.terminate()
            server.wait()
    print(f"launch to Main (s): {spread(mains)}  runs {len(mains)}")
    print(f"launch floor, --help (s): {spread(floors)}")
    print(f"launch to Main / launch floor: {spread([m / f for m, f in zip(mains, floors)])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
