#!/bin/sh
# The match overlays' own pictures at fixed frames of three scenes, in
# ScreenMode 1 and 2:
#   play      a played exhibition (park 3, wind on): the batting side's overlays
#   pitching  pitching practice with TUTOR on and a scripted pitch: the pitcher
#             box, the signals, the meter, the pitching help, the radar, a banner
#   derby     the home-run derby's count box
#   innings   an exhibition tied into extra innings, halves retired by the harness:
#             the line score after the top and the bottom of the 12th
#   overlay_images.sh golden MATCHRUN OUT GOLDEN   against the golden pictures in
#                                                  GOLDEN/<scene>/mode<n>
#                                                  (QM_UPDATE_GOLDEN=1 rewrites them)
#   overlay_images.sh window MATCHRUN OUT          the same pictures and screens
#                                                  headless and in a window (Xvfb)
# Run in the game folder.
set -e
what=$1 matchrun=$2 out=$3 golden=$4
scenes="play pitching derby innings"
scene_args() {
    case $1 in
    play) echo "--mode 2 --park 3 --wind 1 --play --frames 2630 --at 20,120,200,2600" ;;
    pitching)  # the pitch chosen, the target set, the power held over 13 polls, the accuracy
        power=$(seq -s, -f '%g:pitch' 180 192)
        echo "--mode 6 --tutor 1 --frames 300 --script 100:up,140:pitch,$power,205:pitch" \
             "--at 4,20,104,120,190,202,270,285" ;;
    derby) echo "--mode 4 --frames 40 --at 20" ;;
    innings) echo "--mode 2 --retire-halves 20 --runs 1,1,0,0,0,0,2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1" \
                  "--frames 2880 --at 2750,2870" ;;
    esac
}
run() {  # run <scene> <dir> <hi-res> [a wrapper such as xvfb-run]
    scene=$1 dir=$2 hr=$3
    shift 3
    mkdir -p "$dir"
    rm -f "$dir"/*.ppm
    # shellcheck disable=SC2046
    "$@" "$matchrun" --quiet --hi-res "$hr" $(scene_args "$scene") --overlays "$dir" --shots "$dir" > "$dir/log.txt"
    grep -q "match over after" "$dir/log.txt"
}
case $what in
golden)
    for scene in $scenes; do
        for hr in 1 0; do
            mode=$((2 - hr))
            dir="$out/$scene/mode$mode"
            want="$golden/$scene/mode$mode"
            run "$scene" "$dir" $hr
            mkdir -p "$want"
            if [ "$QM_UPDATE_GOLDEN" = 1 ]; then
                rm -f "$want"/*.png
                for f in "$dir"/frame_*_role_*.ppm; do
                    convert "$f" -define png:exclude-chunks=date,time "$want/$(basename "${f%.ppm}").png"
                done
                continue
            fi
            count=0
            for g in "$want"/*.png; do
                new="$dir/$(basename "${g%.png}").ppm"
                [ -f "$new" ] || { echo "$scene mode $mode: $(basename "$g") not shown"; exit 1; }
                convert "$g" ppm:- | cmp -s - "$new" || { echo "$scene mode $mode: $(basename "$g") differs"; exit 1; }
                count=$((count + 1))
            done
            [ $count -gt 0 ] || { echo "no golden pictures in $want"; exit 1; }
            shown=$(ls "$dir"/frame_*_role_*.ppm | wc -l)
            [ "$shown" -eq $count ] || { echo "$scene mode $mode: $shown overlays shown, $count golden"; exit 1; }
            echo "$scene mode $mode: $count overlay pictures as golden"
        done
    done ;;
window)
    command -v xvfb-run > /dev/null || { echo "no xvfb-run: skipped"; exit 77; }
    for scene in $scenes; do
        for hr in 1 0; do
            SDL_VIDEODRIVER=dummy run "$scene" "$out/$scene/headless$hr" $hr
            # The window system's libraries keep blocks to the end: no leak check in the window.
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_VIDEODRIVER=x11 \
                run "$scene" "$out/$scene/window$hr" $hr xvfb-run -a -s "-screen 0 1024x768x24"
            n=0
            for f in "$out/$scene/headless$hr"/*.ppm; do
                cmp -s "$f" "$out/$scene/window$hr/$(basename "$f")" ||
                    { echo "$scene hi-res $hr: $(basename "$f") differs in the window"; exit 1; }
                n=$((n + 1))
            done
            echo "$scene hi-res $hr: $n pictures the same in a window"
        done
    done ;;
esac
