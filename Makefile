# Zolbarix for PC: the two commands of a fresh machine are `make run` and `make test`.
#   make run    installs what is missing, builds the game and its archive in build/ and starts it
#   make build  the same without starting it
#   make test   every suite through CTest, then the same suites under ASan and UBSan (build-asan/),
#               then each fuzz target for 10 s; ends with one summary of the three
#               (scripts/summary.sh) whose last line counts every test, build and fuzz target
#               ("N passed, N failed"), and fails when any of them failed
#   make fuzz [FUZZ_SECONDS=60] / fuzz-long [FUZZ_RUNS=10000000] / soak [SOAK_FRAMES=N] / bench
#               the longer checks
#   make install [PREFIX=/usr/local] [DESTDIR=]   the game, its data and desktop files
#   make deb    a Debian package (build/zolbarix_<version>_<arch>.deb), checked with lintian
#   make web    the browser build in build-web/: the page's folder build-web/site/ (the page, its
#               program, the archive, precompressed copies; what is served or copied to a host),
#               and the node flavour (build-web/zolbarix.js) that plays replays headless
#   make web-serve [PORT=8022]  serves build-web/site/ on 127.0.0.1 and prints the address
#   make web-bench  the browser build's figures against the native game's
#   make bench-server  the score server's figures (scripts/bench-server.sh, docs/server.md)
#   make test-cross   the game built with clang (release and sanitizers) and for ARM64 (run under
#               qemu-user), each playing every golden replay, an hour of play and a game recorded in
#               the window to the same end as the main build (scripts/cross.sh); then the
#               WebAssembly build under node when scripts/web-node.sh exists
#   make windows   the Windows program, cross-built with mingw-w64 in build-win/ (SDL2 and libpng
#               built once from Debian's sources into build-win/deps/), and
#               build-win/zolbarix-<version>-windows-x64.zip
#   make test-windows   the Windows build's suites, golden replays, window and file cases under
#               wine (wine's prefix in build-win/wine)
#   make golden-replays   records tests/replay/*.zxr again: only for a rule or picture changed on
#               purpose (docs/behaviour.md)
#   make golden-replays-restamp   the same recordings with the pictures of the archive as it is
#               now, every input and every checkpoint's frame, score, level and lives kept: for a
#               picture changed on purpose (docs/behaviour.md)
#   make format-check   lists the C++ files clang-format would change (scripts/format-check.sh)

BUILD      ?= build
ASAN_BUILD ?= build-asan
# The folders scripts/fuzz.sh and scripts/bench.sh build into; make clean removes them too.
WEB_BUILD  ?= build-web
FUZZ_BUILD  = build-fuzz
BENCH_BUILD = build-bench
# The folders scripts/cross.sh builds into and keeps its replays and runs in.
CROSS_BUILDS = build-clang build-clang-asan build-arm64 build-cross
# The Windows build; its deps/ (SDL2 and libpng for Windows) outlives make clean.
WIN_BUILD  ?= build-win
export ZOLBARIX_WIN_BUILD = $(abspath $(WIN_BUILD))
# Every script takes its folders from here: the main build, and the builds of its own.
export ZOLBARIX_BUILD = $(abspath $(BUILD))
export ZOLBARIX_FUZZ_BUILD = $(abspath $(FUZZ_BUILD))
export ZOLBARIX_BENCH_BUILD = $(abspath $(BENCH_BUILD))
export ZOLBARIX_WEB_BUILD = $(abspath $(WEB_BUILD))
JOBS       ?= $(shell nproc)
# Tests run a few more at once than there are processors: most of the end-to-end and server cases
# wait on the game's frame clock, a window or a database rather than compute, so on a small
# machine the processors would otherwise stand idle.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) + 4 )))
PREFIX     ?= /usr/local
DEB_BUILD  ?= $(BUILD)/deb

FUZZ_RUNS  ?= 10000000
# The port of make web-serve.
PORT       ?= 8022

.PHONY: web web-node web-native web-serve web-bench
.PHONY: all setup configure build run install deb test test-release test-asan test-fuzz test-cross windows test-windows fuzz fuzz-long soak bench bench-server golden-replays golden-replays-restamp format-check clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program and its archive (packed by mkwad): no tests, tools or benchmarks besides.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target zolbarix wad
	cd $(BUILD)/run && ./zolbarix

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The package is built in a folder of its own: the Debian layout under /usr, with Debian's
# hardening flags, without the tests. lintian fails it on an error and lists its warnings.
deb: setup
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DZOLBARIX_DEBIAN_LAYOUT=ON -DZOLBARIX_TESTS=OFF -DZOLBARIX_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/zolbarix_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	cp $(DEB_BUILD)/zolbarix_*.deb $(BUILD)/
	bash scripts/lintian.sh $(BUILD)/zolbarix_*.deb

# All three run even when one fails, so that the summary covers each.
test:
	@rm -f $(BUILD)/ctest.xml $(ASAN_BUILD)/ctest.xml $(BUILD)/fuzz.txt $(BUILD)/build-ok $(ASAN_BUILD)/build-ok; rc=0; \
	  $(MAKE) --no-print-directory test-release || rc=1; \
	  $(MAKE) --no-print-directory test-asan || rc=1; \
	  $(MAKE) --no-print-directory test-fuzz || rc=1; \
	  bash scripts/summary.sh $(BUILD) $(ASAN_BUILD); exit $$rc

test-release: build
	@touch $(BUILD)/build-ok
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS) --output-junit ctest.xml

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZOLBARIX_SANITIZE=ON -DZOLBARIX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@touch $(ASAN_BUILD)/build-ok
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(TEST_JOBS) --output-junit ctest.xml

# The short fuzz runs of make test; the archive's seeds come from the release build.
test-fuzz: build
	bash -o pipefail -c 'bash scripts/fuzz.sh 10 | tee $(BUILD)/fuzz.txt'

# Needs the ARM64 cross compiler, qemu-user and Debian's ARM64 libraries: the set-up adds them.
test-cross: build
	@scripts/setup.sh --cross
	JOBS=$(JOBS) bash scripts/cross.sh

# The archive and the Linux program (whose replay lines and title picture the Windows program must
# match) come from the main build.
windows: configure
	@scripts/setup.sh --windows
	cmake --build $(BUILD) -j $(JOBS) --target zolbarix wad
	cmake -S . -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DZOLBARIX_WIN_DEPS=$(ZOLBARIX_WIN_BUILD)/deps -DZOLBARIX_HOST_WAD=$(ZOLBARIX_BUILD)/run/ZOLBA_PC.WAD \
	  -DZOLBARIX_HOST_PROGRAM=$(ZOLBARIX_BUILD)/run/zolbarix -DZOLBARIX_BENCH=OFF \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine.sh
	cmake --build $(WIN_BUILD) -j $(JOBS)

test-windows: windows
	bash tests/windows/run.sh $(WIN_BUILD) $(JOBS)

fuzz: setup
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# Each fuzz target to FUZZ_RUNS inputs; prints each one's inputs, rate, coverage and findings.
fuzz-long: build
	bash scripts/fuzz.sh --runs $(FUZZ_RUNS)

soak: setup
	bash scripts/soak.sh $(SOAK_FRAMES)

bench: setup
	bash scripts/bench.sh

# The score server's figures (docs/server.md): submissions, verification on SQLite and PostgreSQL.
bench-server: build
	JOBS=$(JOBS) bash scripts/bench-server.sh $(BENCH_SERVER_ARGS)

golden-replays: build
	$(BUILD)/tools/goldenreplays $(BUILD)/run/ZOLBA_PC.WAD tests/replay

# The same recordings, input for input, with the pictures of the archive as it is now: for a
# picture changed on purpose. Fails, writing nothing, when a run would change.
golden-replays-restamp: build
	$(BUILD)/tools/goldenreplays --restamp $(BUILD)/run/ZOLBA_PC.WAD tests/replay/*.zxr

# The browser build takes the archive (and the native program the node checks compare with)
# from the native build.
web-native: configure
	cmake --build $(BUILD) -j $(JOBS) --target zolbarix wad titleframe icons

web: web-native
	JOBS=$(JOBS) scripts/web-build.sh

web-node: web-native
	JOBS=$(JOBS) scripts/web-build.sh --node

web-serve: web
	python3 scripts/web-serve.py $(WEB_BUILD)/site --port $(PORT)

# The browser build's figures against the native ones (docs/performance.md).
web-bench: web
	cmake --build $(BUILD) -j $(JOBS) --target zolbarix_watch
	scripts/web-bench.sh

# Every C++ file of the tree as .clang-format says; lists the files that are not, changes nothing.
format-check: setup
	bash scripts/format-check.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(CROSS_BUILDS) $(WEB_BUILD)
	[ ! -d $(WIN_BUILD) ] || find $(WIN_BUILD) -mindepth 1 -maxdepth 1 ! -name deps -exec rm -rf {} +
