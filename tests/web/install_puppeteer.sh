#!/bin/sh
# Installs puppeteer-core from npm into DIR/node_modules, once: it drives
# Debian's chromium in the page checks. A registry fetch can fail for a
# moment, so the install is tried three times before the test fails.
# Usage: install_puppeteer.sh DIR
set -u
dir=${1:?usage: install_puppeteer.sh DIR}
attempts=3
pause_s=15
mkdir -p "$dir" && cd "$dir" || exit 1
[ -d node_modules/puppeteer-core ] && exit 0
[ -f package.json ] || echo '{"private":true}' >package.json
command -v npm >/dev/null 2>&1 || { echo "install_puppeteer: npm is missing (tools/install-deps web installs it)"; exit 1; }
attempt=1
while :; do
  npm install --no-audit --no-fund --fetch-retries=4 puppeteer-core@22 && exit 0
  if [ "$attempt" -ge "$attempts" ]; then
    echo "install_puppeteer: npm install puppeteer-core@22 failed $attempts times; the page checks cannot run"
    exit 1
  fi
  echo "install_puppeteer: npm install failed (attempt $attempt of $attempts); trying again in $pause_s s"
  attempt=$((attempt + 1))
  sleep "$pause_s"
done
