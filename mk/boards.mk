# The boards' table as e2e/boards/boards.sh sets it (e2e/boards/show.sh): each board's
# machine, generations, executables and cards, each generation's release and boards,
# each card's boards. The docs point at it; check-boards holds the card table of
# doc/testing.md to the boards' cards.
.PHONY: boards check-boards
TEST_STEPS += check-boards

boards:
	@e2e/boards/show.sh

check-boards:
	@e2e/boards/show.sh check doc/testing.md
