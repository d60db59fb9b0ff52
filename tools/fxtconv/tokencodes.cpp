/*
 * Holds the table of token codes and answers whether a text is one of them by searching it from
 * the start.
 */
#include "tokencodes.h"

#include <algorithm>

namespace fxtconv {

// The header's extern declaration must be seen first, or this const array would be local to this
// file and users elsewhere would not link. The number of entries must equal kTokenCount: more do
// not compile, and fewer leave empty views at the end, which would make IsTokenCode accept an
// empty text.
const std::array<std::string_view, kTokenCount> TokenCodes = {
    "~1~", "~a~", "~b~", "~d~", "~g~", "~h~", "~j~", "~l~", "~n~", "~m~", "~o~",
    "~p~", "~r~", "~s~", "~u~", "~v~", "~w~", "~x~", "~y~", "~z~", "~<~", "~>~",
    "~k~~PED_FIREWEAPON~",
    "~k~~PED_CYCLE_WEAPON_RIGHT~",
    "~k~~PED_CYCLE_WEAPON_LEFT~",
    "~k~~GROUP_CONTROL_FWD~",
    "~k~~GROUP_CONTROL_BWD~",
    "~k~~CONVERSATION_NO~",
    "~k~~CONVERSATION_YES~",
    "~k~~GO_FORWARD~",
    "~k~~GO_BACK~",
    "~k~~GO_LEFT~",
    "~k~~GO_RIGHT~",
    "~k~~PED_SNIPER_ZOOM_IN~",
    "~k~~PED_SNIPER_ZOOM_OUT~",
    "~k~~VEHICLE_ENTER_EXIT~",
    "~k~~CAMERA_CHANGE_VIEW_ALL_SITUATIONS~",
    "~k~~PED_JUMPING~",
    "~k~~PED_SPRINT~",
    "~k~~PED_LOCK_TARGET~",
    "~k~~PED_DUCK~",
    "~k~~PED_ANSWER_PHONE~",
    "~k~~SNEAK_ABOUT~",
    "~k~~PED_LOOKBEHIND~",
    "~k~~VEHICLE_FIREWEAPON~",
    "~k~~VEHICLE_FIREWEAPON_ALT~",
    "~k~~VEHICLE_ACCELERATE~",
    "~k~~VEHICLE_BRAKE~",
    "~k~~VEHICLE_STEERLEFT~",
    "~k~~VEHICLE_STEERRIGHT~",
    "~k~~VEHICLE_STEERDOWN~",
    "~k~~VEHICLE_STEERUP~",
    "~k~~VEHICLE_ENTER_EXIT~",
    "~k~~CONVERSATION_YES~",
    "~k~~VEHICLE_RADIO_STATION_UP~",
    "~k~~VEHICLE_RADIO_STATION_DOWN~",
    "~k~~VEHICLE_HORN~",
    "~k~~TOGGLE_SUBMISSIONS~",
    "~k~~CAMERA_CHANGE_VIEW_ALL_SITUATIONS~",
    "~k~~VEHICLE_HANDBRAKE~",
    "~k~~VEHICLE_MOUSELOOK~",
    "~k~~VEHICLE_LOOKLEFT~",
    "~k~~VEHICLE_LOOKRIGHT~",
    "~k~~VEHICLE_TURRETLEFT~",
    "~k~~VEHICLE_TURRETRIGHT~",
    "~k~~VEHICLE_TURRETUP~",
    "~k~~VEHICLE_TURRETDOWN~",
    "~k~~TAKE_SCREEN_SHOT~",
    "~k~~SWITCH_DEBUG_CAM_ON~",
    "~k~~TOGGLE_DPAD~",
    "~k~~NETWORK_TALK~",
    "~k~~SHOW_MOUSE_POINTER_TOGGLE~",
    "~k~~PED_1RST_PERSON_LOOK_DOWN~",
    "~k~~PED_1RST_PERSON_LOOK_UP~",
    "~k~~PED_1RST_PERSON_LOOK_RIGHT~",
    "~k~~PED_1RST_PERSON_LOOK_LEFT~",
    "~k~~PED_CENTER_CAMERA_BEHIND_PLAYER~",
};

bool IsTokenCode(std::string_view token)
{
    // The whole code must match, letter case included: "~k~~PED_DUCK~" is found, but "~k~" alone
    // or "~N~" is not. Codes listed twice do no harm here, as the first match ends the search.
    return std::find(TokenCodes.begin(), TokenCodes.end(), token) != TokenCodes.end();
}

} // namespace fxtconv
