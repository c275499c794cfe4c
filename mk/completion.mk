# The bash completion typed for real at bash-static on the boards (e2e/completion.sh).
#   make completion                 every board, in parallel as the cores allow
#   make completion BOARD=x86_64    one board
# The boards whose row of e2e/boards/boards.sh says COMPLETION=yes.
COMPLETION_BOARDS = $(call e2e_rows,[ $$COMPLETION != yes ] || echo $$b)
COMPLETION_RUN = $(or $(BOARD),$(COMPLETION_BOARDS))
TEST_STEPS += $(COMPLETION_BOARDS:%=completion-%)

.PHONY: completion $(COMPLETION_BOARDS:%=completion-%)
completion:
	@$(MAKE) --no-print-directory $(call sub_jobs,4) -Otarget $(COMPLETION_RUN:%=completion-%)

$(COMPLETION_BOARDS:%=completion-%): completion-%: all
	@e2e/completion.sh $*
