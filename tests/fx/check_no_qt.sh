#!/bin/sh
# Usage: check_no_qt.sh LIBRARY...
# Fails when ldd cannot read a library or lists a Qt library among its
# dependencies (the tester API and its bridge are toolkit-free).
set -eu
status=0
for lib in "$@"; do
  deps=$(ldd "$lib")
  qt=$(echo "$deps" | grep -i 'libqt' || true)
  if [ -n "$qt" ]; then
    echo "$lib links Qt:"; echo "$qt"
    status=1
  else
    echo "$lib: no Qt among $(echo "$deps" | wc -l) dependencies"
  fi
done
exit $status
