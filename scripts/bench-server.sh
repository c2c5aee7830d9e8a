#!/usr/bin/env bash
# make bench-server: the score server's figures, side by side in one run (docs/server.md).
#
#   scripts/bench-server.sh [submissions] [verified-runs]      (default 10000 and 2000)
#
# 1. Accepted submissions a second on one web process (SQLite), from 200 clients at once, and the
#    latency's median and p99; the database's size per run.
# 2. Verified runs a second and hours of play verified a second with 1, 2 and 4 workers in one
#    worker process, on SQLite and on a private PostgreSQL cluster (initdb and pg_ctl, as nobody
#    when run as root; left out when PostgreSQL is missing).
# 3. What verifying an hour of play costs in the server against `zolbarix --verify` of the same
#    runs one after the other.
# The runs are recorded first by the project's scripted player (goldenreplays --runs), one game
# of its own seed and length each (300 to 9,300 frames of play), as many as the larger count.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ZOLBARIX_BUILD:-$ROOT/build}
SUBMISSIONS=${1:-10000}
VERIFIED=${2:-2000}
JOBS=${JOBS:-6}
cmake --build "$BUILD" -j "$JOBS" --target zolbarix zolbarix_server server_load goldenreplays wad >/dev/null
SERVER=$BUILD/run/zolbarix-server GAME=$BUILD/run/zolbarix LOAD=$BUILD/bench/server_load
PG=/usr/lib/postgresql/15/bin
work=$(mktemp -d)
chmod 755 "$work"
as_user=()
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [[ -d $work/pg ]] && "${as_user[@]}" "$PG/pg_ctl" -D "$work/pg" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
user_args=()
if ((EUID == 0)); then
  chown nobody "$work"
  user_args=(--user nobody)
  as_user=(runuser -u nobody --)
fi

# Starts the server with ARGS; sets pid and url.
start() {
  "$SERVER" "$@" "${user_args[@]}" >"$work/out" 2>>"$work/log" &
  pid=$!
  for _ in $(seq 200); do
    grep -q 'listening\|verifying' "$work/out" 2>/dev/null && break
    sleep 0.05
  done
  local port
  port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/out" | grep -o '[0-9]*$' || true)
  [[ -n $port ]] && url=http://127.0.0.1:$port
  return 0
}
stop() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# The runs, recorded by JOBS processes side by side; runs.txt: "run-NNNNN.zxr: F frames, B bytes".
RUNS=$((SUBMISSIONS > VERIFIED ? SUBMISSIONS : VERIFIED))
mkdir -p "$work/runs"
(
  cd "$work"
  share=$(((RUNS + JOBS - 1) / JOBS))
  for ((first = 0; first < RUNS; first += share)); do
    "$BUILD/tools/goldenreplays" --runs "$BUILD/run/ZOLBA_PC.WAD" "$work/runs" "$first" \
      $((first + share > RUNS ? RUNS - first : share)) >"$work/runs-$first.txt" &
  done
  wait
)
cat "$work"/runs-*.txt | sort >"$work/runs.txt"
cp "$BUILD/run/ZOLBA_PC.WAD" "$work/"
# The mean frames and bytes of the first N runs (the ones a phase sends).
mean_of() { head -n "$1" "$work/runs.txt" | awk -v field="$2" '{ s += $field } END { printf "%d", s / NR }'; }
echo "recorded $RUNS runs: $(mean_of "$RUNS" 2) frames and $(mean_of "$RUNS" 4) bytes on average"

echo "== submissions: one web process on SQLite, 200 clients"
start --db "$work/submit.db" --role web --port 0 --rate 0 --max-connections 4000
"$LOAD" submit "$url" "$SUBMISSIONS" 200 "$work/runs"
stop
bytes=$(du -cb "$work"/submit.db* | tail -1 | cut -f1)
echo "database: $bytes bytes for $SUBMISSIONS runs, $((bytes / SUBMISSIONS)) bytes a run (the runs themselves: $(mean_of "$SUBMISSIONS" 4) bytes on average)"

postgres=
if [[ -x $PG/initdb ]] && { ((EUID != 0)) || command -v runuser >/dev/null; }; then
  mkdir -p "$work/pg" "$work/pgsock"
  ((EUID == 0)) && chown nobody "$work/pg" "$work/pgsock"
  chmod 700 "$work/pg"
  "${as_user[@]}" "$PG/initdb" -D "$work/pg" -A trust -U zolbarix --no-sync >/dev/null
  "${as_user[@]}" "$PG/pg_ctl" -D "$work/pg" -l "$work/pg/log" -w -o "-k $work/pgsock -c listen_addresses='' -c max_connections=300" start >/dev/null
  postgres="postgresql:///postgres?host=$work/pgsock&user=zolbarix"
fi

mean_frames=$(mean_of "$VERIFIED" 2)
echo "== verification: $VERIFIED runs of $mean_frames frames on average"
n=0
for backend in sqlite postgresql; do
  for workers in 1 2 4; do
    n=$((n + 1))
    if [[ $backend == sqlite ]]; then
      db=$work/verify$n.db
    else
      [[ -n $postgres ]] || { echo "postgresql: left out (no PostgreSQL 15 here)"; break; }
      psql_db=bench$n
      "${as_user[@]}" "$PG/../bin/psql" -q -h "$work/pgsock" -U zolbarix -d postgres -c "CREATE DATABASE $psql_db" 2>/dev/null ||
        /usr/bin/psql -q -h "$work/pgsock" -U zolbarix -d postgres -c "CREATE DATABASE $psql_db"
      db="postgresql:///$psql_db?host=$work/pgsock&user=zolbarix"
    fi
    start --db "$db" --role web --port 0 --rate 0
    web=$pid weburl=$url
    "$LOAD" submit "$weburl" "$VERIFIED" 50 "$work/runs" >/dev/null
    start --db "$db" --role worker --workers "$workers" --work-dir "$work"
    seconds=$("$LOAD" await "$weburl" "$VERIFIED")
    stop
    pid=$web
    stop
    awk -v b="$backend" -v w="$workers" -v s="$seconds" -v n="$VERIFIED" -v f="$mean_frames" 'BEGIN {
      hours = n * f / 225000.0
      printf "%-10s %d worker(s): %.1f runs a second, %.2f hours of play a second (%.0f s a run... %.2f s an hour of play)\n",
             b, w, n / s, hours / s, 0, s / hours }' | sed 's/ (0 s a run\.\.\. / (/'
    [[ $workers == 1 && $backend == sqlite ]] && one_worker_hour=$(awk -v s="$seconds" -v n="$VERIFIED" -v f="$mean_frames" 'BEGIN { print s / (n * f / 225000.0) }')
  done
done

echo "== zolbarix --verify of the same runs, one after the other"
mapfile -t verify_runs < <(head -n $((VERIFIED / 4)) "$work/runs.txt" | cut -d: -f1)
start_verify=$(date +%s.%N)
for r in "${verify_runs[@]}"; do (cd "$work" && "$GAME" --verify "runs/$r" >/dev/null); done
end_verify=$(date +%s.%N)
awk -v a="$start_verify" -v b="$end_verify" -v n="${#verify_runs[@]}" -v f="$(mean_of $((VERIFIED / 4)) 2)" -v one="$one_worker_hour" 'BEGIN {
  hour = (b - a) / (n * f / 225000.0)
  printf "--verify: %.2f s an hour of play; one worker of the server: %.2f s (%+.0f %%)\n", hour, one, (one / hour - 1) * 100 }'
