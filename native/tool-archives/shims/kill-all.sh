#!/bin/sh
# kill-all.sh PID: ends the process PID and every process below it with SIGKILL, then exits.
#
# Only a process that descends from the program running this script (our parent) is touched:
# a caller can never end another program's processes, nor every process through pid 0 or 1.
# The tree is stopped before it is killed, so no process can start a new child in between.
# Needs nothing but the shell's built-ins and /proc.

fail() {
  echo "kill-all.sh: $2" >&2
  exit "$1"
}

[ $# -eq 1 ] || fail 2 "usage: kill-all.sh PID"
case "$1" in
  '' | *[!0-9]*) fail 2 "not a process id: $1" ;;
  0 | 1) fail 2 "refused to end process $1" ;;
  0*) fail 2 "not a process id: $1" ;;
esac
[ ${#1} -le 10 ] || fail 2 "not a process id: $1"
target=$1
[ "$target" -ne $$ ] && [ "$target" -ne "$PPID" ] || fail 2 "refused to end process $target"

# Sets parent and group of process $1 from /proc/$1/stat; fails when it is gone. The command
# name in brackets may hold blanks and ")", so the fields are read after its last ")".
read_stat() {
  line=
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  rest=${line##*) }
  # shellcheck disable=SC2086 # splitting the fields is the point
  set -- $rest
  [ $# -ge 3 ] || return 1
  parent=$2
  group=$3
}

read_stat "$target" || exit 0 # already gone: nothing to end
target_group=$group

# The target must lie below our parent.
ancestor=$parent
while [ "$ancestor" != "$PPID" ]; do
  if [ "$ancestor" -le 1 ] || ! read_stat "$ancestor"; then
    fail 1 "process $target is not below the calling program"
  fi
  ancestor=$parent
done

kill -STOP "$target" 2>/dev/null
tree=" $target "
# Stopped processes start nothing new; keep looking until a pass finds no further child.
found=1
while [ "$found" -eq 1 ]; do
  found=0
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    case "$tree" in *" $pid "*) continue ;; esac
    read_stat "$pid" || continue
    case "$tree" in
      *" $parent "*)
        kill -STOP "$pid" 2>/dev/null
        tree="$tree$pid "
        found=1
        ;;
    esac
  done
done

for pid in $tree; do
  kill -KILL "$pid" 2>/dev/null
done
# A process group of its own (as spawned children get) also takes children that left the tree.
if [ "$target_group" = "$target" ]; then
  kill -KILL -- "-$target" 2>/dev/null
fi
exit 0
