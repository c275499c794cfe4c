# End-to-end suite on the emulated boards (e2e/), each on every kernel generation.
#   make e2e                            every board and generation, in parallel as the cores allow
#   make e2e BOARD=armv7                one board: armv7, arm64, x86_64 or armv6 (armv7 and
#                                       arm64 with the ARMv5TE executable too)
#   make e2e BOARD=armv7 KERNEL=5.10    one generation of it: 5.10, 6.1 or 6.12 (armv6: 6.1, 6.12)
#   make e2e KERNEL=6.12                one generation of every board that boots it
#   make e2e KORVEL=path                another 32-bit ARM executable, on the armv7 and arm64 boards
#   make e2e BOARD=x86_64 KORVEL=path   another executable of that board's ABI
E2E_BOARDS = $(shell bash -c '. e2e/boards.sh && echo $$BOARDS_ALL')
E2E_KERNELS = $(shell bash -c '. e2e/boards.sh && echo $$KERNELS_ALL')
ifneq ($(BOARD),)
E2E_ON = $(BOARD)
else ifneq ($(KORVEL),)
E2E_ON = armv7 arm64
else
E2E_ON = $(E2E_BOARDS)
endif
# The arm64 board runs its native aarch64 executable too, and both ARM boards the
# ARMv5TE one, unless KORVEL names another.
ifeq ($(KORVEL),)
E2E_ON := $(patsubst armv7,armv7 armv7-armel,$(patsubst arm64,arm64 arm64-aarch64 arm64-armel,$(E2E_ON)))
endif
# The generations that a board boots (a run such as arm64-aarch64: its board's); a
# generation named with a board is run even so, for e2e/run.sh to refuse.
e2e_kernels = $(shell bash -c '. e2e/boards.sh && board $(firstword $(subst -, ,$(1))) && echo $$KERNELS')
E2E_RUN = $(foreach b,$(E2E_ON),$(foreach k,$(if $(and $(BOARD),$(KERNEL)),$(KERNEL),$(filter \
  $(or $(KERNEL),%),$(call e2e_kernels,$(b)))),e2e-$(b)-$(k)))
# One emulated CPU per run.
E2E_JOBS = $(shell nproc)

TEST_STEPS += e2e

E2E_ALL = $(foreach b,$(E2E_BOARDS),$(foreach k,$(E2E_KERNELS),e2e-$(b)-$(k)))
E2E_AARCH64 = $(foreach k,$(E2E_KERNELS),e2e-arm64-aarch64-$(k))
E2E_ARMEL = $(foreach b,armv7 arm64,$(foreach k,$(E2E_KERNELS),e2e-$(b)-armel-$(k)))
.PHONY: e2e $(E2E_ALL) $(E2E_AARCH64) $(E2E_ARMEL)
e2e: all
	@$(MAKE) --no-print-directory -j$(E2E_JOBS) -Otarget $(E2E_RUN)

# e2e-BOARD-KERNEL: the board is all before the first dash, the kernel after the last.
$(E2E_ALL):
	@e2e/run.sh $(word 1,$(subst -, ,$(patsubst e2e-%,%,$@))) $(lastword $(subst -, ,$@)) $(KORVEL)

$(E2E_AARCH64):
	@e2e/run.sh arm64 $(lastword $(subst -, ,$@)) build/aarch64/korvel

# Its own run folder, beside the same board's run of the ARMv7 executable.
$(E2E_ARMEL):
	@RUN_SUFFIX=-armel e2e/run.sh $(word 2,$(subst -, ,$@)) $(lastword $(subst -, ,$@)) build/armel/korvel
