# Quillmark 97: `make run` builds everything, makes the game folder and starts the game;
# `make test` builds and runs every test.
BUILD    ?= build
SANITIZE ?= OFF
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

# No display: SDL's dummy video and audio drivers.
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
HEADLESS_ENV = SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
endif

.PHONY: all deps configure build gamedir run test clean

all: build

deps:
	@scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DQM_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

gamedir: build
	@cmake --build $(BUILD) --target gamedir

run: gamedir
	cd $(BUILD)/game && $(HEADLESS_ENV) ./$$(cat ../run-program)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD)
