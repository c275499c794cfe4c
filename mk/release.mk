# Installing korvel, the release files and packages, and the checks of both, of the
# manual page and of the news.
.PHONY: install release check-manpage check-install check-release check-flags check-news
.PHONY: check-source check-readme

# The page's checks format it with groff and mandoc and show it with man.
PACKAGES += groff-base mandoc man-db python3
# The packages are built with dpkg-deb and checked with lintian.
PACKAGES += dpkg-dev lintian

# make install [PRESET=host or a target of `make targets`] [PREFIX=/usr/local] [DESTDIR=...]
PREFIX ?= /usr/local
PRESET ?= host
install: $(PRESET)
	DESTDIR="$(DESTDIR)" cmake --install build/$(PRESET) --prefix "$(PREFIX)"

release: deps
	./scripts/release

TEST_STEPS += check-manpage check-install check-release check-flags check-news check-readme

check-manpage: deps
	./scripts/check-manpage doc/korvel.1 tools/korvel/messages.hpp

# Its make install finds these built, so that it runs beside the steps that read them.
check-install: host armv7
	./scripts/test-install

check-release: deps
	./scripts/test-release

# The source tarball, and the plain builds from it that a distribution makes.
TEST_STEPS += check-source
check-source: deps
	./scripts/test-source

# README's tables of files, packages and cores have the rows of the targets' table.
check-readme:
	./scripts/check-readme

# NEWS.md says what the packages' changelog says.
check-news:
	./scripts/check-news NEWS.md packaging/changelog

# The static builds and the unit tests' glibc builds compile with exactly the flags of
# their toolchain files, which it prints (scripts/check-flags).
check-flags: all $(GLIBC_TESTS)
	./scripts/check-flags $(addprefix build/,$(TARGETS) $(GLIBC_TESTS))
