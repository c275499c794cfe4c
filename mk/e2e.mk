# End-to-end suite on the emulated boards (e2e/).
#   make e2e                       all three boards, in parallel as the cores allow
#   make e2e BOARD=armv7           one board: armv7, arm64 or x86_64
#   make e2e KORVEL=path           another ARMv7 executable, on both ARM boards
#   make e2e BOARD=x86_64 KORVEL=path   another executable of that board's ABI
E2E_BOARDS = armv7 arm64 x86_64
ifneq ($(BOARD),)
E2E_RUN = $(BOARD)
else ifneq ($(KORVEL),)
E2E_RUN = armv7 arm64
else
E2E_RUN = $(E2E_BOARDS)
endif
# The arm64 board runs its native aarch64 executable too, unless KORVEL names another.
ifeq ($(KORVEL),)
E2E_RUN := $(patsubst arm64,arm64 arm64-aarch64,$(E2E_RUN))
endif
E2E_JOBS = $(shell n=$$(nproc); [ $$n -gt 3 ] && n=3; echo $$n)

TEST_STEPS += e2e

.PHONY: e2e $(E2E_BOARDS:%=e2e-%)
e2e: all
	@$(MAKE) --no-print-directory -j$(E2E_JOBS) -Otarget $(E2E_RUN:%=e2e-%)

$(E2E_BOARDS:%=e2e-%): e2e-%:
	@e2e/run.sh $* $(KORVEL)

.PHONY: e2e-arm64-aarch64
e2e-arm64-aarch64:
	@e2e/run.sh arm64 build/aarch64/korvel
