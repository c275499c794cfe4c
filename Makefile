# A thin front over the CMake presets: `make`, `make test`, `make demo`.
# The glibc builds of the unit tests, run under user-mode qemu.
GLIBC_TESTS = armv7-glibc aarch64-glibc riscv64-glibc mipsel-glibc mips-glibc i386-glibc
.PHONY: all host armv7 aarch64 x86_64 armel test unit demo deps clean
.PHONY: riscv64 mipsel mips i386 $(GLIBC_TESTS)
all: host armv7 aarch64 x86_64 armel riscv64 mipsel mips i386

# Packages the build and the tests need, installed when missing.
PACKAGES = cmake ninja-build g++ googletest g++-arm-linux-gnueabihf musl-dev:armhf qemu-user-static
# The Unicode data that the case-folding test holds the table to.
PACKAGES += unicode-data
# The 64-bit executables, built as the ARMv7 one is.
PACKAGES += g++-aarch64-linux-gnu musl-dev:arm64 musl-tools
# The ARMv5TE executable, for every 32-bit ARM core.
PACKAGES += g++-arm-linux-gnueabi musl-dev:armel
# riscv64 takes its musl from trixie, unpacked into build/ (scripts/musl-riscv64).
PACKAGES += g++-riscv64-linux-gnu
# The riscv64 board's emulator.
PACKAGES += qemu-system-misc
# The little-endian MIPS executable, and its board's emulator.
PACKAGES += g++-mipsel-linux-gnu musl-dev:mipsel qemu-system-mips
# The big-endian MIPS executable, with musl built from Debian's source (scripts/musl-mips),
# and its unit tests on glibc.
PACKAGES += g++-mips-linux-gnu libc6-dev-mips-cross
# The big-endian MIPS board's kernel, built from Debian's source (e2e/boards/linux.sh).
PACKAGES += bc flex bison libelf-dev libssl-dev
# The 32-bit x86 executable.
PACKAGES += g++-i686-linux-gnu musl-dev:i386
deps:
	@./scripts/need $(PACKAGES)

host: deps
	cmake --preset host >/dev/null
	cmake --build --preset host

# The shipped executable, static on musl.
armv7: deps
	cmake --preset armv7 >/dev/null
	cmake --build --preset armv7

# The same for boards with a 64-bit userland, and for every 32-bit ARM core.
aarch64 x86_64 armel mipsel i386: deps
	cmake --preset $@ >/dev/null
	cmake --build --preset $@

riscv64: deps
	./scripts/musl-riscv64
	cmake --preset $@ >/dev/null
	cmake --build --preset $@

mips: deps
	./scripts/musl-mips
	cmake --preset $@ >/dev/null
	cmake --build --preset $@

# The same sources on glibc with the unit tests, run under user-mode qemu: the 32-bit
# and the 64-bit ARM record layouts, riscv64's, MIPS's of either byte order and i386's
# against the kernel's header, and MIPS's own error numbers.
$(GLIBC_TESTS): deps
	cmake --preset $@ >/dev/null
	cmake --build --preset $@

# Steps that other makefiles in mk/ add to the test run, each naming what it needs built.
# make runs them side by side, one a core: it walks them in the order given and starts
# each whose needs are built as a core frees, and on its next walk those that waited for
# a build. The board runs wait for the executables, so the other steps go first, then
# the long runs of TEST_LONG, then the short ones. The unit tests close
# the run, so it ends with CTest's summary.
TEST_LONG =
TEST_STEPS =
# The boards of e2e/boards/boards.sh for which the shell command $(1) prints $$b, their name,
# with their row set: one table of the boards for every makefile.
e2e_rows = $(shell bash -c '. e2e/boards/boards.sh && for b in $$BOARDS_ALL; do board $$b && $(1); done')
-include mk/*.mk

unit: all $(GLIBC_TESTS)
	$(foreach p,$(GLIBC_TESTS),ctest --preset $p -j$$(nproc) &&) ctest --preset host -j$$(nproc)

# The glibc builds of the unit tests are steps too; only their runs wait for the end.
TEST_STEPS += $(GLIBC_TESTS)

test:
	@$(MAKE) --no-print-directory -j$$(nproc) -Otarget $(TEST_LONG) $(filter-out $(TEST_LONG),$(TEST_STEPS))
	$(MAKE) --no-print-directory unit

# The ARMv7 board boots and shows a short session at its shell (e2e/demo.sh). It
# installs only what the ARMv7 build and its board need.
DEMO_PACKAGES = cmake ninja-build g++-arm-linux-gnueabihf musl-dev:armhf qemu-system-arm cpio xz-utils
demo: PACKAGES = $(DEMO_PACKAGES)
demo: armv7
	@e2e/demo.sh

clean:
	rm -rf build dist
