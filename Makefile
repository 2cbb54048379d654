# The two commands of the README: `make run` and `make test`.
NPROC := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps run test test-tsan bench clean

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUNEMOOR_SANITIZE=ON -DTUNEMOOR_BENCH=OFF
	cmake --build build/test
	cd build/test && ctest --output-on-failure -j$(NPROC)

# Thread-sanitised run of the race tests (not part of CI).
test-tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUNEMOOR_TSAN=ON -DTUNEMOOR_BENCH=OFF
	cmake --build build/tsan
	cd build/tsan && ctest --output-on-failure -L race -j$(NPROC)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNEMOOR_TESTS=OFF
	cmake --build build/bench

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
