#!/bin/bash
# The mail test kit removes only what it made. A folder of one's own that MAILENV names, or links to,
# keeps its files through a start, a stop and a clean; a server number in a pid file stops only a server
# of the kit's. What the kit made itself (its folder, its link and the folder below /tmp the link names)
# goes with a clean.
#   test_mail_kit.sh <mail-test-env.sh>
set -u
kit=$1
work=$(mktemp -d /tmp/orvane-kit-test-XXXXXX)
failures=0
sleeper=
cases=()

run_kit() { MAILENV=$1 bash "$kit" "$2" >"$work/out.txt" 2>&1; }
fail() {
  echo "FAIL: $*"
  sed 's/^/    /' "$work/out.txt"
  failures=$((failures + 1))
}
# Servers that a kit started after all are stopped again, with their folders; what the test made goes.
cleanup() {
  for env in "${cases[@]}"; do
    MAILENV=$env bash "$kit" stop >/dev/null 2>&1
    target=$(readlink "$env")
    [[ $target == /tmp/orvane-mailenv-* ]] && rm -rf -- "$target"
  done
  [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null
  rm -rf -- "$work" "$look_alike" "$kit_target"
}
look_alike=
kit_target=
trap cleanup EXIT

# A folder of one's own with a letter in it.
own_folder() {
  mkdir -p "$1"
  echo "Entwurf" >"$1/brief.txt"
}
survives() { [ -f "$1/brief.txt" ] && [ "$(cat "$1/brief.txt")" = "Entwurf" ]; }

# 1. MAILENV a link to a folder of one's own; 2. MAILENV that folder itself; 3. a link to a folder below
# /tmp named as the kit names its own, which the kit did not make.
own_folder "$work/mine"
ln -s "$work/mine" "$work/link"
own_folder "$work/folder"
look_alike=$(mktemp -d /tmp/orvane-mailenv-XXXXXX)
own_folder "$look_alike"
ln -s "$look_alike" "$work/look-alike"
for c in "link:$work/mine" "folder:$work/folder" "look-alike:$look_alike"; do
  name=${c%%:*} target=${c#*:} env="$work/$name"
  cases+=("$env")
  for command in start stop clean; do
    if run_kit "$env" "$command" && [ "$command" != stop ]; then fail "$name: $command went ahead"; fi
    survives "$target" || fail "$name: $command removed $target/brief.txt"
    [ "$name" = folder ] || [ "$(readlink "$env")" = "$target" ] || fail "$name: $command removed the link"
  done
done

# A pid file of the kit's folder that names a process the kit did not start: stop leaves it running.
kit_folder="$work/kit"
mkdir "$kit_folder"
echo "$kit_folder" >"$kit_folder/.made-by-mail-test-env"
sleep 300 &
sleeper=$!
echo "$sleeper" >"$kit_folder/dovecot.pid"
run_kit "$kit_folder" stop || fail "stop of the kit's folder failed"
kill -0 "$sleeper" 2>/dev/null || fail "stop ended process $sleeper, which the kit did not start"

# What the kit made goes: its folder, and its link with the folder below /tmp that it names.
run_kit "$kit_folder" clean || fail "clean of the kit's folder failed"
[ -e "$kit_folder" ] && fail "clean left the kit's folder"
kit_target=$(mktemp -d /tmp/orvane-mailenv-XXXXXX)
echo "$kit_target" >"$kit_target/.made-by-mail-test-env"
ln -s "$kit_target" "$work/kit-link"
run_kit "$work/kit-link" clean || fail "clean of the kit's link failed"
{ [ -e "$kit_target" ] || [ -L "$work/kit-link" ]; } && fail "clean left the kit's link or its folder"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
