#!/usr/bin/env bash
# The display's equivalence test (tests/platform/ddraw/equivalence_test.cpp) as the browser
# runs the layer: the layer's objects of the web build (build-web/obj, the same compiler
# flags, WebAssembly's vectors carrying the SSE2 and SSSE3 loops) linked with the headless
# host and GoogleTest, run under node. scripts/build-web.sh must have built them. Only the
# test's own few files are compiled here, each once until it or a header it reads changes.
# By default the cases of the form the browser runs (SSSE3: every vector loop it has);
# arguments go to the test instead, e.g. --gtest_filter='*' for every form.
#   tests/platform/web/equivalence.sh [--gtest_filter=...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${WEB_BUILD_DIR:-$root/build-web}
obj="$out/obj"
[ -f "$obj/flags" ] || { echo "equivalence.sh: no web build in $out; run scripts/build-web.sh" >&2; exit 1; }
"$root/scripts/install-deps.sh" emscripten nodejs libgtest-dev
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EM_CACHE=${EM_CACHE:-/usr/share/emscripten/cache}
gtest=/usr/src/googletest/googletest
mapfile -t flags < "$obj/flags"
flags+=(-I"$root/tests/support" -I"$root/platform/hosts/headless" -I"$gtest/include" -I"$gtest"
        -DGTEST_HAS_PTHREAD=0)
test_obj="$out/test-obj"
mkdir -p "$test_obj"

# The layer as the game links it in the browser, with the headless host in the web host's
# place; web_files.cpp (the fetch of files left on the server) belongs to the page.
layer=()
for o in "$obj"/*.o; do
  case "$o" in
    */platform_src_win32_main.cpp.o | */platform_hosts_web_web_host.cpp.o | */platform_hosts_web_web_files.cpp.o) ;;
    */platform_src_*.o | */platform_hosts_web_shim_*.o | */*resource_table.cpp.o) layer+=("$o") ;;
  esac
done

objects=()
for s in "$root/platform/hosts/headless/headless.cpp" "$root/tests/support/gtest_main.cpp" \
         "$root/tests/platform/ddraw/equivalence_test.cpp" "$gtest/src/gtest-all.cc"; do
  o="$test_obj/$(basename "$s").o"
  objects+=("$o")
  stale=0
  if [ ! -f "$o" ] || [ ! -f "${o%.o}.d" ] || [ "$obj/flags" -nt "$o" ]; then stale=1
  else
    for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "${o%.o}.d"); do
      [ "$dep" -nt "$o" ] && { stale=1; break; }
    done
  fi
  [ $stale = 1 ] && em++ "${flags[@]}" -Wno-error -MMD -c "$s" -o "$o" &
done
wait
# Synchronous compilation: node's fetch cannot load the module from a file path.
em++ -O2 -msimd128 -mssse3 -mbulk-memory "${layer[@]}" "${objects[@]}" -o "$test_obj/equivalence.js" \
  -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME=1
[ $# -gt 0 ] || set -- --gtest_filter='*Ssse3'
exec node "$test_obj/equivalence.js" "$@"
