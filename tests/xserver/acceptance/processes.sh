# Servers and clients of the acceptance scripts, each on a free display
# and stopped by its pid.  Sourced; the script sets $work (its artefacts)
# and keeps $failures (the case's failures).
server_pids=()
client_pids=()

stop_clients() {
    local p
    for p in "${client_pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
    for p in "${client_pids[@]}"; do wait "$p" 2>/dev/null; done
    client_pids=()
}
stop_servers() {
    local p
    for p in "${server_pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${server_pids[@]}"; do wait "$p" 2>/dev/null; done
    server_pids=()
}
trap 'stop_clients; stop_servers' EXIT

# start_server NAME PROGRAM ARGS...: on a free display (-displayfd); sets
# display and pid.
start_server() {
    local name=$1 program=$2
    shift 2
    local fdfile=$work/$name.displayfd
    : >"$fdfile"
    # Headless: without a DISPLAY of its own, a server opens no window on one.
    env -u DISPLAY "$program" "$@" -displayfd 3 3>"$fdfile" >"$work/$name.log" 2>&1 &
    pid=$!
    server_pids+=("$pid")
    local i  # up to 20 s: a loaded machine's first start can be slow
    for ((i = 0; i < 400; ++i)); do
        [[ -s $fdfile ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    display=:$(head -n1 "$fdfile")
    [[ $display != : ]]
}

# launch CMD...: a client in the background on $DISPLAY.
launch() {
    "$@" >>"$work/clients.log" 2>&1 &
    client_pids+=("$!")
}
# run CMD...: a client to completion on $DISPLAY; a failure fails the case.
run() {
    "$@" >>"$work/clients.log" 2>&1
    local status=$?
    [[ $status -eq 0 ]] || failures+=("$* failed (exit $status)")
}
# wait_for_windows N: until the root has N mapped children (a launched
# client may not have mapped its window when the screen first looks still);
# up to 20 s, as a client's first start on a fresh machine can be slow.
wait_for_windows() {
    local i
    for i in $(seq 400); do
        [[ $(xwininfo -root -children 2>/dev/null | grep -c '^ *0x') -ge $1 ]] && return 0
        sleep 0.05
    done
    failures+=("fewer than $1 windows appeared")
}
alive_clients() {
    local p
    for p in "${client_pids[@]}"; do
        kill -0 "$p" 2>/dev/null || failures+=("a client exited early (pid $p)")
    done
}
