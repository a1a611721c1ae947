# Entry points: `make run` starts the program, `make test` runs every test layer.
# Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all setup web build run test test-host test-sanitize test-tsan test-web test-e2e test-desktop test-fuzz bench clean

all: build

setup:
	@bash scripts/setup.sh

web: setup
	cd web && npm run build --silent

# Sources are compiled in batches (unity build), as for the sanitizer builds below.
build: web
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_UNITY_BUILD=ON >/dev/null
	cmake --build build -j$(JOBS)

run: build
	bash scripts/run.sh

test: build
	$(MAKE) --no-print-directory test-host test-sanitize test-fuzz test-web test-e2e test-desktop

test-host:
	ctest --test-dir build --output-on-failure -j$(JOBS)

# The unit tests under ASan + UBSan, then under ThreadSanitizer.
# The builds compile their sources in batches (unity build): about a third of the time on
# two cores. `cmake -S . -B <dir>` without the option builds one file per unit.
test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
	cmake --build build-asan -j$(JOBS) --target orvalis_unit_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j$(JOBS)
	$(MAKE) --no-print-directory test-tsan

# The unit tests under ThreadSanitizer (clang): the first race fails its test. Clang 14's
# runtime cannot place its shadow memory when the kernel randomises mappings with more than
# 28 bits, so there the tests run without address randomisation.
TSAN_RUN = $(shell [ "$$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ] && echo setarch $$(uname -m) -R)
test-tsan:
	CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DORVALIS_TSAN=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
	cmake --build build-tsan -j$(JOBS) --target orvalis_unit_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN_RUN) ctest --test-dir build-tsan --output-on-failure -j$(JOBS)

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
	rm -rf build build-asan build-tsan build-bench build-fuzz web/dist
