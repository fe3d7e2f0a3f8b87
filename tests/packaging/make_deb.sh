# Sourced by the packaging tests: make_deb BUILD_DIR OUT_DIR runs CPack on the
# build tree into OUT_DIR and sets DEB to the one .deb it made; anything else
# fails the test (the caller defines fail).
make_deb() {
  local build=$1 out=$2 debs
  mkdir -p "$out"
  echo "packaging $build"
  cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$out/cpack.log")"
  debs=("$out"/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
  DEB=${debs[0]}
}
