#!/bin/sh
# One seeded exhibition played with COMMENTARY off and on, and with the speech
# stream absent and present: the game's generator gives the same draws in the
# same order of play every time. Without speech the two traces are equal frame
# by frame. With speech the play waits for it in real time, so its frames
# differ; the draws are compared by the generator's value at each change of
# seed, count, outs or score.
#   draws_four_ways.sh MATCHRUN OUT SEED third|whole [quiet]
# third: to the first pitch of the fourth inning (or the end, if sooner);
# whole: to game_over. quiet: the two runs without speech only.
set -u
matchrun=$1 out=$2 seed=$3 kind=$4 ways=${5:-four}
mkdir -p "$out"
innings=""
[ "$kind" = third ] && innings="--innings 3"
runs="c0 c1"
[ "$ways" = quiet ] || runs="c0 c1 c0s c1s"
play() {  # play cN[s]: the frames of a run with speech are many, so only its draws are kept
    speech="" trace="$out/$1.trace"
    case $1 in *s) speech=--speech trace="" ;; esac
    c=$(echo "$1" | cut -c2)
    { "$matchrun" --mode 2 --seed "$seed" --play --frames 5000000 $innings --commentary "$c" $speech; echo $? > "$out/$1.rc"; } 2>&1 |
        awk -v draws="$out/$1.draws" -v trace="$trace" -v txt="$out/$1.txt" '
            /^frame / { key = $4 " " $10 " " $12 " " $14
                        if (key != last) { print key > draws; last = key }
                        if (trace != "") print > trace
                        next }
            { print > txt }'
    [ "$(cat "$out/$1.rc")" = 0 ] || { echo "$1: matchrun failed"; tail -5 "$out/$1.txt"; return 1; }
}
rm -f "$out"/*.trace "$out"/*.draws
# The runs with speech take as long as their speech: they go side by side.
pids=""
for r in $runs; do
    play "$r" & pids="$pids $!"
done
failed=0
for p in $pids; do wait "$p" || failed=1; done
[ "$failed" = 0 ] || exit 1
cmp "$out/c0.trace" "$out/c1.trace" || { echo "COMMENTARY off and on: the traces differ"; exit 1; }
for r in $runs; do
    cmp "$out/c0.draws" "$out/$r.draws" || { echo "$r: the draws differ from COMMENTARY off without speech"; exit 1; }
done
draws=$(wc -l < "$out/c0.draws")
[ "$draws" -gt 100 ] || { echo "only $draws draws"; exit 1; }
for r in $runs; do
    inning=$(sed -n 's/^halves [0-9]*, inning \([0-9]*\),.*/\1/p' "$out/$r.txt")
    if [ "$kind" = whole ]; then
        grep -q '^game_over 1' "$out/$r.txt" || { echo "$r: not played to game_over (inning $inning)"; exit 1; }
    elif ! grep -q '^game_over 1' "$out/$r.txt" && [ "${inning:-0}" -lt 4 ]; then
        echo "$r: stopped in inning $inning"; exit 1
    fi
    frames=$(sed -n 's/^match over after \([0-9]*\) frames.*/\1/p' "$out/$r.txt")
    echo "$r: $frames frames"
done
echo "the same $draws draws in $runs (inning $inning)"
