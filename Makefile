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

.PHONY: all deps configure build gamedir run test test-long test-tsan clean

# The tests whose code runs on more than one thread, under ThreadSanitizer.
TSAN_BUILD ?= build-tsan
TSAN_TESTS = timers_test tasks_test audio_test dsound_test dsdrv_test streams_test stream_test sound_test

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
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE long

# The long runs (tests labelled "long", such as whole matches over many seeds); CI does not call it.
test-long: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 3600 -L long

test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DQM_TSAN=ON -DQM_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	@cd $(TSAN_BUILD) && for t in $(TSAN_TESTS); do \
	  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	    ./tests/$$t --gtest_brief=1 || exit 1; done

clean:
	rm -rf $(BUILD)
