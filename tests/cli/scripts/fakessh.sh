#!/bin/sh
# Stands for ssh to the hosts of a test: each host is a folder under
# $FAKESSH_ROOT, its home; the command runs there with a shell, as sshd would.
while [ $# -gt 0 ]; do
  case "$1" in
    -l|-p|-o|-i|-S|-F) shift 2 ;;
    --) shift ;;
    -*) shift ;;
    *) break ;;
  esac
done
host=$1
shift
[ "$1" = "--" ] && shift
export HOME="$FAKESSH_ROOT/$host"
# sshd gives the command the user's login shell in SHELL; GNU parallel's
# remote side runs each job with it.
SHELL=$(getent passwd "$(id -u)" | cut -d: -f7)
export SHELL="${SHELL:-/bin/sh}"
mkdir -p "$HOME"
cd "$HOME" || exit 255
echo "$host" >> "$FAKESSH_ROOT/calls"
exec sh -c "$*"
