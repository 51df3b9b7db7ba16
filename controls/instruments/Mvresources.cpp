// The pictures the Mv controls load by name: the up-down button's arrow strips and the hand cursor,
// drawn here as pixel maps in the exact 16-colour values the controls recolour and key out.

#include "controls/instruments/Mvresources.h"

#include "framework/graphics/Cursors.h"

namespace {

// Four 9 x 6 frames side by side: normal (dark green), hot (lime), pressed (red), disabled (silver), each
// an arrow 7 pixels wide at its base and 4 rows high on black. Black is the strip's transparent colour,
// taken from its bottom-left pixel.
const TPixelMap UpDownUp{{{'.', clBlack}, {'g', clGreen}, {'l', clLime}, {'r', clRed}, {'s', clSilver}},
                         {
                          "....................................",
                          "....g........l........r........s....",
                          "...ggg......lll......rrr......sss...",
                          "..ggggg....lllll....rrrrr....sssss..",
                          ".ggggggg..lllllll..rrrrrrr..sssssss.",
                          "...................................."}};

const TPixelMap UpDownDown{{{'.', clBlack}, {'g', clGreen}, {'l', clLime}, {'r', clRed}, {'s', clSilver}},
                           {
                          "....................................",
                          ".ggggggg..lllllll..rrrrrrr..sssssss.",
                          "..ggggg....lllll....rrrrr....sssss..",
                          "...ggg......lll......rrr......sss...",
                          "....g........l........r........s....",
                          "...................................."}};

// A hand pointing up; the hot spot is the tip of the index finger.
const TPixelMap HandPoint{{{'.', clNone}, {'k', clBlack}, {'w', clWhite}},
                          {
                           "................................",
                           "......kk........................",
                           ".....kwwk.......................",
                           ".....kwwk.......................",
                           ".....kwwk.......................",
                           ".....kwwk.......................",
                           ".....kwwkkk.....................",
                           ".....kwwkwwkkk..................",
                           ".....kwwkwwkwwkk................",
                           ".....kwwkwwkwwkwk...............",
                           "..kk.kwwwwwwwwkwwk..............",
                           "..kwwkwwwwwwwwwwwk..............",
                           "..kwwkwwwwwwwwwwwk..............",
                           "...kwwwwwwwwwwwwwk..............",
                           "....kwwwwwwwwwwwwk..............",
                           "....kwwwwwwwwwwwk...............",
                           ".....kwwwwwwwwwwk...............",
                           ".....kwwwwwwwwwk................",
                           "......kwwwwwwwwk................",
                           "......kwwwwwwwwk................",
                           "......kkkkkkkkkk................",
                           "................................",
                           "................................",
                           "................................",
                           "................................",
                           "................................",
                           "................................",
                           "................................",
                           "................................",
                           "................................",
                           "................................",
                           "................................"}};

}  // namespace

void RegisterMvResources()
{
    static const bool registered = [] {
        RegisterBitmapResource("UPDOWN_UP", UpDownUp);
        RegisterBitmapResource("UPDOWN_DOWN", UpDownDown);
        RegisterCursorResource("MVCURSORHANDPOINT", HandPoint, HandHotSpotX, HandHotSpotY);
        return true;
    }();
    (void)registered;
}

const TPixelMap& UpDownUpPixelMap() { return UpDownUp; }
const TPixelMap& UpDownDownPixelMap() { return UpDownDown; }
const TPixelMap& HandPointPixelMap() { return HandPoint; }
