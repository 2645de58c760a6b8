#!/usr/bin/env bash
# A sparse disk image: 8 GiB holding 64 MiB of data, in 64 extents of 1 MiB that
# alternate text and random bytes, one in the middle of each 128 MiB of the image;
# everything else is a hole, the first 64 MiB and the last 63 MiB included.
#
#   bench/make_image.sh OUT TEXT RANDOM
#
# The extents are the successive MiB of TEXT and RANDOM, from their start again
# when a file is shorter than the 32 MiB it is asked for.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: make_image.sh OUT TEXT RANDOM" >&2; exit 2; }
out=$1 text=$2 random=$3
mib() { echo $(($(stat -c %s "$1") >> 20)); }
text_mib=$(mib "$text") random_mib=$(mib "$random")
((text_mib > 0 && random_mib > 0)) || { echo "make_image.sh: TEXT and RANDOM need 1 MiB at least" >&2; exit 1; }

rm -f "$out"
for ((k = 0; k < 64; k++)); do
  if ((k % 2 == 0)); then from=$text skip=$((k / 2 % text_mib)); else from=$random skip=$((k / 2 % random_mib)); fi
  dd if="$from" of="$out" bs=1M skip=$skip seek=$((k * 128 + 64)) count=1 conv=notrunc status=none
done
truncate -s 8G "$out"
