#!/usr/bin/env bash
# Sets up the machine, builds the release flavour and runs the client's main job end to end:
# sample-server on a free loopback port, the packed sample package copied into a fresh temporary
# folder with its web-configuration URL pointed at that server, and mmoclient on the copy with a
# fresh writable folder. The server offers the sample patch 1.0.0.1 -> 1.0.0.2 (build/<flavour>/
# patches), which the client downloads, unpacks and reloads. Prints the client's summary and exits
# 0 only when the Lua "Main" ran, the patch was applied and the scripts logged in to the game
# server with at least three heartbeats answered.
# Extra arguments go to the client after the generated ones; without a bound of their own the
# run lasts 56 seconds, long enough for the auto-move's first leg to the meadow, the cutscene at 46 s and for the game
# server's 20th heartbeat answer, which teleports a
# monster (of real time, or of the fixed clock's time with --fixed-clock, which runs the same world
# deterministically and as fast as the machine allows; the server's clock then runs on the client's,
# from its start time, so two such runs print the same lines), and without a log level the log
# shows from "info" up; the end of the run's screen goes to build/run-screenshot.png.
# After the login the scripts join a voice room, record one message and send its line as a chat
# frame, which the game server echoes; the summary's "voice chat" line tells how it went.
# The server also serves the sample resource packages and the head picture; the client updates
# the packages (--res-packages) and draws the developer overlays (--overlays). Once the client
# entered its map the game server announces the map's roles and, at its third heartbeat after,
# a burst of 250 more (--crowd 250), half of them walking, which the scene lines of the summary
# count.
# Once in the map the main player walks into the quest circle by the field's pond and out again,
# and the scripts register two of the day's activities; the summary's "quest area" line tells when
# the circle was entered and left, whether the pond is fishable and the notices that came.
# Then it walks into the field's dungeon teleport and out again while the scripts select the nearest
# role every 3 s, check the skill's reach before each cast and apply the server's hit-point changes;
# the server then seats the main player on the sample vehicle and lets it off; the summary's
# "battle" line counts the targets, the skill checks passed and refused, the hit-point changes,
# the teleport's reports and the vehicle's boarding and leaving.
# After the fights the server seats the main player as the driver of the sample vehicle and a
# second player on another, whose points it sends; the combat input drives forward, turns, lets go
# and reverses, and the summary's "vehicle" line tells the time driven, the top speed, the speed
# reports sent and the other vehicle's points replayed.
# On every 15th heartbeat answer the server announces the bear's rotating blades, an area skill the
# client tests the main player against; the summary's "hit tests" line counts the skills and the hits
# reported, which the server applies.
# While the main player drives the sample vehicle the combat input fires the seat's gun three
# times, and the second vehicle's shots replay from the stages the server sends; the "hit tests"
# and "weapon stages" lines count them.
# The field is dressed from its scene-change row (the server opens its gate, the scripts make the
# lever's gear ready and the lantern is placed), and after the battle walk the main player walks
# east from the meadow into the riverbank; the summary's "area map" line lists the area changes,
# the music the areas started, the doors and gears changed and the far particle systems stopped.
# In the field the battle panel's joystick follows the stick and the scripts count what the touch
# input model and the keys gave; the summary's "input" line tells it.
# Three seconds into the map the scripts start the star-drawing chest; the input traces its three
# stars and the summary's "star chest" line tells when the drawing was finished.
# "--scenario packages" runs the client twice on the same writable folder: the first run fetches
# the packages it needs, the second finds them current and fetches nothing.
# "--scenario idle": the writable folder starts with English chosen, so no tap comes before the
# idle dimming; the run lasts 130 s of the fixed clock (unless bounds are given): after two
# minutes without input the phone's screen dims (brightness 204 to 48), and the one tap, at 125 s
# (frame 3750 of the 1/30 s frames), wakes it (-1 gives the brightness back).
# "--scenario editor": first the makers' editor, mmoeditor, opens the package's editor scene
# "editor_field" over map 1001's ground, replays sample/editor/field_redraw.input and .ops (way
# points placed and linked by clicks, the house's walls redrawn from the top-down view) and writes
# the edited walk map, which is packed into the package copy in place of the baked one; then the
# client runs on it and its walk-map line shows the editor's way points. mmoeditor's summary comes
# first ("editor: area <i> <n> points, way points <w>, links <l>"). Then the camera-path editor
# (mmoeditor --editor campath) places three points over the same scene from
# sample/editor/field_campath.input and writes their graph, which mmoeditor --dump-campath prints
# ("camera path: 3 points, 2 links, 40 bytes" and the points and links). Then the way-line editor
# (mmoeditor --editor wayline) redraws, moves and adds map 1001's ways of
# sample/editor/field_ways.txt from field_wayline.input and .ops ("way lines: map 1001 3 ways, 8
# points; 4 ways in all, ..." and each way's line), and the rectangle labeller (--editor rect)
# marks rectangles from field_rect.input ("rectangles: 2 marked, next number 3, ...").
# "--scenario miniclient": the server offers no patch but lists the sample mini
# client's two packages: run 1 installs them (its taps also press "ok" on the last dialog, which
# quits), run 2 on the same writable folder fetches nothing and reads what they brought; both
# summaries are printed, and it exits 0 only when both runs succeeded.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scenario=default
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--scenario" ]; then
    scenario=${2:-}
    shift 2 || { echo "run.sh: --scenario needs a name (packages, miniclient, idle or editor)" >&2; exit 2; }
    case "$scenario" in
      packages | miniclient | idle | editor) ;;
      *) echo "run.sh: unknown scenario '$scenario' (known: packages, miniclient, idle, editor)" >&2; exit 2 ;;
    esac
  else
    args+=("$1")
    shift
  fi
done
"$root/scripts/setup.sh"
targets=(mmoclient sample-server sample_images sample_res_packages)
[ "$scenario" != editor ] || targets+=(mmoeditor engine_pack)
"$root/scripts/build.sh" release "${targets[@]}"

build="$root/build/release"
work=$(mktemp -d "${TMPDIR:-/tmp}/mmoclient-run.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$build/package" "$work/package"
if [ "$scenario" = editor ]; then
  # The makers' editor session over the field, on the fixed clock; its walk map replaces the
  # baked one in the package copy.
  mkdir -p "$work/editor/maps"
  editor_status=0
  "$build/src/tools/mmoeditor" --package "$work/package" --bundle maps/field.bytes --bundle maps/field_walk.bytes \
    --walk-map maps/field_walk.bytes --input "$root/sample/editor/field_redraw.input" \
    --ops "$root/sample/editor/field_redraw.ops" --out "$work/editor/maps/field_walk.bytes" || editor_status=$?
  if [ "$editor_status" -ne 0 ]; then
    echo "run.sh: mmoeditor failed (exit status $editor_status)" >&2
    exit 1
  fi
  "$build/src/engine/engine_pack" "$work/editor" "$root/sample/editor/pack.txt" "$work/package" >/dev/null
  # The camera path over the same ground, written and printed for review.
  "$build/src/tools/mmoeditor" --editor campath --package "$work/package" --bundle maps/field.bytes \
    --bundle maps/field_walk.bytes --walk-map maps/field_walk.bytes --input "$root/sample/editor/field_campath.input" \
    --out "$work/editor/field_campath.bytes" || editor_status=$?
  [ "$editor_status" -eq 0 ] && "$build/src/tools/mmoeditor" --dump-campath "$work/editor/field_campath.bytes" ||
    editor_status=$?
  if [ "$editor_status" -ne 0 ]; then
    echo "run.sh: the camera-path editor failed (exit status $editor_status)" >&2
    exit 1
  fi
  # Map 1001's way lines redrawn, moved and added to over the same ground (the other map's way is
  # kept), and rectangles marked from above.
  "$build/src/tools/mmoeditor" --editor wayline --package "$work/package" --bundle maps/field.bytes \
    --bundle maps/field_walk.bytes --walk-map maps/field_walk.bytes --input "$root/sample/editor/field_wayline.input" \
    --ops "$root/sample/editor/field_wayline.ops" --ways "$root/sample/editor/field_ways.txt" --map 1001 \
    --out "$work/editor/field_ways.txt" || editor_status=$?
  [ "$editor_status" -eq 0 ] && "$build/src/tools/mmoeditor" --editor rect --package "$work/package" \
    --bundle maps/field.bytes --bundle maps/field_walk.bytes --walk-map maps/field_walk.bytes \
    --input "$root/sample/editor/field_rect.input" || editor_status=$?
  if [ "$editor_status" -ne 0 ]; then
    echo "run.sh: the way-line editor or the rectangle labeller failed (exit status $editor_status)" >&2
    exit 1
  fi
fi
mkdir -p "$work/data"
# The voice service's settings belong to the installation, not to the repository: this run's
# are made up here (the scripted voice service takes any), in the writable folder.
voice_app_id=$((1000000000 + (RANDOM * 32768 + RANDOM) % 3000000000))
voice_key=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
printf '{"appId": "%s", "serviceKey": "%s"}\n' "$voice_app_id" "$voice_key" >"$work/data/voice_settings.json"
server_args=(--port 0 --root "$work/patches" --game-port 0 --packages "$build/sample-packages"
  --images "$build/sample-images" --crowd 250)
if [ "$scenario" != miniclient ]; then
  # The served folder: the sample patch's package and the patch list naming it.
  cp -r "$build/patches" "$work/patches"
else
  # No patch; the mini client's packages instead.
  mkdir -p "$work/patches"
  cp -r "$build/mini" "$work/mini"
  server_args+=(--mini-client "$work/mini")
fi

given=" ${args[*]} "
if [ "$scenario" = idle ]; then
  [[ "$given" == *" --seconds "* || "$given" == *" --frames "* ]] || args+=(--seconds 130)
  [[ "$given" == *" --fixed-clock "* ]] || args+=(--fixed-clock)
fi

# Under --fixed-clock the server's clock runs on the client's: from the client's start time (its
# --start-time, else the client's default) plus the client's elapsed time its requests carry, so
# two fixed-clock runs print the same lines.
for ((i = 0; i < ${#args[@]}; ++i)); do
  if [ "${args[i]}" = --fixed-clock ]; then
    start_time=2025-01-01
    for ((j = 0; j + 1 < ${#args[@]}; ++j)); do
      [ "${args[j]}" != --start-time ] || start_time=${args[j + 1]}
    done
    server_args+=(--start-time "$start_time")
    break
  fi
done

# The server prints its web port as its first line and its game port as its second.
mkfifo "$work/port"
"$build/src/tools/sample-server" "${server_args[@]}" >"$work/port" 2>"$work/server.log" &
server_pid=$!
if ! { read -r port && read -r game_port; } <"$work/port" || ! [[ "$port" =~ ^[0-9]+$ && "$game_port" =~ ^[0-9]+$ ]]; then
  echo "run.sh: sample-server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
echo "run.sh: sample-server listens on 127.0.0.1:$port (web) and 127.0.0.1:$game_port (game)"

# Point the package copy's local configuration at the server (only the port changes).
sed -i -E "s#(\"webGameConfig\"[[:space:]]*:[[:space:]]*\"http://127\.0\.0\.1:)[0-9]+#\1$port#" \
  "$work/package/GameConfig.txt"
grep -q "127.0.0.1:$port/" "$work/package/GameConfig.txt" || {
  echo "run.sh: GameConfig.txt has no loopback webGameConfig to point at the server" >&2
  exit 1
}

# The phone's SDK sends the scripts a tip at frame 300: a message from the Java side to the
# start-up object, whose SDK receiver hands its text key to the notice panel's scripts.
echo "@300 java GameEnter ShowNoramlTextTip sample_sdk_tip" >"$work/taps.txt"
if [ "$scenario" = idle ]; then
  # English is chosen already; one tap at 125 s, on a corner where no widget sits.
  echo '{"Language": {"s": "En"}}' >"$work/data/prefs.json"
  echo "@3750 touch 0 began 40 40" >>"$work/taps.txt"
  echo "@3752 touch 0 ended 40 40" >>"$work/taps.txt"
else
# The writable folder is fresh, so this is a first launch and the language choice opens: a tap on
# the centre of the 1920 x 1080 screen every half second picks English, which sits there. (The
# first launch also picks the phone's graphics level, which renders at three quarters of the
# screen; the taps stay in the screen's pixels and reach the game scaled, as a phone's do.)
for ((frame = 10; frame < 450; frame += 15)); do
  echo "@$frame touch 0 began 960 540"
  echo "@$((frame + 2)) touch 0 ended 960 540"
done >>"$work/taps.txt"
# Then the field's combat input (sample/input/combat.input): the two skill buttons at frames 620
# and 650; from frame 774 a double tap on the field, the stick held for four seconds, the "j" key
# and space held for half a second.
cat "$root/sample/input/combat.input" >>"$work/taps.txt"
# The sample list at the screen's right edge (it opens once the field map is in): every 60 frames
# from frame 150 a second finger alternately pulls it (five moves of 20 px down: past the drag
# threshold they take its top 60 units into the view) and flings it (three moves of 20 px up and
# a release), so that a run of any speed sees it spring back and glide.
for ((frame = 150, n = 0; frame < 1800; frame += 60, n++)); do
  echo "@$frame touch 1 began 1760 540"
  if ((n % 2 == 0)); then
    for k in 1 2 3 4 5; do echo "@$((frame + k)) touch 1 moved 1760 $((540 - 20 * k))"; done
    echo "@$((frame + 6)) touch 1 ended 1760 440"
  else
    for k in 1 2 3; do echo "@$((frame + k)) touch 1 moved 1760 $((540 + 20 * k))"; done
    echo "@$((frame + 4)) touch 1 ended 1760 600"
  fi
done >>"$work/taps.txt"

# The sample list's grid view beside the list (1,000 rows through 12 recycled items): every 60
# frames from frame 170 a sixth finger flings it toward later rows (five moves of 40 px up and a
# release), so that items wrap and refill as it glides.
for ((frame = 170; frame < 1800; frame += 60)); do
  echo "@$frame touch 5 began 1320 500"
  for k in 1 2 3 4 5; do echo "@$((frame + k)) touch 5 moved 1320 $((500 + 40 * k))"; done
  echo "@$((frame + 6)) touch 5 ended 1320 700"
done >>"$work/taps.txt"

# The sample map panel's carousel at the bottom of the screen: every 90 frames from frame 210 a
# tenth finger flicks its front item (screen 960, 170) to the right (five moves of 40 px and a
# release), and the ring runs on to the next slot.
for ((frame = 210; frame < 1800; frame += 90)); do
  echo "@$frame touch 9 began 960 170"
  for k in 1 2 3 4 5; do echo "@$((frame + k)) touch 9 moved $((960 + 40 * k)) 170"; done
  echo "@$((frame + 6)) touch 9 ended 1160 170"
done >>"$work/taps.txt"

# The sample list's drag-drop item: every 120 frames from frame 180 a third finger drags it from
# its slot to the other one (six moves of 50 px), and 60 frames after each drag it rests on the
# list's button for 45 frames (1.5 s at 30 frames a second: its tooltip shows and hides).
for ((frame = 180, n = 0; frame < 1800; frame += 120, n++)); do
  if ((n % 2 == 0)); then from=690 step=-50; else from=390 step=50; fi
  echo "@$frame touch 2 began 1560 $from"
  for k in 1 2 3 4 5 6; do echo "@$((frame + k)) touch 2 moved 1560 $((from + step * k))"; done
  echo "@$((frame + 7)) touch 2 ended 1560 $((from + step * 6))"
  echo "@$((frame + 60)) touch 2 began 1560 190"
  echo "@$((frame + 105)) touch 2 ended 1560 190"
done >>"$work/taps.txt"

# The sample list's guarded and held buttons below its grid view: every 120 frames from frame 200
# an eighth finger taps "btn_guard" (screen 1340, 100) three times, 6 and 15 frames after the first
# (0.2 s and 0.5 s at 30 frames a second: the second falls inside the button's 0.3 s click guard,
# the third does not), and 87 frames after each first tap, once the third finger has left the
# tooltip button, a ninth finger holds "btn_hold" (1340, 190) for 45 frames (1.5 s: past the 1 s
# long-press delay).
for ((frame = 200; frame < 1800; frame += 120)); do
  for k in 0 6 15; do
    echo "@$((frame + k)) touch 7 began 1340 100"
    echo "@$((frame + k + 1)) touch 7 ended 1340 100"
  done
  echo "@$((frame + 87)) touch 8 began 1340 190"
  echo "@$((frame + 132)) touch 8 ended 1340 190"
done >>"$work/taps.txt"

# The sample list's role preview at the lower left (screen 240, 210): every 90 frames from frame
# 240 a seventh finger drags across it, six moves of 20 px to the right, each past the drag
# threshold turning the model 6 degrees the other way.
for ((frame = 240; frame < 1800; frame += 90)); do
  echo "@$frame touch 6 began 240 210"
  for k in 1 2 3 4 5 6; do echo "@$((frame + k)) touch 6 moved $((240 + 20 * k)) 210"; done
  echo "@$((frame + 7)) touch 6 ended 360 210"
done >>"$work/taps.txt"

# The sample list's notice (hyper text): every 120 frames from frame 600 a tenth finger taps its
# linked run, 8 px right of its 32-pixel picture (screen 100, 924), once the server's notices
# are in; each tap calls the scripts' link handler.
for ((frame = 600; frame < 1800; frame += 120)); do
  echo "@$frame touch 9 began 100 924"
  echo "@$((frame + 1)) touch 9 ended 100 924"
done >>"$work/taps.txt"

# The star-drawing chest the scripts start 3 s into the field map (row 101: stars at paper pixels
# (389, 375), (556, 194) and (722, 375), at screen (560, 540), (800, 801) and (1039, 540) on the
# 1920 x 1080 screen): every 150 frames from frame 300 a twelfth finger traces them, resting 40
# frames on each of the last two while the line runs to it. Traces before the chest shows or
# after it closed turn the camera.
for ((frame = 300; frame < 1800; frame += 150)); do
  f=$frame
  echo "@$f touch 11 began 560 540"
  for k in 1 2 3; do echo "@$((f + k)) touch 11 moved 560 540"; done
  f=$((f + 3))
  for ((k = 1; k <= 10; k++)); do echo "@$((f + k)) touch 11 moved $((560 + (800 - 560) * k / 10)) $((540 + (801 - 540) * k / 10))"; done
  f=$((f + 10))
  for ((k = 1; k <= 40; k++)); do echo "@$((f + k)) touch 11 moved 800 801"; done
  f=$((f + 40))
  for ((k = 1; k <= 10; k++)); do echo "@$((f + k)) touch 11 moved $((800 + (1039 - 800) * k / 10)) $((801 + (540 - 801) * k / 10))"; done
  f=$((f + 10))
  for ((k = 1; k <= 40; k++)); do echo "@$((f + k)) touch 11 moved 1039 540"; done
  echo "@$((f + 41)) touch 11 ended 1039 540"
done >>"$work/taps.txt"
fi

# The follow camera, once the main player stands in the field map and the language taps are over:
# at frame 460 a fourth finger drags the view for 20 frames by (4, -6) px a frame, (+80, -120) in
# all (a quarter degree a pixel: yaw +20, pitch +30), and at frame 490 two fingers pinch 100 px
# apart in five frames (the distance closes in by 0.03 a pixel: 3 units).
{
  echo "@460 touch 3 began 400 500"
  for k in $(seq 1 20); do echo "@$((460 + k)) touch 3 moved $((400 + 4 * k)) $((500 - 6 * k))"; done
  echo "@481 touch 3 ended 480 380"
  echo "@490 touch 3 began 500 300"
  echo "@490 touch 4 began 700 300"
  for k in 1 2 3 4 5; do
    echo "@$((490 + k)) touch 3 moved $((500 - 10 * k)) 300"
    echo "@$((490 + k)) touch 4 moved $((700 + 10 * k)) 300"
  done
  echo "@496 touch 3 ended 450 300"
  echo "@496 touch 4 ended 750 300"
} >>"$work/taps.txt"

given=" ${args[*]} "
[[ "$given" == *" --seconds "* || "$given" == *" --frames "* ]] || args+=(--seconds 56)
[[ "$given" == *" --log-level "* || "$given" == *" --verbose "* ]] || args+=(--log-level info)
# The screen read back at the end of the run is kept beside the build.
[[ "$given" == *" --screenshot "* ]] || args+=(--screenshot "$root/build/run-screenshot.png")
# The mini client's run installs and restarts; the package updater shares its downloader and
# stays out of it.
args+=(--overlays)
[ "$scenario" = miniclient ] || args+=(--res-packages "http://127.0.0.1:$port/compress/list.bytes")
status=0
"$build/src/app/mmoclient" --package "$work/package" --data "$work/data" --input "$work/taps.txt" "${args[@]}" \
  >"$work/summary.txt" || status=$?
cat "$work/summary.txt"
if [ "$scenario" = packages ] && [ "$status" -eq 0 ]; then
  echo "run.sh: the same writable folder once more: the packages are current now"
  "$build/src/app/mmoclient" --package "$work/package" --data "$work/data" "${args[@]}" || status=$?
elif [ "$scenario" = miniclient ]; then
  echo "run.sh: run 2 on the same writable folder"
  second=0
  "$build/src/app/mmoclient" --package "$work/package" --data "$work/data" "${args[@]}" || second=$?
  [ "$status" -ne 0 ] || status=$second
fi

# Stopped first, so that its report ends with what the game port saw.
kill -TERM "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
server_pid=""
echo "run.sh: what the server was asked:"
sed 's/^/  /' "$work/server.log"
# The connection's part: logged in, and at least three heartbeats answered (the mini client's
# first run quits at its restart prompt before it logs in).
answered=$(sed -n -E 's/^mmoclient: heartbeats: [0-9]+ sent, ([0-9]+) answered.*/\1/p' "$work/summary.txt")
if [ "$scenario" = miniclient ]; then
  :
elif [ "$status" -eq 0 ] && ! grep -q "^mmoclient: login: player" "$work/summary.txt"; then
  echo "run.sh: the client did not log in to the game server" >&2
  status=1
elif [ "$status" -eq 0 ] && [ "${answered:-0}" -lt 3 ]; then
  echo "run.sh: only ${answered:-0} heartbeats were answered, 3 are needed" >&2
  status=1
elif [ "$status" -eq 0 ] && [ "$scenario" = idle ] &&
  ! grep -q "^mmoclient: idle dimming: dimmed once (brightness 204 to 48), woken once" "$work/summary.txt"; then
  echo "run.sh: the idle run did not dim once and wake once" >&2
  status=1
fi
if [ "$status" -eq 0 ]; then
  if [ "$scenario" = miniclient ]; then
    echo "run.sh: run 1 installed the mini client and quit at its restart dialog; run 2 ran on it"
  else
    echo "run.sh: the client ran Main, applied the sample patch, completed its start-up and logged in (${answered} heartbeats answered; $scenario scenario)"
  fi
else
  echo "run.sh: the client's run failed (exit status $status)" >&2
fi
exit "$status"
