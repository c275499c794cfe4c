# An interactive shell on one board (e2e/shell.sh): `make shell BOARD=armv7`, or
# arm64 or x86_64, with its korvel and the completion. exit or Ctrl-D leaves it.
.PHONY: shell
shell: all
	@e2e/shell.sh $(or $(BOARD),armv7) $(KORVEL)
