#!/bin/sh
# One seeded exhibition played twice, COMMENTARY off and on (matchrun runs
# without the speech stream unless told): the game's generator gives the same
# trace frame by frame, so the commentary draws nothing from it.
#   commentary_draws.sh MATCHRUN OUT SEED third|whole
# third: to the first pitch of the fourth inning (or the end, if sooner);
# whole: to game_over.
set -u
matchrun=$1 out=$2 seed=$3 kind=$4
mkdir -p "$out"
innings=""
[ "$kind" = third ] && innings="--innings 3"
for c in 0 1; do
    "$matchrun" --mode 2 --seed "$seed" --play --frames 60000 $innings --commentary $c > "$out/run$c.txt" 2>&1 ||
        { echo "COMMENTARY $c: matchrun failed"; tail -5 "$out/run$c.txt"; exit 1; }
    grep '^frame ' "$out/run$c.txt" > "$out/trace$c.txt"
done
cmp "$out/trace0.txt" "$out/trace1.txt" || { echo "the traces differ"; exit 1; }
draws=$(awk '{print $4}' "$out/trace1.txt" | uniq | wc -l)
[ "$draws" -gt 100 ] || { echo "only $draws draws"; exit 1; }
inning=$(sed -n 's/^halves [0-9]*, inning \([0-9]*\),.*/\1/p' "$out/run1.txt")
if [ "$kind" = whole ]; then
    grep -q '^game_over 1' "$out/run1.txt" || { echo "not played to game_over (inning $inning)"; exit 1; }
elif ! grep -q '^game_over 1' "$out/run1.txt" && [ "${inning:-0}" -lt 4 ]; then
    echo "stopped in inning $inning"; exit 1
fi
echo "the same $(wc -l < "$out/trace1.txt") frames and $draws draws with COMMENTARY off and on (inning $inning)"
