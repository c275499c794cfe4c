#!/usr/bin/env python3
"""The pages of code and constants that a listing's rows read, measured on the ARMv7
build of bench_rows (bench/rows.cpp), against the target of one page of 4 KiB
(tools/korvel/hot.hpp).

The rows are the trace's instructions (bench/qemu_trace.py) from the first row's write
to the last one's, less the in-memory card's functions (namespace bench) and those that only the
card calls (the system calls' wrappers, which korvel makes in place on the real system).
A row reads the bytes of each instruction that it runs, and what its loads read in the
executable's read-only segment: the instructions are replayed from the trace in their
order, each register known where it holds an address that the code made (a movw/movt
pair, a pc-relative load or adr, an offset from another, a word loaded from a constant,
a copy, its spill to the stack and back), so that a load from such a register reads the
object that the address points into, the whole of it, as an index may pick any part.
A table branch reads its table. Writable data (the rows' records, the seam) is not counted.

    bench/row-pages.py BENCH_ROWS [N]

Prints the figure, with ok or MISSED, and on standard error what each page holds; exits
1 when missed. N is the listing's rows, 192 unless given: past the 96 of the loopback
card, so that every kind of the card's rows runs.
"""
import bisect
import collections
import re
import subprocess
import sys

import qemu_trace

PAGE = 4096
MOST_PAGES = 1
TOOLS = "arm-linux-gnueabihf-"
WRITE = "_ZN6korvel10RealSystem5writeEiPKvj"
ALIASES = {"sl": "r10", "fp": "r11", "ip": "r12"}

program = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 192
functions = qemu_trace.Functions(program, TOOLS + "nm")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


# The read-only segment, with its bytes, and the sized symbols that an address may
# point into.
with open(program, "rb") as f:
    image = f.read()
readonly = []  # (start, end, offset in the file)
for line in run(TOOLS + "readelf", "-lW", program).splitlines():
    fields = line.split()
    if fields[:1] == ["LOAD"] and "W" not in "".join(fields[6:-1]):
        readonly.append((int(fields[2], 16), int(fields[2], 16) + int(fields[4], 16), int(fields[1], 16)))
objects = []
for line in run(TOOLS + "readelf", "-sW", program).splitlines():
    fields = line.split()
    if len(fields) == 8 and fields[3] == "OBJECT" and fields[2].isdigit() and int(fields[2]) > 0:
        objects.append((int(fields[1], 16), int(fields[2]), fields[7]))
objects.sort()
object_starts = [start for start, _, _ in objects]


def constant_word(address):
    """The word at address in the read-only segment, or None outside it."""
    for start, end, offset in readonly:
        if start <= address and address + 4 <= end:
            return int.from_bytes(image[offset + address - start:offset + address - start + 4], "little")
    return None


def constant_object(address, width):
    """What a read at address takes in, as Replay.read has it: the data object there,
    else the bytes read, or None outside the read-only segment."""
    if not any(start <= address < end for start, end, _ in readonly):
        return None
    i = bisect.bisect_right(object_starts, address) - 1
    if i >= 0 and address < objects[i][0] + objects[i][1]:
        start, size, name = objects[i]
        return start, start + size, name
    return address, address + width, "constant bytes"


# Each instruction of the code: its size, its mnemonic and its operands.
code = {}
for line in run(TOOLS + "objdump", "-d", "-w", program).splitlines():
    m = re.match(r"\s+([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(\S+)\s*(.*)$", line)
    if m:
        code[int(m.group(1), 16)] = (len(m.group(2).replace(" ", "")) // 2, m.group(3), m.group(4))


def registers(text):
    return [ALIASES.get(r, r) for r in re.findall(r"\b(r\d+|sl|fp|ip|sp|lr|pc)\b", text)]


def register_list(operands):
    """The registers of {r4, r5, r6} or {r4-r7}."""
    listed = re.search(r"\{([^}]*)\}", operands).group(1)
    out = []
    for part in listed.split(","):
        ends = registers(part)
        if "-" in part and len(ends) == 2 and ends[0][1:].isdigit() and ends[1][1:].isdigit():
            out += [f"r{i}" for i in range(int(ends[0][1:]), int(ends[1][1:]) + 1)]
        else:
            out += ends
    return out


# The kinds of instruction that the replay tells apart, by their mnemonics without .w or
# .n; every other one writes its first register with what the replay does not know.
KINDS = [("none", r"cmp|cmn|tst|teq|it[te]*|cbn?z|bx?|nop|dmb"), ("call", r"blx?"), ("svc", r"svc"),
         ("push", r"push"), ("pop", r"pop"), ("vpush", r"vpush"), ("vpop", r"vpop"),
         ("ldm", r"ldm(?:ia|db)?"), ("stm", r"stm(?:ia|db)?"), ("ldr", r"v?ldr(?:ex|s?[bh]|d)?"),
         ("str", r"v?str(?:ex|[bh]|d)?"), ("movw", r"movw"), ("movt", r"movt"), ("mov", r"movs?"),
         ("add", r"adds?|addw"), ("sub", r"subs?|subw"), ("table", r"tb[bh]"),
         ("long multiply", r"[us]m(?:ull|lal)s?")]
CONDITION = r"(eq|ne|cs|cc|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)?"


def kind_of(mnemonic):
    """The instruction's kind, and whether it runs under a condition."""
    name = mnemonic.split(".")[0]
    for kind, pattern in KINDS:
        m = re.fullmatch(f"(?:{pattern}){CONDITION}", name)
        if m:
            return kind, m.group(1) is not None
    return "other", False


class Replay:
    """The registers and the stack's words as the rows' instructions leave them, as far
    as they hold addresses that the code made. A value is (address, exact): exact where
    the address is known to the byte, else that of the object it points somewhere into."""

    def __init__(self):
        self.values = {}
        self.slots = {}  # the stack's words, by their offset from sp at the trace's start
        self.sp = 0
        self.saved = []  # what each push saved, for its pop
        self.reads = {}  # (start, end, what): the first instruction that read it

    def read(self, start, end, what, pc):
        """The bytes from start to end, what (a symbol's name or words) read at pc."""
        self.reads.setdefault((start, end, what), pc)

    def load(self, address, width, pc, counted):
        """A load from a known address: what it reads, and the word it gives."""
        hit = constant_object(address[0], width)
        if hit and counted:
            self.read(*hit, pc)
        word = constant_word(address[0]) if address[1] else None
        return None if word is None else (word, True)

    def step(self, pc, counted):
        size, mnemonic, operands = code[pc]
        kind, conditional = kind_of(mnemonic)
        regs = registers(operands.split("@")[0])
        values = self.values
        if kind in ("push", "pop", "ldm", "stm") and (kind in ("push", "pop") or operands.startswith("sp!")):
            listed = register_list(operands)
            if kind in ("push", "stm"):
                self.saved.append([values.get(r) for r in listed])
                self.sp -= 4 * len(listed)
            else:
                for r, v in zip(listed, self.saved.pop() if self.saved else []):
                    values[r] = v
                self.sp += 4 * len(listed)
        elif kind in ("vpush", "vpop"):
            self.sp += (-8 if kind == "vpush" else 8) * len(re.findall(r"\bd\d+", operands))
        elif kind in ("ldm", "stm"):
            listed = register_list(operands)
            base = registers(operands.split(",")[0])[0]
            if operands.split(",")[0].endswith("!") and values.get(base):
                values[base] = (values[base][0] + 4 * len(listed), values[base][1])
            if kind == "ldm":
                for r in listed:
                    values[r] = None
        elif kind in ("ldr", "str"):
            self.memory(pc, kind, mnemonic, operands, counted, conditional)
        elif kind == "table" and counted:
            # Its table follows it: the data that the disassembly shows up to the next
            # instruction.
            end = pc + size
            while end in code and code[end][1].startswith("."):
                end += code[end][0]
            self.read(pc + size, end, "a branch's table", pc)
        elif kind == "call":
            values["lr"] = None
        elif kind == "svc":
            values["r0"] = None
        elif kind not in ("none", "table") and regs:
            self.compute(kind, regs, operands, conditional)

    def memory(self, pc, kind, mnemonic, operands, counted, conditional):
        values = self.values
        m = re.search(r"\[([^\]]*)\](!?)(?:, #(-?\d+))?", operands)
        inside, written_back, post = registers(m.group(1)), m.group(2), m.group(3)
        base, indexed = inside[0], len(inside) > 1
        offset = re.search(r"#(-?\d+)", m.group(1))
        offset = int(offset.group(1)) if offset else 0
        width = {"b": 1, "h": 2, "d": 8}.get(re.match(r"v?(?:ldr|str)s?([bhd]?)", mnemonic).group(1), 4)
        targets = [r for r in registers(operands[:operands.index("[")]) if r != "pc"]
        value = None
        if base == "pc":
            literal = int(re.search(r"@ \(?([0-9a-f]+)", operands).group(1), 16)
            if counted:
                self.read(literal, literal + width, "a literal", pc)
            word = constant_word(literal)
            value = None if word is None else (word, True)
        elif base == "sp" and not indexed and not post:
            if kind == "str":
                for i, r in enumerate(targets):
                    self.slots[self.sp + offset + 4 * i] = values.get(r)
            else:
                value = self.slots.get(self.sp + offset)
        elif values.get(base) and kind == "ldr":
            address, exact = values[base]
            value = self.load((address + (0 if post else offset), exact and not indexed), width, pc, counted)
        if written_back or post:
            step = int(post or offset)
            if base == "sp":
                self.sp += step
            elif values.get(base):
                values[base] = (values[base][0] + step, values[base][1])
        if kind == "ldr":
            for i, r in enumerate(targets):
                values[r] = value if i == 0 and width <= 4 and not conditional else None

    def compute(self, kind, regs, operands, conditional):
        values = self.values
        target, sources = regs[0], regs[1:]
        immediate = re.search(r"#(-?\d+)", operands)
        immediate = int(immediate.group(1)) if immediate else None
        new = None
        if kind == "movw":
            new = (immediate, True)
        elif kind == "movt" and values.get(target) and values[target][1]:
            new = ((values[target][0] & 0xFFFF) | immediate << 16, True)
        elif kind == "mov" and len(operands.split(",")) == 2:
            new = values.get(sources[0]) if sources else (immediate, True)
        elif kind in ("add", "sub"):
            adr = re.search(r"\(adr \w+, ([0-9a-f]+)", operands)
            sources = sources or [target]  # add r3, #4
            sign = -1 if kind == "sub" else 1
            if adr:
                new = (int(adr.group(1), 16), True)
            elif target == "sp" and sources == ["sp"] and immediate is not None:
                self.sp += sign * immediate
                return
            elif len(sources) == 1 and immediate is not None and values.get(sources[0]):
                address, exact = values[sources[0]]
                new = (address + sign * immediate, exact)
            elif kind == "add":
                known = [values[r] for r in sources if values.get(r)]
                new = (known[0][0], False) if known else None
        if target == "sp":
            # Any other change of sp leaves its offset unknown: the spills go with it.
            self.slots.clear()
            return
        values[target] = None if conditional else new
        if kind == "long multiply":
            values[sources[0]] = None


# The whole listing is replayed, so that the registers hold what the rows start with;
# the rows' window alone is counted.
pcs = list(qemu_trace.pcs(program, rows, functions))
writes = [i for i, pc in enumerate(pcs) if pc == functions.start_of[WRITE]]
if len(writes) < 3:
    sys.exit(f"row-pages: {program} wrote {len(writes)} times, not a header and rows")
first, last = writes[1], writes[-1]
callers = collections.defaultdict(set)
for before, pc in zip(pcs[first:last], pcs[first + 1:last]):
    if functions.is_start(pc) and functions.holder(before) != functions.holder(pc):
        callers[functions.holder(pc)].add(functions.holder(before))
card = {n for n in functions.names if n.startswith("_ZN5bench")}
card |= {n for n, by in callers.items() if by <= card}
replay = Replay()
code_read = set()  # (address, size, function)
for i, pc in enumerate(pcs):
    counted = first <= i < last and functions.holder(pc) not in card
    if counted:
        code_read.add((pc, code[pc][0], functions.holder(pc)))
    replay.step(pc, counted)

names = sorted({name for _, _, name in code_read} | {what for _, _, what in replay.reads})
plain = dict(zip(names, run(TOOLS + "c++filt", "-p", *names).splitlines()))
pages = collections.defaultdict(set)
code_bytes = collections.Counter()
for pc, size, name in code_read:
    for page in range(pc // PAGE, (pc + size - 1) // PAGE + 1):
        code_bytes[page, name] += size
for (page, name), size in code_bytes.items():
    pages[page].add(f"the code of {plain[name]}: {size} bytes run")
for (start, end, what), pc in replay.reads.items():
    for page in range(start // PAGE, (end - 1) // PAGE + 1):
        pages[page].add(f"{plain[what]} at {start:x}, {end - start} bytes, read at {pc:x} in "
                        f"{plain[functions.holder(pc)]}")
for page in sorted(pages):
    print(f"row-pages: the page at {page * PAGE:x}:", file=sys.stderr)
    for what in sorted(pages[page]):
        print(f"  {what}", file=sys.stderr)
constant_bytes = len({b for start, end, _ in replay.reads for b in range(start, end)})
verdict = "ok" if len(pages) <= MOST_PAGES else "MISSED"
print(f"the code and constants that every row reads, ARMv7: {sum(code_bytes.values())} bytes of code and "
      f"{constant_bytes} of constants on {len(pages)} page(s) (target {MOST_PAGES} page of 4 KiB) {verdict}")
sys.exit(verdict != "ok")
