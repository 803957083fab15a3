# Set-up and everyday targets. `make run` starts the engine in this terminal;
# `make test` builds everything (Release and a sanitizer build) and runs every test.
RELEASE := build/release
SANITIZE := build/sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: run release sanitize test deps perft bench install clean format

release:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=ON
	cmake --build $(RELEASE) -j $(JOBS)

run:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS) --target tarvik
	cd $(RELEASE) && ./tarvik

sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_SANITIZE=ON -DTARVIK_TESTS=ON
	cmake --build $(SANITIZE) -j $(JOBS)

# What the tests need beyond the compiler: GoogleTest, Node.js with the
# pinned chess.js, and fairymax as an opponent.
deps:
	@bash tools/install-deps.sh

test: deps release sanitize
	cd $(RELEASE) && ctest --output-on-failure -j 2
	cd $(SANITIZE) && ctest --output-on-failure -j 2

perft: release
	bash bench/perft-deep

bench: release
	$(RELEASE)/tarvik-tool bench

install:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE) -j $(JOBS)
	cmake --install $(RELEASE)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
