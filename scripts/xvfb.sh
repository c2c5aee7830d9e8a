# Sourced by the scripts that need an X server of their own: the end-to-end and Windows tests,
# the cost measurements and the browser benchmark.
#
#   start_own_xvfb FOLDER SCREEN [Xvfb options...]
#
# Starts Xvfb with a SCREEN (WIDTHxHEIGHT) of 24 bits on a free display number of its own
# choosing, which it writes to FOLDER/display (its messages go to FOLDER/xvfb.log), waits up to
# 10 s for that number, and exports DISPLAY (with XAUTHORITY unset). XVFB_PID is its process, set
# also when it fails. Returns 1 when no display number came (FOLDER/xvfb.log says why).
start_own_xvfb() {
  local folder=$1 screen=$2
  shift 2
  rm -f "$folder/display"
  Xvfb -displayfd 3 "$@" -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$folder/display" \
    2>"$folder/xvfb.log" &
  XVFB_PID=$!
  local _
  for _ in $(seq 200); do
    [[ -s $folder/display ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || return 1
    sleep 0.05
  done
  [[ -s $folder/display ]] || return 1
  export DISPLAY=":$(tr -dc 0-9 <"$folder/display")"
  unset XAUTHORITY
}
