# Sourced by the benchmark scripts. `bounded SECONDS COMMAND...` runs COMMAND
# (and whatever it starts in its process group) for at most SECONDS: a program
# that hangs fails the benchmark, naming it, instead of hanging it. Any other
# failure is named too, with its exit status.
bounded() {
  local limit=$1 status=0
  shift
  timeout --kill-after=10 "$limit" "$@" || status=$?
  case $status in
  0) ;;
  124 | 137) echo "bench: $(basename "$1") did not end within $limit s" >&2 ;;
  *) echo "bench: $(basename "$1") failed (exit $status)" >&2 ;;
  esac
  return "$status"
}
