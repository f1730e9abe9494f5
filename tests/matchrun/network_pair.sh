#!/bin/sh
# Two matchrun processes on 127.0.0.1 play one network game through CREATE and
# JOIN; a third machine is refused. Run in the game folder: network_pair.sh MATCHRUN FRAMES
set -u
MATCHRUN=$1
FRAMES=$2
OUT=$(mktemp -d)
trap 'kill $CREATOR 2>/dev/null; rm -rf "$OUT"' EXIT
export QM_DPLAY_ADDRESS=127.0.0.1
# Below net_pair.sh's ports and the range the system hands out for port 0.
export QM_DPLAY_PORT=$((12000 + $$ % 8000))
timeout 150 "$MATCHRUN" --net create --play --team1 3 --seed 0x1234 --frames "$FRAMES" > "$OUT/c" 2>&1 &
CREATOR=$!
sleep 1
timeout 150 "$MATCHRUN" --net join --play --team1 9 --frames 100000 > "$OUT/j" 2>&1 &
JOINER=$!
sleep 2
timeout 120 "$MATCHRUN" --net join --frames 100 > "$OUT/t" 2>&1
echo "third machine: exit $?, $(grep -o "Couldn't join game (too many players?)" "$OUT/t")"
wait $CREATOR $JOINER
grep "^match over\|^back at" "$OUT/c" | sed 's/^/creator: /'
grep "^match over\|^back at" "$OUT/j" | sed 's/^/joiner: /'
grep "^frame" "$OUT/c" > "$OUT/cf"
grep "^frame" "$OUT/j" > "$OUT/jf"
if [ -s "$OUT/cf" ] && cmp -s "$OUT/cf" "$OUT/jf"; then echo "the same $(wc -l < "$OUT/cf") frames on both"; fi
