# Lunkerlog — the two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
DEVSERVICE_PORT ?= 8787
DEVSERVICE_DATA ?= $(HOME)/.local/share/Lunkerlog/devservice

# Let ccache share compiled objects between clones of the repository.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all bootstrap configure build test run bench fuzz fuzz-smoke clean

all: build

bootstrap:
	@scripts/bootstrap

configure:
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset default -B $(BUILD_DIR); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: bootstrap build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: bootstrap build
	@scripts/run-app $(BUILD_DIR) $(DEVSERVICE_PORT) "$(DEVSERVICE_DATA)"

bench: bootstrap build
	@scripts/run-bench $(BUILD_DIR)

fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target $$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$$//')

# Every fuzz target for FUZZ_SECONDS seconds on a copy of its seed corpus (0: the seeds once).
FUZZ_SECONDS ?= 30
fuzz-smoke: bootstrap fuzz
	@scripts/fuzz-smoke build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-release build-fuzz
