# A thin front over the CMake presets: `make`, `make test`, `make demo`.
.PHONY: all host armv7 test unit demo deps clean
all: host armv7

# Packages the build and the tests need, installed when missing.
PACKAGES = cmake ninja-build g++ googletest g++-arm-linux-gnueabihf qemu-user-static
deps:
	@./scripts/need $(PACKAGES)

host: deps
	cmake --preset host >/dev/null
	cmake --build --preset host

armv7: deps
	cmake --preset armv7 >/dev/null
	cmake --build --preset armv7

# Steps that other makefiles in mk/ add to the test run; the unit tests close it, so
# the run ends with CTest's summary.
TEST_STEPS =
-include mk/*.mk

unit: all
	ctest --preset armv7 -j$$(nproc)
	ctest --preset host -j$$(nproc)

test: $(TEST_STEPS)
	$(MAKE) --no-print-directory unit

# The ARMv7 board boots and shows a short session at its shell (e2e/demo.sh).
demo: armv7
	@e2e/demo.sh

clean:
	rm -rf build dist
