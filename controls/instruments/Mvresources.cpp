// The pictures the Mv controls load by name: the up-down button's arrow strips, the LCD digits,
// separators and AM/PM cells, the wheel's face and handle, the spin buttons' arrows, and the hand
// cursor, drawn here as pixel maps in the exact 16-colour values the controls recolour and key out.

#include "controls/instruments/Mvresources.h"

#include "controls/instruments/Mvcontrols.h"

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

// The same four frames, letters and colours as UpDownUp with the rows in reverse order, so the
// base lies on row 1 and the tip on row 4. Frame k starts at column 9 * k: the pressed arrow, k =
// 2, fills columns 18 to 26. The empty border row at the bottom has to stay, because it keeps the
// bottom-left pixel black, and that pixel names the colour left out when the strip is drawn. An
// edit to one strip needs the mirrored edit in the other, or the two arrows of one button stop
// matching.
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

// The LCD pictures of the number and clock displays, one set per digit size. A digit strip holds 13
// equal cells: the digits 0 to 9, a blank digit (every segment unlit), an unlit minus and a lit minus.
// Lit segments are silver (0xC0C0C0), unlit ones grey (0x808080), the background black; the displays
// recolour the two greys with their palette and leave black out when they copy a cell. The separator
// holds the clock's two dots; the AM/PM pair holds two cells, PM first.
// "NUM13x24": 169 x 24
const TPixelMap LcdNum13x24{{{'.', clBlack}, {'u', clGray}, {'l', clSilver}},
    {
     "...llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......llllll.......llllll.......llllll.......uuuuuu..............................",
     "...llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......llllll.......llllll.......llllll.......uuuuuu..............................",
     ".........................................................................................................................................................................",
     "ll........ll.uu........ll.uu........ll.uu........ll.ll........ll.ll........uu.ll........uu.uu........ll.ll........ll.ll........ll.uu........uu...........................",
     "ll........ll.uu........ll.uu........ll.uu........ll.ll........ll.ll........uu.ll........uu.uu........ll.ll........ll.ll........ll.uu........uu...........................",
     "ll........ll.uu........ll.uu........ll.uu........ll.ll........ll.ll........uu.ll........uu.uu........ll.ll........ll.ll........ll.uu........uu...........................",
     "ll........ll.uu........ll.uu........ll.uu........ll.ll........ll.ll........uu.ll........uu.uu........ll.ll........ll.ll........ll.uu........uu...........................",
     "ll........ll.uu........ll.uu........ll.uu........ll.ll........ll.ll........uu.ll........uu.uu........ll.ll........ll.ll........ll.uu........uu...........................",
     "ll........ll.uu........ll.uu........ll.uu........ll.ll........ll.ll........uu.ll........uu.uu........ll.ll........ll.ll........ll.uu........uu...........................",
     "ll........ll.uu........ll.uu........ll.uu........ll.ll........ll.ll........uu.ll........uu.uu........ll.ll........ll.ll........ll.uu........uu...........................",
     "...uuuuuu.......uuuuuu.......llllll.......llllll.......llllll.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......uuuuuu.......llllll....",
     "...uuuuuu.......uuuuuu.......llllll.......llllll.......llllll.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......uuuuuu.......llllll....",
     ".........................................................................................................................................................................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     "ll........ll.uu........ll.ll........uu.uu........ll.uu........ll.uu........ll.ll........ll.uu........ll.ll........ll.uu........ll.uu........uu...........................",
     ".........................................................................................................................................................................",
     "...llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......uuuuuu..............................",
     "...llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......uuuuuu.......llllll.......llllll.......uuuuuu..............................",
    }};

// "CLOCKSEP1": 6 x 24
const TPixelMap LcdClockSep1{{{'.', clBlack}, {'l', clSilver}},
    {
     "......",
     "......",
     "......",
     "......",
     "......",
     "......",
     "......",
     ".lll..",
     ".lll..",
     ".lll..",
     "......",
     "......",
     "......",
     "......",
     "......",
     ".lll..",
     ".lll..",
     ".lll..",
     "......",
     "......",
     "......",
     "......",
     "......",
     "......",
    }};

// "AMPM13x24": 20 x 24
const TPixelMap LcdAmPm13x24{{{'.', clBlack}, {'l', clSilver}},
    {
     "....................",
     "..llllll....llllll..",
     "..llllll....llllll..",
     "..ll..ll....ll..ll..",
     "..ll..ll....ll..ll..",
     "..llllll....llllll..",
     "..llllll....llllll..",
     "..ll........ll..ll..",
     "..ll........ll..ll..",
     "..ll........ll..ll..",
     "..ll........ll..ll..",
     "....................",
     "....................",
     "..ll..ll....ll..ll..",
     "..ll..ll....ll..ll..",
     "..llllll....llllll..",
     "..llllll....llllll..",
     "..ll..ll....ll..ll..",
     "..ll..ll....ll..ll..",
     "..ll..ll....ll..ll..",
     "..ll..ll....ll..ll..",
     "..ll..ll....ll..ll..",
     "..ll..ll....ll..ll..",
     "....................",
    }};

// "NUM11x20": 143 x 20
const TPixelMap LcdNum11x20{{{'.', clBlack}, {'u', clGray}, {'l', clSilver}},
    {
     "..llllll.....uuuuuu.....llllll.....llllll.....uuuuuu.....llllll.....llllll.....llllll.....llllll.....llllll.....uuuuuu.........................",
     "...............................................................................................................................................",
     "l........l.u........l.u........l.u........l.l........l.l........u.l........u.u........l.l........l.l........l.u........u.......................",
     "l........l.u........l.u........l.u........l.l........l.l........u.l........u.u........l.l........l.l........l.u........u.......................",
     "l........l.u........l.u........l.u........l.l........l.l........u.l........u.u........l.l........l.l........l.u........u.......................",
     "l........l.u........l.u........l.u........l.l........l.l........u.l........u.u........l.l........l.l........l.u........u.......................",
     "l........l.u........l.u........l.u........l.l........l.l........u.l........u.u........l.l........l.l........l.u........u.......................",
     "l........l.u........l.u........l.u........l.l........l.l........u.l........u.u........l.l........l.l........l.u........u.......................",
     "...............................................................................................................................................",
     "..uuuuuu.....uuuuuu.....llllll.....llllll.....llllll.....llllll.....llllll.....uuuuuu.....llllll.....llllll.....uuuuuu.....uuuuuu.....llllll...",
     "...............................................................................................................................................",
     "l........l.u........l.l........u.u........l.u........l.u........l.l........l.u........l.l........l.u........l.u........u.......................",
     "l........l.u........l.l........u.u........l.u........l.u........l.l........l.u........l.l........l.u........l.u........u.......................",
     "l........l.u........l.l........u.u........l.u........l.u........l.l........l.u........l.l........l.u........l.u........u.......................",
     "l........l.u........l.l........u.u........l.u........l.u........l.l........l.u........l.l........l.u........l.u........u.......................",
     "l........l.u........l.l........u.u........l.u........l.u........l.l........l.u........l.l........l.u........l.u........u.......................",
     "l........l.u........l.l........u.u........l.u........l.u........l.l........l.u........l.l........l.u........l.u........u.......................",
     "l........l.u........l.l........u.u........l.u........l.u........l.l........l.u........l.l........l.u........l.u........u.......................",
     "...............................................................................................................................................",
     "..llllll.....uuuuuu.....llllll.....llllll.....uuuuuu.....llllll.....llllll.....uuuuuu.....llllll.....llllll.....uuuuuu.........................",
    }};

// "CLOCKSEP2": 6 x 20
const TPixelMap LcdClockSep2{{{'.', clBlack}, {'l', clSilver}},
    {
     "......",
     "......",
     "......",
     "......",
     "......",
     "..ll..",
     "..ll..",
     "......",
     "......",
     "......",
     "......",
     "......",
     "..ll..",
     "..ll..",
     "......",
     "......",
     "......",
     "......",
     "......",
     "......",
    }};

// "AMPM11x20": 20 x 20
const TPixelMap LcdAmPm11x20{{{'.', clBlack}, {'l', clSilver}},
    {
     "....................",
     "....................",
     "....................",
     "....................",
     "...lll.......lll....",
     "...l.l.......l.l....",
     "...lll.......lll....",
     "...l.........l.l....",
     "...l.........l.l....",
     "....................",
     "...l.l.......l.l....",
     "...lll.......lll....",
     "...l.l.......l.l....",
     "...l.l.......l.l....",
     "...l.l.......l.l....",
     "....................",
     "....................",
     "....................",
     "....................",
     "....................",
    }};

// "NUM7x13": 91 x 13
const TPixelMap LcdNum7x13{{{'.', clBlack}, {'u', clGray}, {'l', clSilver}},
    {
     "..ll.....uu.....ll.....ll.....uu.....ll.....ll.....ll.....ll.....ll.....uu.................",
     "...........................................................................................",
     "l....l.u....l.u....l.u....l.l....l.l....u.l....u.u....l.l....l.l....l.u....u...............",
     "l....l.u....l.u....l.u....l.l....l.l....u.l....u.u....l.l....l.l....l.u....u...............",
     "l....l.u....l.u....l.u....l.l....l.l....u.l....u.u....l.l....l.l....l.u....u...............",
     "...........................................................................................",
     "..uu.....uu.....ll.....ll.....ll.....ll.....ll.....uu.....ll.....ll.....uu.....uu.....ll...",
     "...........................................................................................",
     "l....l.u....l.l....u.u....l.u....l.u....l.l....l.u....l.l....l.u....l.u....u...............",
     "l....l.u....l.l....u.u....l.u....l.u....l.l....l.u....l.l....l.u....l.u....u...............",
     "l....l.u....l.l....u.u....l.u....l.u....l.l....l.u....l.l....l.u....l.u....u...............",
     "...........................................................................................",
     "..ll.....uu.....ll.....ll.....uu.....ll.....ll.....uu.....ll.....ll.....uu.................",
    }};

// "CLOCKSEP3": 3 x 13
const TPixelMap LcdClockSep3{{{'.', clBlack}, {'l', clSilver}},
    {
     "...",
     "...",
     "...",
     "...",
     ".l.",
     "...",
     "...",
     "...",
     ".l.",
     "...",
     "...",
     "...",
     "...",
    }};

// "AMPM7x13": 14 x 13
const TPixelMap LcdAmPm7x13{{{'.', clBlack}, {'l', clSilver}},
    {
     "..............",
     "..lll....lll..",
     "..l.l....l.l..",
     "..lll....lll..",
     "..l......l.l..",
     "..l......l.l..",
     "..............",
     "..l.l....l.l..",
     "..lll....lll..",
     "..l.l....l.l..",
     "..l.l....l.l..",
     "..l.l....l.l..",
     "..............",
    }};

// "NUM12x17": 156 x 17
const TPixelMap LcdNum12x17{{{'.', clBlack}, {'u', clGray}, {'l', clSilver}},
    {
     "..lllllll.....uuuuuuu.....lllllll.....lllllll.....uuuuuuu.....lllllll.....lllllll.....lllllll.....lllllll.....lllllll.....uuuuuuu...........................",
     "............................................................................................................................................................",
     "l.........l.u.........l.u.........l.u.........l.l.........l.l.........u.l.........u.u.........l.l.........l.l.........l.u.........u.........................",
     "l.........l.u.........l.u.........l.u.........l.l.........l.l.........u.l.........u.u.........l.l.........l.l.........l.u.........u.........................",
     "l.........l.u.........l.u.........l.u.........l.l.........l.l.........u.l.........u.u.........l.l.........l.l.........l.u.........u.........................",
     "l.........l.u.........l.u.........l.u.........l.l.........l.l.........u.l.........u.u.........l.l.........l.l.........l.u.........u.........................",
     "l.........l.u.........l.u.........l.u.........l.l.........l.l.........u.l.........u.u.........l.l.........l.l.........l.u.........u.........................",
     "............................................................................................................................................................",
     "..uuuuuuu.....uuuuuuu.....lllllll.....lllllll.....lllllll.....lllllll.....lllllll.....uuuuuuu.....lllllll.....lllllll.....uuuuuuu.....uuuuuuu.....lllllll...",
     "............................................................................................................................................................",
     "l.........l.u.........l.l.........u.u.........l.u.........l.u.........l.l.........l.u.........l.l.........l.u.........l.u.........u.........................",
     "l.........l.u.........l.l.........u.u.........l.u.........l.u.........l.l.........l.u.........l.l.........l.u.........l.u.........u.........................",
     "l.........l.u.........l.l.........u.u.........l.u.........l.u.........l.l.........l.u.........l.l.........l.u.........l.u.........u.........................",
     "l.........l.u.........l.l.........u.u.........l.u.........l.u.........l.l.........l.u.........l.l.........l.u.........l.u.........u.........................",
     "l.........l.u.........l.l.........u.u.........l.u.........l.u.........l.l.........l.u.........l.l.........l.u.........l.u.........u.........................",
     "............................................................................................................................................................",
     "..lllllll.....uuuuuuu.....lllllll.....lllllll.....uuuuuuu.....lllllll.....lllllll.....uuuuuuu.....lllllll.....lllllll.....uuuuuuu...........................",
    }};

// "CLOCKSEP4": 7 x 17
const TPixelMap LcdClockSep4{{{'.', clBlack}, {'l', clSilver}},
    {
     ".......",
     ".......",
     ".......",
     ".......",
     "..ll...",
     "..ll...",
     ".......",
     ".......",
     ".......",
     ".......",
     "..ll...",
     "..ll...",
     ".......",
     ".......",
     ".......",
     ".......",
     ".......",
    }};

// "AMPM12x17": 20 x 17
const TPixelMap LcdAmPm12x17{{{'.', clBlack}, {'l', clSilver}},
    {
     "....................",
     "....................",
     "....................",
     "...lll.......lll....",
     "...l.l.......l.l....",
     "...lll.......lll....",
     "...l.........l.l....",
     "...l.........l.l....",
     "....................",
     "...l.l.......l.l....",
     "...lll.......lll....",
     "...l.l.......l.l....",
     "...l.l.......l.l....",
     "...l.l.......l.l....",
     "....................",
     "....................",
     "....................",
    }};

// "NUM5x7": 52 x 7
const TPixelMap LcdNum5x7{{{'.', clBlack}, {'u', clGray}, {'l', clSilver}},
    {
     "lll.uul.lll.lll.lul.lll.lll.lll.lll.lll.uuu.........",
     "l.l.u.l.u.l.u.l.l.l.l.u.l.u.u.l.l.l.l.l.u.u.........",
     "l.l.u.l.u.l.u.l.l.l.l.u.l.u.u.l.l.l.l.l.u.u.........",
     "lul.uul.lll.lll.lll.lll.lll.uul.lll.lll.uuu.uuu.lll.",
     "l.l.u.l.l.u.u.l.u.l.u.l.l.l.u.l.l.l.u.l.u.u.........",
     "l.l.u.l.l.u.u.l.u.l.u.l.l.l.u.l.l.l.u.l.u.u.........",
     "lll.uul.lll.lll.uul.lll.lll.uul.lll.lll.uuu.........",
    }};

// "CLOCKSEP5": 3 x 7
const TPixelMap LcdClockSep5{{{'.', clBlack}, {'l', clSilver}},
    {
     "...",
     "...",
     ".l.",
     "...",
     ".l.",
     "...",
     "...",
    }};

// "AMPM5x7": 12 x 7
const TPixelMap LcdAmPm5x7{{{'.', clBlack}, {'l', clSilver}},
    {
     "............",
     ".lll...lll..",
     ".l.l...l.l..",
     ".lll...lll..",
     ".l.....l.l..",
     ".l.....l.l..",
     "............",
    }};

// The wheel's face and handle, and the spin buttons' arrow strips; magenta is their transparent colour.
// "VWBACK": 85 x 85. A round knob face with twelve ticks on the magenta transparent colour.
const TPixelMap WheelBack{{{'.', clFuchsia}, {'k', clBlack}, {'g', clGray}, {'s', clSilver}, {'w', clWhite}},
    {
     ".....................................................................................",
     "....................................kkkkkkkkkkkkk....................................",
     "...............................kkkkkwwwwwwwwwwwwwkkkkk...............................",
     "............................kkkkwwwwwwwwwwwwwwwwwwwwwkkkk............................",
     "..........................kkwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkk..........................",
     "........................kkwwwwwwwwwwssssskkkssssswwwwwwwwwwkk........................",
     "......................kkwwwwwwwwssssssssskkkssssssssswwwwwssskk......................",
     "....................kkwwwwwwwsssssssssssskkksssssssssssswsssssskk....................",
     "...................kwwwwwwwsssssssssssssskkksssssssssssssssssssssk...................",
     ".................kkwwwwwwssssssssssssgggggggggggsssssssssssssssssskk.................",
     "................kkwwwwwkkksssssssggggsssssssssssggggssssssskkkssssskk................",
     "...............kwwwwwsskkkssssgggsssssssssssssssssssgggsssskkksssssssk...............",
     "..............kwwwwwsssskkksggsssssssssssssssssssssssssggskkksssssssssk..............",
     ".............kwwwwwsssssksggsssssssssssssssssssssssssssssggskssssssssssk.............",
     "............kwwwwwssssssggsssssssssssssssssssssssssssssssssggsssssssssssk............",
     "...........kwwwwsssssssgsssssssssssssssssssssssssssssssssssssgsssssssssssk...........",
     "..........kwwwwssssssggsssssssssssssssssssssssssssssssssssssssggssssssssssk..........",
     ".........kkwwwwsssssggsssssssssssssssssssssssssssssssssssssssssggssssssssskk.........",
     ".........kwwwwsssssggsssssssssssssssssssssssssssssssssssssssssssggsssssssssk.........",
     "........kwwwwsssssggsssssssssssssssssssssssssssssssssssssssssssssggsssssssssk........",
     ".......kwwwwsssssggsssssssssssssssssssssssssssssssssssssssssssssssggsssssssssk.......",
     ".......kwwwsssssggsssssssssssssssssssssssssssssssssssssssssssssssssggssssssssk.......",
     "......kwwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssgsssssssssk......",
     "......kwwwkksssgsssssssssssssssssssssssssssssssssssssssssssssssssssssgssskksssk......",
     ".....kwwwwkkkkgsssssssssssssssssssssssssssssssssssssssssssssssssssssssgkkkkssssk.....",
     ".....kwwwskkksgsssssssssssssssssssssssssssssssssssssssssssssssssssssssgskkkssssk.....",
     "....kwwwwssskgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssgkssssssgk....",
     "....kwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssssggk....",
     "...kwwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssggggk...",
     "...kwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgsssssgggk...",
     "...kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk...",
     "..kkwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggkk..",
     "..kwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgsssssgggk..",
     "..kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk..",
     "..kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk..",
     "..kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk..",
     ".kwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgsssssgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwkkkkgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgkkkkgggk.",
     ".kwwwkkkkgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgkkkkgggk.",
     ".kwwwkkkkgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgkkkkgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk.",
     ".kwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgsssssgggk.",
     "..kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk..",
     "..kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk..",
     "..kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk..",
     "..kwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgsssssgggk..",
     "..kkwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggkk..",
     "...kwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssgggk...",
     "...kwwwsssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgsssssgggk...",
     "...kwwwwssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssgssssggggk...",
     "....kwwssssssgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssgsssssgggk....",
     "....kwsssssskgsssssssssssssssssssssssssssssssssssssssssssssssssssssssssgksssggggk....",
     ".....ksssskkksgsssssssssssssssssssssssssssssssssssssssssssssssssssssssgskkksgggk.....",
     ".....ksssskkkkgsssssssssssssssssssssssssssssssssssssssssssssssssssssssgkkkkggggk.....",
     "......kssskksssgsssssssssssssssssssssssssssssssssssssssssssssssssssssgssskkgggk......",
     "......ksssssssssgsssssssssssssssssssssssssssssssssssssssssssssssssssgsssssggggk......",
     ".......kssssssssggsssssssssssssssssssssssssssssssssssssssssssssssssggsssssgggk.......",
     ".......ksssssssssggsssssssssssssssssssssssssssssssssssssssssssssssggsssssggggk.......",
     "........ksssssssssggsssssssssssssssssssssssssssssssssssssssssssssggsssssggggk........",
     ".........ksssssssssggsssssssssssssssssssssssssssssssssssssssssssggsssssggggk.........",
     ".........kksssssssssggsssssssssssssssssssssssssssssssssssssssssggsssssggggkk.........",
     "..........kssssssssssggsssssssssssssssssssssssssssssssssssssssggssssssggggk..........",
     "...........ksssssssssssgsssssssssssssssssssssssssssssssssssssgsssssssggggk...........",
     "............ksssssssssssggsssssssssssssssssssssssssssssssssggssssssgggggk............",
     ".............kssssssssssksggsssssssssssssssssssssssssssssggsksssssgggggk.............",
     "..............kssssssssskkksggsssssssssssssssssssssssssggskkkssssgggggk..............",
     "...............kssssssskkkssssgggsssssssssssssssssssgggsssskkkssgggggk...............",
     "................kkssssskkksssssssggggsssssssssssggggssssssskkkgggggkk................",
     ".................kkssssssssssssssssssgggggggggggssssssssssssggggggkk.................",
     "...................kssssssssssssssssssssskkkssssssssssssssgggggggk...................",
     "....................kkssssssgsssssssssssskkkssssssssssssgggggggkk....................",
     "......................kksssgggggssssssssskkksssssssssggggggggkk......................",
     "........................kkggggggggggssssskkksssssggggggggggkk........................",
     "..........................kkgggggggggggggggggggggggggggggkk..........................",
     "............................kkkkgggggggggggggggggggggkkkk............................",
     "...............................kkkkkgggggggggggggkkkkk...............................",
     "....................................kkkkkkkkkkkkk....................................",
     ".....................................................................................",
    }};

// "VWHANDLE": 9 x 9. The knob's handle, a small dark red dot.
const TPixelMap WheelHandle{{{'.', clFuchsia}, {'k', clBlack}, {'r', clMaroon}, {'w', clWhite}},
    {
     "..kkkkk..",
     ".krrrrrk.",
     "krrwrrrrk",
     "krwrrrrrk",
     "krrrrrrrk",
     "krrrrrrrk",
     "krrrrrrrk",
     ".krrrrrk.",
     "..kkkkk..",
    }};

// "ARROWS_UP": 63 x 16. Frames: disabled, normal, pressed.
const TPixelMap ArrowsUp{{{'.', clFuchsia}, {'g', clGreen}, {'l', clLime}},
    {
     "...............................................................",
     "...............................................................",
     "...............................................................",
     "...............................................................",
     "..........g....................g...............................",
     ".........ggg..................glg....................g.........",
     "........ggggg................glllg..................glg........",
     ".......ggggggg..............glllllg................glllg.......",
     "......ggggggggg............glllllllg..............glllllg......",
     ".....ggggggggggg..........glllllllllg............glllllllg.....",
     "....ggggggggggggg........glllllllllllg..........glllllllllg....",
     "...ggggggggggggggg......ggggggggggggggg........glllllllllllg...",
     "..............................................ggggggggggggggg..",
     "...............................................................",
     "...............................................................",
     "...............................................................",
    }};

// "ARROWS_DOWN": 63 x 16. Frames: disabled, normal, pressed.
const TPixelMap ArrowsDown{{{'.', clFuchsia}, {'g', clGreen}, {'l', clLime}},
    {
     "...............................................................",
     "...............................................................",
     "...............................................................",
     "...............................................................",
     "...ggggggggggggggg......ggggggggggggggg........................",
     "....ggggggggggggg........glllllllllllg........ggggggggggggggg..",
     ".....ggggggggggg..........glllllllllg..........glllllllllllg...",
     "......ggggggggg............glllllllg............glllllllllg....",
     ".......ggggggg..............glllllg..............glllllllg.....",
     "........ggggg................glllg................glllllg......",
     ".........ggg..................glg..................glllg.......",
     "..........g....................g....................glg........",
     ".....................................................g.........",
     "...............................................................",
     "...............................................................",
     "...............................................................",
    }};

// "ARROWS_LEFT": 51 x 21. Frames: disabled, normal, pressed.
const TPixelMap ArrowsLeft{{{'.', clFuchsia}, {'g', clGreen}, {'l', clLime}},
    {
     "...................................................",
     "...................................................",
     "...................................................",
     "...................................................",
     "...........g................g......................",
     "..........gg...............gg.................g....",
     ".........ggg..............glg................gg....",
     "........gggg.............gllg...............glg....",
     ".......ggggg............glllg..............gllg....",
     "......gggggg...........gllllg.............glllg....",
     ".....ggggggg..........glllllg............gllllg....",
     "......gggggg...........gllllg...........glllllg....",
     ".......ggggg............glllg............gllllg....",
     "........gggg.............gllg.............glllg....",
     ".........ggg..............glg..............gllg....",
     "..........gg...............gg...............glg....",
     "...........g................g................gg....",
     "..............................................g....",
     "...................................................",
     "...................................................",
     "...................................................",
    }};

// "ARROWS_RIGHT": 51 x 21. Frames: disabled, normal, pressed.
const TPixelMap ArrowsRight{{{'.', clFuchsia}, {'g', clGreen}, {'l', clLime}},
    {
     "...................................................",
     "...................................................",
     "...................................................",
     "...................................................",
     ".....g................g............................",
     ".....gg...............gg................g..........",
     ".....ggg..............glg...............gg.........",
     ".....gggg.............gllg..............glg........",
     ".....ggggg............glllg.............gllg.......",
     ".....gggggg...........gllllg............glllg......",
     ".....ggggggg..........glllllg...........gllllg.....",
     ".....gggggg...........gllllg............glllllg....",
     ".....ggggg............glllg.............gllllg.....",
     ".....gggg.............gllg..............glllg......",
     ".....ggg..............glg...............gllg.......",
     ".....gg...............gg................glg........",
     ".....g................g.................gg.........",
     "........................................g..........",
     "...................................................",
     "...................................................",
     "...................................................",
    }};

}  // namespace

// Puts 23 pictures and one cursor into the framework's tables under the names the controls ask
// for. It may be called as often as a caller likes: the work hangs on a function-local static, so
// later calls find it done and return at once. The pixel maps above must already be built when the
// first call arrives. That holds for a call made after this file's own constants are initialised,
// but the language does not promise it to a static initialiser in another source file.
void RegisterMvResources()
{
    // The lambda runs while the static is being initialised, which the language does once, even
    // when two threads arrive together: the second waits for the first. If a registration throws,
    // the static counts as uninitialised and the next call starts again from the top of the list,
    // so names registered before the failure are then registered a second time. Nothing called in
    // here may call RegisterMvResources again, since re-entering the initialisation of a static
    // that is still under way is undefined behaviour.
    static const bool registered = [] {
        // The string is the key and the pixel map the content; the compiler checks neither against
        // the other. A misspelt name or a swapped pair still builds and shows up only when a
        // control loads its picture. The up-down strips are 36 x 6, four frames of 9, with the
        // normal state first. The ARROWS strips further down use another frame count and another
        // order, so the two families cannot share frame numbers.
        RegisterBitmapResource("UPDOWN_UP", UpDownUp);
        // The partner of the strip above: same size, same frame order and same black transparent
        // colour, so one frame number and one cell rectangle serve both directions of the button.
        RegisterBitmapResource("UPDOWN_DOWN", UpDownDown);
        // The first of five LCD sets, each made of a digit strip, a separator and an AM/PM pair of
        // equal height. The strip is 169 pixels wide, 13 cells of 13, so the cell with index n
        // starts at column 13 * n: the digit 7 fills columns 91 to 103, the blank digit starts at
        // 130, the unlit minus at 143 and the lit minus at 156. The last column of a cell is black
        // and forms the gap to the next digit, so cells can be set side by side without extra
        // spacing.
        RegisterBitmapResource("NUM13x24", LcdNum13x24);
        // Separators are numbered by set rather than named by size, so the link to the digits lies
        // in this pairing: number 1 is 24 rows high like NUM13x24. The dots are 3 x 3 squares in
        // columns 1 to 3, on rows 7 to 9 and 15 to 17. Only black and silver occur, so the picture
        // holds no unlit dots; a dark separator cannot be had by recolouring grey pixels as it can
        // with a digit.
        RegisterBitmapResource("CLOCKSEP1", LcdClockSep1);
        // The 13x24 in this name is the size of the digits it accompanies, not its own: the
        // picture is 20 x 24. Its two cells are 10 wide, half the picture, with PM in columns 0 to
        // 9 and AM in columns 10 to 19. Code that cut it with the digit width of 13 would take
        // part of the A along with the P.
        RegisterBitmapResource("AMPM13x24", LcdAmPm13x24);
        // Thirteen cells of 11 make the 143 columns, so the digit 4 starts at column 44 and the
        // lit minus at 132. The upright segments are one pixel thick here, against two in the
        // 13x24 set. The cell order is the same as in the larger strip, which lets one index pick
        // the same symbol in either size.
        RegisterBitmapResource("NUM11x20", LcdNum11x20);
        // Six wide like the first separator but 20 rows high, to stand beside the 11x20 digits.
        // The dots are 2 x 2 squares in columns 2 and 3, on rows 5 and 6 and on rows 12 and 13.
        RegisterBitmapResource("CLOCKSEP2", LcdClockSep2);
        // Again 20 wide with cells of 10, although the digits have become narrower, so the cell
        // width follows from the picture's own width and not from that of the digits. The letters
        // are three pixels wide, at columns 3 to 5 for the P and 13 to 15 for the A, which is the
        // same offset of 3 inside both cells.
        RegisterBitmapResource("AMPM11x20", LcdAmPm11x20);
        // Thirteen cells of 7 give 91 columns. The 13 in this name is the height in rows and only
        // happens to equal the number of cells. The blank digit starts at column 70 and the lit
        // minus at 84, so the strip ends with column 90.
        RegisterBitmapResource("NUM7x13", LcdNum7x13);
        // Only 3 wide, half the width of the two separators before it, so a clock layout has to
        // take the width from the picture instead of assuming one value for the sets. Its dots are
        // single pixels in column 1, on rows 4 and 8, which lie evenly about the middle row 6.
        RegisterBitmapResource("CLOCKSEP3", LcdClockSep3);
        // This pair is 14 wide, so its cells are 7 and the AM half begins at column 7. Dividing
        // the picture's width by two gives the right cell in each of the five sets: 10, 10, 7, 10
        // and 6. A fixed cell of 10 would cut this one in the wrong place.
        RegisterBitmapResource("AMPM7x13", LcdAmPm7x13);
        // Thirteen cells of 12 give 156 columns; the digit 9 starts at 108 and the blank at 120.
        // The sets are not listed in order of size, as this one is larger than the 7x13 before it.
        // That matters for the separators, whose numbers follow this list: a lookup by ascending
        // size would pair the wrong ones.
        RegisterBitmapResource("NUM12x17", LcdNum12x17);
        // The widest separator of the five, at 7 columns, and 17 rows high like its digits. The 2
        // x 2 dots sit in columns 2 and 3, on rows 4 and 5 and on rows 10 and 11, which leaves two
        // black columns on the left and three on the right.
        RegisterBitmapResource("CLOCKSEP4", LcdClockSep4);
        // The picture is 20 x 17 with cells of 10, and its letters have the same shape and columns
        // as those of the 11x20 set. Only the rows differ: the P and A stand on rows 3 to 7 and
        // the two M on rows 9 to 13, one row higher at the top and without the wider margin that
        // the 20-row picture has.
        RegisterBitmapResource("AMPM12x17", LcdAmPm12x17);
        // The exception among the digit strips: the 5 in its name is not the cell width. The strip
        // is 52 wide, so its 13 cells are 4 wide, three columns of digit and one of gap, and the
        // digit 6 starts at column 24. Stepping by 5 would need 65 columns and run past the end. A
        // width taken as the picture's width divided by 13 is right for the five strips: 13, 11,
        // 7, 12 and 4. The segments also share their corner pixels here, where the larger sizes
        // keep black between them.
        RegisterBitmapResource("NUM5x7", LcdNum5x7);
        // Three wide and 7 rows high, with single-pixel dots in column 1 on rows 2 and 4. One
        // black row parts them, so they still read as two dots at this size, and the middle row 3
        // lies exactly between them.
        RegisterBitmapResource("CLOCKSEP5", LcdClockSep5);
        // Twelve wide, two cells of 6, with the P at columns 1 to 3 and the A at columns 7 to 9.
        // Seven rows leave no room for a second line, so this pair shows a single letter per cell,
        // where the four larger ones put an M underneath. The PM cell still comes first, so the
        // choice of cell works as in the other sets.
        RegisterBitmapResource("AMPM5x7", LcdAmPm5x7);
        // From here on magenta, not black, is the colour to leave out, because black is part of
        // these pictures: it draws the rim and the ticks of the knob. Keying out black would punch
        // holes in the face. The size of 85 is odd, so there is a true centre pixel at column 42,
        // row 42, with 42 pixels on either side of it. A replacement of even size would have its
        // centre between pixels.
        RegisterBitmapResource("VWBACK", WheelBack);
        // Also an odd size, 9 x 9, with its centre at column 4, row 4, so the dot can be centred
        // exactly on a pixel by starting 4 to the left of it and 4 above. Its corners are magenta
        // like those of the face, and the corner pixels have to stay that colour for the dot to
        // look round on top of the face. The two white pixels near the upper left are a highlight
        // and are part of the picture.
        RegisterBitmapResource("VWHANDLE", WheelHandle);
        // Three frames of 21 x 16, starting at columns 0, 21 and 42, with the disabled state
        // first. Here frame 0 is the greyed-out look, while in the up-down strips it is the normal
        // one. The pressed arrow is the normal one moved one pixel right and one down: the tip
        // goes from column 10, row 4 of its frame to column 11, row 5. The push effect is thus in
        // the picture, and code that also moved the image on a press would shift it twice.
        RegisterBitmapResource("ARROWS_UP", ArrowsUp);
        // Frames, order and key colour are those of ARROWS_UP, with the base on row 4 and the tip
        // on row 11 in the normal frame. The pressed frame moves one pixel right and one down here
        // as well, not upwards, so its base is on row 5 and its tip on row 12.
        RegisterBitmapResource("ARROWS_DOWN", ArrowsDown);
        // The sideways strips have another frame size: 51 columns make three frames of 17, and
        // they are 21 rows high. Frames start at columns 0, 17 and 34, so a width of 21 carried
        // over from the vertical arrows would cut across them. Dividing the picture's width by 3
        // fits both kinds. In its frame the normal tip is at column 5, row 10, and the pressed one
        // at column 6, row 11.
        RegisterBitmapResource("ARROWS_LEFT", ArrowsLeft);
        // The mirror image of ARROWS_LEFT for the disabled and normal frames: the tip at column 5
        // of a 17-wide frame becomes column 11. The pressed frame is not mirrored as a whole,
        // because the shift goes right and down in both strips; its tip is at column 12, row 11.
        // Flipping the left strip in code would therefore move the pressed arrow the wrong way.
        RegisterBitmapResource("ARROWS_RIGHT", ArrowsRight);
        // A cursor needs its hot spot as well as its pixels, hence the separate call. The two
        // coordinates are constants kept apart from the picture, so they must be changed together
        // with it: the fingertip is on row 1, at columns 6 and 7, and moving the hand inside its
        // 32-wide map without them would make clicks land beside the finger. This map marks its
        // see-through pixels with clNone and not with black or magenta, as black is the hand's
        // outline.
        RegisterCursorResource("MVCURSORHANDPOINT", HandPoint, HandHotSpotX, HandHotSpotY);
        // The value itself carries no information; it gives the static something to be initialised
        // with. It is reached only after the last registration has returned, so a finished static
        // means that the whole list went through.
        return true;
    }();
    (void)registered;
}

// The maps have internal linkage, so other source files can reach them only through functions like
// this one. It hands out a reference to the constant itself, without a copy, and the reference
// stays good until the program's static objects are destroyed. It gives the pixels directly and
// neither needs nor triggers RegisterMvResources, so it works without a lookup by name. Like the
// registration, it must not be used from another file's static initialiser, which may run before
// the map is built.
const TPixelMap& UpDownUpPixelMap() { return UpDownUp; }
// The down strip on the same terms. Its size and frame layout equal those of the up strip, so a
// caller can treat the two references alike.
const TPixelMap& UpDownDownPixelMap() { return UpDownDown; }
// Gives the hand's pixels alone. A caller that builds a cursor from them has to bring HandHotSpotX
// and HandHotSpotY along itself, as the registration above does.
const TPixelMap& HandPointPixelMap() { return HandPoint; }

// The library's start-up runs as the program starts, so cursor 99 is the hand before any of its
// controls exists (a plain control may show it). It stands here, below the pictures it registers: in
// one file they are built in order, before it runs.
namespace {
// A variable is used because the language runs no free-standing statements at namespace scope; its
// initialiser is the place for the call. The comma operator drops whatever MvcontrolsStartup gives
// back, so this compiles even for a void function, and the constant becomes true. The attribute
// silences the warning about a name nobody reads. An exception leaving the call would end the
// program, since no handler can surround a static initialiser. The order relative to other source
// files is not fixed, so the start-up must not count on their static objects being ready.
[[maybe_unused]] const bool LibraryStarted = (MvcontrolsStartup(), true);
}
