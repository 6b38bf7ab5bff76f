# Sourced by scripts that need a private X display: start_xvfb [WIDTHxHEIGHT] sets DISPLAY to a
# fresh Xvfb server (software OpenGL through Mesa's llvmpipe) with a screen of that size,
# 1920x1200 unless given; stop_xvfb ends it.
xvfb_pid=""

start_xvfb() {
    local display screen="${1:-1920x1200}"
    for display in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
        Xvfb ":$display" -screen 0 "${screen}x24" +extension GLX -nolisten tcp -noreset \
            >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 1 100); do
            [ -e "/tmp/.X11-unix/X$display" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        if [ -e "/tmp/.X11-unix/X$display" ]; then
            export DISPLAY=":$display"
            export LIBGL_ALWAYS_SOFTWARE=1
            return 0
        fi
    done
    echo "could not start Xvfb" >&2
    return 1
}

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
