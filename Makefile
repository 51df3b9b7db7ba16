# Entry points: `make test` builds with the sanitizers and runs every test; `make run` builds and starts
# the application. Both install missing packages first.
BUILD_DIR ?= build
RUN_BUILD_DIR ?= build-run
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Let ccache share objects between checkouts in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps test build run clean bench

deps:
	bash scripts/install-deps

test: deps
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DVD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(RUN_BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RUN_BUILD_DIR) -j $(JOBS)

# The program on the demo plant: the simulated controllers, a demo database and settings of its own, all
# in $(RUN_BUILD_DIR)/demo (scripts/run-demo). Only the programs it needs are built.
run: deps
	cmake -S . -B $(RUN_BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RUN_BUILD_DIR) -j $(JOBS) --target vapordeck kvsim vapordeck-initdb
	bash scripts/run-demo $(RUN_BUILD_DIR)

bench: build
	bash scripts/run-benchmarks $(RUN_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(RUN_BUILD_DIR)
