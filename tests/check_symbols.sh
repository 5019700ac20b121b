#!/bin/sh
# The module exports exactly the names of its export map, carries its
# SONAME, and depends on no library of the substitute server.
set -eu
lib=$1 map=$2
want=$(sed -n '/global:/,/local:/p' "$map" | tr ';' '\n' | sed 's/global://; s/local:.*//' |
       tr -d ' \t' | grep -v '^$' | sort)
have=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v '^$' | sort)
if [ "$want" != "$have" ]; then
    echo "exported names differ from $map:"
    printf '%s\n' "$want" > /tmp/em8-want.$$; printf '%s\n' "$have" > /tmp/em8-have.$$
    diff /tmp/em8-want.$$ /tmp/em8-have.$$ || true
    rm -f /tmp/em8-want.$$ /tmp/em8-have.$$
    exit 1
fi
readelf -d "$lib" | grep -q 'SONAME.*\[libem8\.so\.1\]' || { echo "no SONAME libem8.so.1"; exit 1; }
if readelf -d "$lib" | grep NEEDED | grep -q em8server; then
    echo "the module depends on the substitute server"; exit 1
fi
echo "module symbols ok: $(echo "$have" | wc -l) exported names"
