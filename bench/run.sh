#!/usr/bin/env bash
# Whole-process speed: kobic and unkobic beside cat, lz4 and zstd on the same
# inputs, in the page cache, with alternating repeated runs; prints medians,
# ratios and peak memory as a Markdown table.
#
#   bench/run.sh [BUILD_DIR [MIB [ROUNDS]]]      (defaults: build 64 11)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
mib=${2:-64}
rounds=${3:-11}
kobic=$build/kobic unkobic=$build/unkobic measure=$build/bench/measure
for tool in cat lz4 zstd tar; do command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }; done
[ -x "$kobic" ] && [ -x "$measure" ] || { echo "bench: build first (cmake --build $build)" >&2; exit 1; }

data=$build/bench-data
mkdir -p "$data"
cd "$data"
if [ ! -f .made-$mib ]; then
  "$build/bench/make_inputs" . "$mib"
  # Text as the name says: a tar of source files, in a fixed order.
  tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -cf - -C / usr/include 2>/dev/null |
    head -c $((mib << 20)) >text || true
  rm -f .made-*
  touch .made-$mib
fi
inputs=(text binary image sparse random worst)
for f in "${inputs[@]}"; do
  "$kobic" $f $f.kob
  lz4 -1 -q -f $f $f.lz4
  zstd -1 -q -f $f -o $f.zst
done

# Each command reads its input and writes the file "out", as a user would run it.
declare -A cmd=(
  [cat]='cat IN'
  [dd]='dd if=IN of=out bs=128K status=none'
  [kobic]='kobic IN out'
  [lz4-1]='lz4 -1 -q -f IN out'
  [zstd-1]='zstd -1 -q -f IN -o out'
  [unkobic]='unkobic IN.kob out'
  [lz4-d]='lz4 -d -q -f IN.lz4 out'
  [zstd-d]='zstd -d -q -f IN.zst -o out'
)
tools=(cat dd kobic lz4-1 zstd-1 unkobic lz4-d zstd-d)
run() {  # run TOOL INPUT: prints seconds and peak KiB
  local line=${cmd[$1]//IN/$2}
  line=${line/#kobic/$kobic}
  line=${line/#unkobic/$unkobic}
  rm -f out
  if [ "$1" = cat ]; then "$measure" "$2" out cat; else "$measure" - - $line; fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A time mem
for f in "${inputs[@]}"; do
  declare -A samples=()
  for ((r = 0; r < rounds; r++)); do
    # Alternate the order from round to round, so no tool always follows another.
    for ((k = 0; k < ${#tools[@]}; k++)); do
      t=${tools[$(((k + r) % ${#tools[@]}))]}
      read -r s kib < <(run $t $f)
      samples[$t]+="$s "
      [ "${mem[$t]:-0}" -ge "$kib" ] || mem[$t]=$kib
    done
  done
  for t in "${tools[@]}"; do
    time[$f,$t]=$(tr ' ' '\n' <<<"${samples[$t]}" | grep . | median)
  done
  unset samples
done
rm -f out

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf "%.1f", a * 1000 }'; }
echo "Medians of $rounds alternating runs, $mib MiB inputs in the page cache, ms. cat copies in the"
echo "kernel (copy_file_range); dd is a plain read and write copy through user space, 128 KiB a call."
echo
echo "| input | cat | dd | kobic | kobic/cat | kobic/dd | lz4 -1 | zstd -1 | unkobic | unkobic/cat | unkobic/dd | lz4 -d | zstd -d |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for f in "${inputs[@]}"; do
  c=${time[$f,cat]} d=${time[$f,dd]} k=${time[$f,kobic]} u=${time[$f,unkobic]}
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' $f "$(ms $c)" "$(ms $d)" \
    "$(ms $k)" "$(ratio $k $c)" "$(ratio $k $d)" "$(ms ${time[$f,lz4-1]})" "$(ms ${time[$f,zstd-1]})" \
    "$(ms $u)" "$(ratio $u $c)" "$(ratio $u $d)" "$(ms ${time[$f,lz4-d]})" "$(ms ${time[$f,zstd-d]})"
done
echo
echo "Peak resident memory over these runs: kobic ${mem[kobic]} KiB, unkobic ${mem[unkobic]} KiB."

# Memory does not grow with the input: a 4 GiB sparse file through both programs.
truncate -s 4G big && printf 'end' >>big
read -r _ kk < <("$measure" big big.kob "$kobic")
read -r _ uk < <("$measure" big.kob /dev/null "$unkobic")
echo "On a 4 GiB input: kobic ${kk} KiB, unkobic ${uk} KiB."
rm -f big big.kob
