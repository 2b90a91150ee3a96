#!/usr/bin/env bash
# Makes the fuzz targets' seed inputs: one folder per target below <folder> (default
# build/fuzz/seeds), from the sample package's sources, its packed bundles, the test fixtures and,
# for the binary formats only the tests' builders make, the seed writer of the fuzz build.
#   scripts/fuzz_seeds.sh [folder] [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/fuzz/seeds}
build=${2:-$root/build/fuzz}
sample=$root/sample
fixtures=$root/tests/fixtures
rm -rf "$out"
mkdir -p "$out"

# seed <target> <name>: stdin becomes the seed.
seed() { mkdir -p "$out/$1" && cat >"$out/$1/$2"; }
# from <target> <prefix> <files...>: each file, after the printf-style prefix, named by its path.
from() {
  local target=$1 prefix=$2 f
  shift 2
  mkdir -p "$out/$target"
  for f in "$@"; do
    { printf "$prefix"; cat "$f"; } >"$out/$target/$(echo "${f#"$root"/}" | tr '/' '_')"
  done
}

"$build/fuzz/fuzz_seed_writer" "$out"

# Text formats.
from json '' "$sample/scenes.json" "$sample"/scenes/*.scene "$sample"/maps/*.scene "$sample/GameConfig.txt" \
  "$fixtures/startup/enter/webconfig.json" "$sample"/ShadersAB/UI/*.shader $(find "$sample" -name "*.prefab")
from game_config '' "$sample/GameConfig.txt" "$fixtures/startup/enter/webconfig.json"
from device_list '' "$sample/AutoSetting.txt"
from pack_list '' "$sample/pack.txt"
from lua_chunk '' $(find "$sample/ulua" -name '*.bytes') "$fixtures/startup/gamestart/Main.lua" "$fixtures/ui/panels.lua"
from resource_index '\0' "$sample/config/Resource.txt"
from resource_index 'ui/uidialog.prefab\0' "$fixtures/resource/Resource.txt"
# Tables by the class the loader's list names for their file; the panel and language tables.
for f in "$sample"/config/*.txt; do
  cls=$(grep -o "{\"[A-Za-z.]*\", \"Config/$(basename "$f")\"}" "$root/src/core/ConfigLoader.cpp" | head -1 | cut -d'"' -f2 || true)
  case $(basename "$f") in
    UIPanel.txt) cls=UIPanelConfig ;;
    Language_*) cls=LanguageConfig ;;
  esac
  if [ -n "$cls" ]; then from config_table "$cls\\0" "$f"; fi
done
from config_table 'UIPanelConfig\0' "$fixtures"/ui/UIPanel.txt "$fixtures"/startup/*/UIPanel.txt
from config_table 'LanguageConfig\0' "$fixtures"/ui/*/Language_*.txt
printf '1\n-0\n  42 \n2147483648\n-9223372036854775808\n18446744073709551615\n' | seed numbers lines
for n in '1,234.5e-3' '+.5' '-Infinity' 'NaN' '1e400' ' 0x10' '3.4028235e38'; do printf '%s' "$n" | seed numbers "n$RANDOM"; done
printf 'F2\0{0} {1,-8:N0} {2:X} {{x}} {3:F2} {4,6:P1}' | seed formats items
printf 'D8\0{1:D8} {0} {5} {6}' | seed formats missing
printf '#\0{0:#,##0.00;(#);zero} {3:E3} {1:00000}' | seed formats custom
cat <<'SCRIPT' | seed input_script taps
# taps, keys and text
@10 touch 0 began 960 540
@12 touch 0 moved 970 545
@14 touch 0 ended 970 545
@20 key Escape down
@21 key Escape up
@22 mouse 0 down
@23 mousepos 10.5 20
@24 scroll -1
@25 text hello\tworld\\
@30 screen 1280 720
SCRIPT
printf '{"platform": "Android", "screen": {"width": 1920, "height": 1080, "dpi": 440}, "orientation": "LandscapeLeft", "culture": "en-US", "batteryLevel": 0.5, "batteryStatus": "Charging", "internetReachability": "ReachableViaLocalAreaNetwork", "appVersion": "1.0.0.1", "randomSeed": 7}' |
  seed device_profile phone.json
printf '{"AppVersion": {"s": "1.0.0.1"}, "FixVersion": {"s": "1.0.0.2"}, "volume": {"f": 0.5}, "runs": {"i": 3}}' | seed prefs prefs.json
printf 'fuck\nshit\r\nbad word\n\xe5\x9d\x8f\xe4\xba\xba\n\0gm\nadmin\n\xe7\xae\xa1\xe7\x90\x86\0hello shit \xe5\x9d\x8f\xe4\xba\xba world GM' |
  seed word_filter words
printf '1.0.0.1|1.0.0.2|a_0123456789abcdef0123456789abcdef;1.0.0.2|1.0.0.3|i_fedcba9876543210fedcba9876543210\r\n1.0.0.1|1.0.0.3|a_00112233445566778899aabbccddeeff' |
  seed patch_list list
printf 'ui/a.bytes\t1.0.0.2\t1.0.0.3\r\nconfig/b.bytes\t1.0.0.1\r\n' | seed patch_list fileversion
printf '\x30\x04\x13[ff0000]Red[-] [b]bold[/b] [i]it[/i] [u]u[/u] [s]s[/s] [sub]2[/sub] [sup]3[/sup] [url=x]link[/url] [80]alpha[-] [c]plain[/c]\nnew line \xe4\xbd\xa0\xe5\xa5\xbd a-very-long-word-that-wraps' |
  seed text_markup markup
printf '\xff\x20\x07[00ff00]one two three four five six seven eight nine ten' | seed text_markup wrap
printf '<ihs\0\x01\x00\x00\x00\x02\x00x\0' | seed lua_struct ihs
printf '>I2 c0 d\0\x00\x03abc\x3f\xf0\x00\x00\x00\x00\x00\x00' | seed lua_struct c0
printf '!4 b i f x s\0\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\xc0\x3f\x00hi\0' | seed lua_struct aligned
# game.Role: name, uid, level, kind, an item with a child, tags, blob, speed, alive, stats, big.
printf '\0\x0a\x03abc\x10\xff\xff\x03\x18\x04\x20\x01\x2a\x06\x08\x07\x12\x02\x08\x01\x32\x01t\x3a\x02\x00\x01\x45\x00\x00\xc0\x3f\x48\x01\x52\x05\x0a\x01a\x10\x05\x58\x80\x80\x80\x80\x80\x01' |
  seed lua_pb role
printf '\x01' | seed lua_pb empty-descriptors
# A clip of two bones, every field.
printf '\x06{"fields": {"BoneNames": ["hips", "spine"], "PositionCurves": [{"FrameIndex": [0, 10], "Value": [0, 0, 0, 65535, 0, 0], "MinValue": [1, 2, 3], "MinMaxRange": [2, 1, 1]}], "RotationCurves": [{"FrameIndex": [0], "Value": [2147516416, -2147450880]}], "ScaleCurves": [{"FrameIndex": [0], "Value": [21845]}], "PositionBoneIndex": [0, -1], "RotationBoneIndex": [-1, 0], "ScaleBoneIndex": [0, -1], "IsCrossFade": [true, false], "Length": 1.0, "FrameCount": 11}}' |
  seed anim_clip two-bones

# Binary formats: the packed sample bundles and assets by kind (the first byte picks the loader).
from bundle '' $(find "$build/package" -name '*.bytes' -size -256k)
from image '' "$sample"/GUIResource/UITexture/Loading/*.png
from asset_loaders '\x0c' "$sample"/GUIResource/UITexture/Loading/*.png
from asset_loaders '\x00' $(find "$sample" -name "*.prefab")
from asset_loaders '\x01' "$sample"/scenes/*.scene
from asset_loaders '\x03' "$sample"/sound/*.wav
from asset_loaders '\x07' "$sample"/ShadersAB/UI/*.shader
from asset_loaders '\x10' "$sample"/ShadersAB/*.shadervariants

# HTTP answers: the first byte picks the client (0 blocking, 1 downloader, 2 request, 3 texture)
# and, above that, a resume offset of 97 bytes per step.
printf '\x00HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello' | seed http plain
printf '\x05HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 97-199/200\r\nContent-Length: 103\r\n\r\n%0103d' 0 | seed http range
printf '\x01HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ncut short' | seed http cut
printf '\x02HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:{PORT}/next\r\nContent-Length: 0\r\n\r\n' | seed http redirect
printf '\x02HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n' | seed http chunked
printf '\x09HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */50\r\n\r\n' | seed http unsatisfiable
{ printf '\x02HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n' \
    "$(wc -c <"$fixtures/startup/enter/webconfig.json")"; cat "$fixtures/startup/enter/webconfig.json"; } | seed http webconfig

# Legacy clips: the sample's, in each wrap mode byte.
from legacy_clip '\x00' "$sample"/maps/*.anim
printf '\x84{"length":1,"wrapMode":"Loop","events":[{"time":0.5,"functionName":"OnInt","intParameter":3}]}' | seed legacy_clip loop
# Hot-fix rows: table name, titles, types, then the rows.
{ printf 'Item\0ID\tName\tOn\tDrops\0number\tstring\tbool\t[[number]]\0'; printf '4\tShield\tTRUE\t1;2|3\n5\tBow\tfalse\t'; } |
  seed hotfix_rows item
printf 'ID\tLoadPoint\tPriority\tForceUpdate\tVersion\tSize\tMd5\tPaths\r\n1\t1\t2\t1\t3\t1500\t0123456789abcdef0123456789abcdef\tui/a.bytes|ui/b.bytes\r\n2\t2\t0\t0\t1\t20\tfedcba9876543210fedcba9876543210\t\r\n' |
  seed package_list list
# The server clock: server UTC second, zone hours, a UTC second (big-endian int32 each), a pattern.
printf '\x65\x5a\x0b\x80\x00\x00\x00\x08\x65\x5a\x0b\x80yyyy-MM-dd HH:mm:ss ddd' | seed server_clock zone8
# Role messages as framed on the wire: adds of each kind, a remove of each.
printf '\x36\x00\x11\x00\x00\x000|5|500|1|2\x36\x00\x12\x00\x00\x002|6|101|-3|4\x36\x00\x0f\x00\x00\x004|7|7|9|9\x37\x00\x0b\x00\x00\x005|500\x3a\x00\x07\x00\x00\x006' |
  seed scene_messages adds-and-removes
# Camera-path graphs: two points linked 1 -> 2; a corner of three with a self link.
printf '\x02\x00\x00\x00\x00\x00\xc0\x3f\x00\x00\x00\x40\x00\x00\x40\x40\x00\x00\x80\xbf\x01\x00\x00\x00\x01\x00\x02\x00' |
  seed camera_path two-points
printf '\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x20\x41\x00\x00\x00\x00\x00\x00\x20\x41\x00\x00\x20\x41\x03\x00\x00\x00\x01\x00\x02\x00\x02\x00\x03\x00\x01\x00\x01\x00' |
  seed camera_path corner
# Way lines of two maps, one without points.
printf '7\t1001\t12.5;30|14;31.25\r\n3\t1001\t\r\n9\t1002\t-0.1;1e-3|5;6\r\n' | seed way_lines ways
echo "fuzz_seeds.sh: $(find "$out" -type f | wc -l) seeds for $(ls "$out" | wc -l) targets in $out"
