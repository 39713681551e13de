# Lunkerlog — the two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
DEVSERVICE_PORT ?= 8787
DEVSERVICE_DATA ?= $(HOME)/.local/share/Lunkerlog/devservice

# Let ccache share compiled objects between clones of the repository.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all bootstrap configure build test run bench fuzz clean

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
	cmake --preset fuzz
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-release build-fuzz
