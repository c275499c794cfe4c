# Quality steps of `make test`: the committed format, clang-tidy, the host tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (g++) and built with clang, both with
# warnings as errors, and a short run of the fuzzer over its corpus.
# `make fuzz FUZZ_SECONDS=N FUZZ_JOBS=J` fuzzes longer, in parallel.
.PHONY: quality-deps format-check tidy asan clang fuzz-build fuzz-smoke fuzz
TEST_STEPS += format-check tidy asan clang fuzz-smoke
# Among the long steps, so that the builds they wait for start early; they still start
# on make's later walk, with the board runs, and may end the run.
TEST_LONG += tidy fuzz-smoke

QUALITY_PACKAGES = clang-14 clang-tidy-14 clang-format-14 libclang-rt-14-dev
TEST_PACKAGES += $(QUALITY_PACKAGES)
FORMATTED = $(wildcard tools/korvel/*.[ch]pp tests/*.[ch]pp fuzz/*.[ch]pp e2e/helpers/*.[ch]pp bench/*.[ch]pp)
FUZZER = build/fuzz/fuzz/korvel_fuzz
FUZZ_SMOKE_SECONDS = 60
FUZZ_SECONDS ?= 1800
FUZZ_JOBS ?= $(JOBS)

# After deps: apt takes one caller at a time, and make test runs the steps side by side.
quality-deps: deps
	@./scripts/need $(QUALITY_PACKAGES)

format-check: quality-deps
	clang-format-14 --dry-run --Werror $(FORMATTED)

asan: deps
	cmake --preset asan >/dev/null
	scripts/build-turn cmake --build --preset asan
	ctest --preset asan -j$(JOBS)

# The second compiler: every warning of clang fails the build.
clang: quality-deps deps
	cmake --preset clang >/dev/null
	scripts/build-turn cmake --build --preset clang
	ctest --preset clang -j$(JOBS)

fuzz-build: quality-deps
	cmake --preset fuzz >/dev/null
	scripts/build-turn cmake --build --preset fuzz

# Each file against the build that compiles it; the tests' compile commands are the
# sanitized build's. Its count of suppressed warnings per file is shown only on failure.
# A file's check takes as much memory as its compile, and takes turns with the builds.
tidy: asan fuzz-build
	scripts/build-turn sh -c 'printf "%s\n" tools/korvel/*.cpp tests/*.cpp | \
	    xargs -P"$$BUILD_JOBS" -n1 clang-tidy-14 --quiet -p build/asan && \
	  printf "%s\n" fuzz/*.cpp | xargs -P"$$BUILD_JOBS" -n1 clang-tidy-14 --quiet -p build/fuzz' \
	  2>build/tidy.err || { cat build/tidy.err; exit 1; }

# New inputs go to a scratch directory, so the committed corpus stays as it is. The
# allocator's refusals of absurd element counts fill the log; it is shown on failure.
fuzz-smoke: fuzz-build
	rm -rf build/fuzz/smoke && mkdir -p build/fuzz/smoke
	$(FUZZER) -max_total_time=$(FUZZ_SMOKE_SECONDS) -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/ build/fuzz/smoke fuzz/corpus >build/fuzz/smoke.log 2>&1 \
	  || { grep -v 'failed to allocate' build/fuzz/smoke.log | tail -60; exit 1; }
	@grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec)' \
	  build/fuzz/smoke.log

fuzz: fuzz-build
	mkdir -p build/fuzz/corpus
	$(FUZZER) -fork=$(FUZZ_JOBS) -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/ build/fuzz/corpus fuzz/corpus 2>&1 | grep -v 'failed to allocate'
