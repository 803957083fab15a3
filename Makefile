# Set-up and everyday targets. `make run` starts the engine in this terminal;
# `make check` is the quick check of the edit-compile-test loop; `make test`
# builds everything (Release and a sanitizer build) and runs every test.
RELEASE := build/release
SANITIZE := build/sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

FUZZ := build/fuzz
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?= fen protocol journal

.PHONY: run release sanitize tsan check test deps perft bench install deb clean format fuzz fuzz-build soak web serve exe

# `make EXE=name` (as engine-testing frameworks build an engine) builds only
# the engine, optimised, and puts it here under that name.
ifdef EXE
.DEFAULT_GOAL := exe
endif
EXE_BUILD := build/exe
exe:
	cmake -S . -B $(EXE_BUILD) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF
	cmake --build $(EXE_BUILD) -j $(JOBS) --target tarvik
	cp $(EXE_BUILD)/tarvik $(if $(EXE),$(EXE),tarvik)

release:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=ON \
	  -DTARVIK_WEB_DIR=$(abspath $(WEB)) -DTARVIK_WASM_DIR=$(abspath $(WASM))
	cmake --build $(RELEASE) -j $(JOBS)

# As root it installs what the build needs first; as another user it names
# what is missing and stops.
run:
	@bash tools/install-deps.sh --build
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS) --target tarvik
	cd $(RELEASE) && ./tarvik

sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_SANITIZE=ON -DTARVIK_TESTS=ON
	cmake --build $(SANITIZE) -j $(JOBS)

# ThreadSanitizer over the search threads: the unit tests, the threads test
# and the random sessions with Threads 8.
TSAN := build/tsan
tsan: node_modules/.package-lock.json
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TSAN=ON -DTARVIK_TESTS=ON
	cmake --build $(TSAN) -j $(JOBS)
	cd $(TSAN) && ctest --output-on-failure -j 2 -R '^unit_tests|e2e_threads'
	TARVIK=$(abspath $(TSAN))/tarvik NODE_PATH=$(abspath node_modules) SESSIONS=3 SESSIONS_THREADS=8 \
	  node tests/e2e/sessions.test.mjs

# What the tests need beyond the compiler: GoogleTest, Node.js with the
# pinned chess.js, and fairymax and stockfish as opponents.
deps:
	@bash tools/install-deps.sh

# The page in the browser: the engine as WebAssembly (Debian's emscripten,
# whose optimiser finds Debian's acorn through NODE_PATH) and the page's files,
# gathered in $(WEB) as static files. `make serve` serves them on localhost.
WASM := build/wasm
WEB := build/web
PORT ?= 8080
web: deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WASM) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WASM) -j $(JOBS)
	node web/build.mjs $(WASM) $(WEB)

serve: web
	PORT=$(PORT) node web/serve.mjs $(WEB)

# The Release build, the unit tests and the end-to-end tests that need no
# program from outside (no other engine, browser or packaging tool): Node and
# the test modules of package.json are all it needs.
CHECK_JOBS ?= 4
check: release node_modules/.package-lock.json
	cd $(RELEASE) && ctest --output-on-failure -j $(CHECK_JOBS) -LE external

node_modules/.package-lock.json: package-lock.json
	npm ci --silent --no-audit --no-fund

test: deps release sanitize web
	cd $(RELEASE) && ctest --output-on-failure -j 2
	cd $(SANITIZE) && ctest --output-on-failure -j 2
	$(MAKE) tsan

perft: release
	bash bench/perft-deep

# The bench, and whether its node count is still the signature of
# bench/signature.txt, the one place it is written.
bench: release
	$(RELEASE)/tarvik-tool bench | tee $(RELEASE)/bench.out
	@want=$$(awk '$$1 == "bench" { print $$2 }' bench/signature.txt); \
	  got=$$(awk '$$1 == "bench:" { print $$2 }' $(RELEASE)/bench.out); \
	  if [ "$$got" = "$$want" ]; then echo "the signature of bench/signature.txt: $$want"; \
	  else echo "the signature moved: $$got nodes, bench/signature.txt has $$want" >&2; exit 1; fi

# libFuzzer targets under ASan and UBSan, each run for FUZZ_SECONDS (two at a
# time); not part of `make test`. `make fuzz FUZZ_SECONDS=600 FUZZ_TARGETS=fen`.
fuzz-build:
	@bash fuzz/install-deps.sh
	cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTARVIK_FUZZ=ON -DTARVIK_TESTS=OFF
	cmake --build $(FUZZ) -j 2 --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ) $(FUZZ_TARGETS)

# Many fast games against itself and Fairy-Max through the referee, then
# SOAK_SESSIONS random xboard sessions and three times as many UCI ones (at
# Threads SOAK_THREADS) against the sanitizer build (make test runs 10 and 30); not part of `make
# test`. `make soak SOAK_GAMES=20 SOAK_SESSIONS=50 SESSIONS_SEED=7`.
SOAK_GAMES ?= 200
SOAK_SESSIONS ?= 300
SESSIONS_SEED ?= 20270103
SOAK_THREADS ?= 8
soak: deps release sanitize
	TARVIK=$(abspath $(RELEASE))/tarvik NODE_PATH=$(abspath node_modules) SOAK_GAMES=$(SOAK_GAMES) \
	  node tests/soak/soak.mjs
	TARVIK=$(abspath $(SANITIZE))/tarvik NODE_PATH=$(abspath node_modules) SESSIONS=$(SOAK_SESSIONS) \
	  SESSIONS_SEED=$(SESSIONS_SEED) SESSIONS_THREADS=$(SOAK_THREADS) node tests/e2e/sessions.test.mjs

install:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE) -j $(JOBS)
	cmake --install $(RELEASE)

# The Debian package tarvik_VERSION_ARCH.deb in this folder, built with CPack
# from its own build folder (installed under /usr, binaries in /usr/games), with
# the hardening flags of Debian's own builds and for Debian's amd64 baseline
# (no x86-64-v2: the package must run on every machine of its architecture).
DEB ?= build/deb
DEB_OUT ?= .
DEB_CXXFLAGS := -D_FORTIFY_SOURCE=2 -fstack-protector-strong
DEB_LDFLAGS := -Wl,-z,relro -Wl,-z,now
deb:
	cmake -S . -B $(DEB) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DTARVIK_BINDIR=games -DTARVIK_X86_64_V2=OFF -DCMAKE_CXX_FLAGS="$(DEB_CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(DEB_LDFLAGS)"
	cmake --build $(DEB) -j $(JOBS)
	rm -f $(DEB)/tarvik_*.deb
	cd $(DEB) && cpack -G DEB
	cp $(DEB)/tarvik_*.deb $(DEB_OUT)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
