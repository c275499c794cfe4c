# End-to-end suite on the emulated boards (e2e/), each on its kernel generations; the
# boards, their executables and generations are the rows of e2e/boards/boards.sh.
#   make e2e                            every board and generation, in parallel as the cores allow
#   make e2e BOARD=armv7                one board (BOARDS_ALL), with each executable of its row
#   make e2e BOARD=armv7 KERNEL=5.10    one generation of it (its KERNELS)
#   make e2e KERNEL=6.12                one generation, on every board that boots it
#   make e2e KORVEL=path                another 32-bit ARM executable, on the boards whose own is ARMv7
#   make e2e BOARD=x86_64 KORVEL=path   another executable of that board's ABI
E2E_BOARDS = $(call e2e_rows,echo $$b)
E2E_ON = $(or $(BOARD),$(if $(KORVEL),$(call e2e_rows,[ $${RUNS%% *} != armv7 ] || echo $$b),$(E2E_BOARDS)))
# e2e-BOARD-KERNEL for each board of $(1) and each generation it boots, the run of its
# own executable; with $(2) set, e2e-BOARD-PRESET-KERNEL for each other executable of
# its row.
e2e_runs = $(shell bash -c '. e2e/boards/boards.sh && for b in $(1); do board $$b && for k in $$KERNELS; do \
  echo e2e-$$b-$$k; [ -z "$(2)" ] || for e in $$RUNS; do [ $$e = $${RUNS%% *} ] || echo e2e-$$b-$$e-$$k; done; \
  done; done')
E2E_ALL = $(call e2e_runs,$(E2E_BOARDS),all)
# The other executables' runs, unless KORVEL names another.
E2E_RUN = $(call e2e_runs,$(E2E_ON),$(if $(KORVEL),,all))
E2E_RUN := $(if $(KERNEL),$(filter %-$(KERNEL),$(E2E_RUN)),$(E2E_RUN))
E2E_OWN = $(call e2e_runs,$(E2E_BOARDS),)
# The runs that make the fault and stress tables' requests, each a few times as long as
# another run.
E2E_FAULTS = $(shell bash -c '. e2e/boards/boards.sh && for b in $(E2E_BOARDS); do board $$b && for k in $$KERNELS; do \
  for f in $$RUNS; do faults_on $$f $$k || continue; [ $$f = $${RUNS%% *} ] && echo e2e-$$b-$$k || echo e2e-$$b-$$f-$$k; done; done; done')
# One emulated CPU per run.
E2E_JOBS = $(JOBS)

# The boards' emulators and what their kits unpack with (e2e/boards/kit.sh).
TEST_PACKAGES += $(sort $(call e2e_rows,echo $$QEMU_PKG)) cpio xz-utils zstd

# In the test run, every run is a step of its own.
TEST_LONG += $(E2E_FAULTS)
TEST_STEPS += $(E2E_ALL)

.PHONY: e2e $(E2E_ALL)
e2e:
	@$(if $(E2E_RUN),,echo "e2e: no board of '$(E2E_ON)' boots $(KERNEL)" >&2; exit 1)
	@$(MAKE) --no-print-directory $(call sub_jobs,$(E2E_JOBS)) -Otarget $(E2E_RUN)

# The kernel is all after the last dash; another executable's run has a run folder of
# its own, beside the same board's run of its own executable.
$(E2E_ALL): all
$(filter-out $(E2E_OWN),$(E2E_ALL)):
	@t=$(@:e2e-%=%); r=$${t%-*}; e=$${r##*-}; \
	  RUN_SUFFIX=-$$e e2e/run.sh $${r%-*} $${t##*-} build/$$e/korvel
$(E2E_OWN):
	@t=$(@:e2e-%=%); e2e/run.sh $${t%-*} $${t##*-} $(KORVEL)
