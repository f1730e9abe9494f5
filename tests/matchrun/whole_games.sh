#!/bin/sh
# Exhibitions played by the scripted pad against the computer, one seed each.
#   whole_games.sh MATCHRUN OUT whole|third SEED...
# whole: every game reaches game_over and posts its result; third: every game
# plays past the third inning (or is decided in it). Each game's line score
# agrees with its box, each side scores 0-15 runs and no at-bat lasts above 15
# pitches. With three or more whole games, the computer's pitches over all of
# them are 55-70 % strikes and most games see a pitching change.
set -u
matchrun=$1 out=$2 kind=$3
shift 3
mkdir -p "$out"
failed=0
pitches=0 balls=0 changes=0 games=0
for seed in "$@"; do
    log="$out/seed_$seed.txt"
    if [ "$kind" = third ]; then
        "$matchrun" --quiet --mode 2 --seed "$seed" --play --frames 60000 --innings 3 > "$log" 2>&1
    else
        "$matchrun" --quiet --mode 2 --seed "$seed" --play --frames 60000 > "$log" 2>&1
    fi
    summary=$(grep '^game_over ' "$log")
    tally=$(grep '^pitches side 0 ' "$log")
    if [ -z "$summary" ] || [ -z "$tally" ]; then
        echo "seed $seed: no summary"; failed=1; continue
    fi
    # game_over G; runs A-B, box runs C-D; hits E-F, box hits G-H; pitchers P-Q; longest at-bat L pitches
    set -- $(echo "$summary" | tr -c '0-9\n' ' ')
    decided=$1 r0=$2 r1=$3 br0=$4 br1=$5 h0=$6 h1=$7 bh0=$8 bh1=$9
    shift 9
    p0=$1 p1=$2 longest=$3
    inning=$(sed -n 's/^halves [0-9]*, inning \([0-9]*\),.*/\1/p' "$log")
    if [ "$kind" = whole ]; then
        if [ "$decided" != 1 ] || ! grep -q 'posted 1 (mode 2)' "$log"; then
            echo "seed $seed: not played to game_over (inning $inning)"; failed=1
        fi
    elif [ "$decided" != 1 ] && [ "${inning:-0}" -lt 4 ]; then
        echo "seed $seed: stopped in inning $inning"; failed=1
    fi
    if [ "$r0" != "$br0" ] || [ "$r1" != "$br1" ] || [ "$h0" != "$bh0" ] || [ "$h1" != "$bh1" ]; then
        echo "seed $seed: line score and box differ: $summary"; failed=1
    fi
    if [ "$r0" -gt 15 ] || [ "$r1" -gt 15 ]; then echo "seed $seed: runs $r0-$r1"; failed=1; fi
    if [ "$longest" -gt 15 ]; then echo "seed $seed: an at-bat of $longest pitches"; failed=1; fi
    # pitches side 0 N (B balls), side 1 M (C balls); ...: side 1 is the computer's pitching
    set -- $(echo "$tally" | tr -c '0-9\n' ' ')
    computer=$5 computer_balls=$6
    pitches=$((pitches + computer)) balls=$((balls + computer_balls))
    if [ "$p0" -gt 1 ] || [ "$p1" -gt 1 ]; then changes=$((changes + 1)); fi
    games=$((games + 1))
    echo "seed $seed: inning $inning; $summary; computer $computer pitches, $computer_balls balls"
done
if [ "$kind" = whole ] && [ "$games" -ge 3 ]; then
    strikes=$((pitches - balls))
    share=$((pitches > 0 ? strikes * 100 / pitches : 0))
    echo "the computer threw $strikes strikes in $pitches pitches ($share %); pitching changes in $changes of $games games"
    if [ "$share" -lt 55 ] || [ "$share" -gt 70 ]; then echo "strikes outside 55-70 %"; failed=1; fi
    if [ $((changes * 2)) -le "$games" ]; then echo "pitching changes in too few games"; failed=1; fi
fi
exit $failed
