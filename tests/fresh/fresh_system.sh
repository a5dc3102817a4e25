#!/usr/bin/env bash
# The README's commands on a fresh Debian 12, run as a new user runs them:
#   tests/fresh/fresh_system.sh SOURCE CACHE [REVISION]
# SOURCE is the project's git repository: its committed tree at REVISION
# (HEAD by default) is cloned, never the work tree, with SOURCE/../shared
# beside it as CI has it. CACHE keeps the base system and the packages
# downloaded, so that only the first run downloads them.
#
# Each command gets a copy of a minimal Debian 12 of its own (debootstrap
# --variant=minbase, from the archive apt uses here) with a user without sudo:
#   run      scripts/run.sh stops with the one line to run as root; run as
#            root, then scripts/run.sh again builds and shows Form1 on a
#            virtual screen; closed, it ends with 0.
#   package  the same for scripts/package.sh, which builds and checks the .deb.
#   install  that .deb installed with apt (no recommended packages) on a copy
#            with nothing else: `solicitudes --version`; the program shows
#            Form1 and makes the user's data folder; without a display, and
#            with a display that is not there, it ends with 1 and says in
#            Spanish that it needs a desktop session.
# The virtual screens are Xvfb servers of this machine whose sockets the copies see:
# nothing is installed into them for it, so it cannot hide a missing package.
# Exits 77 (skipped, with the reason) when not root, when a tool of the test
# is missing, or when the Debian archive cannot be reached.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_repo="$(cd "${1:?source repository}" && pwd)"
cache="${2:?cache folder}"
revision="${3:-HEAD}"
suite=bookworm
user=usuario

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
now() { date +%s; }
started=$(now)

[ "$(id -u)" -eq 0 ] || skip "the fresh-system test needs root (debootstrap, chroot, mounts)"
for tool in debootstrap chroot Xvfb git; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh test)"
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || skip "python3-xlib is not installed (scripts/deps.sh test)"
commit=$(git -C "$source_repo" rev-parse --verify -q "$revision^{commit}") || fail "no commit $revision in $source_repo"

# The archive apt uses here: the first Debian source of the suite.
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  mirror=$(awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" }
    { types = ""; suites = ""; uris = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^Types:/) types = " " substr($i, 7) " "
        if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
        if ($i ~ /^URIs:/) { uris = substr($i, 6); sub(/^[ \t]+/, "", uris); sub(/[ \t].*/, "", uris) }
      }
      if (types ~ /[ \t]deb[ \t]/ && suites ~ ("[ \t]" suite "[ \t]") && uris != "") { print uris; exit } }' "$f")
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ]; then
  mirror=$(grep -hsE "^deb[[:space:]]" /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
           awk -v suite="$suite" '{ for (i = 2; i < NF; i++) if ($i == suite) { print $(i - 1); exit } }')
fi
mirror="${mirror:-http://deb.debian.org/debian}"
probe=$(mktemp)
if ! timeout 60 /usr/lib/apt/apt-helper download-file "$mirror/dists/$suite/Release" "$probe" >/dev/null 2>&1; then
  rm -f "$probe"
  skip "the Debian archive $mirror cannot be reached"
fi
rm -f "$probe"

mkdir -p "$cache/debs" "$cache/logs"
cache="$(cd "$cache" && pwd)"
logs="$cache/logs"
rm -f "$logs"/*.log
work="$cache/work"
pids="$cache/work.pids"

# Removes a folder of ours after unmounting what is mounted under it (a
# copy's /proc and /dev/shm, or what debootstrap mounted in a base it did not
# finish). Never descends into a mount: a /proc or /dev of this machine left
# mounted there must not be emptied. Fails, leaving it, if a mount stays.
remove() {
  local dir=$1
  [ -e "$dir" ] || return 0
  awk -v w="$dir/" 'index($2, w) == 1 { print $2 }' /proc/mounts | sort -r | while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if awk -v w="$dir/" 'index($2, w) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
    echo "still mounted under $dir: left in place"
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

# Everything this run mounted or started goes when it ends, however it ends.
display=""
xvfbs=()
cleanup() {
  if [ -f "$pids" ]; then
    while read -r pid; do kill -- "-$pid" 2>/dev/null; done <"$pids"
    rm -f "$pids"
  fi
  [ ${#xvfbs[@]} -gt 0 ] && kill "${xvfbs[@]}" 2>/dev/null
  remove "$work"
  remove "$cache/base.part"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
# What an interrupted run left: its mounts and copies (its processes are not
# this run's to end).
rm -f "$pids"
cleanup
mkdir -p "$work"

# The base system, made once and kept.
base="$cache/base"
key="$suite minbase $mirror"
if [ ! -d "$base" ] || [ "$(cat "$cache/base.key" 2>/dev/null)" != "$key" ]; then
  t=$(now)
  remove "$base" && remove "$base.part" || fail "cannot remove the earlier base system under $cache"
  debootstrap --variant=minbase "$suite" "$base.part" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
    { tail -20 "$logs/debootstrap.log"; fail "debootstrap of $suite from $mirror"; }
  # apt there reaches the archive as apt here does: the same sources, and
  # the same settings for reaching it (a proxy, an archive snapshot's dates).
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$base.part/etc/apt/sources.list.d/"
    : >"$base.part/etc/apt/sources.list"
  fi
  eval "$(apt-config shell http_p Acquire::http::Proxy https_p Acquire::https::Proxy \
          valid Acquire::Check-Valid-Until date_check Acquire::Check-Date)"
  {
    [ -n "${http_p:-}" ] && echo "Acquire::http::Proxy \"$http_p\";"
    [ -n "${https_p:-}" ] && echo "Acquire::https::Proxy \"$https_p\";"
    [ -n "${valid:-}" ] && echo "Acquire::Check-Valid-Until \"$valid\";"
    [ -n "${date_check:-}" ] && echo "Acquire::Check-Date \"$date_check\";"
  } >"$base.part/etc/apt/apt.conf.d/00reach-archive"
  cp /etc/resolv.conf "$base.part/etc/resolv.conf" 2>/dev/null
  chroot "$base.part" useradd -m -s /bin/bash "$user" || fail "useradd"
  rm -rf "$base.part/var/cache/apt/archives/"*.deb
  mv "$base.part" "$base"
  echo "$key" >"$cache/base.key"
  echo "base system: made with debootstrap from $mirror in $(( $(now) - t )) s"
else
  echo "base system: kept from an earlier run ($base)"
fi
debs_before=$(du -sm "$cache/debs" | cut -f1)

# A fresh copy of the base, with what a running system has mounted, the
# packages downloaded before, and the committed tree in the user's home.
uid=$(chroot "$base" id -u "$user")
gid=$(chroot "$base" id -g "$user")
fresh_copy() {
  local c="$work/$1"
  cp -a "$base" "$c" || return 1
  mount -t proc proc "$c/proc" && mount -t tmpfs -o mode=1777 shm "$c/dev/shm" &&
    mkdir -p "$c/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$c/tmp/.X11-unix" || return 1
  cp -l "$cache/debs/"*.deb "$c/var/cache/apt/archives/" 2>/dev/null
  local home="$c/home/$user/solicitudes"
  mkdir -p "$home"
  git clone -q --no-hardlinks "$source_repo" "$home/main" && git -C "$home/main" checkout -q --detach "$commit" || return 1
  [ -d "$source_repo/../shared" ] && cp -r "$source_repo/../shared" "$home/shared"
  chown -R "$uid:$gid" "$home"
}
keep_debs() {
  cp -ln "$work/$1/var/cache/apt/archives/"*.deb "$cache/debs/" 2>/dev/null
}
passthrough=()
for v in http_proxy https_proxy no_proxy; do
  [ -n "${!v:-}" ] && passthrough+=("$v=${!v}")
done
# user_command COPY DISPLAY COMMAND: sets `cmd` to COMMAND in the project's
# folder, as the user, with the environment of a login (and DISPLAY when
# given); as_user runs it.
user_command() {
  local c="$work/$1" shown="$2"
  shift 2
  cmd=(chroot --userspec="$uid:$gid" "$c" env -i HOME="/home/$user" USER="$user" LOGNAME="$user" SHELL=/bin/bash
       PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 ${shown:+DISPLAY=$shown} "${passthrough[@]}"
       bash -c 'cd ~/solicitudes/main && eval "$1"' - "$*")
}
as_user() {
  local cmd
  user_command "$@"
  "${cmd[@]}"
}
as_root() {
  local c="$work/$1"
  shift
  chroot "$c" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    "${passthrough[@]}" bash -c "$*"
}
# root_line COPY LOG: the one line the command printed for root, run as root.
root_line() {
  local line
  line=$(grep -A1 'Run this line as root' "$2" | tail -n 1 | sed 's/^ *//')
  [ -n "$line" ] || { echo "no line to run as root"; return 1; }
  echo "as root: $line"
  as_root "$1" "$line"
}
# shows COPY LOG COMMAND: COMMAND (as the user, on the virtual screen) shows
# Form1 ("BRUMELIO"), which is then closed; COMMAND must end with 0.
shows() {
  local c="$1" log="$2"
  shift 2
  local cmd
  user_command "$c" "$display" "$@"
  setsid "${cmd[@]}" >"$log" 2>&1 &
  local pid=$!
  echo "$pid" >>"$pids"
  local limit=$(( $(now) + 2400 )) found=""
  while kill -0 "$pid" 2>/dev/null && [ "$(now)" -lt "$limit" ]; do
    if DISPLAY="$display" /usr/bin/python3 "$here/xwindow.py" BRUMELIO 5 >/dev/null 2>&1; then
      found=yes
      break
    fi
  done
  if [ -z "$found" ]; then
    kill -- "-$pid" 2>/dev/null
    wait "$pid"
    echo "Form1 was not shown"
    return 1
  fi
  echo "Form1 shown, closed"
  local ends=$(( $(now) + 60 ))
  while kill -0 "$pid" 2>/dev/null && [ "$(now)" -lt "$ends" ]; do sleep 0.5; done
  kill -0 "$pid" 2>/dev/null && { kill -- "-$pid"; echo "still running 60 s after Form1 was closed"; }
  wait "$pid"
  local rc=$?
  [ $rc -eq 0 ] || { echo "ended with $rc"; return 1; }
}
# A README command: first as the user (it must stop with the line for root),
# then that line as root, then the command again.
readme_command() {
  local c="$1" command="$2" log="$logs/$1"
  as_user "$c" "$display" "$command" >"$log-1.log" 2>&1
  local rc=$?
  [ $rc -eq 1 ] || { echo "$command as the user, without sudo: ended with $rc, not with the line for root"; return 1; }
  grep -q 'Run this line as root' "$log-1.log" || { echo "$command printed no line for root"; return 1; }
  root_line "$c" "$log-1.log" >"$log-root.log" 2>&1 || { tail -5 "$log-root.log"; return 1; }
}

step_run() {
  local t=$(now)
  readme_command run scripts/run.sh || return 1
  shows run "$logs/run-2.log" scripts/run.sh || { tail -30 "$logs/run-2.log"; return 1; }
  echo "run: scripts/run.sh built and showed Form1 in $(( $(now) - t )) s"
}
step_package() {
  local t=$(now)
  readme_command package scripts/package.sh || return 1
  as_user package "" scripts/package.sh >"$logs/package-2.log" 2>&1 ||
    { tail -30 "$logs/package-2.log"; echo "scripts/package.sh failed"; return 1; }
  grep -E '^(desktop-file-validate|lintian):' "$logs/package-2.log"
  echo "package: scripts/package.sh built and checked the package in $(( $(now) - t )) s"
}
step_install() {
  local t=$(now) deb
  deb=$(ls "$work/package/home/$user/solicitudes/main/build-package/package/"solicitudes_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { echo "no package made"; return 1; }
  cp "$deb" "$work/install/tmp/"
  as_root install "apt-get update -q && apt install -y -q --no-install-recommends /tmp/$(basename "$deb")" \
    >"$logs/install-apt.log" 2>&1 || { tail -20 "$logs/install-apt.log"; echo "apt install failed"; return 1; }
  local version
  version=$(as_user install "" solicitudes --version 2>&1) || { echo "solicitudes --version: $version"; return 1; }
  echo "installed: $version"
  shows install "$logs/install-window.log" solicitudes || { tail -30 "$logs/install-window.log"; return 1; }
  [ -f "$work/install/home/$user/.local/share/Solicitudes/Solicitudes.mdb" ] ||
    { echo "the user's data folder was not made"; return 1; }
  echo "installed: the user's declaration made in ~/.local/share/Solicitudes/"
  local shown
  for shown in "" ":4242"; do
    as_user install "$shown" solicitudes >"$logs/install-nodisplay.log" 2>&1
    local rc=$?
    local what="without a display"
    [ -n "$shown" ] && what="with DISPLAY=$shown (nothing there)"
    [ $rc -eq 1 ] && grep -q 'necesita una sesión de escritorio' "$logs/install-nodisplay.log" ||
      { cat "$logs/install-nodisplay.log"; echo "solicitudes $what: ended with $rc"; return 1; }
    echo "installed, $what: exit 1, $(grep 'necesita una sesión de escritorio' "$logs/install-nodisplay.log")"
  done
  echo "install: the package installed and started in $(( $(now) - t )) s"
}

# A virtual screen of each step's own (the steps run at the same time, and
# each closes the Form1 it finds): screen NAME sets screen_NAME.
screen() {
  exec 3>"$work/display-$1"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$logs/xvfb-$1.log" 2>&1 &
  xvfbs+=($!)
  exec 3>&-
  for _ in $(seq 50); do [ -s "$work/display-$1" ] && break; sleep 0.1; done
  [ -s "$work/display-$1" ] || fail "Xvfb did not start: $(cat "$logs/xvfb-$1.log")"
  printf -v "screen_$1" ':%s' "$(cat "$work/display-$1")"
}
screen run
screen install
echo "testing commit $(git -C "$source_repo" log -1 --format='%h %s' "$commit" | cut -c1-100)"
failed=0
fresh_copy run && fresh_copy package || fail "cannot make the fresh copies"
# The two commands are independent: each on its own copy, at the same time.
display=$screen_run step_run >"$logs/step-run.out" 2>&1 &
run_pid=$!
step_package >"$logs/step-package.out" 2>&1
package_rc=$?
cat "$logs/step-package.out"
if [ $package_rc -eq 0 ]; then
  fresh_copy install || fail "cannot make the fresh copy"
  display=$screen_install step_install || failed=1
else
  echo "FAILED: package"
  failed=1
fi
wait "$run_pid" || { failed=1; run_failed=1; }
cat "$logs/step-run.out"
[ -n "${run_failed:-}" ] && echo "FAILED: run"
for c in run package install; do [ -d "$work/$c" ] && keep_debs "$c"; done
debs_after=$(du -sm "$cache/debs" | cut -f1)
echo "packages downloaded this run: $(( debs_after - debs_before )) MB (kept: $debs_after MB in $cache/debs)"
echo "fresh system: $(( $(now) - started )) s in all, logs in $logs"
[ $failed -eq 0 ] || fail "a README command does not work on a fresh system"
echo "fresh system: every README command works"
