#!/usr/bin/env bash
# The layer's API headers hide no gap a build against the real ones would meet: windows.h
# (and the headers built on it) bring in no library header at all, so no <cstdint> name, and
# io.h no _O_* flag (fcntl.h has them). Each case must fail naming the missing name, and
# compile once the header that really declares it is added, so it cannot pass by accident.
set -euo pipefail
cxx=${1:?usage: check_header_split.sh CXX INCLUDE_DIR}
include_dir=${2:?usage: check_header_split.sh CXX INCLUDE_DIR}

# header | the header that really declares the name | a use of the name | the name
cases=(
  "windows.h|cstdint|int32_t value = 0;|int32_t"
  "windows.h|cstddef|size_t count = sizeof(int);|size_t"
  "ddraw.h|cstdint|uint8_t value = 0;|uint8_t"
  "dsound.h|cstdint|int16_t value = 0;|int16_t"
  "mmsystem.h|cstddef|size_t count = sizeof(int);|size_t"
  "io.h|fcntl.h|int flags = _O_RDONLY + _O_TEXT;|_O_RDONLY"
)

compile() { printf '%s\n' "$1" | "$cxx" -std=c++17 -fsyntax-only -I"$include_dir" -x c++ - 2>&1; }

bad=0
for c in "${cases[@]}"; do
  IFS='|' read -r header owner use name <<<"$c"
  if out=$(compile "#include <$header>
$use"); then
    echo "<$header> declares $name itself or through another header"; bad=1
  elif ! grep -q "$name" <<<"$out"; then
    echo "<$header> with \"$use\" failed, but not for $name:"; echo "$out"; bad=1
  elif ! out=$(compile "#include <$header>
#include <$owner>
$use"); then
    echo "<$header> with <$owner> still does not compile \"$use\":"; echo "$out"; bad=1
  fi
done
[ $bad -eq 0 ] && echo "the API headers declare only their own names (${#cases[@]} cases)"
exit $bad
