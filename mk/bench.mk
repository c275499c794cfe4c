# The benchmark on the ARMv7 board (bench/run.sh): `make bench`, or with another
# executable, `make bench KORVEL=path`.
.PHONY: bench check-pages
bench: all
	@bench/run.sh $(KORVEL)

# Its figure that is counted, not timed, as a step of make test: the pages of code and
# constants that a listing's rows read (bench/row-pages.py).
TEST_STEPS += check-pages
check-pages: armv7
	scripts/build-turn cmake --build --preset armv7 --target bench_rows
	bench/row-pages.py build/armv7/bench/bench_rows
