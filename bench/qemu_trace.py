"""What the counters of bench/ share: the functions of a 32-bit ARM build of bench_rows
(bench/rows.cpp), and the trace of its listing under user-mode qemu, one instruction per
translated block and every block logged, from the entry of korvel::run to rowsDone()."""
import bisect
import subprocess


class Functions:
    """The functions of program by address, as nm lists them."""

    def __init__(self, program, nm):
        self.starts, self.names = [], []
        out = subprocess.run([nm, "-n", program], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            fields = line.split()
            if len(fields) == 3 and fields[1] in "TtWw":
                # A Thumb function's address has its lowest bit set; its code starts below.
                self.starts.append(int(fields[0], 16) & ~1)
                self.names.append(fields[2])
        self.start_of = dict(zip(self.names, self.starts))
        self.cache = {}

    def holder(self, pc):
        name = self.cache.get(pc)
        if name is None:
            i = bisect.bisect_right(self.starts, pc) - 1
            name = self.cache[pc] = self.names[i] if i >= 0 else "?"
        return name

    def is_start(self, address):
        i = bisect.bisect_left(self.starts, address)
        return i < len(self.starts) and self.starts[i] == address


def pcs(program, rows, functions, cpu=None):
    """Yields the PC of each instruction that program runs for a listing of rows rows,
    from the entry of korvel::run to rowsDone(), on qemu's core cpu (its default if
    None)."""
    help_text = subprocess.run(["qemu-arm-static", "-h"], capture_output=True, text=True).stdout
    step = "-one-insn-per-tb" if "-one-insn-per-tb" in help_text else "-singlestep"
    qemu = subprocess.Popen(["qemu-arm-static", *(["-cpu", cpu] if cpu else []), step,
                             "-d", "exec,nochain", "-D", "/dev/stdout", program, str(rows)],
                            stdout=subprocess.PIPE, text=True)
    run = functions.start_of[next(n for n in functions.names if n.startswith("_ZN6korvel3run"))]
    done = functions.start_of["rowsDone"]
    started = False
    try:
        for line in qemu.stdout:
            if not line.startswith("Trace"):
                continue
            pc = int(line.split("[", 1)[1].split("/", 2)[1], 16)
            if pc == done:
                return
            started = started or pc == run
            if started:
                yield pc
    finally:
        qemu.stdout.close()
        qemu.wait()
