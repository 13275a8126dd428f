#!/usr/bin/env bash
# navmap's "suivi auto" with the real pointer: while following, the vehicle is
# seen moving though the world map moves a pixel for some 25 km. Its ring in
# the close-up beside the map (read from screenshots with ImageMagick) moves
# up when carte.txt says 300 m further north.
#   bash scripts/x/map-follow.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin map-follow "${1:-build}" import convert

cp "$root/sample/monde4.bmp" "$root/sample/cheminspatial.txt" .
xsession_start_program "$build/bin/navmap" >console.txt 2>stderr.txt
map="$(xsession_window "Carte1")" || x_fail "navmap's window did not appear"
xsession_click "$map" $PX_MAP_INIT
echo "47.33 -121.89 60" >carte.txt
xsession_click "$map" $PX_MAP_FOLLOW

# The ring's centre in the close-up: the mean of its black pixels inside the
# close-up's face (its colour, #FAFAF5, gives where it is), its bottom strip
# (the scale bar) left out. Empty while there is no close-up or no ring.
ring_at() {
  import -window "$map" map.png 2>/dev/null || return 0
  convert map.png txt:- | awk -F'[,: ]+' '
    NR > 1 { x = $1 + 0; y = $2 + 0; c = tolower($0)
             if (c ~ /#fafaf5/) { if (!n || x < l) l = x; if (!n || x > r) r = x; if (!n || y < t) t = y; if (!n || y > b) b = y; n++ }
             if (c ~ /#000000/) { bx[k] = x; by[k] = y; k++ } }
    END { if (!n) exit
          for (i = 0; i < k; i++) if (bx[i] > l && bx[i] < r && by[i] > t && by[i] < b - 30) { sx += bx[i]; sy += by[i]; m++ }
          if (m > 20) printf "%d %d\n", sx / m, sy / m }'
}
ring=""
has_ring() { ring="$(ring_at)"; [ -n "$ring" ]; }
x_wait 10 has_ring || x_fail "following showed no ring for the vehicle in the close-up"
read -r x1 y1 <<<"$ring"
x_say "following, the close-up shows the vehicle's ring at $x1 $y1"

echo "47.3327 -121.89 60" >carte.txt  # some 300 m north
moved_up() { has_ring && read -r _ y <<<"$ring" && [ "$y" -lt $((y1 - 30)) ]; }
x_wait 10 moved_up || x_fail "the vehicle's ring did not move up when the position moved north (at $ring, was $x1 $y1)"
x_say "300 m north, the ring moved up to $ring in the close-up"
x_end
