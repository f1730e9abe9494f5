#!/bin/sh
# Screens of the pause menus and the instant-replay viewer in a real window
# (Xvfb): each scenario plays an exhibition (or the mode given) through a
# script of presses, checks how the match ended and keeps the screens at the
# frames given as PNG pictures in OUT/<scenario>/.
#   pause_shots.sh MATCHRUN OUT
# Run in the game folder.
set -e
matchrun=$1 out=$2
command -v xvfb-run > /dev/null || { echo "no xvfb-run: skipped"; exit 77; }
select=0x20000 ask_quit=0x80000000
# In a window the menu cursor's stick jumps move the window system's mouse too,
# so the scenarios that move it give the headless pictures pixel for pixel.
shoot() {  # shoot <window|headless> <name> <frames> <expected end> matchrun arguments...
    where=$1 name=$2 at=$3 expect=$4
    shift 4
    dir="$out/$name"
    mkdir -p "$dir"
    rm -f "$dir"/*.ppm "$dir"/*.png
    if [ "$where" = pointer ]; then
        # The window system's mouse sweeps over the panel while the match runs.
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_VIDEODRIVER=x11 \
            xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
                "$@" & run=$!
                i=0
                while kill -0 $run 2> /dev/null; do
                    i=$((i + 1)); xdotool mousemove $((300 + i % 40 * 3)) $((250 + i % 10)) 2> /dev/null; sleep 0.1
                done
                wait $run' sh "$matchrun" --quiet "$@" --shots "$dir" --at "$at" > "$dir/log.txt"
    elif [ "$where" = window ]; then
        # The window system's libraries keep blocks to the end: no leak check in the window.
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_VIDEODRIVER=x11 \
            xvfb-run -a -s "-screen 0 1024x768x24" "$matchrun" --quiet "$@" --shots "$dir" --at "$at" > "$dir/log.txt"
    else
        SDL_VIDEODRIVER=dummy "$matchrun" --quiet "$@" --shots "$dir" --at "$at" > "$dir/log.txt"
    fi
    grep -q "$expect" "$dir/log.txt" || { echo "$name: not \"$expect\""; cat "$dir/log.txt"; exit 1; }
    for f in "$dir"/*.ppm; do
        [ -f "$f" ] || { echo "$name: no screens"; exit 1; }
        convert "$f" "${f%.ppm}.png" && rm "$f"
    done
    echo "$name: $(ls "$dir"/*.png | wc -l) screens"
}
left="next return_to_main_menu_after_quit"
shoot window full 105,112 "$left" --mode 2 --script "100:pause,140:pause" --frames 160
shoot window during_play 14,20 "$left" --mode 2 --script "10:pause,40:pause" --frames 60
# The first press takes the derby panel away.
shoot window derby 145,152 "$left" --mode 4 --script "100:pause,140:pause,180:pause" --frames 200
shoot window practice 105,112 "$left" --mode 5 --script "100:pause,140:pause" --frames 160
# The mouse pointer over the paused match.
if command -v xdotool > /dev/null; then
    shoot pointer pointer 130,170 "$left" --mode 2 --script "100:pause,200:pause" --frames 220
fi
shoot window player_two 105,112 "$left" --mode 2 --humans 2 --second-pad --script "100:pause2@2,140:pause2@2" --frames 160
# QUIT GAME, then QUIT GAME again: the match is over.
shoot window quit_game 110,122,126 "next return_to_main_menu," --mode 2 \
    --script "100:pause,108:down,112:$select,120:down,124:$select" --frames 200
# The quit button: CONTINUE or QUIT, then ABANDON GAME: YES.
shoot window quit_chain 112,118,130 "$left" --mode 2 \
    --script "100:pause,108:$ask_quit,116:down,120:$select,128:down,132:$select" --frames 200
# MANAGERS BOOK and OPTIONS: the 2D screen, left with the leave button; the 3D
# view is built again without the loading picture and the match ends.
shoot window managers_book 110,130,159,161 "$left" --mode 2 --script "100:pause,108:up,112:up,116:$select" --frames 160
# The same jumps headless: the window's pictures are these.
shoot headless managers_book_headless 110,130,159,161 "$left" --mode 2 --script "100:pause,108:up,112:up,116:$select" --frames 160
for f in "$out"/managers_book_headless/*.png; do
    w="$out/managers_book/$(basename "$f")"
    [ "$(compare -metric AE "$f" "$w" null: 2>&1)" = 0 ] ||
        { echo "managers_book: $(basename "$f") differs in the window"; exit 1; }
done
# OPTIONS' back button (the options menu's back item) returns to the match.
shoot window options 110,130,150,170,190 "$left" --mode 2 --script "100:pause,108:up,116:$select,140:0x40000000" --frames 200
# With QM_REPLAY_SHOTS=1 also the instant-replay viewer on the play that seed 3
# holds at frame 3674 (poll 3968; a change of play moves it): the bar at the
# newest frame, fast wind back to the oldest with each control hot on the way,
# a step forward, then the leave control; play goes on.
if [ "$QM_REPLAY_SHOTS" = 1 ]; then
    shoot headless replay_viewer 3700,3725,3800,3815,3825,3850,3862,3870,3882,3890,3905 "$left" --mode 2 --seed 3 \
        --play --frames 3960 --script "3972:pause,3980:down,3984:$select,4100:left,4104:left,4108:left,4112:left,\
4116:$select,4150:right,4154:$select,4160:right,4164:right,4168:right,4172:right,4176:$select,4180:$select,\
4190:left,4194:left,4198:$select"
fi
