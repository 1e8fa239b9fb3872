#!/bin/sh
# Usage: check_exports.sh LIBRARY EXPECTED_LIST
# Fails when the library's defined dynamic symbols differ from the list
# (linker-made markers such as _edata are ignored, and so is the type
# information of function types, _ZTIF/_ZTSF, that clang's check of calls
# through function pointers puts in an undefined-behaviour build).
set -eu
lib=$1
list=$2
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v -E '^(_edata|_end|__bss_start|_init|_fini|_ZT[IS]F.*)$' | sort)
expected=$(grep -v '^#' "$list" | grep -v '^$' | sort)
if [ "$actual" != "$expected" ]; then
  echo "exports of $lib differ from $list"
  echo "--- expected"; echo "$expected"
  echo "--- actual"; echo "$actual"
  exit 1
fi
echo "exports match: $(echo "$actual" | wc -l) symbols"
