# Entry points: `make test` builds with the sanitizers and runs every test; `make run` builds and starts
# the program on a simulated demo plant; `make gallery` builds and starts the gallery. Each installs
# missing packages first; run and gallery build only what they start.
BUILD_DIR ?= build
RUN_BUILD_DIR ?= build-run
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 1800
FUZZ_PLATEAU ?= 180
FUZZ_TARGETS ?=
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

# The program on the demo plant: the simulated controllers, a demo database and settings of its own, all
# in $(RUN_BUILD_DIR)/demo (scripts/run-demo). Only the programs it needs are built. Both run and gallery
# need a display (an X server: a desktop session, or Xvfb with DISPLAY set).
run: configure
	cmake --build $(RUN_BUILD_DIR) -j $(JOBS) --target vapordeck kvsim vapordeck-initdb
	bash scripts/run-demo $(RUN_BUILD_DIR)

gallery: configure
	cmake --build $(RUN_BUILD_DIR) -j $(JOBS) --target gallery
	cd $(RUN_BUILD_DIR) && ./tools/gallery/gallery

bench: build
	bash scripts/run-benchmarks $(RUN_BUILD_DIR)

# Builds the libFuzzer programs with clang in a build of their own and runs each until its coverage has
# not grown for FUZZ_PLATEAU seconds, FUZZ_SECONDS at most (FUZZ_TARGETS="db_table ..." runs only those);
# inputs that fail are kept in fuzz/corpus/<target>/, which `make test` replays.
fuzz: deps
	bash scripts/install-fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) $(GENERATOR) -DVD_FUZZ=ON -DVD_BENCHMARKS=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target vd_fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_PLATEAU=$(FUZZ_PLATEAU) bash scripts/run-fuzz $(FUZZ_BUILD_DIR) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(RUN_BUILD_DIR) $(FUZZ_BUILD_DIR)
