#!/bin/bash
# The target "programs" (what scripts/run builds) makes the programs, the
# modules they load, their pictures and lessons, and nothing of the tests or
# the benchmarks.
#
# usage: programs_target.sh NINJA BUILD
set -u
ninja=$1 build=$2
commands=$("$ninja" -C "$build" -t commands programs) || {
    echo "FAIL: ninja cannot list the commands of the target programs"
    exit 1
}
failures=0
for output in bin/voltstu bin/odctool bin/teacherpeer bin/vsetup bin/purger \
    bin/voltmdls_widgets.so bin/odctool_widgets.so bin/ARTLIB_46.so bin/ARTLIB_68.so \
    bin/ARTLIB_71.so bin/NEW_CIRC.ODC bin/lessons/ohm.odc; do
    if ! grep -qF -- "$output" <<<"$commands"; then
        echo "FAIL: programs does not make $output"
        failures=$((failures + 1))
    fi
done
extra=$(grep -E '(^|[ /])(tests|bench)/([^ ]*/)?CMakeFiles/' <<<"$commands" | head -5)
if [ -n "$extra" ]; then
    echo "FAIL: programs builds tests or benchmarks, for example:"
    echo "$extra"
    failures=$((failures + 1))
fi
echo "$(grep -c . <<<"$commands") commands make the programs"
[ "$failures" = 0 ]
