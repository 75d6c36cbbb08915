#!/bin/sh
# Makes sure the Debian packages named as arguments are installed: installs the missing ones as
# root or through sudo when that needs no password; otherwise names the one command to run and
# fails. Where there is no dpkg (not Debian or Ubuntu) it only warns: the build names what it lacks.
missing=""
for p in "$@"; do
  case "$p" in
    g++) command -v g++ >/dev/null 2>&1 && continue ;;
    cmake) command -v cmake >/dev/null 2>&1 && continue ;;
    ninja-build) command -v ninja >/dev/null 2>&1 && continue ;;
    python3) command -v python3 >/dev/null 2>&1 && continue ;;
    tmux) command -v tmux >/dev/null 2>&1 && continue ;;
  esac
  if command -v dpkg-query >/dev/null 2>&1; then
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)
    case "$status" in *"install ok installed"*) continue ;; esac
  else
    continue
  fi
  missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "vell: these packages seem to be missing:$missing (install them with your system's tools)"
  exit 1
fi
if [ "$(id -u)" = 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run="sudo"
else
  echo "vell: packages are missing. Install them with:"
  echo "    sudo apt-get install -y$missing"
  exit 1
fi
echo "vell: installing$missing"
$run env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
  $run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq$missing || {
    echo "vell: the installation failed. Install the packages with:"
    echo "    sudo apt-get install -y$missing"
    exit 1
  }
