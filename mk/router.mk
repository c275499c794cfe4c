# README's steps for the file alone, run by busybox's sh on the router boards
# (e2e/router.sh): a file with one byte changed is refused, the released one installed.
#   make router                 both boards
#   make router-mips            one
ROUTER_BOARDS = mips mipsel
TEST_STEPS += $(ROUTER_BOARDS:%=router-%)

.PHONY: router $(ROUTER_BOARDS:%=router-%)
router: $(ROUTER_BOARDS:%=router-%)

# The release's SHA256SUMS holds both files.
$(ROUTER_BOARDS:%=router-%): router-%: mips mipsel
	@e2e/router.sh $*
