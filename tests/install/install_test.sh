#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere,
# and from the moved prefix alone (no build or source tree on any path):
# compiles a C11 and two C++ programs with pkg-config, builds a CMake project
# with find_package(em8), runs both, runs the installed em8run on the demo
# scene, and starts the installed Xem8 when there is one.
#
#   install_test.sh BUILD_DIR CONSUMER_DIR CC CXX [FLAGS...]
# FLAGS go to every compile and link (the sanitizer flags of the build).
set -euo pipefail

build=$1 consumers=$2 cc=$3 cxx=$4
shift 4
flags=("$@")

work=$(mktemp -d)
xem8_pid=
cleanup() {
    if [[ -n $xem8_pid ]]; then
        kill "$xem8_pid" 2>/dev/null
        wait "$xem8_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/staged" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
# Nothing installed may depend on where it was installed.
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
grep -rl -- "$work/staged" "$prefix" && fail "files above name the prefix they were installed into"

export PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name em8.pc)")
unset PKG_CONFIG_LIBDIR LD_LIBRARY_PATH CPATH CPLUS_INCLUDE_PATH C_INCLUDE_PATH LIBRARY_PATH
libdir=$(pkg-config --variable=libdir em8)
[[ $(cd "$libdir" && pwd) == "$prefix"/* ]] || fail "em8.pc puts libdir at $libdir, outside $prefix"
strict=(-Wall -Wextra -pedantic -Werror)

# C11: the module's header with the module's flags alone; linked with the
# substitute server, which defines the host services.
read -ra em8_cflags <<<"$(pkg-config --cflags em8)"
read -ra host_libs <<<"$(pkg-config --libs em8-server)"
"$cc" -std=c11 "${strict[@]}" "${flags[@]}" "${em8_cflags[@]}" -c "$consumers/module_host.c" \
    -o "$work/module_host.o"
"$cc" "${flags[@]}" "$work/module_host.o" "${host_libs[@]}" -Wl,-rpath,"$libdir" \
    -o "$work/module_host_c"
# The same host in C++, with the same flags.
"$cxx" -x c++ -std=c++20 "${strict[@]}" "${flags[@]}" "${em8_cflags[@]}" \
    -c "$consumers/module_host.c" -o "$work/module_host_cxx.o"
"$cxx" "${flags[@]}" "$work/module_host_cxx.o" "${host_libs[@]}" -Wl,-rpath,"$libdir" \
    -o "$work/module_host_cxx"
"$work/module_host_cxx"
"$work/module_host_c"
# The same host in C++, with the same flags.
"$cxx" -x c++ -std=c++20 "${strict[@]}" "${flags[@]}" "${em8_cflags[@]}" \
    -c "$consumers/module_host.c" -o "$work/module_host_cxx.o"
"$cxx" "${flags[@]}" "$work/module_host_cxx.o" "${host_libs[@]}" -Wl,-rpath,"$libdir" \
    -o "$work/module_host_cxx"
"$work/module_host_cxx"

# C++: the substitute server as the host.
read -ra server_flags <<<"$(pkg-config --cflags --libs em8-server)"
"$cxx" -std=c++20 "${strict[@]}" "${flags[@]}" "$consumers/server_host.cpp" "${server_flags[@]}" \
    -Wl,-rpath,"$libdir" -o "$work/server_host_cxx"
"$work/server_host_cxx"

# A CMake project.
cmake -S "$consumers" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS="${strict[*]} ${flags[*]}" -DCMAKE_CXX_FLAGS="${strict[*]} ${flags[*]}" \
    -DCMAKE_EXE_LINKER_FLAGS="${flags[*]}" >"$work/consumer.log" 2>&1 ||
    { cat "$work/consumer.log"; fail "the CMake project did not configure"; }
cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 ||
    { cat "$work/consumer.log"; fail "the CMake project did not build"; }
"$work/consumer/module_host"
"$work/consumer/server_host"

# The installed programs start from the prefix: their RPATH is relative.
mkdir "$work/run"
(cd "$work/run" && "$prefix/bin/em8run" --demo -o demo.png)
[[ $(head -c 8 "$work/run/demo.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "em8run --demo -o demo.png wrote no PNG"
echo "installed em8run rendered the demo"

if [[ -x $prefix/bin/Xem8 ]]; then
    # A free display, searched from a point that differs between runs, so
    # that tests starting servers side by side rarely race for one.
    display=
    for i in $(seq 0 79); do
        n=$((100 + ($$ + i) % 80))
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=$n; break; }
    done
    [[ -n $display ]] || fail "no free display for Xem8"
    "$prefix/bin/Xem8" ":$display" >"$work/xem8.log" 2>&1 &
    xem8_pid=$!
    for _ in $(seq 50); do
        [[ -e /tmp/.X11-unix/X$display ]] && break
        kill -0 "$xem8_pid" 2>/dev/null || { cat "$work/xem8.log"; fail "Xem8 exited at start"; }
        sleep 0.1
    done
    [[ -e /tmp/.X11-unix/X$display ]] || { cat "$work/xem8.log"; fail "Xem8 opened no socket"; }
    echo "installed Xem8 started on :$display"
    # It ends cleanly when told to (a sanitizer report at exit is a failure).
    kill "$xem8_pid"
    status=0
    wait "$xem8_pid" || status=$?
    xem8_pid=
    [[ $status -eq 0 ]] || { head -c 4000 "$work/xem8.log"; fail "Xem8 ended with status $status"; }
fi
echo "install test ok"
