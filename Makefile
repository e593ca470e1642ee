# Convenience wrapper around CMake.
#   make              build (build/)
#   make test         build and run every test
#   make test SANITIZE=1   the same with AddressSanitizer and UBSan (build-sanitize/)
#   make demo         run both programs on the drawings in examples/
#   make bench        build and run the benchmarks
#   make install PREFIX=/usr/local
#   make fuzz FUZZ_SECONDS=600   run every fuzz target for that long (clang)

SANITIZE ?= 0
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

ifeq ($(SANITIZE),1)
BUILD ?= build-sanitize
CMAKE_FLAGS += -DSANITIZE=ON
else
BUILD ?= build
endif
CMAKE_FLAGS += -DWERROR=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: all configure test demo bench install clean fuzz
FUZZ_SECONDS ?= 60

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The build's own lines go to a log, so that the demo's lines stand alone.
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) > $(BUILD)/demo-build.log 2>&1 || { cat $(BUILD)/demo-build.log; exit 1; }
	@BUILD=$(BUILD) sh examples/demo.sh

bench: all
	@BUILD=$(BUILD) bash bench/run.sh

install: all
	cmake --install $(BUILD)

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS.
fuzz:
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_TESTING=OFF > /dev/null
	cmake --build build-fuzz -j $(JOBS)
	@sh fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-sanitize build-fuzz
