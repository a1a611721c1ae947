# Entry points: `make run` starts the program, `make test` runs every test layer.
# Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all setup web build run test test-host test-sanitize test-web test-e2e test-desktop test-fuzz bench clean

all: build

setup:
	@bash scripts/setup.sh

web: setup
	cd web && npm run build --silent

build: web
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build build -j$(JOBS)

run: build
	bash scripts/run.sh

test: build
	$(MAKE) --no-print-directory test-host test-sanitize test-fuzz test-web test-e2e test-desktop

test-host:
	ctest --test-dir build --output-on-failure -j$(JOBS)

test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON >/dev/null
	cmake --build build-asan -j$(JOBS) --target orvalis_unit_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j$(JOBS)

# A short libFuzzer run of the redirect listener's request reading, from the committed seeds.
test-fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j$(JOBS) --target redirect_request_fuzz
	mkdir -p build-fuzz/corpus
	@# The fuzzer's progress lines go to a log; on a crash its end is shown.
	build-fuzz/redirect_request_fuzz -max_total_time=20 -max_len=16384 -dict=tests/fuzz/redirect_request.dict \
	  build-fuzz/corpus tests/fuzz/corpus 2>build-fuzz/fuzz.log || { tail -60 build-fuzz/fuzz.log; exit 1; }
	@tail -1 build-fuzz/fuzz.log

test-web:
	cd web && npm test --silent

test-e2e:
	@if [ -d web/e2e ]; then cd web && npm run --silent test:e2e; fi

test-desktop:
	bash scripts/test-desktop.sh

bench: build
	bash scripts/bench.sh

clean:
	rm -rf build build-asan build-bench build-fuzz web/dist
