# The client pixels that the scripts on the virtual X server point at, from
# the windows' design: the one place for them. Sourced by scripts/xsession.sh,
# so by every script that drives a window. Each is "X Y" in the window's client
# area; use it unquoted:
#   xsession_click "$win" $PX_START

# navsim's main window, "pilotage annexe KLYM1": the buttons,
PX_START="157 122"        # "start"
PX_MANUAL="480 122"       # "copie manuelle" (over the airbrake mark, beside it)
PX_CONVERSION="144 177"   # "conversion"
PX_PLAN="504 177"         # "plan de vol en txt"
# the eight edit boxes, in the order of the options --altitude ... --fuel,
PX_ALTITUDE="376 210"
PX_NORTH="376 263"
PX_EAST="376 322"
PX_SPEED="376 386"
PX_HEADING="688 386"
PX_VSPEED="376 442"
PX_OXIDISER="364 18"
PX_FUEL="364 58"
PX_BOXES=("$PX_ALTITUDE" "$PX_NORTH" "$PX_EAST" "$PX_SPEED" "$PX_HEADING" "$PX_VSPEED" "$PX_OXIDISER" "$PX_FUEL")
# the panel's cursor zones (navsim/core/zones.h),
PX_STOP="270 110"         # the stop square
PX_NEXT_LEG="415 115"     # the next leg
PX_AIRBRAKE="515 115"     # the airbrake
PX_REFERENCE="615 115"    # the reference mark
PX_VERTICAL_UP="325 555"  # the vertical engines up, in the manual copy
PX_VERTICAL_DOWN="425 555" # the vertical engines down, in the manual copy
# and places on the panel in no zone.
PX_REST="20 520"
PX_REST_LOW="20 460"

# The area of the main window's buttons, boxes and readouts, from its top
# left, and the height of its status line and time bar at its bottom: what a
# further window must not cover.
PX_CONTROLS="860 470"
PX_BOTTOM_STRIP=70

# The error box "navsim": a place in it, to give it the keys.
PX_ERROR_BOX="20 20"

# navmap's window, "Carte1": its buttons.
PX_MAP_INIT="40 21"       # "init"
PX_MAP_FOLLOW="175 21"    # "suivi auto"
PX_MAP_ASIDE="1 300"      # off the windows' controls
