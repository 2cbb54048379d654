# The two commands of the README: `make run` and `make test`.
NPROC := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps run test test-opt test-tsan bench fuzz clean

# The compiler cache, when installed, serves every build below.
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

deps:
	@scripts/install-deps

# clang and lld run with glibc's heap on transparent huge pages (where the
# system gives them on request, as Debian's default "madvise" does): a
# compile of a sanitised batch touches some hundreds of MB, and on 4 KB
# pages its page faults and TLB misses were a sixth to a third of its CPU.
# GCC keeps its own heap and gains nothing; sanitised programs keep theirs.
CLANG_HEAP := GLIBC_TUNABLES=$(if $(GLIBC_TUNABLES),$(GLIBC_TUNABLES):)glibc.malloc.hugetlb=1

# The sanitizer build's compiler: clang generates the instrumented -O0 code
# in about half of GCC's CPU, which is most of what CI spends on a two-core
# machine. `make test TEST_COMPILER=gcc` builds it with GCC instead; a tree
# built by one compiler is configured anew for the other. `make run` uses
# GCC, the system compiler.
TEST_COMPILER ?= clang
TEST_COMPILER_OPTIONS := $(if $(filter clang,$(TEST_COMPILER)),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++,-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)

# The optimised tree of `make test-opt` (below), configured, built and tested.
OPT_LAYERS := engine_core;engine_platform_os;engine_platform_net;engine_platform_events;engine_platform_audio;engine_platform_input;engine_platform_app;engine_services;orbwire;providers
OPT_CONFIGURE = cmake -S . -B build/opt -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUNEMOOR_BENCH=OFF $(LAUNCHER) -DTUNEMOOR_UNOPTIMISED_TEST_CODE=ON \
	    '-DTUNEMOOR_OPTIMISED_LAYERS=$(OPT_LAYERS)' \
	    '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' '-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG'
OPT_BUILD = cmake --build build/opt --target test_orbwire test_providers
OPT_TESTS = cd build/opt && ctest --output-on-failure -j$(NPROC) -L 'orbwire|providers'

# While the sanitised tests run, the optimised tree compiles beside them at
# a lower priority: it takes the cores the tests leave idle (the last long
# play-throughs run on alone) and yields the busy ones, so it shortens the
# run on many cores and takes nothing from the tests on two. Its tests then
# run beside the sanitised ones at the usual priority (some wait on sockets
# with deadlines; they spend most of their time waiting). Their output
# follows the sanitised tests'; the build's only when it fails. A warning in
# the product code fails this build (CI's), not `make run`'s.
test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUNEMOOR_SANITIZE=ON -DTUNEMOOR_BENCH=OFF $(LAUNCHER) \
	    -DTUNEMOOR_WERROR=ON $(TEST_COMPILER_OPTIONS)
	$(if $(filter clang,$(TEST_COMPILER)),$(CLANG_HEAP)) cmake --build build/test
	@mkdir -p build/opt; rm -f build/opt/tests.log; \
	( ( $(OPT_CONFIGURE) && nice -n 10 $(OPT_BUILD) ) >build/opt/build.log 2>&1 || exit 97; \
	  ( $(OPT_TESTS) ) >build/opt/tests.log 2>&1 ) & opt=$$!; \
	( cd build/test && ctest --output-on-failure -j$(NPROC) ); tested=$$?; \
	wait $$opt; opt_rc=$$?; \
	echo "== the optimised tests (build/opt, make test-opt)"; \
	if [ $$opt_rc = 97 ]; then cat build/opt/build.log; echo "make test: building build/opt failed"; \
	else cat build/opt/tests.log; fi; \
	[ $$tested = 0 ] && [ $$opt_rc = 0 ]

# The online library's and providers' tests again, optimised and without
# sanitizers: some faults (a write past the Lua stack) show only there.
# Only those two programs and what they run are built, with line tables
# only (enough for a stack); the online library, the providers and the
# engine layers under them are optimised, the tests' own code is not (it
# only drives them), nor are the layers the providers link to reach the
# game (rendering, UI, widgets, the game's rules), which these tests do not
# test: optimising those was a third of the tree's compile.
test-opt: deps
	$(OPT_CONFIGURE)
	$(OPT_BUILD)
	$(OPT_TESTS)

# Thread-sanitised run of the race tests (not part of CI).
test-tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUNEMOOR_TSAN=ON -DTUNEMOOR_BENCH=OFF
	cmake --build build/tsan
	cd build/tsan && ctest --output-on-failure -L race -j$(NPROC)

# The hub frame's benchmark walks the game with the play-through's fixture,
# so the tree is configured with the tests; only the benchmarks are built.
bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNEMOOR_TESTS=ON $(LAUNCHER)
	cmake --build build/bench --target benchmarks

# libFuzzer targets (clang, build/fuzz), each run for FUZZ_SECONDS from its
# seed corpus and past findings (fuzz/regressions/<target>); new inputs go
# to build/fuzz/corpus/<target>, crashes to
# build/fuzz/crashes/. FUZZ_TARGETS narrows the run: FUZZ_TARGETS="bxml svg".
FUZZ_SECONDS ?= 10
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard fuzz/*.cpp)))
fuzz:
	@scripts/install-deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUNEMOOR_FUZZ=ON $(LAUNCHER) \
		-DTUNEMOOR_TESTS=OFF -DTUNEMOOR_BENCH=OFF
	$(CLANG_HEAP) cmake --build build/fuzz --target fuzz_all
	@mkdir -p build/fuzz/crashes
	@set -e; for t in $(FUZZ_TARGETS); do \
		echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
		mkdir -p build/fuzz/corpus/$$t; \
		build/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=build/fuzz/crashes/$$t- build/fuzz/corpus/$$t build/fuzz/fuzz-seeds/$$t \
			$$(test -d fuzz/regressions/$$t && echo fuzz/regressions/$$t); \
	done

run: deps
	cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUNEMOOR_TESTS=OFF -DTUNEMOOR_BENCH=OFF
	cmake --build build/run
	@if [ -x build/run/tunemoor ]; then \
		scripts/run-game; \
	else \
		echo "make run: the engine libraries are built; the game binary 'tunemoor' does not exist yet, so there is nothing to run."; \
	fi

clean:
	rm -rf build
