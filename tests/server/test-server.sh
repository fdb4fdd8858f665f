#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, on a Unix socket only.
#   start FILE [tcp]  makes and starts it; FILE then holds the connection string the tests use;
#                     with tcp it listens on a free loopback port instead (the Windows build's
#                     tests, under Wine, reach it that way)
#   stop FILE         stops it and removes it
# The server refuses to run as root; started by root, the cluster belongs to "postgres".
set -euo pipefail
action=$1
file=$2
transport=${3:-socket}
stop() {
  [ -f "$file.dir" ] || return 0
  local dir
  dir=$(cat "$file.dir")
  if [ -d "$dir/data" ]; then
    local as=()
    [ "$(id -u)" -eq 0 ] && as=(runuser -u postgres --)
    "${as[@]}" "$(cat "$file.bin")/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  rm -f "$file" "$file.dir" "$file.bin"
}
case "$action" in
start)
  stop
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
  if [ -z "$bindir" ]; then
    echo "PostgreSQL is not installed; run scripts/install-deps" >&2
    exit 1
  fi
  dir=$(mktemp -d /tmp/vesperon-test-server.XXXXXX)
  chmod 755 "$dir"
  echo "$dir" > "$file.dir"
  echo "$bindir" > "$file.bin"
  as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
    as=(runuser -u postgres --)
  fi
  if ! "${as[@]}" "$bindir/initdb" -D "$dir/data" -A trust -U vesperon -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    exit 1
  fi
  listen="listen_addresses=''" address="host=$dir"
  if [ "$transport" = tcp ]; then
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    listen="listen_addresses=127.0.0.1 -p $port" address="host=127.0.0.1 port=$port"
  fi
  # Durability is not wanted of a cluster that lives for one test run.
  if ! "${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
       -o "-k $dir -c $listen -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null; then
    cat "$dir/server.log" >&2
    exit 1
  fi
  echo "$address user=vesperon dbname=postgres" > "$file"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start FILE [tcp] | stop FILE" >&2
  exit 2
  ;;
esac
