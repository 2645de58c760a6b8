#!/usr/bin/env bash
# Whole-process speed: kobic and unkobic beside cat, dd, a two-thread copy, lz4 and
# zstd, on inputs in the page cache and on an 8 GiB sparse disk image, in rounds
# whose order is shuffled; prints medians, ratios, their spread, bytes read and
# peak memory as Markdown tables.
#
#   bench/run.sh [-c CPUS] [-i IMAGE_ROUNDS] [BUILD_DIR [MIB [ROUNDS]]]
#
#   BUILD_DIR        the build tree with kobic, unkobic and bench/ (default: build)
#   MIB, ROUNDS      size of each input and rounds over them (default: 64 and 11)
#   -c CPUS          run everything on these CPUs, a taskset list such as 0,1
#                    (default: every CPU this shell may use)
#   -i IMAGE_ROUNDS  rounds on the sparse image (default: 3; 0 leaves it out)
#
# Every timed command writes a new file (or a pipe, or /dev/null); the old one
# is removed before the clock starts, the new one after it stops. The table
# "over an existing file" is the exception, on purpose. Before each input's
# rounds a scratch file of its size is written and removed, so that the pages
# a new file takes have been handed out once (a virtual machine may hand free
# memory back to its host, and pay for it again at the next write).
set -euo pipefail
usage() { sed -n 's/^#   //p' "$0" | head -n 7 >&2; exit 2; }
cpus='' image_rounds=3
while getopts c:i:h opt; do
  case $opt in
  c) cpus=$OPTARG ;;
  i) image_rounds=$OPTARG ;;
  *) usage ;;
  esac
done
shift $((OPTIND - 1))
(($# <= 3)) || usage
build=$(cd "${1:-build}" && pwd)
mib=${2:-64}
rounds=${3:-11}
here=$(cd "$(dirname "$0")" && pwd)
for tool in cat dd cp lz4 zstd tar taskset stat shuf; do
  command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
done
[ -x "$build/kobic" ] && [ -x "$build/unkobic" ] && [ -x "$build/bench/measure" ] && [ -x "$build/bench/copy_floor" ] ||
  { echo "bench: build first (cmake --build $build)" >&2; exit 1; }
# Children inherit the affinity, and the programs size their threads by it.
[ -z "$cpus" ] || taskset -pc "$cpus" $$ >/dev/null
started=$SECONDS

data=$build/bench-data
mkdir -p "$data/bin"
cd "$data"
# The commands name the programs plainly; measure finds them here first.
ln -sf "$build/kobic" "$build/unkobic" "$build/bench/measure" "$build/bench/copy_floor" bin/
PATH=$data/bin:$PATH
trap 'rm -f out copy.img old.* scratch' EXIT

note() { echo "bench: $*" >&2; }
if [ ! -f .made-$mib ]; then
  note "making the $mib MiB inputs"
  rm -f .made-* img
  "$build/bench/make_inputs" . "$mib"
  # Text as the name says: a tar of source files, in a fixed order.
  tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -cf - -C / usr/include 2>/dev/null |
    head -c $((mib << 20)) >text || true
  touch .made-$mib
fi
inputs=(text binary image sparse random worst)
for f in "${inputs[@]}"; do
  kobic $f $f.kob
  unkobic $f.kob | cmp -s - $f || { echo "bench: unkobic does not give $f back" >&2; exit 1; }
  lz4 -1 -q -f $f $f.lz4
  zstd -1 -q -f $f -o $f.zst
done

# measure's arguments for each command: IN is the input, OUT a new file, OLD a
# file that holds the previous run's output, IMG a fresh copy of the image.
declare -A cmd=(
  [cat]='IN OUT cat'
  [dd]='- - dd if=IN of=OUT bs=128K status=none'
  [copy]='- - copy_floor IN OUT'
  [kobic]='- - kobic IN OUT'
  [lz4-1]='- - lz4 -1 -q -f IN OUT'
  [zstd-1]='- - zstd -1 -q -f IN -o OUT'
  [unkobic]='- - unkobic IN.kob OUT'
  [lz4-d]='- - lz4 -d -q -f IN.lz4 OUT'
  [zstd-d]='- - zstd -d -q -f IN.zst -o OUT'
  [cat-pipe]='IN /dev/null cat | cat'
  [copy-pipe]='- /dev/null copy_floor IN - | cat'
  [kobic-pipe]='- /dev/null kobic IN | cat'
  [unkobic-pipe]='- /dev/null unkobic IN.kob | cat'
  [cat-old]='IN OLD cat'
  [kobic-old]='- - kobic IN OLD'
  [unkobic-old]='- - unkobic IN.kob OLD'
  [img-cat-null]='IMG /dev/null cat'
  [img-kob-cat]='img.kob OUT cat'
  [img-cp]='- - cp --sparse=always IMG OUT'
  [img-kobic]='- - kobic IMG OUT'
  [img-lz4]='- - lz4 -1 -q -f IMG OUT'
  [img-zstd]='- - zstd -1 -q -f IMG -o OUT'
  [img-unkobic]='- - unkobic img.kob OUT'
  [img-unkobic-redirect]='img.kob OUT unkobic'
  [img-kob-null]='img.kob /dev/null cat'
  [img-unkobic-pipe]='- /dev/null unkobic img.kob | cat'
  [img-cat-pipe]='IMG /dev/null cat | cat'
)
tools=(cat dd copy kobic lz4-1 zstd-1 unkobic lz4-d zstd-d cat-pipe copy-pipe kobic-pipe unkobic-pipe cat-old kobic-old
  unkobic-old)
image_tools=(img-cat-null img-kob-cat img-cp img-kobic img-lz4 img-zstd img-unkobic img-unkobic-redirect img-kob-null
  img-unkobic-pipe img-cat-pipe)

# run TOOL INPUT: times the command once and prints its seconds, peak KiB, bytes
# read, and the size and allocated bytes of the file it wrote ("- -" for none).
run() {
  local words=${cmd[$1]//IN/$2}
  words=${words//OUT/out}
  words=${words//OLD/old.$1}
  if [[ $words == *IMG* ]]; then
    # A new inode: no page of its holes is cached. Its data is written out and
    # stays cached, as an image on disk that was read before.
    cp --sparse=always img copy.img && sync copy.img
    words=${words//IMG/copy.img}
  fi
  rm -f out
  local timing
  # The words are split on purpose: a lone | is measure's pipeline.
  timing=$(measure $words) || { echo "bench: failed: $words" >&2; return 1; }
  local written=- allocated=- blocks unit
  if [ -f out ]; then
    read -r written blocks unit < <(stat -c '%s %b %B' out)
    allocated=$((blocks * unit))
  fi
  rm -f out copy.img
  echo "$timing $written $allocated"
}

# rounds N TOOL... for INPUT: every tool N times, in an order shuffled afresh
# each round so that no tool always follows another; fills time[INPUT,TOOL]
# with the median, spread[INPUT,TOOL] with (max - min) / median in per cent,
# and the rest of the last run's numbers into the other tables.
declare -A time spread mem got wrote alloc
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rounds() {
  local n=$1 f=${*: -1} r t line s kib
  local list=("${@:2:$#-3}")
  declare -A samples=()
  for ((r = 0; r < n; r++)); do
    for t in $(printf '%s\n' "${list[@]}" | shuf); do
      line=$(run $t $f) || exit 1
      read -r s kib got[$f,$t] wrote[$f,$t] alloc[$f,$t] <<<"$line"
      samples[$t]+="$s "
      [ "${mem[$t]:-0}" -ge "$kib" ] || mem[$t]=$kib
    done
  done
  for t in "${list[@]}"; do
    time[$f,$t]=$(tr ' ' '\n' <<<"${samples[$t]}" | grep . | median)
    spread[$f,$t]=$(tr ' ' '\n' <<<"${samples[$t]}" | grep . | sort -g |
      awk -v m="${time[$f,$t]}" 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f", 100 * (hi - lo) / m }')
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf "%.1f", a * 1000 }'; }
mebi() { if [ "$1" = - ]; then echo -; else awk -v a="$1" 'BEGIN { printf "%.1f", a / 1048576 }'; fi; }

for f in "${inputs[@]}"; do
  note "$f: $rounds rounds"
  dd if=/dev/zero of=scratch bs=1M count="$mib" status=none && rm -f scratch
  # The files the "old" commands write over: the output of one run before.
  for t in cat-old kobic-old unkobic-old; do run $t $f >/dev/null; done
  rounds $rounds "${tools[@]}" for $f
  rm -f old.*
done

if ((image_rounds > 0)); then
  if [ ! -f img ]; then
    note "making the 8 GiB sparse image"
    "$here/make_image.sh" img text random
    sync img
  fi
  note "image: kobic img img.kob"
  kobic img img.kob
  note "image: $image_rounds rounds"
  rounds $image_rounds "${image_tools[@]}" for img
fi

# The tables. Each ratio is between medians of the same run.
affinity=$(taskset -pc $$ | sed 's/.*: //')
commit=$(git -C "$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")" describe --always --dirty 2>/dev/null || echo unknown)
echo "Measured $(date -u +%F) on $(nproc) CPUs ($affinity) of $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'),"
echo "Linux $(uname -r), code at $commit. Medians of $rounds rounds of $mib MiB inputs in the page cache,"
echo "the order of the commands shuffled in each round; times in ms. Run as"
echo "\`bench/run.sh ${cpus:+-c $cpus }-i $image_rounds $build $mib $rounds\`."
echo
echo "To a new file (removed, before and after each run, outside the timing). cat copies in the kernel"
echo "(copy_file_range); dd is a plain read and write copy through user space, 128 KiB a call; copy is"
echo "bench/copy_floor, one thread reading 1 MiB blocks and another writing them, the floor for a program"
echo "that reads, works and writes on two or more cores."
echo
echo "| input | cat | dd | copy | kobic | kobic/cat | kobic/dd | kobic/copy | lz4 -1 | zstd -1 | unkobic | unkobic/cat | unkobic/dd | unkobic/copy | lz4 -d | zstd -d |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for f in "${inputs[@]}"; do
  c=${time[$f,cat]} d=${time[$f,dd]} y=${time[$f,copy]} k=${time[$f,kobic]} u=${time[$f,unkobic]}
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' $f "$(ms $c)" "$(ms $d)" \
    "$(ms $y)" "$(ms $k)" "$(ratio $k $c)" "$(ratio $k $d)" "$(ratio $k $y)" "$(ms ${time[$f,lz4-1]})" \
    "$(ms ${time[$f,zstd-1]})" "$(ms $u)" "$(ratio $u $c)" "$(ratio $u $d)" "$(ratio $u $y)" "$(ms ${time[$f,lz4-d]})" \
    "$(ms ${time[$f,zstd-d]})"
done
echo
echo "To a pipe: \`cat IN | cat > /dev/null\`, \`kobic IN | cat > /dev/null\`, \`unkobic IN.kob | cat > /dev/null\`,"
echo "each pipeline timed from its start to the exit of its last command; \`copy_floor IN - | cat > /dev/null\`"
echo "(copy), whose pipe is enlarged to 1 MiB as the programs' are."
echo
echo "| input | cat \\| cat | copy \\| cat | kobic \\| cat | kobic/cat | kobic/copy | unkobic \\| cat | unkobic/cat | unkobic/copy |"
echo "|---|---|---|---|---|---|---|---|---|"
for f in "${inputs[@]}"; do
  c=${time[$f,cat-pipe]} y=${time[$f,copy-pipe]} k=${time[$f,kobic-pipe]} u=${time[$f,unkobic-pipe]}
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' $f "$(ms $c)" "$(ms $y)" "$(ms $k)" "$(ratio $k $c)" \
    "$(ratio $k $y)" "$(ms $u)" "$(ratio $u $c)" "$(ratio $u $y)"
done
echo
echo "Spread of each command's times, (max - min) / median in per cent:"
echo
printf '| input |'; printf ' %s |' "${tools[@]}"; echo
printf '|---|'; printf -- '---|%.0s' "${tools[@]}"; echo
for f in "${inputs[@]}"; do
  printf '| %s |' $f
  for t in "${tools[@]}"; do printf ' %s |' "${spread[$f,$t]}"; done
  echo
done
echo
echo "Over an existing file, which holds the output of the run before and is truncated (on ext4 such a"
echo "file is flushed when it is closed); old/new is the ratio to the same command writing a new file."
echo
echo "| input | cat | cat old/new | kobic | kobic/cat | kobic old/new | unkobic | unkobic/cat | unkobic old/new |"
echo "|---|---|---|---|---|---|---|---|---|"
for f in "${inputs[@]}"; do
  c=${time[$f,cat-old]} k=${time[$f,kobic-old]} u=${time[$f,unkobic-old]}
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' $f "$(ms $c)" "$(ratio $c ${time[$f,cat]})" \
    "$(ms $k)" "$(ratio $k $c)" "$(ratio $k ${time[$f,kobic]})" "$(ms $u)" "$(ratio $u $c)" "$(ratio $u ${time[$f,unkobic]})"
done

if ((image_rounds > 0)); then
  read -r isize iblocks iunit < <(stat -c '%s %b %B' img)
  echo
  echo "On the sparse image \`img\`: $(mebi $isize) MiB, $(mebi $((iblocks * iunit))) MiB of it allocated (64 extents of 1 MiB,"
  echo "text and random bytes in turn, holes between); \`img.kob\` is $(mebi "$(stat -c %s img.kob)") MiB. Medians of"
  echo "$image_rounds rounds. Each command that reads \`img\` reads a fresh copy (\`cp --sparse=always\`, then \`sync\`,"
  echo "outside the timing): its data is in the page cache, its holes are not. \"read\" is the command's rchar"
  echo "(/proc/PID/io): what it asked read() and the like for, holes included; \"allocated\" is the output's"
  echo "allocated size (stat %b)."
  echo
  echo "| command | ms | ratio | read, MiB | output, MiB | allocated, MiB | peak, KiB |"
  echo "|---|---|---|---|---|---|---|"
  declare -A label=(
    [img-cat-null]='`cat img > /dev/null`'
    [img-kob-cat]='`cat img.kob > new` (the floor for kobic)'
    [img-cp]='`cp --sparse=always img new`'
    [img-kobic]='`kobic img new.kob`'
    [img-lz4]='`lz4 -1 img new`'
    [img-zstd]='`zstd -1 img -o new`'
    [img-unkobic]='`unkobic img.kob new`'
    [img-unkobic-redirect]='`unkobic < img.kob > new`'
    [img-kob-null]='`cat img.kob > /dev/null`'
    [img-unkobic-pipe]='`unkobic img.kob \| cat > /dev/null`'
    [img-cat-pipe]='`cat img \| cat > /dev/null`'
  )
  # The ratios: kobic to writing its stream, unkobic to reading it, and to a pipe to cat | cat.
  declare -A floor=([img-kobic]=img-kob-cat [img-unkobic]=img-kob-null [img-unkobic-redirect]=img-kob-null
    [img-unkobic-pipe]=img-cat-pipe)
  for t in "${image_tools[@]}"; do
    r=''
    [ -z "${floor[$t]:-}" ] || r="$(ratio ${time[img,$t]} ${time[img,${floor[$t]}]}) × ${label[${floor[$t]}]%% (*}"
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "${label[$t]}" "$(ms ${time[img,$t]})" "$r" \
      "$(mebi ${got[img,$t]})" "$(mebi ${wrote[img,$t]})" "$(mebi ${alloc[img,$t]})" "${mem[$t]}"
  done
fi

peak() { local m=0 t; for t; do [ "${mem[$t]:-0}" -le $m ] || m=${mem[$t]}; done; echo $m; }
echo
echo "Peak resident memory over these runs: kobic $(peak kobic kobic-pipe kobic-old img-kobic) KiB," \
  "unkobic $(peak unkobic unkobic-pipe unkobic-old img-unkobic img-unkobic-redirect img-unkobic-pipe) KiB (ceiling 8 MiB)."

# Memory does not grow with the input: a 4 GiB sparse file through both programs.
truncate -s 4G big && printf 'end' >>big
line=$(measure big big.kob kobic) && read -r _ kk _ <<<"$line"
line=$(measure big.kob /dev/null unkobic) && read -r _ uk _ <<<"$line"
echo "On a 4 GiB input: kobic ${kk} KiB, unkobic ${uk} KiB."
rm -f big big.kob
note "done in $((SECONDS - started)) s"
