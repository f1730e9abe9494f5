#!/bin/sh
# The match overlays' own pictures at fixed frames of a played exhibition
# (park 3, wind on), in ScreenMode 1 and 2.
#   overlay_images.sh golden MATCHRUN OUT GOLDEN   against the golden pictures
#                                                  (QM_UPDATE_GOLDEN=1 rewrites them)
#   overlay_images.sh window MATCHRUN OUT          the same pictures and screens
#                                                  headless and in a window (Xvfb)
# Run in the game folder.
set -e
what=$1 matchrun=$2 out=$3 golden=$4
frames=20,120,200,360
run() {  # run <dir> <hi-res> [a wrapper such as xvfb-run]
    dir=$1 hr=$2
    shift 2
    mkdir -p "$dir"
    rm -f "$dir"/*.ppm
    "$@" "$matchrun" --quiet --mode 2 --park 3 --wind 1 --hi-res "$hr" --play --frames 420 \
        --overlays "$dir" --shots "$dir" --at $frames > "$dir/log.txt"
    grep -q "match over after" "$dir/log.txt"
}
case $what in
golden)
    for hr in 1 0; do
        mode=$((2 - hr))
        dir="$out/mode$mode"
        run "$dir" $hr
        mkdir -p "$golden/mode$mode"
        if [ "$QM_UPDATE_GOLDEN" = 1 ]; then
            rm -f "$golden/mode$mode"/*.png
            for f in "$dir"/frame_*_role_*.ppm; do
                convert "$f" "$golden/mode$mode/$(basename "${f%.ppm}").png"
            done
            continue
        fi
        count=0
        for g in "$golden/mode$mode"/*.png; do
            new="$dir/$(basename "${g%.png}").ppm"
            [ -f "$new" ] || { echo "mode $mode: $(basename "$g") not shown"; exit 1; }
            convert "$g" ppm:- | cmp -s - "$new" || { echo "mode $mode: $(basename "$g") differs"; exit 1; }
            count=$((count + 1))
        done
        [ $count -gt 0 ] || { echo "no golden pictures in $golden/mode$mode"; exit 1; }
        shown=$(ls "$dir"/frame_*_role_*.ppm | wc -l)
        [ "$shown" -eq $count ] || { echo "mode $mode: $shown overlays shown, $count golden"; exit 1; }
        echo "mode $mode: $count overlay pictures as golden"
    done ;;
window)
    command -v xvfb-run > /dev/null || { echo "no xvfb-run: skipped"; exit 77; }
    for hr in 1 0; do
        SDL_VIDEODRIVER=dummy run "$out/headless$hr" $hr
        # The window system's libraries keep blocks to the end: no leak check in the window.
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_VIDEODRIVER=x11 \
            run "$out/window$hr" $hr xvfb-run -a -s "-screen 0 1024x768x24"
        n=0
        for f in "$out/headless$hr"/*.ppm; do
            cmp -s "$f" "$out/window$hr/$(basename "$f")" || { echo "hi-res $hr: $(basename "$f") differs in the window"; exit 1; }
            n=$((n + 1))
        done
        echo "hi-res $hr: $n pictures the same in a window"
    done ;;
esac
