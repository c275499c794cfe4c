# The package that a distribution builds from the source tarball with debhelper
# (scripts/test-deb).
.PHONY: check-deb
DEB_PACKAGES = debhelper
TEST_PACKAGES += $(DEB_PACKAGES)
TEST_STEPS += check-deb

# Run alone, it installs debhelper itself; in the test run, test-deps has.
check-deb: deps
	@./scripts/need $(DEB_PACKAGES)
	./scripts/test-deb
