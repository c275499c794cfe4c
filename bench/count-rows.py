#!/usr/bin/env python3
"""Counts the user-space instructions of one listing per row on 32-bit ARM. bench_rows,
built like a shipped executable, lists a card held in memory under user-mode qemu with one
instruction per translated block and every block logged; each instruction counts
towards the function that holds it, from the entry of korvel::run to rowsDone(). The
in-memory card's own functions (namespace bench) are left out.

    bench/count-rows.py BENCH_ROWS N [NM [CPU]]

NM defaults to arm-linux-gnueabihf-nm; CPU is qemu's core to run on (its default
otherwise), e.g. arm1176 for the ARMv5TE executable.
"""
import bisect
import collections
import subprocess
import sys

program, rows = sys.argv[1], int(sys.argv[2])
nm = sys.argv[3] if len(sys.argv) > 3 else "arm-linux-gnueabihf-nm"
cpu = ["-cpu", sys.argv[4]] if len(sys.argv) > 4 else []

symbols = []
for line in subprocess.run([nm, "-n", program], capture_output=True, text=True, check=True).stdout.splitlines():
    fields = line.split()
    if len(fields) == 3 and fields[1] in "TtWw":
        # A Thumb function's address has its lowest bit set; its code starts below.
        symbols.append((int(fields[0], 16) & ~1, fields[2]))
addresses = [a for a, _ in symbols]

def holder(pc):
    i = bisect.bisect_right(addresses, pc) - 1
    return symbols[i][1] if i >= 0 else "?"

help_text = subprocess.run(["qemu-arm-static", "-h"], capture_output=True, text=True).stdout
step = "-one-insn-per-tb" if "-one-insn-per-tb" in help_text else "-singlestep"
qemu = subprocess.Popen(["qemu-arm-static", *cpu, step, "-d", "exec,nochain", "-D", "/dev/stdout", program, str(rows)],
                        stdout=subprocess.PIPE, text=True)
cache = {}
counts = collections.Counter()
counting = False
for line in qemu.stdout:
    if not line.startswith("Trace"):
        continue
    pc = int(line.split("[", 1)[1].split("/", 2)[1], 16)
    name = cache.get(pc)
    if name is None:
        name = cache[pc] = holder(pc)
    if name == "rowsDone":
        break
    if name.startswith("_ZN6korvel3run"):
        counting = True
    if counting and not name.startswith("_ZN5bench"):
        counts[name] += 1
qemu.stdout.close()
qemu.wait()
total = sum(counts.values())
print(f"{total / rows:.0f} instructions per row ({total} in all for {rows} rows)")
for name, n in counts.most_common(20):
    print(f"  {n / rows:7.1f}  {name}", file=sys.stderr)
