#!/usr/bin/env python3
"""Counts the user-space instructions of one listing per row on 32-bit ARM. bench_rows,
built like a shipped executable, lists a card held in memory under user-mode qemu with one
instruction per translated block and every block logged (bench/qemu_trace.py); each
instruction counts towards the function that holds it, from the entry of korvel::run to
rowsDone(). The in-memory card's own functions (namespace bench) are left out.

    bench/count-rows.py BENCH_ROWS N [NM [CPU]]

NM defaults to arm-linux-gnueabihf-nm; CPU is qemu's core to run on (its default
otherwise), e.g. arm1176 for the ARMv5TE executable.
"""
import collections
import sys

import qemu_trace

program, rows = sys.argv[1], int(sys.argv[2])
nm = sys.argv[3] if len(sys.argv) > 3 else "arm-linux-gnueabihf-nm"
cpu = sys.argv[4] if len(sys.argv) > 4 else None

functions = qemu_trace.Functions(program, nm)
counts = collections.Counter()
for pc in qemu_trace.pcs(program, rows, functions, cpu):
    name = functions.holder(pc)
    if not name.startswith("_ZN5bench"):
        counts[name] += 1
total = sum(counts.values())
print(f"{total / rows:.0f} instructions per row ({total} in all for {rows} rows)")
for name, n in counts.most_common(20):
    print(f"  {n / rows:7.1f}  {name}", file=sys.stderr)
