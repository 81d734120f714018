# Thin front over CMake. 64-bit programs go to build/, 32-bit ones to build32/.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# Warnings are errors in CI (where CI is set) and wherever WERROR=ON is given.
WERROR ?= $(if $(CI),ON,OFF)
CONFIGURE = -DVEXOL_WERROR=$(WERROR) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS)
# The C++ sources clang-format keeps in form.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

# The makes that CMake's build runs below this one print no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

.PHONY: all build build32 run test test64 test32 install clean help format format-check layer-check

# make EXE=PATH [CXX=COMPILER], as test frameworks build an engine: the
# engine, with that compiler, copied to PATH.
ifeq ($(origin CXX),command line)
CONFIGURE += -DCMAKE_CXX_COMPILER=$(CXX)
endif
all: build
ifneq ($(EXE),)
	@cp build/vexol "$(EXE)"
endif

help:
	@echo "Targets:"
	@echo "  make, make build  build the 64-bit programs into build/"
	@echo "  make EXE=PATH     the same, and the engine copied to PATH (CXX=COMPILER to choose one)"
	@echo "  make build32      build the 32-bit programs into build32/"
	@echo "  make run          build the engine and start it at the console with the shipped book"
	@echo "  make test         build both and run every test: test64, test32, sanitize, tsan,"
	@echo "                    tune, checked"
	@echo "                    (installs missing tools when root; says which tests it skips)"
	@echo "  make test64       build/ and its suite only"
	@echo "  make test32       build32/ and its suite only"
	@echo "  make sanitize     the suite, the perft suite and a scripted session under"
	@echo "                    AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
	@echo "  make tsan         the searches that run side by side on threads, and the"
	@echo "                    network's trainer, under ThreadSanitizer (build-tsan/)"
	@echo "  make tune         the tuning build (build-tune/): the strong search's numbers as"
	@echo "                    UCI options; checks its bench against the signature"
	@echo "  make checked      the suite in a debug build (build-checked/) whose test programs"
	@echo "                    assert the position's soundness after every make and undo"
	@echo "  make memcheck     a scripted session under valgrind's memcheck"
	@echo "  make fuzz         build the libFuzzer targets with clang (build-fuzz/) and run each"
	@echo "  make fuzz-build   only build them"
	@echo "  make soak         vexol against vexol over pipes, end of input and interrupts;"
	@echo "                    then again with the strong search"
	@echo "  make install      install vexol, its book and its manual page under PREFIX"
	@echo "  make format       put every C++ source into the form .clang-format gives"
	@echo "  make format-check fail when a C++ source is not in that form (CI runs it)"
	@echo "  make layer-check  fail on an include that runs up a floor or across the"
	@echo "                    protocols or the searches, or on mutable state outside"
	@echo "                    objects in session/, the protocols and main/"
	@echo "                    (ARCHITECTURE.md; CI runs it)"
	@echo "  make clean        remove build/, build32/, build-asan/, build-tsan/, build-tune/,"
	@echo "                    build-checked/ and build-fuzz/"
	@echo "  make help         this list"
	@echo "Settings (make NAME=value ...), with their values now:"
	@echo "  JOBS          parallel compile and test jobs, by default one per processor ($(JOBS))"
	@echo "  CMAKE_FLAGS   extra CMake options: -DVEXOL_NATIVE=ON tunes for this processor,"
	@echo "                -DVEXOL_PIE=ON builds position-independent programs ($(or $(CMAKE_FLAGS),none))"
	@echo "  PREFIX        where make install puts everything; the engine reads the installed"
	@echo "                book from PREFIX/share/vexol ($(PREFIX))"
	@echo "  DESTDIR       a staging folder for make install, for packaging ($(or $(DESTDIR),none))"
	@echo "  FUZZ_SECONDS  how long make fuzz runs each target ($(FUZZ_SECONDS))"
	@echo "  FUZZ_JOBS     how many fuzz targets run at a time ($(FUZZ_JOBS))"
	@echo "  SOAK_ARGS     options for make soak, e.g. SOAK_ARGS=\"--games 500\" ($(or $(SOAK_ARGS),none))"
	@echo "  WERROR        ON: compiler warnings are errors (the default where CI is set) ($(WERROR))"
	@echo "  EXE           a path make copies the engine to after building it ($(or $(EXE),none))"
	@echo "  CXX           on the command line: the compiler to build with ($(if $(filter command line,$(origin CXX)),$(CXX),the default))"

# The installed book's folder is compiled in, so the build takes PREFIX too.
build:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CONFIGURE) >/dev/null
	@cmake --build build -j $(JOBS)

build32:
	@cmake -S . -B build32 -DCMAKE_BUILD_TYPE=Release -DVEXOL_M32=ON $(CONFIGURE) >/dev/null
	@cmake --build build32 -j $(JOBS)

# Only the engine, built quietly (errors still show), so that the board comes
# first. It reads book.txt from its working folder: the repository root.
run:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CONFIGURE) >/dev/null
	@cmake --build build -j $(JOBS) --target vexol >/dev/null
	@./build/vexol

test:
	@sh tools/setup-toolchain.sh
	@$(MAKE) --no-print-directory test64
	@if sh tools/setup-toolchain.sh --check-m32; then \
	  $(MAKE) --no-print-directory test32; \
	else \
	  echo "32-bit suite skipped: install Debian's g++-multilib (apt-get install g++-multilib) to run it."; \
	  if [ -n "$$CI" ]; then echo "CI needs the 32-bit suite"; exit 1; fi; \
	fi
	@if ! command -v xboard >/dev/null 2>&1 && [ ! -x /usr/games/xboard ] || ! command -v xvfb-run >/dev/null 2>&1; then \
	  echo "xboard match test skipped: install Debian's xboard and xvfb (apt-get install xboard xvfb) to run it."; \
	elif ! command -v polyglot >/dev/null 2>&1 && [ ! -x /usr/games/polyglot ]; then \
	  echo "UCI match test skipped: install Debian's polyglot (apt-get install polyglot) to run it."; \
	fi
	@if ! command -v node >/dev/null 2>&1; then \
	  echo "runner tests skipped: install Debian's nodejs and npm (apt-get install nodejs npm), then npm ci in tools/runner."; \
	elif [ ! -f tools/runner/node_modules/chess.js/package.json ] || [ ! -f tools/runner/node_modules/node-uci/package.json ]; then \
	  echo "runner tests skipped: run npm ci in tools/runner to install its packages."; \
	fi
	@$(MAKE) --no-print-directory sanitize
	@$(MAKE) --no-print-directory tsan
	@$(MAKE) --no-print-directory tune
	@$(MAKE) --no-print-directory checked

test64: build
	@echo "== 64-bit suite (build/) =="
	@cd build && ctest --output-on-failure -j $(JOBS)

test32: build32
	@echo "== 32-bit suite (build32/) =="
	@cd build32 && ctest --output-on-failure -j $(JOBS)

# vexol into $(PREFIX)/bin, book.txt into $(PREFIX)/share/vexol, vexol.6 into
# $(PREFIX)/share/man/man6; DESTDIR stages the whole tree elsewhere.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build32 build-asan build-tsan build-tune build-checked build-fuzz

format:
	@clang-format -i $(FORMAT_FILES)

format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "format: every C++ source is in form"

layer-check:
	@sh tools/check-layers.sh
	@sh tools/check-globals.sh

# ---- Hardening: sanitizer suite, valgrind session, fuzzing, soak runs ----
# make sanitize  build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer,
#                _GLIBCXX_ASSERTIONS): the whole suite (its perft suite checking
#                the position after every make and undo), the scripted session
#                and end of input in every state, with each search; any report
#                fails
# make tsan      build-tsan/ (ThreadSanitizer): the searches that run on
#                threads of their own, side by side, and the network's
#                trainer's tests; any report fails
# make tune      build-tune/ (VEXOL_TUNE): the engine whose strong search's
#                numbers are UCI options, for tuning; its bench must match the
#                strong search's signature at the defaults
# make checked   build-checked/ (debug information, VEXOL_CHECK_MOVES): the whole
#                suite, whose test programs assert the position's soundness
#                after every make and undo, their own and their searches'
# make memcheck  valgrind memcheck of the scripted session (build/vexol)
# make fuzz      build-fuzz/ (clang++, libFuzzer): every target for FUZZ_SECONDS,
#                FUZZ_JOBS (7: all) at a time; new inputs in build-fuzz/corpus/
# make soak      the soak runs over pipes (build/vexol), then the same with the
#                strong search (--strong); SOAK_ARGS="--games 500" and the like
#                for longer runs
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 7
SOAK_ARGS ?=
SANITIZER_LOGS = $(CURDIR)/build-asan/sanitizer-reports

.PHONY: sanitize tsan tune checked memcheck fuzz fuzz-build soak

sanitize:
	@echo "== sanitizer suite (build-asan/) =="
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DVEXOL_SANITIZE=ON -DVEXOL_WERROR=$(WERROR) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@export ASAN_OPTIONS=log_path=$(SANITIZER_LOGS)/asan:detect_leaks=1 \
	  UBSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/ubsan:print_stacktrace=1; \
	  (cd build-asan && ctest --output-on-failure -j $(JOBS)) && \
	  build-asan/vexol-soak session eof && build-asan/vexol-soak session eof --strong; status=$$?; \
	  if ls $(SANITIZER_LOGS)/* >/dev/null 2>&1; then cat $(SANITIZER_LOGS)/*; echo "sanitizer reports above"; exit 1; fi; \
	  exit $$status

tsan:
	@echo "== thread sanitizer (build-tsan/): searches and the trainer on threads of their own =="
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DVEXOL_TSAN=ON -DVEXOL_WERROR=$(WERROR) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target vexol_tests_search vexol_tests_nnue
	@TSAN_OPTIONS=halt_on_error=1:exitcode=66 build-tsan/vexol_tests_search --gtest_filter='StrongThreads.*'
	@TSAN_OPTIONS=halt_on_error=1:exitcode=66 build-tsan/vexol_tests_nnue --gtest_filter='NnueTrainer.*:*/NnueTrainerBuckets.*'

tune:
	@echo "== tuning build (build-tune/): the strong search's numbers as UCI options =="
	@cmake -S . -B build-tune -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVEXOL_TUNE=ON -DVEXOL_WERROR=$(WERROR) >/dev/null
	@cmake --build build-tune -j $(JOBS) --target vexol
	@expected=$$(awk '{print $$4}' tests/data/strong_bench_signature.txt); depth=$$(awk '{print $$2}' tests/data/strong_bench_signature.txt); \
	  got=$$(build-tune/vexol bench $$depth | tail -n 1 | awk '{print $$1}'); \
	  options=$$(printf 'uci\nquit\n' | build-tune/vexol uci | grep -c 'type spin default'); \
	  echo "bench $$got (signature $$expected), $$options spin options"; \
	  [ "$$got" = "$$expected" ] && [ "$$options" -gt 20 ]

checked:
	@echo "== checked suite (build-checked/): every make and undo asserts the position's soundness =="
	@cmake -S . -B build-checked -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXOL_CHECK_MOVES=ON -DVEXOL_WERROR=$(WERROR) >/dev/null
	@cmake --build build-checked -j $(JOBS)
	@cd build-checked && ctest --output-on-failure -j $(JOBS)

memcheck: build
	@sh tests/soak/memcheck.sh build/vexol

fuzz-build:
	@command -v clang++ >/dev/null 2>&1 || { echo "make fuzz needs clang: apt-get install clang libclang-rt-14-dev"; exit 1; }
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVEXOL_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_BUILD_TYPE=Release -DVEXOL_WERROR=$(WERROR) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	@sh tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

soak: build
	@./build/vexol-soak $(SOAK_ARGS)
	@./build/vexol-soak --strong $(SOAK_ARGS)
