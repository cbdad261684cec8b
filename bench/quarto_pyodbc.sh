#!/usr/bin/env bash
# The figure a user would compare with: Debian's python3-pyodbc doing the same
# single-row inserts, one transaction each, on a SQLite file, next to
# ExecuteCmd(sql, 0) from bench_quarto_inserts. The two run one after the
# other, so disk noise is not shared as in bench_quarto_inserts itself.
# Usage: bench/quarto_pyodbc.sh [build dir]   (default build/release; INSERTS=N, default 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
inserts=${INSERTS:-10000}
driver=$(ls /usr/lib/*/odbc/libsqlite3odbc.so | head -1)
source bench/bounded.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[SQLite3]\nDriver=%s\n' "$driver" > "$work/odbcinst.ini"
export ODBCSYSINI=$work ODBCINI=$work/odbc.ini

# With the disk's flush in the loop an insert takes up to 5 ms here.
quarto=$(bounded 900 "$build/bin/bench_quarto_inserts" --inserts "$inserts" --only-quarto)
echo "$quarto"
pyodbc=$(bounded 900 /usr/bin/python3 - "$work" "$inserts" <<'PY'
import sys, time
import pyodbc

folder, inserts = sys.argv[1], int(sys.argv[2])
for label, sync in (("synchronous=OFF", ";SyncPragma=OFF"), ("driver default", "")):
    connection = pyodbc.connect(f"Driver=SQLite3;Database={folder}/py-{label}.db{sync}",
                                autocommit=False)
    cursor = connection.cursor()
    cursor.execute("CREATE TABLE through_pyodbc (id INTEGER, name TEXT)")
    connection.commit()
    start = time.perf_counter()
    for row in range(1, inserts + 1):
        cursor.execute(f"INSERT INTO through_pyodbc (id, name) VALUES ({row}, 'row {row}')")
        connection.commit()
    elapsed = time.perf_counter() - start
    print(f"{label:<20} pyodbc     {elapsed / inserts * 1e6:9.1f} us/insert")
    connection.close()
PY
)
echo "$pyodbc"
for label in "synchronous=OFF" "driver default"; do
  ours=$(grep -F "$label" <<<"$quarto" | awk '{print $(NF-1)}')
  theirs=$(grep -F "$label" <<<"$pyodbc" | awk '{print $(NF-1)}')
  /usr/bin/python3 -c "print(f'{\"$label\":<20} pyodbc / ExecuteCmd = {$theirs / $ours:.3f}')"
done
