#!/usr/bin/env python3
"""Mutated lessons through the program's entry points.

Takes seed lessons, damages them the ways files get damaged (bit flips,
truncation at record boundaries, inflated counts and lengths, NaN and huge
doubles, pieces of two lessons spliced together) and feeds each one to
`odctool dump`, `odctool run`, `odctool render` and `voltstu --screenshot`.
A run is a finding when a program is killed by a signal, ends with a status
it does not document, prints a sanitizer report, or outlasts the time limit.
Findings are kept in the output folder with the command that showed them.

    tests/fuzz/mutate_lessons.py --bin build/sanitize/bin --out /tmp/mutants \\
        --seeds build/ci/bin/lessons tests/data/lesson/seeds --minutes 20

Run it niced on a shared machine; every program runs off screen.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HEADER = 636
RECORD = 321
SANITIZER_MARKS = (b"ERROR: AddressSanitizer", b"runtime error:", b"ERROR: LeakSanitizer",
                   b"UndefinedBehaviorSanitizer")


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0] if at + 4 <= len(b) else 0


def record_offsets(b):
    count = u32(b, 383)
    table = u32(b, 387)
    return [table + i * RECORD for i in range(min(count, 2000)) if table + (i + 1) * RECORD <= len(b)]


def interesting_offsets(b):
    """Header fields, record fields and the start of every data block."""
    spots = list(range(76, 112, 4)) + [367, 369, 373, 377, 379, 383, 387]
    for r in record_offsets(b):
        spots += [r, r + 29, r + 33, r + 37, r + 41, r + 45, r + 49, r + 53]
        block = u32(b, r + 49)
        spots += [block + k for k in (0, 4, 8, 12, 16, 18, 20, 22, 24, 25, 29, 33, 37, 158)]
    return [s for s in spots if s + 8 <= len(b)] or [0]


def mutate(b, other, rng):
    b = bytearray(b)
    kind = rng.choice(["flip", "flip", "truncate", "inflate", "double", "splice", "records"])
    if kind == "flip":
        for _ in range(rng.randint(1, 8)):
            at = rng.randrange(len(b))
            b[at] ^= 1 << rng.randrange(8)
    elif kind == "truncate":
        cuts = [HEADER] + record_offsets(b) + [u32(b, 387)] + [rng.randrange(len(b))]
        b = b[:max(0, min(len(b), rng.choice(cuts) + rng.randint(-4, 4)))]
    elif kind == "inflate":
        at = rng.choice(interesting_offsets(b))
        value = rng.choice([0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x7FFFFFF0, 1 << 20, 1 << 30,
                            100000, 40000, 1001, 65535])
        struct.pack_into("<I", b, at, value)
    elif kind == "double":
        at = rng.choice(interesting_offsets(b))
        value = rng.choice([float("nan"), float("inf"), -float("inf"), 1e308, -1e308, 5e-324])
        struct.pack_into("<d", b, at, value)
    elif kind == "splice":
        cut = rng.randrange(len(b))
        start = rng.randrange(len(other))
        b = b[:cut] + other[start:start + rng.randint(1, 4096)] + b[cut + rng.randint(0, 64):]
    else:
        # Records pointing at each other's blocks, or the table moved.
        offsets = record_offsets(b)
        if len(offsets) >= 2:
            a, c = rng.sample(offsets, 2)
            struct.pack_into("<I", b, a + 49, u32(b, c + 49))
        else:
            struct.pack_into("<I", b, 387, rng.randrange(len(b)))
    return bytes(b)


def run(cmd, timeout, env):
    start = time.time()
    try:
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return "hang", b"", time.time() - start
    err = p.stderr
    if p.returncode < 0:
        return "signal %d" % -p.returncode, err, time.time() - start
    if any(mark in err for mark in SANITIZER_MARKS):
        return "sanitizer", err, time.time() - start
    if p.returncode not in (0, 1, 2):
        return "status %d" % p.returncode, err, time.time() - start
    return None, err, time.time() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="folder with odctool and voltstu")
    ap.add_argument("--out", required=True, help="folder for findings")
    ap.add_argument("--seeds", nargs="+", required=True, help="lesson files or folders of them")
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--timeout", type=float, default=60, help="seconds a run may take")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--no-voltstu", action="store_true")
    args = ap.parse_args()

    seeds = []
    for s in args.seeds:
        if os.path.isdir(s):
            seeds += [os.path.join(s, f) for f in sorted(os.listdir(s)) if f.lower().endswith(".odc")]
        else:
            seeds.append(s)
    blobs = [open(s, "rb").read() for s in seeds]
    blobs = [b for b in blobs if len(b) >= HEADER]
    if not blobs:
        sys.exit("no seed lessons")
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="mutants")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=work,
               XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work,
               ASAN_OPTIONS="detect_leaks=0:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1")
    os.chmod(work, 0o700)
    odctool = os.path.join(args.bin, "odctool")
    voltstu = os.path.join(args.bin, "voltstu")
    deadline = time.time() + args.minutes * 60
    tried = findings = 0
    slowest = (0.0, "")
    while time.time() < deadline:
        lesson = os.path.join(work, "mutant.odc")
        data = mutate(rng.choice(blobs), rng.choice(blobs), rng)
        with open(lesson, "wb") as f:
            f.write(data)
        picture = os.path.join(work, "page.png")
        commands = [[odctool, "dump", lesson, "-o", os.path.join(work, "dump.json")],
                    [odctool, "run", lesson],
                    [odctool, "render", lesson, "-o", picture, "--run"]]
        if not args.no_voltstu and tried % 4 == 0:
            commands.append([voltstu, "--screenshot", picture, "--run", lesson])
        for cmd in commands:
            what, err, seconds = run(cmd, args.timeout, env)
            if seconds > slowest[0]:
                slowest = (seconds, " ".join(os.path.basename(c) for c in cmd[:2]))
            if what:
                findings += 1
                name = os.path.join(args.out, "finding-%04d" % findings)
                shutil.copy(lesson, name + ".odc")
                with open(name + ".txt", "wb") as f:
                    f.write((what + "\n" + " ".join(cmd) + "\n").encode() + err[-20000:])
                print("finding %d: %s in %s" % (findings, what, " ".join(cmd[1:3])), flush=True)
        tried += 1
    shutil.rmtree(work, ignore_errors=True)
    print("%d mutants, %d findings, slowest run %.1f s (%s)" % (tried, findings, slowest[0], slowest[1]))
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
