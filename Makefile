# Entry points: `make test` builds with the sanitizers and runs every test; `make run` builds and starts
# the program (the gallery until the application's windows exist); `make gallery` builds and starts the
# gallery. Each installs missing packages first; run and gallery build only what they start.
BUILD_DIR ?= build
RUN_BUILD_DIR ?= build-run
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Let ccache share objects between checkouts in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps test configure build run gallery clean bench fuzz

deps:
	bash scripts/install-deps

test: deps
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DVD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

configure: deps
	cmake -S . -B $(RUN_BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(RUN_BUILD_DIR) -j $(JOBS)

# The application's windows are not built yet; `make run` shows the gallery of every control so far.
# Both need a display (an X server: a desktop session, or Xvfb with DISPLAY set).
run: gallery

gallery: configure
	cmake --build $(RUN_BUILD_DIR) -j $(JOBS) --target gallery
	cd $(RUN_BUILD_DIR) && ./tools/gallery/gallery

bench: build
	bash scripts/run-benchmarks $(RUN_BUILD_DIR)

# Builds the libFuzzer programs with clang in a build of their own and runs each for FUZZ_SECONDS;
# inputs that fail are kept in fuzz/corpus/<target>/, which `make test` replays.
fuzz: deps
	bash scripts/install-fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) $(GENERATOR) -DVD_FUZZ=ON -DVD_BENCHMARKS=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target vd_fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz $(FUZZ_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(RUN_BUILD_DIR) $(FUZZ_BUILD_DIR)
