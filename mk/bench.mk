# The benchmark on the ARMv7 board (bench/run.sh): `make bench`, or with another
# executable, `make bench KORVEL=path`.
.PHONY: bench
bench: all
	@bench/run.sh $(KORVEL)
