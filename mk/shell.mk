# An interactive shell on one board (e2e/shell.sh): `make shell BOARD=armv7`, or
# arm64, arm64-16k, x86_64, riscv64, armv6 or mipsel, with its korvel and the
# completion. exit or Ctrl-D leaves it.
# make test types at the ARMv7 one (e2e/shell-test.sh).
.PHONY: shell shell-test
TEST_STEPS += shell-test

shell: all
	@e2e/shell.sh $(or $(BOARD),armv7) $(KORVEL)

shell-test: all
	@e2e/shell-test.sh $(or $(BOARD),armv7)
