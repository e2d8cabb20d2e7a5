#!/usr/bin/env bash
# Installs LevelDB (the peer of the table benchmark; benchmarks only, never
# part of the library's dependencies), builds the benchmark programs in
# release mode and runs them. Arguments are passed on to table_bench as flags
# (--dir=D --records=N --reps=R --side=ours|leveldb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVO_BENCH_BUILD:-$root/build/bench}
# Every program run below.
targets=(table_bench build_bench)

bash "$root/scripts/install-deps"
if ! dpkg-query -W -f='${Status}' libleveldb-dev 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends libleveldb-dev
fi
mkdir -p "$(dirname "$build")"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_BENCH=ON \
  -DBUILD_TESTING=OFF >"$build.configure.log" 2>&1 ||
  { tail -30 "$build.configure.log"; exit 1; }
cmake --build "$build" -j 3 --target "${targets[@]}" >"$build.build.log" 2>&1 ||
  { tail -30 "$build.build.log"; exit 1; }

"$build/table_bench" "$@"
# Builds, each measured in a child process of its own (peak memory); its
# options come from TAVO_BUILD_BENCH_ARGS.
"$build/build_bench" ${TAVO_BUILD_BENCH_ARGS:-}
