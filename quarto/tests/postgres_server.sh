#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL server of the postgres-labelled
# tests: a fresh cluster in a temporary folder, run by a non-root user,
# listening on 127.0.0.1 on a free port, with a random password.
#
# Usage: postgres_server.sh start|stop STATE_FOLDER
# STATE_FOLDER receives "port", "user", "password" and "data" (the cluster's folder).
set -euo pipefail

action=${1:?start or stop}
state=${2:?state folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$bin" ] || { echo "no PostgreSQL server installed" >&2; exit 1; }

server_user() {
  if [ "$(id -u)" -ne 0 ]; then
    id -un
  elif id postgres >/dev/null 2>&1; then
    echo postgres
  else
    id quarto-test >/dev/null 2>&1 ||
      useradd --system --no-create-home --shell /usr/sbin/nologin quarto-test
    echo quarto-test
  fi
}

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  [ -f "$state/data" ] || return 0
  local data
  data=$(cat "$state/data")
  user=$(stat -c %U "$data")
  if [ -f "$data/cluster/postmaster.pid" ]; then
    as_server "$bin/pg_ctl" -D "$data/cluster" -m immediate -w -t 20 stop >/dev/null || true
  fi
  rm -rf "$data"
  rm -f "$state/data"
}

case $action in
start)
  mkdir -p "$state"
  stop_server # a server left over from an interrupted run
  user=$(server_user)
  data=$(mktemp -d /tmp/quarto-postgres.XXXXXX)
  echo "$data" > "$state/data"
  chown "$user" "$data"
  trap 'echo "start failed; server log:" >&2; cat "$data/server.log" >&2 2>/dev/null; stop_server' ERR
  password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
  umask 077
  printf '%s\n' "$password" > "$data/password"
  chown "$user" "$data/password"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  as_server "$bin/initdb" --no-sync -D "$data/cluster" -U quarto --pwfile="$data/password" \
    -A scram-sha-256 >"$data/initdb.log"
  as_server "$bin/pg_ctl" -D "$data/cluster" -l "$data/server.log" -w -t 30 \
    -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
  printf '%s\n' "$port" > "$state/port"
  printf 'quarto\n' > "$state/user"
  printf '%s\n' "$password" > "$state/password"
  echo "PostgreSQL on 127.0.0.1:$port in $data"
  ;;
stop)
  stop_server
  rm -f "$state/port" "$state/user" "$state/password"
  ;;
*)
  echo "usage: $0 start|stop STATE_FOLDER" >&2
  exit 2
  ;;
esac
