# Installing korvel, the release files and packages, and the checks of both, of the
# manual page and of the news.
.PHONY: install release check-manpage check-install check-release check-flags check-news
.PHONY: check-source

# The page's checks format it with groff and mandoc and show it with man.
PACKAGES += groff-base mandoc man-db python3
# The packages are built with dpkg-deb and checked with lintian.
PACKAGES += dpkg-dev lintian

# make install [PRESET=host|armv7|armel|aarch64|x86_64|riscv64|mipsel|mips|i386] [PREFIX=/usr/local] [DESTDIR=...]
PREFIX ?= /usr/local
PRESET ?= host
install: $(PRESET)
	DESTDIR="$(DESTDIR)" cmake --install build/$(PRESET) --prefix "$(PREFIX)"

release: deps
	./scripts/release

TEST_STEPS += check-manpage check-install check-release check-flags check-news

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

# NEWS.md says what the packages' changelog says.
check-news:
	./scripts/check-news NEWS.md packaging/changelog

# The static builds compile with exactly the flags of their toolchain files, which it
# prints (scripts/check-flags).
check-flags: all
	./scripts/check-flags build/armv7 build/armel build/aarch64 build/x86_64 build/riscv64 build/mipsel build/mips build/i386
