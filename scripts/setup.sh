#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running TARVO IMS need.
# Idempotent: installs only what is missing. Uses apt-get as root, sudo otherwise.
set -euo pipefail

PACKAGES=(
  g++ cmake pkg-config ninja-build make
  qtbase5-dev qtbase5-dev-tools
  libsqlite3-dev libpq-dev libhpdf-dev libqrencode-dev libxlsxwriter-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-color-emoji fonts-wqy-microhei xvfb xauth
  poppler-utils qpdf zbar-tools python3-openpyxl sqlite3 postgresql-15
  clang libclang-rt-14-dev clang-format
  qttranslations5-l10n desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all required packages are installed"
  exit 0
fi

echo "setup: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  SUDO=(sudo)
else
  echo "setup: cannot install packages (not root and no usable sudo). Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: done"
