# End-to-end suite on the emulated boards (e2e/), each on its kernel generations.
#   make e2e                            every board and generation, in parallel as the cores allow
#   make e2e BOARD=armv7                one board: armv7, arm64, arm64-16k, x86_64, riscv64,
#                                       armv6 or mipsel (armv7 and arm64 with the ARMv5TE
#                                       executable too)
#   make e2e BOARD=armv7 KERNEL=5.10    one generation of it: 5.10, 6.1, 6.12 or 7.2
#   make e2e KERNEL=6.12                one generation, on every board that boots it
#   make e2e KORVEL=path                another 32-bit ARM executable, on the armv7 and arm64 boards
#   make e2e BOARD=x86_64 KORVEL=path   another executable of that board's ABI
E2E_BOARDS = $(shell bash -c '. e2e/boards.sh && echo $$BOARDS_ALL')
E2E_ON = $(or $(BOARD),$(if $(KORVEL),armv7 arm64 arm64-16k,$(E2E_BOARDS)))
# e2e-BOARD-KERNEL for each board of $(1) and each generation it boots; with $(2) set,
# the other executables' runs too: e2e-BOARD-aarch64-KERNEL, the native one of a
# 64-bit ARM board, and e2e-BOARD-armel-KERNEL, the ARMv5TE one, on armv7 and arm64.
e2e_runs = $(shell bash -c '. e2e/boards.sh && for b in $(1); do board $$b && for k in $$KERNELS; do \
  echo e2e-$$b-$$k; [ -n "$(2)" ] || continue; case $$b in \
    (arm64) echo e2e-$$b-aarch64-$$k e2e-$$b-armel-$$k ;; (arm64-16k) echo e2e-$$b-aarch64-$$k ;; \
    (armv7) echo e2e-$$b-armel-$$k ;; esac; \
  done; done')
E2E_ALL = $(call e2e_runs,$(E2E_BOARDS),all)
# The other executables' runs, unless KORVEL names another.
E2E_RUN = $(call e2e_runs,$(E2E_ON),$(if $(KORVEL),,all))
E2E_RUN := $(if $(KERNEL),$(filter %-$(KERNEL),$(E2E_RUN)),$(E2E_RUN))
# One emulated CPU per run.
E2E_JOBS = $(shell nproc)

TEST_STEPS += e2e

.PHONY: e2e $(E2E_ALL)
e2e: all
	@$(if $(E2E_RUN),,echo "e2e: no board of '$(E2E_ON)' boots $(KERNEL)" >&2; exit 1)
	@$(MAKE) --no-print-directory -j$(E2E_JOBS) -Otarget $(E2E_RUN)

# The kernel is all after the last dash, the board all before it. The ARMv5TE
# executable has its own run folder, beside the same board's run of the ARMv7 one.
$(E2E_ALL):
	@t=$(@:e2e-%=%); b=$${t%-*}; k=$${t##*-}; case $$b in \
	  *-aarch64) e2e/run.sh $${b%-aarch64} $$k build/aarch64/korvel ;; \
	  *-armel) RUN_SUFFIX=-armel e2e/run.sh $${b%-armel} $$k build/armel/korvel ;; \
	  *) e2e/run.sh $$b $$k $(KORVEL) ;; esac
