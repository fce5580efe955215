#!/usr/bin/env bash
# Builds the processor tests (state and fuzz tests included) and the three-band tests in Debug
# with AddressSanitizer and UndefinedBehaviorSanitizer, JUCE's assertions live, and runs them.
# Then, in a build of its own with ThreadSanitizer, the tests in which the host's threads meet.
# Usage: scripts/test-sanitizers.sh [build-directory [thread-sanitizer-build-directory]]
#   (defaults: build-sanitizers, build-tsan)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$root/build-sanitizers}"
tsan_dir="${2:-$root/build-tsan}"

"$root/scripts/install-dependencies.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVAPLEX_SANITIZERS=ON
cmake --build "$build_dir" --target zorvaplex_processor_tests zorvaplex_multiband_tests

cd "$build_dir"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The instrumented Debug build restores a state about seventy times slower than Release.
export ZORVAPLEX_FUZZ_BLOBS="${ZORVAPLEX_FUZZ_BLOBS:-5000}"
ctest --output-on-failure -j "$(nproc)"

# An audio thread that processes under the callback lock while another thread prepares the
# processor, releases it and prepares it again; and the audio tests that run on one thread, for
# anything shared that they touch. Any report fails the program (ThreadSanitizer's exit code).
cmake -S "$root" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVAPLEX_SANITIZERS=thread
cmake --build "$tsan_dir" --target zorvaplex_processor_tests

export TSAN_OPTIONS="second_deadlock_stack=1"
"$tsan_dir/tests/processor/zorvaplex_processor_tests" \
    --gtest_filter='AudioDuringPrepare.*:AudioBeforePrepare.*:SignalChain*.*'
