#!/usr/bin/env bash
# Installs what the tests need and a fresh machine may lack; with --build only
# what building the engine needs (make run). Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=false
[ "${1:-}" = --build ] && build_only=true

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v gzip >/dev/null || need+=(gzip)  # the manual page
if ! $build_only; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v node >/dev/null || need+=(nodejs)
  command -v npm >/dev/null || need+=(npm)
  command -v fairymax >/dev/null || [ -x /usr/games/fairymax ] || need+=(fairymax)
  command -v stockfish >/dev/null || [ -x /usr/games/stockfish ] || need+=(stockfish)
  # The package test: CPack's dependency list, the manual pages, Debian's checker.
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
  command -v groff >/dev/null || need+=(groff-base)
  command -v lintian >/dev/null || need+=(lintian)
  # The page: emscripten for the WebAssembly build, chromium for its tests.
  command -v em++ >/dev/null || need+=(emscripten)
  command -v chromium >/dev/null || need+=(chromium)
fi
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    # Without them the build or the tests fail later, and less clearly.
    echo "missing packages: ${need[*]} (install them with apt-get as root)" >&2
    exit 1
  fi
fi

$build_only && exit 0
if [ ! -d node_modules/chess.js ] || [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --silent --no-audit --no-fund
fi
