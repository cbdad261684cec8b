# Sourced by the quillmoor benchmarks: a work folder, the local site on a free
# port with its journal there ($home is its address), a 3-row sample workbook
# ($work/three.xls: a headings row, then rows 2 to 4), and clean-up of both at
# exit. Needs $build; brings bounded() along.
source "$(dirname "${BASH_SOURCE[0]}")/bounded.sh"
work=$(mktemp -d)
site=
cleanup() { [ -n "$site" ] && kill "$site" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
"$build/bin/quillmoor-localsite" --port 0 --journal "$work/journal.jsonl" > "$work/site.out" &
site=$!
for _ in $(seq 50); do grep -q listening "$work/site.out" && break; sleep 0.1; done
home=$(sed -n 's/^listening on //p' "$work/site.out")
[ -n "$home" ] || { echo "bench: the local site did not start within 5 s" >&2; exit 1; }
bounded 60 /usr/bin/python3 quillmoor/sample/make_workbook.py "$work/three.xls"
