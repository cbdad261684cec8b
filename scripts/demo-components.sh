#!/usr/bin/env bash
# Shows the two components at work through their commands (after a release build).
set -euo pipefail
cd "$(dirname "$0")/.."

tessel=build/release/bin/tessel
echo "== tessel number-to-text 1234567 21 -40"
"$tessel" number-to-text 1234567 21 -40
echo "== tessel proper 'hELLO wORLD'"
"$tessel" proper 'hELLO wORLD'
echo "== tessel center-pos 'Sales Report' 80"
"$tessel" center-pos 'Sales Report' 80
echo "== tessel allow-phone 45"
"$tessel" allow-phone 45

# Quarto against SQLite, in an ODBC configuration of its own that goes afterwards.
quarto=$PWD/build/release/bin/quarto
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
cp /etc/odbcinst.ini "$demo/"
export ODBCSYSINI=$demo ODBCINI=$demo/odbc.ini
echo "== quarto register-driver SQLite3 --as 0"
"$quarto" register-driver SQLite3 --as 0
echo "== quarto create-dsn Books 0 books.db $demo/"
"$quarto" create-dsn Books 0 books.db "$demo/"
"$quarto" exec Books "CREATE TABLE book (id INTEGER PRIMARY KEY, title TEXT)"
"$quarto" exec --transaction Books "INSERT INTO book VALUES (1, 'Kim'), (2, 'Emma')"
echo "== quarto query Books 'SELECT id, title FROM book ORDER BY id'"
"$quarto" query Books "SELECT id, title FROM book ORDER BY id"
