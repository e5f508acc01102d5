#!/usr/bin/env bash
# The lab both operator tours drive (run_e2e.sh, tests/windows/run_windows_e2e.sh):
# four simulated devices, both modes on both subnets. Source it after
# scripts/lab.sh.
#   tour_lab_up LAB DEVSIM OUT [PATH...]
# brings the lab up and sets the lab.sh env variables; however the script ends
# it copies the devices' logs and state dumps into OUT, takes the lab down and
# removes the PATHs.
tour_lab_up() {
    TOUR_LAB=$1 TOUR_OUT=$3
    TOUR_REMOVE=("${@:4}")
    trap tour_lab_finish EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    orvel_lab_up "$TOUR_LAB" --devsim "$2" \
        --device "ip=10.10.1.21/24,mode=settings,mac=02:00:00:00:01:21,can=500" \
        --device "ip=10.10.1.22/24,mode=app,mac=02:00:00:00:01:22,can=250" \
        --device "ip=10.10.2.31/24,mode=settings,mac=02:00:00:00:02:31,can=1000" \
        --device "ip=10.10.2.32/24,mode=app,mac=02:00:00:00:02:32,can=100"
    eval "$(orvel_lab_env "$TOUR_LAB")"
}

tour_lab_finish() {
    local rc=$?
    [ -n "${ORVEL_LAB_DIR:-}" ] && cp "$ORVEL_LAB_DIR"/d*.log "$ORVEL_LAB_DIR"/d*.state "$TOUR_OUT"/ 2>/dev/null
    orvel_lab_down "$TOUR_LAB" --purge || true
    [ ${#TOUR_REMOVE[@]} -eq 0 ] || rm -rf "${TOUR_REMOVE[@]}"
    exit "$rc"
}
