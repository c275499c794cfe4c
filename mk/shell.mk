# An interactive shell on one board (e2e/shell.sh): `make shell BOARD=armv7`, or another
# of e2e/boards/boards.sh, with its korvel and the completion. exit or Ctrl-D leaves
# it. make test types at the ARMv7 one (e2e/shell-test.sh).
#   make shell BOARD=riscv64 KORVEL=path   another executable of that board's ABI
# Only the board's own executable is built on the way (none when KORVEL names one);
# its helpers are built as it boots.
.PHONY: shell shell-test
TEST_STEPS += shell-test

SHELL_BOARD = $(or $(BOARD),armv7)
# The preset that builds a board's korvel: the first of its row's RUNS. An unknown board
# has none; e2e/shell.sh names the boards.
board_preset = $(shell bash -c '. e2e/boards/boards.sh && board $(1) && echo $${RUNS%% *}' 2>/dev/null)

shell: $(if $(KORVEL),deps,$(call board_preset,$(SHELL_BOARD)))
	@e2e/shell.sh $(SHELL_BOARD) $(KORVEL)

shell-test: $(call board_preset,$(SHELL_BOARD))
	@e2e/shell-test.sh $(SHELL_BOARD)
