// Window messages: the message record every control's window procedure receives, the message numbers
// with their classic values (window, component and notification-reflection messages, and the edit, combo,
// list, button and scroll-bar families), virtual-key codes, window styles and the typed views that read
// a message's parameters by name.
#pragma once

#include "framework/core/Classes.h"

// One record carries both the question and the answer: the sender fills Msg, WParam and LParam,
// and a handler writes Result. Result starts at 0, so a message to which no handler writes an
// answer reports 0.
struct TMessage {
    Cardinal Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;

    // The halves look at the low 32 bits only. A wheel message with WParam 0x00780008 gives
    // WParamLo 0x0008 and WParamHi 0x0078, which is 120.
    Word WParamLo() const { return static_cast<Word>(WParam & 0xFFFF); }
    Word WParamHi() const { return static_cast<Word>((WParam >> 16) & 0xFFFF); }
    // LParam is signed, so it is cast to an unsigned type before masking and shifting. The result
    // is unsigned too: for 0x000AFFFB this returns 65531, and a view that needs a coordinate casts
    // it to SmallInt to get -5.
    Word LParamLo() const { return static_cast<Word>(static_cast<std::uintptr_t>(LParam) & 0xFFFF); }
    Word LParamHi() const { return static_cast<Word>((static_cast<std::uintptr_t>(LParam) >> 16) & 0xFFFF); }
};

// Packs two numbers into the halves that LParamLo and LParamHi read back. Each is cut to 16 bits,
// so a value outside that range wraps: 70000 is stored as 4464. MakeLParam(-5, 10) gives
// 0x000AFFFB.
inline LPARAM MakeLParam(int lo, int hi)
{
    // The step through Word keeps a negative lo from spreading its sign bits over the high half.
    // The cast to DWORD before the shift keeps a hi of 0x8000 or more out of the sign bit of an
    // int. Where LPARAM is wider than 32 bits, the part above them is zero.
    return static_cast<LPARAM>((static_cast<DWORD>(static_cast<Word>(lo))) |
                               (static_cast<DWORD>(static_cast<Word>(hi)) << 16));
}
// Same packing as MakeLParam, passed through DWORD so that nothing above bit 31 is set.
// MakeWParam(SB_THUMBPOSITION, 50) is 0x00320004, which TWMScroll reads back as code 4 and
// position 50.
inline WPARAM MakeWParam(int lo, int hi) { return static_cast<WPARAM>(static_cast<DWORD>(MakeLParam(lo, hi))); }
// The argument is a DWORD, so a wider value loses its upper part at the call, before it is split
// here or in HiWord.
inline Word LoWord(DWORD value) { return static_cast<Word>(value & 0xFFFF); }
inline Word HiWord(DWORD value) { return static_cast<Word>((value >> 16) & 0xFFFF); }

// Window messages.
constexpr Cardinal WM_NULL = 0x0000;
constexpr Cardinal WM_CREATE = 0x0001;
constexpr Cardinal WM_DESTROY = 0x0002;
constexpr Cardinal WM_MOVE = 0x0003;
constexpr Cardinal WM_SIZE = 0x0005;
constexpr Cardinal WM_ACTIVATE = 0x0006;
constexpr Cardinal WM_SETFOCUS = 0x0007;
constexpr Cardinal WM_KILLFOCUS = 0x0008;
constexpr Cardinal WM_ENABLE = 0x000A;
constexpr Cardinal WM_SETREDRAW = 0x000B;
constexpr Cardinal WM_SETTEXT = 0x000C;
constexpr Cardinal WM_GETTEXT = 0x000D;
// By Win32 convention the length leaves out the terminating NUL, so a buffer for WM_GETTEXT needs
// one byte more than this answer.
constexpr Cardinal WM_GETTEXTLENGTH = 0x000E;
constexpr Cardinal WM_PAINT = 0x000F;
constexpr Cardinal WM_CLOSE = 0x0010;
constexpr Cardinal WM_QUERYENDSESSION = 0x0011;
constexpr Cardinal WM_QUIT = 0x0012;
constexpr Cardinal WM_ERASEBKGND = 0x0014;
constexpr Cardinal WM_SYSCOLORCHANGE = 0x0015;
constexpr Cardinal WM_SHOWWINDOW = 0x0018;
constexpr Cardinal WM_SETTINGCHANGE = 0x001A;
// The same number as WM_SETTINGCHANGE, so the two names cannot both be case labels in one switch.
constexpr Cardinal WM_WININICHANGE = 0x001A;
constexpr Cardinal WM_ACTIVATEAPP = 0x001C;
constexpr Cardinal WM_FONTCHANGE = 0x001D;
constexpr Cardinal WM_CANCELMODE = 0x001F;
constexpr Cardinal WM_SETCURSOR = 0x0020;
constexpr Cardinal WM_MOUSEACTIVATE = 0x0021;
constexpr Cardinal WM_CHILDACTIVATE = 0x0022;
constexpr Cardinal WM_GETMINMAXINFO = 0x0024;
constexpr Cardinal WM_DRAWITEM = 0x002B;
constexpr Cardinal WM_MEASUREITEM = 0x002C;
constexpr Cardinal WM_DELETEITEM = 0x002D;
constexpr Cardinal WM_VKEYTOITEM = 0x002E;
constexpr Cardinal WM_CHARTOITEM = 0x002F;
constexpr Cardinal WM_SETFONT = 0x0030;
constexpr Cardinal WM_GETFONT = 0x0031;
constexpr Cardinal WM_COMPAREITEM = 0x0039;
constexpr Cardinal WM_WINDOWPOSCHANGING = 0x0046;
constexpr Cardinal WM_WINDOWPOSCHANGED = 0x0047;
constexpr Cardinal WM_NOTIFY = 0x004E;
constexpr Cardinal WM_HELP = 0x0053;
constexpr Cardinal WM_CONTEXTMENU = 0x007B;
constexpr Cardinal WM_STYLECHANGING = 0x007C;
constexpr Cardinal WM_STYLECHANGED = 0x007D;
constexpr Cardinal WM_GETICON = 0x007F;
constexpr Cardinal WM_SETICON = 0x0080;
// The numbers do not give the order of arrival: in Win32 this message comes before WM_CREATE, and
// WM_NCDESTROY comes after WM_DESTROY.
constexpr Cardinal WM_NCCREATE = 0x0081;
constexpr Cardinal WM_NCDESTROY = 0x0082;
constexpr Cardinal WM_NCCALCSIZE = 0x0083;
constexpr Cardinal WM_NCHITTEST = 0x0084;
constexpr Cardinal WM_NCPAINT = 0x0085;
constexpr Cardinal WM_NCACTIVATE = 0x0086;
// The answer goes into Result as an OR of the DLGC_ flags below.
constexpr Cardinal WM_GETDLGCODE = 0x0087;
constexpr Cardinal WM_NCMOUSEMOVE = 0x00A0;
constexpr Cardinal WM_NCLBUTTONDOWN = 0x00A1;
constexpr Cardinal WM_NCLBUTTONUP = 0x00A2;
constexpr Cardinal WM_NCLBUTTONDBLCLK = 0x00A3;
// A range marker, not a message of its own: it equals WM_KEYDOWN. The keyboard messages lie from
// here to WM_KEYLAST, both ends included.
constexpr Cardinal WM_KEYFIRST = 0x0100;
constexpr Cardinal WM_KEYDOWN = 0x0100;
constexpr Cardinal WM_KEYUP = 0x0101;
constexpr Cardinal WM_CHAR = 0x0102;
constexpr Cardinal WM_DEADCHAR = 0x0103;
// In Win32 the WM_SYS key messages replace the plain ones while Alt is held, so code that handles
// only WM_KEYDOWN misses Alt combinations.
constexpr Cardinal WM_SYSKEYDOWN = 0x0104;
constexpr Cardinal WM_SYSKEYUP = 0x0105;
constexpr Cardinal WM_SYSCHAR = 0x0106;
constexpr Cardinal WM_KEYLAST = 0x0108;
constexpr Cardinal WM_INITDIALOG = 0x0110;
constexpr Cardinal WM_COMMAND = 0x0111;
constexpr Cardinal WM_SYSCOMMAND = 0x0112;
constexpr Cardinal WM_TIMER = 0x0113;
constexpr Cardinal WM_HSCROLL = 0x0114;
constexpr Cardinal WM_VSCROLL = 0x0115;
constexpr Cardinal WM_INITMENU = 0x0116;
constexpr Cardinal WM_INITMENUPOPUP = 0x0117;
constexpr Cardinal WM_MENUSELECT = 0x011F;
constexpr Cardinal WM_MENUCHAR = 0x0120;
constexpr Cardinal WM_ENTERIDLE = 0x0121;
constexpr Cardinal WM_CTLCOLORMSGBOX = 0x0132;
constexpr Cardinal WM_CTLCOLOREDIT = 0x0133;
constexpr Cardinal WM_CTLCOLORLISTBOX = 0x0134;
constexpr Cardinal WM_CTLCOLORBTN = 0x0135;
constexpr Cardinal WM_CTLCOLORDLG = 0x0136;
constexpr Cardinal WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr Cardinal WM_CTLCOLORSTATIC = 0x0138;
// A range marker equal to WM_MOUSEMOVE; it pairs with WM_MOUSELAST for an inclusive range test.
constexpr Cardinal WM_MOUSEFIRST = 0x0200;
constexpr Cardinal WM_MOUSEMOVE = 0x0200;
constexpr Cardinal WM_LBUTTONDOWN = 0x0201;
constexpr Cardinal WM_LBUTTONUP = 0x0202;
constexpr Cardinal WM_LBUTTONDBLCLK = 0x0203;
constexpr Cardinal WM_RBUTTONDOWN = 0x0204;
constexpr Cardinal WM_RBUTTONUP = 0x0205;
constexpr Cardinal WM_RBUTTONDBLCLK = 0x0206;
constexpr Cardinal WM_MBUTTONDOWN = 0x0207;
constexpr Cardinal WM_MBUTTONUP = 0x0208;
constexpr Cardinal WM_MBUTTONDBLCLK = 0x0209;
constexpr Cardinal WM_MOUSEWHEEL = 0x020A;
// Equal to WM_MOUSEWHEEL. WM_MOUSEHWHEEL at 0x020E, the non-client mouse messages at 0x00A0 and
// WM_MOUSELEAVE at 0x02A3 lie outside the range, so code that filters by range has to test for
// them separately.
constexpr Cardinal WM_MOUSELAST = 0x020A;
// A sideways wheel (or a tilted one): the same parameters as WM_MOUSEWHEEL, a positive delta to the right.
constexpr Cardinal WM_MOUSEHWHEEL = 0x020E;
constexpr Cardinal WM_PARENTNOTIFY = 0x0210;
constexpr Cardinal WM_ENTERMENULOOP = 0x0211;
constexpr Cardinal WM_EXITMENULOOP = 0x0212;
constexpr Cardinal WM_SIZING = 0x0214;
constexpr Cardinal WM_CAPTURECHANGED = 0x0215;
constexpr Cardinal WM_MOVING = 0x0216;
constexpr Cardinal WM_MDICREATE = 0x0220;
constexpr Cardinal WM_MDIDESTROY = 0x0221;
constexpr Cardinal WM_MDIACTIVATE = 0x0222;
constexpr Cardinal WM_MDIRESTORE = 0x0223;
constexpr Cardinal WM_MDINEXT = 0x0224;
constexpr Cardinal WM_MDIMAXIMIZE = 0x0225;
constexpr Cardinal WM_MDITILE = 0x0226;
constexpr Cardinal WM_MDICASCADE = 0x0227;
constexpr Cardinal WM_MDIICONARRANGE = 0x0228;
constexpr Cardinal WM_MDIGETACTIVE = 0x0229;
constexpr Cardinal WM_MDISETMENU = 0x0230;
constexpr Cardinal WM_ENTERSIZEMOVE = 0x0231;
constexpr Cardinal WM_EXITSIZEMOVE = 0x0232;
constexpr Cardinal WM_DROPFILES = 0x0233;
constexpr Cardinal WM_MOUSEHOVER = 0x02A1;
constexpr Cardinal WM_MOUSELEAVE = 0x02A3;
constexpr Cardinal WM_CUT = 0x0300;
constexpr Cardinal WM_COPY = 0x0301;
constexpr Cardinal WM_PASTE = 0x0302;
constexpr Cardinal WM_CLEAR = 0x0303;
constexpr Cardinal WM_UNDO = 0x0304;
constexpr Cardinal WM_PRINT = 0x0317;
constexpr Cardinal WM_PRINTCLIENT = 0x0318;
constexpr Cardinal WM_THEMECHANGED = 0x031A;
constexpr Cardinal WM_USER = 0x0400;
// The framework's own messages begin inside this range, at CM_BASE (0xB000). A private message
// written as WM_APP + n therefore has to keep n below 0x3000 to stay clear of them.
constexpr Cardinal WM_APP = 0x8000;

// Component messages: notifications between the framework's controls.
constexpr Cardinal CM_BASE = 0xB000;
// Component messages are numbered by their offset from CM_BASE. Each offset must be unique and
// stay below 0xC00, because CM_BASE + 0xC00 is CN_BASE, where the reflected messages start.
constexpr Cardinal CM_ACTIVATE = CM_BASE + 0;
constexpr Cardinal CM_DEACTIVATE = CM_BASE + 1;
constexpr Cardinal CM_GOTFOCUS = CM_BASE + 2;
constexpr Cardinal CM_LOSTFOCUS = CM_BASE + 3;
constexpr Cardinal CM_CANCELMODE = CM_BASE + 4;
// Read through TCMDialogKey, an alias of TWMKey: the key code is in WParam and the key data in
// LParam. CM_DIALOGCHAR and CM_WANTSPECIALKEY have views of the same shape.
constexpr Cardinal CM_DIALOGKEY = CM_BASE + 5;
constexpr Cardinal CM_DIALOGCHAR = CM_BASE + 6;
constexpr Cardinal CM_FOCUSCHANGED = CM_BASE + 7;
constexpr Cardinal CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr Cardinal CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr Cardinal CM_HITTEST = CM_BASE + 10;
constexpr Cardinal CM_VISIBLECHANGED = CM_BASE + 11;
constexpr Cardinal CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr Cardinal CM_COLORCHANGED = CM_BASE + 13;
constexpr Cardinal CM_FONTCHANGED = CM_BASE + 14;
constexpr Cardinal CM_CURSORCHANGED = CM_BASE + 15;
constexpr Cardinal CM_CTL3DCHANGED = CM_BASE + 16;
constexpr Cardinal CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr Cardinal CM_TEXTCHANGED = CM_BASE + 18;
constexpr Cardinal CM_MOUSEENTER = CM_BASE + 19;
constexpr Cardinal CM_MOUSELEAVE = CM_BASE + 20;
constexpr Cardinal CM_MENUCHANGED = CM_BASE + 21;
constexpr Cardinal CM_APPKEYDOWN = CM_BASE + 22;
constexpr Cardinal CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr Cardinal CM_BUTTONPRESSED = CM_BASE + 24;
constexpr Cardinal CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr Cardinal CM_ENTER = CM_BASE + 26;
constexpr Cardinal CM_EXIT = CM_BASE + 27;
constexpr Cardinal CM_DESIGNHITTEST = CM_BASE + 28;
constexpr Cardinal CM_ICONCHANGED = CM_BASE + 29;
constexpr Cardinal CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr Cardinal CM_INVOKEHELP = CM_BASE + 31;
constexpr Cardinal CM_WINDOWHOOK = CM_BASE + 32;
constexpr Cardinal CM_RELEASE = CM_BASE + 33;
constexpr Cardinal CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr Cardinal CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr Cardinal CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr Cardinal CM_WININICHANGE = CM_BASE + 37;
constexpr Cardinal CM_FONTCHANGE = CM_BASE + 38;
constexpr Cardinal CM_TIMECHANGE = CM_BASE + 39;
constexpr Cardinal CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr Cardinal CM_UIACTIVATE = CM_BASE + 41;
constexpr Cardinal CM_UIDEACTIVATE = CM_BASE + 42;
constexpr Cardinal CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr Cardinal CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr Cardinal CM_GETDATALINK = CM_BASE + 45;
constexpr Cardinal CM_CHILDKEY = CM_BASE + 46;
constexpr Cardinal CM_DRAG = CM_BASE + 47;
constexpr Cardinal CM_HINTSHOW = CM_BASE + 48;
constexpr Cardinal CM_DIALOGHANDLE = CM_BASE + 49;
constexpr Cardinal CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr Cardinal CM_RECREATEWND = CM_BASE + 51;
constexpr Cardinal CM_INVALIDATE = CM_BASE + 52;
constexpr Cardinal CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr Cardinal CM_CONTROLCHANGE = CM_BASE + 54;
constexpr Cardinal CM_CHANGED = CM_BASE + 55;
constexpr Cardinal CM_DOCKCLIENT = CM_BASE + 56;
constexpr Cardinal CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr Cardinal CM_FLOAT = CM_BASE + 58;
constexpr Cardinal CM_BORDERCHANGED = CM_BASE + 59;
constexpr Cardinal CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr Cardinal CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr Cardinal CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr Cardinal CM_ACTIONUPDATE = CM_BASE + 63;
constexpr Cardinal CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr Cardinal CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr Cardinal CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr Cardinal CM_MOUSEWHEEL = CM_BASE + 67;
// The highest offset in use (0xB044). A new component message takes 69, since changing an existing
// offset changes the number for all code that uses the name.
constexpr Cardinal CM_ISSHORTCUT = CM_BASE + 68;

// Notification messages a parent reflects back to the child control that sent them.
constexpr Cardinal CN_BASE = 0xBC00;
// A reflected message is the original number plus CN_BASE, so subtracting CN_BASE gives the
// original back: CN_COMMAND is 0xBC00 + 0x0111 = 0xBD11. The separate number lets a control tell a
// notification about itself from a WM_COMMAND sent to it by its own children. Messages below
// WM_USER land in 0xBC00 to 0xBFFF.
constexpr Cardinal CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
constexpr Cardinal CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr Cardinal CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
constexpr Cardinal CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr Cardinal CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr Cardinal CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr Cardinal CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr Cardinal CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr Cardinal CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr Cardinal CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr Cardinal CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
constexpr Cardinal CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr Cardinal CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr Cardinal CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr Cardinal CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
constexpr Cardinal CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
constexpr Cardinal CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr Cardinal CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr Cardinal CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr Cardinal CN_CHAR = CN_BASE + WM_CHAR;
constexpr Cardinal CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr Cardinal CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr Cardinal CN_NOTIFY = CN_BASE + WM_NOTIFY;

// Edit control messages and notifications.
constexpr Cardinal EM_GETSEL = 0x00B0;
constexpr Cardinal EM_SETSEL = 0x00B1;
constexpr Cardinal EM_GETRECT = 0x00B2;
constexpr Cardinal EM_SETRECT = 0x00B3;
constexpr Cardinal EM_SETRECTNP = 0x00B4;
constexpr Cardinal EM_SCROLL = 0x00B5;
constexpr Cardinal EM_LINESCROLL = 0x00B6;
constexpr Cardinal EM_SCROLLCARET = 0x00B7;
constexpr Cardinal EM_GETMODIFY = 0x00B8;
constexpr Cardinal EM_SETMODIFY = 0x00B9;
constexpr Cardinal EM_GETLINECOUNT = 0x00BA;
constexpr Cardinal EM_LINEINDEX = 0x00BB;
constexpr Cardinal EM_SETHANDLE = 0x00BC;
constexpr Cardinal EM_GETHANDLE = 0x00BD;
constexpr Cardinal EM_GETTHUMB = 0x00BE;
constexpr Cardinal EM_LINELENGTH = 0x00C1;
constexpr Cardinal EM_REPLACESEL = 0x00C2;
constexpr Cardinal EM_GETLINE = 0x00C4;
constexpr Cardinal EM_LIMITTEXT = 0x00C5;
// The same number as EM_LIMITTEXT, so only one of the two names can be a case label in a switch.
// The matching query is EM_GETLIMITTEXT.
constexpr Cardinal EM_SETLIMITTEXT = 0x00C5;
constexpr Cardinal EM_CANUNDO = 0x00C6;
constexpr Cardinal EM_UNDO = 0x00C7;
constexpr Cardinal EM_FMTLINES = 0x00C8;
constexpr Cardinal EM_LINEFROMCHAR = 0x00C9;
constexpr Cardinal EM_SETTABSTOPS = 0x00CB;
constexpr Cardinal EM_SETPASSWORDCHAR = 0x00CC;
constexpr Cardinal EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr Cardinal EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr Cardinal EM_SETREADONLY = 0x00CF;
constexpr Cardinal EM_SETWORDBREAKPROC = 0x00D0;
constexpr Cardinal EM_GETWORDBREAKPROC = 0x00D1;
constexpr Cardinal EM_GETPASSWORDCHAR = 0x00D2;
constexpr Cardinal EM_SETMARGINS = 0x00D3;
constexpr Cardinal EM_GETMARGINS = 0x00D4;
constexpr Cardinal EM_GETLIMITTEXT = 0x00D5;
constexpr Cardinal EM_POSFROMCHAR = 0x00D6;
constexpr Cardinal EM_CHARFROMPOS = 0x00D7;
// Notification codes are Word because they travel in the high half of WM_COMMAND's WParam, where
// TWMCommand::NotifyCode reads them. A control with id 5 that reports EN_CHANGE sends WParam
// 0x03000005.
constexpr Word EN_SETFOCUS = 0x0100;
constexpr Word EN_KILLFOCUS = 0x0200;
constexpr Word EN_CHANGE = 0x0300;
constexpr Word EN_UPDATE = 0x0400;
constexpr Word EN_ERRSPACE = 0x0500;
constexpr Word EN_MAXTEXT = 0x0501;
constexpr Word EN_HSCROLL = 0x0601;
constexpr Word EN_VSCROLL = 0x0602;

// Combo box messages and notifications.
constexpr Cardinal CB_GETEDITSEL = 0x0140;
constexpr Cardinal CB_LIMITTEXT = 0x0141;
constexpr Cardinal CB_SETEDITSEL = 0x0142;
constexpr Cardinal CB_ADDSTRING = 0x0143;
constexpr Cardinal CB_DELETESTRING = 0x0144;
constexpr Cardinal CB_DIR = 0x0145;
constexpr Cardinal CB_GETCOUNT = 0x0146;
constexpr Cardinal CB_GETCURSEL = 0x0147;
constexpr Cardinal CB_GETLBTEXT = 0x0148;
constexpr Cardinal CB_GETLBTEXTLEN = 0x0149;
constexpr Cardinal CB_INSERTSTRING = 0x014A;
constexpr Cardinal CB_RESETCONTENT = 0x014B;
constexpr Cardinal CB_FINDSTRING = 0x014C;
constexpr Cardinal CB_SELECTSTRING = 0x014D;
constexpr Cardinal CB_SETCURSEL = 0x014E;
constexpr Cardinal CB_SHOWDROPDOWN = 0x014F;
constexpr Cardinal CB_GETITEMDATA = 0x0150;
constexpr Cardinal CB_SETITEMDATA = 0x0151;
constexpr Cardinal CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr Cardinal CB_SETITEMHEIGHT = 0x0153;
constexpr Cardinal CB_GETITEMHEIGHT = 0x0154;
constexpr Cardinal CB_SETEXTENDEDUI = 0x0155;
constexpr Cardinal CB_GETEXTENDEDUI = 0x0156;
constexpr Cardinal CB_GETDROPPEDSTATE = 0x0157;
constexpr Cardinal CB_FINDSTRINGEXACT = 0x0158;
constexpr Cardinal CB_SETLOCALE = 0x0159;
constexpr Cardinal CB_GETLOCALE = 0x015A;
constexpr Cardinal CB_GETTOPINDEX = 0x015B;
constexpr Cardinal CB_SETTOPINDEX = 0x015C;
constexpr Cardinal CB_GETHORIZONTALEXTENT = 0x015D;
constexpr Cardinal CB_SETHORIZONTALEXTENT = 0x015E;
constexpr Cardinal CB_GETDROPPEDWIDTH = 0x015F;
constexpr Cardinal CB_SETDROPPEDWIDTH = 0x0160;
constexpr Cardinal CB_INITSTORAGE = 0x0161;
constexpr int CB_OKAY = 0;
// Failure is negative because 0 is a valid answer, such as the index of the first item. Compare an
// index with CB_ERR, or test for a value below 0, which also catches CB_ERRSPACE; do not test for
// zero.
constexpr int CB_ERR = -1;
constexpr int CB_ERRSPACE = -2;
// This is -1 cut to 16 bits. NotifyCode returns an unsigned Word, so comparing it with a plain -1
// would never match, while 0xFFFF does.
constexpr Word CBN_ERRSPACE = 0xFFFF;
// These codes are unique only within one kind of control: 3 is CBN_SETFOCUS here but LBN_SELCANCEL
// for a list box, and 4 is CBN_KILLFOCUS here but LBN_SETFOCUS there. Find out which control sent
// the code before reading it.
constexpr Word CBN_SELCHANGE = 1;
constexpr Word CBN_DBLCLK = 2;
constexpr Word CBN_SETFOCUS = 3;
constexpr Word CBN_KILLFOCUS = 4;
constexpr Word CBN_EDITCHANGE = 5;
constexpr Word CBN_EDITUPDATE = 6;
constexpr Word CBN_DROPDOWN = 7;
constexpr Word CBN_CLOSEUP = 8;
constexpr Word CBN_SELENDOK = 9;
constexpr Word CBN_SELENDCANCEL = 10;

// List box messages and notifications.
constexpr Cardinal LB_ADDSTRING = 0x0180;
constexpr Cardinal LB_INSERTSTRING = 0x0181;
constexpr Cardinal LB_DELETESTRING = 0x0182;
constexpr Cardinal LB_SELITEMRANGEEX = 0x0183;
constexpr Cardinal LB_RESETCONTENT = 0x0184;
constexpr Cardinal LB_SETSEL = 0x0185;
constexpr Cardinal LB_SETCURSEL = 0x0186;
constexpr Cardinal LB_GETSEL = 0x0187;
constexpr Cardinal LB_GETCURSEL = 0x0188;
constexpr Cardinal LB_GETTEXT = 0x0189;
constexpr Cardinal LB_GETTEXTLEN = 0x018A;
constexpr Cardinal LB_GETCOUNT = 0x018B;
constexpr Cardinal LB_SELECTSTRING = 0x018C;
constexpr Cardinal LB_DIR = 0x018D;
constexpr Cardinal LB_GETTOPINDEX = 0x018E;
constexpr Cardinal LB_FINDSTRING = 0x018F;
constexpr Cardinal LB_GETSELCOUNT = 0x0190;
constexpr Cardinal LB_GETSELITEMS = 0x0191;
constexpr Cardinal LB_SETTABSTOPS = 0x0192;
constexpr Cardinal LB_GETHORIZONTALEXTENT = 0x0193;
constexpr Cardinal LB_SETHORIZONTALEXTENT = 0x0194;
constexpr Cardinal LB_SETCOLUMNWIDTH = 0x0195;
constexpr Cardinal LB_ADDFILE = 0x0196;
constexpr Cardinal LB_SETTOPINDEX = 0x0197;
constexpr Cardinal LB_GETITEMRECT = 0x0198;
constexpr Cardinal LB_GETITEMDATA = 0x0199;
constexpr Cardinal LB_SETITEMDATA = 0x019A;
constexpr Cardinal LB_SELITEMRANGE = 0x019B;
constexpr Cardinal LB_SETANCHORINDEX = 0x019C;
constexpr Cardinal LB_GETANCHORINDEX = 0x019D;
constexpr Cardinal LB_SETCARETINDEX = 0x019E;
constexpr Cardinal LB_GETCARETINDEX = 0x019F;
constexpr Cardinal LB_SETITEMHEIGHT = 0x01A0;
constexpr Cardinal LB_GETITEMHEIGHT = 0x01A1;
constexpr Cardinal LB_FINDSTRINGEXACT = 0x01A2;
constexpr Cardinal LB_SETLOCALE = 0x01A5;
constexpr Cardinal LB_GETLOCALE = 0x01A6;
constexpr Cardinal LB_SETCOUNT = 0x01A7;
constexpr Cardinal LB_INITSTORAGE = 0x01A8;
constexpr Cardinal LB_ITEMFROMPOINT = 0x01A9;
constexpr int LB_OKAY = 0;
// As with CB_ERR, index 0 is a real item, so failure has to be tested as a negative value.
constexpr int LB_ERR = -1;
constexpr int LB_ERRSPACE = -2;
// This is -2 cut to 16 bits, the same number as LB_ERRSPACE. The combo box counterpart is 0xFFFF,
// so the two are not interchangeable.
constexpr Word LBN_ERRSPACE = 0xFFFE;
constexpr Word LBN_SELCHANGE = 1;
constexpr Word LBN_DBLCLK = 2;
constexpr Word LBN_SELCANCEL = 3;
constexpr Word LBN_SETFOCUS = 4;
constexpr Word LBN_KILLFOCUS = 5;

// Button messages, states and notifications.
constexpr Cardinal BM_GETCHECK = 0x00F0;
constexpr Cardinal BM_SETCHECK = 0x00F1;
constexpr Cardinal BM_GETSTATE = 0x00F2;
constexpr Cardinal BM_SETSTATE = 0x00F3;
constexpr Cardinal BM_SETSTYLE = 0x00F4;
constexpr Cardinal BM_CLICK = 0x00F5;
constexpr Cardinal BM_GETIMAGE = 0x00F6;
constexpr Cardinal BM_SETIMAGE = 0x00F7;
// The check state is a number from 0 to 2 in the two lowest bits, while BST_PUSHED and BST_FOCUS
// are separate bits above it. A checked button with the focus is 1 + 8 = 9, so mask with 3 before
// comparing with BST_CHECKED.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr int BST_PUSHED = 4;
constexpr int BST_FOCUS = 8;
// Zero is also the notify code of a WM_COMMAND that comes from a menu in Win32. A handler tells
// them apart by TWMCommand::Ctl, which is 0 for the menu.
constexpr Word BN_CLICKED = 0;
constexpr Word BN_DBLCLK = 5;

// Scroll bars: the bar ids, the scroll codes of WM_HSCROLL/WM_VSCROLL and the scroll-bar control messages.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
// The bar ids are plain numbers, not bits: SB_HORZ is 0, so a test such as (bar & SB_HORZ) can
// never succeed. Compare for equality and treat SB_BOTH as its own case.
constexpr int SB_BOTH = 3;
// Vertical and horizontal names share their values (line up and line left are both 0), so one
// routine can serve both bars. The direction is known from the message, WM_VSCROLL or WM_HSCROLL,
// and not from the code.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
// In Win32 only this code and SB_THUMBTRACK come with a position, the one TWMScroll::Pos reads;
// with the other codes that half of WParam has no use.
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
// Marks the end of a scroll action and asks for no movement, so a handler that treats unknown
// codes as a step would move once too often.
constexpr int SB_ENDSCROLL = 8;
constexpr Cardinal SBM_SETPOS = 0x00E0;
constexpr Cardinal SBM_GETPOS = 0x00E1;
constexpr Cardinal SBM_SETRANGE = 0x00E2;
constexpr Cardinal SBM_GETRANGE = 0x00E3;
constexpr Cardinal SBM_ENABLE_ARROWS = 0x00E4;
constexpr Cardinal SBM_SETRANGEREDRAW = 0x00E6;
constexpr Cardinal SBM_SETSCROLLINFO = 0x00E9;
constexpr Cardinal SBM_GETSCROLLINFO = 0x00EA;

// WM_GETDLGCODE answers.
constexpr int DLGC_WANTARROWS = 0x0001;
constexpr int DLGC_WANTTAB = 0x0002;
constexpr int DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer cannot show which of the two was meant.
constexpr int DLGC_WANTMESSAGE = 0x0004;
constexpr int DLGC_HASSETSEL = 0x0008;
constexpr int DLGC_DEFPUSHBUTTON = 0x0010;
constexpr int DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr int DLGC_RADIOBUTTON = 0x0040;
constexpr int DLGC_WANTCHARS = 0x0080;
constexpr int DLGC_STATIC = 0x0100;
constexpr int DLGC_BUTTON = 0x2000;

// Mouse key flags in the WParam of mouse messages.
constexpr int MK_LBUTTON = 0x0001;
constexpr int MK_RBUTTON = 0x0002;
constexpr int MK_SHIFT = 0x0004;
constexpr int MK_CONTROL = 0x0008;
constexpr int MK_MBUTTON = 0x0010;
// The delta of one wheel notch, so TWMMouseWheel::WheelDelta of 240 means two notches.
// Fine-grained wheels may report less, and 40 / 120 is 0 in integer division; add the deltas up,
// so that three reports of 40 make one notch.
constexpr int WHEEL_DELTA = 120;

// WM_MOUSEACTIVATE answers.
constexpr int MA_ACTIVATE = 1;
constexpr int MA_NOACTIVATE = 3;

// Hit-test answers.
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The sizing edges and corners run without a gap from here to HTBOTTOMRIGHT (10 to 17), so a range
// test finds out whether a point is on a sizing border.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;

// Show commands, WM_SIZE kinds, activation states and system commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
// The same value as SW_SHOWMAXIMIZED. The minimise pair is different: SW_SHOWMINIMIZED is 2 and
// SW_MINIMIZE is 6, so code that looks for a minimise command has to check both, and
// SW_SHOWMINNOACTIVE as well.
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
// The WM_SIZE kinds are numbered apart from the show commands: maximized is 2 here but 3 as
// SW_SHOWMAXIMIZED. Compare TWMSize::SizeType with these names only.
constexpr int SIZE_RESTORED = 0;
constexpr int SIZE_MINIMIZED = 1;
constexpr int SIZE_MAXIMIZED = 2;
// Two values mean active, so test TWMActivate::Active against WA_INACTIVE. A comparison with
// WA_ACTIVE would miss a window that was activated by a click.
constexpr int WA_INACTIVE = 0;
constexpr int WA_ACTIVE = 1;
constexpr int WA_CLICKACTIVE = 2;
// The lowest four bits of each SC_ value are zero, since Win32 uses them internally in
// WM_SYSCOMMAND. TWMSysCommand::CmdType masks them off before the comparison.
constexpr int SC_SIZE = 0xF000;
constexpr int SC_MOVE = 0xF010;
constexpr int SC_MINIMIZE = 0xF020;
constexpr int SC_MAXIMIZE = 0xF030;
constexpr int SC_NEXTWINDOW = 0xF040;
constexpr int SC_PREVWINDOW = 0xF050;
constexpr int SC_CLOSE = 0xF060;
constexpr int SC_KEYMENU = 0xF100;
constexpr int SC_RESTORE = 0xF120;

// Window styles, extended styles and class styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits at once, WS_BORDER | WS_DLGFRAME. A window with only a border also gives a non-zero
// (style & WS_CAPTION), so test that the masked value equals WS_CAPTION.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The meaning depends on the
// window: the box names apply to a window with a caption, the other two to a control in a dialog.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Adds up to 0x00CF0000. WS_OVERLAPPED contributes nothing, being zero.
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Extended styles live in a word of their own and reuse the bits of the plain styles:
// WS_EX_LAYERED and WS_SYSMENU are both 0x00080000. Putting one into the other word sets an
// unrelated style without any error.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
// Class styles are a third separate set, with values that again overlap the others: CS_DROPSHADOW
// equals WS_GROUP.
constexpr DWORD CS_VREDRAW = 0x0001;
constexpr DWORD CS_HREDRAW = 0x0002;
// In Win32 a window class without this style receives a second button-down message in place of
// WM_LBUTTONDBLCLK.
constexpr DWORD CS_DBLCLKS = 0x0008;
constexpr DWORD CS_OWNDC = 0x0020;
constexpr DWORD CS_CLASSDC = 0x0040;
constexpr DWORD CS_PARENTDC = 0x0080;
constexpr DWORD CS_NOCLOSE = 0x0200;
constexpr DWORD CS_SAVEBITS = 0x0800;
constexpr DWORD CS_DROPSHADOW = 0x00020000;
// The edit styles use only the low 16 bits, which the WS_ styles leave free, so both can share one
// style word. Left alignment is zero: it is the absence of ES_CENTER and ES_RIGHT and cannot be
// tested with &.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Message box flags and answers.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
// The button set is a number in the lowest four bits, not a group of flags: MB_YESNOCANCEL is 3,
// the bits of MB_OKCANCEL and MB_ABORTRETRYIGNORE together. Mask first, then compare. MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124 and splits into 4, 0x20 and 0x100 with the three
// masks.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
// MB_ICONEXCLAMATION (0x30) contains the bits of both MB_ICONHAND and MB_ICONQUESTION, so an icon
// also has to be masked and compared as a whole.
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
// The answers start at 1, so 0 stays distinct from every button.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Virtual-key codes.
constexpr Word VK_LBUTTON = 0x01;
constexpr Word VK_RBUTTON = 0x02;
constexpr Word VK_CANCEL = 0x03;
constexpr Word VK_MBUTTON = 0x04;
constexpr Word VK_BACK = 0x08;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_CLEAR = 0x0C;
constexpr Word VK_RETURN = 0x0D;
constexpr Word VK_SHIFT = 0x10;
constexpr Word VK_CONTROL = 0x11;
// The Alt key, despite the name; it has nothing to do with a TMenu.
constexpr Word VK_MENU = 0x12;
constexpr Word VK_PAUSE = 0x13;
constexpr Word VK_CAPITAL = 0x14;
constexpr Word VK_ESCAPE = 0x1B;
constexpr Word VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
constexpr Word VK_PRIOR = 0x21;
constexpr Word VK_NEXT = 0x22;
constexpr Word VK_END = 0x23;
constexpr Word VK_HOME = 0x24;
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_SELECT = 0x29;
constexpr Word VK_PRINT = 0x2A;
constexpr Word VK_EXECUTE = 0x2B;
constexpr Word VK_SNAPSHOT = 0x2C;
constexpr Word VK_INSERT = 0x2D;
// Key codes and characters overlap: 0x2E is the Delete key in WM_KEYDOWN but a full stop in
// WM_CHAR. Because TWMKey serves both, check the message before comparing CharCode with a VK_
// name.
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_HELP = 0x2F;
constexpr Word VK_LWIN = 0x5B;
constexpr Word VK_RWIN = 0x5C;
constexpr Word VK_APPS = 0x5D;
// The ten digits are consecutive, so a keypad digit is the code minus VK_NUMPAD0: 0x67 - 0x60 = 7.
constexpr Word VK_NUMPAD0 = 0x60;
constexpr Word VK_NUMPAD1 = 0x61;
constexpr Word VK_NUMPAD2 = 0x62;
constexpr Word VK_NUMPAD3 = 0x63;
constexpr Word VK_NUMPAD4 = 0x64;
constexpr Word VK_NUMPAD5 = 0x65;
constexpr Word VK_NUMPAD6 = 0x66;
constexpr Word VK_NUMPAD7 = 0x67;
constexpr Word VK_NUMPAD8 = 0x68;
constexpr Word VK_NUMPAD9 = 0x69;
constexpr Word VK_MULTIPLY = 0x6A;
constexpr Word VK_ADD = 0x6B;
constexpr Word VK_SEPARATOR = 0x6C;
constexpr Word VK_SUBTRACT = 0x6D;
constexpr Word VK_DECIMAL = 0x6E;
constexpr Word VK_DIVIDE = 0x6F;
// The function keys are consecutive: Fn is VK_F1 + n - 1, so F5 is 0x70 + 4 = 0x74.
constexpr Word VK_F1 = 0x70;
constexpr Word VK_F2 = 0x71;
constexpr Word VK_F3 = 0x72;
constexpr Word VK_F4 = 0x73;
constexpr Word VK_F5 = 0x74;
constexpr Word VK_F6 = 0x75;
constexpr Word VK_F7 = 0x76;
constexpr Word VK_F8 = 0x77;
constexpr Word VK_F9 = 0x78;
constexpr Word VK_F10 = 0x79;
constexpr Word VK_F11 = 0x7A;
constexpr Word VK_F12 = 0x7B;
constexpr Word VK_NUMLOCK = 0x90;
constexpr Word VK_SCROLL = 0x91;
// In Win32 key messages carry the plain VK_SHIFT, VK_CONTROL and VK_MENU; the left and right codes
// serve for key-state queries. Code that handles CharCode should look for the plain ones.
constexpr Word VK_LSHIFT = 0xA0;
constexpr Word VK_RSHIFT = 0xA1;
constexpr Word VK_LCONTROL = 0xA2;
constexpr Word VK_RCONTROL = 0xA3;
constexpr Word VK_LMENU = 0xA4;
constexpr Word VK_RMENU = 0xA5;

// Shift state of a key or mouse event, and the mouse buttons.
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
// Same order as ssLeft, ssRight and ssMiddle, but not the same numbers: mbLeft is 0 while ssLeft
// is 3.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Converts between the MK_* flags of mouse messages and a shift state (ssAlt from the key state table).
TShiftState KeysToShiftState(Word keys);
// The MK_* flags have no bit for Alt or for a double click, so ssAlt and ssDouble cannot travel in
// the returned word.
Word ShiftStateToKeys(TShiftState shift);
// The shift state carried by a key message's key data (bit 29: Alt) plus the current Shift and Ctrl.
TShiftState KeyDataToShiftState(LPARAM keyData);

// ---------------------------------------------------------------------------------------------
// Typed views: read a message's parameters by name and write its result. A view refers to the
// message it was made from, so the result it sets is the message's.

struct TWMNoParams {
    // A reference and not a copy, so a view must not outlive its message. Copying a view gives a
    // second view of the same message.
    TMessage& Message;
    // The derived views inherit this constructor through their using-declarations, so each is made
    // directly from a TMessage. Being explicit, it never turns a message into a view unasked.
    explicit TWMNoParams(TMessage& message) : Message(message) {}
    Cardinal Msg() const { return Message.Msg; }
    // Returns a reference so that a handler can write view.Result() = 1. It is not const, unlike
    // the parameter readers, so it cannot be called on a const view.
    LRESULT& Result() { return Message.Result; }
};

// Used for the button, move and hit-test messages alike. In Win32 the point is relative to the
// client area for the first two but on the screen for WM_NCHITTEST, so a handler shared between
// them has to convert.
struct TWMMouse : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // A combination of MK_* flags, in the form KeysToShiftState takes.
    Word Keys() const { return static_cast<Word>(Message.WParam); }
    // The cast to SmallInt brings back the sign: 0xFFFB becomes -5. Negative values are normal
    // while the mouse is captured and moves left of or above the window; without the cast the
    // point would jump to about 65000.
    SmallInt XPos() const { return static_cast<SmallInt>(Message.LParamLo()); }
    SmallInt YPos() const { return static_cast<SmallInt>(Message.LParamHi()); }
    TPoint Pos() const { return {XPos(), YPos()}; }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMouseMove = TWMMouse;
using TWMNCHitTest = TWMMouse;

// Here WParam holds two things, the keys in the low half and the delta in the high half. WParam
// 0xFF880004 means Shift is held and the wheel moved by -120. The point is not in the same
// coordinates as that of TWMMouse for a button message, so convert it before comparing.
struct TWMMouseWheel : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    Word Keys() const { return Message.WParamLo(); }
    // Signed, since the direction is in the sign: 0xFF88 reads as -120, one notch towards the
    // user.
    SmallInt WheelDelta() const { return static_cast<SmallInt>(Message.WParamHi()); }
    // Screen coordinates.
    SmallInt XPos() const { return static_cast<SmallInt>(Message.LParamLo()); }
    SmallInt YPos() const { return static_cast<SmallInt>(Message.LParamHi()); }
};

// The same view reads key and character messages: CharCode is a virtual-key code in WM_KEYDOWN and
// a character in WM_CHAR.
struct TWMKey : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    Word CharCode() const { return static_cast<Word>(Message.WParam); }
    // Changes the message itself and replaces the whole of WParam, so whoever reads the same
    // message afterwards sees the new code.
    void SetCharCode(Word value) { Message.WParam = value; }
    // The full LParam, as KeyDataToShiftState expects it. With bit 29 set (0x20000000) that
    // function reports Alt.
    LPARAM KeyData() const { return Message.LParam; }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

struct TWMPaint : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // The static_cast compiles because HANDLE is an integer type here, as HMENU is; a pointer type
    // would need reinterpret_cast. A value of 0 means that no device context came with the
    // message.
    HANDLE DC() const { return static_cast<HANDLE>(Message.WParam); }
};
using TWMEraseBkgnd = TWMPaint;
using TWMPrintClient = TWMPaint;

struct TWMSize : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    int SizeType() const { return static_cast<int>(Message.WParam); }
    // Left unsigned, unlike the coordinates: a size is not negative, so the full range of 0 to
    // 65535 is usable.
    int Width() const { return Message.LParamLo(); }
    int Height() const { return Message.LParamHi(); }
};

struct TWMMove : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // Signed because a window can lie left of or above the origin: 0xFFF6 is -10.
    SmallInt XPos() const { return static_cast<SmallInt>(Message.LParamLo()); }
    SmallInt YPos() const { return static_cast<SmallInt>(Message.LParamHi()); }
};

struct TWMSetFocus : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // The other window in the change of focus: in Win32 the one that loses the focus for
    // WM_SETFOCUS and the one that gains it for WM_KILLFOCUS. It may be 0.
    HWND FocusedWnd() const { return static_cast<HWND>(Message.WParam); }
};
using TWMKillFocus = TWMSetFocus;

struct TWMTimer : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // Returned at full width, not cut to a Word like most other parameters, so large ids stay
    // distinct.
    WPARAM TimerID() const { return Message.WParam; }
};

// WParam 0x03000005 with a control handle in LParam reads as control 5 reporting EN_CHANGE.
struct TWMCommand : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    Word ItemID() const { return Message.WParamLo(); }
    Word NotifyCode() const { return Message.WParamHi(); }
    // In Win32 this is 0 when the command comes from a menu or an accelerator, and then ItemID is
    // the id of the menu item.
    HWND Ctl() const { return static_cast<HWND>(Message.LParam); }
};

// WParam 0x00320005 reads as SB_THUMBTRACK at position 50.
struct TWMScroll : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    SmallInt ScrollCode() const { return static_cast<SmallInt>(Message.WParamLo()); }
    // Only 16 bits wide, so positions have to lie between -32768 and 32767: 40000 would read as
    // -25536. SBM_GETSCROLLINFO is the message for larger ranges.
    SmallInt Pos() const { return static_cast<SmallInt>(Message.WParamHi()); }
    HWND ScrollBar() const { return static_cast<HWND>(Message.LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

// WM_SETTEXT carries a NUL-terminated 8-bit text; WM_GETTEXT a buffer of WParam bytes.
struct TWMSetText : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // Points to the sender's text, which the view neither owns nor copies. A handler that keeps
    // the text has to copy it before it returns.
    const char* Text() const { return reinterpret_cast<const char*>(Message.LParam); }
};
struct TWMGetText : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // By Win32 convention the size counts the terminating NUL: with 10, at most 9 characters may
    // be written to Text.
    int TextMax() const { return static_cast<int>(Message.WParam); }
    // The sender's own buffer, to be filled by the handler; TextMax is the limit for writing.
    char* Text() const { return reinterpret_cast<char*>(Message.LParam); }
};

// Takes no parameters of its own; the handler's whole job is to put the DLGC_ flags into Result.
struct TWMGetDlgCode : TWMNoParams {
    using TWMNoParams::TWMNoParams;
};

struct TWMSetCursor : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    HWND CursorWnd() const { return static_cast<HWND>(Message.WParam); }
    // Signed so that HTERROR (-2) and HTTRANSPARENT (-1) compare equal to their constants.
    SmallInt HitTest() const { return static_cast<SmallInt>(Message.LParamLo()); }
    // The number of the mouse message that caused the request, such as 0x0200 for WM_MOUSEMOVE.
    Word MouseMsg() const { return Message.LParamHi(); }
};

struct TWMActivate : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    Word Active() const { return Message.WParamLo(); }
    // Any non-zero high half counts as minimised. It is independent of Active, so a window can be
    // reported as active and minimised at once.
    bool Minimized() const { return Message.WParamHi() != 0; }
    HWND ActiveWindow() const { return static_cast<HWND>(Message.LParam); }
};

struct TWMSysCommand : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // 0xF012 & 0xFFF0 is 0xF010, which matches SC_MOVE. Without the mask, a move started with the
    // mouse would not be recognised.
    Word CmdType() const { return static_cast<Word>(Message.WParam & 0xFFF0); }
};

// CM_MOUSEENTER / CM_MOUSELEAVE and CM_FOCUSCHANGED carry a control in LParam.
class TControl;
struct TCMMouseEnter : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    // LParam holds the pointer itself, so the view does not own the control, and an LParam of 0
    // gives null. TControl is only declared here; code that uses the pointer needs its full
    // definition.
    TControl* Control() const { return reinterpret_cast<TControl*>(Message.LParam); }
};
using TCMMouseLeave = TCMMouseEnter;
struct TCMFocusChanged : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    TControl* Sender() const { return reinterpret_cast<TControl*>(Message.LParam); }
};
struct TCMEnter : TWMNoParams {
    using TWMNoParams::TWMNoParams;
};
using TCMExit = TCMEnter;
// The same packing as a mouse message, without key flags: LParam 0x0003FFFF is the point (-1, 3).
struct TCMHitTest : TWMNoParams {
    using TWMNoParams::TWMNoParams;
    SmallInt XPos() const { return static_cast<SmallInt>(Message.LParamLo()); }
    SmallInt YPos() const { return static_cast<SmallInt>(Message.LParamHi()); }
};
