# A thin front over the CMake presets: `make`, `make test`, `make demo`.
# korvel ships no debian/: one in the tree is a distribution's package build, which
# must not take this Makefile, whose work installs packages and boots emulated boards.
ifneq ($(wildcard debian/rules),)
$(error korvel's Makefile is for its developers and does not build a package: build with CMake, dh $$@ --buildsystem=cmake (doc/building.md))
endif
# The targets of e2e/boards/targets.sh, each a static executable on musl, read from
# its table as $(call targets_where,FIELD,REGEX) or with the shell command $(1) run in
# a row, by each list of them here and in mk/.
targets_sh = $(shell bash -c '. e2e/boards/targets.sh && $(1)')
targets_where = $(call targets_sh,targets_where $(1) "$(2)")
TARGETS := $(call targets_sh,echo $$TARGETS_ALL)
# The glibc builds of the unit tests, run under user-mode qemu.
GLIBC_TESTS := $(addsuffix -glibc,$(call targets_where,GLIBC,(^|,)tests(,|$$)))
.PHONY: all host test unit demo deps test-deps clean targets $(TARGETS) $(GLIBC_TESTS)
all: host $(TARGETS)

# Packages the build and the tests need, installed when missing: each target's
# compiler, musl and C library, and the unit tests' emulator.
TARGET_PACKAGES := $(call targets_sh,target_packages)
PACKAGES = cmake ninja-build g++ googletest qemu-user-static $(TARGET_PACKAGES)
# GoogleTest as installed libraries too, which check-source builds with.
PACKAGES += libgtest-dev
# The Unicode data that the case-folding test holds the table to.
PACKAGES += unicode-data
# A board's kernel built from Debian's source (e2e/boards/linux.sh).
PACKAGES += bc flex bison libelf-dev libssl-dev
deps:
	@./scripts/need $(PACKAGES)

# The table, with what follows from each row.
targets:
	@bash -c '. e2e/boards/targets.sh && targets_print'

# The presets that the table gives are the committed ones (scripts/presets --write
# writes them anew).
.PHONY: check-presets
check-presets:
	./scripts/presets --check

host: deps
	cmake --preset host >/dev/null
	scripts/build-turn cmake --build --preset host

# The shipped executables, static on musl; a musl that Debian does not ship for the
# machine is fetched or built first (scripts/musl-fetch, scripts/musl-build).
$(TARGETS): deps
	@bash -c '. e2e/boards/targets.sh && target_musl $@'
	cmake --preset $@ >/dev/null
	scripts/build-turn cmake --build --preset $@

# The same sources on glibc with the unit tests, run under user-mode qemu: each record
# layout and byte order against the kernel's header, and MIPS's own error numbers.
$(GLIBC_TESTS): deps
	cmake --preset $@ >/dev/null
	scripts/build-turn cmake --build --preset $@

# Steps that other makefiles in mk/ add to the test run, each naming what it needs built.
# make runs them side by side, JOBS of them at once (the cores, or make's -j): it walks
# them in the order given and starts each whose needs are built as a job frees, and on
# its next walk those that waited for a build. The board runs wait for the
# executables, so the other steps go first, then the long runs of TEST_LONG, then the
# short ones. A line for each step, its result and time, closes the run, then the host's
# unit tests, so that it ends with CTest's summary. JOBS is also what each step runs at
# once of its own: tests, checks, emulated boards; what compiles takes turns, each with
# the cores (scripts/build-turn).
JOBS ?= $(shell nproc)
# The -j of a sub-make that runs $(1) jobs at once: none under make's job server, whose
# jobs it then shares, rather than a count of its own that make would warn of.
sub_jobs = $(if $(findstring jobserver,$(MAKEFLAGS)),,-j$(1))
TEST_LONG =
TEST_STEPS =
# The boards of e2e/boards/boards.sh for which the shell command $(1) prints $$b, their name,
# with their row set: one table of the boards for every makefile.
e2e_rows = $(shell bash -c '. e2e/boards/boards.sh && for b in $$BOARDS_ALL; do board $$b && $(1); done')
-include mk/*.mk

# The glibc builds' unit tests under user-mode qemu, each a step of its own.
GLIBC_RUNS = $(GLIBC_TESTS:%=unit-%)
.PHONY: $(GLIBC_RUNS)
$(GLIBC_RUNS): unit-%: %
	ctest --preset $* -j$(JOBS)
TEST_STEPS += $(GLIBC_RUNS) check-presets

unit: all $(GLIBC_RUNS)
	ctest --preset host -j$(JOBS)

# Every package of the test run, installed once before its steps start.
test-deps:
	@./scripts/need $(sort $(PACKAGES) $(TEST_PACKAGES))

TEST_RUN = $(TEST_LONG) $(filter-out $(TEST_LONG),$(TEST_STEPS))
$(TEST_RUN): private SHELL = scripts/step
$(TEST_RUN): private .SHELLFLAGS = $@ -c
test: test-deps
	@rm -rf build/steps
	@$(MAKE) --no-print-directory $(call sub_jobs,$(JOBS)) -Otarget $(TEST_RUN); \
	  status=$$?; echo "make test: the steps"; scripts/step summary $(TEST_RUN); exit $$status
	ctest --preset host -j$(JOBS)

# The ARMv7 board boots and shows a short session at its shell (e2e/demo.sh). It
# installs only what the ARMv7 build and its board need.
DEMO_PACKAGES = cmake ninja-build $(call targets_sh,target_packages armv7) cpio xz-utils
DEMO_PACKAGES += $(call e2e_rows,[ $$b != armv7 ] || echo $$QEMU_PKG)
demo: PACKAGES = $(DEMO_PACKAGES)
demo: armv7
	@e2e/demo.sh

clean:
	rm -rf build dist
