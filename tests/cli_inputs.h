// Inputs shared by the command-line tests.
#pragma once

#include "tests/test_bytes.h"

#include <random>
#include <string>

namespace kobic::test {

// Deterministic bytes with runs and literals of many lengths; compresses poorly
// enough that its stream is about as long as itself.
inline Bytes mixed_input(std::size_t size, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const auto value = static_cast<std::uint8_t>(rng());
        const std::size_t len = 1 + rng() % (rng() % 4 == 0 ? 300 : 6);
        for (std::size_t i = 0; i < len; ++i)
            out.push_back(rng() % 3 == 0 ? value : static_cast<std::uint8_t>(rng()));
    }
    out.resize(size);
    return out;
}

// Shell functions for what a run leaves under an output's name. A new output
// has no name until the run succeeds: a process holds it open, and the system
// shows it as FOLDER/#INODE (deleted) among the process's descriptors; where
// the file system gives no nameless file, it is written under a temporary
// name beside it (.NAME.XXXXXX.kobic-tmp, or .unkobic-tmp). nameless_files NAME
// prints such descriptors of a new file in NAME's folder; written NAME is true
// once NAME, its temporary or such a file holds bytes; left NAME prints which
// of NAME and its temporary exist, or "gone".
inline const std::string kOutputChecks = R"sh(
nameless_files() { local d; d=$(cd "$(dirname "$1")" && pwd -P) && find /proc/[0-9]*/fd -lname "$d/#* (deleted)" 2>/dev/null; }
written() {
  local f
  for f in "$1" "$(dirname "$1")/.$(basename "$1")".*-tmp $(nameless_files "$1"); do [ -s "$f" ] && return 0; done
  return 1
}
left() {
  local f found=
  for f in "$1" "$(dirname "$1")/.$(basename "$1")".*-tmp; do [ -e "$f" ] && found="$found ${f#./}"; done
  echo "${found:- gone}" | cut -c2-
}
# For a case that needs a test folder where new outputs have no name.
need_nameless() {
  "$GIVES_NAMELESS" . || { echo "the test folder gives no nameless file (TMPDIR on ext4, xfs, btrfs or tmpfs)" >&2; exit 1; }
}
)sh";

// Shell functions for the signal cases. signal_run SIGS FEED READY COMMAND
// runs COMMAND in the background reading the FIFO f, feeds it the first 5000
// bytes of the file FEED, waits until the condition READY holds, then sends
// the signals SIGS (names, with commas between them) back to back and prints
// SIGS and the status. Job control gives the background command the signals'
// default actions; the shell's reports on its jobs go to /dev/null, the
// command's standard error to the case's (descriptor 4). No core is dumped.
inline const std::string kSignalRun = kOutputChecks + R"(
set -m; mkfifo f; exec 4>&2 2>/dev/null; ulimit -c 0
signal_run() {
  eval "$4 2>&4 &"; local pid=$! s
  exec 3>f
  head -c 5000 "$2" >&3
  until eval "$3"; do sleep 0.01; done
  for s in ${1//,/ }; do kill -$s $pid; done
  wait $pid; echo "$1 $?"
  exec 3>&-
}
)";

// Prints "holes" when the file named out holds no more data, as the file
// system tells it (tests/extents.cpp), than a copy of REFERENCE with every
// aligned block of zeros left as a hole.
inline std::string as_sparse_as(const std::string& reference)
{
    return "cp --sparse=always " + reference + " sparse.ref && data() { \"$EXTENTS\" \"$1\" | sed -n 's/^data //p'; } && "
           "[ $(data out) -le $(data sparse.ref) ] && echo holes || { \"$EXTENTS\" out; \"$EXTENTS\" sparse.ref; echo full; }";
}

}  // namespace kobic::test
