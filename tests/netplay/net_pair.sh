#!/bin/sh
# Network games of two matchrun processes on 127.0.0.1, the joiner's datagrams
# through udp_relay. Run in the game folder:
#   net_pair.sh MATCHRUN RELAY faults|pause|quit|speech|bad|third-inning|whole-game
set -u
MATCHRUN=$1
RELAY=$2
CASE=$3
OUT=$(mktemp -d)
RELAY_PID=
trap '[ -n "$RELAY_PID" ] && kill $RELAY_PID 2>/dev/null; rm -rf "$OUT"' EXIT
export QM_DPLAY_ADDRESS=127.0.0.1
# Ten ports a run of this script, apart from a script started beside it, and
# below the range the system hands out for port 0.
BASE=$((20000 + $$ % 1200 * 10))
RUN=0
LIMIT=150  # seconds a process may take

# pair NAME RELAY_ARGS|none CREATOR_ARGS JOINER_ARGS: the outputs in $OUT/NAME.c
# and NAME.j, their traces in NAME.cf and NAME.jf.
pair() {
  RUN=$((RUN + 1))
  port=$((BASE + RUN))
  joiner_port=$port
  if [ "$2" != none ]; then
    "$RELAY" $port $2 > "$OUT/$1.r" &
    RELAY_PID=$!
    for i in 1 2 3 4 5 6 7 8 9 10; do grep -q "^port" "$OUT/$1.r" 2>/dev/null && break; sleep 0.2; done
    joiner_port=$(sed -n 's/^port //p' "$OUT/$1.r")
  fi
  QM_DPLAY_PORT=$port timeout $LIMIT "$MATCHRUN" --net create $3 > "$OUT/$1.c" 2>&1 &
  creator=$!
  sleep 1
  QM_DPLAY_PORT=$joiner_port timeout $LIMIT "$MATCHRUN" --net join $4 > "$OUT/$1.j" 2>&1
  wait $creator
  if [ -n "$RELAY_PID" ]; then kill $RELAY_PID 2>/dev/null; wait $RELAY_PID 2>/dev/null; RELAY_PID=; fi
  grep "^frame" "$OUT/$1.c" > "$OUT/$1.cf"
  grep "^frame" "$OUT/$1.j" > "$OUT/$1.jf"
  grep "^match over" "$OUT/$1.c" | sed "s/^/$1: creator: /"
  grep "^match over" "$OUT/$1.j" | sed "s/^/$1: joiner: /"
}

# "the same N frames on both" when the two traces agree. The creator's leave
# waits for an odd poll, so one side may hold one frame more at the end: the
# frames before the shorter trace's last are compared.
same() {
  c=$(wc -l < "$OUT/$1.cf")
  j=$(wc -l < "$OUT/$1.jf")
  n=$((c < j ? c - 1 : j - 1))
  head -n "$n" "$OUT/$1.cf" > "$OUT/$1.cf.same"
  head -n "$n" "$OUT/$1.jf" > "$OUT/$1.jf.same"
  if [ "$n" -gt 0 ] && [ $((c - j)) -le 1 ] && [ $((j - c)) -le 1 ] && cmp -s "$OUT/$1.cf.same" "$OUT/$1.jf.same"; then
    printf "%s: the same %s frames on both" "$1" "$n"
  else
    printf "%s: the traces differ" "$1"
  fi
}

# The frames before the creator's leave (which waits for an odd poll) as the clean run's.
as_clean() {
  for side in cf jf; do
    head -n "$2" "$OUT/$1.$side" > "$OUT/$1.$side.head"
    head -n "$2" "$OUT/clean.$side" > "$OUT/clean.$side.head"
    if [ "$(wc -l < "$OUT/clean.$side.head")" -ne "$2" ] || ! cmp -s "$OUT/$1.$side.head" "$OUT/clean.$side.head"; then
      echo "$1: not as the clean run"
      return
    fi
  done
  echo "$1: as the clean run"
}

pauses() { sed -n 's/.*pauses \([0-9]*\)$/\1/p' "$OUT/$1"; }

# Both matches ended before the creator's leave, each going back to the network menu.
ended_early() {
  for side in c j; do
    n=$(sed -n 's/^match over after \([0-9]*\) frames: next return_to_network_menu.*/\1/p' "$OUT/$1.$side")
    if [ -z "$n" ] || [ "$n" -ge 250 ]; then echo "$1: not ended on both"; return; fi
  done
  printf "%s: both at the network menu" "$1"
  grep "^pop-up message" "$OUT/$1.j" | sed "s/^pop-up message/, joiner's pop-up/" | tr -d '\r\n'
  echo
}

PLAY_C="--play --team1 3 --seed 0x1234"
PLAY_J="--play --team1 9 --frames 10000000"
case $CASE in
faults)
  pair clean none "$PLAY_C --frames 600" "$PLAY_J"
  same clean; echo
  pair faults "11 10 10 20 5 5" "$PLAY_C --frames 600" "$PLAY_J"
  same faults; echo
  as_clean faults 600
  ;;
pause)
  # QUIT GAME twice by the player who does not own the menu.
  OTHER="110:down,114:0x20000,122:down,126:0x20000"
  pair creator_pauses none "--team1 3 --seed 0x1234 --frames 400 --frame-script 100:pause,150:pause" \
    "--team1 9 --frames 100000 --frame-script $OTHER"
  same creator_pauses; echo ", pauses $(pauses creator_pauses.c) and $(pauses creator_pauses.j)"
  pair joiner_pauses none "--team1 3 --seed 0x1234 --frames 400 --frame-script $OTHER" \
    "--team1 9 --frames 100000 --frame-script 100:pause,150:pause"
  same joiner_pauses; echo ", pauses $(pauses joiner_pauses.c) and $(pauses joiner_pauses.j)"
  ;;
quit)
  # QUIT GAME in the leaving player's own menu: that machine leaves (nothing
  # posted), the other ends as the quit message does (posted as finished).
  QUIT="100:pause,110:down,114:0x20000,122:down,126:0x20000"
  pair creator_quits none "--team1 3 --seed 0x1234 --frames 400 --frame-script $QUIT" "--team1 9 --frames 100000"
  pair joiner_quits none "--team1 3 --seed 0x1234 --frames 400" "--team1 9 --frames 100000 --frame-script $QUIT"
  ;;
speech)
  # One machine with the speech stream, the other without: the flow waits on
  # no speech over the network, so both play the same frames.
  pair speech_creator none "$PLAY_C --frames 900 --speech" "$PLAY_J"
  same speech_creator; echo
  pair speech_joiner none "$PLAY_C --frames 900" "$PLAY_J --speech"
  same speech_joiner; echo
  ;;
bad)
  pair clean "3 0 0 0 0 0" "$PLAY_C --frames 300" "$PLAY_J"
  for inject in short-frame team-40 seed; do
    pair $inject "3 0 0 0 0 0 $inject 100" "$PLAY_C --frames 300" "$PLAY_J"
    ended_early $inject
  done
  pair id-7 "3 0 0 0 0 0 id-7 100" "$PLAY_C --frames 300" "$PLAY_J"
  as_clean id-7 300
  ;;
third-inning)
  # The creator leaves at the first pitch of the third inning.
  LIMIT=1400
  pair third none "--play --team1 3 --seed 0x1234 --innings 2" "$PLAY_J"
  same third; echo
  grep -h "^line score after bottom 2" "$OUT/third.c" | sed 's/^/creator: /'
  ;;
whole-game)
  LIMIT=3500
  pair whole none "--play --team1 3 --seed 0x1234 --frames 2000000" "$PLAY_J"
  same whole; echo
  grep -h "^game_over" "$OUT/whole.c" | sed 's/^/creator: /'
  grep -h "^game_over" "$OUT/whole.j" | sed 's/^/joiner: /'
  ;;
esac
