#!/bin/sh
# Usage: check_runpath.sh FILE...
# Fails when a file's run path is anything but $ORIGIN alone (no RPATH, no
# build folder): the program folder must hold everything it loads.
set -eu
status=0
for f in "$@"; do
  paths=$(readelf -d "$f" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\1=\2/p')
  if [ "$paths" != 'RUNPATH=$ORIGIN' ]; then
    echo "run path of $f is '$paths', expected RUNPATH=\$ORIGIN only"
    status=1
  fi
done
[ $status -eq 0 ] && echo "run paths are \$ORIGIN: $#"
exit $status
