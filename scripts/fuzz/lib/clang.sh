# Sourced by the fuzz scripts: installs clang (version CLANG_VERSION, default 14) and its fuzzer
# runtime when they are missing.
CLANG_VERSION=${CLANG_VERSION:-14}
need=()
for p in "clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
